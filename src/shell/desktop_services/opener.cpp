#include "shell/desktop_services/opener.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace ostrelka::shell {

Status open_with_desktop_handler(const std::string& serialized_address) {
    if (!QProcess::startDetached(QStringLiteral("xdg-open"),
                                 {QString::fromStdString(serialized_address)})) {
        return Error{"xdg-open could not be started"};
    }
    return {};
}

}  // namespace ostrelka::shell
