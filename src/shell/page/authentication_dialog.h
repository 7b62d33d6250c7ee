// The small dialog that asks for a user name and password when a site or a proxy wants them.
#pragma once

class QAuthenticator;
class QString;
class QWidget;

namespace ostrelka::shell {

enum class CredentialsAsker { site, proxy };

// Shows a modal dialog over `parent` saying which host asks (the site's host, or the proxy's) and
// waits for the user. "Giriş" puts what was typed into `authenticator`; "Vazgeç" or closing the
// dialog makes it null, which fails the request, and the page shows the server's own answer.
// What was typed is never logged; only a proxy's sign-in is kept, in memory, for the updater
// (desktop_services/system_proxy.h).
void ask_for_credentials(QWidget* parent, CredentialsAsker asker, const QString& host,
                         QAuthenticator* authenticator);

}  // namespace ostrelka::shell
