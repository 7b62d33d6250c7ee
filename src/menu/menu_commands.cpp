#include "menu/menu_commands.h"

#include "common/build_config.h"
#include "menu/panel_address_for.h"
#include "menu/target_window.h"
#include "menu/zoom.h"
#include "web/external_opener.h"
#include "web/panel_address.h"
#include "web/window_factory.h"

namespace ostrelka::menu {
namespace {

// Menu identifiers of the panel's sections: "git" is Turkish for "go to".
constexpr std::string_view kGoToPrefix = "git:";

void open_website(const ShellContext& shell, std::string_view) {
    web::open_externally(shell, std::string("https://") + build_config::kWebsiteHost);
}

void write_to_support(const ShellContext& shell, std::string_view) {
    web::open_externally(shell, std::string("mailto:") + build_config::kSupportEmail);
}

void open_new_window(const ShellContext& shell, std::string_view) {
    (void)web::open_panel_window(shell, panel_address_for("/panel"));
}

// The remaining actions work on the target window and do nothing without one.
template <void (*Act)(const ShellContext&, ShellWindow&, std::string_view)>
void on_target(const ShellContext& shell, std::string_view identifier) {
    if (auto target = find_target_window(*shell)) Act(shell, *target, identifier);
}

void open_in_browser(const ShellContext& shell, ShellWindow& window, std::string_view) {
    auto current = window.current_url();
    if (!current) return;
    auto address = url::Url::parse(*current);
    if (address && web::is_panel_address(*address)) {
        web::open_externally(shell, *current);
    } else {
        web::open_externally(shell, web::panel_start_address());
    }
}

template <const char* Script>
void run_script(const ShellContext&, ShellWindow& window, std::string_view) {
    (void)window.evaluate_script(Script);
}
constexpr char kReload[] = "location.reload()";
constexpr char kBack[] = "history.back()";
constexpr char kForward[] = "history.forward()";

void zoom_in(const ShellContext& shell, ShellWindow& window, std::string_view) {
    change_zoom(shell->state().yakinlik, window, kZoomStep);
}
void zoom_out(const ShellContext& shell, ShellWindow& window, std::string_view) {
    change_zoom(shell->state().yakinlik, window, -kZoomStep);
}
void zoom_reset(const ShellContext& shell, ShellWindow& window, std::string_view) {
    reset_zoom(shell->state().yakinlik, window);
}

// Navigate, show, focus: each step is tried even when an earlier one failed.
void go_to_section(const ShellContext&, ShellWindow& window, std::string_view identifier) {
    (void)window.navigate(panel_address_for(identifier.substr(kGoToPrefix.size())));
    (void)window.show();
    (void)window.set_focus();
}

}  // namespace

const std::vector<MenuCommand>& menu_commands() {
    static const std::vector<MenuCommand> commands = {
        {"yeni_pencere", "Yeni Pencere", "CmdOrCtrl+N", open_new_window},
        {"tarayicida_ac", "Tarayıcıda Aç", "CmdOrCtrl+Shift+O", on_target<open_in_browser>},
        {"yenile", "Yenile", "CmdOrCtrl+R", on_target<run_script<kReload>>},
        {"geri", "Geri", "CmdOrCtrl+[", on_target<run_script<kBack>>},
        {"ileri", "İleri", "CmdOrCtrl+]", on_target<run_script<kForward>>},
        {"buyut", "Yakınlaştır", "CmdOrCtrl+=", on_target<zoom_in>},
        {"kucult", "Uzaklaştır", "CmdOrCtrl+-", on_target<zoom_out>},
        {"gercek", "Gerçek Boyut", "CmdOrCtrl+0", on_target<zoom_reset>},
        {"git:/panel", "Genel Bakış", "CmdOrCtrl+1", on_target<go_to_section>},
        {"git:/gorevler", "Görevler", "CmdOrCtrl+2", on_target<go_to_section>},
        {"git:/takvim", "Ajans Takvimi", "CmdOrCtrl+3", on_target<go_to_section>},
        {"git:/gorev-takvimi", "Görev Takvimi", "CmdOrCtrl+Shift+3", on_target<go_to_section>},
        {"git:/mesajlar", "Mesajlar", "CmdOrCtrl+4", on_target<go_to_section>},
        {"git:/musteriler", "Markalar", "CmdOrCtrl+5", on_target<go_to_section>},
        {"git:/bildirimler", "Bildirimler", "CmdOrCtrl+Shift+B", on_target<go_to_section>},
        {"site", "Ostrelka Web Sitesi", "", open_website},
        {"destek", std::string("Destek: ") + build_config::kSupportEmail, "", write_to_support},
    };
    return commands;
}

const MenuCommand* find_menu_command(std::string_view identifier) {
    for (const auto& command : menu_commands()) {
        if (command.identifier == identifier) return &command;
    }
    return nullptr;
}

}  // namespace ostrelka::menu
