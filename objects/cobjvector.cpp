#include "cobjvector.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <exception>

#include "app/services/globalcfg.h"
#include "app/services/processend.h"
#include "app/services/regularfile.h"
#include "import/dxf/dxfhelper.h"
#include "import/hpgl/hpglscanner.h"
#include "import/geometry/screenoutline.h"
#include "import/svg/svg2qpainterpath.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

namespace {

// Imported PLT and SVG drawings are fitted into 0.4 of the 65535 span.
constexpr float kImportBox = 26214.0f;

qint64 s_deferredMinElements = OutlineScreenCache::kMinElements;
std::atomic<qint64> s_deferredMade{0};

} // namespace

void CObjVector::setDeferredMinElements(qint64 elements)
{
    s_deferredMinElements = elements;
}

qint64 CObjVector::deferredOutlinesMade()
{
    return s_deferredMade;
}

void CObjVector::ensureOutline() const
{
    if (!m_deferred)
        return;
    // The paths are made once, and the drawing as read is let go: what
    // reads the outline next (a job, a save, an edit) finds them.
    std::shared_ptr<DeferredOutline> d = m_deferred;
    QList<QPainterPath> paths;
    {
        std::lock_guard<std::mutex> hold(d->lock);
        if (d->helper) {
            d->paths = d->helper->takeJoinedPathList();
            d->helper.reset();
            ++s_deferredMade;
        }
        paths = d->paths;
    }
    CObjVector* self = const_cast<CObjVector*>(this);
    self->m_listPath = paths;
    self->m_deferred.reset();
    self->m_screenOutline.clear();
}

std::function<QList<QPainterPath>()> CObjVector::deferredOutlinePaths(bool markingData) const
{
    if (!m_deferred)
        return {};
    if (markingData && (!(m_nFillMode & FillModeBit::Outline) || (m_nFillMode & FillModeBit::Hatch)))
        return {};
    std::shared_ptr<DeferredOutline> d = m_deferred;
    return [d] {
        std::lock_guard<std::mutex> hold(d->lock);
        if (d->helper) {
            d->paths = d->helper->takeJoinedPathList();
            d->helper.reset();
            ++s_deferredMade;
        }
        return d->paths;
    };
}

void CObjVector::dropDeferredOutline()
{
    m_deferred.reset();
}

QRectF CObjVector::outlineBox() const
{
    return m_deferred ? m_deferred->bounds : CObjBase::outlineBox();
}

qint64 CObjVector::outlineElementCount() const
{
    return m_deferred ? m_deferred->elements : CObjBase::outlineElementCount();
}

bool CObjVector::hasFiniteOutline() const
{
    if (m_deferred)
        return m_deferred->finite;
    return std::all_of(m_listPath.cbegin(), m_listPath.cend(), &CObjBase::isFinitePath);
}

CObjVector::CObjVector(int type, CObjBase* parent)
    : CObjBase(parent)
{
    m_nType = type;
}

CObjVector::~CObjVector()
{
    // A drawing kept as read holds its file's records, each an allocation
    // of its own: at the process's end they go with it.
    if (m_deferred && ProcessEnd::ending())
        ProcessEnd::keep(std::move(m_deferred));
}

bool CObjVector::AppendLine(float x1, float y1, float x2, float y2)
{
    ensureOutline();
    float vx1, vy1, vx2, vy2;
    GetVirPosFromDevPos(x1, y1, vx1, vy1);
    GetVirPosFromDevPos(x2, y2, vx2, vy2);
    QPainterPath path;
    path.moveTo(vx1, vy1);
    path.lineTo(vx2, vy2);
    m_listPath.append(path);
    createPathForScene();
    update();
    return true;
}

