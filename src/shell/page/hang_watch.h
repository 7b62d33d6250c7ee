// Notices a page that stops answering (an endless script) and offers to reload it. The engine
// gives no signal for it, so the page is asked a trivial script now and then: a renderer that has
// not answered for 15 s is busy. Reloading ends that renderer, and the page comes back through
// PageRecoveryWatch.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QMessageBox;
class QWebEnginePage;

namespace ostrelka::shell {

class HangWatch : public QObject {
    Q_OBJECT
  public:
    explicit HangWatch(QWebEnginePage* page);

  private:
    void look();
    void restart();
    void ask_the_user();

    QWebEnginePage* page_;
    QTimer ticks_;
    // Answers to questions asked before the page's last change of document are not counted.
    unsigned generation_ = 0;
    bool question_open_ = false;
    QElapsedTimer asked_;
    QPointer<QMessageBox> offer_;
};

}  // namespace ostrelka::shell
