// Marking side of the image object: the raster handed to the job builders,
// rendered from the grey source at the image's own DPI, and the one-rectangle
// outline and size previews.
#include "cobjimage.h"

#include <QDebug>
#include <QPainter>

#include <cmath>

#include "import/image/qimageapi.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

namespace {

// Takes colour from grey and opacity from the alpha image. The result has the alpha image's size:
// a grey of another size is stretched to it by nearest neighbour, so the two can be read at the
// same x and y.
QImage alphaComposite(const QImage& grey, const QImage& alpha)
{
    // Both go to ARGB32 first, since the loop reads their scan lines as QRgb.
    QImage colour = grey.convertToFormat(QImage::Format_ARGB32);
    const QImage a = alpha.convertToFormat(QImage::Format_ARGB32);
    if (colour.size() != a.size())
        colour = colour.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage out(a.size(), QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        const QRgb* c = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        const QRgb* s = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            d[x] = qRgba(qRed(c[x]), qGreen(c[x]), qBlue(c[x]), qAlpha(s[x]));
    }
    return out;
}

// Pixels of a raster of w x h mm at dpi, as QImage::scaled is asked for them.
QSize scaledGrid(double dpi, double w, double h)
{
    // Truncates rather than rounds: 10 mm at 300 dpi is 118.11 and gives 118 pixels. The job's
    // raster and markPixelGrid() both size through here, so they agree to the pixel.
    return QSize(int(dpi * w / 25.4), int(dpi * h / 25.4));
}

} // namespace

// Has to follow the same steps as getAllData(): relief dots first, then the bounding box for a
// rotated picture, else the plain size. A change to the sizing there has to be made here too.
QSize CObjImage::markPixelGrid()
{
    const float rRX = GetDev2ScreenRealRatioX();
    const float rRY = GetDev2ScreenRealRatioY();
    // The display image has one pixel per scene unit, so dividing by units per millimetre gives
    // the size before rotation.
    const double widthMm = m_imgShow.width() / rRX;
    const double heightMm = m_imgShow.height() / rRY;
    // Dots are rounded to the nearest, unlike the DPI sizes: 20 mm at a pitch of 0.05 mm gives 400
    // dots.
    if (m_n3DType == KindValue::Image3DTypeRelief)
        return QSize(int(std::lround(widthMm / m_d3DDotPitch)), int(std::lround(heightMm / m_d3DDotPitch)));
    const double dpi = m_nImageUserDpiX;
    if (m_fRotate != 0) {
        // The rotated picture is scaled to its bounding box at the end.
        NM_RECT box;
        GetBoundingBox(box);
        return scaledGrid(dpi, box.fRight - box.fLeft, box.fTop - box.fBottom);
    }
    return scaledGrid(dpi, widthMm, heightMm);
}

QImage CObjImage::reliefImage() const
{
    // The stored source, not the file again: a document opened on another
    // machine marks the same relief.
    return m_imgGray.isNull() ? m_imgRaw : m_imgGray;
}