bool CObjVector::AppendCircle(float cx, float cy, float r)
{
    ensureOutline();
    float vx, vy;
    GetVirPosFromDevPos(cx - r, cy + r, vx, vy);
    QPainterPath path;
    path.addEllipse(QRectF(vx, vy, 2 * r * GetDev2ScreenVirRatioX(), 2 * r * GetDev2ScreenVirRatioY()));
    m_listPath.append(path);
    refreshFill();
    createPathForScene();
    update();
    return true;
}

bool CObjVector::AppendPolygon(QPolygonF polygon)
{
    ensureOutline();
    QPolygonF vir;
    vir.reserve(polygon.size());
    for (const QPointF& p : qAsConst(polygon))
        vir << QPointF(GetVirPosXFromDevPosX(float(p.x())), GetVirPosYFromDevPosY(float(p.y())));
    QPainterPath path;
    path.addPolygon(vir);
    m_listPath.append(path);
    refreshFill();
    createPathForScene();
    update();
    return true;
}

bool CObjVector::AppendPath(QPainterPath path)
{
    ensureOutline();
    m_listPath.append(path);
    refreshFill();
    createPathForScene();
    update();
    return true;
}

bool CObjVector::AppendRectangle(float width, float height, float cx, float cy)
{
    ensureOutline();
    float vx, vy;
    GetVirPosFromDevPos(cx - width * 0.5f, cy + height * 0.5f, vx, vy);
    const float W = width * GetDev2ScreenVirRatioX();
    const float H = height * GetDev2ScreenVirRatioY();
    m_fRectRadius = 0;
    const QPainterPath path = addRoundedRect(QRectF(vx, vy, W, H), m_fRectTLRadius, m_fRectTLRadius,
                                             m_fRectTRRadius, m_fRectTRRadius, m_fRectBRRadius,
                                             m_fRectBRRadius, m_fRectBLRadius, m_fRectBLRadius,
                                             Qt::AbsoluteSize);
    m_nType = TYPE_RECT;
    m_fRectX = vx;
    m_fRectY = vy;
    m_fRectWidth = W;
    m_fRectHeight = H;
    m_listPath.append(path);
    refreshFill();
    createPathForScene();
    update();
    return true;
}

QPainterPath CObjVector::addRoundedRect(const QRectF& rect, double tlX, double tlY, double trX, double trY,
                                        double brX, double brY, double blX, double blY, Qt::SizeMode mode)
{
    QPainterPath path;
    const QRectF r = rect.normalized();
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const double right = x + w, bottom = y + h;
    if (w == 0 && h == 0)
        return path;

    // Per corner the radius as a percentage of the side, signed: negative
    // radii make concave corners.
    auto pct = [mode](double radius, double side) {
        if (mode == Qt::AbsoluteSize)
            return side == 0 ? 0.0 : 100.0 * qBound(-side / 2, radius, side / 2) / side;
        return qBound(-100.0, radius, 100.0);
    };
    struct Corner
    {
        double px, py, ax, ay;
    };
    auto corner = [&](double rx, double ry) {
        Corner c;
        c.px = pct(rx, w);
        c.py = pct(ry, h);
        c.ax = std::abs(w * c.px / 100.0);
        c.ay = std::abs(h * c.py / 100.0);
        return c;
    };
    const Corner tl = corner(tlX, tlY), tr = corner(trX, trY), br = corner(brX, brY), bl = corner(blX, blY);
    if (tl.px == 0 && tl.py == 0 && tr.px == 0 && tr.py == 0 && br.px == 0 && br.py == 0 && bl.px == 0
        && bl.py == 0) {
        path.addRect(r);
        return path;
    }

    path.moveTo(x + tl.ax, y);
    // TR
    if (tr.px == 0 || tr.py == 0) {
        path.lineTo(right, y);
    } else {
        if (tr.px > 0 && tr.py > 0)
            path.arcTo(QRectF(right - 2 * tr.ax, y, 2 * tr.ax, 2 * tr.ay), 90, -90);
        else
            path.arcTo(QRectF(right - tr.ax, y - tr.ay, 2 * tr.ax, 2 * tr.ay), 180, 90);
        path.lineTo(right, y + tr.ay);
    }
    // BR
    if (br.px == 0 || br.py == 0) {
        path.lineTo(right, bottom);
    } else {
        if (br.px > 0 && br.py > 0)
            path.arcTo(QRectF(right - 2 * br.ax, bottom - 2 * br.ay, 2 * br.ax, 2 * br.ay), 0, -90);
        else
            path.arcTo(QRectF(right - br.ax, bottom - br.ay, 2 * br.ax, 2 * br.ay), 90, 90);
        path.lineTo(right - br.ax, bottom);
    }
    // BL
    if (bl.px == 0 || bl.py == 0) {
        path.lineTo(x, bottom);
    } else {
        if (bl.px > 0 && bl.py > 0)
            path.arcTo(QRectF(x, bottom - 2 * bl.ay, 2 * bl.ax, 2 * bl.ay), 270, -90);
        else
            path.arcTo(QRectF(x - bl.ax, bottom - bl.ay, 2 * bl.ax, 2 * bl.ay), 0, 90);
        path.lineTo(x, bottom - bl.ay);
    }
    // TL
    if (tl.px == 0 || tl.py == 0) {
        path.lineTo(x, y);
    } else {
        if (tl.px > 0 && tl.py > 0)
            path.arcTo(QRectF(x, y, 2 * tl.ax, 2 * tl.ay), 180, -90);
        else
            path.arcTo(QRectF(x - tl.ax, y - tl.ay, 2 * tl.ax, 2 * tl.ay), -90, 90);
        path.lineTo(x + tl.ax, y);
    }
    path.closeSubpath();
    return path;
}

