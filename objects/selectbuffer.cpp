/*
 * Keeps the ordered list of selected objects and applies moves, resizes, mirrors and turns to its
 * members together. Measurements go through GetBoundingBox, whose union is cached and reused while
 * the list, the members' geometry and the device size stay the same. The Set methods read the
 * reference point and the size first and then hand every member the same factors and point,
 * because the box shifts as members change. Membership tests use a hash set tied to the list
 * through Qt's implicit sharing. The list holds plain pointers, and only RemoveAll deletes the
 * objects behind them.
 */
#include "objects/selectbuffer.h"

#include <QGraphicsScene>
#include <QSet>

#include <algorithm>
#include <iterator>

#include "app/services/globalcfg.h"
#include "objects/groupmanage.h"

SelectBuffer::SelectBuffer(Document* doc)
    : m_pDocument(doc)
{
}

// The copy lists the same objects, not duplicates of them. The index and the cached box are left
// out because both can be rebuilt from the list.
SelectBuffer::SelectBuffer(const SelectBuffer& other)
    : m_listObject(other.m_listObject)
    , m_pDocument(other.m_pDocument)
{
}

SelectBuffer& SelectBuffer::operator=(const SelectBuffer& other)
{
    if (this == &other)
        return *this;
    m_listObject = other.m_listObject;
    m_pDocument = other.m_pDocument;
    // The index and the box sources describe the list just replaced, so they are dropped and
    // rebuilt on demand.
    m_setIndexed.clear();
    m_listIndexed.clear();
    m_boxSources.clear();
    return *this;
}

// Positions count from 1, and one out of range falls back to the first object: with three members,
// 3 gives the last, while 0 and 4 give the first. Null comes back only for an empty list.
CObjBase* SelectBuffer::GetObjectPtr(int i) const
{
    if (m_listObject.isEmpty())
        return nullptr;
    if (i < 1 || i > m_listObject.size())
        return m_listObject.first();
    return m_listObject.at(i - 1);
}

QList<CObjBase*> SelectBuffer::GetObjList() const
{
    return m_listObject;
}

int SelectBuffer::GetCount() const
{
    return m_listObject.size();
}

bool SelectBuffer::isListed(CObjBase* obj)
{
    // The two lists share one data block only while m_listObject is unchanged since the set was
    // built: a change detaches it from the block m_listIndexed still holds. The set is then
    // rebuilt once, and further tests are plain hash lookups.
    if (!m_listObject.isSharedWith(m_listIndexed)) {
        m_setIndexed = QSet<CObjBase*>(m_listObject.cbegin(), m_listObject.cend());
        m_listIndexed = m_listObject;
    }
    return m_setIndexed.contains(obj);
}

void SelectBuffer::Append(CObjBase* obj)
{
    if (!obj || isListed(obj))
        return;
    // Appended in place rather than into a copy detached from the index's.
    m_listIndexed = QList<CObjBase*>();
    m_listObject.append(obj);
    // Sharing the block again marks the set as current once the new entry is in, so a run of
    // appends does not rebuild it.
    m_listIndexed = m_listObject;
    m_setIndexed.insert(obj);
    // The object is already listed and indexed here, so an Append of it reached through
    // setSelected would return at once.
    if (!obj->isSelected())
        obj->setSelected(true);
}

// Leaves the object's own selected state alone and returns true even if it was not listed.
bool SelectBuffer::Remove(CObjBase* obj)
{
    m_listObject.removeAll(obj);
    return true;
}

void SelectBuffer::Clear()
{
    // Deselecting may change m_listObject, so the loops walk a copy.
    const QList<CObjBase*> copy = m_listObject;
    // Deselecting one member must not deselect the rest of its group through
    // the group manager while the list is being emptied.
    GroupManage::getInstance()->setCanSelectGroup(false);
    // The document's scene is the scene of its objects; the buffer mirrors
    // the scene's selection, so clearing the members' scenes clears it.
    QSet<QGraphicsScene*> scenes;
    for (CObjBase* obj : copy) {
        if (QGraphicsScene* s = obj->scene())
            scenes.insert(s);
    }
    for (QGraphicsScene* s : qAsConst(scenes))
        s->clearSelection();
    // Also reaches members that are in no scene.
    for (CObjBase* obj : copy)
        obj->setSelected(false);
    GroupManage::getInstance()->setCanSelectGroup(true);
    m_listObject.clear();
}