// Renders from the grey source on each call: scale to the marking DPI, rotate, apply the effect,
// fit to the bounding box, then add the alpha. The map carries the addresses of m_imgMark and
// m_imgMarkAlpha, not copies, so the object must outlive its use, and the next call, also one made
// through outlineRect(), replaces what an earlier map points to.
QVariantMap CObjImage::getAllData()
{
    const float rRX = GetDev2ScreenRealRatioX();
    const float rRY = GetDev2ScreenRealRatioY();
    double widthMm = m_imgShow.width() / rRX;
    const double heightMm = m_imgShow.height() / rRY;

    if (m_n3DType == KindValue::Image3DTypeRelief) {
        // A relief bypasses the effect modes, the DPI and the rotation steps below: its grey
        // levels are the heights, one pixel per dot.
        m_imgMark = reliefImage();
        const QSize dots = markPixelGrid();
        const int dotsX = dots.width();
        const int dotsY = dots.height();
        qDebug() << "DEF_3D_TYPE_RILIEVO_HEIGHT_IMG" << m_imgMark.width() << m_imgMark.height() << dotsX << dotsY;
        m_imgMark = m_imgMark.scaled(dotsX, dotsY, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (m_b3DAntiMark && !m_imgMark.isNull()) {
            // With a palette it is enough to invert the table, and the pixel indices stay. The top
            // byte, alpha, is kept: 0xFF202020 becomes 0xFFDFDFDF.
            if (m_imgMark.format() == QImage::Format_Indexed8) {
                QVector<QRgb> table = m_imgMark.colorTable();
                for (QRgb& c : table)
                    c = (c & 0xFF000000) | (~c & 0x00FFFFFF);
                m_imgMark.setColorTable(table);
            } else {
                QImage inv(m_imgMark.size(), QImage::Format_ARGB32);
                const QImage src = m_imgMark.convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < inv.height(); ++y) {
                    const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
                    QRgb* d = reinterpret_cast<QRgb*>(inv.scanLine(y));
                    for (int x = 0; x < inv.width(); ++x) {
                        // The red channel stands for the grey level: 200 becomes 55. qRgb() makes
                        // the pixel opaque, so any transparency of the source ends here.
                        const int v = 255 - qRed(s[x]);
                        d[x] = qRgb(v, v, v);
                    }
                }
                m_imgMark = inv;
            }
        }
        // This map has no ImageByteScal, which is why outlineRect() measures a relief by its
        // bounding box.
        QVariantMap map = baseDataMap();
        map.insert(DataKey::DataFill, dataPtr(&m_imgMark));
        map.insert(DataKey::DataFillType, QString(DataKey::TypeImage));
        map.insert(DataKey::ImageFinalMode, m_nImageFinalMode);
        return map;
    }

    // One DPI for both axes: the X one.
    const double dpi = m_nImageUserDpiX;
    const QSize px = scaledGrid(dpi, widthMm, heightMm);
    // Nearest neighbour brings in no grey levels that the source lacks. Scaling comes before the
    // effect, so that the effect works on marking pixels.
    QImage grey = m_imgGray.scaled(px, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage raw;
    if (m_bHasAlpha)
        raw = m_imgRaw.scaled(px, Qt::IgnoreAspectRatio, Qt::FastTransformation);

    const bool rotated = m_fRotate != 0;
    if (rotated) {
        // Only the rotation of the edit transform shows: an image transform
        // drops the translation.
        const QImage turned = grey.transformed(m_transform, Qt::FastTransformation);
        // Rotation leaves corners that the picture does not cover; they show this fill, black for
        // an inverted image and white otherwise.
        QImage canvas(turned.size(), QImage::Format_RGB32);
        canvas.fill(m_bImageInverse ? Qt::black : Qt::white);
        {
            // The inner block ends the painter before the canvas is read back as 8-bit grey.
            QPainter painter(&canvas);
            painter.drawImage(0, 0, turned);
        }
        grey = canvas.convertToFormat(QImage::Format_Grayscale8);
        if (m_bHasAlpha) {
            // Same size and same transform as the grey image, so both still match pixel for pixel.
            const QImage turnedRaw = raw.transformed(m_transform, Qt::FastTransformation);
            QImage rawCanvas(turnedRaw.size(), QImage::Format_ARGB32);
            // Fully transparent, so the uncovered corners do not count as picture.
            rawCanvas.fill(QColor(255, 255, 255, 0));
            QPainter painter(&rawCanvas);
            painter.drawImage(0, 0, turnedRaw);
            painter.end();
            raw = rawCanvas;
        }
    }
    if (m_bHasAlpha)
        syncRawImageTransparentToGrayImage(raw, grey);

    const QImage effect = applyEffect(grey, true);
    // A mode outside 1..6 gives null and leaves m_imgMark as it was.
    if (!effect.isNull())
        m_imgMark = effect;

    if (rotated) {
        NM_RECT box;
        GetBoundingBox(box);
        const double bw = box.fRight - box.fLeft;
        const double bh = box.fTop - box.fBottom;
        // The millimetres now come from the bounding box, so the pixels must too; widthMm follows
        // below to keep the scale right.
        const QSize boxPx = scaledGrid(dpi, bw, bh);
        m_imgMark = m_imgMark.scaled(boxPx, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (m_bHasAlpha)
            raw = raw.scaled(boxPx, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        widthMm = bw;
    }

    m_imgMarkAlpha = m_bHasAlpha ? alphaComposite(m_imgMark, raw) : m_imgMark.copy();

    QVariantMap map = baseDataMap();
    map.insert(DataKey::DataFill, dataPtr(&m_imgMark));
    map.insert(DataKey::DataImgVirtualAlpha, dataPtr(&m_imgMarkAlpha));
    map.insert(DataKey::DataFillType, QString(DataKey::TypeImage));
    map.insert(DataKey::ImageFinalMode, m_nImageFinalMode);
    // Worked out from the pixels really there, not from the DPI: 10 mm over 118 pixels gives
    // 0.0847, so the truncated raster still spans the full width. An empty raster gives 0 instead
    // of a division by zero.
    map.insert(DataKey::ImageByteScal, m_imgMark.width() > 0 ? float(widthMm / m_imgMark.width()) : 0.0f);
    return map;
}

// Leaves one rectangle in m_listMarkPath, at the origin and in virtual units. The argument is not
// used, so outline and size previews get the same one.
void CObjImage::outlineRect(bool)
{
    double w = 0, h = 0;
    if (m_n3DType == KindValue::Image3DTypeRelief) {
        NM_RECT box;
        GetBoundingBox(box);
        w = box.fRight - box.fLeft;
        h = box.fTop - box.fBottom;
    } else {
        // Builds the whole marking raster to get its size, rotation included; this costs a full
        // render and overwrites m_imgMark. The one scale, taken from the width, serves for both
        // sides.
        const QVariantMap data = getAllData();
        const float scal = data.value(DataKey::ImageByteScal).toFloat();
        const QImage* img = static_cast<const QImage*>(data.value(DataKey::DataFill).value<void*>());
        if (img) {
            w = double(scal) * img->width();
            h = double(scal) * img->height();
        }
    }
    m_listMarkPath.clear();
    QPainterPath rect;
    rect.addRect(QRectF(0, 0, w * GetDev2ScreenVirRatioX(), h * GetDev2ScreenVirRatioY()));
    m_listMarkPath.append(rect);
}

QVariantMap CObjImage::getAllOutLineData()
{
    // The map points at m_listMarkPath, which the next outline or size call clears and fills
    // again.
    QVariantMap map = baseDataMap();
    m_listMarkPath.clear();
    outlineRect(false);
    map.insert(DataKey::DataFillType, QString(DataKey::TypePainterPathList));
    map.insert(DataKey::DataAll, dataPtr(&m_listMarkPath));
    return map;
}

QVariantMap CObjImage::getAllSizeData()
{
    QVariantMap map = baseDataMap();
    m_listMarkPath.clear();
    outlineRect(true);
    map.insert(DataKey::DataFillType, QString(DataKey::TypePainterPathList));
    map.insert(DataKey::DataAll, dataPtr(&m_listMarkPath));
    return map;
}
