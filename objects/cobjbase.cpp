#include "objects/cobjbase.h"

#include <algorithm>
#include <atomic>
#include <typeindex>
#include <typeinfo>

#include <QGraphicsScene>
#include <QVarLengthArray>

#include "app/services/globalcfg.h"

struct CObjBase::CloneScene
{
    // What the scene copies were made from: the copy's kind, its outline
    // (shared with this object's, so it cannot change unseen) and its
    // real and virtual field sizes, which give the scene scale.
    std::type_index kind;
    QList<QPainterPath> outline;
    float realWidth, realHeight, virWidth, virHeight;
    // What createPathForScene made of them.
    QList<QPainterPath> scenePaths;
    bool scenePathsPending;
    QPainterPath pathScene;
    bool pathScenePending;
    QPainterPath pathSceneFillAll;
    QRectF rectScene;
};

namespace {
// Objects are made on the import's helper threads too.
std::atomic<quint64> s_stackingGeneration{0};

void stackingChanged()
{
    s_stackingGeneration.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

CObjBase::CObjBase(QGraphicsItem* parent)
    : QObject(nullptr)
    , QGraphicsItem(parent)
{
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    stackingChanged();
}

CObjBase::~CObjBase()
{
    // Before Qt's part takes the item out of its scene, which tells no one.
    stackingChanged();
}

quint64 CObjBase::stackingGeneration()
{
    return s_stackingGeneration.load(std::memory_order_relaxed);
}

bool CObjBase::preGenData()
{
    return false;
}

QVariant CObjBase::itemChange(GraphicsItemChange change, const QVariant& value)
{
    switch (change) {
    case ItemSceneHasChanged:
    case ItemZValueHasChanged:
    case ItemParentHasChanged:
    case ItemChildAddedChange:
    case ItemChildRemovedChange:
    case ItemFlagsHaveChanged:
    case ItemOpacityHasChanged:
        stackingChanged();
        break;
    default:
        break;
    }
    // Only reached when a kind turns on ItemSendsGeometryChanges; the
    // selection buffer's own moves must not look like a selection change.
    if (change == ItemPositionChange && scene() && !m_bSelectMoving)
        emit scene()->selectionChanged();
    return QGraphicsItem::itemChange(change, value);
}

bool CObjBase::Scale(float, float, float, float, bool)
{
    return true;
}

bool CObjBase::Offset(float, float, bool)
{
    return true;
}

bool CObjBase::Rotate(float, float, float, bool)
{
    return true;
}

namespace {
// A box grown point by point, as QPainterPath grows its own.
struct Box
{
    bool any = false;
    qreal left = 0, top = 0, right = 0, bottom = 0;

    void add(qreal l, qreal t, qreal r, qreal b)
    {
        if (!any) {
            any = true;
            left = l;
            top = t;
            right = r;
            bottom = b;
            return;
        }
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
    void add(const QRectF& r) { add(r.left(), r.top(), r.right(), r.bottom()); }
};

// The box of the first count elements of path: every point, and each curve
// by its extremes as the path measures them.
void addElements(const QPainterPath& path, int count, Box& box)
{
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        if (e.isCurveTo() && i > 0 && i + 2 < path.elementCount()) {
            QPainterPath curve;
            curve.moveTo(path.elementAt(i - 1));
            curve.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
            box.add(curve.boundingRect());
            i += 2;
        } else {
            box.add(e.x, e.y, e.x, e.y);
        }
    }
}
} // namespace

QRectF CObjBase::outlineBounds(const QList<QPainterPath>& paths)
{
    // The box of all the paths added into one, without making the sum (an
    // imported drawing's outline runs to hundreds of megabytes). addPath
    // skips an empty path and drops the start point a path ends on when
    // another follows, so that point does not count.
    int last = -1;
    for (int i = paths.size() - 1; i >= 0 && last < 0; --i) {
        if (!paths.at(i).isEmpty())
            last = i;
    }
    Box box;
    for (int i = 0; i <= last; ++i) {
        const QPainterPath& p = paths.at(i);
        if (p.isEmpty())
            continue;
        const int n = p.elementCount();
        if (i < last && p.elementAt(n - 1).isMoveTo())
            addElements(p, n - 1, box);
        else
            box.add(p.boundingRect());
    }
    if (!box.any)
        return QRectF();
    return QRectF(QPointF(box.left, box.top), QPointF(box.right, box.bottom));
}

QPainterPath CObjBase::sumOf(const QList<QPainterPath>& paths)
{
    int elements = 0;
    for (const QPainterPath& p : paths) {
        if (!p.isEmpty()) // addPath skips it
            elements += p.elementCount();
    }
    QPainterPath all;
    // Sized once: growing it path by path reallocates all it holds each time.
    if (elements > 0)
        all.reserve(elements);
    for (const QPainterPath& p : paths)
        all.addPath(p);
    return all;
}

const QPainterPath& CObjBase::pathScene() const
{
    if (m_bPathScenePending) {
        m_bPathScenePending = false;
        m_pathScene = sumOf(scenePaths());
    }
    return m_pathScene;
}

const QList<QPainterPath>& CObjBase::scenePaths() const
{
    if (m_bScenePathsPending) {
        ensureOutline();
        m_bScenePathsPending = false;
        const QTransform t = sceneScale();
        m_listScenePath.clear();
        m_listScenePath.reserve(m_listPath.size());
        for (const QPainterPath& p : qAsConst(m_listPath))
            m_listScenePath.append(t.map(p));
    }
    return m_listScenePath;
}

QTransform CObjBase::sceneScale() const
{
    const float sx = m_fRealWidth / m_fVirWidth;
    const float sy = m_fRealWidth == 0.0f ? m_fRealHeight / m_fVirHeight : sx;
    return QTransform::fromScale(sx, sy);
}

bool CObjBase::GetBoundingBox(NM_RECT& rect)
{
    const QRectF b = outlineBox();

    const GlobalCfg* cfg = GlobalCfg::getInstance();
    const double dw = cfg->m_nDevWidth;
    const double dh = cfg->m_nDevHeight;
    const double dev2virX = GetDev2ScreenVirRatioX();
    const double dev2virY = GetDev2ScreenVirRatioY();
    // The item's position (scene units) to millimetres by the ratio Offset
    // moves it with: an object placed by its centre then reports that centre
    // again, where the detour through virtual units (two rounded ratios)
    // made every open and save move it by some 1e-5 mm.
    const double dev2realX = GetDev2ScreenRealRatioX();
    const double dev2realY = GetDev2ScreenRealRatioY();
    const QPointF p = pos();
    const double px = p.x() / dev2realX;
    const double py = p.y() / dev2realY;

    rect.fLeft = float(b.left() / dev2virX + px - 0.5 * dw);
    rect.fRight = float(b.right() / dev2virX + px - 0.5 * dw);
    rect.fTop = float(0.5 * dh - (b.top() / dev2virY + py));
    rect.fBottom = float(0.5 * dh - (b.bottom() / dev2virY + py));
    return true;
}

// --- field sizes and ratios -------------------------------------------------

void CObjBase::setRealSize(float w, float h)
{
    m_fRealWidth = w;
    m_fRealHeight = h;
    createPathForScene();
}

void CObjBase::setDevSize(float w, float h)
{
    m_fDevWidth = w;
    m_fDevHeight = h;
}

void CObjBase::setVirSize(float w, float h)
{
    m_fVirWidth = w;
    m_fVirHeight = h;
}

float CObjBase::GetDev2ScreenVirRatioX() const { return m_fVirWidth / m_fDevWidth; }
float CObjBase::GetDev2ScreenVirRatioY() const { return m_fVirHeight / m_fDevHeight; }
float CObjBase::GetDev2ScreenRealRatioX() const { return m_fRealWidth / m_fDevWidth; }
float CObjBase::GetDev2ScreenRealRatioY() const { return m_fRealHeight / m_fDevHeight; }
float CObjBase::GetScreenVir2DevRatioX() const { return m_fDevWidth / m_fVirWidth; }
float CObjBase::GetScreenVir2DevRatioY() const { return m_fDevHeight / m_fVirHeight; }
float CObjBase::GetScreenVir2ScreenRealRatioX() const { return m_fRealWidth / m_fVirWidth; }
float CObjBase::GetScreenVir2ScreenRealRatioY() const { return m_fRealHeight / m_fVirHeight; }
float CObjBase::GetScreenReal2ScreenVirRatioX() const { return m_fVirWidth / m_fRealWidth; }
float CObjBase::GetScreenReal2ScreenVirRatioY() const { return m_fVirHeight / m_fRealHeight; }
float CObjBase::GetScreenReal2DevRatioX() const { return m_fDevWidth / m_fRealWidth; }
float CObjBase::GetScreenReal2DevRatioY() const { return m_fDevHeight / m_fRealHeight; }

// --- point conversions --------------------------------------------------------
// Device: mm, origin at the field centre, Y up. Virtual and real: origin at the
// field's top-left corner, Y down.

void CObjBase::GetVirPosFromDevPos(float x, float y, float& vx, float& vy) const
{
    vx = GetVirPosXFromDevPosX(x);
    vy = GetVirPosYFromDevPosY(y);
}

float CObjBase::GetVirPosXFromDevPosX(float x) const
{
    return (x + 0.5f * m_fDevWidth) * GetDev2ScreenVirRatioX();
}

float CObjBase::GetVirPosYFromDevPosY(float y) const
{
    return (0.5f * m_fDevHeight - y) * GetDev2ScreenVirRatioY();
}

float CObjBase::GetRealPosXFromDevPosX(float x) const
{
    return (x + 0.5f * m_fDevWidth) * GetDev2ScreenRealRatioX();
}

float CObjBase::GetRealPosYFromDevPosY(float y) const
{
    return (0.5f * m_fDevHeight - y) * GetDev2ScreenRealRatioY();
}

float CObjBase::GetItemRealPosXFromDevPosX(float x) const
{
    return float(double(GetRealPosXFromDevPosX(x)) - pos().x());
}

float CObjBase::GetItemRealPosYFromDevPosY(float y) const
{
    return float(double(GetRealPosYFromDevPosY(y)) - pos().y());
}

float CObjBase::GetItemVirPosXFromDevPosX(float x) const
{
    return float((double(GetRealPosXFromDevPosX(x)) - pos().x()) * GetScreenReal2ScreenVirRatioX());
}

float CObjBase::GetItemVirPosYFromDevPosY(float y) const
{
    return float((double(GetRealPosYFromDevPosY(y)) - pos().y()) * GetScreenReal2ScreenVirRatioY());
}

// --- centre ---------------------------------------------------------------------

void CObjBase::GetCenterPos(float& x, float& y)
{
    NM_RECT r;
    GetBoundingBox(r);
    x = float(double(r.fLeft) + (double(r.fRight) - r.fLeft) * 0.5);
    y = float(double(r.fTop) - (double(r.fTop) - r.fBottom) * 0.5);
}

QPointF CObjBase::GetCenterPos()
{
    float x = 0, y = 0;
    GetCenterPos(x, y);
    return QPointF(x, y);
}

void CObjBase::SetCenterPos(float x, float y)
{
    // No place for the object: it stays where it is.
    if (!qIsFinite(x) || !qIsFinite(y))
        return;
    float cx = 0, cy = 0;
    GetCenterPos(cx, cy);
    Offset(x - cx, y - cy, true);
}

void CObjBase::SetCenterPos(QPointF pt)
{
    SetCenterPos(float(pt.x()), float(pt.y()));
}

// --- geometry -------------------------------------------------------------------

bool CObjBase::isFinitePath(const QPainterPath& path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!qIsFinite(e.x) || !qIsFinite(e.y))
            return false;
    }
    return true;
}

