// The executable's resources, read back from this test executable, which carries them too.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/build_config.h"
#include "win32/wide_text.h"
#include "win32_test_roles.h"

namespace {

#pragma pack(push, 2)
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

TEST(Resources, IconGroup32512HoldsSevenImages) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(32512), RT_GROUP_ICON);
    ASSERT_NE(found, nullptr);
    const auto* header =
        static_cast<const IconGroupHeader*>(LockResource(LoadResource(nullptr, found)));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->type, 1);
    EXPECT_EQ(header->count, 7);
}

TEST(Resources, ManifestDependsOnCommonControlsSix) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(found, nullptr);
    const std::string manifest(static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                               SizeofResource(nullptr, found));
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    EXPECT_NE(manifest.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos);
}

TEST(Resources, VersionInformation) {
    const std::wstring exe = ostrelka::test::this_executable();
    DWORD ignored = 0;
    std::vector<char> data(GetFileVersionInfoSizeW(exe.c_str(), &ignored));
    ASSERT_FALSE(data.empty());
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(data.size()), data.data()));

    // The build's version, major.minor.patch; the fourth number is always 0.
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(ostrelka::build_config::kVersion, "%u.%u.%u", &major, &minor, &patch), 3);
    const std::wstring version = ostrelka::win32::to_utf16(ostrelka::build_config::kVersion);

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(minor, major));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, patch));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(minor, major));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileFlags, 0u);

    const std::pair<const wchar_t*, std::wstring> strings[] = {
        {L"CompanyName", L"Dorvane"}, {L"FileDescription", L"Ostrelka"},
        {L"FileVersion", version},    {L"ProductName", L"Ostrelka"},
        {L"ProductVersion", version},
    };
    for (const auto& [name, expected] : strings) {
        wchar_t* value = nullptr;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\000004b0\\") + name;
        ASSERT_TRUE(
            VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &size))
            << ostrelka::win32::to_utf8(name);
        EXPECT_EQ(std::wstring(value), expected) << ostrelka::win32::to_utf8(name);
    }
    DWORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &size));
    EXPECT_EQ(*translation, MAKELONG(0x0000, 1200));
}

}  // namespace
