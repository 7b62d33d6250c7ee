#include "url/parser.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "text/utf8.h"
#include "url/ascii.h"
#include "url/host.h"
#include "url/percent_encoding.h"
#include "url/special_scheme.h"

namespace ostrelka::url {
namespace {

constexpr int kEndOfInput = -1;

enum class State {
    kSchemeStart,
    kScheme,
    kNoScheme,
    kSpecialRelativeOrAuthority,
    kPathOrAuthority,
    kRelative,
    kRelativeSlash,
    kSpecialAuthoritySlashes,
    kSpecialAuthorityIgnoreSlashes,
    kAuthority,
    kHost,
    kPort,
    kFile,
    kFileSlash,
    kFileHost,
    kPathStart,
    kPath,
    kOpaquePath,
    kQuery,
    kFragment,
};

bool is_c0_control_or_space(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}
bool is_tab_or_newline(char c) {
    return c == '\t' || c == '\n' || c == '\r';
}

bool is_windows_drive_letter(std::string_view text) {
    return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
    return is_windows_drive_letter(text) && text[1] == ':';
}

bool starts_with_windows_drive_letter(std::string_view text) {
    if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) return false;
    return text.size() == 2 || std::string_view("/\\?#").find(text[2]) != std::string_view::npos;
}

bool is_single_dot_segment(std::string_view segment) {
    return segment == "." || equals_ascii_case_insensitive(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment) {
    return segment == ".." || equals_ascii_case_insensitive(segment, ".%2e") ||
           equals_ascii_case_insensitive(segment, "%2e.") ||
           equals_ascii_case_insensitive(segment, "%2e%2e");
}

// Leading and trailing C0 controls and spaces go, tabs and newlines anywhere go, and
// ill-formed UTF-8 becomes U+FFFD: what remains is what the state machine reads.
std::string prepare_input(std::string_view input) {
    while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
    while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);
    std::string prepared;
    prepared.reserve(input.size());
    text::append_well_formed_utf8(prepared, input, is_tab_or_newline);
    return prepared;
}

// One run of the state machine over prepared input. The pointer walks bytes; every decision
// is made on ASCII, and non-ASCII bytes are percent-encoded one by one, which is the same as
// encoding their code point.
class StateMachine {
  public:
    StateMachine(std::string input, const UrlRecord* base)
        : input_(std::move(input)), base_(base) {}

    Expected<UrlRecord> run() {
        const auto end = static_cast<std::ptrdiff_t>(input_.size());
        for (;;) {
            if (!step()) return Error{error_};
            if (pointer_ >= end) return std::move(url_);
            ++pointer_;
        }
    }

