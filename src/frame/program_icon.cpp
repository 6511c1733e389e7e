/*
 * Paints the icon on a 64-unit grid scaled to the requested size, so each size is the same
 * drawing; programIcon collects seven of these images into one QIcon.
 */
#include "frame/program_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace vx::frame {

QImage programIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill lets whatever lies behind the icon show outside the rounded shapes.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 16 the scale is 0.25, so the body rectangle (4, 16, 56, 42) covers about 1,4 to
    // 15,14.5 pixels.
    p.scale(size / 64.0, size / 64.0);

    // The wallet: a rounded body and its flap.
    QLinearGradient body(0, 14, 0, 58);
    body.setColorAt(0, QColor(0x2e, 0x8b, 0x57));
    body.setColorAt(1, QColor(0x1b, 0x5e, 0x3a));
    p.setPen(QPen(QColor(0x12, 0x40, 0x28), 2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(4, 16, 56, 42), 8, 8);
    p.setBrush(QColor(0x25, 0x74, 0x48));
    p.drawRoundedRect(QRectF(34, 28, 26, 18), 5, 5);
    p.setBrush(QColor(0xe8, 0xe8, 0xe0));
    // With no pen, the dot is drawn without an outline.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(42, 37), 3, 3);

    // The coin above it.
    QRadialGradient coin(QPointF(22, 14), 14);
    coin.setColorAt(0, QColor(0xff, 0xe0, 0x6a));
    coin.setColorAt(1, QColor(0xd4, 0x9b, 0x12));
    p.setPen(QPen(QColor(0x8a, 0x62, 0x08), 2));
    p.setBrush(coin);
    p.drawEllipse(QPointF(22, 16), 12, 12);
    p.setPen(QPen(QColor(0x8a, 0x62, 0x08), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 10), QPointF(19, 22));
    // The bowl goes right from the stem's top, arcs down to y 17 and closes on the stem; the bar
    // at y 19.5 crosses the stem below it.
    QPainterPath bowl;
    bowl.moveTo(19, 10);
    bowl.lineTo(24, 10);
    bowl.arcTo(QRectF(21, 10, 7, 7), 90, -180);
    bowl.lineTo(19, 17);
    // With no brush, the path is stroked only and keeps the coin's gradient inside it.
    p.setBrush(Qt::NoBrush);
    p.drawPath(bowl);
    p.drawLine(QPointF(16.5, 19.5), QPointF(24, 19.5));
    return image;
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(programIconImage(size)));
    return icon;
}

} // namespace vx::frame
