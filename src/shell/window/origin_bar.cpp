#include "shell/window/origin_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>

#include "shell/common/program_trace.h"
#include "shell/common/url_conversion.h"
#include "shell/page/panel_page.h"
#include "shell/page/web_page.h"
#include "shell/window/browser_window.h"
#include "web/panel_address.h"
#include "web/shown_origin.h"

namespace ostrelka::shell {

OriginBar::OriginBar(BrowserWindow& window)
    : QWidget(&window),
      window_(window),
      origin_(new QLabel(this)),
      back_(new QPushButton(QString::fromUtf8(web::kBackToPanelLabel), this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    origin_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    origin_->setAccessibleName(QStringLiteral("Açık sayfanın adresi"));
    layout->addWidget(origin_, 1);
    layout->addWidget(back_);
    connect(back_, &QPushButton::clicked, this, &OriginBar::go_back_to_panel);
    back_->installEventFilter(this);
    hide();
}

void OriginBar::watch(QWebEnginePage& page) {
    auto update = [this, &page] { follow(page); };
    connect(&page, &QWebEnginePage::urlChanged, this, update);
    connect(&page, &QWebEnginePage::loadProgress, this, update);
    connect(&page, &QWebEnginePage::loadFinished, this, update);
    connect(&page, &QWebEnginePage::titleChanged, this, update);
    connect(&page, &QWebEnginePage::certificateError, this,
            [this, update](const QWebEngineCertificateError& error) {
                certificate_error_host_ = error.url().host();
                update();
            });
    follow(page);
}

// The bar speaks of the document the main frame runs (the history's current entry while a new one
// is on its way), so it stays until the panel has really replaced another host's page.
void OriginBar::follow(QWebEnginePage& page) {
    if (&page != window_.page()) return;
    const QUrl document = document_address(page);
    if (is_panel_address(document)) last_panel_page_ = document;
    const QUrl shown = document.isEmpty() ? page.history()->currentItem().url() : document;
    const auto address = from_qurl(shown);
    std::optional<std::string> text;
    if (address) {
        const auto unicode_host =
            QUrl::fromAce(shown.host(QUrl::FullyEncoded).toLatin1(), QUrl::IgnoreIDNWhitelist);
        text = web::shown_origin_text(
            *address, unicode_host.toStdString(),
            !shown.host().isEmpty() && shown.host() == certificate_error_host_);
    }
    const QString now = text ? QString::fromStdString(*text) : QString();
    if (now == origin_->text() && isVisible() == bool(text)) return;
    origin_->setText(now);
    setVisible(bool(text));
    if (trace_wanted()) {
        trace("origin-bar " + window_.label() + " " + (text ? *text : "-"));
    }
}

void OriginBar::go_back_to_panel() {
    auto* page = window_.page();
    if (!page) return;
    page->setUrl(last_panel_page_.isEmpty()
                     ? QUrl(QString::fromStdString(web::panel_start_address()))
                     : last_panel_page_);
}

// Where the button is, for the end-to-end tests, which click it as a user would.
bool OriginBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == back_ && trace_wanted() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
         event->type() == QEvent::Show)) {
        const auto centre = back_->mapTo(&window_, back_->rect().center());
        trace("origin-bar-button " + window_.label() + " " + std::to_string(centre.x()) + " " +
              std::to_string(centre.y()));
    }
    return false;
}

}  // namespace ostrelka::shell
