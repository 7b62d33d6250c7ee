#include "shell/window/window_badge.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "shell/common/embedded_files.h"

namespace ostrelka::shell {
namespace {

// Decoded when first needed; a null pixmap means the image could not be read.
const QPixmap& badge_image() {
    static const QPixmap image = [] {
        QPixmap decoded;
        decoded.loadFromData(reinterpret_cast<const uchar*>(embedded::kBadge.data()),
                             static_cast<uint>(embedded::kBadge.size()), "PNG");
        return decoded;
    }();
    return image;
}

// Every size of the default icon (or a bare 32 px one), with the badge over its lower-right half.
QIcon badged_icon(const QIcon& base, const QPixmap& badge) {
    const auto sizes = base.isNull() ? QList<QSize>{QSize(32, 32)} : base.availableSizes();
    QIcon badged;
    for (const QSize& size : sizes) {
        QPixmap composed = base.isNull() ? QPixmap(size) : base.pixmap(size);
        if (base.isNull()) composed.fill(Qt::transparent);
        QPainter painter(&composed);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize badge_size = composed.size() / 2;
        const QRect corner(
            QPoint(composed.width() - badge_size.width(), composed.height() - badge_size.height()),
            badge_size);
        painter.drawPixmap(corner, badge);
        painter.end();
        badged.addPixmap(composed);
    }
    return badged;
}

}  // namespace

void show_window_badge(QWidget& window, bool shown) {
    if (!shown || badge_image().isNull()) {
        // An empty icon would remove the window's icon from the X server instead of restoring it.
        window.setWindowIcon(QApplication::windowIcon());
        return;
    }
    window.setWindowIcon(badged_icon(QApplication::windowIcon(), badge_image()));
}

}  // namespace ostrelka::shell
