#include "shell/window/page_printing.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEngineView>

#include "shell/page/web_page.h"
#include "shell/window/browser_window.h"

namespace ostrelka::shell {

PagePrinting::PagePrinting(BrowserWindow& window) : QObject(&window), window_(window) {
    auto* view = window_.view();
    connect(view, &QWebEngineView::printRequested, this, &PagePrinting::print);
    connect(view, &QWebEngineView::printFinished, this, &PagePrinting::finished);
    connect(view, &QWebEngineView::pdfPrintingFinished, this,
            [this](const QString&, bool success) { finished(success); });
}

PagePrinting::~PagePrinting() = default;

void PagePrinting::print() {
    // Asked from inside the engine's call or a key's handling: the dialog, which runs an event loop
    // of its own, waits for the event loop's next turn.
    QTimer::singleShot(0, this, &PagePrinting::ask);
}

void PagePrinting::ask() {
    if (asking_ || printer_) return;
    auto* page = window_.page();
    if (page == nullptr) return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The dialog offers the page's title as the name of a PDF file in the home folder; a "/" in it
    // would name another folder.
    QString title = page->title().trimmed();
    title.replace(QLatin1Char('/'), QLatin1Char('-'));
    printer->setDocName(title.isEmpty() ? window_.windowTitle() : title);

    QPrintDialog dialog(printer.get(), &window_);
    dialog.setWindowTitle(QStringLiteral("Yazdır"));
    asking_ = true;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    asking_ = false;
    if (!accepted || window_.page() == nullptr) return;

    printer_ = std::move(printer);
    if (printer_->outputFormat() == QPrinter::PdfFormat) {
        window_.view()->printToPdf(printer_->outputFileName(), printer_->pageLayout(),
                                   printer_->pageRanges());
    } else {
        window_.view()->print(printer_.get());
    }
}

void PagePrinting::finished(bool success) {
    if (!printer_) return;
    const auto printer = std::move(printer_);
    if (success) return;
    const QString where = printer->outputFormat() == QPrinter::PdfFormat
                              ? QFileInfo(printer->outputFileName()).fileName()
                              : printer->printerName();
    QMessageBox::warning(&window_, QStringLiteral("Yazdırılamadı"),
                         QStringLiteral("Sayfa yazdırılamadı (%1).").arg(where));
}

}  // namespace ostrelka::shell
