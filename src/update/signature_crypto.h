// The two primitives a minisign signature needs, Ed25519 (RFC 8032) and BLAKE2b-512 (RFC 7693),
// from the cryptography library of the build: libsodium on Linux, libgcrypt on Windows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "common/expected.h"

namespace ostrelka::update {

using Ed25519Signature = std::array<std::uint8_t, 64>;
using Ed25519PublicKey = std::array<std::uint8_t, 32>;
using Blake2b512Digest = std::array<std::uint8_t, 64>;

// Prepares the library once per process; safe to call from any thread, any number of times.
Status initialise_signature_crypto();

bool ed25519_verifies(const Ed25519Signature& signature, std::span<const std::uint8_t> message,
                      const Ed25519PublicKey& key);

// BLAKE2b-512 over data given in pieces, so that a package is digested as it is read.
class Blake2b512 {
  public:
    Blake2b512();
    ~Blake2b512();
    Blake2b512(const Blake2b512&) = delete;
    Blake2b512& operator=(const Blake2b512&) = delete;

    void update(std::span<const std::uint8_t> data);
    Blake2b512Digest finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace ostrelka::update
