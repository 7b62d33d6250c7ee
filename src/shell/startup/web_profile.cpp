#include "shell/startup/web_profile.h"

#include <QLocale>
#include <QStandardPaths>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "common/identity.h"
#include "shell/page/local_origin.h"
#include "shell/page/page_scripts.h"
#include "shell/window/download_bridge.h"
#include "web/spelling_languages.h"

namespace ostrelka::shell {
namespace {

QString per_user_folder(QStandardPaths::StandardLocation base) {
    return QStandardPaths::writableLocation(base) + QLatin1Char('/') +
           QLatin1String(identity::kIdentifier) + QLatin1String("/webengine");
}

}  // namespace

Expected<QWebEngineProfile*> make_web_profile(QObject* parent, StartTransfer start_transfer) {
    auto scripts = make_page_scripts();
    if (!scripts) return scripts.error();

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
    // Fields are checked with the dictionaries that the package puts beside the program
    // (qtwebengine_dictionaries), where the engine looks for them.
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
