/*
 * Changes the pen, stacking order and alignment of the selected objects. Pen and alignment edits
 * walk the document's select buffer, whose indices run from 1, change the objects in place,
 * repaint and then emit cmdObjSignal with a map of the old and new state for undo. The stacking
 * moves work on the scene's own selected items instead: they read the z order from the scene's
 * top-first item list, set new z values and emit no map.
 */
#include "editobjectview.h"

#include <QDebug>
#include <QGraphicsItem>

#include <algorithm>

#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/facade/undokeys.h"
#include "objects/selectbuffer.h"

namespace {
// Alignment kinds, in the order of the main window's menu.
enum AlignKind {
    // objectsAlign takes these as a plain int and tests ranges, AlignLeft to AlignBottom and
    // AlignCentre to AlignVCentre, so a new kind must not split or stretch a range it does not
    // belong to.
    AlignLeft = 0,
    AlignRight,
    AlignTop,
    AlignBottom,
    AlignCentre,
    AlignHCentre,
    AlignVCentre,
    DistributeH,
    DistributeV,
};

// Undo maps carry an object as a bare address. Such a map does not own the object or keep it
// alive, and its reader has to cast the number back.
QVariant addressOf(CObjBase* obj)
{
    return QVariant::fromValue(qulonglong(reinterpret_cast<quintptr>(obj)));
}
} // namespace

void EditObjectView::setObjectsPen(int pen)
{
    // Pen numbers index the document's 8 pens.
    if (pen < 0 || pen >= Document::PEN_COUNT)
        return;
    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
    QVariantList oldPens;
    // The map built below holds no object list, so an old pen can be matched to its object only by
    // its place in the select buffer.
    for (int i = 1; i <= sb->GetCount(); ++i) {
        CObjBase* obj = sb->GetObjectPtr(i);
        oldPens.append(obj->m_nPenNumber);
        obj->m_nPenNumber = pen;
        obj->update();
    }
    repaint();
    emit m_pDocument->selChanged();
    QVariantMap map;
    map[UndoKey::CmdTypeKey] = UndoKey::CMD_OBJ_SET_PEN;
    map[UndoKey::SetPenOldPenList] = oldPens;
    map[UndoKey::SetPenNewPen] = pen;
    emit cmdObjSignal(map);
}

int EditObjectView::getObjectsPen()
{
    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
    // The first object speaks for the whole selection, even if the others use different pens. With
    // nothing selected the result is 0, which is also a valid pen number.
    return sb->GetCount() > 0 ? sb->GetObjectPtr(1)->m_nPenNumber : 0;
}

void EditObjectView::objMoveTop()
{
    QGraphicsScene* scene = m_pDocument->m_pScene;
    const QList<QGraphicsItem*> selected = scene->selectedItems();
    const QList<QGraphicsItem*> all = scene->items(Qt::DescendingOrder);
    if (all.isEmpty())
        return;
    // The first item is the topmost. Truncation still lands above it: a z of 3.7 gives 3 + 1 = 4.
    // All selected items get this same z, so siblings among them fall back to their insertion
    // order.
    const qreal z = int(all.first()->zValue()) + 1;
    for (QGraphicsItem* item : selected)
        item->setZValue(z);
}

void EditObjectView::objMoveBottom()
{
    QGraphicsScene* scene = m_pDocument->m_pScene;
    const QList<QGraphicsItem*> selected = scene->selectedItems();
    const QList<QGraphicsItem*> all = scene->items(Qt::DescendingOrder);
    if (all.isEmpty())
        return;
    // The last item is the lowest. Truncation goes towards zero and still lands below it: -2.5
    // gives -2 - 1 = -3, and 2.5 gives 2 - 1 = 1.
    const qreal z = int(all.last()->zValue()) - 1;
    for (QGraphicsItem* item : selected)
        item->setZValue(z);
}

namespace {
// Exchanges the z values of the one selected item and its neighbour above
// (step -1) or below (step +1) in the top-first list.
void swapWithNeighbour(QGraphicsScene* scene, int step)
{
    const QList<QGraphicsItem*> selected = scene->selectedItems();
    if (selected.size() != 1)
        return;
    const QList<QGraphicsItem*> all = scene->items(Qt::DescendingOrder);
    // indexOf gives -1 for an item that is not listed. The test below also stops the top item from
    // going up, where j is -1, and the bottom one from going down, where j equals the size.
    const int i = all.indexOf(selected.first());
    const int j = i + step;
    if (i < 0 || j < 0 || j >= all.size())
        return;
    QGraphicsItem* item = all.at(i);
    QGraphicsItem* neighbour = all.at(j);
    const qreal neighbourZ = neighbour->zValue();
    neighbour->setZValue(item->zValue());
    item->setZValue(int(neighbourZ));
}
} // namespace

