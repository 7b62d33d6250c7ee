#include "update/package_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrelka::update {
namespace {

PackageKind kind_of(const std::string& bytes) {
    return detect_package_kind(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(PackageKind, TellsKindsByTheirFirstBytes) {
    using namespace std::string_literals;
    const struct {
        std::string bytes;
        PackageKind kind;
    } cases[] = {
        {"PK\x03\x04rest"s, PackageKind::zip},
        {"PK\x05\x06"s, PackageKind::zip},
        {"PK\x07\x08"s, PackageKind::zip},
        {"PK00PK\x03\x04"s, PackageKind::zip},
        {"MZ\x90\x00"s, PackageKind::nsis},
        {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s, PackageKind::msi},
        {"!<arch>\ndebian-binary"s, PackageKind::deb},
        {"PK\x01\x02"s, PackageKind::unknown},
        {"PK00PK\x01\x02"s, PackageKind::unknown},
        {"PK"s, PackageKind::unknown},
        {"M"s, PackageKind::unknown},
        {"MX"s, PackageKind::unknown},
        {"\xD0\xCF\x11\xE0\xA1\xB1\x1A"s, PackageKind::unknown},
        {"!<arch>"s, PackageKind::unknown},
        {""s, PackageKind::unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kind_of(c.bytes), c.kind) << testing::PrintToString(c.bytes);
    }
}

}  // namespace
}  // namespace ostrelka::update
