#include "shell/startup/web_profile.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "common/identity.h"
#include "shell/page/local_scheme.h"
#include "shell/page/page_scripts.h"
#include "shell/window/download_tracker.h"
#include "web/spelling_languages.h"

namespace ostrelka::shell {
namespace {

QString per_user_folder(QStandardPaths::StandardLocation base) {
    return QStandardPaths::writableLocation(base) + QLatin1Char('/') +
           QLatin1String(identity::kIdentifier) + QLatin1String("/webengine");
}

// Tells the engine, before it starts, what this program needs of it; a value the user gave wins.
void set_for_the_engine(const char* variable, const QByteArray& value) {
    if (!qEnvironmentVariableIsSet(variable)) qputenv(variable, value);
}

// The dictionaries that the package puts beside the program (qtwebengine_dictionaries): the
// engine of Qt 6.4 looks there by itself, Debian's Qt 6.8 only in the system's folder unless the
// variable names them.
void name_spelling_dictionaries() {
    set_for_the_engine("QTWEBENGINE_DICTIONARIES_PATH",
                       QFile::encodeName(QCoreApplication::applicationDirPath() +
                                         QLatin1String("/qtwebengine_dictionaries")));
}

// On Linux the engine of Qt 6.4 builds a page's accessibility tree only where this variable asks
// for it (later ones unless it is 0), so a screen reader would find every page an empty document.
// Asked for, the tree is built while Qt's accessibility is on (an assistive technology announced on
// the desktop's AT-SPI bus), the condition under which the program's own widgets are read too.
void let_pages_follow_accessibility() {
    set_for_the_engine("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
}

}  // namespace

Expected<QWebEngineProfile*> make_web_profile(QObject* parent, StartTransfer start_transfer) {
    auto scripts = make_page_scripts();
    if (!scripts) return scripts.error();
    name_spelling_dictionaries();
    let_pages_follow_accessibility();

    auto* profile = new QWebEngineProfile(QLatin1String(identity::kPackageName), parent);
    profile->setPersistentStoragePath(per_user_folder(QStandardPaths::GenericDataLocation));
    profile->setCachePath(per_user_folder(QStandardPaths::GenericCacheLocation));
    profile->installUrlSchemeHandler(kLocalScheme, new LocalSchemeHandler(profile));
    profile->scripts()->insert(*scripts);
    // Local pages (the start page alone; no window shows a file) read no files. The start page's
    // way to the remote panel is granted by its page (WebPage::admit_by_document).
    profile->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    // A script opens a window only on the user's gesture, one each; the panel's own scripts ask
    // the program instead (page_scripts).
    profile->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // A scheme the engine cannot load reaches the desktop only from a click, and only where the
    // navigation policy lets it through (mailto: and tel: in a panel page's own main frame).
    profile->settings()->setUnknownUrlSchemePolicy(
        QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
    // The panel plays a sound for a new message before the user has clicked anything.
    profile->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    // Fields are checked with the dictionaries beside the program (name_spelling_dictionaries).
    QStringList languages;
    for (const auto& language : web::spelling_languages(QLocale::system().name().toStdString())) {
        languages.append(QString::fromStdString(language));
    }
    profile->setSpellCheckLanguages(languages);
    profile->setSpellCheckEnabled(true);
    connect_downloads(*profile, std::move(start_transfer));
    return profile;
}

}  // namespace ostrelka::shell
