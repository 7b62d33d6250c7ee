#include "links/activation.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace ostrelka::links {
namespace {

std::string usable_or_empty(std::string_view token) {
    return is_usable_token(token) ? std::string(token) : std::string();
}

std::string variable_or_empty(const char* name) {
    const char* value = std::getenv(name);
    return value ? usable_or_empty(value) : std::string();
}

}  // namespace

bool is_usable_token(std::string_view token) {
    return !token.empty() && token.size() <= kMaxTokenSize &&
           std::all_of(token.begin(), token.end(),
                       [](char c) { return c > ' ' && c < 0x7F && c != '"' && c != '\\'; });
}

ActivationToken activation_token_from_environment() {
    return {variable_or_empty(kStartupIdVariable), variable_or_empty(kWaylandTokenVariable)};
}

std::string encode_activation(const ActivationToken& token) {
    std::string data;
    for (const auto& [name, value] :
         {std::pair{std::string_view(kStartupIdVariable), &token.startup_id},
          std::pair{std::string_view(kWaylandTokenVariable), &token.wayland_token}}) {
        if (value->empty()) continue;
        if (!data.empty()) data.push_back('\0');
        data.append(name).append("=").append(*value);
    }
    return data;
}

ActivationToken decode_activation(std::string_view data) {
    ActivationToken token;
    while (!data.empty()) {
        const auto end = std::min(data.find('\0'), data.size());
        const auto entry = data.substr(0, end);
        data.remove_prefix(std::min(end + 1, data.size()));
        const auto equals = entry.find('=');
        if (equals == std::string_view::npos) continue;
        const auto name = entry.substr(0, equals);
        const auto value = entry.substr(equals + 1);
        if (name == kStartupIdVariable) token.startup_id = usable_or_empty(value);
        if (name == kWaylandTokenVariable) token.wayland_token = usable_or_empty(value);
    }
    return token;
}

std::uint32_t startup_id_time(std::string_view startup_id) {
    constexpr std::string_view kMarker = "_TIME";
    const auto at = startup_id.rfind(kMarker);
    if (at == std::string_view::npos) return 0;
    const auto digits = startup_id.substr(at + kMarker.size());
    std::uint32_t time = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), time);
    if (digits.empty() || parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size())
        return 0;
    return time;
}

}  // namespace ostrelka::links
