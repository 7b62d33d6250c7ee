// Calls the dispatcher and captures its single answer.
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bridge/dispatcher.h"
#include "support/fake_shell.h"
#include "support/panel.h"

namespace ostrelka::testing {

inline bridge::BridgeCaller panel_caller(std::string label = "main") {
    return {std::move(label), false, testing::kPanelRoot + "/panel"};
}

inline bridge::BridgeCaller start_page_caller(std::string label = "main") {
    return {std::move(label), true, ""};
}

struct CapturedAnswer {
    int replies = 0;
    std::optional<bridge::BridgeAnswer> answer;

    bool resolved_with(const nlohmann::json& expected) const {
        return replies == 1 && std::holds_alternative<nlohmann::json>(*answer) &&
               std::get<nlohmann::json>(*answer) == expected;
    }
    std::string rejection() const {
        if (replies != 1 || !std::holds_alternative<bridge::Rejection>(*answer)) return "<none>";
        return std::get<bridge::Rejection>(*answer).reason;
    }
};

// `arguments` is the JSON text the page sends. `answer` stays valid until every reply has arrived
// (asynchronous commands answer later).
inline std::shared_ptr<CapturedAnswer> call_bridge_with_text(
    const std::shared_ptr<FakeShell>& shell, const bridge::BridgeCaller& caller,
    const std::string& command, const std::string& arguments) {
    auto captured = std::make_shared<CapturedAnswer>();
    static const auto dispatch = bridge::make_bridge_dispatcher(
        update::make_updater_settings({"https://127.0.0.1:9/guncelleme.json"}, "anahtar").value());
    dispatch(shell, caller, command, arguments, [captured](bridge::BridgeAnswer answer) {
        ++captured->replies;
        captured->answer = std::move(answer);
    });
    return captured;
}

inline std::shared_ptr<CapturedAnswer> call_bridge(
    const std::shared_ptr<FakeShell>& shell, const bridge::BridgeCaller& caller,
    const std::string& command, const nlohmann::json& args = nlohmann::json::object()) {
    return call_bridge_with_text(shell, caller, command, args.dump());
}

}  // namespace ostrelka::testing
