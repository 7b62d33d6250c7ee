#include <sodium.h>

#include "update/signature_crypto.h"

namespace ostrelka::update {

static_assert(crypto_generichash_BYTES_MAX == std::tuple_size_v<Blake2b512Digest>);
static_assert(crypto_sign_BYTES == std::tuple_size_v<Ed25519Signature>);
static_assert(crypto_sign_PUBLICKEYBYTES == std::tuple_size_v<Ed25519PublicKey>);

Status initialise_signature_crypto() {
    // sodium_init is thread-safe and does its work once.
    if (sodium_init() < 0) return Error{"the cryptography library could not be initialised"};
    return {};
}

bool ed25519_verifies(const Ed25519Signature& signature, std::span<const std::uint8_t> message,
                      const Ed25519PublicKey& key) {
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                       key.data()) == 0;
}

Blake2b512Digest blake2b_512(std::span<const std::uint8_t> data) {
    Blake2b512Digest digest{};
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    return digest;
}

}  // namespace ostrelka::update
