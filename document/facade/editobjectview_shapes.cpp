/*
 * Builds new objects sized as fractions of the field width and puts them into the document. A
 * creator obtains an object from the document, gives it properties and any outline, and passes it
 * to addCreated, which adds it, centres it if asked, repaints and records the undo step if asked.
 * Pictures are first loaded through the wait dialog by newImageObject, which returns null if the
 * file is not taken, so addCreated receives only loaded ones. The heart shape is imported from a
 * drawing instead.
 */
#include "document/facade/editobjectview.h"

#include <QApplication>
#include <QUrl>
#include <QtMath>

#include <cmath>

#include "app/services/globalcfg.h"
#include "app/widgets/waitdialog.h"
#include "document/model/document.h"
#include "document/facade/presetshapes.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjimage.h"
#include "objects/cobjvector.h"
#include "objects/selectbuffer.h"

// Creation of bar codes, images, the basic shapes and the preset shapes.
// Geometry is device mm around the field centre (Y up); W is the field width.

namespace {
constexpr int kBarcodeQr = 58;
constexpr int kBarcodeCode39 = 8;
constexpr int kFillOnly = 2;
constexpr char kHeartDrawing[] = ":/images/shucai/heart.plt";
// The window waits this long for an object's long step (a picture's decoding,
// a model's turning or drawing) before the wait dialog shows.
constexpr int kLongStepQuietMs = 50;

float fieldWidth()
{
    return float(GlobalCfg::getInstance()->m_nDevWidth);
}

QVariantMap imageMap(const QString& path, bool minRect, int dpi)
{
    QVariantMap map;
    map.insert(QStringLiteral("ImageFilePath"), path);
    map.insert(QStringLiteral("ImageFinalMode"), 1);
    map.insert(QStringLiteral("ImageThreshold"), -1);
    map.insert(QStringLiteral("ImageLight"), 0);
    map.insert(QStringLiteral("ImageContrast"), 100);
    map.insert(QStringLiteral("ImageInverse"), false);
    map.insert(QStringLiteral("ImageMinRect"), minRect);
    map.insert(QStringLiteral("ImageUserDpi"), true);
    map.insert(QStringLiteral("ImageUserDpiX"), dpi);
    map.insert(QStringLiteral("ImageUserDpiY"), dpi);
    map.insert(QStringLiteral("KeepAspectRatio"), true);
    return map;
}
}

void EditObjectView::addCreated(CObjBase* obj, bool centre, bool record)
{
    m_pDocument->addObjItem(obj);
    if (centre) {
        SelectBuffer* sel = m_pDocument->getSelectBuffer();
        float cx = 0, cy = 0;
        sel->GetCenterPos(cx, cy);
        // This moves whatever the select buffer holds, so it counts on addObjItem having made the
        // new object the selection. A centre at (12, -3) is moved by (-12, 3) to the field centre.
        sel->Offset(-cx, -cy);
        emit m_pDocument->selChanged();
    }
    updateShow();
    // createHandImage is the one caller here that asks for no undo step.
    if (!record)
        return;
    QVariantMap map;
    map.insert(QStringLiteral("CmdType"), 0); // OBJ_NEW
    map.insert(QStringLiteral("CommonObjList"),
               QVariantList{QVariant::fromValue<qint64>(qint64(reinterpret_cast<quintptr>(obj)))});
    // Taken after the centring, so the recorded position is the final one.
    map.insert(QStringLiteral("CommonObjOldPosList"), QVariantList{QVariant(obj->pos())});
    emit cmdObjSignal(map);
}

void EditObjectView::createBarcode(QString strText, int barcodeType)
{
    CObjBarCode* obj = m_pDocument->createObjBarCode();
    if (!obj)
        return;
    const float w = fieldWidth();
    QVariantMap map;
    map.insert(QStringLiteral("BarCodeType"), barcodeType);
    map.insert(QStringLiteral("BarCodeText"), strText);
    map.insert(QStringLiteral("FillMode"), kFillOnly);
    // A field 100 wide gives a code of 20 x 20.
    map.insert(QStringLiteral("ObjectWidth"), w * 0.2);
    map.insert(QStringLiteral("ObjectHeight"), w * 0.2);
    obj->setProperty(map, true);
    addCreated(obj, true, true);
}

