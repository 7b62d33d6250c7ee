#include "shell/page/authentication_dialog.h"

#include <QAuthenticator>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

namespace ostrelka::shell {
namespace {

QString question_of(CredentialsAsker asker, const QString& host) {
    switch (asker) {
        case CredentialsAsker::proxy:
            return QStringLiteral("Vekil sunucu %1 giriş yapmanızı istiyor.").arg(host);
        case CredentialsAsker::site:
            break;
    }
    return QStringLiteral("%1 giriş yapmanızı istiyor.").arg(host);
}

class CredentialsDialog : public QDialog {
  public:
    CredentialsDialog(QWidget* parent, CredentialsAsker asker, const QString& host)
        : QDialog(parent), user_(new QLineEdit(this)), password_(new QLineEdit(this)) {
        setWindowTitle(QStringLiteral("Giriş: %1").arg(host));
        password_->setEchoMode(QLineEdit::Password);

        auto* question = new QLabel(question_of(asker, host), this);
        // The host comes from the network: shown as text, never as markup.
        question->setTextFormat(Qt::PlainText);
        question->setWordWrap(true);

        auto* fields = new QFormLayout;
        fields->addRow(QStringLiteral("Kullanıcı adı"), user_);
        fields->addRow(QStringLiteral("Parola"), password_);

        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton(QStringLiteral("Giriş"), QDialogButtonBox::AcceptRole)->setDefault(true);
        buttons->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(question);
        layout->addLayout(fields);
        layout->addWidget(buttons);
        user_->setFocus();
    }

    QString user() const { return user_->text(); }
    QString password() const { return password_->text(); }

  private:
    QLineEdit* user_;
    QLineEdit* password_;
};

}  // namespace

void ask_for_credentials(QWidget* parent, CredentialsAsker asker, const QString& host,
                         QAuthenticator* authenticator) {
    // The web engine waits for the answer inside this call, so the dialog runs its own loop. It is
    // owned by `parent` and goes with it should the window go first.
    QPointer<CredentialsDialog> dialog = new CredentialsDialog(parent, asker, host);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (accepted && !dialog.isNull()) {
        authenticator->setUser(dialog->user());
        authenticator->setPassword(dialog->password());
    } else {
        *authenticator = QAuthenticator();
    }
    delete dialog.data();
}

}  // namespace ostrelka::shell
