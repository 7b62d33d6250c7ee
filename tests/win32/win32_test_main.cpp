// The Win32 layer's tests. The same executable also plays the other processes they need: a later
// launch of the program, and a program that the shell starts for an address or an installer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "win32/single_instance.h"
#include "win32/wide_text.h"
#include "win32_test_roles.h"

namespace {

// A later launch with identifier `argv[2]`: 0 after a handoff (found or not), as the program
// ends; kBecameFirst when no instance ran.
int play_later_launch(const std::string& identifier) {
    using namespace ostrelka::win32;
    const ostrelka::LaunchCommandLine launch{
        working_directory_or_empty(), command_line_arguments(), {}};
    auto outcome = claim_or_hand_off(instance_names(identifier), launch, {});
    if (!outcome) return ostrelka::test::kFailed;
    return std::holds_alternative<HandedOver>(*outcome) ? 0 : ostrelka::test::kBecameFirst;
}

// Writes the last argument into the file named by the one before it.
int play_recorder() {
    const auto arguments = ostrelka::win32::command_line_arguments();
    if (arguments.size() < 4) return ostrelka::test::kFailed;
    const std::filesystem::path file(ostrelka::win32::to_utf16(arguments[arguments.size() - 2]));
    std::ofstream(file, std::ios::binary) << arguments.back();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == ostrelka::test::kLaterLaunchRole) {
        return play_later_launch(argv[2]);
    }
    if (argc >= 2 && std::string(argv[1]) == ostrelka::test::kRecorderRole) return play_recorder();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
