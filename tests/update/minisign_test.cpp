#include "update/minisign.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "formats/base64.h"

namespace ostrelka::update {
namespace {

using testing::base64;
using testing::fixture_base64;
using testing::fixture_bytes;
using testing::read_fixture;

const std::string kDifferentKey =
    "The signature was created with a different key than the one provided";
const std::string kVerificationFailed = "The signature verification failed";
const std::string kInvalidEncoding = "Invalid encoding in minisign data";
const std::string kUnsupported = "This signature algorithm is not supported by this implementation";

std::string verify(const std::vector<std::uint8_t>& data, const std::string& signature,
                   const std::string& release = "2.6.0",
                   const std::string& key = fixture_base64("trusted.pub")) {
    auto verified = verify_minisign(data, signature, key, release);
    return verified ? "ok" : verified.error().message;
}

// The signature file with line `index` replaced; the result Base64-encoded as manifests carry it.
std::string with_line(const std::string& file, std::size_t index, const std::string& line) {
    std::vector<std::string> lines;
    std::string text = read_fixture(file);
    for (std::size_t start = 0; start < text.size();) {
        const auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines[index] = line;
    std::string joined;
    for (const auto& each : lines) joined += each + "\n";
    return base64(joined);
}

// Line `index` of a signature or key file with its first two decoded bytes replaced.
std::string with_algorithm(const std::string& file, std::size_t index, const char* algorithm) {
    std::string text = read_fixture(file);
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) start = text.find('\n', start) + 1;
    const auto end = text.find('\n', start);
    auto bytes = formats::decode_base64(text.substr(start, end - start));
    (*bytes)[0] = static_cast<std::uint8_t>(algorithm[0]);
    (*bytes)[1] = static_cast<std::uint8_t>(algorithm[1]);
    return text.substr(0, start) + base64(std::string(bytes->begin(), bytes->end())) +
           text.substr(end);
}

TEST(Minisign, AcceptsLegacyAndPrehashedSignaturesOfTheConfiguredKey) {
    const auto package = fixture_bytes("package.deb");
    for (const char* file : {"package.deb.legacy.minisig", "package.deb.prehashed.minisig"}) {
        EXPECT_EQ(verify(package, fixture_base64(file)), "ok") << file;
        auto signature = read_minisign_signature(fixture_base64(file));
        ASSERT_TRUE(signature.ok());
        EXPECT_EQ(signature->prehashed, std::string(file).find("prehashed") != std::string::npos);
    }
    // Key lines written "ED" are accepted as well.
    EXPECT_EQ(verify(package, fixture_base64("package.deb.prehashed.minisig"), "2.6.0",
                     base64(with_algorithm("trusted.pub", 1, "ED"))),
              "ok");
}

TEST(Minisign, VerifiesAFileReadInPiecesAsItVerifiesTheData) {
    const auto file = testing::fixture_path("package.deb");
    const auto key = fixture_base64("trusted.pub");
    for (const char* signature :
         {"package.deb.legacy.minisig", "package.deb.prehashed.minisig", "older.deb.minisig"}) {
        const auto in_memory = verify(fixture_bytes("package.deb"), fixture_base64(signature));
        auto from_file = verify_minisign_file(file, fixture_base64(signature), key, "2.6.0");
        EXPECT_EQ(from_file ? "ok" : from_file.error().message, in_memory) << signature;
    }
    auto missing = verify_minisign_file(
        file + ".missing", fixture_base64("package.deb.prehashed.minisig"), key, "2.6.0");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message, "could not read " + file + ".missing");
}

TEST(Minisign, BindsTheSignedVersionToTheAnnouncedOne) {
    const auto package = fixture_bytes("package.deb");
    const auto bound = fixture_base64("package.deb.version-2.6.0.minisig");
    const auto bound_with_v = fixture_base64("package.deb.legacy-version-v2.6.0.minisig");
    EXPECT_EQ(verify(package, bound, "2.6.0"), "ok");
    EXPECT_EQ(verify(package, bound_with_v, "2.6.0"), "ok");
    // The version it was signed for is told to the caller, as it was written.
    const auto key = fixture_base64("trusted.pub");
    EXPECT_EQ(verify_minisign(package, bound_with_v, key, "2.6.0")->signed_version, "v2.6.0");
    EXPECT_EQ(verify_minisign(package, fixture_base64("package.deb.legacy.minisig"), key, "2.6.0")
                  ->signed_version,
              std::nullopt);
    EXPECT_EQ(verify(package, bound, "2.6.1"),
              "The update was signed for version 2.6.0 but the update endpoint announced version "
              "2.6.1. The endpoint response may have been tampered with to force installing a "
              "different release.");
    // Build metadata counts; texts that are no versions must match exactly.
    EXPECT_NE(verify(package, bound_with_v, "2.6.0+build.1"), "ok");
    EXPECT_NE(verify(package, bound, "nightly"), "ok");
}

TEST(Minisign, RefusesTamperedOrForeignSignatures) {
    auto flipped = fixture_bytes("package.deb");
    flipped[20] ^= 0x01;
    const auto package = fixture_bytes("package.deb");
    const auto good = fixture_base64("package.deb.prehashed.minisig");
    const auto legacy = fixture_base64("package.deb.legacy.minisig");
    const std::string comment_line =
        "trusted comment: timestamp:1700000000\tversion:2.6.1\tfile:package.deb";

    const struct {
        const char* what;
        std::vector<std::uint8_t> data;
        std::string signature;
        std::string expected;
    } cases[] = {
        {"one flipped byte, prehashed", flipped, good, kVerificationFailed},
        {"one flipped byte, legacy", flipped, legacy, kVerificationFailed},
        {"another key", package, fixture_base64("package.deb.other-key.minisig"), kDifferentKey},
        {"another file", package, fixture_base64("other.deb.minisig"), kVerificationFailed},
        {"edited trusted comment", package,
         with_line("package.deb.version-2.6.0.minisig", 2, comment_line), kVerificationFailed},
        {"last line missing", package, with_line("package.deb.legacy.minisig", 3, ""),
         kInvalidEncoding},
        {"short signature line", package, with_line("package.deb.legacy.minisig", 1, "RWQAAA=="),
         kInvalidEncoding},
        {"no trusted comment label", package,
         with_line("package.deb.legacy.minisig", 2, "comment: x"), kInvalidEncoding},
        {"unknown algorithm", package,
         base64(with_algorithm("package.deb.legacy.minisig", 1, "Xd")), kUnsupported},
        {"empty", package, "", kInvalidEncoding},
        {"bad padding", package, good.substr(0, good.size() - 1), "Invalid padding"},
        {"foreign symbol", package, "AB*D", "Invalid symbol '*', offset 2."},
    };
    for (const auto& c : cases) EXPECT_EQ(verify(c.data, c.signature), c.expected) << c.what;
}

TEST(Minisign, RefusesBadPublicKeys) {
    const auto package = fixture_bytes("package.deb");
    const auto signature = fixture_base64("package.deb.legacy.minisig");
    EXPECT_EQ(verify(package, signature, "2.6.0", base64("untrusted comment: k\nRWQAAA==\n")),
              kInvalidEncoding);
    EXPECT_EQ(verify(package, signature, "2.6.0", base64("only one line\n")), kInvalidEncoding);
    EXPECT_EQ(verify(package, signature, "2.6.0", base64(with_algorithm("trusted.pub", 1, "Ex"))),
              kUnsupported);
}

TEST(Minisign, NamesTextThatIsNotUtf8) {
    const std::string not_utf8 = base64("untrusted comment: \xff\xfe\n");
    auto signature = read_minisign_signature(not_utf8);
    ASSERT_FALSE(signature.ok());
    EXPECT_TRUE(signature.error().message.starts_with(
        "The signature " + not_utf8 +
        " could not be decoded, please check if it is a valid base64 string."))
        << signature.error().message;
    EXPECT_FALSE(read_minisign_public_key(not_utf8).ok());
}

}  // namespace
}  // namespace ostrelka::update