void EditObjectView::createBarcode(QString strText)
{
    createBarcode(strText, kBarcodeQr);
}

void EditObjectView::createOneBarcode(QString strText)
{
    CObjBarCode* obj = m_pDocument->createObjBarCode();
    if (!obj)
        return;
    const float w = fieldWidth();
    QVariantMap map;
    map.insert(QStringLiteral("BarCodeType"), kBarcodeCode39);
    map.insert(QStringLiteral("BarCodeText"), strText);
    map.insert(QStringLiteral("FillMode"), kFillOnly);
    // Linear codes start twice as wide as high: 40 x 20 on a field 100 wide.
    map.insert(QStringLiteral("ObjectWidth"), w * 0.4);
    map.insert(QStringLiteral("ObjectHeight"), w * 0.2);
    obj->setProperty(map, true);
    addCreated(obj, true, true);
}

bool EditObjectView::createImage(QString strPath)
{
    // Cleared first, so that the reason of an earlier failure cannot be reported for this picture.
    GlobalCfg::setErrReason(QString());
    // 254 dpi makes 10 dots per millimetre.
    CObjImage* obj = newImageObject(m_pDocument, strPath, false, 254);
    if (!obj) {
        // The user chose this picture: say that it was refused, and why.
        emit devErrorChanged(DevFault::Program, DevFault::ImportFailed);
        return false;
    }
    addCreated(obj, false, true);
    return true;
}

void EditObjectView::createSourceImage(QString strPath)
{
    // Takes an absolute path as well as a file URL. A URL that is not local becomes an empty path.
    createImage(QUrl::fromUserInput(strPath).toLocalFile());
}

void EditObjectView::createHandImage(QString path)
{
    // A file that cannot be read gives no object: an image object without a
    // bitmap would have no size and nothing to mark.
    if (CObjImage* obj = newImageObject(m_pDocument, path, true, 400))
        addCreated(obj, false, false);
}

CObjImage* EditObjectView::newImageObject(Document* doc, const QString& path, bool minRect, int dpi)
{
    CObjImage* obj = doc->createObjImage();
    if (!obj)
        return nullptr;
    QVariantMap map = imageMap(path, minRect, dpi);
    QString reason;
    bool taken = false;
    // Decoded and drawn for the canvas in one step on the wait dialog's
    // worker (a large picture takes seconds): the object is in no scene yet
    // and nothing else holds it. Its own long steps run there at once.
    runLongStep([&] {
        // The step works on this function's locals by reference, so runLongStep must not return
        // before the step has ended.
        CObjImage::Sources sources = CObjImage::readSources(path, false);
        // Copied out now, because the next line moves from sources.
        reason = sources.reason;
        taken = obj->takeSources(path, std::move(sources));
        if (taken)
            obj->setProperty(map, true);
    });
    if (!taken) {
        GlobalCfg::setErrReason(reason);
        // The object has to leave the select buffer before it is deleted, or the buffer could be
        // left with a dangling pointer.
        doc->getSelectBuffer()->Remove(obj);
        delete obj;
        return nullptr;
    }
    return obj;
}

void EditObjectView::runLongStep(const std::function<void()>& step)
{
    WaitDialog::runQuietly(step, kLongStepQuietMs, QApplication::activeWindow());
}

void EditObjectView::createLine()
{
    CObjVector* obj = m_pDocument->createObjVector();
    if (!obj)
        return;
    const float w = fieldWidth();
    QVariantMap map = PresetShapes::vectorMap();
    obj->setProperty(map, true);
    // On a field 100 wide the line runs from -15 to 15 through the centre, so addCreated need not
    // centre it.
    obj->AppendLine(-0.15f * w, 0, 0.15f * w, 0);
    addCreated(obj, false, true);
}

