#include "bridge/arguments.h"

#include <cmath>
#include <limits>

#include "bridge/rejection_texts.h"

namespace ostrelka::bridge {
namespace {

const nlohmann::json* find_argument(const nlohmann::json& args, std::string_view name) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(name);
    return it == args.end() ? nullptr : &*it;
}

constexpr auto kCountMax = std::numeric_limits<std::uint32_t>::max();

}  // namespace

Expected<std::string> string_argument(const nlohmann::json& args, std::string_view name) {
    const auto* value = find_argument(args, name);
    if (!value || !value->is_string()) return Error{argument_error_text(name)};
    return value->get<std::string>();
}

Expected<std::uint32_t> count_argument(const nlohmann::json& args, std::string_view name) {
    const auto* value = find_argument(args, name);
    if (value && value->is_number_unsigned()) {
        const auto count = value->get<std::uint64_t>();
        if (count <= kCountMax) return static_cast<std::uint32_t>(count);
    } else if (value && value->is_number_integer()) {
        const auto count = value->get<std::int64_t>();
        if (count >= 0 && count <= kCountMax) return static_cast<std::uint32_t>(count);
    } else if (value && value->is_number_float()) {
        const auto count = value->get<double>();
        if (std::isfinite(count) && std::floor(count) == count && count >= 0 &&
            count <= kCountMax) {
            return static_cast<std::uint32_t>(count);
        }
    }
    return Error{argument_error_text(name)};
}

}  // namespace ostrelka::bridge
