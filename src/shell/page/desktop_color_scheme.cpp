#include "shell/page/desktop_color_scheme.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QtGlobal>

namespace ostrelka::shell {

DesktopColorSchemeTheme::DesktopColorSchemeTheme()
    : platform_theme_("QT_QPA_PLATFORMTHEME",
                      QT_VERSION >= QT_VERSION_CHECK(6, 8, 0) ? "xdgdesktopportal" : nullptr) {}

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
