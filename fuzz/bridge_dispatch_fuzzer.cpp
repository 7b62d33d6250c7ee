// Whatever a page sends, the dispatcher answers exactly once, and every answer can be handed back
// to the page as JSON.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/command_table.h"
#include "bridge/dispatcher.h"
#include "support/fake_shell.h"
#include "support/panel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Every command of the table, and one near miss that no table holds.
    const auto& table = ostrelka::bridge::kCommandTable;
    const std::size_t pick = data[0] % (table.size() + 1);
    const std::string command = pick < table.size() ? std::string(table[pick].wire_name) : "rozet ";
    // The input as the argument text itself, or as the value of every named argument.
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (nlohmann::json::parse(text, nullptr, false).is_discarded()) {
        text = nlohmann::json{{"baslik", text}, {"metin", text}, {"url", text}}.dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

    auto shell = std::make_shared<ostrelka::testing::FakeShell>();
    shell->add_window("main", ostrelka::testing::kPanelRoot + "/panel");
    shell->state().hedef.replace(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    shell->idle_ms = static_cast<std::uint32_t>(size * 997);
    const ostrelka::bridge::BridgeCaller caller{"main", (data[0] & 0x80) != 0,
                                                ostrelka::testing::kPanelRoot + "/panel"};
    // An update endpoint that nothing listens on: an admitted guncelle fails fast, offline.
    static const auto dispatch = ostrelka::bridge::make_bridge_dispatcher(
        ostrelka::update::make_updater_settings({"https://127.0.0.1:9/guncelleme.json"}, "anahtar")
            .value());
    int replies = 0;
    dispatch(shell, caller, command, text, [&replies](ostrelka::bridge::BridgeAnswer answer) {
        ++replies;
        if (auto* value = std::get_if<nlohmann::json>(&answer)) {
            (void)value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        } else {
            const auto& reason = std::get<ostrelka::bridge::Rejection>(answer).reason;
            if (reason.empty()) std::abort();
            (void)nlohmann::json(reason).dump();  // throws on bad UTF-8
        }
    });
    // An admitted guncelle runs its whole flow on the runtime; that flow is tested on its own.
    if (command == "guncelle" && replies == 0) {
        shell->release_handlers();
        return 0;
    }
    shell->run_pending_tasks();
    shell->release_handlers();
    if (replies != 1) std::abort();
    return 0;
}