void CObjBase::setPathList(QList<QPainterPath> list)
{
    // A drawing kept as read has an empty list, shared with every other
    // empty one: the drawing goes even when the list is "the same".
    dropDeferredOutline();
    if (m_listPath.isSharedWith(list))
        return;
    m_listPath = list;
}

QList<QPainterPath> CObjBase::getPathList() const
{
    ensureOutline();
    return m_listPath;
}

qint64 CObjBase::outlineElementCount() const
{
    qint64 elements = 0;
    for (const QPainterPath& p : qAsConst(m_listPath))
        elements += p.elementCount();
    return elements;
}

void CObjBase::setPath(QPainterPath path)
{
    dropDeferredOutline();
    m_listPath.clear();
    m_listPath.append(path);
    createPathForScene();
}

QPainterPath CObjBase::getPath() const
{
    ensureOutline();
    const QPainterPath all = sumOf(m_listPath);
    // Item-relative virtual units to virtual units of the whole field.
    const QPointF p = pos();
    return all.translated(p.x() * GetScreenReal2ScreenVirRatioX(), p.y() * GetScreenReal2ScreenVirRatioY());
}

void CObjBase::createPathForScene()
{
    const QTransform t = sceneScale();

    m_listScenePath.clear();
    m_pathScene = QPainterPath();
    m_bPathScenePending = false;
    bool late = false;
    if (drawsOutlineScaled() && t.m11() > 0 && t.m11() == t.m22())
        late = !outlineMade() || outlineElementCount() > kMaxSceneCopyElements;
    // scenePaths() makes the copies: now, or when first asked for.
    m_bScenePathsPending = true;
    if (!late)
        scenePaths();
    if (late) {
        // Summed when asked for too; nothing fills them as one.
        m_bPathScenePending = true;
    } else if (m_listScenePath.size() == 1 && !m_listScenePath.first().isEmpty()
        && m_listScenePath.first().fillRule() == Qt::OddEvenFill) {
        // One path of the default rule: the sum is that path, elements and
        // all, so the two share them instead of holding a copy each.
        m_pathScene = m_listScenePath.first();
    } else if (m_listScenePath.size() > kMaxFillAllPaths) {
        m_bPathScenePending = true;
    } else {
        m_pathScene = sumOf(m_listScenePath);
    }
    m_listSceneFillPath.clear();
    for (const QPainterPath& p : qAsConst(m_listFillPath))
        m_listSceneFillPath.append(t.map(p));
    m_pathSceneFillAll = m_bScenePathsPending ? QPainterPath() : combinedFill(m_listScenePath, m_pathScene);
    // Stroked only, so its fill rule draws nothing; taking the combined
    // fill's lets the two share one copy of the elements.
    if (!m_pathSceneFillAll.isEmpty()) {
        m_pathScene.setFillRule(m_pathSceneFillAll.fillRule());
        m_pathSceneFillAll = m_pathScene;
    }

    prepareGeometryChange();
    // The hatch never reaches past the outline, so only the outline counts.
    const QRectF bounds = m_bScenePathsPending  ? t.mapRect(outlineBox())
                          : m_bPathScenePending ? outlineBounds(m_listScenePath)
                                                : m_pathScene.boundingRect();
    m_rectScene = bounds.adjusted(-2, -2, 2, 2);
}

