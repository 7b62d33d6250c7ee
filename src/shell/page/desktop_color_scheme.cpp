#include "shell/page/desktop_color_scheme.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QtGlobal>

#include <cstdlib>

namespace ostrelka::shell {
namespace {

constexpr char kPlatformThemeVariable[] = "QT_QPA_PLATFORMTHEME";

}  // namespace

DesktopColorSchemeTheme::DesktopColorSchemeTheme() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (std::getenv(kPlatformThemeVariable) != nullptr) return;
    setenv(kPlatformThemeVariable, "xdgdesktopportal", /*overwrite=*/1);
    set_ = true;
#endif
}

DesktopColorSchemeTheme::~DesktopColorSchemeTheme() {
    if (set_) unsetenv(kPlatformThemeVariable);
}

void follow_desktop_color_scheme([[maybe_unused]] QWebEnginePage& page) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QObject::connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, &page,
                     [&page] {
                         // Any change of a setting sends the page's preferences, the scheme among
                         // them, again; this one is put back as it was at once.
                         auto* settings = page.settings();
                         const auto attribute = QWebEngineSettings::ScrollAnimatorEnabled;
                         const bool was = settings->testAttribute(attribute);
                         settings->setAttribute(attribute, !was);
                         settings->setAttribute(attribute, was);
                     });
#endif
}

}  // namespace ostrelka::shell
