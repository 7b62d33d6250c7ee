#include "bridge/permissions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/command_table.h"
#include "support/panel.h"

namespace ostrelka::bridge {
namespace {

std::vector<std::string> every_command() {
    std::vector<std::string> names;
    for (const auto& row : kCommandTable) names.emplace_back(row.wire_name);
    return names;
}
const std::vector<std::string> kApplicationCommands = every_command();

BridgeCaller remote(std::string label, std::string url) {
    return {std::move(label), false, std::move(url)};
}
BridgeCaller local(std::string label) {
    return {std::move(label), true, ""};
}

TEST(Permissions, PanelPagesInAnyWindowMayCallEveryCommand) {
    for (const auto& command : kApplicationCommands) {
        for (const char* label : {"main", "p-1", "p-42"}) {
            for (const std::string& page :
                 {testing::kPanelRoot + "/panel", testing::kPanelRoot + "/gorevler/12?x=1#son",
                  "https://" + testing::upper_case(testing::kPanelHost) + ":443/",
                  "https://u:p@" + testing::kPanelHost + "/"}) {
                EXPECT_TRUE(is_command_permitted(command, remote(label, page)))
                    << command << " " << label << " " << page;
            }
        }
    }
}

TEST(Permissions, ForeignOrLookAlikePagesMayCallNothing) {
    const std::string pages[] = {
        "http://" + testing::kPanelHost + "/panel",
        testing::kPanelRoot + ":8443/panel",
        "https://accounts.google.com/panel",
        testing::kPanelRoot + "@evil.example/",
        "https://evil." + testing::kPanelHost + "/panel",
        testing::kPanelRoot + ".evil.example/panel",
        testing::kPanelRoot + "./panel",
        "wss://" + testing::kPanelHost + "/panel",
        "not a url",
        "",
    };
    for (const auto& command : kApplicationCommands) {
        for (const auto& page : pages) {
            EXPECT_FALSE(is_command_permitted(command, remote("main", page)))
                << command << " " << page;
        }
    }
}

TEST(Permissions, LocalStartPageMayCallEveryCommandFromAnyWindow) {
    for (const auto& command : kApplicationCommands) {
        EXPECT_TRUE(is_command_permitted(command, local("main"))) << command;
        EXPECT_TRUE(is_command_permitted(command, local("p-3"))) << command;
    }
}

TEST(Permissions, UnknownOrMiscasedCommandsAreRefusedEverywhere) {
    for (const char* command : {"Bildir", "BILDIR", "bildir ", "", "plugin:event|emit", "notify",
                                "open", "window", "hedeff", "surumm"}) {
        EXPECT_FALSE(is_command_permitted(command, local("main"))) << command;
        EXPECT_FALSE(is_command_permitted(command, remote("main", testing::kPanelRoot + "/")));
    }
}

TEST(Permissions, ARemotePageIsNeverTreatedAsLocal) {
    // A page that merely claims the start page's address over the network is not the local origin.
    EXPECT_FALSE(is_command_permitted("hedef", remote("main", "https://example.com/index.html")));
}

}  // namespace
}  // namespace ostrelka::bridge
