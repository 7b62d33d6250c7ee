#include "shell/desktop_services/gnome_proxy_settings.h"

// GLib's headers only: Qt's keyword macros collide with them.
#include <gio/gio.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace ostrelka::shell {
namespace {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Settings = std::unique_ptr<GSettings, ObjectUnref>;

// The same test the system's proxy library makes, so that the web engine and the updater (which
// asks that library) follow the same settings.
bool on_gnome_desktop() {
    const char* session = std::getenv("DESKTOP_SESSION");
    return std::getenv("GNOME_DESKTOP_SESSION_ID") != nullptr ||
           (session != nullptr && std::string_view(session) == "gnome");
}

bool schema_installed(const char* id) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) return false;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, id, TRUE);
    if (schema == nullptr) return false;
    g_settings_schema_unref(schema);
    return true;
}

std::string text_of(GSettings* settings, const char* key) {
    gchar* value = g_settings_get_string(settings, key);
    std::string text = value != nullptr ? value : "";
    g_free(value);
    return text;
}

web::GnomeProxySettings::Server server_of(const char* schema) {
    const Settings settings(g_settings_new(schema));
    return {text_of(settings.get(), "host"), g_settings_get_int(settings.get(), "port")};
}

}  // namespace

std::optional<web::GnomeProxySettings> gnome_proxy_settings() {
    if (!on_gnome_desktop() || !schema_installed("org.gnome.system.proxy")) return std::nullopt;
    const Settings proxy(g_settings_new("org.gnome.system.proxy"));
    web::GnomeProxySettings settings;
    const std::string mode = text_of(proxy.get(), "mode");
    using Mode = web::GnomeProxySettings::Mode;
    settings.mode = mode == "manual" ? Mode::manual : mode == "auto" ? Mode::automatic : Mode::none;
    settings.autoconfig_url = text_of(proxy.get(), "autoconfig-url");
    gchar** ignored = g_settings_get_strv(proxy.get(), "ignore-hosts");
    for (gchar** host = ignored; host != nullptr && *host != nullptr; ++host) {
        settings.ignore_hosts.emplace_back(*host);
    }
    g_strfreev(ignored);
    settings.http = server_of("org.gnome.system.proxy.http");
    settings.https = server_of("org.gnome.system.proxy.https");
    settings.socks = server_of("org.gnome.system.proxy.socks");
    return settings;
}

}  // namespace ostrelka::shell
