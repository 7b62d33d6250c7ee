#include "shell/page/hang_watch.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <csignal>

namespace ostrelka::shell {
namespace {

constexpr int kLookMilliseconds = 2500;
constexpr qint64 kUnansweredMilliseconds = 15000;

}  // namespace

HangWatch::HangWatch(QWebEnginePage* page) : QObject(page), page_(page) {
    ticks_.setInterval(kLookMilliseconds);
    connect(&ticks_, &QTimer::timeout, this, &HangWatch::look);
    connect(page, &QWebEnginePage::loadStarted, this, &HangWatch::restart);
    connect(page, &QWebEnginePage::loadFinished, this, &HangWatch::restart);
    connect(page, &QWebEnginePage::renderProcessPidChanged, this, &HangWatch::restart);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &HangWatch::restart);
    ticks_.start();
}

void HangWatch::restart() {
    ++generation_;
    question_open_ = false;
    if (offer_) offer_->close();
}

void HangWatch::look() {
    if (question_open_) {
        // A dialog of the page (alert, confirm, a sign-in) holds its script on purpose.
        if (QApplication::activeModalWidget() && !offer_) asked_.restart();
        if (asked_.elapsed() >= kUnansweredMilliseconds && !offer_) ask_the_user();
        return;
    }
    question_open_ = true;
    asked_.start();
    page_->runJavaScript(QStringLiteral("0"),
                         [self = QPointer(this), asked = generation_](const QVariant&) {
                             if (!self || asked != self->generation_) return;
                             self->question_open_ = false;
                             if (self->offer_) self->offer_->close();
                         });
}

void HangWatch::ask_the_user() {
    auto* view = QWebEngineView::forPage(page_);
    offer_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Ostrelka"),
                             QStringLiteral("Sayfa yanıt vermiyor"), QMessageBox::NoButton,
                             view ? view->window() : nullptr);
    offer_->setAttribute(Qt::WA_DeleteOnClose);
    offer_->setInformativeText(QStringLiteral(
        "Sayfa bir süredir yanıt vermiyor. Bekleyebilir ya da sayfayı yeniden yükleyebilirsiniz."));
    auto* reload = offer_->addButton(QStringLiteral("Yeniden yükle"), QMessageBox::AcceptRole);
    offer_->addButton(QStringLiteral("Bekle"), QMessageBox::RejectRole);
    offer_->setDefaultButton(reload);
    connect(offer_, &QMessageBox::buttonClicked, this, [this, reload](QAbstractButton* chosen) {
        if (chosen == reload) {
            // A busy renderer cannot run a reload; ending it brings the page back anew.
            if (const auto pid = page_->renderProcessPid(); pid > 0)
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        } else {
            asked_.restart();  // asked again after another while
        }
    });
    offer_->open();
}

}  // namespace ostrelka::shell
