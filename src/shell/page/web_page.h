// A window's page: asks the window's policies before every top-level navigation and on every
// request for a new window, and carries the page's end of the script bridge.
#pragma once

#include <QWebEnginePage>

#include "shell/page/bridge_endpoint.h"
#include "shell_interface/shell_context.h"

namespace ostrelka::shell {

class WebPage : public QWebEnginePage {
    Q_OBJECT
  public:
    WebPage(QWebEngineProfile* profile, QObject* parent, const WindowSpec& spec, ShellContext shell,
            BridgeDispatcher dispatcher);

    // Whether the main frame runs a panel page's document (document_address), whatever the address
    // bar shows.
    bool runs_panel_document() const;

  signals:
    // The user chose to stay when asked whether to leave the page.
    void leave_refused();

  protected:
    bool acceptNavigationRequest(const QUrl& address, NavigationType type,
                                 bool is_main_frame) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;

  private:
    void on_new_window_requested(QWebEngineNewWindowRequest& request);
    // A panel page's own window.open, sent over the bridge.
    void on_window_asked(const QUrl& address);
    void answer_page_requests();
    void admit_by_document();

    NavigationHandler on_navigation_;
    NewWindowHandler on_new_window_;
};

}  // namespace ostrelka::shell
