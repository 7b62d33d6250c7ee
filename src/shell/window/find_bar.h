// The window's find bar, at the bottom under the page: a field that searches the page as the user
// types, the "3/12" count of matches, previous, next and close. It works on the window's page of
// the moment, so it follows a page that replaced an ended one.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QWebEngineFindTextResult;

namespace ostrelka::shell {

class BrowserWindow;

class FindBar : public QWidget {
    Q_OBJECT
  public:
    explicit FindBar(BrowserWindow& window);

    // Shows the bar with its field focused and its text selected, searching that text again.
    void open();
    // The next match, or the previous one; opens the bar first when it is closed.
    void step(bool backward);
    // Hides the bar, clears the page's highlights and gives the keyboard back to the page.
    void close_bar();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void search(bool backward);
    void show_result(const QWebEngineFindTextResult& result);
    // "3/12" and its spoken form, or both empty.
    void show_count(const QString& count, const QString& spoken);

    BrowserWindow& window_;
    QLineEdit* field_;
    QLabel* count_;
    // Only the newest search's answer is shown: typing starts a search on every character.
    unsigned search_number_ = 0;
};

}  // namespace ostrelka::shell
