// The bar above a window's page while its main frame runs a page that is neither the panel's nor
// the program's own: that page's origin as web::shown_origin_text writes it, and a button back to
// the last panel page the window showed. A look-alike of the panel's sign-in page is told apart
// by it. It follows the window's page of the moment.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;
class QWebEnginePage;

namespace ostrelka::shell {

class BrowserWindow;

class OriginBar : public QWidget {
    Q_OBJECT
  public:
    explicit OriginBar(BrowserWindow& window);

    // Follows `page` from now on (a window's first page, or one that replaced an ended one).
    void watch(QWebEnginePage& page);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void follow(QWebEnginePage& page);
    void go_back_to_panel();

    BrowserWindow& window_;
    QLabel* origin_;
    QPushButton* back_;
    QUrl last_panel_page_;
    QString certificate_error_host_;  // the host whose certificate the engine refused last
};

}  // namespace ostrelka::shell
