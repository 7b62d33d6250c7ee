#include "shell/desktop_services/system_proxy.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include <map>
#include <mutex>
#include <utility>

namespace ostrelka::shell {
namespace {

// A PAC file is fetched and run for each answer; one that hangs must not hold the update longer.
constexpr int kAnswerLimitMs = 10000;

struct SignIn {
    std::string user;
    std::string password;
};

std::mutex sign_ins_lock;
std::map<std::string, SignIn>& sign_ins() {
    static std::map<std::string, SignIn> by_proxy_host;
    return by_proxy_host;
}

Error unknown_route(const QString& why) {
    return Error{"the desktop's proxy could not be found out: " + why.toStdString()};
}

// The system's proxy library answers through its own small program, in a process of its own: its
// PAC runner (a JavaScript engine) brings this process down at exit when it runs inside it.
// Answers the first proxy to try, "" where the program is missing.
Expected<QString> ask_proxy_library(const std::string& address) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("proxy"));
    if (program.isEmpty()) return QString();
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {});
    if (!process.waitForStarted(kAnswerLimitMs)) return unknown_route(process.errorString());
    process.write(QByteArray::fromStdString(address) + '\n');
    process.closeWriteChannel();
    if (!process.waitForFinished(kAnswerLimitMs)) {
        process.kill();
        process.waitForFinished();
        return unknown_route(
            QStringLiteral("no answer from %1 in %2 ms").arg(program).arg(kAnswerLimitMs));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return unknown_route(QStringLiteral("%1 failed").arg(program));
    }
    // One line for the address: the proxies to try, in order, separated by spaces.
    const QString line = QString::fromUtf8(process.readAllStandardOutput()).section('\n', 0, 0);
    const QString first = line.section(' ', 0, 0, QString::SectionSkipEmpty);
    if (first.isEmpty()) return unknown_route(QStringLiteral("%1 gave no answer").arg(program));
    return first;
}

}  // namespace

Expected<std::optional<ProxyRoute>> system_proxy_for(const std::string& address) {
    const auto answer = ask_proxy_library(address);
    if (!answer) return answer.error();
    if (answer->isEmpty()) return std::optional<ProxyRoute>{};
    const QUrl proxy(*answer);
    const QString scheme = proxy.scheme();
    if (scheme == QLatin1String("direct")) return std::optional<ProxyRoute>{ProxyRoute{}};
    QString curl_scheme;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        curl_scheme = scheme;
    } else if (scheme == QLatin1String("socks") || scheme == QLatin1String("socks5")) {
        curl_scheme = QStringLiteral("socks5h");  // the proxy resolves the name, as for the engine
    } else if (scheme == QLatin1String("socks4")) {
        curl_scheme = QStringLiteral("socks4a");
    } else {
        return unknown_route(QStringLiteral("a proxy libcurl cannot use, ") + *answer);
    }
    if (proxy.host().isEmpty() || proxy.port() <= 0) {
        return unknown_route(QStringLiteral("an incomplete proxy, ") + *answer);
    }
    QString host = proxy.host(QUrl::FullyEncoded);
    if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
    ProxyRoute route{(curl_scheme + QStringLiteral("://") + host + QLatin1Char(':') +
                      QString::number(proxy.port()))
                         .toStdString(),
                     proxy.userName().toStdString(), proxy.password().toStdString()};
    const std::lock_guard lock(sign_ins_lock);
    const auto known = sign_ins().find(proxy.host().toStdString());
    if (known != sign_ins().end()) {
        route.user = known->second.user;
        route.password = known->second.password;
    }
    return std::optional<ProxyRoute>{std::move(route)};
}

void remember_proxy_sign_in(const QString& proxy_host, const QString& user,
                            const QString& password) {
    const std::lock_guard lock(sign_ins_lock);
    sign_ins()[proxy_host.toStdString()] = {user.toStdString(), password.toStdString()};
}

}  // namespace ostrelka::shell
