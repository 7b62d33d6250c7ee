// GNOME's proxy settings, read where the desktop is GNOME.
#pragma once

#include <optional>

#include "web/engine_network_arguments.h"

namespace ostrelka::shell {

// The settings of org.gnome.system.proxy on a GNOME desktop (as the system's proxy library
// recognises one: DESKTOP_SESSION "gnome" or GNOME_DESKTOP_SESSION_ID), nothing elsewhere or
// where the schema is not installed.
std::optional<web::GnomeProxySettings> gnome_proxy_settings();

}  // namespace ostrelka::shell
