#include "placement/placement_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace ostrelka::placement {
namespace {

const PlacementRecord kMain{1200, 800, 100, 80, 280, 110, false, true, true, false};
const PlacementRecord kExtra{std::numeric_limits<std::uint32_t>::max(),
                             1,
                             std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max(),
                             -8,
                             -31,
                             true,
                             false,
                             false,
                             true};

constexpr char kWritten[] = R"({
  "main": {
    "width": 1200,
    "height": 800,
    "x": 100,
    "y": 80,
    "prev_x": 280,
    "prev_y": 110,
    "maximized": false,
    "visible": true,
    "decorated": true,
    "fullscreen": false
  },
  "p-1": {
    "width": 4294967295,
    "height": 1,
    "x": -2147483648,
    "y": 2147483647,
    "prev_x": -8,
    "prev_y": -31,
    "maximized": true,
    "visible": false,
    "decorated": false,
    "fullscreen": true
  }
})";

TEST(PlacementCodec, WritesTheExactPrettyForm) {
    EXPECT_EQ(format_placement_records({{"main", kMain}, {"p-1", kExtra}}), kWritten);
    EXPECT_EQ(format_placement_records({}), "{}");
}

TEST(PlacementCodec, ReadsWhatItWritesIncludingTheRangeLimits) {
    const PlacementRecords records{{"main", kMain}, {"p-1", kExtra}, {"çalışma \"1\"\n", {}}};
    auto read = parse_placement_records(format_placement_records(records));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, records);

    auto empty = parse_placement_records(" \t\r\n{ }\n ");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());
}

TEST(PlacementCodec, SkipsUnknownKeysOfAnyShapeInsideARecord) {
    auto read = parse_placement_records(R"({"main": {
        "note": "x", "layout": {"a": [1, {"b": null}], "a2": 1.5}, "tags": [[]],
        "width": 1200, "height": 800, "x": 100, "y": 80, "prev_x": 280, "prev_y": 110,
        "maximized": false, "visible": true, "decorated": true, "fullscreen": false,
        "z": -1e9, "w": true}})");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->at("main"), kMain);
}

// `"main": {...}` as the writer puts it inside the top-level object.
std::string main_member() {
    const std::string text = format_placement_records({{"main", kMain}});
    return text.substr(2, text.size() - 4);
}

std::string main_record_with(const std::string& replaced, const std::string& by) {
    std::string text = format_placement_records({{"main", kMain}});
    text.replace(text.find(replaced), replaced.size(), by);
    return text;
}

TEST(PlacementCodec, RejectsTheWholeFileOnAnyFault) {
    const std::string valid = format_placement_records({{"main", kMain}, {"p-1", kExtra}});
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty text", ""},
        {"byte-order mark", "\xEF\xBB\xBF" + valid},
        {"trailing garbage", valid + "x"},
        {"second object", valid + "{}"},
        {"top level array", "[]"},
        {"top level null", "null"},
        {"label not an object", R"({"main": 5})"},
        {"label holds an array", R"({"main": []})"},
        {"duplicate label", "{" + main_member() + ", " + main_member() + "}"},
        {"duplicate key", main_record_with("\"x\": 100", "\"x\": 100, \"x\": 100")},
        {"duplicate unknown key", main_record_with("\"x\": 100", "\"q\": 1, \"x\": 100, \"q\": 1")},
        {"missing fullscreen", main_record_with(",\n    \"fullscreen\": false", "")},
        {"width -1", main_record_with("\"width\": 1200", "\"width\": -1")},
        {"width 4294967296", main_record_with("\"width\": 1200", "\"width\": 4294967296")},
        {"width 1200.0", main_record_with("\"width\": 1200", "\"width\": 1200.0")},
        {"width 1e3", main_record_with("\"width\": 1200", "\"width\": 1e3")},
        {"x 2147483648", main_record_with("\"x\": 100", "\"x\": 2147483648")},
        {"y -2147483649", main_record_with("\"y\": 80", "\"y\": -2147483649")},
        {"x as a string", main_record_with("\"x\": 100", "\"x\": \"100\"")},
        {"x null", main_record_with("\"x\": 100", "\"x\": null")},
        {"x an object", main_record_with("\"x\": 100", "\"x\": {}")},
        {"maximized as 0", main_record_with("\"maximized\": false", "\"maximized\": 0")},
        {"visible as a string", main_record_with("\"visible\": true", "\"visible\": \"true\"")},
        {"comment", "/* c */" + valid},
        {"unclosed", valid.substr(0, valid.size() - 1)},
        {"invalid UTF-8 label", "{\"\xC3\x28\": {}}"},
        {"deep nesting", "[" + std::string(1 << 20, '[')},
        {"deep nesting under an unknown key",
         main_record_with("\"x\": 100", "\"deep\": " + std::string(1 << 20, '[') + ", \"x\": 100")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(parse_placement_records(c.text).ok()) << c.name;
    }
}

}  // namespace
}  // namespace ostrelka::placement
