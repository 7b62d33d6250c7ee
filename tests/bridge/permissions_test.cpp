#include "bridge/permissions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrelka {
namespace {

const std::vector<std::string> kApplicationCommands = {
    "bildir", "bosta", "guncelle", "hedef", "magaza", "pencere", "rozet", "tarayici", "surum"};

CallingPage remote(std::string url) {
    return {false, std::move(url)};
}
const CallingPage kLocal{true, ""};

TEST(Permissions, PanelPagesInAnyWindowMayCallEveryCommand) {
    for (const auto& command : kApplicationCommands) {
        for (const char* label : {"main", "p-1", "p-42"}) {
            for (const char* page :
                 {"https://panel.localhost/panel", "https://panel.localhost/gorevler/12?x=1#son",
                  "https://PANEL.localhost:443/", "https://u:p@panel.localhost/"}) {
                EXPECT_TRUE(is_command_permitted(command, label, remote(page)))
                    << command << " " << label << " " << page;
            }
        }
    }
}

TEST(Permissions, ForeignOrLookAlikePagesMayCallNothing) {
    const char* pages[] = {
        "http://panel.localhost/panel",
        "https://panel.localhost:8443/panel",
        "https://accounts.google.com/panel",
        "https://panel.localhost@evil.example/",
        "https://evil.panel.localhost/panel",
        "https://panel.localhost.evil.example/panel",
        "https://panel.localhost./panel",
        "wss://panel.localhost/panel",
        "not a url",
        "",
    };
    for (const auto& command : kApplicationCommands) {
        for (const char* page : pages) {
            EXPECT_FALSE(is_command_permitted(command, "main", remote(page)))
                << command << " " << page;
        }
    }
}

TEST(Permissions, LocalStartPageMayCallEveryCommandFromAnyWindow) {
    for (const auto& command : kApplicationCommands) {
        EXPECT_TRUE(is_command_permitted(command, "main", kLocal)) << command;
        EXPECT_TRUE(is_command_permitted(command, "p-3", kLocal)) << command;
    }
}

TEST(Permissions, UnknownOrMiscasedCommandsAreRefusedEverywhere) {
    for (const char* command : {"Bildir", "BILDIR", "bildir ", "", "plugin:event|emit", "notify",
                                "open", "window", "hedeff", "surumm"}) {
        EXPECT_FALSE(is_command_permitted(command, "main", kLocal)) << command;
        EXPECT_FALSE(is_command_permitted(command, "main", remote("https://panel.localhost/")));
    }
}

TEST(Permissions, ARemotePageIsNeverTreatedAsLocal) {
    // A page that merely claims the start page's address over the network is not the local origin.
    EXPECT_FALSE(is_command_permitted("hedef", "main", remote("https://example.com/index.html")));
}

}  // namespace
}  // namespace ostrelka