void CObjBase::mapInPlace(QPainterPath& path, const QTransform& t)
{
    // Point by point as QTransform::map(path) does, in the path's own
    // elements when nothing else shares them. A perspective splits curves
    // and is left to it.
    if (t.type() >= QTransform::TxProject) {
        path = t.map(path);
        return;
    }
    if (t.type() == QTransform::TxNone)
        return;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        qreal x = 0, y = 0;
        t.map(e.x, e.y, &x, &y);
        path.setElementPositionAt(i, x, y);
    }
}

QPainterPath CObjBase::combinedFill(const QList<QPainterPath>& paths, const QPainterPath& all)
{
    // Pairwise box checks: only worth it (and only cheap) for a few paths.
    constexpr int kMaxPaths = kMaxFillAllPaths;
    const int n = paths.size();
    if (n < 2 || n > kMaxPaths)
        return QPainterPath();
    const Qt::FillRule rule = paths.first().fillRule();
    QVarLengthArray<QRectF, kMaxPaths> boxes;
    for (const QPainterPath& p : paths) {
        if (p.fillRule() != rule)
            return QPainterPath();
        boxes.append(p.controlPointRect());
    }
    for (int i = 0; i < n; ++i) {
        for (int k = i + 1; k < n; ++k) {
            if (boxes[i].intersects(boxes[k]) || boxes[i].contains(boxes[k]) || boxes[k].contains(boxes[i]))
                return QPainterPath();
        }
    }
    QPainterPath fill = all;
    fill.setFillRule(rule);
    return fill;
}

