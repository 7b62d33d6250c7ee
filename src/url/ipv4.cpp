#include "url/ipv4.h"

#include <optional>
#include <vector>

#include "url/ascii.h"

namespace ostrelka::url {
namespace {

// Anything above this is out of range for every part; saturating here avoids overflow.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 33;

// Strictly splitting: empty parts are kept.
std::vector<std::string_view> split_on_dots(std::string_view input) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = input.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(input.substr(start));
            return parts;
        }
        parts.push_back(input.substr(start, dot - start));
        start = dot + 1;
    }
}

// https://url.spec.whatwg.org/#ipv4-number-parser, without the flag for validation errors.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    if (input.empty()) return std::nullopt;  // 1.
    unsigned radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {  // 4.
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {  // 5.
        input.remove_prefix(1);
        radix = 8;
    }
    // 6. to 8. in one pass: an empty rest is 0, and a byte that is no radix digit fails.
    std::uint64_t value = 0;
    for (char c : input) {
        unsigned digit = 0;
        if (radix == 16 && is_ascii_hex_digit(c)) {
            digit = hex_value(c);
        } else if (is_ascii_digit(c) && static_cast<unsigned>(c - '0') < radix) {
            digit = static_cast<unsigned>(c - '0');
        } else {
            return std::nullopt;
        }
        value = value * radix + digit;
        if (value > kSaturated) value = kSaturated;
    }
    return value;
}

}  // namespace

// https://url.spec.whatwg.org/#ends-in-a-number-checker
bool ends_in_a_number(std::string_view input) {
    // 2. to 4. without splitting: only the last part matters. "." alone ends in an empty part.
    if (input.ends_with('.')) {
        if (input.size() == 1) return false;
        input.remove_suffix(1);
    }
    const std::size_t dot = input.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
    // 5. and 6.
    bool all_digits = !last.empty();
    for (char c : last) all_digits = all_digits && is_ascii_digit(c);
    return all_digits || parse_ipv4_number(last).has_value();
}

// https://url.spec.whatwg.org/#concept-ipv4-parser (steps 3. and 7. only report validation errors)
Expected<std::uint32_t> parse_ipv4(std::string_view input) {
    // 1., 2. and 4.
    auto parts = split_on_dots(input);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return Error{"IPv4 address with more than four parts"};
    // 5. and 6.
    std::vector<std::uint64_t> numbers;
    for (std::string_view part : parts) {
        const auto number = parse_ipv4_number(part);
        if (!number) return Error{"IPv4 address with a part that is not a number"};
        numbers.push_back(*number);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {  // 8.
        if (numbers[i] > 255) return Error{"IPv4 address part out of range"};
    }
    // 9.: 256 to the power of (5 - size) is 2 to the power of 8 * (4 - leading parts).
    const std::size_t leading = numbers.size() - 1;
    if (numbers.back() >= (std::uint64_t{1} << (8 * (4 - leading)))) {
        return Error{"IPv4 address out of range"};
    }
    // 10. to 14.
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i < leading; ++i) address += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(address);
}

// https://url.spec.whatwg.org/#concept-ipv4-serializer, writing the bytes from the top down
// instead of prepending.
std::string serialize_ipv4(std::uint32_t address) {
    std::string output;
    for (int shift = 24; shift >= 0; shift -= 8) {
        output += std::to_string((address >> shift) & 0xFF);
        if (shift != 0) output += '.';
    }
    return output;
}

}  // namespace ostrelka::url
