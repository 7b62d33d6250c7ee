#include "win32/known_folders.h"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include "win32/wide_text.h"

namespace ostrelka::win32 {
namespace {

Expected<std::string> known_folder(const KNOWNFOLDERID& id, const char* name) {
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    std::string folder = SUCCEEDED(result) && path ? to_utf8(path) : std::string();
    CoTaskMemFree(path);
    if (folder.empty()) return Error{std::string("the ") + name + " folder is not known"};
    return folder;
}

}  // namespace

Expected<std::string> downloads_folder() {
    return known_folder(FOLDERID_Downloads, "Downloads");
}

Expected<std::string> roaming_app_data_folder() {
    return known_folder(FOLDERID_RoamingAppData, "roaming application data");
}

Expected<std::string> temporary_folder() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return Error{"the temporary folder is not known"};
    std::wstring folder(buffer, length);
    if (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    return to_utf8(folder);
}

}  // namespace ostrelka::win32