QPainterPath CObjVector::closeSubpaths(QPainterPath path, double distance)
{
    QPainterPath out;
    QPointF start;
    QPointF last;
    bool haveLast = false;
    auto closeIfNear = [&]() {
        if (haveLast && QLineF(last, start).length() < distance && last != start)
            out.lineTo(start);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::MoveToElement) {
            if (i > 0)
                closeIfNear();
            start = e;
            out.moveTo(e);
            last = e;
            haveLast = true;
        } else if (e.type == QPainterPath::LineToElement) {
            out.lineTo(e);
            last = e;
        } else if (e.type == QPainterPath::CurveToElement) {
            if (i + 2 >= path.elementCount())
                break; // incomplete curve at the end
            const QPointF c2 = path.elementAt(i + 1);
            const QPointF end = path.elementAt(i + 2);
            out.cubicTo(e, c2, end);
            last = end;
            i += 2;
        }
    }
    closeIfNear();
    return out;
}

void CObjVector::createVectorPath()
{
    m_listPath.clear();
    QPainterPath path;
    if (m_nType == TYPE_RECT)
        path = addRoundedRect(QRectF(m_fRectX, m_fRectY, m_fRectWidth, m_fRectHeight), m_fRectTLRadius,
                              m_fRectTLRadius, m_fRectTRRadius, m_fRectTRRadius, m_fRectBRRadius,
                              m_fRectBRRadius, m_fRectBLRadius, m_fRectBLRadius, Qt::AbsoluteSize);
    if (m_bTransform)
        path = m_transform.map(path);
    m_listPath.append(path);
}

