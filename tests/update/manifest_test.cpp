#include "update/manifest.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"
#include "update/platform_keys.h"

namespace ostrelka::update {
namespace {

const std::vector<std::string> kCandidates = {"linux-x86_64-deb", "linux-x86_64"};

Expected<Manifest> read(const std::string& body) {
    auto document = parse_manifest_json(body);
    if (!document) return Error{"not JSON: " + document.error().message};
    return read_manifest(*document);
}

std::string entry(const std::string& name) {
    return R"({"url": "https://example.test/)" + name + R"(", "signature": ")" + name + R"("})";
}

TEST(Manifest, ReadsBothLayoutsAndPicksTheMostSpecificPlatform) {
    const struct {
        const char* name;
        std::string body;
        const char* signature;  // of the entry chosen for this platform
    } cases[] = {
        {"the package kind's entry over the plain one",
         R"({"version": "v2.6.0", "platforms": {"linux-x86_64-deb": )" + entry("deb") +
             R"(, "linux-x86_64": )" + entry("plain") + "}}",
         "deb"},
        {"the plain entry beside another platform's",
         R"({"version": "2.6.0", "platforms": {"darwin-aarch64": )" + entry("mac") +
             R"(, "linux-x86_64": )" + entry("plain") + "}}",
         "plain"},
        {"one entry for all platforms, the version as its name",
         R"({"name": "2.6.0", "url": "https://example.test/all", "signature": "all",
             "platforms": null})",
         "all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto manifest = read(c.body);
        ASSERT_TRUE(manifest.ok()) << c.body << ": " << manifest.error().message;
        EXPECT_EQ(manifest->version.to_string(), "2.6.0");
        auto chosen = select_release_entry(*manifest, kCandidates);
        ASSERT_TRUE(chosen.ok()) << chosen.error().message;
        EXPECT_EQ(chosen->signature, c.signature);
    }
}

// A manifest may list a package per Debian release beside today's keys: a program takes its own
// release's, else the kind's, and never another release's.
TEST(Manifest, APackagePerReleaseGoesOnlyToItsRelease) {
    const auto debian13 = platform_keys("linux", "x86_64", "deb", "debian13");
    EXPECT_EQ(debian13, (std::vector<std::string>{"linux-x86_64-deb-debian13", "linux-x86_64-deb",
                                                  "linux-x86_64"}));
    EXPECT_EQ(platform_keys("linux", "x86_64", "deb", ""),
              (std::vector<std::string>{"linux-x86_64-deb", "linux-x86_64"}));
    EXPECT_EQ(platform_keys("linux", "x86_64", "unknown", "debian13"),
              std::vector<std::string>{"linux-x86_64"});

    const struct {
        const char* name;
        std::string platforms;
        const char* signature;  // of the entry chosen; empty when none may be
    } cases[] = {
        {"its own release among others",
         R"("linux-x86_64-deb-debian12": )" + entry("deb12") +
             R"(, "linux-x86_64-deb-debian13": )" + entry("deb13") + R"(, "linux-x86_64-deb": )" +
             entry("deb"),
         "deb13"},
        {"another release's and the kind's",
         R"("linux-x86_64-deb-debian12": )" + entry("deb12") + R"(, "linux-x86_64-deb": )" +
             entry("deb"),
         "deb"},
        {"only another release's", R"("linux-x86_64-deb-debian12": )" + entry("deb12"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto manifest = read(R"({"version": "2.6.0", "platforms": {)" + c.platforms + "}}");
        ASSERT_TRUE(manifest.ok()) << manifest.error().message;
        auto chosen = select_release_entry(*manifest, debian13);
        if (*c.signature == '\0') {
            EXPECT_FALSE(chosen.ok());
        } else {
            ASSERT_TRUE(chosen.ok()) << chosen.error().message;
            EXPECT_EQ(chosen->signature, c.signature);
        }
    }
}

TEST(Manifest, KeepsNotesAndDate) {
    auto manifest = read(R"({"version": "2.6.0", "notes": "Yenilikler", "pub_date":
        "2026-03-01T12:00:00Z", "url": "https://example.test/p", "signature": "s", "extra": [1]})");
    ASSERT_TRUE(manifest.ok()) << manifest.error().message;
    EXPECT_EQ(manifest->notes, "Yenilikler");
    ASSERT_TRUE(manifest->pub_date.has_value());
    EXPECT_EQ(manifest->pub_date->month, 3);
}

struct BrokenCase {
    const char* name;
    std::string body;
    const char* message;

    friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.body; }
};

const BrokenCase kBroken[] = {
    {"no_version", R"({"url": "https://example.test/p", "signature": "s"})",
     "missing field `version`"},
    {"version_twice",
     R"({"version": "2.6.0", "version": "2.7.0", "url": "https://e.test/", "signature": "s"})",
     "duplicate field `version`"},
    {"version_and_name",
     R"({"version": "2.6.0", "name": "2.6.0", "url": "https://e.test/", "signature": "s"})",
     "duplicate field `version`"},
    {"url_twice",
     R"({"version": "2.6.0", "url": "https://e.test/", "url": "https://f.test/", "signature": "s"})",
     "duplicate field `url`"},
    {"signature_twice_in_an_entry",
     R"({"version": "2.6.0", "platforms": {"linux-x86_64": {"url": "https://e.test/",
         "signature": "s", "signature": "t"}}})",
     "duplicate field `signature`"},
    {"a_platform_twice",
     R"({"version": "2.6.0", "platforms": {"linux-x86_64": )" + entry("a") +
         R"(, "linux-x86_64": )" + entry("b") + "}}",
     "duplicate field `linux-x86_64`"},
    {"an_entry_without_a_signature",
     R"({"version": "2.6.0", "platforms": {"linux-x86_64": {"url": "https://e.test/"}}})",
     "missing field `signature`"},
    {"a_version_of_two_numbers",
     R"({"version": "2.6", "url": "https://e.test/", "signature": "s"})",
     "unexpected end of input after minor version number"},
    {"a_version_as_a_number", R"({"version": 2, "url": "https://e.test/", "signature": "s"})",
     "invalid type for `version`: number, expected a string"},
    {"notes_as_a_number",
     R"({"version": "2.6.0", "notes": 5, "url": "https://e.test/", "signature": "s"})",
     "invalid type for `notes`: number, expected a string"},
    {"a_publication_date_without_a_time",
     R"({"version": "2.6.0", "pub_date": "2026-03-01", "url": "https://e.test/", "signature": "s"})",
     "invalid value for `pub_date`: premature end of input"},
    {"no_url", R"({"version": "2.6.0", "signature": "s"})",
     "the `url` field was not set on the updater response"},
    {"no_signature", R"({"version": "2.6.0", "url": "https://e.test/"})",
     "the `signature` field was not set on the updater response"},
    {"platforms_as_an_array", R"({"version": "2.6.0", "platforms": []})",
     "invalid type for `platforms`: array, expected an object"},
    {"an_array", R"(["2.6.0"])",
     "invalid type for the release manifest: array, expected an object"},
};

