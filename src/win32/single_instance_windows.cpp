#include "win32/single_instance.h"

#include <shellapi.h>

#include <utility>

#include "win32/wide_text.h"

namespace ostrelka::win32 {
namespace {

struct WindowRecord {
    HandoffReceiver receiver;
};

std::string describe_last_error(const char* what) {
    return std::string(what) + " failed with error " + std::to_string(GetLastError());
}

LRESULT CALLBACK instance_window_procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
    switch (message) {
        case WM_CREATE: {
            const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
            return 0;
        }
        case WM_COPYDATA: {
            const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
            auto* record =
                reinterpret_cast<WindowRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            const std::string_view data(static_cast<const char*>(copy->lpData), copy->cbData);
            auto handoff = links::decode_handoff_data(copy->dwData, copy->cbData ? data : "");
            if (handoff && record && record->receiver) record->receiver(*handoff);
            return 1;
        }
        case WM_DESTROY:
            delete reinterpret_cast<WindowRecord*>(SetWindowLongPtrW(window, GWLP_USERDATA, 0));
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

Expected<HWND> create_instance_window(const InstanceNames& names, HandoffReceiver receiver) {
    const HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = instance_window_procedure;
    window_class.hInstance = module;
    window_class.lpszClassName = names.window_class.c_str();
    // A class left registered by an earlier guard of this process is the same class.
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return Error{describe_last_error("RegisterClassExW")};
    }
    auto record = std::make_unique<WindowRecord>(WindowRecord{std::move(receiver)});
    HWND window =
        CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT,
                        names.window_class.c_str(), names.window.c_str(), 0, 0, 0, 0, 0, nullptr,
                        nullptr, module, record.get());
    if (!window) return Error{describe_last_error("CreateWindowExW")};
    record.release();  // the window owns it now and frees it on WM_DESTROY
    SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    return window;
}

void hand_off(const InstanceNames& names, const LaunchCommandLine& launch,
              const links::HandoffTiming& timing) {
    HWND running = nullptr;
    for (int look = 0; look < timing.looks; ++look) {
        running = FindWindowW(names.window_class.c_str(), names.window.c_str());
        if (running) break;
        Sleep(static_cast<DWORD>(timing.between_looks.count()));
    }
    if (!running) return;  // the link is lost, as a launch that found no instance must accept

    DWORD process = 0;
    GetWindowThreadProcessId(running, &process);
    // Lets the running instance bring its main window in front of whatever the user is in.
    if (process != 0) AllowSetForegroundWindow(process);

    const auto frame = links::encode_handoff_frame(launch);
    if (!frame) return;
    std::string data = frame->substr(links::kFrameHeaderSize);
    COPYDATASTRUCT copy{};
    copy.dwData = static_cast<ULONG_PTR>(links::kNullSeparatedFormat);
    copy.cbData = static_cast<DWORD>(data.size());
    copy.lpData = data.data();
    DWORD_PTR result = 0;
    SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL,
                        static_cast<UINT>(timing.answer_wait.count()), &result);
}

}  // namespace

InstanceNames instance_names(std::string_view identifier) {
    const std::wstring base = to_utf16(identifier);
    return {base + L"-sim", base + L"-sic", base + L"-siw"};
}

InstanceGuard::~InstanceGuard() {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
    DestroyWindow(window_);
}

Expected<std::variant<std::unique_ptr<InstanceGuard>, HandedOver>> claim_or_hand_off(
    const InstanceNames& names, const LaunchCommandLine& launch, HandoffReceiver receiver,
    const links::HandoffTiming& timing) {
    using Outcome = std::variant<std::unique_ptr<InstanceGuard>, HandedOver>;
    HANDLE mutex = CreateMutexW(nullptr, TRUE, names.mutex.c_str());
    if (!mutex) return Error{describe_last_error("CreateMutexW")};
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        hand_off(names, launch, timing);
        return Outcome(HandedOver{});
    }
    auto window = create_instance_window(names, std::move(receiver));
    if (!window) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        return window.error();
    }
    return Outcome(std::make_unique<InstanceGuard>(mutex, *window));
}

std::vector<std::string> command_line_arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(to_utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

std::string working_directory_or_empty() {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return {};
    std::wstring directory(needed, L'\0');
    const DWORD length = GetCurrentDirectoryW(needed, directory.data());
    if (length == 0 || length >= needed) return {};
    directory.resize(length);
    return to_utf8(directory);
}

}  // namespace ostrelka::win32
