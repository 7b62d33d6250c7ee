#include "linux_system/curl_proxy.h"

namespace ostrelka::update {

void use_proxy_route(CURL* handle, const std::optional<ProxyRoute>& route) {
    if (!route) return;
    // libcurl copies option strings, so the route may go once this returns.
    curl_easy_setopt(handle, CURLOPT_PROXY, route->proxy.c_str());
    if (route->proxy.empty() || route->user.empty()) return;
    curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, route->user.c_str());
    curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, route->password.c_str());
    // Whatever scheme the proxy offers, as the web engine answers it; a refused sign-in ends the
    // request with the proxy's 407 instead of asking again.
    curl_easy_setopt(handle, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
}

}  // namespace ostrelka::update
