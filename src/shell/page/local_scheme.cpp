#include "shell/page/local_scheme.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <algorithm>

#include "shell/common/embedded_assets.h"

namespace ostrelka::shell {
namespace {

const EmbeddedAsset* find_asset(const QUrl& address) {
    if (address.scheme() != QLatin1String(kLocalScheme) ||
        address.host() != QLatin1String(kLocalHost)) {
        return nullptr;
    }
    const auto path = address.path().toStdString();
    const auto found = std::find_if(kPageAssets.begin(), kPageAssets.end(),
                                    [&](const EmbeddedAsset& asset) { return asset.key == path; });
    return found == kPageAssets.end() ? nullptr : &*found;
}

}  // namespace

void register_local_scheme() {
    QWebEngineUrlScheme scheme(kLocalScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so the start page is a secure context; local, so no remote page can load it.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl local_asset_url(const std::string& name) {
    QUrl address;
    address.setScheme(kLocalScheme);
    address.setHost(kLocalHost);
    address.setPath(QString::fromStdString("/" + name));
    return find_asset(address) ? address : QUrl();
}

bool is_local_page(const QUrl& address) {
    return address.scheme() == QLatin1String(kLocalScheme) &&
           address.host() == QLatin1String(kLocalHost);
}

void LocalSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const auto* asset = find_asset(job->requestUrl());
    if (!asset || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* body = new QBuffer(job);
    body->setData(
        QByteArray::fromRawData(asset->bytes.data(), static_cast<qsizetype>(asset->bytes.size())));
    body->open(QIODevice::ReadOnly);
    job->reply(QByteArray(asset->mime_type.data(), static_cast<qsizetype>(asset->mime_type.size())),
               body);
}

}  // namespace ostrelka::shell
