// The Windows side of update/http_client.h: HTTPS GET over WinHTTP on the calling thread, with
// the system's certificate store and the user's proxy settings. Redirects are followed here
// rather than by WinHTTP, so that every hop is checked as the Linux client checks it: https only,
// at most ten.
#include <windows.h>
// After windows.h, which it needs.
#include <winhttp.h>

#include <charconv>
#include <memory>
#include <utility>

#include "update/http_client.h"
#include "url/url.h"
#include "win32/system_error.h"
#include "win32/wide_text.h"

namespace ostrelka::update {
namespace {

constexpr int kMostRedirects = 10;
constexpr DWORD kReadChunk = 64 * 1024;

struct HandleCloser {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// WinHTTP's own texts live in winhttp.dll; the system's table has the rest.
std::string describe_winhttp_error(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
            FORMAT_MESSAGE_IGNORE_INSERTS,
        GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.pop_back();
    }
    if (!text.empty())
        return win32::to_utf8(text) + " (WinHTTP error " + std::to_string(code) + ")";
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT:
            return "The operation timed out (WinHTTP error 12002)";
        case WSAETIMEDOUT:  // what Wine's WinHTTP reports for its time limits
            return "The operation timed out (Windows error 10060)";
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return "The server name or address could not be resolved (WinHTTP error 12007)";
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return "A connection with the server could not be established (WinHTTP error 12029)";
        case ERROR_WINHTTP_CONNECTION_ERROR:
            return "The connection with the server was reset or terminated (WinHTTP error 12030)";
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            return "The server returned an invalid or unrecognized response (WinHTTP error 12152)";
        case ERROR_WINHTTP_SECURE_FAILURE:
            return "A security error occurred: the server's certificate is not trusted or not "
                   "valid "
                   "for this name (WinHTTP error 12175)";
        default:
            return win32::describe_windows_error(code);
    }
}

HttpResult failed(std::string description, std::optional<long> status = std::nullopt) {
    return {std::nullopt, {std::move(description), status}};
}
HttpResult failed_step(const char* step, std::optional<long> status = std::nullopt) {
    const DWORD code = GetLastError();
    return failed(std::string(step) + ": " + describe_winhttp_error(code), status);
}

std::optional<std::wstring> header_text(HINTERNET request, DWORD query) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    text.resize(size / sizeof(wchar_t));
    return text;
}

// A plain decimal Content-Length, as the Linux client takes it.
std::optional<std::uint64_t> content_length(HINTERNET request) {
    const auto text = header_text(request, WINHTTP_QUERY_CONTENT_LENGTH);
    if (!text) return std::nullopt;
    const std::string digits = win32::to_utf8(*text);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// The user's proxy, as the system's other programs find it: the automatic configuration (WPAD
// or a configuration script) where it is on and answers for this address, otherwise the proxy
// the user named; no setting leaves WinHTTP's own.
void use_users_proxy(HINTERNET session, HINTERNET request, const std::wstring& address) {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG user{};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&user)) return;
    WINHTTP_PROXY_INFO proxy{};
    bool found = false;
    if (user.fAutoDetect || user.lpszAutoConfigUrl) {
        WINHTTP_AUTOPROXY_OPTIONS automatic{};
        automatic.fAutoLogonIfChallenged = TRUE;
        if (user.lpszAutoConfigUrl) {
            automatic.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
            automatic.lpszAutoConfigUrl = user.lpszAutoConfigUrl;
        } else {
            automatic.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
            automatic.dwAutoDetectFlags =
                WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
        }
        found = WinHttpGetProxyForUrl(session, address.c_str(), &automatic, &proxy);
    }
    if (!found && user.lpszProxy) {
        WINHTTP_PROXY_INFO named{WINHTTP_ACCESS_TYPE_NAMED_PROXY, user.lpszProxy,
                                 user.lpszProxyBypass};
        WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &named, sizeof(named));
    } else if (found) {
        WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &proxy, sizeof(proxy));
    }
    for (wchar_t* text : {user.lpszAutoConfigUrl, user.lpszProxy, user.lpszProxyBypass,
                          proxy.lpszProxy, proxy.lpszProxyBypass}) {
        if (text) GlobalFree(text);
    }
}