void CObjVector::setProperty(QVariantMap& map, bool rebuild)
{
    CObjBase::setProperty(map, rebuild);
    if (m_nType == TYPE_RECT) {
        const float rX = GetDev2ScreenVirRatioX();
        const float rY = GetDev2ScreenVirRatioY();
        if (const QVariant* v = findKey(map, KindKey::VectorRectX))
            m_fRectX = v->toFloat();
        if (const QVariant* v = findKey(map, KindKey::VectorRectY))
            m_fRectY = v->toFloat();
        if (const QVariant* v = findKey(map, KindKey::VectorRectWidth))
            m_fRectWidth = v->toFloat() * rX;
        if (const QVariant* v = findKey(map, KindKey::VectorRectHeight))
            m_fRectHeight = v->toFloat() * rY;
        if (const QVariant* v = findKey(map, KindKey::VectorRectRadius))
            m_fRectRadius = v->toFloat() * rX;
        if (const QVariant* v = findKey(map, KindKey::VectorRectTLRadius))
            m_fRectTLRadius = v->toFloat() * rX;
        if (const QVariant* v = findKey(map, KindKey::VectorRectTRRadius))
            m_fRectTRRadius = v->toFloat() * rX;
        if (const QVariant* v = findKey(map, KindKey::VectorRectBRRadius))
            m_fRectBRRadius = v->toFloat() * rX;
        if (const QVariant* v = findKey(map, KindKey::VectorRectBLRadius))
            m_fRectBLRadius = v->toFloat() * rX;
        if (rebuild)
            createVectorPath();
    }
    createPathForScene();
    update();
}

QVariantMap CObjVector::getProperty()
{
    QVariantMap map = CObjBase::getProperty();
    const float rX = GetDev2ScreenVirRatioX();
    const float rY = GetDev2ScreenVirRatioY();
    map.insert(KindKey::VectorRectX, m_fRectX);
    map.insert(KindKey::VectorRectY, m_fRectY);
    map.insert(KindKey::VectorRectWidth, m_fRectWidth / rX);
    map.insert(KindKey::VectorRectHeight, m_fRectHeight / rY);
    map.insert(KindKey::VectorRectRadius, m_fRectRadius / rX);
    map.insert(KindKey::VectorRectTLRadius, m_fRectTLRadius / rX);
    map.insert(KindKey::VectorRectTRRadius, m_fRectTRRadius / rX);
    map.insert(KindKey::VectorRectBRRadius, m_fRectBRRadius / rX);
    map.insert(KindKey::VectorRectBLRadius, m_fRectBLRadius / rX);
    return map;
}

CObjBase* CObjVector::cloneObj(CObjBase*)
{
    CObjVector* copy = new CObjVector(m_nType, nullptr);
    CObjBase::cloneObj(copy);
    if (m_deferred) {
        // The drawing as read is shared, and so are its paths once made.
        copy->m_deferred = m_deferred;
        copy->createPathForScene();
    }
    copy->m_fRectX = m_fRectX;
    copy->m_fRectY = m_fRectY;
    copy->m_fRectWidth = m_fRectWidth;
    copy->m_fRectHeight = m_fRectHeight;
    copy->m_fRectRadius = m_fRectRadius;
    copy->m_fRectTLRadius = m_fRectTLRadius;
    copy->m_fRectTRRadius = m_fRectTRRadius;
    copy->m_fRectBRRadius = m_fRectBRRadius;
    copy->m_fRectBLRadius = m_fRectBLRadius;
    return copy;
}

bool CObjVector::Scale(float sx, float sy, float cx, float cy, bool)
{
    QPointF c(GetItemVirPosXFromDevPosX(cx), GetItemVirPosYFromDevPosY(cy));
    if (m_nType == TYPE_RECT) {
        // Scale the parameter rectangle about the given centre, taken into the
        // parameter space when an edit transform (rotation) is in force.
        if (m_bTransform)
            c = m_transform.inverted().map(c);
        m_fRectX = float(c.x() + (m_fRectX - c.x()) * sx);
        m_fRectY = float(c.y() + (m_fRectY - c.y()) * sy);
        m_fRectWidth *= sx;
        m_fRectHeight *= sy;
        // Keep the corner at the top-left and the sizes positive; a mirror
        // carries each corner's radius to the mirrored corner.
        if (m_fRectWidth < 0) {
            m_fRectX += m_fRectWidth;
            m_fRectWidth = -m_fRectWidth;
            std::swap(m_fRectTLRadius, m_fRectTRRadius);
            std::swap(m_fRectBLRadius, m_fRectBRRadius);
        }
        if (m_fRectHeight < 0) {
            m_fRectY += m_fRectHeight;
            m_fRectHeight = -m_fRectHeight;
            std::swap(m_fRectTLRadius, m_fRectBLRadius);
            std::swap(m_fRectTRRadius, m_fRectBRRadius);
        }
        createVectorPath();
    } else {
        ensureOutline();
        QTransform t;
        t.translate(c.x(), c.y());
        t.scale(sx, sy);
        t.translate(-c.x(), -c.y());
        for (QPainterPath& path : m_listPath)
            path = t.map(path);
        m_transform.translate(c.x(), c.y());
        m_transform.scale(sx, sy);
        m_transform.translate(-c.x(), -c.y());
        m_bTransform = true;
    }
    createPathForScene();
    update();
    return true;
}

