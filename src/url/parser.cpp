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

// https://url.spec.whatwg.org/#concept-basic-url-parser steps 1.3. and 3.: leading and trailing C0
// controls and spaces go, tabs and newlines anywhere go. Ill-formed UTF-8 becomes U+FFFD, which
// makes the input the scalar value string the parser takes.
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
// encoding their code point. There is no state override, so the steps that test for one are left
// out, and validation errors are not recorded.
class StateMachine {
  public:
    StateMachine(std::string input, const UrlRecord* base)
        : input_(std::move(input)), base_(base) {}

    // Basic URL parser step 9.: a state runs, and the pointer moves on unless it is at the end.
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

    // https://url.spec.whatwg.org/#shorten-a-urls-path
    void shorten_path() {
        // 3. A file URL's path that is just a drive letter ("/C:") stays. Checked on the length
        // first so that long paths cost nothing extra per "..".
        const std::string_view path = url_.path.serialization();
        if (url_.scheme == "file" && path.size() == 3 &&
            is_normalized_windows_drive_letter(path.substr(1))) {
            return;
        }
        url_.path.remove_last();  // 4.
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

    // https://url.spec.whatwg.org/#scheme-start-state
    bool scheme_start() {
        if (is_ascii_alpha(static_cast<char>(c()))) {  // 1.
            buffer_ += to_ascii_lower(static_cast<char>(c()));
            go(State::kScheme);
        } else {  // 2.
            reconsume(State::kNoScheme);
        }
        return true;
    }

    // https://url.spec.whatwg.org/#scheme-state
    bool scheme() {
        const int cp = c();
        if (cp != kEndOfInput &&
            (is_ascii_alphanumeric(static_cast<char>(cp)) || cp == '+' || cp == '-' || cp == '.')) {
            // 1.
            buffer_ += to_ascii_lower(static_cast<char>(cp));
        } else if (cp == ':') {  // 2.
            // 2.2. and 2.4.
            set_scheme(std::move(buffer_));
            buffer_.clear();
            if (url_.scheme == "file") {  // 2.5.
                go(State::kFile);
            } else if (url_.special && base_ != nullptr && base_->scheme == url_.scheme) {  // 2.6.
                go(State::kSpecialRelativeOrAuthority);
            } else if (url_.special) {  // 2.7.
                go(State::kSpecialAuthoritySlashes);
            } else if (remaining().starts_with('/')) {  // 2.8.
                go(State::kPathOrAuthority);
                ++pointer_;
            } else {  // 2.9.
                url_.opaque_path.emplace();
                go(State::kOpaquePath);
            }
        } else {  // 3. Start over from the first byte, without a scheme.
            buffer_.clear();
            state_ = State::kNoScheme;
            pointer_ = -1;
        }
        return true;
    }

    // https://url.spec.whatwg.org/#no-scheme-state
    bool no_scheme() {
        if (base_ == nullptr || (base_->opaque_path && c() != '#')) {  // 1.
            return fail("relative URL without a usable base");
        }
        if (base_->opaque_path) {  // 2.
            set_scheme(base_->scheme);
            url_.opaque_path = base_->opaque_path;
            url_.query = base_->query;
            url_.fragment.emplace();
            go(State::kFragment);
        } else if (base_->scheme != "file") {  // 3.
            reconsume(State::kRelative);
        } else {  // 4.
            reconsume(State::kFile);
        }
        return true;
    }

    // https://url.spec.whatwg.org/#special-relative-or-authority-state
    bool special_relative_or_authority() {
        if (c() == '/' && remaining().starts_with('/')) {  // 1.
            go(State::kSpecialAuthorityIgnoreSlashes);
            ++pointer_;
        } else {  // 2.
            reconsume(State::kRelative);
        }
        return true;
    }

    // https://url.spec.whatwg.org/#path-or-authority-state
    bool path_or_authority() {
        if (c() == '/') {  // 1.
            go(State::kAuthority);
        } else {  // 2.
            reconsume(State::kPath);
        }
        return true;
    }

    // A relative reference keeps the base's credentials, host and port (relative state 5.1.,
    // relative slash state 3.).
    void take_authority_from_base() {
        url_.username = base_->username;
        url_.password = base_->password;
        url_.host = base_->host;
        url_.port = base_->port;
    }

    // https://url.spec.whatwg.org/#relative-state
    bool relative() {
        set_scheme(base_->scheme);  // 2.
        const int cp = c();
        if (is_path_end(cp)) {  // 3. and 4.
            go(State::kRelativeSlash);
            return true;
        }
        // 5.1.
        take_authority_from_base();
        url_.path = base_->path;
        url_.query = base_->query;
        if (cp == '?') {  // 5.2.
            url_.query.emplace();
            go(State::kQuery);
        } else if (cp == '#') {  // 5.3.
            url_.fragment.emplace();
            go(State::kFragment);
        } else if (cp != kEndOfInput) {  // 5.4.
            url_.query.reset();
            shorten_path();
            reconsume(State::kPath);
        }
        return true;
    }

    // https://url.spec.whatwg.org/#relative-slash-state
    bool relative_slash() {
        if (url_.special && (c() == '/' || c() == '\\')) {  // 1.
            go(State::kSpecialAuthorityIgnoreSlashes);
        } else if (c() == '/') {  // 2.
            go(State::kAuthority);
        } else {  // 3.
            take_authority_from_base();
            reconsume(State::kPath);
        }
        return true;
    }

    // https://url.spec.whatwg.org/#special-authority-slashes-state
    bool special_authority_slashes() {
        if (c() == '/' && remaining().starts_with('/')) {  // 1.
            go(State::kSpecialAuthorityIgnoreSlashes);
            ++pointer_;
        } else {  // 2.
            reconsume(State::kSpecialAuthorityIgnoreSlashes);
        }
        return true;
    }

    // https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
    // (step 2. only reports a validation error)
    bool special_authority_ignore_slashes() {
        if (c() != '/' && c() != '\\') reconsume(State::kAuthority);  // 1.
        return true;
    }

    // https://url.spec.whatwg.org/#authority-state
    bool authority() {
        const int cp = c();
        if (cp == '@') {  // 1.
            // 1.2. and 1.3.
            if (at_sign_seen_) buffer_.insert(0, "%40");
            at_sign_seen_ = true;
            // 1.4., byte by byte: every byte of a non-ASCII code point is in the userinfo set.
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
                   (url_.special && cp == '\\')) {  // 2.
            // 2.1. and 2.2.; the buffer's length in bytes is what the pointer counts in.
            if (at_sign_seen_ && buffer_.empty()) return fail("credentials without a host");
            pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
            buffer_.clear();
            go(State::kHost);
        } else {  // 3., a run at a time up to the next byte that steps 1. and 2. look for
            buffer_ += take_run(separators("@/?#", "@/?#\\"));
        }
        return true;
    }

    // https://url.spec.whatwg.org/#host-state (step 1. needs a state override)
    bool host() {
        const int cp = c();
        if (cp == ':' && !inside_brackets_) {  // 2.
            // 2.1., then 2.3. to 2.5.
            if (buffer_.empty()) return fail("missing host");
            if (!take_host()) return false;
            go(State::kPort);
        } else if (cp == kEndOfInput || cp == '/' || cp == '?' || cp == '#' ||
                   (url_.special && cp == '\\')) {  // 3.
            // 3.1., then 3.3. to 3.5.
            --pointer_;
            if (url_.special && buffer_.empty()) return fail("missing host");
            if (!take_host()) return false;
            go(State::kPathStart);
        } else {  // 4.
            if (cp == '[') inside_brackets_ = true;
            if (cp == ']') inside_brackets_ = false;
            // 4.3., a run at a time; brackets end a run so that 4.1. and 4.2. see each one.
            buffer_ += take_run(separators(":[]/?#", ":[]/?#\\"));
        }
        return true;
    }

    // Host parsing of the buffer into the URL's host.
    bool take_host() {
        auto parsed = parse_host(buffer_, !url_.special);
        if (!parsed) return fail("invalid host");
        url_.host = std::move(parsed.value());
        buffer_.clear();
        return true;
    }

    // https://url.spec.whatwg.org/#port-state
    bool port() {
        const int cp = c();
        if (cp != kEndOfInput && is_ascii_digit(static_cast<char>(cp))) {  // 1.
            // The value of 2.1.1. is kept as the digits come. Saturate: every value past the
            // limit fails the same way.
            if (port_value_ <= 0xFFFF)
                port_value_ = port_value_ * 10 + static_cast<unsigned>(cp - '0');
            buffer_ += static_cast<char>(cp);
        } else if (cp == kEndOfInput || cp == '/' || cp == '?' || cp == '#' ||
                   (url_.special && cp == '\\')) {  // 2.
            // 2.1.2. to 2.1.4.
            if (!buffer_.empty()) {
                if (port_value_ > 0xFFFF) return fail("port out of range");
                const auto number = static_cast<std::uint16_t>(port_value_);
                if (default_port(url_.scheme) != number) url_.port = number;
                buffer_.clear();
            }
            // 2.3.
            reconsume(State::kPathStart);
        } else {  // 3.
            return fail("invalid port");
        }
        return true;
    }

    // https://url.spec.whatwg.org/#file-state
    bool file() {
        // 1. and 2.
        set_scheme("file");
        url_.host.emplace();
        const int cp = c();
        if (cp == '/' || cp == '\\') {  // 3.
            go(State::kFileSlash);
        } else if (base_ != nullptr && base_->scheme == "file") {  // 4.
            // 4.1.
            url_.host = base_->host;
            url_.path = base_->path;
            url_.query = base_->query;
            if (cp == '?') {  // 4.2.
                url_.query.emplace();
                go(State::kQuery);
            } else if (cp == '#') {  // 4.3.
                url_.fragment.emplace();
                go(State::kFragment);
            } else if (cp != kEndOfInput) {  // 4.4.
                url_.query.reset();
                if (!starts_with_windows_drive_letter(from_pointer())) {  // 4.4.2.
                    shorten_path();
                } else {  // 4.4.3.
                    url_.path.clear();
                }
                reconsume(State::kPath);
            }
        } else {  // 5.
            reconsume(State::kPath);
        }
        return true;
    }

    // https://url.spec.whatwg.org/#file-slash-state
    bool file_slash() {
        const int cp = c();
        if (cp == '/' || cp == '\\') {  // 1.
            go(State::kFileHost);
            return true;
        }
        if (base_ != nullptr && base_->scheme == "file") {  // 2.1.
            url_.host = base_->host;
            if (!starts_with_windows_drive_letter(from_pointer()) &&
                is_normalized_windows_drive_letter(base_->path.first())) {  // 2.1.2.
                url_.path.append(base_->path.first());
            }
        }
        reconsume(State::kPath);  // 2.2.
        return true;
    }

    // https://url.spec.whatwg.org/#file-host-state
    bool file_host() {
        const int cp = c();
        if (cp == kEndOfInput || cp == '/' || cp == '\\' || cp == '?' || cp == '#') {  // 1.
            --pointer_;
            if (is_windows_drive_letter(buffer_)) {  // 1.1.
                // Kept in the buffer: it becomes the first path segment.
                go(State::kPath);
            } else if (buffer_.empty()) {  // 1.2.
                url_.host.emplace();
                go(State::kPathStart);
            } else {  // 1.3.
                auto parsed = parse_host(buffer_, !url_.special);
                if (!parsed) return fail("invalid host");
                if (*parsed == "localhost") parsed.value().clear();
                url_.host = std::move(parsed.value());
                buffer_.clear();
                go(State::kPathStart);
            }
        } else {  // 2.
            buffer_ += static_cast<char>(cp);
        }
        return true;
    }

    // https://url.spec.whatwg.org/#path-start-state
    bool path_start() {
        const int cp = c();
        if (url_.special) {  // 1.
            go(State::kPath);
            if (cp != '/' && cp != '\\') --pointer_;
        } else if (cp == '?') {  // 2.
            url_.query.emplace();
            go(State::kQuery);
        } else if (cp == '#') {  // 3.
            url_.fragment.emplace();
            go(State::kFragment);
        } else if (cp != kEndOfInput) {  // 4.
            go(State::kPath);
            if (cp != '/') --pointer_;
        }
        return true;
    }

    // https://url.spec.whatwg.org/#path-state
    bool path() {
        const int cp = c();
        if (cp == kEndOfInput || is_path_end(cp) || cp == '?' || cp == '#') {  // 1.
            // 1.2.
            if (is_double_dot_segment(buffer_)) {
                shorten_path();
                if (!is_path_end(cp)) url_.path.append("");
            } else if (is_single_dot_segment(buffer_)) {  // 1.3.
                if (!is_path_end(cp)) url_.path.append("");
            } else {  // 1.4.
                if (url_.scheme == "file" && url_.path.empty() &&
                    is_windows_drive_letter(buffer_)) {
                    buffer_[1] = ':';
                }
                url_.path.append(buffer_);
            }
            buffer_.clear();  // 1.5.
            if (cp == '?') {  // 1.6.
                url_.query.emplace();
                go(State::kQuery);
            } else if (cp == '#') {  // 1.7.
                url_.fragment.emplace();
                go(State::kFragment);
            }
        } else {  // 2.3., a run at a time up to the segment's end
            append_percent_encoded(buffer_, take_run(separators("/?#", "/?#\\")), EncodeSet::kPath);
        }
        return true;
    }

    // https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state (the opaque path state)
    bool opaque_path() {
        const int cp = c();
        if (cp == '?' || cp == '#') {
            // Spaces ending the path go: once the query and fragment are left out (or the URL
            // is re-parsed without them) they would trail the input and be trimmed anyway. This
            // departs from step 3., which keeps them and writes the last one as "%20".
            std::string& path = *url_.opaque_path;
            path.erase(path.find_last_not_of(' ') + 1);
        }
        if (cp == '?') {  // 1.
            url_.query.emplace();
            go(State::kQuery);
        } else if (cp == '#') {  // 2.
            url_.fragment.emplace();
            go(State::kFragment);
        } else if (cp != kEndOfInput) {  // 3. and 4.3., a run at a time up to "?" or "#"
            append_percent_encoded(*url_.opaque_path, take_run("?#"), EncodeSet::kC0Control);
        }
        return true;
    }

    // https://url.spec.whatwg.org/#query-state
    // Input is UTF-8 only, so the buffer of steps 2.2. and 3.3. is skipped: runs go into the
    // query encoded at once.
    bool query() {
        const int cp = c();
        if (cp == '#') {  // 2.
            url_.fragment.emplace();
            go(State::kFragment);
        } else if (cp != kEndOfInput) {  // 3.
            append_percent_encoded(*url_.query, take_run("#"),
                                   url_.special ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
        }
        return true;
    }

    // https://url.spec.whatwg.org/#fragment-state
    bool fragment() {
        // 1.3., the rest of the input in one piece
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
