// The product mark, every window's default icon.
#pragma once

#include <QIcon>

namespace ostrelka::shell {

// Empty when none of the embedded images can be read; windows then have no default icon.
QIcon product_mark_icon();

}  // namespace ostrelka::shell
