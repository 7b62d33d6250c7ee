// Hands libcurl the proxy the desktop chose for a request.
#pragma once

#include <curl/curl.h>

#include <optional>

#include "shell_interface/proxy_route.h"

namespace ostrelka::update {

// No route leaves libcurl's own reading of the proxy environment variables in place; a route
// without a proxy goes straight to the server even where those variables name one.
void use_proxy_route(CURL* handle, const std::optional<ProxyRoute>& route);

}  // namespace ostrelka::update
