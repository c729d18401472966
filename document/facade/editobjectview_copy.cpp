/*
 * Duplicates objects, merges several into one vector object, and forms or dissolves groups. Each
 * operation changes the document first and afterwards reports what it did in maps for the undo
 * side: copying and combining through cmdObjListSignal, grouping and ungrouping through
 * cmdObjSignal. copy works on the list it is given and calls duplicate for the single objects,
 * while the other three operations take their objects from the document's select buffer.
 */
#include "editobjectview.h"

#include <memory>

#include <QSet>

#include "document/model/document.h"
#include "document/model/heldselection.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/facade/undokeys.h"
#include "objects/cobj3d.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjimage.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/groupmanage.h"
#include "objects/objkeys.h"
#include "objects/onegroup.h"
#include "objects/selectbuffer.h"

namespace {
// A copy lies this far right and up of its source, mm.
constexpr float kCopyOffsetMm = 5.0f;

// Turns an address kept as a number, as the group lists hold them, back into a pointer. Nothing is
// checked, so the object must still be alive.
CObjBase* objectAt(qint64 address)
{
    return reinterpret_cast<CObjBase*>(quintptr(address));
}
} // namespace

// Makes one copy, adds it to the document and returns it. The result is null, with nothing added,
// for a kind that has no case here or when the new object could not be created, so callers must
// test it. src itself must not be null.
CObjBase* EditObjectView::duplicate(CObjBase* src)
{
    CObjBase* copy = nullptr;
    QVariantMap map = src->getProperty();
    switch (src->getType()) {
    case CObjBase::TYPE_TEXT:
        if (CObjText* text = m_pDocument->createObjText()) {
            text->setProperty(map, true);
            copy = text;
        }
        break;
    case CObjBase::TYPE_BARCODE:
        if (CObjBarCode* code = m_pDocument->createObjBarCode()) {
            code->setProperty(map, true);
            copy = code;
        }
        break;
    case CObjBase::TYPE_VECTOR:
    // A rectangle is also rebuilt through createObjVector, from the path list of its source.
    case CObjBase::TYPE_RECT:
        if (CObjVector* vector = m_pDocument->createObjVector()) {
            vector->setPathList(src->getPathList());
            vector->setProperty(map, true);
            copy = vector;
        }
        break;
    case CObjBase::TYPE_IMAGE:
        // An object that reports the image type but is not a CObjImage fails this cast and is left
        // uncopied.
        if (auto* source = qobject_cast<CObjImage*>(src)) {
            if (CObjImage* image = m_pDocument->createObjImage()) {
                image->setImage(source->getImage(), false);
                image->setProperty(map, true);
                copy = image;
            }
        }
        break;
    case CObjBase::TYPE_3D:
        copy = src->cloneObj(nullptr);
        break;
    default:
        break; // lines, circles, date, time and serial texts, group items
    }
    if (!copy)
        return nullptr;
    float cx = 0;
    float cy = 0;
    src->GetCenterPos(cx, cy);
    // Placed after the properties are set, so a position among them cannot undo the offset. A
    // source centred at (10, 20) gets its copy at (15, 25).
    copy->SetCenterPos(cx + kCopyOffsetMm, cy + kCopyOffsetMm);
    m_pDocument->addObjItem(copy);
    return copy;
}

