#include "shell/page/leave_page_dialog.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "common/identity.h"

namespace ostrelka::shell {

bool is_leave_page_question(const QString& message) {
    // The engine's own words, translated the way it translates them.
    return message == QCoreApplication::translate("QWebEnginePage",
                                                  "Are you sure you want to leave this page? "
                                                  "Changes that you made may not be saved.");
}

bool ask_to_leave_page(QWidget* parent) {
    // The engine waits for the answer inside this call, so the dialog runs its own loop; the
    // window behind it may be gone when the loop returns.
    QPointer<QMessageBox> dialog = new QMessageBox(parent);
    dialog->setIcon(QMessageBox::Question);
    dialog->setWindowTitle(QLatin1String(identity::kProductName));
    dialog->setText(QStringLiteral("Bu sayfadan ayrılmak istiyor musunuz?"));
    dialog->setInformativeText(
        QStringLiteral("Sayfada yaptığınız değişiklikler kaydedilmemiş olabilir."));
    auto* leave = dialog->addButton(QStringLiteral("&Ayrıl"), QMessageBox::AcceptRole);
    auto* stay = dialog->addButton(QStringLiteral("&Kal"), QMessageBox::RejectRole);
    dialog->setDefaultButton(stay);
    dialog->setEscapeButton(stay);
    dialog->exec();
    const bool left = !dialog.isNull() && dialog->clickedButton() == leave;
    delete dialog.data();
    return left;
}

}  // namespace ostrelka::shell
