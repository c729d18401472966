#include "objects/selectbuffer.h"

#include <QGraphicsScene>
#include <QSet>

#include "objects/groupmanage.h"

SelectBuffer::SelectBuffer(Document* doc)
    : m_pDocument(doc)
{
}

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
    m_listIndexed = m_listObject;
    m_setIndexed.insert(obj);
    if (!obj->isSelected())
        obj->setSelected(true);
}

bool SelectBuffer::Remove(CObjBase* obj)
{
    m_listObject.removeAll(obj);
    return true;
}

void SelectBuffer::Clear()
{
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
    for (CObjBase* obj : copy)
        obj->setSelected(false);
    GroupManage::getInstance()->setCanSelectGroup(true);
    m_listObject.clear();
}

void SelectBuffer::RemoveAll()
{
    const QList<CObjBase*> copy = m_listObject;
    m_listObject.clear();
    qDeleteAll(copy);
}

bool SelectBuffer::GetBoundingBox(NM_RECT& rect, bool) const
{
    if (m_listObject.isEmpty()) {
        rect = NM_RECT{0, 0, 0, 0};
        return true;
    }
    NM_RECT u{1000, -1000, -1000, 1000};
    for (CObjBase* obj : m_listObject) {
        NM_RECT b;
        obj->GetBoundingBox(b);
        u.fLeft = qMin(u.fLeft, b.fLeft);
        u.fRight = qMax(u.fRight, b.fRight);
        u.fBottom = qMin(u.fBottom, b.fBottom);
        u.fTop = qMax(u.fTop, b.fTop);
    }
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
        obj->m_bSelectMoving = true;
        obj->Offset(dx, dy, true);
        obj->m_bSelectMoving = false;
    }
    return true;
}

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
