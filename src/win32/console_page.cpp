#include "win32/console_page.h"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "bridge/rejection_texts.h"
#include "update/update_flow.h"
#include "update/updater_settings.h"
#include "win32/win32_shell.h"

namespace ostrelka::win32 {
namespace {

std::mutex output_mutex;

void answer(const std::string& command, nlohmann::json value) {
    ConsolePage::write_line(
        nlohmann::json{{"komut", command}, {"ok", true}, {"value", std::move(value)}}.dump());
}

void reject(const std::string& command, const std::string& reason) {
    ConsolePage::write_line(
        nlohmann::json{{"komut", command}, {"ok", false}, {"error", reason}}.dump());
}

void run_command(const std::shared_ptr<Win32Shell>& shell, const std::string& command) {
    if (command == "hedef") {
        shell->post([shell] {
            auto target = shell->state().hedef.take();
            answer("hedef", target ? nlohmann::json(*target) : nlohmann::json(nullptr));
        });
    } else if (command == "guncelle") {
        // As the bridge runs it: on a worker, the answer once the flow ends; a handoff to the
        // installer ends the process instead.
        shell->run_async(Shell::WorkerPool::updates, [shell] {
            auto settings = update::updater_settings();
            if (!settings) return reject("guncelle", settings.error().message);
            const ShellContext context = shell;
            const auto result = update::run_program_update(context, *settings);
            if (result.outcome == update::UpdateOutcome::no_update)
                return answer("guncelle", false);
            reject("guncelle", bridge::update_failure_text(result));
        });
    } else {
        reject(command, bridge::refused_text(command));
    }
}

}  // namespace

Expected<std::string> ConsolePage::current_url() const {
    return Error{"the console page has no address"};
}

Status ConsolePage::navigate(const url::Url& address) {
    write_line(nlohmann::json{{"adres", address.href()}}.dump());
    return {};
}

Status ConsolePage::evaluate_script(const std::string& script) {
    write_line(nlohmann::json{{"betik", script}}.dump());
    return {};
}

Status ConsolePage::set_focus() {
    write_line(nlohmann::json{{"odak", true}}.dump());
    return {};
}

Status ConsolePage::set_focus_with_activation(const ActivationToken&) {
    return set_focus();
}

void ConsolePage::write_line(const std::string& json_line) {
    std::lock_guard lock(output_mutex);
    std::fwrite(json_line.data(), 1, json_line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void serve_console_bridge(const std::shared_ptr<Win32Shell>& shell) {
    std::thread([shell] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) run_command(shell, line);
        }
        shell->quit();
    }).detach();
}

}  // namespace ostrelka::win32
