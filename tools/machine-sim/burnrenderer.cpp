/*
 * Draws burn segments as translucent black marks on white, so overlapping burns darken, and saves
 * the result as PNG through the same rendering. The field spans 65536 units each way. Burns beyond
 * it in x widen the image; the height stays fixed, so those beyond it in y are cut off.
 */
#include "burnrenderer.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Darkness grows with the power the burn was made with.
QColor burnColor(quint16 shade)
{
    const int alpha = qBound(0, 255 * int(shade) / 1000, 255);
    // The floor keeps weak burns visible: shade 500 gives 127, but shade 100 gives 25 and is
    // raised to 40.
    return QColor(0, 0, 0, qMax(alpha, 40));
}

} // namespace

QImage BurnRenderer::render(const QVector<BurnSegment>& burns, int fieldPixels, double lineWidthPx)
{
    fieldPixels = qBound(16, fieldPixels, 16384);
    const double scale = fieldPixels / 65536.0;
    qint64 maxX = 65535;
    qint64 minX = 0;
    for (const BurnSegment& s : burns) {
        maxX = std::max<qint64>(maxX, std::max(s.x0, s.x1));
        minX = std::min<qint64>(minX, std::min(s.x0, s.x1));
    }
    // With 420 field pixels and no burn outside, this is 420 + 1 = 421 columns.
    const int width = int(qBound<qint64>(fieldPixels, qint64((maxX - minX + 1) * scale) + 1, 32768));
    QImage image(width, fieldPixels, QImage::Format_RGB32);
    image.fill(Qt::white);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Comes before the scaling, so the shift is in pixels.
    painter.translate(-minX * scale, 0);
    painter.scale(scale, scale);
    // Divided by the scale because the painter multiplies it back.
    const double penWidth = lineWidthPx / scale;
    for (const BurnSegment& s : burns) {
        const QColor color = burnColor(s.shade);
        switch (s.kind) {
        case BurnSegment::Line: {
            QPen pen(color, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(pen);
            painter.drawLine(QLineF(s.x0, s.y0, s.x1, s.y1));
            break;
        }
        case BurnSegment::Dot:
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            // The width serves as radius here, so a dot is two line widths across.
            painter.drawEllipse(QPointF(s.x0, s.y0), penWidth, penWidth);
            break;
        case BurnSegment::Pixel:
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawRect(QRectF(s.x0 - penWidth / 2, s.y0 - penWidth / 2, penWidth, penWidth));
            break;
        }
    }
    painter.end();
    return image;
}

// Sets the error text only on failure; the pointer may be null.
bool BurnRenderer::save(const QVector<BurnSegment>& burns, int fieldPixels, const QString& path, QString* error)
{
    const QImage image = render(burns, fieldPixels);
    if (!image.save(path, "PNG")) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}
