// Printing a window's page, from the page's window.print() or the window's Ctrl+P: the desktop's
// print dialog (its printers, and "print to file" as PDF), then the engine's own printing of the
// page. A PDF file is written by the engine itself, so its text stays text; a printer gets the
// engine's pages as drawn. A cancelled dialog prints nothing; a failed print says so in a message
// box. One print at a time per window.
#pragma once

#include <QObject>

#include <memory>

class QPrinter;

namespace ostrelka::shell {

class BrowserWindow;

class PagePrinting : public QObject {
    Q_OBJECT
  public:
    // Owned by `window`, whose web view must exist.
    explicit PagePrinting(BrowserWindow& window);
    ~PagePrinting() override;

    // Asks the user with the print dialog and prints the window's page as chosen.
    void print();

  private:
    void ask();
    void finished(bool success);

    BrowserWindow& window_;
    std::unique_ptr<QPrinter> printer_;  // the print under way, if any
    bool asking_ = false;
};

}  // namespace ostrelka::shell
