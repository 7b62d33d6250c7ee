#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/build_config.h"
#include "menu/accelerator.h"
#include "menu/build_app_menu.h"
#include "menu/standard_entry.h"

namespace ostrelka::menu {
namespace {

// One row per entry as the user sees it: kind, identifier, label (text, tab, shortcut), enabled.
struct Row {
    std::string submenu;
    std::string kind;
    std::string identifier;
    std::string label;
    bool enabled = true;

    friend bool operator==(const Row&, const Row&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Row& r) {
        return out << r.submenu << " | " << r.kind << " | " << r.identifier << " | " << r.label
                   << " | " << (r.enabled ? "enabled" : "disabled");
    }
};

// The entry's text, a tab and its shortcut, as a menu shows them side by side.
std::string label(std::string_view text, const std::optional<Accelerator>& shortcut) {
    return std::string(text) + (shortcut ? "\t" + accelerator_text(*shortcut) : "");
}

std::vector<Row> rows_of(const MenuBar& bar) {
    std::vector<Row> rows;
    for (const auto& submenu : bar.submenus) {
        for (const auto& entry : submenu.entries) {
            if (auto* normal = std::get_if<NormalEntry>(&entry)) {
                rows.push_back({submenu.title, "normal", normal->identifier,
                                label(normal->text, normal->shortcut)});
            } else if (auto* standard = std::get_if<StandardEntry>(&entry)) {
                auto look = standard_entry_look(standard->action);
                rows.push_back(
                    {submenu.title, "standard", "", label(look.text, look.shortcut), look.enabled});
            } else {
                rows.push_back({submenu.title, "separator", "", ""});
            }
        }
    }
    return rows;
}

TEST(AppMenu, HasEveryEntryWithItsExactTextAndShortcut) {
    auto bar = build_app_menu();
    ASSERT_TRUE(bar.ok()) << bar.error().message;

    const std::vector<Row> expected = {
        {"Dosya", "normal", "yeni_pencere", "Yeni Pencere\tCtrl+N"},
        {"Dosya", "normal", "tarayicida_ac", "Tarayıcıda Aç\tCtrl+Shift+O"},
        {"Dosya", "separator", "", ""},
        {"Dosya", "standard", "", "Close\tAlt+F4"},
        {"Dosya", "separator", "", ""},
        {"Dosya", "standard", "", "&Exit"},
        {"Düzen", "standard", "", "Undo\tCtrl+Z"},
        {"Düzen", "standard", "", "Redo\tCtrl+Y"},
        {"Düzen", "separator", "", ""},
        {"Düzen", "standard", "", "Cu&t\tCtrl+X"},
        {"Düzen", "standard", "", "&Copy\tCtrl+C"},
        {"Düzen", "standard", "", "&Paste\tCtrl+V"},
        {"Düzen", "standard", "", "Select &All\tCtrl+A"},
        {"Görünüm", "normal", "yenile", "Yenile\tCtrl+R"},
        {"Görünüm", "normal", "geri", "Geri\tCtrl+["},
        {"Görünüm", "normal", "ileri", "İleri\tCtrl+]"},
        {"Görünüm", "separator", "", ""},
        {"Görünüm", "normal", "buyut", "Yakınlaştır\tCtrl+="},
        {"Görünüm", "normal", "kucult", "Uzaklaştır\tCtrl+-"},
        {"Görünüm", "normal", "gercek", "Gerçek Boyut\tCtrl+0"},
        {"Görünüm", "separator", "", ""},
        {"Görünüm", "standard", "", "Toggle Full Screen", false},
        {"Git", "normal", "git:/panel", "Genel Bakış\tCtrl+1"},
        {"Git", "normal", "git:/gorevler", "Görevler\tCtrl+2"},
        {"Git", "normal", "git:/takvim", "Ajans Takvimi\tCtrl+3"},
        {"Git", "normal", "git:/gorev-takvimi", "Görev Takvimi\tCtrl+Shift+3"},
        {"Git", "normal", "git:/mesajlar", "Mesajlar\tCtrl+4"},
        {"Git", "normal", "git:/musteriler", "Markalar\tCtrl+5"},
        {"Git", "separator", "", ""},
        {"Git", "normal", "git:/bildirimler", "Bildirimler\tCtrl+Shift+B"},
        {"Pencere", "standard", "", "&Minimize\tCtrl+M"},
        {"Pencere", "standard", "", "Ma&ximize"},
        {"Pencere", "separator", "", ""},
        {"Pencere", "standard", "", "Close\tAlt+F4"},
        {"Yardım", "normal", "site", "Ostrelka Web Sitesi"},
        {"Yardım", "normal", "destek", std::string("Destek: ") + build_config::kSupportEmail},
    };
    EXPECT_EQ(rows_of(*bar), expected);
}

TEST(AppMenu, SubmenusAreInMenuBarOrder) {
    auto bar = build_app_menu();
    ASSERT_TRUE(bar.ok());
    std::vector<std::string> titles;
    for (const auto& submenu : bar->submenus) titles.push_back(submenu.title);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Dosya", "Düzen", "Görünüm", "Git", "Pencere", "Yardım"}));
}

// A shortcut may be bound to one entry only, or a chord would choose two entries at once.
TEST(AppMenu, NoTwoEntriesShareAShortcutOrAnIdentifier) {
    auto bar = build_app_menu();
    ASSERT_TRUE(bar.ok());
    std::vector<std::string> identifiers;
    std::vector<Accelerator> shortcuts;
    std::vector<Accelerator> close_shortcuts;
    for (const auto& submenu : bar->submenus) {
        for (const auto& entry : submenu.entries) {
            if (auto* normal = std::get_if<NormalEntry>(&entry)) {
                identifiers.push_back(normal->identifier);
                if (normal->shortcut) shortcuts.push_back(*normal->shortcut);
            } else if (auto* standard = std::get_if<StandardEntry>(&entry)) {
                auto look = standard_entry_look(standard->action);
                // "Dosya" and "Pencere" both hold the close entry; it is one binding.
                if (standard->action == StandardAction::close_window) continue;
                if (look.shortcut) shortcuts.push_back(*look.shortcut);
            }
        }
    }
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        for (std::size_t j = i + 1; j < identifiers.size(); ++j)
            EXPECT_NE(identifiers[i], identifiers[j]);
    }
    for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        for (std::size_t j = i + 1; j < shortcuts.size(); ++j) {
            EXPECT_NE(shortcuts[i], shortcuts[j]) << accelerator_text(shortcuts[i]);
        }
    }
}

}  // namespace
}  // namespace ostrelka::menu
