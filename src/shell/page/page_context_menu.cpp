#include "shell/page/page_context_menu.h"

#include <QAction>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include "shell/common/program_trace.h"
#include "shell/common/url_conversion.h"
#include "web/external_opener.h"

namespace ostrelka::shell {
namespace {

using Edit = QWebEngineContextMenuRequest::EditFlag;

// An entry that runs one of the page's own actions; `enabled` as the engine says for this spot.
void add_page_action(QMenu& menu, QWebEnginePage& page, const QString& text,
                     QWebEnginePage::WebAction action, bool enabled = true) {
    auto* entry = menu.addAction(text);
    entry->setEnabled(enabled);
    QObject::connect(entry, &QAction::triggered, &page,
                     [page = &page, action] { page->triggerAction(action); });
}

// The entries without the "&" of their access keys, for the trace.
std::string entry_texts(const QMenu& menu) {
    std::string texts;
    for (const auto* action : menu.actions()) {
        if (action->isSeparator()) continue;
        if (!texts.empty()) texts += '|';
        texts += action->text().remove(QLatin1Char('&')).toStdString();
    }
    return texts;
}

}  // namespace

PageContextMenu::PageContextMenu(QWebEngineView& view, ShellContext shell)
    : QObject(&view), view_(view), shell_(std::move(shell)) {
    view_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&view_, &QWidget::customContextMenuRequested, this, &PageContextMenu::show_at);
}

void PageContextMenu::show_at(QPoint position) {
    QMenu* menu = build();
    if (menu == nullptr) return;
    if (trace_wanted()) trace("context-menu " + entry_texts(*menu));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(view_.mapToGlobal(position));
}

QMenu* PageContextMenu::build() {
    auto* request = view_.lastContextMenuRequest();
    auto* page = view_.page();
    if (request == nullptr || page == nullptr) return nullptr;
    auto* menu = new QMenu(&view_);

    if (!request->misspelledWord().isEmpty()) {
        const auto suggestions = request->spellCheckerSuggestions();
        for (const auto& suggestion : suggestions) {
            connect(menu->addAction(suggestion), &QAction::triggered, page,
                    [page, suggestion] { page->replaceMisspelledWord(suggestion); });
        }
        if (suggestions.isEmpty()) menu->addAction(QStringLiteral("Öneri yok"))->setEnabled(false);
        menu->addSeparator();
    }

    const QUrl link = request->linkUrl();
    if (link.isValid()) {
        if (web::external_handoff_address(serialized(link))) {
            connect(menu->addAction(QStringLiteral("Bağlantıyı tarayıcıda &aç")),
                    &QAction::triggered, this,
                    [this, link] { web::open_externally(shell_, serialized(link)); });
        }
        add_page_action(*menu, *page, QStringLiteral("Bağlantı adresini &kopyala"),
                        QWebEnginePage::CopyLinkToClipboard);
        menu->addSeparator();
    }
    if (request->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage) {
        add_page_action(*menu, *page, QStringLiteral("&Resmi kopyala"),
                        QWebEnginePage::CopyImageToClipboard);
        menu->addSeparator();
    }

    const auto can = request->editFlags();
    if (request->isContentEditable()) {
        add_page_action(*menu, *page, QStringLiteral("&Geri al"), QWebEnginePage::Undo,
                        can.testFlag(Edit::CanUndo));
        add_page_action(*menu, *page, QStringLiteral("&Yinele"), QWebEnginePage::Redo,
                        can.testFlag(Edit::CanRedo));
        menu->addSeparator();
        add_page_action(*menu, *page, QStringLiteral("&Kes"), QWebEnginePage::Cut,
                        can.testFlag(Edit::CanCut));
        add_page_action(*menu, *page, QStringLiteral("K&opyala"), QWebEnginePage::Copy,
                        can.testFlag(Edit::CanCopy));
        add_page_action(*menu, *page, QStringLiteral("Ya&pıştır"), QWebEnginePage::Paste,
                        can.testFlag(Edit::CanPaste));
        menu->addSeparator();
        add_page_action(*menu, *page, QStringLiteral("&Tümünü seç"), QWebEnginePage::SelectAll,
                        can.testFlag(Edit::CanSelectAll));
    } else if (!request->selectedText().isEmpty()) {
        add_page_action(*menu, *page, QStringLiteral("K&opyala"), QWebEnginePage::Copy);
    } else if (!link.isValid() &&
               request->mediaType() == QWebEngineContextMenuRequest::MediaTypeNone) {
        const auto* history = page->history();
        add_page_action(*menu, *page, QStringLiteral("&Geri"), QWebEnginePage::Back,
                        history->canGoBack());
        add_page_action(*menu, *page, QStringLiteral("İ&leri"), QWebEnginePage::Forward,
                        history->canGoForward());
        add_page_action(*menu, *page, QStringLiteral("&Yenile"), QWebEnginePage::Reload);
    }

    // A trailing separator shows as an empty line.
    const auto actions = menu->actions();
    if (!actions.isEmpty() && actions.last()->isSeparator()) menu->removeAction(actions.last());
    if (menu->actions().isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

}  // namespace ostrelka::shell
