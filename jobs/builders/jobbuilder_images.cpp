// The document rendered to grey images: outlines of the outline-marked
// objects as one combined image object, or everything for a raster job.
#include "jobbuilder.h"

#include <QDebug>
#include <QGraphicsItem>
#include <QPainter>
#include <QTransform>

#include <cmath>

#include "import/image/qimageapi.h"
#include "objects/cobjbase.h"
#include "objects/cobjimageoutline.h"
#include "objects/objkeys.h"

namespace {

// Resolution of the whole-document rendering.
constexpr int kAllObjDpi = 254;
// Blank pixels around the content of a rendered image.
constexpr int kMarginPixels = 8;
// Pen-map key that makes a pen the combined image's pen.
constexpr char kPenMaterialKey[] = "material";

// Drawn as outlines into the combined image instead of as vectors.
bool isOutlineMarked(CObjBase* obj)
{
    // Serial numbers, dates, times and images never qualify, so combineOutlinePathToImg passes
    // them through as separate items.
    const int type = obj->getType();
    if (type != CObjBase::TYPE_VECTOR && type != CObjBase::TYPE_RECT && type != CObjBase::TYPE_TEXT
        && type != CObjBase::TYPE_BARCODE)
        return false;
    // The mode is compared as a whole value, so a mode that merely contains the outline bit does
    // not count.
    const int mode = obj->getProperty().value(ObjKey::FillMode).toInt();
    return mode == 1 || mode == 3;
}

// The content rectangle grown by the margin, and the pixel size at dpi.
struct RenderFrame
{
    QRectF rect;    // virtual units
    QSize size;     // pixels
    double sx = 0;  // pixels per virtual unit
    double sy = 0;
};

// The margin is added in whole virtual units, before the pixel size is computed. At 254 dpi and
// 0.03 mm per unit a pixel is 3.33 units, g is 3, and each side grows by 24 units.
RenderFrame renderFrame(const QRectF& content, int dpi, float mmPerVirX, float mmPerVirY)
{
    RenderFrame fr;
    // Virtual units per pixel, truncated.
    const int g = int(25.4 / (dpi * mmPerVirX));
    fr.rect = QRectF(content.x() - kMarginPixels * g, content.y() - kMarginPixels * g,
                     content.width() + 2 * kMarginPixels * g, content.height() + 2 * kMarginPixels * g);
    // Rounded up so that a partly covered last pixel is kept: 30.05 mm at 254 dpi is 300.5 pixels
    // and becomes 301. The cast to float can absorb a tiny excess from the double arithmetic that
    // would otherwise add a pixel.
    const int w = int(std::ceil(float(dpi * fr.rect.width() * mmPerVirX / 25.4)));
    const int h = int(std::ceil(float(dpi * fr.rect.height() * mmPerVirY / 25.4)));
    fr.size = QSize(w, h);
    fr.sx = mmPerVirX * dpi / 25.4;
    fr.sy = mmPerVirY * dpi / 25.4;
    return fr;
}

// Item-relative virtual units to image pixels for an item whose origin is at
// origin (scene units).
QTransform toImage(const QPointF& origin, const RenderFrame& fr, float virPerRealX, float virPerRealY)
{
    // The shift acts first, then the scale. With the origin at 500, the frame at 476 and 0.3
    // pixels per unit, a local x of 10 becomes 34 and then 10.2.
    QTransform t;
    t.scale(fr.sx, fr.sy);
    t.translate(origin.x() * virPerRealX - fr.rect.x(), origin.y() * virPerRealY - fr.rect.y());
    return t;
}

// The paths are mapped instead of the painter, so the pen width stays in image pixels and does not
// scale with the document.
void drawPathList(QPainter& painter, const QVariantMap& data, const QTransform& t)
{
    const auto* paths = static_cast<const QList<QPainterPath>*>(data.value(DataKey::DataAll).value<void*>());
    if (!paths)
        return;
    for (const QPainterPath& p : *paths)
        painter.drawPath(t.map(p));
}

} // namespace

