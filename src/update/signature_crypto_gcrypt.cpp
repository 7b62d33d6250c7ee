#include <gcrypt.h>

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

Blake2b512Digest blake2b_512(std::span<const std::uint8_t> data) {
    Blake2b512Digest digest{};
    gcry_md_hash_buffer(GCRY_MD_BLAKE2B_512, digest.data(), data.data(), data.size());
    return digest;
}

}  // namespace ostrelka::update