bool CObjVector::Offset(float dx, float dy, bool)
{
    return offsetByDev(dx, dy);
}

bool CObjVector::Rotate(float degrees, float cx, float cy, bool)
{
    applyEditTransform(rotateAboutDev(degrees, cx, cy));
    return true;
}

void CObjVector::refreshFill()
{
    // Every job and preview asks for the hatch again; a document of many
    // objects spends most of its build remaking lines it already has.
    ensureOutline();
    const FillMemo& m = m_fillMemo;
    if (m.valid && m_nFillMode == m.fillMode && m_listPath.isSharedWith(m.outline)
        && m_listFillPath.isSharedWith(m.hatch) && m_fillInfo.fSpace == m.fill.fSpace
        && m_fillInfo.fPadding == m.fill.fPadding && m_fillInfo.fAngle == m.fill.fAngle
        && m_fillInfo.nType == m.fill.nType && m_fVirWidth == m.virWidth && m_fDevWidth == m.devWidth) {
        m_listFillPolygon.clear();
        return;
    }
    const int modeBefore = m_nFillMode;
    createFill(m_listPath, nullptr);
    // Rings leave polygons beside the hatch, and a mode the outline forced
    // (a lone line) is made again next time: neither is kept.
    m_fillMemo.valid = modeBefore == m_nFillMode && m_nFillMode != 1 && m_nFillMode != 4
                       && m_fillInfo.nType != FillTypeValue::Rings;
    if (!m_fillMemo.valid) {
        m_fillMemo = FillMemo();
        return;
    }
    m_fillMemo.outline = m_listPath;
    m_fillMemo.hatch = m_listFillPath;
    m_fillMemo.fillMode = m_nFillMode;
    m_fillMemo.fill = m_fillInfo;
    m_fillMemo.virWidth = m_fVirWidth;
    m_fillMemo.devWidth = m_fDevWidth;
}

QList<QPainterPath> CObjVector::markPathList()
{
    ensureOutline();
    refreshFill();
    return makeMarkPathList();
}

QVariantMap CObjVector::getAllData()
{
    ensureOutline();
    refreshFill();
    m_listMarkPath.clear();
    // Joined in one allocation, as the import joins a drawing: addPath alone
    // doubles the joined path's storage again and again (a quarter of a
    // large drawing's job memory). The first non-empty path as the seed
    // gives the elements adding it to an empty path gives.
    const QList<QPainterPath> paths = makeMarkPathList();
    int total = 0;
    int first = -1;
    for (int i = 0; i < paths.size(); ++i) {
        total += paths.at(i).elementCount();
        if (first < 0 && !paths.at(i).isEmpty())
            first = i;
    }
    QPainterPath all;
    if (first >= 0) {
        all = paths.at(first);
        all.setFillRule(QPainterPath().fillRule());
        all.reserve(total);
        for (int i = first + 1; i < paths.size(); ++i)
            all.addPath(paths.at(i));
    }
    m_listMarkPath.append(all);
    return markPathMap();
}

QVariantMap CObjVector::getAllOutLineData()
{
    ensureOutline();
    m_listMarkPath.clear();
    for (const QPainterPath& p : qAsConst(m_listPath))
        m_listMarkPath.append(p);
    return markPathMap();
}

