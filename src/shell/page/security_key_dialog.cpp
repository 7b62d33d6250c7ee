#include "shell/page/security_key_dialog.h"

#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWebEngineWebAuthPinRequest>
#include <QWebEngineWebAuthUxRequest>
#endif

namespace ostrelka::shell {

#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
namespace {

using Request = QWebEngineWebAuthUxRequest;

QString failure_text(Request::RequestFailureReason reason) {
    using Reason = Request::RequestFailureReason;
    switch (reason) {
        case Reason::Timeout:
            return QStringLiteral("Süre doldu; anahtar zamanında yanıt vermedi.");
        case Reason::KeyNotRegistered:
            return QStringLiteral("Bu güvenlik anahtarı bu site için kayıtlı değil.");
        case Reason::KeyAlreadyRegistered:
            return QStringLiteral("Bu güvenlik anahtarı zaten kayıtlı; başka bir anahtar deneyin.");
        case Reason::SoftPinBlock:
            return QStringLiteral("PIN geçici olarak kilitlendi; anahtarı çıkarıp yeniden takın.");
        case Reason::HardPinBlock:
            return QStringLiteral("PIN kilitlendi; anahtarın sıfırlanması gerekiyor.");
        case Reason::AuthenticatorRemovedDuringPinEntry:
            return QStringLiteral("Anahtar, PIN girilirken çıkarıldı.");
        case Reason::AuthenticatorMissingResidentKeys:
            return QStringLiteral("Bu anahtar oturum açma bilgilerini saklayamıyor.");
        case Reason::AuthenticatorMissingUserVerification:
            return QStringLiteral("Bu anahtar kimlik doğrulamasını desteklemiyor.");
        case Reason::AuthenticatorMissingLargeBlob:
            return QStringLiteral("Bu anahtar sitenin istediği veriyi saklayamıyor.");
        case Reason::NoCommonAlgorithms:
            return QStringLiteral("Bu anahtar sitenin istediği yöntemleri desteklemiyor.");
        case Reason::StorageFull:
            return QStringLiteral("Anahtarın belleği dolu.");
        case Reason::UserConsentDenied:
            return QStringLiteral("İzin verilmedi.");
        case Reason::WinUserCancelled:
            break;
    }
    return QStringLiteral("İşlem iptal edildi.");
}

QString pin_question(const QWebEngineWebAuthPinRequest& pin) {
    using Reason = QWebEngineWebAuthUxRequest::PinEntryReason;
    switch (pin.reason) {
        case Reason::Set:
            return QStringLiteral("Güvenlik anahtarı için yeni bir PIN belirleyin (en az %1 karakter).")
                .arg(pin.minPinLength);
        case Reason::Change:
            return QStringLiteral("Güvenlik anahtarının PIN'ini değiştirin (en az %1 karakter).")
                .arg(pin.minPinLength);
        case Reason::Challenge:
            break;
    }
    return QStringLiteral("Güvenlik anahtarının PIN'ini girin.");
}

QString pin_error(const QWebEngineWebAuthPinRequest& pin) {
    using Error = QWebEngineWebAuthUxRequest::PinEntryError;
    switch (pin.error) {
        case Error::NoError:
            return {};
        case Error::InternalUvLocked:
            return QStringLiteral("Parmak izi doğrulaması kilitlendi; PIN'i girin.");
        case Error::WrongPin:
            return QStringLiteral("PIN yanlış. Kalan deneme: %1.").arg(pin.remainingAttempts);
        case Error::TooShort:
            return QStringLiteral("PIN çok kısa.");
        case Error::InvalidCharacters:
            return QStringLiteral("PIN geçersiz karakterler içeriyor.");
        case Error::SameAsCurrentPin:
            return QStringLiteral("Yeni PIN eskisiyle aynı olamaz.");
    }
    return {};
}

// One dialog for the whole request: it shows each step the engine reaches and closes when the
// request ends. Escape or "Vazgeç" cancels the request.
class SecurityKeyDialog : public QDialog {
  public:
    SecurityKeyDialog(QWidget* parent, Request* request)
        : QDialog(parent),
          request_(request),
          text_(new QLabel(this)),
          accounts_(new QListWidget(this)),
          pin_(new QLineEdit(this)),
          buttons_(new QDialogButtonBox(this)) {
        // The relying party comes from the page: shown as text, never as markup.
        setWindowTitle(QStringLiteral("Güvenlik anahtarı: %1").arg(request->relyingPartyId()));
        text_->setTextFormat(Qt::PlainText);
        text_->setWordWrap(true);
        accounts_->setAccessibleName(QStringLiteral("Hesaplar"));
        pin_->setEchoMode(QLineEdit::Password);
        pin_->setAccessibleName(QStringLiteral("PIN"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(text_);
        layout->addWidget(accounts_);
        layout->addWidget(pin_);
        layout->addWidget(buttons_);
        connect(request, &Request::stateChanged, this, &SecurityKeyDialog::show_step);
        connect(this, &QDialog::rejected, this, [this] {
            if (request_ && !finished(request_->state())) request_->cancel();
        });
        show_step(request->state());
    }

  private:
    static bool finished(Request::WebAuthUxState state) {
        return state == Request::WebAuthUxState::Completed ||
               state == Request::WebAuthUxState::Cancelled;
    }

    void show_step(Request::WebAuthUxState state) {
        if (!request_ || finished(state)) {
            done(QDialog::Accepted);
            deleteLater();
            return;
        }
        buttons_->clear();
        accounts_->hide();
        pin_->hide();
        QPushButton* go_on = nullptr;
        switch (state) {
            case Request::WebAuthUxState::SelectAccount:
                text_->setText(QStringLiteral("Oturum açılacak hesabı seçin."));
                accounts_->clear();
                accounts_->addItems(request_->userNames());
                accounts_->setCurrentRow(0);
                accounts_->show();
                go_on = buttons_->addButton(QStringLiteral("Devam"), QDialogButtonBox::AcceptRole);
                connect(go_on, &QPushButton::clicked, this, [this] {
                    if (auto* item = accounts_->currentItem()) {
                        request_->setSelectedAccount(item->text());
                    }
                });
                break;
            case Request::WebAuthUxState::CollectPin: {
                const auto pin = request_->pinRequest();
                const QString error = pin_error(pin);
                text_->setText(error.isEmpty() ? pin_question(pin)
                                               : error + QLatin1Char('\n') + pin_question(pin));
                pin_->clear();
                pin_->show();
                pin_->setFocus();
                go_on = buttons_->addButton(QStringLiteral("Devam"), QDialogButtonBox::AcceptRole);
                connect(go_on, &QPushButton::clicked, this,
                        [this] { request_->setPin(pin_->text()); });
                break;
            }
            case Request::WebAuthUxState::RequestFailed:
                text_->setText(failure_text(request_->requestFailureReason()));
                go_on = buttons_->addButton(QStringLiteral("Yeniden dene"),
                                            QDialogButtonBox::AcceptRole);
                connect(go_on, &QPushButton::clicked, this, [this] { request_->retry(); });
                break;
            default:
                text_->setText(QStringLiteral("Güvenlik anahtarınıza dokunun."));
                break;
        }
        if (go_on) go_on->setDefault(true);
        auto* cancel = buttons_->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        if (!isVisible()) open();
    }

    QPointer<Request> request_;
    QLabel* text_;
    QListWidget* accounts_;
    QLineEdit* pin_;
    QDialogButtonBox* buttons_;
};

}  // namespace

void answer_security_key_requests(QWebEnginePage& page) {
    QObject::connect(&page, &QWebEnginePage::webAuthUxRequested, &page,
                     [&page](Request* request) {
                         new SecurityKeyDialog(QWebEngineView::forPage(&page), request);
                     });
}
#else
void answer_security_key_requests(QWebEnginePage&) {}
#endif

}  // namespace ostrelka::shell
