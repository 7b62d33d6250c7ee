// Minisign signatures: reading the public-key and signature texts, and verifying a package.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/expected.h"

namespace ostrelka::update {

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
    KeyId key_id{};
    std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
    bool prehashed = false;  // "ED": the BLAKE2b-512 digest of the data is signed, not the data
    KeyId key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;  // without its "trusted comment: " label
    std::array<std::uint8_t, 64> global_signature{};
};

// Both texts are Base64 of the minisign file contents, as the settings and manifests carry them.
Expected<MinisignPublicKey> read_minisign_public_key(std::string_view base64_text);
Expected<MinisignSignature> read_minisign_signature(std::string_view base64_text);

// A signature that holds, and the version its trusted comment names, if it names one.
struct VerifiedSignature {
    std::optional<std::string> signed_version;
};

// Checks that `data` was signed with `public_key` and, when the trusted comment names a version,
// that it is the version the update endpoint announced.
Expected<VerifiedSignature> verify_minisign(std::span<const std::uint8_t> data,
                                            std::string_view signature_base64,
                                            std::string_view public_key_base64,
                                            std::string_view release_version);

// The same for the contents of `file`, read in pieces; only a legacy signature, which signs the
// data itself rather than its digest, needs the whole file in memory.
Expected<VerifiedSignature> verify_minisign_file(const std::filesystem::path& file,
                                                 std::string_view signature_base64,
                                                 std::string_view public_key_base64,
                                                 std::string_view release_version);

}  // namespace ostrelka::update