QVariantMap CObjVector::getAllSizeData()
{
    ensureOutline();
    // The size box of an outline unchanged since the last one is that box.
    if (m_sizeMemo.valid && m_listPath.isSharedWith(m_sizeMemo.outline)) {
        m_listMarkPath.clear();
        m_listMarkPath.append(m_sizeMemo.box);
        return markPathMap();
    }
    CObjBase::getAllSizeData();
    m_sizeMemo.valid = true;
    m_sizeMemo.outline = m_listPath;
    m_sizeMemo.box = m_listMarkPath.value(0);
    return markPathMap();
}

QVariantMap CObjVector::markPathMap()
{
    // Every marking-data map of this kind is the same but for the list it
    // points at: copies of one map share their keys and values.
    static const QVariantMap shared = [] {
        QVariantMap map = baseDataMap();
        map.insert(DataKey::DataFillType, QString(DataKey::TypePainterPathList));
        map.insert(DataKey::DataAll, dataPtr(nullptr));
        return map;
    }();
    QVariantMap map = shared;
    map.insert(DataKey::DataAll, dataPtr(&m_listMarkPath));
    return map;
}

namespace {
// A point of a drawing is a line of no length from it to it, which a
// cosmetic pen leaves undrawn: each is drawn as a point.
void drawDots(QPainter* painter, const QPainterPath& path)
{
    const int n = path.elementCount();
    for (int i = 0; i + 1 < n; ++i) {
        const QPainterPath::Element a = path.elementAt(i);
        const QPainterPath::Element b = path.elementAt(i + 1);
        if (a.isMoveTo() && b.isLineTo() && b.x == a.x && b.y == a.y
            && (i + 2 == n || path.elementAt(i + 2).isMoveTo()))
            painter->drawPoint(QPointF(a.x, a.y));
    }
}
} // namespace

void CObjVector::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    ItemPaintCache::notePainted(this, option);
    const QColor colour(QRgb(getColorFormPen(m_nPenNumber)));
    // A fill is made from the paths themselves.
    if (m_deferred && (m_nFillMode & ~FillModeBit::Outline))
        ensureOutline();
    if (m_deferred) {
        paintDeferred(painter, colour);
        return;
    }
    // Without scene copies the outline itself is drawn through the scene
    // scale, one factor for both axes; a pen of 2 scene units keeps its
    // width. A large outline is drawn so even once its copies are made:
    // its screen drawing is made from the paths it is given, and stays the
    // same whether or not something asked for the copies since.
    const QTransform scale = sceneScale();
    qint64 outlineElements = 0;
    for (const QPainterPath& path : qAsConst(m_listPath))
        outlineElements += path.elementCount();
    const bool scaled = m_bScenePathsPending
        || (outlineElements > kMaxSceneCopyElements && scale.m11() > 0 && scale.m11() == scale.m22());
    const double width = m_nUseType == 1 ? (scaled ? 2.0 / scale.m11() : 2.0) : 0.0;
    const QList<QPainterPath>& paths = scaled ? m_listPath : m_listScenePath;
    // The canvas paints its items without saving the painter around each.
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    if (scaled) {
        painter->save();
        painter->setTransform(scale, true);
    }
    painter->setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    if (m_nFillMode & FillModeBit::Outline) {
        qint64 elements = 0;
        for (const QPainterPath& path : paths)
            elements += path.elementCount();
        // A large drawing is drawn on screen simplified to the pixel; the
        // outline itself is left as it is.
        const bool screen = elements >= OutlineScreenCache::kMinElements
            && m_screenOutline.paint(painter, paths, painter->pen());
        if (elements < OutlineScreenCache::kMinElements)
            m_screenOutline.clear();
        if (!screen) {
            for (const QPainterPath& path : paths) {
                painter->drawPath(path);
                drawDots(painter, path);
            }
        }
    } else {
        m_screenOutline.clear();
    }
    if (m_nFillMode & FillModeBit::Hatch) {
        for (const QPainterPath& path : paths)
            painter->fillPath(path, colour);
    }
    if (m_nFillMode & 4) {
        for (const QPainterPath& path : paths)
            painter->fillPath(path, painter->pen().color());
    }
    if (scaled)
        painter->restore();
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
}

