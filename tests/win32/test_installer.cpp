// An installer for the update tests: appends its command line, as the system gave it, to the
// file named by OSTRELKA_TEST_INSTALLER_RECORD and ends. It also stands in for msiexec.
#include <windows.h>

int main() {
    wchar_t record[MAX_PATH];
    const DWORD length =
        GetEnvironmentVariableW(L"OSTRELKA_TEST_INSTALLER_RECORD", record, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 2;
    const wchar_t* command_line = GetCommandLineW();
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, command_line, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return 3;
    char* text = new char[static_cast<unsigned>(size)];
    WideCharToMultiByte(CP_UTF8, 0, command_line, -1, text, size, nullptr, nullptr);
    HANDLE file = CreateFileW(record, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 4;
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(size - 1), &written, nullptr);
    WriteFile(file, "\n", 1, &written, nullptr);
    CloseHandle(file);
    delete[] text;
    return 0;
}
