#include "menu/build_app_menu.h"

#include <map>
#include <string>
#include <vector>

#include "app/build_config.h"
#include "menu/accelerator.h"

namespace ostrelka::menu {
namespace {

struct NormalEntrySource {
    std::string identifier;
    std::string text;
    std::string shortcut;  // accelerator notation; empty for none
};

// In creation order. The identifiers of "git:" entries carry the panel path they open.
std::vector<NormalEntrySource> normal_entry_sources() {
    return {
        {"yeni_pencere", "Yeni Pencere", "CmdOrCtrl+N"},
        {"tarayicida_ac", "Tarayıcıda Aç", "CmdOrCtrl+Shift+O"},
        {"yenile", "Yenile", "CmdOrCtrl+R"},
        {"geri", "Geri", "CmdOrCtrl+["},
        {"ileri", "İleri", "CmdOrCtrl+]"},
        {"buyut", "Yakınlaştır", "CmdOrCtrl+="},
        {"kucult", "Uzaklaştır", "CmdOrCtrl+-"},
        {"gercek", "Gerçek Boyut", "CmdOrCtrl+0"},
        {"git:/panel", "Genel Bakış", "CmdOrCtrl+1"},
        {"git:/gorevler", "Görevler", "CmdOrCtrl+2"},
        {"git:/takvim", "Ajans Takvimi", "CmdOrCtrl+3"},
        {"git:/gorev-takvimi", "Görev Takvimi", "CmdOrCtrl+Shift+3"},
        {"git:/mesajlar", "Mesajlar", "CmdOrCtrl+4"},
        {"git:/musteriler", "Markalar", "CmdOrCtrl+5"},
        {"git:/bildirimler", "Bildirimler", "CmdOrCtrl+Shift+B"},
        {"site", "Ostrelka Web Sitesi", ""},
        {"destek", std::string("Destek: ") + build_config::kSupportEmail, ""},
    };
}

Expected<NormalEntry> create_normal_entry(const NormalEntrySource& source) {
    NormalEntry entry{source.identifier, source.text, std::nullopt};
    if (!source.shortcut.empty()) {
        auto shortcut = parse_accelerator(source.shortcut);
        if (!shortcut) return shortcut.error();
        entry.shortcut = std::move(*shortcut);
    }
    return entry;
}

}  // namespace

Expected<MenuBar> build_app_menu() {
    std::map<std::string, NormalEntry, std::less<>> created;
    for (const auto& source : normal_entry_sources()) {
        auto entry = create_normal_entry(source);
        if (!entry) return entry.error();
        created.emplace(source.identifier, std::move(*entry));
    }
    auto normal = [&created](const std::string& identifier) -> MenuEntry {
        return created.at(identifier);
    };
    auto standard = [](StandardAction action) -> MenuEntry { return StandardEntry{action}; };
    const MenuEntry separator = Separator{};

    MenuBar bar;
    bar.submenus = {
        {"Dosya",
         {normal("yeni_pencere"), normal("tarayicida_ac"), separator,
          standard(StandardAction::close_window), separator, standard(StandardAction::quit)}},
        {"Düzen",
         {standard(StandardAction::undo), standard(StandardAction::redo), separator,
          standard(StandardAction::cut), standard(StandardAction::copy),
          standard(StandardAction::paste), standard(StandardAction::select_all)}},
        {"Görünüm",
         {normal("yenile"), normal("geri"), normal("ileri"), separator, normal("buyut"),
          normal("kucult"), normal("gercek"), separator, standard(StandardAction::full_screen)}},
        {"Git",
         {normal("git:/panel"), normal("git:/gorevler"), normal("git:/takvim"),
          normal("git:/gorev-takvimi"), normal("git:/mesajlar"), normal("git:/musteriler"),
          separator, normal("git:/bildirimler")}},
        {"Pencere",
         {standard(StandardAction::minimize), standard(StandardAction::maximize), separator,
          standard(StandardAction::close_window)}},
        {"Yardım", {normal("site"), normal("destek")}},
    };
    return bar;
}

}  // namespace ostrelka::menu