void CObjVector::paintDeferred(QPainter* painter, const QColor& colour)
{
    if (!(m_nFillMode & FillModeBit::Outline)) {
        m_screenOutline.clear();
        return;
    }
    // As the outline itself is drawn: through the scene scale, a pen of 2
    // scene units keeping its width.
    const QTransform scale = sceneScale();
    const double width = m_nUseType == 1 && scale.m11() > 0 ? 2.0 / scale.m11() : 0.0;
    painter->save();
    painter->setTransform(scale, true);
    painter->setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    if (!m_screenOutline.paint(painter, m_deferred->screen, painter->pen())) {
        // A painter the screen copies do not serve (a wide pen, an export):
        // the float copy's lines, a run at a time.
        QPolygonF run;
        std::vector<float> part;
        for (size_t k = 0; k < m_deferred->screen->partCount(); ++k) {
            m_deferred->screen->decode(k, part);
            for (size_t i = 0; i + 1 < part.size(); i += 2) {
                if (std::isnan(part[i])) {
                    if (run.size() > 1)
                        painter->drawPolyline(run);
                    run.clear();
                    continue;
                }
                run.append(QPointF(part[i], part[i + 1]));
            }
        }
        if (run.size() > 1)
            painter->drawPolyline(run);
    }
    painter->restore();
}

QRectF CObjVector::boundingRect() const
{
    return m_rectScene;
}

bool CObjVector::fail(const QString& reason)
{
    GlobalCfg::setErrReason(reason);
    return false;
}

bool CObjVector::LoadFile(QString path, int)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    if (suffix != QLatin1String("plt") && suffix != QLatin1String("dxf") && suffix != QLatin1String("svg"))
        return fail(QCoreApplication::translate("CObjVector", "不支持的文件类型"));
    // The system's reason, with the file named: a folder, a pipe (which
    // would hold the reader until a writer came), a loop of links, no right.
    const QString notFile = RegularFile::refusal(path);
    if (!notFile.isEmpty())
        return fail(notFile);
    ensureOutline();   // a drawing read before is added to as paths
    try {
        if (suffix == QLatin1String("plt"))
            return loadPlt(path);
        if (suffix == QLatin1String("dxf"))
            return loadDxf(path);
        return loadSvg(path);
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}

bool CObjVector::loadPlt(const QString& path)
{
    QByteArray data;
    QString why;
    if (!readHpglFile(path, data, &why))
        return fail(why);
    const QPainterPath drawing = hpglDrawing(std::move(data), kImportBox, kImportBox, &why);
    if (!why.isEmpty())
        return fail(why);
    if (drawing.isEmpty())
        return fail(QCoreApplication::translate("CObjVector", "文件中没有可导入的图形"));
    m_listPath.append(drawing);
    return true;
}

