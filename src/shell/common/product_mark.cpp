#include "shell/common/product_mark.h"

#include <QPixmap>

#include "shell/common/embedded_assets.h"

namespace ostrelka::shell {

QIcon product_mark_icon() {
    QIcon icon;
    for (const auto png : kProductMarkPngs) {
        QPixmap image;
        if (image.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                               static_cast<uint>(png.size()), "PNG")) {
            icon.addPixmap(image);
        }
    }
    return icon;
}

}  // namespace ostrelka::shell
