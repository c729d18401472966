/*
 * Turns drawn bar code outlines into a picture and reads pictures back with ZXing. The result of
 * renderPaths can go straight into decode, which makes its own greyscale copy.
 */
#include "objects_barcodedecode.h"

#include <QPainter>

// Must stand before the include: it makes text() return UTF-8 in a std::string, which
// fromStdString expects.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace BarcodeDecode {

QString decode(const QImage& image, QString* format)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    // The view only points at grey's pixels, so grey must outlive it. The row stride is passed
    // because QImage may pad its lines.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                grey.bytesPerLine());
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return QString();
    if (format)
        *format = QString::fromStdString(ZXing::ToString(result.format()));
    return QString::fromStdString(result.text());
}

QImage renderPaths(const QList<QPainterPath>& paths, int longSide, int margin, bool invert)
{
    QPainterPath all;
    all.setFillRule(Qt::OddEvenFill);
    for (const QPainterPath& p : paths)
        all.addPath(p);
    const QRectF box = all.boundingRect();
    if (box.isEmpty())
        return QImage();
    // With the defaults a 400 x 200 box gives k = 2 and an 880 x 480 image.
    const double k = longSide / qMax(box.width(), box.height());
    QImage image(int(box.width() * k) + 2 * margin, int(box.height() * k) + 2 * margin,
                 QImage::Format_RGB32);
    const QColor paper = invert ? Qt::black : Qt::white;
    const QColor ink = invert ? Qt::white : Qt::black;
    image.fill(paper);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Points pass through these in reverse: box corner to the origin, scaling, then the margin.
    painter.translate(margin, margin);
    painter.scale(k, k);
    painter.translate(-box.topLeft());
    painter.fillPath(all, ink);
    return image;
}

} // namespace BarcodeDecode
