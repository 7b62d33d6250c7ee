// A launch's activation token: read from the environment the desktop started it with, carried to
// the running instance with the handoff, and the X server time its startup identifier names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell_interface/activation_token.h"

namespace ostrelka::links {

inline constexpr char kStartupIdVariable[] = "DESKTOP_STARTUP_ID";
inline constexpr char kWaylandTokenVariable[] = "XDG_ACTIVATION_TOKEN";

// Real tokens are a few dozen characters.
inline constexpr std::size_t kMaxTokenSize = 512;

// 1 to kMaxTokenSize printable ASCII characters other than space, '"' and '\', so that a token
// goes into a startup-notification message as it stands, without quoting.
bool is_usable_token(std::string_view token);

// This process's tokens; a variable that is missing or not usable gives an empty one.
ActivationToken activation_token_from_environment();

// The handoff's form: "NAME=value" for each non-empty token, separated by 0x00 bytes.
std::string encode_activation(const ActivationToken& token);
// Unknown names and unusable values are left out.
ActivationToken decode_activation(std::string_view data);

// The X server time of the user's action that started the launch, from the "_TIME<n>" that ends
// the desktop's startup identifiers; 0 when there is none.
std::uint32_t startup_id_time(std::string_view startup_id);

}  // namespace ostrelka::links