void EditObjectView::createRect()
{
    CObjVector* obj = m_pDocument->createObjVector();
    if (!obj)
        return;
    const float w = fieldWidth();
    QVariantMap map = PresetShapes::vectorMap();
    obj->setProperty(map, true);
    obj->AppendRectangle(0.3f * w, 0.3f * w, 0, 0);
    addCreated(obj, false, true);
}

void EditObjectView::createRound()
{
    CObjVector* obj = m_pDocument->createObjVector();
    if (!obj)
        return;
    const float w = fieldWidth();
    QVariantMap map = PresetShapes::vectorMap();
    obj->setProperty(map, true);
    obj->AppendCircle(0, 0, 0.15f * w);
    addCreated(obj, false, true);
}

void EditObjectView::createPolygon(QString name)
{
    const double w = fieldWidth();
    QPolygonF poly;
    if (name == QLatin1String("graph4")) {
        // Diagonals of 0.3 W: circumradius = diagonal / (2 sin 72) / golden ratio.
        poly = PresetShapes::regular(5, 0.3 * w / 1.1755705045849463 / 1.618033988749895);
    } else if (name == QLatin1String("graph5")) {
        // A regular hexagon's side equals its circumradius, so the divisor is 1 up to rounding: a
        // field 100 wide gives 30.
        poly = PresetShapes::regular(6, 0.3 * w / 0.9999999999999999);
    } else if (name == QLatin1String("graph6")) {
        const double h = 0.15 * w;
        poly << QPointF(-h, -h) << QPointF(h, -h) << QPointF(0, h);
        // The first point is repeated at the end to close the outline, here and in the other
        // shapes listed point by point.
        poly << poly.first();
    } else if (name == QLatin1String("graph7")) {
        const double s = 0.3 * w;
        // The tangent of 45 degrees is 1, so t equals s and the triangle has two equal legs. On a
        // field 100 wide they are 30 long, with the right angle at (-15, -15).
        const double t = std::tan(45.0 * M_PI / 180.0) * s;
        poly << QPointF(-t / 2, -s / 2) << QPointF(-t / 2, s / 2) << QPointF(t / 2, -s / 2);
        poly << poly.first();
    } else if (name == QLatin1String("graph8")) {
        const double h = 0.15 * w;
        // On a field 100 wide this is a trapezoid 30 wide at the bottom, 20 at the top and 30
        // high.
        poly << QPointF(-h, -h) << QPointF(h, -h) << QPointF(0.1 * w, h) << QPointF(-0.1 * w, h);
        poly << poly.first();
    } else if (name == QLatin1String("graph9")) {
        // The import takes care of the heart, so this case leaves before an object is created
        // below.
        importVectorFile(QString::fromLatin1(kHeartDrawing), false);
        return;
    } else if (name == QLatin1String("graph10")) {
        const double r1 = 0.15 * w;
        const double r2 = 0.382 * r1;
        // Tips and notches alternate, starting with the tip at 90 degrees and each notch 36
        // degrees after its tip. A field 100 wide gives radii of 15 and 5.73; the ratio 0.382 lets
        // the edges of the star line up as in a pentagram.
        for (int k = 0; k < 5; ++k) {
            const double a = (90.0 + k * 72.0) * M_PI / 180.0;
            const double b = a + 36.0 * M_PI / 180.0;
            poly << QPointF(r1 * std::cos(a), r1 * std::sin(a));
            poly << QPointF(r2 * std::cos(b), r2 * std::sin(b));
        }
        poly << poly.first();
    } else {
        return;
    }
    // Created only once the outline is known, so an unknown name leaves no empty object in the
    // document.
    CObjVector* obj = m_pDocument->createObjVector();
    if (!obj)
        return;
    QVariantMap map = PresetShapes::vectorMap();
    obj->setProperty(map, true);
    obj->AppendPolygon(poly);
    // Centring matters for shapes that are uneven about the origin: on a field 100 wide the star
    // reaches from about -12.1 to 15 in height.
    addCreated(obj, true, true);
}
