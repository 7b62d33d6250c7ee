#include "menu/build_app_menu.h"

#include <map>
#include <string>

#include "menu/accelerator.h"
#include "menu/menu_commands.h"

namespace ostrelka::menu {
namespace {

Expected<NormalEntry> create_normal_entry(const MenuCommand& source) {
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
    for (const auto& source : menu_commands()) {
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