bool CObjVector::loadDxf(const QString& path)
{
    auto helper = std::make_shared<DxfHelper>();
    DxfHelper& dxf = *helper;
    const double rX = GetDev2ScreenVirRatioX();
    const double rY = GetDev2ScreenVirRatioY();
    // A large drawing is kept as read and its paths made when they are
    // asked for; a small one's are joined as it is read.
    dxf.setDeferredFrom(m_listPath.isEmpty() ? s_deferredMinElements : -1);
    if (!dxf.generateDxf(path, rX, rY, rX)) {
        const QString reason = dxf.errorString();
        return fail(reason.isEmpty() ? QCoreApplication::translate("CObjVector", "无法解析DXF文件") : reason);
    }
    if (dxf.deferred() && dxf.importedElements() >= s_deferredMinElements && m_listPath.isEmpty()) {
        auto deferred = std::make_shared<DeferredOutline>();
        deferred->screen = dxf.takeScreenOutline();
        bool finite = true;
        const QList<QPainterPath> proxies = dxf.boundsProxies(&finite);
        deferred->bounds = outlineBounds(proxies);
        deferred->finite = finite;
        deferred->elements = dxf.importedElements();
        const bool any = std::any_of(proxies.begin(), proxies.end(), [](const QPainterPath& p) { return !p.isEmpty(); });
        if (!any)
            return fail(QCoreApplication::translate("CObjVector", "文件中没有可导入的图形"));
        deferred->helper = std::move(helper);
        m_listPath.clear();
        m_deferred = std::move(deferred);
        return true;
    }
    // One path per record, its outlines joined as they were made: the
    // drawing is held once, not as records and again as their joins.
    const QList<QPainterPath> paths = dxf.takeJoinedPathList();
    const bool any = std::any_of(paths.begin(), paths.end(), [](const QPainterPath& p) { return !p.isEmpty(); });
    if (!any)
        return fail(QCoreApplication::translate("CObjVector", "文件中没有可导入的图形"));
    m_listPath.append(paths);
    return true;
}

bool CObjVector::loadSvg(const QString& path)
{
    float width = kImportBox;
    float height = kImportBox;
    QList<QPainterPath> list;
    QString why;
    if (!svg2QPainterPath(path, GlobalCfg::getInstance()->m_fDpi, list, width, height, &why))
        return fail(why.isEmpty() ? QCoreApplication::translate("CObjVector", "无法解析SVG文件") : why);
    // One factor for both axes, the smaller of the two fits, so the drawing
    // keeps its proportions as a PLT drawing does.
    double k = 1.0;
    if (width > 0 && height > 0)
        k = qMin(kImportBox / width, kImportBox / height);
    else if (width > 0)
        k = kImportBox / width;
    else if (height > 0)
        k = kImportBox / height;
    QTransform t;
    t.scale(k, k);
    // Joined in one allocation: a path grown by addPath doubles its storage
    // again and again on a large drawing. Seeding with the first drawn path
    // gives the same elements as adding it to an empty path; the fill rule
    // stays the empty path's. The paths are joined as they are and the joined
    // path is scaled in place afterwards: no scaled copy of every path, nor of
    // the whole. Each element gets what t.map() gives it; the points are
    // floats, which one scale factor keeps equal where they were equal and
    // apart where they were apart, so addPath makes the same sub-paths.
    int total = 0;
    int first = -1;
    for (int i = 0; i < list.size(); ++i) {
        total += list.at(i).elementCount();
        if (first < 0 && !list.at(i).isEmpty())
            first = i;
    }
    QPainterPath all;
    if (first >= 0) {
        all = list.at(first);
        all.setFillRule(QPainterPath().fillRule());
        all.reserve(total);
        bool joined = false;
        for (int i = first + 1; i < list.size(); ++i) {
            joined = joined || !list.at(i).isEmpty();
            all.addPath(list.at(i));
        }
        list.clear();
        if (t.type() != QTransform::TxNone) {
            // Mapping a path copies it, and the copy forgets that its last
            // sub-path was closed (a later lineTo then starts no new one); a
            // drawing of one shape keeps that as it did.
            const QPainterPath shared = joined ? QPainterPath() : all;
            const int count = all.elementCount();
            for (int i = 0; i < count; ++i) {
                const QPainterPath::Element e = all.elementAt(i);
                qreal x = 0;
                qreal y = 0;
                t.map(e.x, e.y, &x, &y);
                all.setElementPositionAt(i, x, y);
            }
        }
    }
    if (all.isEmpty())
        return fail(QCoreApplication::translate("CObjVector", "文件中没有可导入的图形"));
    m_listPath.clear();
    m_listPath.append(all);
    return true;
}