// Copies whole groups as groups: objsToGroup returns a OneGroup for grouped objects and a bare
// address for a single one, and the copies of each group are joined into a new group. Afterwards
// the select buffer holds the source objects, not the copies.
void EditObjectView::copy(QList<CObjBase*> objList)
{
    GroupManage* groups = GroupManage::getInstance();
    QList<CObjBase*> made;
    QVariantList newGroups;
    // One walk of the scene for the copies' z values and one selection
    // mirror at the end, not one of each per copy.
    auto batch = std::make_unique<Document::Batch>(m_pDocument);
    HeldSelection held(m_pDocument->m_pScene);

    const QVariantList units = groups->objsToGroup(objList);
    for (const QVariant& unit : units) {
        if (unit.userType() == qMetaTypeId<OneGroup>()) {
            const OneGroup group = unit.value<OneGroup>();
            QList<CObjBase*> copies;
            for (qint64 address : group.m_listObj) {
                // Members that duplicate cannot copy are left out, so the new group may be smaller
                // than its source.
                if (CObjBase* c = duplicate(objectAt(address)))
                    copies.append(c);
            }
            made += copies;
            const QVariantMap formed = groups->createGroup(copies);
            newGroups += formed.value(GroupKey::GroupNewGroupList).toList();
        } else if (CObjBase* c = duplicate(objectAt(unit.toLongLong()))) {
            made.append(c);
        }
    }

    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
    sb->Clear();
    // As Append for each, without its search of the list for every one.
    QSet<CObjBase*> listed;
    for (CObjBase* obj : qAsConst(objList)) {
        // Skips nulls and repeats: a list of A, null, A, B leaves A, B in the buffer.
        if (!obj || listed.contains(obj))
            continue;
        listed.insert(obj);
        sb->m_listObject.append(obj);
        if (!obj->isSelected())
            obj->setSelected(true);
    }
    // Hold and batch are ended by hand instead of at the end of the function, so that the repaint
    // and the undo signal below come after the selection is settled.
    held.changed();
    held.release();
    batch.reset();
    repaint();

    QList<QVariantMap> maps;
    if (!made.isEmpty())
        maps.append(newObjMap(made));
    if (!newGroups.isEmpty()) {
        QVariantMap map;
        map[UndoKey::CmdTypeKey] = UndoKey::CMD_OBJ_GROUP;
        map[GroupKey::GroupNewGroupList] = newGroups;
        maps.append(map);
    }
    if (!maps.isEmpty())
        emit cmdObjListSignal(maps);
}

// Replaces two or more selected objects with a single vector object holding all their outlines;
// with fewer it does nothing.
void EditObjectView::objCombine()
{
    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
    if (sb->GetCount() < 2)
        return;
    QPainterPath combined;
    // The select buffer counts from 1, so the last index equals GetCount().
    for (int i = 1; i <= sb->GetCount(); ++i)
        combined.addPath(sb->GetObjectPtr(i)->getPath());

    // Must follow the loop above, which still needs the selected objects for their paths.
    const QList<QVariantMap> removed = delObjects();

    QList<QVariantMap> maps;
    if (CObjVector* obj = m_pDocument->createObjVector()) {
        QVariantMap map;
        map[ObjKey::FillMode] = 1;
        map[ObjKey::FillType] = 1;
        obj->setProperty(map, true);
        obj->setPath(combined);
        m_pDocument->addObjItem(obj);
        maps.append(newObjMap({obj}));
    }
    repaint();
    // Added even when no vector object could be created, so the removal is still reported and can
    // be undone.
    maps += removed;
    if (!maps.isEmpty())
        emit cmdObjListSignal(maps);
}

void EditObjectView::objGroup()
{
    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
    if (sb->GetCount() < 2)
        return;
    QVariantMap map = GroupManage::getInstance()->createGroup(sb->GetObjList());
    map[UndoKey::CmdTypeKey] = UndoKey::CMD_OBJ_GROUP;
    repaint();
    emit m_pDocument->selChanged();
    emit cmdObjSignal(map);
}

void EditObjectView::objUnGroup()
{
    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
    if (sb->GetCount() < 1)
        return;
    QVariantMap map = GroupManage::getInstance()->unGroup(sb->GetObjList());
    // Ungrouping carries the same command type as objGroup; only the other entries of the map set
    // the two apart.
    map[UndoKey::CmdTypeKey] = UndoKey::CMD_OBJ_GROUP;
    repaint();
    emit m_pDocument->selChanged();
    emit cmdObjSignal(map);
}
