#include <gcrypt.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "update/signature_crypto.h"

namespace ostrelka::update {
namespace {

struct SexpDeleter {
    void operator()(gcry_sexp_t sexp) const { gcry_sexp_release(sexp); }
};
using Sexp = std::unique_ptr<std::remove_pointer_t<gcry_sexp_t>, SexpDeleter>;

// Ed25519 in libgcrypt's terms: the curve with EdDSA's own encoding of keys and points.
Sexp build(const char* format, auto... arguments) {
    gcry_sexp_t made = nullptr;
    if (gcry_sexp_build(&made, nullptr, format, arguments...) != 0) return nullptr;
    return Sexp(made);
}

}  // namespace

Status initialise_signature_crypto() {
    // gcry_check_version must run before any other call of the library, once, and not in two
    // threads at a time; only public keys are handled, so no secure memory is needed.
    static const bool ready = [] {
        if (!gcry_check_version(GCRYPT_VERSION)) return false;
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    if (!ready) return Error{"the cryptography library could not be initialised"};
    return {};
}

bool ed25519_verifies(const Ed25519Signature& signature, std::span<const std::uint8_t> message,
                      const Ed25519PublicKey& key) {
    // The library takes a buffer's length as an int.
    if (message.size() > INT_MAX) return false;
    const auto public_key = build("(public-key(ecc(curve Ed25519)(flags eddsa)(q %b)))",
                                  static_cast<int>(key.size()), key.data());
    const auto value =
        build("(sig-val(eddsa(r %b)(s %b)))", 32, signature.data(), 32, signature.data() + 32);
    const auto data = build("(data(flags eddsa)(hash-algo sha512)(value %b))",
                            static_cast<int>(message.size()), message.data());
    if (!public_key || !value || !data) return false;
    return gcry_pk_verify(value.get(), data.get(), public_key.get()) == 0;
}

struct Blake2b512::State {
    gcry_md_hd_t hash = nullptr;
};

// A hash that could not be opened digests to zeros, which no signature verifies.
Blake2b512::Blake2b512() : state_(std::make_unique<State>()) {
    if (gcry_md_open(&state_->hash, GCRY_MD_BLAKE2B_512, 0) != 0) state_->hash = nullptr;
}
Blake2b512::~Blake2b512() {
    if (state_->hash) gcry_md_close(state_->hash);
}

void Blake2b512::update(std::span<const std::uint8_t> data) {
    if (state_->hash) gcry_md_write(state_->hash, data.data(), data.size());
}

Blake2b512Digest Blake2b512::finish() {
    Blake2b512Digest digest{};
    const unsigned char* result =
        state_->hash ? gcry_md_read(state_->hash, GCRY_MD_BLAKE2B_512) : nullptr;
    if (result) std::copy_n(result, digest.size(), digest.begin());
    return digest;
}

}  // namespace ostrelka::update
