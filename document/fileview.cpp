/*
 * Creates preset objects in a document, edits its current selection and steers its view. A creator
 * asks the document for an object, which may come back null, gives it a property map and hands it
 * over with addObjItem. Moves, turns and resizes go through the document's SelectBuffer, so they
 * act on what is selected at that moment. updateShow() is the shared repaint step, and the
 * document's own change signal is passed on as showUpdate. The document is borrowed and must
 * outlive this object.
 */
#include "document/fileview.h"

#include <QGraphicsScene>
#include <QUrl>

#include <cmath>

#include "app/globalcfg.h"
#include "document/document.h"
#include "document/mygraphicsscene.h"
#include "document/mygraphicsview.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjimage.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/selectbuffer.h"

namespace {
constexpr double kFixedField = 100.0; // mm: the defaults of a 100 mm field
constexpr float kKeepInsideMm = 5.0f;
constexpr int kVectorRectSize = 20;
constexpr int kRefTopLeft = 1;
constexpr double kPi = 3.14159265358979323846;

QVariantMap vectorMap()
{
    QVariantMap map;
    map.insert(QStringLiteral("FillMode"), 1);
    map.insert(QStringLiteral("FillType"), 1);
    map.insert(QStringLiteral("VectorRectWidth"), kVectorRectSize);
    map.insert(QStringLiteral("VectorRectHeight"), kVectorRectSize);
    return map;
}

// Angles run counter-clockwise: for n = 6 the vertices lie at 90, 150, 210 degrees and so on. The
// first vertex is repeated to close the outline, so n must be at least 1.
QPolygonF regular(int n, double r)
{
    QPolygonF poly;
    for (int k = 0; k < n; ++k) {
        const double a = (90.0 + k * 360.0 / n) * kPi / 180.0;
        poly << QPointF(r * std::cos(a), r * std::sin(a));
    }
    poly << poly.first();
    return poly;
}
}

// No QObject parent is set, so whoever creates the facade also deletes it.
FileView::FileView(Document* doc)
    : QObject(nullptr)
    , m_pDocument(doc)
{
    connect(doc, &Document::changed, this, &FileView::changed);
}

void FileView::changed(QList<QRectF>)
{
    emit showUpdate();
}

void FileView::updateShow()
{
    if (MyGraphicsView* view = m_pDocument->getView())
        view->viewport()->update();
    m_pDocument->update();
}

void FileView::scale(float f)
{
    m_pDocument->getSelectBuffer()->Scale(0, f, f, false, false, nullptr);
    updateShow();
}

// A mirror is a scale by -1 on one axis: flag 0 gives (-1, 1) and swaps left and right, any other
// value gives (1, -1) and swaps top and bottom.
void FileView::mirror(int flag)
{
    m_pDocument->getSelectBuffer()->Scale(0, flag == 0 ? -1.0f : 1.0f, flag == 0 ? 1.0f : -1.0f, false,
                                          false, nullptr);
    updateShow();
}

void FileView::rotate(float angle)
{
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    float cx = 0, cy = 0;
    sel->GetCenterPos(cx, cy);
    sel->Rotate(angle, cx, cy);
    updateShow();
}

// Moves by the negated centre, so a selection at (12, -5) shifts by (-12, 5). The move goes
// through offset() and is subject to its bound.
void FileView::center()
{
    float cx = 0, cy = 0;
    m_pDocument->getSelectBuffer()->GetCenterPos(cx, cy);
    offset(-cx, -cy);
}

// Tests the box where it would land before anything moves, so a refused move changes nothing. In a
// 100 mm field the half size is 50: a box landing at 47..60 starts beyond 45 and is refused, one
// at 40..60 is accepted.
void FileView::offset(float dx, float dy)
{
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    NM_RECT b;
    sel->GetBoundingBox(b);
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    const int w2 = cfg->m_nDevWidth / 2;
    const int h2 = cfg->m_nDevHeight / 2;
    const float l = b.fLeft + dx;
    const float r = b.fRight + dx;
    const float t = b.fTop + dy;
    const float bo = b.fBottom + dy;
    // Needed for small objects: a box at 46..49 lies wholly in a field ending at 50, yet the edge
    // test alone would refuse it because its left edge is past 45.
    const bool inside = l >= -w2 && r <= w2 && t <= h2 && bo >= -h2;
    if (!inside
        && (l > w2 - kKeepInsideMm || r < kKeepInsideMm - w2 || t < kKeepInsideMm - h2
            || bo > h2 - kKeepInsideMm))
        return;
    sel->Offset(dx, dy);
    updateShow();
}