void SelectBuffer::RemoveAll()
{
    const QList<CObjBase*> copy = m_listObject;
    // Emptied before the deletion, so code reached from a destructor does not find dying objects
    // here.
    m_listObject.clear();
    qDeleteAll(copy);
}

namespace {
// Exactly equal: Qt's own comparisons of points and rectangles allow a
// relative difference, and a box must follow every change.
bool exactly(const QPointF& a, const QPointF& b)
{
    return a.x() == b.x() && a.y() == b.y();
}

bool exactly(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

bool exactly(const QTransform& a, const QTransform& b)
{
    return a.m11() == b.m11() && a.m12() == b.m12() && a.m13() == b.m13() && a.m21() == b.m21()
           && a.m22() == b.m22() && a.m23() == b.m23() && a.m31() == b.m31() && a.m32() == b.m32()
           && a.m33() == b.m33();
}

void sizesOf(const CObjBase* o, float (&sizes)[6])
{
    sizes[0] = o->m_fRealWidth;
    sizes[1] = o->m_fRealHeight;
    sizes[2] = o->m_fDevWidth;
    sizes[3] = o->m_fDevHeight;
    sizes[4] = o->m_fVirWidth;
    sizes[5] = o->m_fVirHeight;
}
} // namespace

SelectBuffer::BoxSource::BoxSource(CObjBase* o)
    : obj(o)
{
    if (!o)
        return;
    pos = o->pos();
    bounds = o->boundingRect();
    itemTransform = o->transform();
    rotate = o->m_fRotate;
    sizesOf(o, sizes);
}

// Reads only the live object o; the stored pointer is compared but not followed, as its object may
// be gone.
bool SelectBuffer::BoxSource::matches(CObjBase* o) const
{
    if (o != obj || rotate != o->m_fRotate || !exactly(pos, o->pos()) || !exactly(bounds, o->boundingRect()))
        return false;
    float now[6];
    sizesOf(o, now);
    return std::equal(std::begin(sizes), std::end(sizes), std::begin(now)) && exactly(itemTransform, o->transform());
}

// An empty selection gives an all-zero box. The unnamed flag has no effect.
bool SelectBuffer::GetBoundingBox(NM_RECT& rect, bool) const
{
    if (m_listObject.isEmpty()) {
        m_boxSources.clear();
        rect = NM_RECT{0, 0, 0, 0};
        return true;
    }
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    const int n = m_listObject.size();
    bool same = m_boxSources.size() == n && m_nBoxDevWidth == cfg->m_nDevWidth && m_nBoxDevHeight == cfg->m_nDevHeight;
    // Stops at the first member that differs; order counts too, as members are compared by
    // position.
    for (int i = 0; same && i < n; ++i)
        same = m_boxSources.at(i).matches(m_listObject.at(i));
    if (same) {
        rect = m_boxUnion;
        return true;
    }

    m_boxSources.resize(n);
    // Starts inside out so that the first box replaces the limits: a left of 10 and a right of 30
    // turn 1000 and -1000 into 10 and 30.
    NM_RECT u{1000, -1000, -1000, 1000};
    for (int i = 0; i < n; ++i) {
        CObjBase* obj = m_listObject.at(i);
        m_boxSources[i] = BoxSource(obj);
        NM_RECT b;
        obj->GetBoundingBox(b);
        u.fLeft = qMin(u.fLeft, b.fLeft);
        u.fRight = qMax(u.fRight, b.fRight);
        u.fBottom = qMin(u.fBottom, b.fBottom);
        u.fTop = qMax(u.fTop, b.fTop);
    }
    m_boxUnion = u;
    m_nBoxDevWidth = cfg->m_nDevWidth;
    m_nBoxDevHeight = cfg->m_nDevHeight;
    rect = u;
    return true;
}

float SelectBuffer::GetWidth() const
{
    NM_RECT r;
    GetBoundingBox(r);
    return r.fRight - r.fLeft;
}

float SelectBuffer::GetHeight() const
{
    NM_RECT r;
    GetBoundingBox(r);
    return r.fTop - r.fBottom;
}

void SelectBuffer::GetCenterPos(float& x, float& y) const
{
    NM_RECT r;
    GetBoundingBox(r);
    x = (r.fRight - r.fLeft) * 0.5f + r.fLeft;
    y = (r.fTop - r.fBottom) * 0.5f + r.fBottom;
}

void SelectBuffer::GetObjectsPosSize(float& x, float& y, float& w, float& h) const
{
    NM_RECT r;
    GetBoundingBox(r);
    x = (r.fRight - r.fLeft) * 0.5f + r.fLeft;
    y = (r.fTop - r.fBottom) * 0.5f + r.fBottom;
    w = r.fRight - r.fLeft;
    h = r.fTop - r.fBottom;
}

bool SelectBuffer::GetReferencePoint(float& x, float& y, int type) const
{
    NM_RECT r;
    GetBoundingBox(r);
    switch (type) {
    case 1:
    case 2:
        x = r.fLeft;
        y = r.fTop;
        break;
    case 3:
        x = r.fRight;
        y = r.fTop;
        break;
    case 4:
    case 5:
        x = r.fRight;
        y = r.fBottom;
        break;
    case 6:
    case 7:
    case 8:
        x = r.fLeft;
        y = r.fBottom;
        break;
    // Any type outside 1 to 8, such as the 9 that Scale passes, gives the centre.
    default:
        x = (r.fRight - r.fLeft) * 0.5f + r.fLeft;
        y = (r.fTop - r.fBottom) * 0.5f + r.fBottom;
        break;
    }
    return true;
}

bool SelectBuffer::SetWidth(float w, int type)
{
    float rx = 0, ry = 0;
    GetReferencePoint(rx, ry, type);
    const float cur = GetWidth();
    // Covers an empty selection as well as a zero-width one; nothing has been changed yet.
    if (cur == 0.0f)
        return false;
    for (CObjBase* obj : qAsConst(m_listObject))
        obj->Scale(w / cur, 1.0f, rx, ry, false);
    return true;
}

bool SelectBuffer::SetHeight(float h, int type)
{
    float rx = 0, ry = 0;
    GetReferencePoint(rx, ry, type);
    const float cur = GetHeight();
    if (cur == 0.0f)
        return false;
    for (CObjBase* obj : qAsConst(m_listObject))
        obj->Scale(1.0f, h / cur, rx, ry, false);
    return true;
}

// An axis without extent keeps factor 1 instead of failing: a 50 x 0 selection set to 100 x 40 is
// scaled by 2 and 1.
bool SelectBuffer::SetWH(float w, float h, int type)
{
    float rx = 0, ry = 0;
    GetReferencePoint(rx, ry, type);
    const float cw = GetWidth();
    const float ch = GetHeight();
    const float fx = cw == 0.0f ? 1.0f : w / cw;
    const float fy = ch == 0.0f ? 1.0f : h / ch;
    for (CObjBase* obj : qAsConst(m_listObject))
        obj->Scale(fx, fy, rx, ry, false);
    return true;
}

bool SelectBuffer::Offset(float dx, float dy)
{
    for (CObjBase* obj : qAsConst(m_listObject)) {
        // Raised only around this member's move, so code running inside Offset can tell that the
        // selection is moving it.
        obj->m_bSelectMoving = true;
        obj->Offset(dx, dy, true);
        obj->m_bSelectMoving = false;
    }
    return true;
}

// Only the two factors are used. The centre is read once, before the first member changes the box.
bool SelectBuffer::Scale(int, float sx, float sy, bool, bool, NM_RECT*)
{
    float cx = 0, cy = 0;
    GetReferencePoint(cx, cy, 9);
    for (CObjBase* obj : qAsConst(m_listObject)) {
        float px = cx, py = cy;
        // A mirror turns each member over in its own place.
        if (sx == -1.0f || sy == -1.0f) {
            float ox = 0, oy = 0;
            obj->GetCenterPos(ox, oy);
            // Decided per axis: with factors -1 and 2, x turns about the member's own centre while
            // y still scales about the selection's.
            if (sx == -1.0f)
                px = ox;
            if (sy == -1.0f)
                py = oy;
        }
        obj->Scale(sx, sy, px, py, true);
    }
    return true;
}

bool SelectBuffer::Rotate(float degrees, float& cx, float& cy)
{
    for (CObjBase* obj : qAsConst(m_listObject))
        obj->Rotate(degrees, cx, cy, true);
    // The centre is used up by the turn: the caller's variables return as 0, so it must set them
    // again before another turn.
    cx = 0;
    cy = 0;
    return true;
}

bool SelectBuffer::isExistObjectType(QList<CObjBase::TYPE> types) const
{
    for (CObjBase* obj : m_listObject) {
        if (types.contains(CObjBase::TYPE(obj->getType())))
            return true;
    }
    return false;
}
