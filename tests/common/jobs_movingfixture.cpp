/*
 * Makes document objects whose marking data the test hands in ready made. The add functions set
 * the kind string and its payload before placeInDocument, and the overrides branch on that kind:
 * pictures are handled here, paths and polygons go on to the base class. Device millimetres,
 * centred on the field, are converted to scene units or virtual units along the way.
 */
#include "jobs_movingfixture.h"

#include "document/model/document.h"
#include "objects/objkeys.h"

namespace {
// 100 mm field: 655.35 virtual units a millimetre, 10 scene units.
constexpr double kVirPerMm = 655.35;
constexpr double kRealPerMm = 10.0;
} // namespace

QVariantMap MovingDataObj::getAllData()
{
    if (m_strKind != QLatin1String(DataKey::TypeImage))
        return FixedDataObj::getAllData();
    QVariantMap map;
    map.insert(DataKey::DataFillType, m_strKind);
    map.insert(DataKey::DataFill, dataPtr(&m_image));
    map.insert(DataKey::ImageByteScal, m_fPitch);
    return map;
}

bool MovingDataObj::Offset(float dx, float dy, bool)
{
    // Device y grows upwards and scene y downwards, hence the minus: Offset(2, 3) moves the item
    // by (20, -30) scene units.
    setPos(pos() + QPointF(dx * kRealPerMm, -dy * kRealPerMm));
    return true;
}

bool MovingDataObj::GetBoundingBox(NM_RECT& rect)
{
    if (m_strKind == QLatin1String(DataKey::TypeImage)) {
        const QRectF r = sceneBoundingRect();
        // Scene 0..1000 maps to device -50..50. A left edge at 200 gives 200 / 10 - 50 = -30 mm; a
        // top edge at 200 gives 50 - 20 = 30 mm, so fTop is the larger y.
        rect.fLeft = float(r.left() / kRealPerMm - 50.0);
        rect.fRight = float(r.right() / kRealPerMm - 50.0);
        rect.fTop = float(50.0 - r.top() / kRealPerMm);
        rect.fBottom = float(50.0 - r.bottom() / kRealPerMm);
        return true;
    }
    // Rebuilt from the payload on each call, so the polygons appended below do not pile up.
    m_listPath = m_paths;
    for (const QPolygonF& p : qAsConst(m_polys)) {
        QPainterPath path;
        path.addPolygon(p);
        m_listPath.append(path);
    }
    return CObjBase::GetBoundingBox(rect);
}

QRectF MovingDataObj::boundingRect() const
{
    if (m_strKind == QLatin1String(DataKey::TypeImage))
        return QRectF(0, 0, m_image.width() * m_fPitch * kRealPerMm, m_image.height() * m_fPitch * kRealPerMm);
    return FixedDataObj::boundingRect();
}

MovingDataObj* addVirtualPaths(Document& doc, const QList<QPainterPath>& paths, int type)
{
    auto* obj = new MovingDataObj(type);
    obj->m_strKind = QLatin1String(DataKey::TypePainterPathList);
    obj->m_paths = paths;
    placeInDocument(doc, obj, QPointF(0, 0));
    return obj;
}

MovingDataObj* addVirtualPolygons(Document& doc, const QList<QPolygonF>& polys)
{
    auto* obj = new MovingDataObj();
    obj->m_strKind = QLatin1String(DataKey::TypePolygonList);
    obj->m_polys = polys;
    placeInDocument(doc, obj, QPointF(0, 0));
    return obj;
}

MovingDataObj* addPicture(Document& doc, const QImage& grey, QPointF scenePos, float mmPerPixel)
{
    auto* obj = new MovingDataObj(CObjBase::TYPE_IMAGE);
    obj->m_strKind = QLatin1String(DataKey::TypeImage);
    obj->m_image = grey;
    obj->m_fPitch = mmPerPixel;
    placeInDocument(doc, obj, scenePos);
    return obj;
}

QPainterPath polyline(const QList<QPointF>& points)
{
    QPainterPath p;
    if (points.isEmpty())
        return p;
    p.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i)
        p.lineTo(points.at(i));
    return p;
}

QPainterPath deviceRect(float left, float w, float h)
{
    QPainterPath p;
    // For left = -10, w = 20, h = 10 the corner is at x = 40 * 655.35 = 26214 and y = 45 * 655.35
    // = 29490.75.
    p.addRect(QRectF((left + 50.0) * kVirPerMm, (50.0 - h / 2.0) * kVirPerMm, w * kVirPerMm, h * kVirPerMm));
    return p;
}
