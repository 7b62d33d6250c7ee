#include "update/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>

#include "linux_system/curl_proxy.h"

namespace ostrelka::update {
namespace {

// curl_global_init is not thread-safe; updates run on worker threads.
void initialise_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where the body goes while it arrives; a refused chunk ends the transfer.
struct BodyWriter {
    const HttpBody* body = nullptr;
    std::string* kept = nullptr;  // the response's body, when no writer takes it
    std::uint64_t received = 0;
    std::optional<std::string> failure;
};

std::size_t take_body(char* data, std::size_t size, std::size_t count, void* destination) {
    auto& writer = *static_cast<BodyWriter*>(destination);
    const std::size_t length = size * count;
    if (length > writer.body->limit - writer.received) {
        writer.failure = body_over_limit(writer.body->limit);
        return 0;  // abort
    }
    writer.received += length;
    if (!writer.body->write) {
        writer.kept->append(data, length);
        return length;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    if (auto written = writer.body->write({bytes, length}); !written) {
        writer.failure = written.message();
        return 0;
    }
    return length;
}

std::optional<std::string> read_file(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return std::nullopt;
    return text;
}

// The store's bundle and the extra CAs, handed to the TLS library as one bundle in memory.
void trust_extra_cas(CURL* handle, const HttpOptions& options) {
    const auto extra = read_file(options.extra_ca_file->c_str());
    if (!extra) return;
    const char* store = options.ca_file ? options.ca_file->c_str() : nullptr;
    if (!store) curl_easy_getinfo(handle, CURLINFO_CAINFO, &store);  // the built-in bundle
    std::string bundle = store ? read_file(store).value_or("") : "";
    bundle += '\n';
    bundle += *extra;
    curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
    curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob);
}

// Called about once a second even while nothing arrives, so it also watches for a stalled answer.
struct TransferWatch {
    const HttpProgress* progress = nullptr;
    std::chrono::milliseconds stall_limit;
    curl_off_t received = -1;
    std::chrono::steady_clock::time_point last_byte = std::chrono::steady_clock::now();
    bool stalled = false;
};

int watch_transfer(void* data, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto& watch = *static_cast<TransferWatch*>(data);
    const auto now = std::chrono::steady_clock::now();
    if (received != watch.received) {
        watch.received = received;
        watch.last_byte = now;
        if (*watch.progress) {
            std::optional<std::uint64_t> size;
            if (total > 0) size = static_cast<std::uint64_t>(total);
            (*watch.progress)(static_cast<std::uint64_t>(received), size);
        }
    } else if (now - watch.last_byte >= watch.stall_limit) {
        watch.stalled = true;
        return 1;  // abort
    }
    return 0;  // go on
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

HttpResult http_get(const std::string& address, const std::string& accept,
                    const HttpOptions& options, const HttpBody& body,
                    const HttpProgress& progress) {
    initialise_curl_once();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return {std::nullopt, {"the HTTP client could not be created", std::nullopt}};
    const std::string accept_header = "Accept: " + accept;
    std::unique_ptr<curl_slist, HeaderListDeleter> headers(
        curl_slist_append(nullptr, accept_header.c_str()));

    HttpResponse response;
    char error_text[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, options.user_agent.c_str());
    // Only https, also after a redirect: a package or manifest never travels in the clear.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options.ca_file) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, options.ca_file->c_str());
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
    if (options.extra_ca_file) trust_extra_cas(handle, options);
    if (options.find_proxy) {
        const auto route = options.find_proxy(address);
        if (!route) return {std::nullopt, {route.error().message, std::nullopt}};
        use_proxy_route(handle, *route);
    }
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);  // worker threads must not get SIGALRM
    BodyWriter writer{&body, &response.body, 0, std::nullopt};
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, take_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &writer);
    // An announced length beyond the limit fails before the body comes.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<std::uint64_t>(
                         body.limit, std::numeric_limits<curl_off_t>::max())));
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options.connect_limit.count()));
    TransferWatch watch{&progress, options.stall_limit};
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, watch_transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &watch);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);

    const CURLcode result = curl_easy_perform(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    if (result != CURLE_OK) {
        std::string description = curl_easy_strerror(result);
        if (watch.stalled) {
            description =
                "no data received for " + std::to_string(options.stall_limit.count()) + " ms";
        } else if (writer.failure) {
            description = std::move(*writer.failure);
        } else if (result == CURLE_FILESIZE_EXCEEDED) {
            description = body_over_limit(body.limit);
        } else if (error_text[0] != '\0') {
            description += ": " + std::string(error_text);
        }
        std::optional<long> status;
        if (response.status != 0) status = response.status;
        return {std::nullopt, {std::move(description), status}};
    }
    return {std::move(response), {}};
}

}  // namespace ostrelka::update
