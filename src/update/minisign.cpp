#include "update/minisign.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "formats/base64.h"
#include "text/utf8.h"
#include "update/signature_crypto.h"
#include "version/semver.h"

namespace ostrelka::update {
namespace {

constexpr std::string_view kTrustedCommentLabel = "trusted comment: ";
constexpr std::string_view kVersionField = "version:";

Error invalid_encoding() {
    return Error{"Invalid encoding in minisign data"};
}
Error unsupported_algorithm() {
    return Error{"This signature algorithm is not supported by this implementation"};
}

bool is_well_formed_utf8(std::string_view text) {
    std::string checked;
    text::append_well_formed_utf8(checked, text);
    return checked == text;
}

// The outer Base64 layer: gives the minisign file's text.
Expected<std::string> decode_text(std::string_view base64_text) {
    auto bytes = formats::decode_base64(base64_text);
    if (!bytes) return bytes.error();
    std::string text(bytes->begin(), bytes->end());
    if (!is_well_formed_utf8(text)) {
        return Error{"The signature " + std::string(base64_text) +
                     " could not be decoded, please check if it is a valid base64 string. The "
                     "signature must be the content of the .minisig file made when the release "
                     "was packaged, given as a string."};
    }
    return text;
}

// Lines split at "\n", a "\r" before it dropped; a final line break ends the last line.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Base64 of exactly `size` bytes, as the inner minisign lines are.
template <std::size_t size>
Expected<std::array<std::uint8_t, size>> decode_exactly(std::string_view line) {
    auto bytes = formats::decode_base64(line);
    if (!bytes || bytes->size() != size) return invalid_encoding();
    std::array<std::uint8_t, size> fixed{};
    std::copy(bytes->begin(), bytes->end(), fixed.begin());
    return fixed;
}

// The value of the first tab-separated field that names a version, if any.
std::optional<std::string_view> signed_version(std::string_view trusted_comment) {
    while (true) {
        const auto end = trusted_comment.find('\t');
        const auto field = trusted_comment.substr(0, end);
        if (field.starts_with(kVersionField)) return field.substr(kVersionField.size());
        if (end == std::string_view::npos) return std::nullopt;
        trusted_comment.remove_prefix(end + 1);
    }
}

bool same_version(std::string_view signed_text, std::string_view release_text) {
    auto signed_parsed = version::SemanticVersion::parse(version::strip_leading_v(signed_text));
    auto release_parsed = version::SemanticVersion::parse(version::strip_leading_v(release_text));
    if (signed_parsed && release_parsed) return *signed_parsed == *release_parsed;
    return signed_text == release_text;
}

}  // namespace

Expected<MinisignPublicKey> read_minisign_public_key(std::string_view base64_text) {
    auto text = decode_text(base64_text);
    if (!text) return text.error();
    const auto lines = lines_of(*text);
    if (lines.size() < 2) return invalid_encoding();
    auto bytes = decode_exactly<42>(lines[1]);
    if (!bytes) return bytes.error();
    if ((*bytes)[0] != 'E' || ((*bytes)[1] != 'd' && (*bytes)[1] != 'D')) {
        return unsupported_algorithm();
    }
    MinisignPublicKey key;
    std::copy_n(bytes->begin() + 2, key.key_id.size(), key.key_id.begin());
    std::copy_n(bytes->begin() + 10, key.key.size(), key.key.begin());
    return key;
}

Expected<MinisignSignature> read_minisign_signature(std::string_view base64_text) {
    auto text = decode_text(base64_text);
    if (!text) return text.error();
    const auto lines = lines_of(*text);
    if (lines.size() < 4) return invalid_encoding();
    auto signature_line = decode_exactly<74>(lines[1]);
    if (!signature_line) return signature_line.error();
    if (!lines[2].starts_with(kTrustedCommentLabel)) return invalid_encoding();
    auto global = decode_exactly<64>(lines[3]);
    if (!global) return global.error();
    const auto& bytes = *signature_line;
    if (bytes[0] != 'E' || (bytes[1] != 'd' && bytes[1] != 'D')) return unsupported_algorithm();

    MinisignSignature signature;
    signature.prehashed = bytes[1] == 'D';
    std::copy_n(bytes.begin() + 2, signature.key_id.size(), signature.key_id.begin());
    std::copy_n(bytes.begin() + 10, signature.signature.size(), signature.signature.begin());
    signature.trusted_comment = std::string(lines[2].substr(kTrustedCommentLabel.size()));
    signature.global_signature = *global;
    return signature;
}

namespace {

// The signed data in pieces: hands each piece, in order, to `take`; fails when the data cannot be
// read.
using PieceTaker = std::function<void(std::span<const std::uint8_t>)>;
using SignedData = std::function<Status(const PieceTaker& take)>;

Expected<VerifiedSignature> verify_signed_data(const SignedData& read_data,
                                               std::string_view signature_base64,
                                               std::string_view public_key_base64,
                                               std::string_view release_version) {
    if (auto ready = initialise_signature_crypto(); !ready) return Error{ready.message()};
    auto key = read_minisign_public_key(public_key_base64);
    if (!key) return key.error();
    auto signature = read_minisign_signature(signature_base64);
    if (!signature) return signature.error();
    if (key->key_id != signature->key_id) {
        return Error{"The signature was created with a different key than the one provided"};
    }

    bool verified;
    if (signature->prehashed) {
        Blake2b512 digest;
        if (auto read = read_data([&](auto piece) { digest.update(piece); }); !read) {
            return Error{read.message()};
        }
        verified = ed25519_verifies(signature->signature, digest.finish(), key->key);
    } else {
        std::vector<std::uint8_t> data;
        if (auto read =
                read_data([&](auto piece) { data.insert(data.end(), piece.begin(), piece.end()); });
            !read) {
            return Error{read.message()};
        }
        verified = ed25519_verifies(signature->signature, data, key->key);
    }
    if (verified) {
        std::vector<std::uint8_t> global_message(signature->signature.begin(),
                                                 signature->signature.end());
        global_message.insert(global_message.end(), signature->trusted_comment.begin(),
                              signature->trusted_comment.end());
        verified = ed25519_verifies(signature->global_signature, global_message, key->key);
    }
    if (!verified) return Error{"The signature verification failed"};

    VerifiedSignature result;
    if (const auto signed_text = signed_version(signature->trusted_comment)) {
        if (!same_version(*signed_text, release_version)) {
            return Error{"The update was signed for version " + std::string(*signed_text) +
                         " but the update endpoint announced version " +
                         std::string(release_version) +
                         ". The endpoint response may have been tampered with to force installing "
                         "a different release."};
        }
        result.signed_version = std::string(*signed_text);
    }
    return result;
}

}  // namespace

Expected<VerifiedSignature> verify_minisign(std::span<const std::uint8_t> data,
                                            std::string_view signature_base64,
                                            std::string_view public_key_base64,
                                            std::string_view release_version) {
    return verify_signed_data(
        [data](const PieceTaker& take) {
            take(data);
            return Status{};
        },
        signature_base64, public_key_base64, release_version);
}

Expected<VerifiedSignature> verify_minisign_file(const std::filesystem::path& file,
                                                 std::string_view signature_base64,
                                                 std::string_view public_key_base64,
                                                 std::string_view release_version) {
    return verify_signed_data(
        [&file](const PieceTaker& take) -> Status {
            std::ifstream in(file, std::ios::binary);
            std::vector<char> piece(64 * 1024);
            while (in) {
                in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
                const auto count = static_cast<std::size_t>(in.gcount());
                take({reinterpret_cast<const std::uint8_t*>(piece.data()), count});
            }
            if (!in.eof()) return Error{"could not read " + file.string()};
            return {};
        },
        signature_base64, public_key_base64, release_version);
}

}  // namespace ostrelka::update