void CObjBase::del()
{
    dropDeferredOutline();
    m_listPath.clear();
    m_listScenePath.clear();
    m_bScenePathsPending = false;
    m_pathScene = QPainterPath();
    m_bPathScenePending = false;
    m_pathSceneFillAll = QPainterPath();
}

bool CObjBase::takeCloneScene(CObjBase* target) const
{
    const CloneScene* c = m_pCloneScene.get();
    // A copy starts without hatch, so its scene hatch is empty as well.
    if (!c || c->kind != std::type_index(typeid(*target)) || !target->m_listFillPath.isEmpty()
        || !target->m_listPath.isSharedWith(c->outline) || target->m_fRealWidth != c->realWidth
        || target->m_fRealHeight != c->realHeight || target->m_fVirWidth != c->virWidth
        || target->m_fVirHeight != c->virHeight)
        return false;
    target->m_listScenePath = c->scenePaths;
    target->m_bScenePathsPending = c->scenePathsPending;
    target->m_pathScene = c->pathScene;
    target->m_bPathScenePending = c->pathScenePending;
    target->m_listSceneFillPath.clear();
    target->m_pathSceneFillAll = c->pathSceneFillAll;
    target->prepareGeometryChange();
    target->m_rectScene = c->rectScene;
    return true;
}

