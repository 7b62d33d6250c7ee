// The C++ end of the script bridge in one page: receives a page script's call, has it checked and
// dispatched with the calling window's label and the page's current address, and sends back the
// answer.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebEnginePage>

#include <functional>
#include <string>

#include "bridge/answer_routing.h"
#include "bridge/dispatcher.h"
#include "shell_interface/shell_context.h"

namespace ostrelka::shell {

using bridge::BridgeDispatcher;

class BridgeEndpoint : public QObject {
    Q_OBJECT
  public:
    BridgeEndpoint(ShellContext shell, BridgeDispatcher dispatcher, std::string window_label,
                   QWebEnginePage* page);

  public slots:
    // Called by the page's script wrapper: `document` is the key its document chose, `id` numbers
    // the call within that document, `args` is the JSON text of the argument object.
    void call(const QString& document, double id, const QString& command, const QString& args);
    // A panel page's window.open, which its script sends here instead of to the engine; the page
    // decides whether the document that runs is the panel's.
    void open_window(const QString& address);

  signals:
    // Answers the call `id` of `document`: `value` is the JSON result, or the rejection reason as
    // a JSON string.
    void answered(const QString& document, double id, bool accepted, const QString& value);
    void window_asked(const QUrl& address);

  private:
    ShellContext shell_;
    BridgeDispatcher dispatcher_;
    std::string window_label_;
    QWebEnginePage* page_;
    bridge::AnswerRouting routing_;
};

}  // namespace ostrelka::shell
