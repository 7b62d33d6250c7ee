#include "shell/window/start_cover.h"

#include <QEvent>
#include <QPainter>
#include <QWebEngineView>

namespace ostrelka::shell {
namespace {

// The start page's colours and its mark: a 32-unit square shown 72 px wide.
const QColor kBackground(0xfa, 0xf7, 0xf3);
const QColor kSquare(0xeb, 0x42, 0x13);
const QColor kStar(0xd8, 0xf3, 0x82);
constexpr int kMarkPixels = 72;
constexpr qreal kMarkUnits = 32;
// The page centres the mark and its heading as one block; the mark's top sits this far above the
// middle of the view.
constexpr int kMarkTopAboveMiddle = 63;

void draw_mark(QPainter& painter, QPointF top_left) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(top_left);
    painter.scale(kMarkPixels / kMarkUnits, kMarkPixels / kMarkUnits);
    painter.setBrush(kSquare);
    painter.drawRoundedRect(QRectF(0, 0, 32, 32), 10, 10);
    painter.setBrush(kStar);
    for (const qreal degrees : {0.0, 45.0, 90.0, 135.0}) {
        painter.save();
        painter.translate(16, 16);
        painter.rotate(degrees);
        painter.translate(-16, -16);
        painter.drawRoundedRect(QRectF(14.3, 5.5, 3.4, 21), 1.2, 1.2);
        painter.restore();
    }
    painter.restore();
}

}  // namespace

StartCover::StartCover(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StartCover::cover_until_loaded(QWebEngineView& view) {
    setParent(&view);
    setGeometry(view.rect());
    view.installEventFilter(this);
    show();
    raise();
    connect(&view, &QWebEngineView::loadFinished, this, &QObject::deleteLater);
}

bool StartCover::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) setGeometry(static_cast<QWidget*>(watched)->rect());
    return QWidget::eventFilter(watched, event);
}

void StartCover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    draw_mark(painter, QPointF((width() - kMarkPixels) / 2, height() / 2 - kMarkTopAboveMiddle));
}

}  // namespace ostrelka::shell