void CObjBase::keepCloneScene(const CObjBase* target)
{
    if (!target->m_listFillPath.isEmpty() || !target->m_listPath.isSharedWith(m_listPath)) {
        m_pCloneScene.reset();
        return;
    }
    m_pCloneScene.reset(new CloneScene{std::type_index(typeid(*target)), target->m_listPath,
                                       target->m_fRealWidth, target->m_fRealHeight, target->m_fVirWidth,
                                       target->m_fVirHeight, target->m_listScenePath,
                                       target->m_bScenePathsPending, target->m_pathScene,
                                       target->m_bPathScenePending, target->m_pathSceneFillAll,
                                       target->m_rectScene});
}

CObjBase* CObjBase::cloneObj(CObjBase* target)
{
    if (!target)
        return nullptr;

    target->m_listPath.clear();
    target->m_listFillPath.clear();
    target->m_listMarkPath.clear();
    target->m_listFillPolygon.clear();
    target->m_listScenePath.clear();
    target->m_bScenePathsPending = false;
    target->m_listSceneFillPath.clear();
    target->m_listScenePolygon.clear();
    target->m_pathCombine = QPainterPath();
    target->m_pathFill = QPainterPath();
    target->m_pathScene = QPainterPath();
    target->m_bPathScenePending = false;
    target->m_pathSceneFillAll = QPainterPath();
    target->m_pathSceneFill = QPainterPath();

    target->m_nFillMode = m_nFillMode;
    target->m_fillInfo = m_fillInfo;
    target->m_bKeepAspectRatio = m_bKeepAspectRatio;
    target->m_fRealWidth = m_fRealWidth;
    target->m_fRealHeight = m_fRealHeight;
    target->m_fDevWidth = m_fDevWidth;
    target->m_fDevHeight = m_fDevHeight;
    target->m_fVirWidth = m_fVirWidth;
    target->m_fVirHeight = m_fVirHeight;
    target->m_nUseType = m_nUseType;
    target->m_fObjectWidth = m_fObjectWidth;
    target->m_fObjectHeight = m_fObjectHeight;
    target->m_nPenNumber = m_nPenNumber;
    target->m_strObjectName = m_strObjectName;
    target->m_bMirrorX = m_bMirrorX;
    target->m_bMirrorY = m_bMirrorY;
    target->m_fRotate = m_fRotate;
    target->m_transform = m_transform;
    target->m_bTransform = m_bTransform;
    target->m_n3DType = m_n3DType;
    target->m_n3DLayerNum = m_n3DLayerNum;
    target->m_d3DModelXLen = m_d3DModelXLen;
    target->m_d3DModelYLen = m_d3DModelYLen;
    target->m_d3DModelZLen = m_d3DModelZLen;
    target->m_b3DObjLockXYZ = m_b3DObjLockXYZ;
    target->m_d3DObjXLen = m_d3DObjXLen;
    target->m_d3DObjYLen = m_d3DObjYLen;
    target->m_d3DObjZLen = m_d3DObjZLen;
    target->m_d3DObjZOffset = m_d3DObjZOffset;
    target->m_d3DAngleStep = m_d3DAngleStep;
    target->m_d3DDotPitch = m_d3DDotPitch;
    target->m_fFrequency = m_fFrequency;
    target->m_fPower = m_fPower;
    target->m_mapMarkProperty = m_mapMarkProperty;

    target->setPathList(m_listPath);
    if (!takeCloneScene(target)) {
        target->createPathForScene();
        keepCloneScene(target);
    }
    target->setX(x());
    target->setY(y());
    return target;
}