void FileView::setOffset(float dx, float dy)
{
    offset(dx, dy);
}

// Both old sizes are read before SetWidth can change them. With 20 x 10 and a new width of 40, the
// height becomes 40 / 20 * 10 = 20. A zero size has no ratio and would be divided by, so then only
// the width is set.
void FileView::setObjectsWidth(float width, bool keepRatio)
{
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    const float w0 = sel->GetWidth();
    const float h0 = sel->GetHeight();
    sel->SetWidth(width, kRefTopLeft);
    if (keepRatio && w0 != 0 && h0 != 0)
        sel->SetHeight(width / w0 * h0, kRefTopLeft);
    updateShow();
}

void FileView::setObjectsHeight(float height, bool keepRatio)
{
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    const float w0 = sel->GetWidth();
    const float h0 = sel->GetHeight();
    if (keepRatio && w0 != 0 && h0 != 0)
        sel->SetWidth(height / h0 * w0, kRefTopLeft);
    sel->SetHeight(height, kRefTopLeft);
    updateShow();
}

float FileView::getObjectsWidth()
{
    return m_pDocument->getSelectBuffer()->GetWidth();
}

float FileView::getObjectsHeight()
{
    return m_pDocument->getSelectBuffer()->GetHeight();
}

void FileView::getObjectsPosSize(float& x, float& y, float& w, float& h)
{
    m_pDocument->getSelectBuffer()->GetObjectsPosSize(x, y, w, h);
}

// Centring and shrinking work on the selection after addObjItem, so they rely on the new text
// being what is selected then.
void FileView::createText(QString strText)
{
    CObjText* obj = m_pDocument->createObjText();
    if (!obj)
        return;
    QVariantMap map;
    map.insert(QStringLiteral("FillMode"), 1);
    map.insert(QStringLiteral("FillType"), 1);
    map.insert(QStringLiteral("FillPadding"), 0);
    map.insert(QStringLiteral("FillSpace"), 0.1);
    map.insert(QStringLiteral("FillAngle"), 0);
    map.insert(QStringLiteral("TextFontName"), QStringLiteral("Arial"));
    map.insert(QStringLiteral("TextLetterSpacing"), 0);
    map.insert(QStringLiteral("TextLineSpacing"), 0);
    map.insert(QStringLiteral("TextFontHeight"), 10);
    map.insert(QStringLiteral("Text"), strText);
    obj->setProperty(map, true);
    m_pDocument->addObjItem(obj);
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    float cx = 0, cy = 0;
    sel->GetCenterPos(cx, cy);
    sel->Offset(-cx, -cy);
    // Shrink a text larger than the field to 90 % of it, about its centre.
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    const float fw = float(cfg->m_nDevWidth);
    const float fh = float(cfg->m_nDevHeight);
    // In a 100 mm field a text of 300 x 20 gets k = 0.9 * 100 / 300 = 0.3 and ends as 90 x 6.
    if (sel->GetWidth() > fw) {
        const float k = 0.9f * fw / sel->GetWidth();
        sel->Scale(0, k, k, false, false, nullptr);
    }
    // Reads the height after the first shrink, so a text too large both ways is reduced only as
    // far as still needed.
    if (sel->GetHeight() > fh) {
        const float k = 0.9f * fh / sel->GetHeight();
        sel->Scale(0, k, k, false, false, nullptr);
    }
    updateShow();
}

// Both public bar code creators end here and differ only in the type number. center() acts on the
// selection, so the new object has to be selected by then.
void FileView::createBarcodeOf(const QString& text, int type)
{
    CObjBarCode* obj = m_pDocument->createObjBarCode();
    if (!obj)
        return;
    QVariantMap map;
    map.insert(QStringLiteral("BarCodeType"), type);
    map.insert(QStringLiteral("BarCodeText"), text);
    map.insert(QStringLiteral("FillMode"), 2);
    obj->setProperty(map, true);
    m_pDocument->addObjItem(obj);
    center();
    updateShow();
}

void FileView::createBarcode(QString strText)
{
    createBarcodeOf(strText, 58);
}

void FileView::createOneBarcode(QString strText)
{
    createBarcodeOf(strText, 8);
}

