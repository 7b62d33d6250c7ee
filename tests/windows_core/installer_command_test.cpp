#include "windows_core/installer_command.h"

#include <gtest/gtest.h>

namespace ostrelka::windows_core {
namespace {

using Parameters = std::vector<std::string>;

TEST(InstallerCommand, EscapesNsisArgumentsForTheWindowsCommandLine) {
    const struct {
        const char* argument;
        const char* escaped;
    } cases[] = {
        {"plain", "plain"},
        {"", R"("")"},
        {"ostrelka://gorevler", R"("ostrelka://gorevler")"},
        {"two words", R"("two words")"},
        {"tab\there", "\"tab\there\""},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(a\"b)", R"(a\\\"b)"},
        {R"(C:\dir\)", R"(C:\dir\)"},
        {R"(C:\my dir\)", R"("C:\my dir\\")"},
        {R"(back\\slash)", R"(back\\slash)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escape_nsis_argument(c.argument), c.escaped) << c.argument;
}

TEST(InstallerCommand, EscapesMsiArgumentsByDoublingQuotes) {
    const struct {
        const char* argument;
        const char* escaped;
    } cases[] = {
        {"ostrelka://gorevler", "ostrelka://gorevler"},
        {"two words", R"(""two words"")"},
        {R"(say "hi")", R"(""say """"hi"""""")"},
        {"-key=some value", R"(-key=""some value"")"},
        {"key=some value", R"(""key=some value"")"},
        {"-flag value", R"(""-flag value"")"},
    };
    for (const auto& c : cases) EXPECT_EQ(escape_msi_argument(c.argument), c.escaped) << c.argument;
}

TEST(InstallerCommand, NsisRelaunchesWithTheProgramArguments) {
    auto passive = nsis_command("C:\\t\\Ostrelka-2.6.0-installer.exe", InstallerMode::passive,
                                {"ostrelka://gorevler"}, {});
    EXPECT_EQ(passive.program, "C:\\t\\Ostrelka-2.6.0-installer.exe");
    EXPECT_EQ(passive.parameters,
              (Parameters{"/P", "/UPDATE", "/R", "/ARGS", "\"ostrelka://gorevler\""}));
    EXPECT_EQ(passive.joined_parameters(), "/P /UPDATE /R /ARGS \"ostrelka://gorevler\"");

    EXPECT_EQ(nsis_command("i.exe", InstallerMode::quiet, {}, {"/X"}).parameters,
              (Parameters{"/S", "/UPDATE", "/R", "/ARGS", "/X"}));
    EXPECT_EQ(nsis_command("i.exe", InstallerMode::basic_interface, {"a"}, {}).parameters,
              (Parameters{"/UPDATE", "/ARGS", "a"}));
}

TEST(InstallerCommand, MsiRunsMsiexecWithAutolaunch) {
    auto passive = msi_command("C:\\t\\Ostrelka-2.6.0-installer.msi", InstallerMode::passive, {},
                               {}, std::string("C:\\Windows"));
    EXPECT_EQ(passive.program, "C:\\Windows\\System32\\msiexec.exe");
    EXPECT_EQ(passive.parameters,
              (Parameters{"/i", "\"C:\\t\\Ostrelka-2.6.0-installer.msi\"", "/passive",
                          "/promptrestart", "AUTOLAUNCHAPP=True", "LAUNCHAPPARGS=\"\""}));

    auto quiet = msi_command("p.msi", InstallerMode::quiet, {"ostrelka://x", "two words"},
                             {"EXTRA=1"}, std::nullopt);
    EXPECT_EQ(quiet.program, "msiexec.exe");
    EXPECT_EQ(quiet.parameters,
              (Parameters{"/i", "\"p.msi\"", "/quiet", "/promptrestart", "EXTRA=1",
                          "AUTOLAUNCHAPP=True", R"(LAUNCHAPPARGS="ostrelka://x ""two words""")"}));
    EXPECT_EQ(
        msi_command("p.msi", InstallerMode::basic_interface, {}, {}, std::nullopt).parameters[2],
        "/qb+");
}

}  // namespace
}  // namespace ostrelka::windows_core