class BrokenManifest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenManifest, NamesTheFirstBrokenRule) {
    auto manifest = read(GetParam().body);
    ASSERT_FALSE(manifest.ok()) << GetParam().body;
    EXPECT_EQ(manifest.error().message, GetParam().message) << GetParam().body;
}

INSTANTIATE_TEST_SUITE_P(Manifest, BrokenManifest, ::testing::ValuesIn(kBroken),
                         testing::RowName<>{});

TEST(Manifest, RefusesARelativeAddressWithTheUrlParsersOwnWords) {
    auto relative = read(R"({"version": "2.6.0", "url": "/indir/paket.deb", "signature": "s"})");
    ASSERT_FALSE(relative.ok());
    EXPECT_TRUE(relative.error().message.starts_with("invalid URL in `url`: "))
        << relative.error().message;
}

TEST(Manifest, RepeatedKeysOutsideTheRulesAreIgnored) {
    auto manifest = read(R"({"version": "2.6.0", "x": 1, "x": 2, "url": "https://e.test/",
        "signature": "s", "meta": {"a": 1, "a": 2}})");
    EXPECT_TRUE(manifest.ok()) << manifest.error().message;
}

TEST(Manifest, ListsTheCandidatesWhenNoneIsPresent) {
    auto manifest =
        read(R"({"version": "2.6.0", "platforms": {"darwin-aarch64": )" + entry("mac") + "}}");
    ASSERT_TRUE(manifest.ok());
    auto chosen = select_release_entry(*manifest, kCandidates);
    ASSERT_FALSE(chosen.ok());
    EXPECT_EQ(chosen.error().message,
              "None of the fallback platforms `[\"linux-x86_64-deb\", \"linux-x86_64\"]` were "
              "found in the response `platforms` object");
}

TEST(Manifest, RefusesBodiesThatAreNotJsonOrNestTooDeeply) {
    EXPECT_FALSE(parse_manifest_json("<html>").ok());
    EXPECT_FALSE(parse_manifest_json(R"({"version": "2.6.0")").ok());
    EXPECT_FALSE(parse_manifest_json("{\"version\": \"\xff\"}").ok());

    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    auto parsed = parse_manifest_json(deep);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().message, "JSON nested more than 64 levels deep");
    EXPECT_TRUE(parse_manifest_json(std::string(64, '[') + std::string(64, ']')).ok());
}

}  // namespace
}  // namespace ostrelka::update
