#include "url/ipv6.h"

#include <optional>
#include <utility>

#include "url/ascii.h"

namespace ostrelka::url {
namespace {

const Error kInvalid{"invalid IPv6 address"};

// https://url.spec.whatwg.org/#concept-ipv6-parser (step 6.8. only reports a validation error)
class Ipv6Reader {
  public:
    explicit Ipv6Reader(std::string_view input) : input_(input) {}

    Expected<Ipv6Address> read() {
        if (current() == ':') {  // 5.
            if (next() != ':') return kInvalid;
            pointer_ += 2;
            compress_ = ++piece_index_;
        }
        while (!at_end()) {  // 6.
            // 6.1. and 6.2.
            if (piece_index_ == 8) return kInvalid;
            if (current() == ':') {
                if (compress_) return kInvalid;
                ++pointer_;
                compress_ = ++piece_index_;
                continue;
            }
            // 6.3. and 6.4.
            unsigned value = 0;
            std::size_t length = 0;
            while (length < 4 && !at_end() && is_ascii_hex_digit(current())) {
                value = value * 0x10 + hex_value(current());
                ++pointer_;
                ++length;
            }
            if (!at_end() && current() == '.') {  // 6.5.
                // 6.5.1., 6.5.2., then 6.5.3. to 6.5.7.
                if (length == 0) return kInvalid;
                pointer_ -= length;
                if (!read_ipv4_tail()) return kInvalid;
                break;
            }
            if (!at_end() && current() == ':') {  // 6.6.
                ++pointer_;
                if (at_end()) return kInvalid;
            } else if (!at_end()) {  // 6.7.
                return kInvalid;
            }
            // 6.9. and 6.10.
            address_[piece_index_++] = static_cast<std::uint16_t>(value);
        }
        if (compress_) {  // 7.
            std::size_t swaps = piece_index_ - *compress_;
            piece_index_ = 7;
            while (piece_index_ != 0 && swaps > 0) {
                std::swap(address_[piece_index_], address_[*compress_ + swaps - 1]);
                --piece_index_;
                --swaps;
            }
        } else if (piece_index_ != 8) {  // 8.
            return kInvalid;
        }
        return address_;  // 9.
    }

  private:
    bool at_end() const { return pointer_ >= input_.size(); }
    char current() const { return at_end() ? '\0' : input_[pointer_]; }
    char next() const { return pointer_ + 1 < input_.size() ? input_[pointer_ + 1] : '\0'; }

    // Steps 6.5.3. to 6.5.6.: the last 32 bits written as four decimal numbers.
    bool read_ipv4_tail() {
        if (piece_index_ > 6) return false;  // 6.5.3.
        int numbers_seen = 0;
        while (!at_end()) {  // 6.5.5.
            // 6.5.5.2.
            if (numbers_seen > 0) {
                if (current() != '.' || numbers_seen >= 4) return false;
                ++pointer_;
            }
            if (at_end() || !is_ascii_digit(current())) return false;  // 6.5.5.3.
            std::optional<unsigned> piece;
            while (!at_end() && is_ascii_digit(current())) {  // 6.5.5.4.
                const auto digit = static_cast<unsigned>(current() - '0');
                if (!piece) {
                    piece = digit;
                } else if (*piece == 0) {
                    return false;
                } else {
                    piece = *piece * 10 + digit;
                }
                if (*piece > 255) return false;
                ++pointer_;
            }
            // 6.5.5.5. to 6.5.5.7.
            address_[piece_index_] =
                static_cast<std::uint16_t>(address_[piece_index_] * 0x100 + *piece);
            ++numbers_seen;
            if (numbers_seen == 2 || numbers_seen == 4) ++piece_index_;
        }
        return numbers_seen == 4;  // 6.5.6.
    }

    std::string_view input_;
    std::size_t pointer_ = 0;
    Ipv6Address address_{};
    std::size_t piece_index_ = 0;
    std::optional<std::size_t> compress_;
};

}  // namespace

Expected<Ipv6Address> parse_ipv6(std::string_view input) {
    return Ipv6Reader(input).read();
}

// https://url.spec.whatwg.org/#concept-ipv6-serializer
std::string serialize_ipv6(const Ipv6Address& address) {
    // 2.: the first of the longest runs of two or more zero pieces, found run by run.
    std::optional<std::size_t> compress;
    std::size_t longest = 1;
    for (std::size_t i = 0; i < 8;) {
        std::size_t run = 0;
        while (i + run < 8 && address[i + run] == 0) ++run;
        if (run > longest) {
            longest = run;
            compress = i;
        }
        i += run == 0 ? 1 : run;
    }
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::string output;
    for (std::size_t i = 0; i < 8; ++i) {  // 4.
        // 4.3., skipping the run itself in place of the flag of 4.1. and 4.2.
        if (compress && i == *compress) {
            output += i == 0 ? "::" : ":";
            i += longest - 1;
            continue;
        }
        // 4.4. and 4.5.
        const unsigned piece = address[i];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned digit = (piece >> shift) & 0xF;
            if (digit != 0 || started || shift == 0) {
                output += kHex[digit];
                started = true;
            }
        }
        if (i != 7) output += ':';
    }
    return output;
}

}  // namespace ostrelka::url
