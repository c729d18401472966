/*
 * Resizes and moves the selection as a whole, clears it and answers questions about its content.
 * The resizing and moving calls refuse numbers that are not finite, act through the select buffer
 * and repaint. Setting the width or height emits a scale map and setObjectsPos a move map, while
 * setObjectsWH and offset emit none, so their caller has to record any undo step.
 */
#include "editobjectview.h"

#include <QtMath>

#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/facade/undokeys.h"
#include "objects/groupmanage.h"
#include "objects/selectbuffer.h"

namespace {
// Centre moves within this distance (mm) are not worth an undo step.
constexpr double kMoveEpsilonMm = 1e-5;

QVariantMap scaleMap(float sx, float sy, float rx, float ry)
{
    QVariantMap map;
    map[UndoKey::CmdTypeKey] = UndoKey::CMD_OBJ_SCALE;
    map[UndoKey::ScaleScaleX] = sx;
    map[UndoKey::ScaleScaleY] = sy;
    map[UndoKey::ScaleRefX] = rx;
    map[UndoKey::ScaleRefY] = ry;
    return map;
}
} // namespace

void EditObjectView::setObjectsWidth(float width, bool keepRatio, int ref)
{
    if (!acceptsNumbers({width}))
        return;
    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
    const float W = sb->GetWidth();
    const float H = sb->GetHeight();
    // A selection without width has no scale factor, and the division below would fail.
    if (W == 0.0f)
        return;
    float rx = 0;
    float ry = 0;
    // Read before the resize, because the undo map needs the point that belongs to the old size.
    sb->GetReferencePoint(rx, ry, ref);
    const float sx = width / W;
    float sy = 1.0f;
    // 40 x 20 set to a width of 60 gives sx = 1.5 and a height of 30. A flat selection has no
    // ratio to keep and takes the other branch.
    if (keepRatio && H != 0.0f) {
        sb->SetWH(width, H * sx, ref);
        emit m_pDocument->m_pScene->selectionChanged();
        sy = sx;
    } else {
        sb->SetWidth(width, ref);
    }
    repaint();
    // An unchanged width divides to exactly 1, so the exact comparison is enough.
    if (sx != 1.0f || sy != 1.0f)
        emit cmdObjSignal(scaleMap(sx, sy, rx, ry));
}

void EditObjectView::setObjectsHeight(float height, bool keepRatio, int ref)
{
    if (!acceptsNumbers({height}))
        return;
    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
    const float W = sb->GetWidth();
    const float H = sb->GetHeight();
    if (H == 0.0f)
        return;
    float rx = 0;
    float ry = 0;
    sb->GetReferencePoint(rx, ry, ref);
    const float sy = height / H;
    float sx = 1.0f;
    // 40 x 20 set to a height of 10 gives sy = 0.5 and a width of 20.
    if (keepRatio && W != 0.0f) {
        sb->SetWH(W * sy, height, ref);
        emit m_pDocument->m_pScene->selectionChanged();
        sx = sy;
    } else {
        sb->SetHeight(height, ref);
    }
    repaint();
    if (sx != 1.0f || sy != 1.0f)
        emit cmdObjSignal(scaleMap(sx, sy, rx, ry));
}

void EditObjectView::setObjectsWH(float width, float height, int ref)
{
    if (!acceptsNumbers({width, height}))
        return;
    m_pDocument->m_pSelectBuffer->SetWH(width, height, ref);
    emit m_pDocument->m_pScene->selectionChanged();
    repaint();
}

void EditObjectView::offset(float dx, float dy)
{
    if (!acceptsNumbers({dx, dy}))
        return;
    m_pDocument->m_pSelectBuffer->Offset(dx, dy);
    repaint();
}

void EditObjectView::setObjectsPos(float x, float y)
{
    if (!acceptsNumbers({x, y}))
        return;
    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
    float cx = 0;
    float cy = 0;
    sb->GetCenterPos(cx, cy);
    // x and y name the wanted centre. cx and cy keep the old centre, which the undo test below
    // still needs.
    sb->Offset(x - cx, y - cy);
    repaint();
    if (qAbs(double(cx) - double(x)) > kMoveEpsilonMm || qAbs(double(cy) - double(y)) > kMoveEpsilonMm) {
        QVariantMap map;
        map[UndoKey::CmdTypeKey] = UndoKey::OBJ_MOVE;
        map[UndoKey::MoveOldPos] = QPointF(cx, cy);
        map[UndoKey::MoveNewPos] = QPointF(x, y);
        emit cmdObjSignal(map);
    }
}

void EditObjectView::setObjectsPosOffset(float dx, float dy)
{
    float cx = 0;
    float cy = 0;
    float w = 0;
    float h = 0;
    m_pDocument->m_pSelectBuffer->GetObjectsPosSize(cx, cy, w, h);
    // Going through setObjectsPos brings the number check and the undo step along.
    setObjectsPos(cx + dx, cy + dy);
}

int EditObjectView::getSelCount()
{
    return m_pDocument->m_pSelectBuffer->GetCount();
}

void EditObjectView::clearSelects()
{
    // Group selection is off while both selections are emptied. The two calls must stay paired,
    // and the second sets true whatever the value was before.
    GroupManage::getInstance()->setCanSelectGroup(false);
    m_pDocument->getScene()->clearSelection();
    m_pDocument->m_pSelectBuffer->Clear();
    GroupManage::getInstance()->setCanSelectGroup(true);
    repaint();
}

bool EditObjectView::selectionHolds(const QList<int>& types, bool exclude)
{
    for (CObjBase* obj : m_pDocument->getSelectBuffer()->GetObjList()) {
        // With exclude true this asks for an object of a type not listed. An empty selection gives
        // false either way.
        if (types.contains(obj->getType()) != exclude)
            return true;
    }
    return false;
}
