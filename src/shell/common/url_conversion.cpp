#include "shell/common/url_conversion.h"

#include <cctype>

namespace ostrelka::shell {
namespace {

bool is_hex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Qt's tolerant reading would turn every "%" into "%25" as soon as one of them starts no escape,
// which would change the escapes that are real; mending the lone ones first keeps those.
std::string with_lone_percent_signs_escaped(const std::string& href) {
    std::string escaped;
    escaped.reserve(href.size());
    for (std::size_t i = 0; i < href.size(); ++i) {
        escaped += href[i];
        if (href[i] == '%' &&
            !(i + 2 < href.size() && is_hex(href[i + 1]) && is_hex(href[i + 2]))) {
            escaped += "25";
        }
    }
    return escaped;
}

}  // namespace

QUrl to_qurl(const url::Url& address) {
    return QUrl::fromEncoded(
        QByteArray::fromStdString(with_lone_percent_signs_escaped(address.href())),
        QUrl::TolerantMode);
}

std::string serialized(const QUrl& address) {
    return address.toString(QUrl::FullyEncoded).toStdString();
}

std::optional<url::Url> from_qurl(const QUrl& address) {
    auto parsed = url::Url::parse(serialized(address));
    if (!parsed) return std::nullopt;
    return std::move(parsed).value();
}

}  // namespace ostrelka::shell
