#include "win32/console_page.h"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>
#include <variant>

#include "web/window_factory.h"
#include "win32/win32_shell.h"

namespace ostrelka::win32 {
namespace {

std::mutex output_mutex;

void write_answer(const std::string& command, bridge::BridgeAnswer answer) {
    nlohmann::json line{{"komut", command}};
    if (auto* value = std::get_if<nlohmann::json>(&answer)) {
        line["ok"] = true;
        line["value"] = std::move(*value);
    } else {
        line["ok"] = false;
        line["error"] = std::get<bridge::Rejection>(answer).reason;
    }
    ConsolePage::write_line(line.dump());
}

// The console page stands in for the start page in the main window.
bridge::BridgeCaller console_caller() {
    return bridge::BridgeCaller{std::string(web::kMainWindowLabel), true, {}};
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

void serve_console_bridge(const std::shared_ptr<Win32Shell>& shell,
                          bridge::BridgeDispatcher dispatcher) {
    std::thread([shell, dispatcher = std::move(dispatcher)] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            const auto space = line.find(' ');
            std::string command = line.substr(0, space);
            std::string arguments = space == std::string::npos ? "" : line.substr(space + 1);
            // The dispatcher runs on the loop's thread, as the page's calls do on Linux.
            shell->post([shell, dispatcher, command = std::move(command),
                         arguments = std::move(arguments)] {
                dispatcher(shell, console_caller(), command, arguments,
                           [command](bridge::BridgeAnswer answer) {
                               write_answer(command, std::move(answer));
                           });
            });
        }
        shell->quit();
    }).detach();
}

}  // namespace ostrelka::win32