  private:
    int c() const {
        return static_cast<std::size_t>(pointer_) < input_.size()
                   ? static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer_)])
                   : kEndOfInput;
    }
    std::string_view remaining() const {
        const auto next = static_cast<std::size_t>(pointer_ + 1);
        return next < input_.size() ? std::string_view(input_).substr(next) : std::string_view();
    }
    std::string_view from_pointer() const {
        return std::string_view(input_).substr(static_cast<std::size_t>(pointer_));
    }
    // The current byte and those after it up to (not including) the next one in `stops`; the
    // pointer is left on the run's last byte. States that only collect ordinary bytes take them
    // in one piece this way instead of one step per byte.
    std::string_view take_run(std::string_view stops) {
        const auto begin = static_cast<std::size_t>(pointer_);
        const std::size_t end = std::min(input_.find_first_of(stops, begin + 1), input_.size());
        pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
        return std::string_view(input_).substr(begin, end - begin);
    }
    // Backslash ends authorities and path segments only in special URLs.
    std::string_view separators(std::string_view stops, std::string_view special_stops) const {
        return url_.special ? special_stops : stops;
    }
    bool fail(const char* message) {
        error_ = message;
        return false;
    }
    void go(State state) { state_ = state; }
    void reconsume(State state) {
        state_ = state;
        --pointer_;
    }
    bool is_path_end(int c) const { return c == '/' || (url_.special && c == '\\'); }
    void set_scheme(std::string scheme) {
        url_.special = is_special_scheme(scheme);
        url_.scheme = std::move(scheme);
    }

    void shorten_path() {
        // A file URL's path that is just a drive letter ("/C:") stays. Checked on the length
        // first so that long paths cost nothing extra per "..".
        const std::string_view path = url_.path.serialization();
        if (url_.scheme == "file" && path.size() == 3 &&
            is_normalized_windows_drive_letter(path.substr(1))) {
            return;
        }
        url_.path.remove_last();
    }

    bool step() {
        switch (state_) {
            case State::kSchemeStart:
                return scheme_start();
            case State::kScheme:
                return scheme();
            case State::kNoScheme:
                return no_scheme();
            case State::kSpecialRelativeOrAuthority:
                return special_relative_or_authority();
            case State::kPathOrAuthority:
                return path_or_authority();
            case State::kRelative:
                return relative();
            case State::kRelativeSlash:
                return relative_slash();
            case State::kSpecialAuthoritySlashes:
                return special_authority_slashes();
            case State::kSpecialAuthorityIgnoreSlashes:
                return special_authority_ignore_slashes();
            case State::kAuthority:
                return authority();
            case State::kHost:
                return host();
            case State::kPort:
                return port();
            case State::kFile:
                return file();
            case State::kFileSlash:
                return file_slash();
            case State::kFileHost:
                return file_host();
            case State::kPathStart:
                return path_start();
            case State::kPath:
                return path();
            case State::kOpaquePath:
                return opaque_path();
            case State::kQuery:
                return query();
            case State::kFragment:
                return fragment();
        }
        return fail("unreachable parser state");
    }

    bool scheme_start() {
        if (is_ascii_alpha(static_cast<char>(c()))) {
            buffer_ += to_ascii_lower(static_cast<char>(c()));
            go(State::kScheme);
        } else {
            reconsume(State::kNoScheme);
        }
        return true;
    }

    bool scheme() {
        const int cp = c();
        if (cp != kEndOfInput &&
            (is_ascii_alphanumeric(static_cast<char>(cp)) || cp == '+' || cp == '-' || cp == '.')) {
            buffer_ += to_ascii_lower(static_cast<char>(cp));
        } else if (cp == ':') {
            set_scheme(std::move(buffer_));
            buffer_.clear();
            if (url_.scheme == "file") {
                go(State::kFile);
            } else if (url_.special && base_ != nullptr && base_->scheme == url_.scheme) {
                go(State::kSpecialRelativeOrAuthority);
            } else if (url_.special) {
                go(State::kSpecialAuthoritySlashes);
            } else if (remaining().starts_with('/')) {
                go(State::kPathOrAuthority);
                ++pointer_;
            } else {
                url_.opaque_path.emplace();
                go(State::kOpaquePath);
            }
        } else {
            buffer_.clear();
            state_ = State::kNoScheme;
            pointer_ = -1;
        }
        return true;
    }

    bool no_scheme() {
        if (base_ == nullptr || (base_->opaque_path && c() != '#')) {
            return fail("relative URL without a usable base");
        }
        if (base_->opaque_path) {
            set_scheme(base_->scheme);
            url_.opaque_path = base_->opaque_path;
            url_.query = base_->query;
            url_.fragment.emplace();
            go(State::kFragment);
        } else if (base_->scheme != "file") {
            reconsume(State::kRelative);
        } else {
            reconsume(State::kFile);
        }
        return true;
    }

    bool special_relative_or_authority() {
        if (c() == '/' && remaining().starts_with('/')) {
            go(State::kSpecialAuthorityIgnoreSlashes);
            ++pointer_;
        } else {
            reconsume(State::kRelative);
        }
        return true;
    }

    bool path_or_authority() {
        if (c() == '/') {
            go(State::kAuthority);
        } else {
            reconsume(State::kPath);
        }
        return true;
    }

    // A relative reference keeps the base's credentials, host and port.
    void take_authority_from_base() {
        url_.username = base_->username;
        url_.password = base_->password;
        url_.host = base_->host;
        url_.port = base_->port;
    }

    bool relative() {
        set_scheme(base_->scheme);
        const int cp = c();
        if (is_path_end(cp)) {
            go(State::kRelativeSlash);
            return true;
        }
        take_authority_from_base();
        url_.path = base_->path;
        url_.query = base_->query;
        if (cp == '?') {
            url_.query.emplace();
            go(State::kQuery);
        } else if (cp == '#') {
            url_.fragment.emplace();
            go(State::kFragment);
        } else if (cp != kEndOfInput) {
            url_.query.reset();
            shorten_path();
            reconsume(State::kPath);
        }
        return true;
    }

    bool relative_slash() {
        if (url_.special && (c() == '/' || c() == '\\')) {
            go(State::kSpecialAuthorityIgnoreSlashes);
        } else if (c() == '/') {
            go(State::kAuthority);
        } else {
            take_authority_from_base();
            reconsume(State::kPath);
        }
        return true;
    }

    bool special_authority_slashes() {
        if (c() == '/' && remaining().starts_with('/')) {
            go(State::kSpecialAuthorityIgnoreSlashes);
            ++pointer_;
        } else {
            reconsume(State::kSpecialAuthorityIgnoreSlashes);
        }
        return true;
    }

    bool special_authority_ignore_slashes() {
        if (c() != '/' && c() != '\\') reconsume(State::kAuthority);
        return true;
    }

    bool authority() {
        const int cp = c();
        if (cp == '@') {
            if (at_sign_seen_) buffer_.insert(0, "%40");
            at_sign_seen_ = true;
            for (char byte : buffer_) {
                if (byte == ':' && !password_token_seen_) {
                    password_token_seen_ = true;
                    continue;
                }
                append_percent_encoded(password_token_seen_ ? url_.password : url_.username, byte,
                                       EncodeSet::kUserinfo);
            }
            buffer_.clear();
        } else if (cp == kEndOfInput || cp == '/' || cp == '?' || cp == '#' ||
                   (url_.special && cp == '\\')) {
            if (at_sign_seen_ && buffer_.empty()) return fail("credentials without a host");
            pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
            buffer_.clear();
            go(State::kHost);
        } else {
            buffer_ += take_run(separators("@/?#", "@/?#\\"));
        }
        return true;
    }

    bool host() {
        const int cp = c();
        if (cp == ':' && !inside_brackets_) {
            if (buffer_.empty()) return fail("missing host");
            if (!take_host()) return false;
            go(State::kPort);
        } else if (cp == kEndOfInput || cp == '/' || cp == '?' || cp == '#' ||
                   (url_.special && cp == '\\')) {
            --pointer_;
            if (url_.special && buffer_.empty()) return fail("missing host");
            if (!take_host()) return false;
            go(State::kPathStart);
        } else {
            if (cp == '[') inside_brackets_ = true;
            if (cp == ']') inside_brackets_ = false;
            buffer_ += take_run(separators(":[]/?#", ":[]/?#\\"));
        }
        return true;
    }

    bool take_host() {
        auto parsed = parse_host(buffer_, !url_.special);
        if (!parsed) return fail("invalid host");
        url_.host = std::move(parsed.value());
        buffer_.clear();
        return true;
    }

    bool port() {
        const int cp = c();
        if (cp != kEndOfInput && is_ascii_digit(static_cast<char>(cp))) {
            // Saturate: every value past the limit fails the same way.
            if (port_value_ <= 0xFFFF)
                port_value_ = port_value_ * 10 + static_cast<unsigned>(cp - '0');
            buffer_ += static_cast<char>(cp);
        } else if (cp == kEndOfInput || cp == '/' || cp == '?' || cp == '#' ||
                   (url_.special && cp == '\\')) {
            if (!buffer_.empty()) {
                if (port_value_ > 0xFFFF) return fail("port out of range");
                const auto number = static_cast<std::uint16_t>(port_value_);
                if (default_port(url_.scheme) != number) url_.port = number;
                buffer_.clear();
            }
            reconsume(State::kPathStart);
        } else {
            return fail("invalid port");
        }
        return true;
    }

    bool file() {
        set_scheme("file");
        url_.host.emplace();
        const int cp = c();
        if (cp == '/' || cp == '\\') {
            go(State::kFileSlash);
        } else if (base_ != nullptr && base_->scheme == "file") {
            url_.host = base_->host;
            url_.path = base_->path;
            url_.query = base_->query;
            if (cp == '?') {
                url_.query.emplace();
                go(State::kQuery);
            } else if (cp == '#') {
                url_.fragment.emplace();
                go(State::kFragment);
            } else if (cp != kEndOfInput) {
                url_.query.reset();
                if (!starts_with_windows_drive_letter(from_pointer())) {
                    shorten_path();
                } else {
                    url_.path.clear();
                }
                reconsume(State::kPath);
            }
        } else {
            reconsume(State::kPath);
        }
        return true;
    }

    bool file_slash() {
        const int cp = c();
        if (cp == '/' || cp == '\\') {
            go(State::kFileHost);
            return true;
        }
        if (base_ != nullptr && base_->scheme == "file") {
            url_.host = base_->host;
            if (!starts_with_windows_drive_letter(from_pointer()) &&
                is_normalized_windows_drive_letter(base_->path.first())) {
                url_.path.append(base_->path.first());
            }
        }
        reconsume(State::kPath);
        return true;
    }

    bool file_host() {
        const int cp = c();
        if (cp == kEndOfInput || cp == '/' || cp == '\\' || cp == '?' || cp == '#') {
            --pointer_;
            if (is_windows_drive_letter(buffer_)) {
                // Kept in the buffer: it becomes the first path segment.
                go(State::kPath);
            } else if (buffer_.empty()) {
                url_.host.emplace();
                go(State::kPathStart);
            } else {
                auto parsed = parse_host(buffer_, !url_.special);
                if (!parsed) return fail("invalid host");
                if (*parsed == "localhost") parsed.value().clear();
                url_.host = std::move(parsed.value());
                buffer_.clear();
                go(State::kPathStart);
            }
        } else {
            buffer_ += static_cast<char>(cp);
        }
        return true;
    }

    bool path_start() {
        const int cp = c();
        if (url_.special) {
            go(State::kPath);
            if (cp != '/' && cp != '\\') --pointer_;
        } else if (cp == '?') {
            url_.query.emplace();
            go(State::kQuery);
        } else if (cp == '#') {
            url_.fragment.emplace();
            go(State::kFragment);
        } else if (cp != kEndOfInput) {
            go(State::kPath);
            if (cp != '/') --pointer_;
        }
        return true;
    }

    bool path() {
        const int cp = c();
        if (cp == kEndOfInput || is_path_end(cp) || cp == '?' || cp == '#') {
            if (is_double_dot_segment(buffer_)) {
                shorten_path();
                if (!is_path_end(cp)) url_.path.append("");
            } else if (is_single_dot_segment(buffer_)) {
                if (!is_path_end(cp)) url_.path.append("");
            } else {
                if (url_.scheme == "file" && url_.path.empty() &&
                    is_windows_drive_letter(buffer_)) {
                    buffer_[1] = ':';
                }
                url_.path.append(buffer_);
            }
            buffer_.clear();
            if (cp == '?') {
                url_.query.emplace();
                go(State::kQuery);
            } else if (cp == '#') {
                url_.fragment.emplace();
                go(State::kFragment);
            }
        } else {
            append_percent_encoded(buffer_, take_run(separators("/?#", "/?#\\")), EncodeSet::kPath);
        }
        return true;
    }

    bool opaque_path() {
        const int cp = c();
        if (cp == '?' || cp == '#') {
            // Spaces ending the path go: once the query and fragment are left out (or the URL
            // is re-parsed without them) they would trail the input and be trimmed anyway.
            std::string& path = *url_.opaque_path;
            path.erase(path.find_last_not_of(' ') + 1);
        }
        if (cp == '?') {
            url_.query.emplace();
            go(State::kQuery);
        } else if (cp == '#') {
            url_.fragment.emplace();
            go(State::kFragment);
        } else if (cp != kEndOfInput) {
            append_percent_encoded(*url_.opaque_path, take_run("?#"), EncodeSet::kC0Control);
        }
        return true;
    }

    bool query() {
        const int cp = c();
        if (cp == '#') {
            url_.fragment.emplace();
            go(State::kFragment);
        } else if (cp != kEndOfInput) {
            append_percent_encoded(*url_.query, take_run("#"),
                                   url_.special ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
        }
        return true;
    }

    bool fragment() {
        if (c() != kEndOfInput)
            append_percent_encoded(*url_.fragment, take_run(""), EncodeSet::kFragment);
        return true;
    }

    std::string input_;
    const UrlRecord* base_;
    std::ptrdiff_t pointer_ = 0;
    State state_ = State::kSchemeStart;
    std::string buffer_;
    bool at_sign_seen_ = false;
    bool inside_brackets_ = false;
    bool password_token_seen_ = false;
    unsigned port_value_ = 0;
    UrlRecord url_;
    const char* error_ = "";
};

}  // namespace

Expected<UrlRecord> Parser::parse_record(std::string_view input, const UrlRecord* base) {
    return StateMachine(prepare_input(input), base).run();
}

Expected<Url> Parser::parse(std::string_view input, const Url* base) {
    if (base == nullptr) {
        auto record = parse_record(input, nullptr);
        if (!record) return record.error();
        return to_url(std::move(record.value()));
    }
    const UrlRecord base_record = to_record(*base);
    auto record = parse_record(input, &base_record);
    if (!record) return record.error();
    return to_url(std::move(record.value()));
}

}  // namespace ostrelka::url