// --- attributes -------------------------------------------------------------------

void CObjBase::setType(int type) { m_nType = type; }
int CObjBase::getType() const { return m_nType; }
void CObjBase::setUseType(int type) { m_nUseType = type; }
void CObjBase::setObjectName(QString name) { m_strObjectName = name; }
QString CObjBase::getObjectName() const { return m_strObjectName; }
void CObjBase::setMarkProperty(QVariantMap map) { m_mapMarkProperty = map; }
QVariantMap CObjBase::getMarkProperty() const { return m_mapMarkProperty; }

uint CObjBase::getColorFormPen(int pen)
{
    static const uint colours[8] = {0x000000, 0x0000FF, 0xFF0000, 0x00FF00,
                                    0xFF00FF, 0xFFFF00, 0xFF7D7D, 0x7D0000};
    if (pen < 0 || pen > 7)
        return 0;
    return colours[pen];
}

bool CObjBase::SetFillParam(float space, float padding, float angle, int type, bool)
{
    // A spacing of 0 or below would divide by zero in the hatch: keep the old one.
    if (isUsableFillSpace(space))
        m_fillInfo.fSpace = space;
    m_fillInfo.fPadding = padding;
    m_fillInfo.fAngle = angle;
    m_fillInfo.nType = qint64(type);
    return true;
}

bool CObjBase::SetFillParam(NM_FILL_INFO info, bool)
{
    if (!isUsableFillSpace(info.fSpace))
        info.fSpace = m_fillInfo.fSpace;
    m_fillInfo = info;
    return true;
}

void CObjBase::GetFillParam(float& space, float& padding, float& angle, int& type) const
{
    space = m_fillInfo.fSpace;
    padding = m_fillInfo.fPadding;
    angle = m_fillInfo.fAngle;
    type = int(m_fillInfo.nType);
}

void CObjBase::GetFillParam(NM_FILL_INFO& info) const
{
    info = m_fillInfo;
}

bool CObjBase::SetFillMode(int, bool)
{
    return false; // the fill mode lives in the property map
}

int CObjBase::GetFillMode() const
{
    return 0;
}

bool CObjBase::SetFrequency(float f)
{
    m_fFrequency = f;
    return true;
}

bool CObjBase::SetPower(float p)
{
    m_fPower = p;
    return true;
}

float CObjBase::GetFrequency() const { return m_fFrequency; }
float CObjBase::GetPower() const { return m_fPower; }

bool CObjBase::isUsableFillSpace(double space)
{
    return qIsFinite(space) && space > 0.0;
}

QTransform CObjBase::scaleAboutDev(float sx, float sy, float cx, float cy) const
{
    const QPointF c(GetItemVirPosXFromDevPosX(cx), GetItemVirPosYFromDevPosY(cy));
    QTransform t;
    t.translate(c.x(), c.y());
    t.scale(sx, sy);
    t.translate(-c.x(), -c.y());
    return t;
}

QTransform CObjBase::rotateAboutDev(float degrees, float cx, float cy) const
{
    const QPointF c((GetRealPosXFromDevPosX(cx) - pos().x()) * GetScreenReal2ScreenVirRatioX(),
                    (GetRealPosYFromDevPosY(cy) - pos().y()) * GetScreenReal2ScreenVirRatioY());
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(degrees);
    t.translate(-c.x(), -c.y());
    return t;
}

void CObjBase::applyEditTransform(const QTransform& t)
{
    ensureOutline();
    dropDeferredOutline();
    for (QPainterPath& path : m_listPath)
        path = t.map(path);
    m_transform = t * m_transform;
    m_bTransform = true;
    createPathForScene();
    update();
}

bool CObjBase::offsetByDev(float dx, float dy)
{
    setPos(pos().x() + dx * GetDev2ScreenRealRatioX(), pos().y() - dy * GetDev2ScreenRealRatioY());
    update();
    return true;
}