// Splits the mark items into those passed through unchanged and those drawn into one image, which
// is appended last. The originals of the drawn objects are left out of the result, so they are not
// marked a second time as vectors.
QList<QGraphicsItem*> JobBuilder::combineOutlinePathToImg(int dpi)
{
    QList<QGraphicsItem*> out;
    QList<CObjBase*> combine;
    for (QGraphicsItem* item : m_snap.markItems()) {
        // Items that are not a CObjBase give null here and are passed through.
        CObjBase* obj = dynamic_cast<CObjBase*>(item);
        if (obj && isOutlineMarked(obj))
            combine.append(obj);
        else
            out.append(item);
    }
    if (combine.isEmpty() || dpi <= 0)
        return out;

    const float virPerRealX = m_snap.virWidth / m_snap.realWidth;
    const float virPerRealY = m_snap.virHeight / m_snap.realHeight;
    QList<QGraphicsItem*> combineItems;
    for (CObjBase* obj : qAsConst(combine))
        combineItems.append(obj);
    // The extent is measured over the objects to be drawn, so the image is no larger than their
    // content plus the margin.
    const QRectF content = calcSelectSizeByMarkData(combineItems);
    qDebug() << "combineOutlinePathToImg rect" << content;
    if (content.width() <= 0 || content.height() <= 0)
        return out;

    const RenderFrame fr = renderFrame(content, dpi, m_snap.devWidth / m_snap.virWidth, m_snap.devHeight / m_snap.virHeight);
    // Painted in RGB and kept as 8-bit grey: black outlines on white.
    QImage canvas(fr.size, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the background has to be painted first.
    canvas.fill(Qt::white);
    {
        // The inner scope ends the painter before the canvas is converted.
        QPainter painter(&canvas);
        QPen pen(Qt::black);
        // Width 0 is Qt's cosmetic pen: one pixel wide whatever the resolution.
        pen.setWidth(0);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::BevelJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        for (CObjBase* obj : qAsConst(combine)) {
            const QVariantMap data = obj->getAllData();
            if (data.value(DataKey::DataFillType).toString() == QLatin1String(DataKey::TypePainterPathList))
                drawPathList(painter, data, toImage(obj->pos(), fr, virPerRealX, virPerRealY));
        }
    }

    // The first object's pen, unless a pen map names a material.
    int pen = combine.first()->m_nPenNumber;
    // The first match in object order wins. The range test must come before the array access,
    // because an object's pen number may lie outside the pen table.
    for (CObjBase* obj : qAsConst(combine)) {
        const int p = obj->m_nPenNumber;
        if (p >= 0 && p < JobSnapshot::PEN_COUNT && m_snap.pens[p].value(kPenMaterialKey).toInt() > 0) {
            pen = p;
            break;
        }
    }

    // The builder owns the combined image, so a pointer handed out by an earlier call is invalid
    // from here on. The early returns above leave the previous image in place.
    delete m_pCombineImage;
    auto* img = new CObjImageOutline();
    // Gives the object the image type, on which the job builders choose their image branch.
    img->setType(CObjBase::TYPE_IMAGE);
    img->setDevSize(m_snap.devWidth, m_snap.devHeight);
    img->setRealSize(m_snap.realWidth, m_snap.realHeight);
    img->setVirSize(m_snap.virWidth, m_snap.virHeight);
    img->setUseType(m_snap.useType);
    // Negative pen numbers fall back to pen 0.
    img->m_nPenNumber = pen < 1 ? 0 : pen;
    img->m_imgOutline = canvas.convertToFormat(QImage::Format_Grayscale8);
    img->m_rectOutline = fr.rect;
    // Millimetres per pixel; 254 dpi gives 0.1.
    img->m_fByteScal = float(25.4 / dpi);
    img->setVisible(false);
    // The frame is in virtual units while item positions are in scene units, hence the inverse of
    // virPerReal.
    img->setPos(fr.rect.x() * m_snap.realWidth / m_snap.virWidth, fr.rect.y() * m_snap.realHeight / m_snap.virHeight);
    m_pCombineImage = img;
    qDebug() << "allPathRect2" << fr.rect << img->pos() << fr.rect.width() * m_snap.realWidth / m_snap.virWidth
             << fr.rect.height() * m_snap.realHeight / m_snap.virHeight;
    out.append(img);
    return out;
}

// Draws paths and pictures of the mark objects into one canvas at a fixed resolution. On success
// rect receives the frame including its margin, in virtual units, so the caller can place the
// image; on false neither output is touched.
bool JobBuilder::combineAllObjToImg(QImage& image, QRectF& rect)
{
    const float virPerRealX = m_snap.virWidth / m_snap.realWidth;
    const float virPerRealY = m_snap.virHeight / m_snap.realHeight;
    const QList<CObjBase*> objs = m_snap.markObjects();
    const QRectF content = calcSelectSizeByMarkData(m_snap.sceneItems);
    qDebug() << "combineAllObjToImg rect" << content;
    if (content.width() <= 0 || content.height() <= 0)
        return false;

    const RenderFrame fr = renderFrame(content, kAllObjDpi, m_snap.devWidth / m_snap.virWidth, m_snap.devHeight / m_snap.virHeight);
    QImage canvas(fr.size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The painter keeps its defaults, a black pen and no brush, so closed paths are drawn as
        // outlines and not filled.
        QPainter painter(&canvas);
        for (CObjBase* obj : objs) {
            const QVariantMap data = obj->getAllData();
            const QString kind = data.value(DataKey::DataFillType).toString();
            if (kind == QLatin1String(DataKey::TypePainterPathList)) {
                drawPathList(painter, data, toImage(obj->pos(), fr, virPerRealX, virPerRealY));
            } else if (kind == QLatin1String(DataKey::TypeImage)) {
                const float s = data.value(DataKey::ImageByteScal).toFloat();
                // The DataImgVirtualAlpha picture takes precedence, and the DataFill image is used
                // when that entry is missing.
                const QImage* pic = static_cast<const QImage*>(data.value(DataKey::DataImgVirtualAlpha).value<void*>());
                if (!pic)
                    pic = static_cast<const QImage*>(data.value(DataKey::DataFill).value<void*>());
                if (!pic || pic->isNull())
                    continue;
                // Pixels become millimetres through s and then virtual units. At 0.1 mm per pixel
                // and 100 units per millimetre, 200 pixels cover 2000 units.
                const QRectF local(0, 0, pic->width() * s * m_snap.virWidth / m_snap.devWidth,
                                   pic->height() * s * m_snap.virHeight / m_snap.devHeight);
                // A picture is anchored at the top left of its scene bounding rectangle, whereas
                // paths are relative to the object's position.
                const QTransform t = toImage(obj->sceneBoundingRect().topLeft(), fr, virPerRealX, virPerRealY);
                painter.drawImage(t.mapRect(local), *pic);
            }
        }
    }
    rect = fr.rect;
    image = QImageAPI::black(canvas.convertToFormat(QImage::Format_Grayscale8), false);
    return true;
}
