#include "links/handoff_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "links/activation.h"

namespace ostrelka::links {
namespace {

using namespace std::string_literals;

std::string header(std::uint64_t format, std::uint32_t size) {
    std::string bytes;
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((format >> (8 * i)) & 0xFF));
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
    return bytes;
}

TEST(HandoffFrame, EncodesTheNullSeparatedLayout) {
    auto frame =
        encode_handoff_frame({"/home/ayşe", {"/usr/bin/ostrelka", "ostrelka://gorevler"}, {}});
    ASSERT_TRUE(frame.ok());
    const auto data = "/home/ayşe\0/usr/bin/ostrelka\0ostrelka://gorevler"s;
    EXPECT_EQ(*frame, header(1543, static_cast<std::uint32_t>(data.size())) + data);
}

TEST(HandoffFrame, RefusesToEncodeBeyondTheBound) {
    EXPECT_FALSE(encode_handoff_frame({"", {std::string(kMaxFrameDataSize, 'a')}, {}}).ok());
    EXPECT_TRUE(encode_handoff_frame({"", {std::string(kMaxFrameDataSize - 1, 'a')}, {}}).ok());
}

TEST(HandoffFrame, ReaderReassemblesAFrameArrivingByteByByte) {
    const LaunchCommandLine sent{"/tmp", {"ostrelka", "", "ostrelka://mesajlar#son"}, {}};
    auto frame = encode_handoff_frame(sent);
    ASSERT_TRUE(frame.ok());
    HandoffFrameReader reader;
    for (std::size_t i = 0; i + 1 < frame->size(); ++i) {
        ASSERT_EQ(reader.feed(frame->substr(i, 1)), HandoffFrameReader::State::incomplete);
    }
    ASSERT_EQ(reader.feed(frame->substr(frame->size() - 1) + "trailing"),
              HandoffFrameReader::State::command_line);
    ASSERT_EQ(reader.end_of_stream(), HandoffFrameReader::State::complete);
    EXPECT_EQ(reader.activation_data(), "");
    auto received = decode_handoff_data(reader.format(), reader.data());
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->working_directory, sent.working_directory);
    EXPECT_EQ(received->arguments, sent.arguments);
}

TEST(HandoffFrame, ReaderStopsAtAnOversizedFrameWithoutWaitingForItsData) {
    HandoffFrameReader at_bound;
    EXPECT_EQ(at_bound.feed(header(1543, kMaxFrameDataSize)),
              HandoffFrameReader::State::incomplete);
    for (std::uint32_t size : {kMaxFrameDataSize + 1, 0xFFFFFFFFU}) {
        HandoffFrameReader reader;
        EXPECT_EQ(reader.feed(header(1543, size) + "abc"), HandoffFrameReader::State::oversized);
        EXPECT_TRUE(reader.data().empty());
    }
    HandoffFrameReader empty;
    EXPECT_EQ(empty.feed(header(1543, 0)), HandoffFrameReader::State::command_line);
}

TEST(HandoffFrame, ActivationTokenFollowsInASecondFrameThatOlderInstancesNeverRead) {
    const LaunchCommandLine plain{"/d", {"ostrelka", "ostrelka://takvim"}, {}};
    LaunchCommandLine started = plain;
    started.activation = {"shell/ostrelka/7_TIME1234", "a1b2-c3"};
    auto without = encode_handoff_frame(plain);
    auto with = encode_handoff_frame(started);
    ASSERT_TRUE(without.ok() && with.ok());
    // An older instance reads one frame and ignores what follows it.
    ASSERT_EQ(with->substr(0, without->size()), *without);
    const auto activation =
        "DESKTOP_STARTUP_ID=shell/ostrelka/7_TIME1234\0XDG_ACTIVATION_TOKEN=a1b2-c3"s;
    EXPECT_EQ(with->substr(without->size()),
              header(1544, static_cast<std::uint32_t>(activation.size())) + activation);

    HandoffFrameReader reader;
    for (char byte : *with) reader.feed(std::string_view(&byte, 1));
    EXPECT_EQ(reader.state(), HandoffFrameReader::State::complete);
    EXPECT_EQ(decode_activation(reader.activation_data()), started.activation);
}

