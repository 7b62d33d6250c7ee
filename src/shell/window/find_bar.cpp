#include "shell/window/find_bar.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEngineView>

#include "shell/common/program_trace.h"
#include "shell/page/web_page.h"
#include "shell/window/browser_window.h"

namespace ostrelka::shell {
namespace {

// The arrows and the cross are drawn for the eye; a screen reader reads `name`.
QToolButton* tool_button(QWidget& parent, const QString& text, const QString& name,
                         const QString& tip) {
    auto* button = new QToolButton(&parent);
    button->setText(text);
    button->setAccessibleName(name);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);  // the keyboard stays in the field
    return button;
}

}  // namespace

FindBar::FindBar(BrowserWindow& window)
    : QWidget(&window), window_(window), field_(new QLineEdit(this)), count_(new QLabel(this)) {
    field_->setPlaceholderText(QStringLiteral("Sayfada bul"));
    field_->setAccessibleName(QStringLiteral("Sayfada bul"));
    field_->setClearButtonEnabled(true);
    // The clear button Qt puts in the field has no name of its own.
    for (auto* clear : field_->findChildren<QToolButton*>())
        clear->setAccessibleName(QStringLiteral("Temizle"));
    field_->installEventFilter(this);
    count_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000/000")));
    count_->setAlignment(Qt::AlignCenter);

    auto* previous = tool_button(*this, QStringLiteral("▲"), QStringLiteral("Önceki"),
                                 QStringLiteral("Önceki (Shift+F3)"));
    auto* next = tool_button(*this, QStringLiteral("▼"), QStringLiteral("Sonraki"),
                             QStringLiteral("Sonraki (F3)"));
    auto* close = tool_button(*this, QStringLiteral("✕"), QStringLiteral("Kapat"),
                              QStringLiteral("Kapat (Esc)"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(field_, 1);
    layout->addWidget(count_);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(close);

    connect(field_, &QLineEdit::textChanged, this, [this] { search(false); });
    connect(previous, &QToolButton::clicked, this, [this] { step(true); });
    connect(next, &QToolButton::clicked, this, [this] { step(false); });
    connect(close, &QToolButton::clicked, this, &FindBar::close_bar);
    hide();
}

void FindBar::open() {
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
    if (!field_->text().isEmpty()) search(false);
}

void FindBar::step(bool backward) {
    if (isHidden()) {
        open();
        return;
    }
    search(backward);
}

void FindBar::close_bar() {
    if (isHidden()) return;
    ++search_number_;
    hide();
    show_count({}, {});
    // An empty search ends the search and takes its highlights away.
    if (auto* page = window_.page()) page->findText(QString());
    if (auto* view = window_.view()) view->setFocus(Qt::OtherFocusReason);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                step(key->modifiers().testFlag(Qt::ShiftModifier));
                return true;
            case Qt::Key_Escape:
                close_bar();
                return true;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::search(bool backward) {
    auto* page = window_.page();
    if (page == nullptr) return;
    const unsigned number = ++search_number_;
    const QString text = field_->text();
    if (text.isEmpty()) {
        show_count({}, {});
        page->findText(QString());
        return;
    }
    QWebEnginePage::FindFlags flags;
    if (backward) flags |= QWebEnginePage::FindBackward;
    page->findText(text, flags, [bar = QPointer<FindBar>(this), number](const auto& result) {
        if (bar && number == bar->search_number_) bar->show_result(result);
    });
}

void FindBar::show_result(const QWebEngineFindTextResult& result) {
    const auto active = result.activeMatch();
    const auto total = result.numberOfMatches();
    show_count(QStringLiteral("%1/%2").arg(active).arg(total),
               total == 0 ? QStringLiteral("Eşleşme yok")
                          : QStringLiteral("%1 eşleşmeden %2.").arg(total).arg(active));
    if (trace_wanted()) {
        trace("find " + window_.label() + " " + count_->text().toStdString());
    }
}

// The count is said where the user is, in the field: a screen reader speaks a change of the focused
// field's description; Qt from 6.8 also announces it outright.
void FindBar::show_count(const QString& count, const QString& spoken) {
    count_->setText(count);
    if (field_->accessibleDescription() == spoken) return;
    field_->setAccessibleDescription(spoken);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (!spoken.isEmpty()) {
        QAccessibleAnnouncementEvent announcement(field_, spoken);
        QAccessible::updateAccessibility(&announcement);
    }
#endif
}

}  // namespace ostrelka::shell
