// The IDNA step on top of ICU's UTS #46 implementation, the one Linux builds use.
#include <unicode/uidna.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <utility>

#include "url/ascii.h"
#include "url/idna.h"

namespace ostrelka::url {
namespace {

// Unicode ToASCII as https://url.spec.whatwg.org/#concept-domain-to-ascii runs it when not strict.
// Lenient processing: hyphen placement and DNS length limits are not the URL's business.
constexpr std::uint32_t kIgnoredErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// Opened once and never closed: the instance is immutable and safe to share between threads,
// and keeping it alive spares threads still parsing at exit.
const UIDNA* uts46() {
    static const UIDNA* const instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UIDNA* opened = uidna_openUTS46(
            UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
        return U_SUCCESS(status) ? opened : nullptr;
    }();
    return instance;
}

using IcuConversion = int32_t (*)(const UIDNA*, const char*, int32_t, char*, int32_t, UIDNAInfo*,
                                  UErrorCode*);

struct Conversion {
    std::string output;
    std::uint32_t errors = 0;  // the ones that matter here
};

std::optional<Conversion> convert(IcuConversion conversion_function, std::string_view input) {
    const UIDNA* idna = uts46();
    if (idna == nullptr || input.size() > INT32_MAX / 4) return std::nullopt;
    Conversion conversion{std::string(input.size() * 4 + 64, '\0')};
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        const int32_t length = conversion_function(
            idna, input.data(), static_cast<int32_t>(input.size()), conversion.output.data(),
            static_cast<int32_t>(conversion.output.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            conversion.output.assign(static_cast<std::size_t>(length), '\0');
            continue;
        }
        if (U_FAILURE(status)) return std::nullopt;
        conversion.output.resize(static_cast<std::size_t>(length));
        conversion.errors = info.errors & ~kIgnoredErrors;
        return conversion;
    }
}

// ICU holds every label of a domain with a right-to-left label to the Bidi Rule; URL hosts
// hold to it only the labels that have right-to-left characters themselves (so "1.\u064A"
// is a host). Converting label by label applies exactly that.
std::optional<std::string> convert_labels_separately(std::string_view mapped) {
    std::string ascii;
    for (;;) {
        const std::size_t dot = mapped.find('.');
        const std::string_view label = mapped.substr(0, dot);
        if (!label.empty()) {
            auto conversion = convert(uidna_labelToASCII_UTF8, label);
            if (!conversion || conversion->errors != 0) return std::nullopt;
            ascii += conversion->output;
        }
        if (dot == std::string_view::npos) return ascii;
        ascii += '.';
        mapped.remove_prefix(dot + 1);
    }
}

Expected<std::string> process_piece_with_icu(std::string_view domain) {
    const Error invalid{"invalid international domain name"};
    auto conversion = convert(uidna_nameToASCII_UTF8, domain);
    if (!conversion) return invalid;
    if (conversion->errors == UIDNA_ERROR_BIDI) {
        auto relabelled = convert_labels_separately(conversion->output);
        if (!relabelled) return invalid;
        return std::move(*relabelled);
    }
    if (conversion->errors != 0) return invalid;
    return std::move(conversion->output);
}

// ICU's time grows with the square of the number of labels, so a long domain goes through it
// a few hundred bytes at a time, cut at ASCII dots. The result is the same: every check is made
// per label (the Bidi Rule included, see convert_labels_separately), and a dot neither maps
// nor composes with its neighbours.
Expected<std::string> process_with_icu(std::string_view domain) {
    constexpr std::size_t kPieceBytes = 256;
    std::string ascii;
    for (;;) {
        const std::size_t cut =
            domain.size() <= kPieceBytes ? std::string_view::npos : domain.find('.', kPieceBytes);
        const std::string_view piece = domain.substr(0, cut);
        if (!piece.empty()) {
            auto converted = process_piece_with_icu(piece);
            if (!converted) return converted;
            ascii += *converted;
        }
        if (cut == std::string_view::npos) return ascii;
        ascii += '.';
        domain.remove_prefix(cut + 1);
    }
}

bool starts_with_ace_prefix(std::string_view label) {
    return equals_ascii_case_insensitive(label.substr(0, 4), "xn--");
}

// A label may not begin with "xn--" once decoded, which catches Punycode nested in Punycode
// ("xn--xn--..."). The ICU in use predates that rule, so it is checked here on every label the
// conversion left in Punycode.
bool has_label_decoding_to_ace_prefix(std::string_view ascii) {
    for (;;) {
        const std::size_t dot = ascii.find('.');
        const std::string_view label = ascii.substr(0, dot);
        if (starts_with_ace_prefix(label)) {
            auto decoded = convert(uidna_labelToUnicodeUTF8, label);
            if (!decoded || starts_with_ace_prefix(decoded->output)) return true;
        }
        if (dot == std::string_view::npos) return false;
        ascii.remove_prefix(dot + 1);
    }
}

}  // namespace

Expected<std::string> idna_to_ascii(std::string_view domain) {
    auto processed = process_with_icu(domain);
    if (!processed) return processed;
    if (has_label_decoding_to_ace_prefix(*processed)) {
        return Error{"invalid international domain name"};
    }
    return processed;
}

}  // namespace ostrelka::url
