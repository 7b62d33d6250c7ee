#include "bridge/rejection_texts.h"

#include "bridge/text_cut.h"

namespace ostrelka::bridge {
namespace {

// Command names come from page scripts: echo only a short, valid-UTF-8 prefix of them.
constexpr std::size_t kEchoedNameLimit = 64;

}  // namespace

std::string refused_text(std::string_view command) {
    return "Bu komut bu sayfada kullanılamaz: " + first_code_points(command, kEchoedNameLimit);
}

std::string argument_error_text(std::string_view argument) {
    return "Eksik ya da geçersiz argüman: " + std::string(argument);
}

std::string not_a_window_text() {
    return "Bu komut yalnızca bir pencerenin kendi sayfasından çağrılabilir.";
}

std::string invalid_address_text() {
    return "Geçersiz adres";
}

std::string not_a_panel_page_text() {
    return "Yalnızca panel sayfaları açılabilir";
}

std::string update_failure_text(const update::UpdateResult& result) {
    switch (result.outcome) {
        case update::UpdateOutcome::check_failed:
            return "Güncelleme denetlenemedi: " + result.failure;
        case update::UpdateOutcome::download_failed:
            return "Güncelleme indirilemedi: " + result.failure;
        case update::UpdateOutcome::install_failed:
            return "Güncelleme kurulamadı: " + result.failure;
        case update::UpdateOutcome::install_under_way:
            return "Bir güncelleme şu anda kuruluyor; ikinci bir kurulum başlatılmadı.";
        case update::UpdateOutcome::restart_declined:
            return "Güncelleme kuruldu; yeni sürüm program yeniden başlatıldığında açılacak.";
        default:
            return result.failure;  // the settings' own description
    }
}

}  // namespace ostrelka::bridge
