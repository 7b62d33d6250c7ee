#include "hostile_archives.h"

#include "zip_builder.h"

namespace ostrelka::update::testing {
namespace {

std::string outside(const std::string& entry) {
    return "the archive entry `" + entry + "` would be written outside the update folder";
}

}  // namespace

std::vector<HostileArchive> hostile_archives() {
    const std::string zeros(64 << 20, '\0');
    const ZipBuildEntry readme{"readme.txt", "read me\n"};
    return {
        {"a path up and out", build_zip({readme, {"../evil.exe", "MZ"}}), outside("../evil.exe")},
        {"a path up and out from a folder", build_zip({{"docs/../../evil.exe", "MZ"}}),
         outside("docs/../../evil.exe")},
        {"an absolute path", build_zip({{"/abs/evil.exe", "MZ"}}), outside("/abs/evil.exe")},
        {"a link out of the folder", build_zip({{"escape", "../../etc", 0120777}}), std::nullopt},
        {"a link to an absolute path", build_zip({{"escape", "/etc/passwd", 0120777}}),
         std::nullopt},
        {"a bomb that says its size", build_zip({{"big.exe", zeros}}),
         "the archive expands to more than 1048576 bytes"},
        {"a bomb that hides its size",
         build_zip({ZipBuildEntry("big.exe", zeros).declaring_size(10)}), std::nullopt},
        {"data longer than its size",
         build_zip({ZipBuildEntry("setup.exe", "MZ setup", 0100644, false).declaring_size(4)}),
         std::nullopt},
        {"an encrypted entry",
         build_zip({ZipBuildEntry("setup.exe", "MZ setup", 0100644, false).encrypted()}),
         std::nullopt},
        {"a local header only", {'P', 'K', 3, 4, 0, 0, 0}, std::nullopt},
    };
}

}  // namespace ostrelka::update::testing
