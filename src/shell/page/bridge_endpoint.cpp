#include "shell/page/bridge_endpoint.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <string>

#include <type_traits>
#include <utility>
#include <variant>

#include "shell/common/program_trace.h"
#include "shell/common/url_conversion.h"
#include "shell/page/local_scheme.h"
#include "shell/page/panel_page.h"

namespace ostrelka::shell {
namespace {

QString answer_text(const bridge::BridgeAnswer& answer) {
    const auto text = std::visit(
        [](const auto& value) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, bridge::Rejection>) {
                return nlohmann::json(value.reason).dump();
            } else {
                return value.dump();
            }
        },
        answer);
    return QString::fromStdString(text);
}

std::string origin_of(const QUrl& address) {
    return address.scheme().toStdString() + "://" + address.host().toStdString() + ":" +
           std::to_string(address.port());
}

}  // namespace

BridgeEndpoint::BridgeEndpoint(ShellContext shell, BridgeDispatcher dispatcher,
                               std::string window_label, QWebEnginePage* page)
    : QObject(page),
      shell_(std::move(shell)),
      dispatcher_(std::move(dispatcher)),
      window_label_(std::move(window_label)),
      page_(page) {}

void BridgeEndpoint::open_window(const QString& address) {
    emit window_asked(QUrl(address));
}

void BridgeEndpoint::call(const QString& document, double id, const QString& command,
                          const QString& args) {
    // The page is judged by the document its main frame runs now, not by what the script claims.
    const QUrl current = document_address(*page_);
    if (trace_wanted()) trace("bridge-call " + command.toStdString());
    bridge::BridgeCaller caller;
    caller.window_label = window_label_;
    caller.local_page = is_local_page(current);
    caller.page_url = serialized(current);

    const auto source = routing_.call_arrived(document.toStdString(), origin_of(current));
    QPointer<BridgeEndpoint> self(this);
    auto reply = [self, document, id, source, command](bridge::BridgeAnswer answer) {
        const bool accepted = std::holds_alternative<nlohmann::json>(answer);
        auto deliver = [self, document, id, source, command, accepted,
                        value = answer_text(answer)] {
            if (!self) return;
            if (self->routing_.may_answer(source, origin_of(document_address(*self->page_)))) {
                emit self->answered(document, id, accepted, value);
                if (trace_wanted()) trace("bridge-answer " + command.toStdString());
            } else if (trace_wanted()) {
                trace("bridge-answer-withheld " + command.toStdString());
            }
        };
        // Asynchronous commands answer from a worker; the page is reached only on its own thread.
        auto* app = QCoreApplication::instance();
        if (!app) return;
        if (QThread::currentThread() == app->thread()) {
            deliver();
        } else {
            QMetaObject::invokeMethod(app, std::move(deliver), Qt::QueuedConnection);
        }
    };
    dispatcher_(shell_, caller, command.toStdString(), args.toStdString(), std::move(reply));
}

}  // namespace ostrelka::shell
