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

struct Blake2b512::State {
    crypto_generichash_state hash;
};

Blake2b512::Blake2b512() : state_(std::make_unique<State>()) {
    crypto_generichash_init(&state_->hash, nullptr, 0, std::tuple_size_v<Blake2b512Digest>);
}
Blake2b512::~Blake2b512() = default;

void Blake2b512::update(std::span<const std::uint8_t> data) {
    crypto_generichash_update(&state_->hash, data.data(), data.size());
}

Blake2b512Digest Blake2b512::finish() {
    Blake2b512Digest digest{};
    crypto_generichash_final(&state_->hash, digest.data(), digest.size());
    return digest;
}

}  // namespace ostrelka::update