void FileView::createImage(QString strPath)
{
    CObjImage* obj = m_pDocument->createObjImage();
    if (!obj)
        return;
    obj->LoadImageFile(strPath.toUtf8().constData(), 0);
    QVariantMap map;
    map.insert(QStringLiteral("ImageFilePath"), strPath);
    map.insert(QStringLiteral("ImageFinalMode"), 1);
    map.insert(QStringLiteral("ImageThreshold"), -1);
    map.insert(QStringLiteral("ImageLight"), 0);
    map.insert(QStringLiteral("ImageContrast"), 100);
    map.insert(QStringLiteral("ImageInverse"), false);
    map.insert(QStringLiteral("ImageMinRect"), false);
    map.insert(QStringLiteral("ImageUserDpi"), true);
    // 254 dpi is 10 pixels per mm, so 300 pixels come to 30 mm.
    map.insert(QStringLiteral("ImageUserDpiX"), 254);
    map.insert(QStringLiteral("ImageUserDpiY"), 254);
    map.insert(QStringLiteral("KeepAspectRatio"), true);
    obj->setProperty(map, true);
    m_pDocument->addObjItem(obj);
    updateShow();
}

void FileView::createSourceImage(QString strPath)
{
    createImage(QUrl::fromUserInput(strPath).toLocalFile());
}

void FileView::createLine()
{
    if (CObjVector* obj = m_pDocument->createObjVector()) {
        QVariantMap map = vectorMap();
        obj->setProperty(map, true);
        obj->AppendLine(-15, 0, 15, 0);
        m_pDocument->addObjItem(obj);
        updateShow();
    }
}

void FileView::createRect()
{
    if (CObjVector* obj = m_pDocument->createObjVector()) {
        QVariantMap map = vectorMap();
        obj->setProperty(map, true);
        obj->AppendRectangle(30, 30, 0, 0);
        m_pDocument->addObjItem(obj);
        updateShow();
    }
}

void FileView::createRound()
{
    if (CObjVector* obj = m_pDocument->createObjVector()) {
        QVariantMap map = vectorMap();
        obj->setProperty(map, true);
        obj->AppendCircle(0, 0, 15);
        m_pDocument->addObjItem(obj);
        updateShow();
    }
}

void FileView::addVector(const QPolygonF& poly, bool)
{
    if (CObjVector* obj = m_pDocument->createObjVector()) {
        QVariantMap map = vectorMap();
        obj->setProperty(map, true);
        obj->AppendPolygon(poly);
        m_pDocument->addObjItem(obj);
        updateShow();
    }
}

void FileView::createPolygon5()
{
    createPolygon(QStringLiteral("graph4"));
}

void FileView::createPolygon6()
{
    createPolygon(QStringLiteral("graph5"));
}

void FileView::createPolygon(QString name)
{
    const double w = kFixedField;
    QPolygonF poly;
    if (name == QLatin1String("graph4")) {
        // Side over radius is 2 sin 36 = 1.1756 and diagonal over side is 1.618. Dividing 30 mm by
        // both gives a radius of 15.77 mm, at which the pentagon is 30 mm wide.
        poly = regular(5, 0.3 * w / 1.1755705045849463 / 1.618033988749895);
    } else if (name == QLatin1String("graph5")) {
        // The divisor is 2 sin 30, one up to rounding, so radius and side are both 30 mm and the
        // hexagon is 60 mm from top to bottom corner.
        poly = regular(6, 0.3 * w / 0.9999999999999999);
    } else if (name == QLatin1String("graph6")) {
        const double h = 0.15 * w;
        poly << QPointF(-h, -h) << QPointF(h, -h) << QPointF(0, h) << QPointF(-h, -h);
    } else if (name == QLatin1String("graph7")) {
        const double s = 0.3 * w;
        poly << QPointF(-s / 2, -s / 2) << QPointF(-s / 2, s / 2) << QPointF(s / 2, -s / 2)
             << QPointF(-s / 2, -s / 2);
    } else if (name == QLatin1String("graph8")) {
        const double h = 0.15 * w;
        poly << QPointF(-h, -h) << QPointF(h, -h) << QPointF(0.1 * w, h) << QPointF(-0.1 * w, h)
             << QPointF(-h, -h);
    } else if (name == QLatin1String("heart")) {
        // importVectorFile adds the object itself, so the addVector step at the end must be
        // skipped.
        importVectorFile(QStringLiteral(":/images/shucai/heart.plt"), false);
        return;
    } else if (name == QLatin1String("graph10")) {
        const double r1 = 0.15 * w;
        // 15 * 0.382 = 5.73 mm, the ratio at which the edges of a five-pointed star line up from
        // point to point.
        const double r2 = 0.382 * r1;
        for (int k = 0; k < 5; ++k) {
            const double a = (90.0 + k * 72.0) * kPi / 180.0;
            const double b = a + 36.0 * kPi / 180.0;
            poly << QPointF(r1 * std::cos(a), r1 * std::sin(a)) << QPointF(r2 * std::cos(b), r2 * std::sin(b));
        }
        poly << poly.first();
    } else {
        return;
    }
    addVector(poly, true);
}

