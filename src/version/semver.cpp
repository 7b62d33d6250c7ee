#include "version/semver.h"

#include <algorithm>
#include <limits>

namespace ostrelka::version {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool is_numeric(std::string_view identifier) {
    return std::all_of(identifier.begin(), identifier.end(), is_digit);
}

std::string describe_char(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) return std::string("'") + c + "'";
    static constexpr char kHex[] = "0123456789abcdef";
    return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 0xf];
}

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool at_end() const { return position_ == text_.size(); }
    char peek() const { return text_[position_]; }
    void advance() { ++position_; }

    Expected<std::uint64_t> number(const char* what) {
        if (at_end()) return Error{std::string("unexpected end of input while parsing ") + what};
        if (!is_digit(peek())) {
            return Error{"unexpected character " + describe_char(peek()) + " while parsing " +
                         what};
        }
        const std::size_t start = position_;
        std::uint64_t value = 0;
        constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
        while (!at_end() && is_digit(peek())) {
            const auto digit = static_cast<std::uint64_t>(peek() - '0');
            if (value > (kMax - digit) / 10) {
                return Error{std::string("value of ") + what + " exceeds " + std::to_string(kMax)};
            }
            value = value * 10 + digit;
            advance();
        }
        if (position_ - start > 1 && text_[start] == '0') {
            return Error{std::string("invalid leading zero in ") + what};
        }
        return value;
    }

    Status expect_dot(const char* after) {
        if (at_end()) return Error{std::string("unexpected end of input after ") + after};
        if (peek() != '.') {
            return Error{"unexpected character " + describe_char(peek()) + " after " + after};
        }
        advance();
        return {};
    }

    // Dot-separated identifiers up to `stop` or the end of the text.
    Expected<std::vector<std::string>> identifiers(const char* what, char stop,
                                                   bool numeric_leading_zero_allowed) {
        std::vector<std::string> parts;
        std::string current;
        auto finish_part = [&]() -> Status {
            if (current.empty()) return Error{std::string("empty identifier segment in ") + what};
            if (!numeric_leading_zero_allowed && current.size() > 1 && current[0] == '0' &&
                is_numeric(current)) {
                return Error{std::string("invalid leading zero in ") + what};
            }
            parts.push_back(std::move(current));
            current.clear();
            return {};
        };
        while (!at_end() && peek() != stop) {
            const char c = peek();
            if (c == '.') {
                if (auto status = finish_part(); !status) return Error{status.message()};
            } else if (is_identifier_char(c)) {
                current.push_back(c);
            } else {
                return Error{"unexpected character " + describe_char(c) + " in " + what};
            }
            advance();
        }
        if (auto status = finish_part(); !status) return Error{status.message()};
        return parts;
    }

  private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// Standard identifier order: numeric ones numerically and below alphanumeric ones, which compare
// in ASCII order. Equal numbers written with different leading zeros (build metadata only) are
// told apart by their text so that the order stays total.
std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
    const bool a_numeric = is_numeric(a);
    const bool b_numeric = is_numeric(b);
    if (a_numeric && b_numeric) {
        const auto a_digits =
            std::string_view(a).substr(std::min(a.find_first_not_of('0'), a.size()));
        const auto b_digits =
            std::string_view(b).substr(std::min(b.find_first_not_of('0'), b.size()));
        if (a_digits.size() != b_digits.size()) return a_digits.size() <=> b_digits.size();
        if (auto order = a_digits.compare(b_digits); order != 0) return order <=> 0;
        return a.size() <=> b.size();
    }
    if (a_numeric != b_numeric)
        return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

std::strong_ordering compare_identifiers(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b) {
    const std::size_t shared = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < shared; ++i) {
        if (auto order = compare_identifier(a[i], b[i]); order != 0) return order;
    }
    return a.size() <=> b.size();
}

std::string join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& part : parts) {
        if (!joined.empty()) joined.push_back('.');
        joined += part;
    }
    return joined;
}

}  // namespace

Expected<SemanticVersion> SemanticVersion::parse(std::string_view text) {
    if (text.empty()) return Error{"empty string, expected a semantic version"};
    Reader reader(text);
    SemanticVersion version;
    auto major = reader.number("major version number");
    if (!major) return major.error();
    if (auto dot = reader.expect_dot("major version number"); !dot) return Error{dot.message()};
    auto minor = reader.number("minor version number");
    if (!minor) return minor.error();
    if (auto dot = reader.expect_dot("minor version number"); !dot) return Error{dot.message()};
    auto patch = reader.number("patch version number");
    if (!patch) return patch.error();
    version.major_ = *major;
    version.minor_ = *minor;
    version.patch_ = *patch;

    if (!reader.at_end() && reader.peek() == '-') {
        reader.advance();
        auto prerelease = reader.identifiers("pre-release identifier", '+', false);
        if (!prerelease) return prerelease.error();
        version.prerelease_ = std::move(*prerelease);
    }
    if (!reader.at_end() && reader.peek() == '+') {
        reader.advance();
        auto build = reader.identifiers("build metadata", '\0', true);
        if (!build) return build.error();
        version.build_ = std::move(*build);
    }
    if (!reader.at_end()) {
        return Error{"unexpected character " + describe_char(reader.peek()) +
                     " after patch version number"};
    }
    return version;
}

std::string SemanticVersion::to_string() const {
    std::string text =
        std::to_string(major_) + "." + std::to_string(minor_) + "." + std::to_string(patch_);
    if (!prerelease_.empty()) text += "-" + join(prerelease_);
    if (!build_.empty()) text += "+" + join(build_);
    return text;
}

std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
    if (auto order = a.major_ <=> b.major_; order != 0) return order;
    if (auto order = a.minor_ <=> b.minor_; order != 0) return order;
    if (auto order = a.patch_ <=> b.patch_; order != 0) return order;
    // A release ranks above every pre-release of the same numbers.
    if (a.prerelease_.empty() != b.prerelease_.empty()) {
        return a.prerelease_.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    if (auto order = compare_identifiers(a.prerelease_, b.prerelease_); order != 0) return order;
    // Build metadata has no precedence; it only breaks ties, a version without it ranking first.
    return compare_identifiers(a.build_, b.build_);
}

std::string_view strip_leading_v(std::string_view text) {
    const auto first = text.find_first_not_of('v');
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

}  // namespace ostrelka::version
