#include "url/ipv6.h"

#include <optional>
#include <utility>

#include "url/ascii.h"

namespace ostrelka::url {
namespace {

const Error kInvalid{"invalid IPv6 address"};

class Ipv6Reader {
  public:
    explicit Ipv6Reader(std::string_view input) : input_(input) {}

    Expected<Ipv6Address> read() {
        if (current() == ':') {
            if (next() != ':') return kInvalid;
            pointer_ += 2;
            compress_ = ++piece_index_;
        }
        while (!at_end()) {
            if (piece_index_ == 8) return kInvalid;
            if (current() == ':') {
                if (compress_) return kInvalid;
                ++pointer_;
                compress_ = ++piece_index_;
                continue;
            }
            unsigned value = 0;
            std::size_t length = 0;
            while (length < 4 && !at_end() && is_ascii_hex_digit(current())) {
                value = value * 0x10 + hex_value(current());
                ++pointer_;
                ++length;
            }
            if (!at_end() && current() == '.') {
                if (length == 0) return kInvalid;
                pointer_ -= length;
                if (!read_ipv4_tail()) return kInvalid;
                break;
            }
            if (!at_end() && current() == ':') {
                ++pointer_;
                if (at_end()) return kInvalid;
            } else if (!at_end()) {
                return kInvalid;
            }
            address_[piece_index_++] = static_cast<std::uint16_t>(value);
        }
        if (compress_) {
            std::size_t swaps = piece_index_ - *compress_;
            piece_index_ = 7;
            while (piece_index_ != 0 && swaps > 0) {
                std::swap(address_[piece_index_], address_[*compress_ + swaps - 1]);
                --piece_index_;
                --swaps;
            }
        } else if (piece_index_ != 8) {
            return kInvalid;
        }
        return address_;
    }

  private:
    bool at_end() const { return pointer_ >= input_.size(); }
    char current() const { return at_end() ? '\0' : input_[pointer_]; }
    char next() const { return pointer_ + 1 < input_.size() ? input_[pointer_ + 1] : '\0'; }

    // The last 32 bits written as four decimal numbers.
    bool read_ipv4_tail() {
        if (piece_index_ > 6) return false;
        int numbers_seen = 0;
        while (!at_end()) {
            if (numbers_seen > 0) {
                if (current() != '.' || numbers_seen >= 4) return false;
                ++pointer_;
            }
            if (at_end() || !is_ascii_digit(current())) return false;
            std::optional<unsigned> piece;
            while (!at_end() && is_ascii_digit(current())) {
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
            address_[piece_index_] =
                static_cast<std::uint16_t>(address_[piece_index_] * 0x100 + *piece);
            ++numbers_seen;
            if (numbers_seen == 2 || numbers_seen == 4) ++piece_index_;
        }
        return numbers_seen == 4;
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

std::string serialize_ipv6(const Ipv6Address& address) {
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
    for (std::size_t i = 0; i < 8; ++i) {
        if (compress && i == *compress) {
            output += i == 0 ? "::" : ":";
            i += longest - 1;
            continue;
        }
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