void FileView::importVectorFile(QString path, bool clearFirst)
{
    if (clearFirst)
        m_pDocument->clear();
    CObjVector* obj = m_pDocument->createObjVector();
    if (!obj)
        return;
    obj->LoadFile(path, 0);
    QVariantMap map = vectorMap();
    map.insert(QStringLiteral("VectorRectX"), 0);
    map.insert(QStringLiteral("VectorRectY"), 0);
    obj->setProperty(map, true);
    m_pDocument->addObjItem(obj);
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    float cx = 0, cy = 0;
    sel->GetCenterPos(cx, cy);
    // Calls the buffer directly instead of offset(), so the 5 mm bound does not apply to centring
    // a drawing.
    sel->Offset(-cx, -cy);
    updateShow();
}

void FileView::delObjects()
{
    m_pDocument->delSelObj(true);
    updateShow();
}

int FileView::getObjCount()
{
    return m_pDocument->getScene()->items().size();
}

float FileView::getAllObjectWidth()
{
    NM_RECT b;
    m_pDocument->getBoundingBox(b);
    return b.fRight - b.fLeft;
}

float FileView::getAllObjectHeight()
{
    NM_RECT b;
    m_pDocument->getBoundingBox(b);
    // Y points up, so the top is the larger value.
    return b.fTop - b.fBottom;
}

float FileView::getDevWidth()
{
    return float(GlobalCfg::getInstance()->m_nDevWidth);
}

float FileView::getDevHeight()
{
    return float(GlobalCfg::getInstance()->m_nDevHeight);
}

void FileView::setLensSize(int)
{
}

bool FileView::newJobFile(QString path)
{
    m_strCurFile = path;
    m_pDocument->clear();
    return true;
}

// A pen number outside 0..PEN_COUNT - 1 is ignored.
void FileView::setPenParam(int pen, QVariantMap map)
{
    if (pen >= 0 && pen < Document::PEN_COUNT)
        m_pDocument->setPenParam(pen, map);
}

QList<CObjBase*> FileView::getObjList()
{
    return m_pDocument->getObjList(1);
}

int FileView::getSelCount()
{
    return m_pDocument->getSelectBuffer()->GetCount();
}

void FileView::clear()
{
    m_pDocument->clear();
    updateShow();
}

// The buffer is emptied first so that objects already selected are not appended twice. The
// object's flag and the buffer are set together, because edits go by the buffer.
void FileView::selectAll()
{
    SelectBuffer* sel = m_pDocument->getSelectBuffer();
    sel->Clear();
    for (CObjBase* obj : m_pDocument->getObjList(1)) {
        obj->setSelected(true);
        sel->Append(obj);
    }
    updateShow();
}

bool FileView::delFont(QString family)
{
    return m_mapFontFile.remove(family) > 0;
}

void FileView::viewToSelObject()
{
    MyGraphicsView* view = m_pDocument->getView();
    const QList<QGraphicsItem*> items = m_pDocument->getScene()->selectedItems();
    if (!items.isEmpty()) {
        const QRect r = view->mapFromScene(items.first()->sceneBoundingRect()).boundingRect();
        view->fitInView(QRectF(r), Qt::KeepAspectRatio);
    }
    updateShow();
}

// Drops zoom and rotation of the view, which must be attached.
void FileView::viewToFile()
{
    m_pDocument->getView()->resetTransform();
    updateShow();
}

void FileView::viewToAllObject()
{
    m_pDocument->getView()->fitInView(m_pDocument->getScene()->itemsBoundingRect(), Qt::KeepAspectRatio);
    updateShow();
}