void EditObjectView::objMoveUp()
{
    swapWithNeighbour(m_pDocument->m_pScene, -1);
}

void EditObjectView::objMoveDown()
{
    swapWithNeighbour(m_pDocument->m_pScene, +1);
}

void EditObjectView::objectsAlign(int type)
{
    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
    QVariantList objs;
    QVariantList oldPos;
    QVariantList newPos;
    const int count = sb->GetCount();

    if (type >= AlignLeft && type <= AlignBottom) {
        NM_RECT s;
        // Taken once, before the loop: the moves shift the objects that define this box, so it
        // must not be measured again in between.
        sb->GetBoundingBox(s);
        for (int i = 1; i <= count; ++i) {
            CObjBase* obj = sb->GetObjectPtr(i);
            // The old position is read before the move and the new one after it, in the same pass
            // as the address, so the three lists match index for index.
            oldPos.append(obj->pos());
            NM_RECT b;
            obj->GetBoundingBox(b);
            switch (type) {
            case AlignLeft:
                // With the selection's left edge at -20 and the object's at 5, the object moves by
                // -25. The object that defines the edge moves by 0.
                obj->Offset(s.fLeft - b.fLeft, 0, true);
                break;
            case AlignRight:
                obj->Offset(s.fRight - b.fRight, 0, true);
                break;
            case AlignTop:
                obj->Offset(0, s.fTop - b.fTop, true);
                break;
            default:
                qDebug() << "void EditObjectView::objectsAlign(int)" << s.fBottom << b.fBottom;
                obj->Offset(0, s.fBottom - b.fBottom, true);
                break;
            }
            objs.append(addressOf(obj));
            newPos.append(obj->pos());
        }
    } else if (type >= AlignCentre && type <= AlignVCentre) {
        float cx = 0;
        float cy = 0;
        sb->GetCenterPos(cx, cy);
        for (int i = 1; i <= count; ++i) {
            CObjBase* obj = sb->GetObjectPtr(i);
            oldPos.append(obj->pos());
            float ox = 0;
            float oy = 0;
            // AlignCentre puts each centre on the common one. AlignHCentre keeps the object's x
            // and takes the common y, so the centres end on a horizontal line; AlignVCentre keeps
            // y and takes the common x.
            obj->GetCenterPos(ox, oy);
            if (type == AlignCentre)
                obj->SetCenterPos(cx, cy);
            else if (type == AlignHCentre)
                obj->SetCenterPos(ox, cy);
            else
                obj->SetCenterPos(cx, oy);
            objs.append(addressOf(obj));
            newPos.append(obj->pos());
        }
    } else if ((type == DistributeH || type == DistributeV) && count >= 3) {
        const bool horizontal = type == DistributeH;
        struct Entry
        {
            CObjBase* obj;
            float key;
            float centre;
        };
        // Later selected first among equal keys.
        QList<Entry> entries;
        for (int i = count; i >= 1; --i) {
            CObjBase* obj = sb->GetObjectPtr(i);
            NM_RECT b;
            obj->GetBoundingBox(b);
            entries.append(horizontal ? Entry{obj, b.fLeft, (b.fLeft + b.fRight) / 2}
                                      : Entry{obj, b.fTop, (b.fTop + b.fBottom) / 2});
        }
        // Only a stable sort keeps the order the downward loop gave to objects with equal keys.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.key < b.key; });
        const float c0 = entries.first().centre;
        const float c1 = entries.last().centre;
        // Order comes from the edges, spacing from the centres. Centres at 0, 10 and 40 give a
        // step of 40 / 2 = 20, so the middle object moves by 0 + 1 * 20 - 10 = 10. The two end
        // objects stay put and are left out of the undo lists.
        const float step = (c1 - c0) / (count - 1);
        for (int k = 1; k < entries.size() - 1; ++k) {
            CObjBase* obj = entries.at(k).obj;
            const float delta = c0 + k * step - entries.at(k).centre;
            oldPos.append(obj->pos());
            if (horizontal)
                obj->Offset(delta, 0, true);
            else
                obj->Offset(0, delta, true);
            objs.append(addressOf(obj));
            newPos.append(obj->pos());
        }
    }

    repaint();
    QVariantMap map;
    map[UndoKey::CmdTypeKey] = UndoKey::CMD_OBJ_ALIGN;
    map[UndoKey::CommonObjList] = objs;
    map[UndoKey::CommonObjOldPosList] = oldPos;
    map[UndoKey::CommonObjNewPosList] = newPos;
    emit cmdObjSignal(map);
}