TEST(HandoffFrame, ASecondFrameOfAnotherFormatBeyondTheBoundOrCutShortCarriesNoToken) {
    const auto command_line = header(1543, 2) + "/d";
    const std::string token = "DESKTOP_STARTUP_ID=x_TIME1";
    const auto size = static_cast<std::uint32_t>(token.size());
    const struct {
        const char* name;
        std::string second;
        HandoffFrameReader::State state;
    } cases[] = {
        {"another format", header(1545, size) + token, HandoffFrameReader::State::complete},
        {"a size beyond the bound", header(1544, kMaxActivationDataSize + 1) + token,
         HandoffFrameReader::State::complete},
        {"data cut short", header(1544, size) + token.substr(0, 5),
         HandoffFrameReader::State::command_line},
        {"a header cut short", header(1544, size).substr(0, 7),
         HandoffFrameReader::State::command_line},
    };
    for (const auto& [name, second, state] : cases) {
        SCOPED_TRACE(name);
        HandoffFrameReader reader;
        EXPECT_EQ(reader.feed(command_line + second), state);
        EXPECT_EQ(reader.activation_data(), "") << "no part of a frame still under way";
        EXPECT_EQ(reader.end_of_stream(), HandoffFrameReader::State::complete);
        EXPECT_EQ(reader.activation_data(), "");
        EXPECT_EQ(reader.data(), "/d");
    }
}

struct DecodeCase {
    const char* name;
    std::uint64_t format;
    std::string data;
    std::string directory;
    std::vector<std::string> arguments;
};

TEST(HandoffFrame, DecodesBothFormats) {
    const DecodeCase cases[] = {
        {"null-separated, empty", 1543, "", "", {}},
        {"null-separated", 1543, "/d\0prog\0ostrelka://a"s, "/d", {"prog", "ostrelka://a"}},
        {"null-separated, empty arguments", 1543, "/d\0\0"s, "/d", {"", ""}},
        {"null-separated, a bar is no separator", 1543, "/d\0a|b"s, "/d", {"a|b"}},
        {"bar-separated", 1542, "/d|prog|ostrelka://a", "/d", {"prog", "ostrelka://a"}},
        {"bar-separated, ends at a null", 1542, "/d|prog\0|ignored"s, "/d", {"prog"}},
        {"bar-separated, empty arguments", 1542, "/d||"s, "/d", {"", ""}},
        {"bar-separated, a null at the start", 1542, "\0/d|x"s, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto handoff = decode_handoff_data(c.format, c.data);
        ASSERT_TRUE(handoff.has_value());
        EXPECT_EQ(handoff->working_directory, c.directory);
        EXPECT_EQ(handoff->arguments, c.arguments);
    }
}

TEST(HandoffFrame, IgnoresEveryOtherFormat) {
    for (std::uint64_t format : {0ULL, 1541ULL, 1544ULL, 1543ULL + (1ULL << 32), ~0ULL}) {
        EXPECT_FALSE(decode_handoff_data(format, "/d\0prog"s).has_value()) << format;
    }
}

TEST(HandoffFrame, ReplacesInvalidUtf8) {
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"well-formed", "ş€😀", "ş€😀"},
        {"a byte that starts nothing",
         "a\xFF"
         "b",
         "a" + r + "b"},
        {"overlong", "\xC0\xAF", r + r},
        {"a surrogate", "\xED\xA0\x80", r + r + r},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"truncated, then ASCII",
         "\xE2\x82"
         "x",
         r + "x"},
        {"truncated at the end", "\xF0\x9F\x98", r},
    };
    for (const auto& [name, bytes, text] : cases) {
        auto handoff = decode_handoff_data(1543, "/d\0"s + bytes + "\0"s + bytes);
        ASSERT_TRUE(handoff.has_value()) << name;
        EXPECT_EQ(handoff->arguments, (std::vector<std::string>{text, text})) << name;
    }
    // A separator cut into a broken sequence still separates.
    auto handoff = decode_handoff_data(1543, "\xE2\0x"s);
    ASSERT_TRUE(handoff.has_value());
    EXPECT_EQ(handoff->working_directory, r);
    EXPECT_EQ(handoff->arguments, std::vector<std::string>{"x"});
}

}  // namespace
}  // namespace ostrelka::links
