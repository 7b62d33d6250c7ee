// Any signature text is refused with a description or read; verifying it against a fixed key and
// package never crashes and never succeeds, since the corpus holds no signature of that package.
#include <sodium.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/minisign.h"

namespace {

// The update tests' trusted key (tests/update/fixtures/trusted.pub), Base64 as settings carry it.
constexpr char kPublicKey[] =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQjc3MkIwOTQ3QUY1RDZCNgpSV1MyMXZWNmxMQnl0N3"
    "Iz"
    "aXFUaFhzelhKVW9SakpPMUd6UTlZZDAzaW5XU2VFZnROazlLUkwwOAo=";

void check(std::string_view signature) {
    auto read = ostrelka::update::read_minisign_signature(signature);
    if (!read && read.error().message.empty()) std::abort();
    const std::uint8_t package[] = {'!', '<', 'a', 'r', 'c', 'h', '>', '\n', 'x'};
    const auto verified =
        ostrelka::update::verify_minisign(package, signature, kPublicKey, "2.6.0");
    if (verified.ok() || verified.error().message.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input itself exercises the Base64 layer; its encoding, the minisign text beneath.
    check(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string encoded(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    encoded.pop_back();
    check(encoded);
    return 0;
}
