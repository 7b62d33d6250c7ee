// The one place where the program's parsed addresses and Qt's QUrl meet.
#pragma once

#include <QUrl>

#include <optional>
#include <string>

#include "url/url.h"

namespace ostrelka::shell {

// Qt's form of an address that our parser accepted. Never refuses one: characters that the URL
// Standard leaves as they are ({ } | ^ and the like) are taken as written, and a "%" that starts
// no escape becomes "%25", which is what it means.
QUrl to_qurl(const url::Url& address);

// An address coming from the web engine, in its fully encoded form.
std::string serialized(const QUrl& address);

// The same address read by our parser; none when the parser does not accept it.
std::optional<url::Url> from_qurl(const QUrl& address);

}  // namespace ostrelka::shell