bool is_redirect(DWORD status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

HttpResult http_get(const std::string& address, const std::string& accept,
                    const HttpOptions& options, const HttpBody& body,
                    const HttpProgress& progress) {
    // Trusting a CA file instead of the system's store has no WinHTTP form; a development build's
    // extra CA (extra_ca_file) belongs in the user's store on Windows.
    if (options.ca_file) return failed("the Windows HTTP client trusts only the system's store");
    auto current = url::Url::parse(address);
    if (!current) return failed(current.error().message);
    if (current->scheme() != "https")
        return failed("Protocol \"" + current->scheme() + "\" not supported");

    const std::wstring agent = win32::to_utf16(options.user_agent);
    Handle session(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                               WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return failed_step("the HTTP client could not be created");
    const int connect_ms = static_cast<int>(options.connect_limit.count());
    const int stall_ms = static_cast<int>(options.stall_limit.count());
    // The connection limit covers the name and the TCP connection; the TLS handshake, like every
    // wait for a byte of the answer, falls under the stall limit.
    WinHttpSetTimeouts(session.get(), connect_ms, connect_ms, stall_ms, stall_ms);

    for (int redirects = 0;; ++redirects) {
        const std::wstring target = win32::to_utf16(current->href());
        const std::wstring host = win32::to_utf16(current->hostname());
        const std::wstring path = win32::to_utf16(current->pathname() + current->search());
        Handle connection(
            WinHttpConnect(session.get(), host.c_str(),
                           current->port_number().value_or(INTERNET_DEFAULT_HTTPS_PORT), 0));
        if (!connection) return failed_step("could not connect");
        Handle request(WinHttpOpenRequest(connection.get(), L"GET", path.c_str(), nullptr,
                                          WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                          WINHTTP_FLAG_SECURE));
        if (!request) return failed_step("could not make the request");
        DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
        WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects,
                         sizeof(no_redirects));
        DWORD response_wait = static_cast<DWORD>(stall_ms);
        WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_wait,
                         sizeof(response_wait));
        use_users_proxy(session.get(), request.get(), target);
        const std::wstring accept_header = L"Accept: " + win32::to_utf16(accept);
        if (!WinHttpAddRequestHeaders(request.get(), accept_header.c_str(), static_cast<DWORD>(-1L),
                                      WINHTTP_ADDREQ_FLAG_ADD)) {
            return failed_step("could not make the request");
        }
        if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
            !WinHttpReceiveResponse(request.get(), nullptr)) {
            return failed_step(("could not fetch " + current->href()).c_str());
        }
        DWORD status = 0;
        DWORD status_size = sizeof(status);
        if (!WinHttpQueryHeaders(
                request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size, WINHTTP_NO_HEADER_INDEX)) {
            return failed_step("the answer had no status");
        }

        if (is_redirect(status)) {
            if (const auto location = header_text(request.get(), WINHTTP_QUERY_LOCATION)) {
                if (redirects == kMostRedirects) {
                    return failed("Maximum (" + std::to_string(kMostRedirects) +
                                  ") redirects followed");
                }
                auto next = url::Url::parse(win32::to_utf8(*location), &*current);
                if (!next)
                    return failed("the redirect's address is not valid: " + next.error().message);
                if (next->scheme() != "https") {
                    return failed("a redirect to " + next->href() +
                                  " was refused: only https is followed");
                }
                current = std::move(next);
                continue;
            }
        }

        const long answered = static_cast<long>(status);
        const auto total = content_length(request.get());
        // An announced length beyond the limit fails before the body comes.
        if (total && *total > body.limit) return failed(body_over_limit(body.limit), answered);
        HttpResponse response{answered, {}};
        std::string chunk(kReadChunk, '\0');
        std::uint64_t received = 0;
        for (;;) {
            DWORD read = 0;
            if (!WinHttpReadData(request.get(), chunk.data(), kReadChunk, &read)) {
                return failed_step("the answer could not be read", answered);
            }
            if (read == 0) break;
            if (read > body.limit - received) return failed(body_over_limit(body.limit), answered);
            received += read;
            if (body.write) {
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(chunk.data());
                if (auto written = body.write({bytes, read}); !written) {
                    return failed(written.message(), answered);
                }
            } else {
                response.body.append(chunk.data(), read);
            }
            if (progress) progress(received, total);
        }
        if (total && received < *total) {
            return failed("the connection closed after " + std::to_string(received) + " of " +
                              std::to_string(*total) + " bytes",
                          answered);
        }
        return {std::move(response), {}};
    }
}

}  // namespace ostrelka::update
