#include "web/download_handler.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include "web/download_name.h"

namespace ostrelka::web {
namespace {

constexpr char kUnnamedFile[] = "Dosya";
constexpr char kDownloadDoneSuffix[] = " İndirilenler klasörüne kaydedildi.";

// Names claimed on disk for downloads still running: one that fails leaves no file behind.
struct ReservedPaths {
    std::mutex mutex;
    std::set<std::string> paths;

    void add(const std::string& path) {
        std::lock_guard lock(mutex);
        paths.insert(path);
    }
    bool remove(const std::string& path) {
        std::lock_guard lock(mutex);
        return paths.erase(path) > 0;
    }
};

std::string started(Shell& shell, ReservedPaths& reserved, const DownloadStart& download) {
    const auto base_name = choose_base_name(download);
    const auto folder = shell.downloads_folder();
    if (!folder) return download.proposed_path;
    std::error_code ignored;
    std::filesystem::create_directories(*folder, ignored);
    auto path = claim_download_path(*folder, make_safe_name(base_name), claim_file_on_disk);
    if (!path) return download.proposed_path;
    reserved.add(*path);
    return *path;
}

void finished(Shell& shell, ReservedPaths& reserved, const DownloadFinish& download) {
    const bool was_reserved = download.final_path && reserved.remove(*download.final_path);
    if (!download.succeeded) {
        std::error_code ignored;
        if (was_reserved) std::filesystem::remove(*download.final_path, ignored);
        return;
    }
    std::string name;
    if (download.final_path) name = std::filesystem::path(*download.final_path).filename().string();
    if (name.empty())
        return shell.notify(kDownloadDoneTitle, std::string(kUnnamedFile) + kDownloadDoneSuffix,
                            {});
    // The notice leads to the file: activating it shows the file in its folder.
    shell.notify_about_file(kDownloadDoneTitle, name + kDownloadDoneSuffix, *download.final_path);
}

}  // namespace

DownloadHandler make_download_handler(const ShellContext& shell) {
    auto reserved = std::make_shared<ReservedPaths>();
    return {
        [shell, reserved](const DownloadStart& download) {
            return started(*shell, *reserved, download);
        },
        [shell, reserved](const DownloadFinish& download) {
            finished(*shell, *reserved, download);
        },
    };
}

}  // namespace ostrelka::web
