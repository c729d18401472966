/*
 * Replays and reverts a finished edit on the canvas. setCmdObjData unpacks the edit's map into
 * typed fields and copies the current selection, so it has to run before the command is of use.
 * redo and undo then choose the work by command kind inside a document batch, and announce the
 * result once that batch has closed. The object, position, pen and property lists are paired by
 * index. An ownership flag follows the listed objects as they enter and leave the scene, and the
 * destructor relies on it.
 */
#include "document/undo/objundocommand.h"

#include <QGraphicsScene>
#include <QSet>

#include <algorithm>

#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
#include "objects/cobjbase.h"
#include "objects/cobjgroup.h"
#include "objects/groupmanage.h"
#include "objects/objkeys.h"
#include "document/facade/editobjectview.h"
#include "document/model/heldselection.h"
#include "document/facade/undokeys.h"

namespace {

// One map per listed object, in list order; a variant that holds no list gives an empty result,
// and applyProperties then changes nothing.
QList<QVariantMap> toMapList(const QVariant& v)
{
    QList<QVariantMap> list;
    for (const QVariant& e : v.toList())
        list.append(e.toMap());
    return list;
}

QList<OneGroup> toGroupList(const QVariant& v)
{
    QList<OneGroup> list;
    for (const QVariant& e : v.toList()) {
        // The exact type test admits only values stored as OneGroup; one that is merely
        // convertible to it takes the fromQVariant road with the rest.
        if (e.canConvert<OneGroup>() && e.userType() == qMetaTypeId<OneGroup>())
            list.append(e.value<OneGroup>());
        else
            list.append(OneGroup::fromQVariant(e));
    }
    return list;
}

// The group's numbers are object addresses, so they mean something only inside this process and
// while those objects live.
QList<CObjBase*> toObjects(const OneGroup& g)
{
    QList<CObjBase*> list;
    for (qint64 p : g.m_listObj)
        list.append(reinterpret_cast<CObjBase*>(quintptr(p)));
    return list;
}

// Undoes a scale factor: 2 gives 0.5. Zero has no inverse, so it gives 1 instead of a division by
// zero.
float inverse(float f)
{
    return f == 0.0f ? 1.0f : 1.0f / f;
}

// Bare hex digits: the format strings in toString write the 0x themselves.
QString hexAddress(const void* p)
{
    return QString::number(quintptr(p), 16);
}

} // namespace

ObjUndoCommand::ObjUndoCommand(Document* doc, EditObjectView* view, QUndoCommand* parent)
    : QUndoCommand(parent)
    , m_pDocument(doc)
    , m_pEditObject(view)
    , m_selBuffer(doc)
{
}

ObjUndoCommand::~ObjUndoCommand()
{
    // For the other kinds the listed objects are merely referred to, so dropping such a command
    // must leave them alone.
    const bool ownsKind = m_nCmdType == OBJ_NEW || m_nCmdType == OBJ_DELETE || m_nCmdType == CMD_OBJ_GROUP
                          || m_nCmdType == CMD_OBJ_UNGROUP;
    if (ownsKind && m_bOwnObjects) {
        for (CObjBase* obj : qAsConst(m_listObj)) {
            // Owned objects are out of the scene; never free one a scene holds.
            if (obj && !obj->scene())
                delete obj;
        }
    }
    if ((m_nCmdType == CMD_OBJ_GROUP || m_nCmdType == CMD_OBJ_UNGROUP) && m_bOwnGroupItem && m_pGroupItem
        && !m_pGroupItem->scene())
        delete m_pGroupItem;
}

// A common list whose key is absent keeps its earlier content, while the fields of the kind's own
// case are overwritten, with zero or empty for an absent key.
void ObjUndoCommand::setCmdObjData(const QVariantMap& map)
{
    m_nCmdType = map.value(UndoKey::CmdTypeKey).toInt();
    // Copied by value, because the document's buffer goes on changing: removeListed, for one,
    // takes objects out of it.
    if (m_pDocument && m_pDocument->m_pSelectBuffer)
        m_selBuffer = *m_pDocument->m_pSelectBuffer;

    if (map.contains(UndoKey::CommonObjList)) {
        m_listObj.clear();
        // Objects travel through the map as addresses in 64-bit integers. An entry that is no
        // number becomes a null pointer, which keeps its place so that the indexes still match the
        // position lists; the loops over the list skip it.
        for (const QVariant& v : map.value(UndoKey::CommonObjList).toList())
            m_listObj.append(reinterpret_cast<CObjBase*>(quintptr(v.toLongLong())));
    }
    if (map.contains(UndoKey::CommonObjOldPosList)) {
        m_listOldPos.clear();
        for (const QVariant& v : map.value(UndoKey::CommonObjOldPosList).toList())
            m_listOldPos.append(v.toPointF());
    }
    if (map.contains(UndoKey::CommonObjNewPosList)) {
        m_listNewPos.clear();
        for (const QVariant& v : map.value(UndoKey::CommonObjNewPosList).toList())
            m_listNewPos.append(v.toPointF());
    }

    switch (m_nCmdType) {
    case OBJ_NEW:
        m_bOwnObjects = false; // the new objects belong to the scene
        break;
    case OBJ_DELETE:
        m_bOwnObjects = true; // the producer took them out of the scene
        break;
    case OBJ_SET_PROPERTY:
        m_nPropObjType = map.value(UndoKey::SetPropertyObjType).toInt();
        m_fPropOffsetX = map.value(UndoKey::SetPropertyOffsetX).toFloat();
        m_fPropOffsetY = map.value(UndoKey::SetPropertyOffsetY).toFloat();
        m_listOldProp = toMapList(map.value(UndoKey::SetPropertyOldPropList));
        m_listNewProp = toMapList(map.value(UndoKey::SetPropertyNewPropList));
        break;
    case OBJ_MOVE:
        m_ptMoveOld = map.value(UndoKey::MoveOldPos).toPointF();
        m_ptMoveNew = map.value(UndoKey::MoveNewPos).toPointF();
        break;
    case CMD_OBJ_SCALE:
        m_fScaleX = map.value(UndoKey::ScaleScaleX).toFloat();
        m_fScaleY = map.value(UndoKey::ScaleScaleY).toFloat();
        m_fScaleRefX = map.value(UndoKey::ScaleRefX).toFloat();
        m_fScaleRefY = map.value(UndoKey::ScaleRefY).toFloat();
        break;
    case CMD_OBJ_ROTATE:
        m_fRotAngle = map.value(UndoKey::RotateAngle).toFloat();
        m_fRotCenterX = map.value(UndoKey::RotateCenterX).toFloat();
        m_fRotCenterY = map.value(UndoKey::RotateCenterY).toFloat();
        m_fRotOffsetX = map.value(UndoKey::RotateOffsetX).toFloat();
        m_fRotOffsetY = map.value(UndoKey::RotateOffsetY).toFloat();
        break;
    case CMD_OBJ_SET_PEN:
        m_listOldPen.clear();
        for (const QVariant& v : map.value(UndoKey::SetPenOldPenList).toList())
            m_listOldPen.append(v.toInt());
        m_nNewPen = map.value(UndoKey::SetPenNewPen).toInt();
        break;
    case CMD_OBJ_GROUP:
        m_listNewGroup = toGroupList(map.value(GroupKey::GroupNewGroupList));
        m_listDelGroup = toGroupList(map.value(GroupKey::GroupDelGroupList));
        break;
    // Aligning comes here as well: the common lists read above are all it needs.
    default:
        break;
    }
}

// Leaves out the null entries, so an index into the result need not match one into
// m_selBuffer.m_listObject or m_listOldPen.
QList<CObjBase*> ObjUndoCommand::selection() const
{
    QList<CObjBase*> list;
    for (CObjBase* obj : m_selBuffer.m_listObject) {
        if (obj)
            list.append(obj);
    }
    return list;
}

// Serves the redo of a creation and the undo of a deletion. Both callers have checked m_pDocument,
// which is used here without a further test.
void ObjUndoCommand::addListed()
{
    HeldSelection held(m_pDocument->m_pScene);
    for (int i = 0; i < m_listObj.size(); ++i) {
        CObjBase* obj = m_listObj.at(i);
        if (!obj)
            continue;
        // An object already in this scene is only put back in its place, not added a second time.
        if (obj->scene() != m_pDocument->m_pScene) {
            m_pDocument->addObjItem(obj);
            held.changed();
        }
        // From here the scene holds the object; left set, the flag would claim it for the command
        // as well.
        m_bOwnObjects = false;
        // Runs for objects that were in the scene all along too; one without a stored position
        // stays where it is.
        if (i < m_listOldPos.size())
            obj->setPos(m_listOldPos.at(i));
    }
}

// Serves the redo of a deletion and the undo of a creation, and needs a document with a select
// buffer.
void ObjUndoCommand::removeListed()
{
    HeldSelection held(m_pDocument->m_pScene);
    QSet<CObjBase*> removed;
    // From the last made: the scene takes its last top-level item off at
    // once, any other after a search of all its items.
    for (int i = m_listObj.size() - 1; i >= 0; --i) {
        CObjBase* obj = m_listObj.at(i);
        if (!obj)
            continue;
        if (obj->scene()) {
            // Asked while the object is still in the scene: the removal of an unselected object
            // leaves the selection as it was.
            if (obj->isSelected())
                held.changed();
            obj->scene()->removeItem(obj);
        }
        // Set for an object that was already out of the scene as well, since the command must
        // answer for that one too.
        m_bOwnObjects = true;
        removed.insert(obj);
    }
    // Out of the selection buffer in one pass, not one search per object.
    QList<CObjBase*>& listed = m_pDocument->m_pSelectBuffer->m_listObject;
    // remove_if moves the kept objects to the front in their old order and erase cuts off the
    // rest: [A, B, C] without B becomes [A, C].
    listed.erase(std::remove_if(listed.begin(), listed.end(), [&](CObjBase* obj) { return removed.contains(obj); }),
                 listed.end());
}

// A kind outside this list makes redoEdit and undoEdit return false, so nothing is changed or
// announced.
bool ObjUndoCommand::propertyKindKnown() const
{
    switch (m_nPropObjType) {
    case CObjBase::TYPE_VECTOR:
    case CObjBase::TYPE_RECT:
    case CObjBase::TYPE_TEXT:
    case CObjBase::TYPE_IMAGE:
    case CObjBase::TYPE_BARCODE:
    case CObjBase::TYPE_3D:
    // Not the type of one object: applyProperties takes it to mean every listed object but the
    // images.
    case UndoKey::FillObjType:
        return true;
    default:
        return false;
    }
}

void ObjUndoCommand::applyProperties(const QList<QVariantMap>& maps)
{
    // Stops at the shorter list, so an object without a map is left alone.
    for (int i = 0; i < m_listObj.size() && i < maps.size(); ++i) {
        CObjBase* obj = m_listObj.at(i);
        if (!obj)
            continue;
        const int type = obj->getType();
        // Objects that do not qualify still use up their index. For a text change on [rect, text],
        // the text gets map 1, not map 0.
        const bool qualifies = m_nPropObjType == UndoKey::FillObjType ? type != CObjBase::TYPE_IMAGE
                                                                  : type == m_nPropObjType;
        if (!qualifies)
            continue;
        // A copy, so that the stored map stays as it was for the next undo or redo, whatever
        // setProperty does with its argument.
        QVariantMap map = maps.at(i);
        obj->setProperty(map, true);
    }
}

// Serves both directions of an alignment, with the new positions for redo and the old ones for
// undo. Objects beyond the end of the positions stay put.
void ObjUndoCommand::placeListed(const QList<QPointF>& positions)
{
    for (int i = 0; i < m_listObj.size() && i < positions.size(); ++i) {
        if (CObjBase* obj = m_listObj.at(i))
            obj->setPos(positions.at(i));
    }
}

void ObjUndoCommand::notifyChanged(quint64 serial)
{
    if (m_pEditObject)
        m_pEditObject->updateShow();
    // The batch the edit ran in may have announced its selection already.
    if (m_pDocument)
        m_pDocument->announceEdit(serial);
}

void ObjUndoCommand::redo()
{
    // The edit is already in place at this point; running it again would turn an offset of 5 into
    // 10. The flag falls before the document is looked at, so it is used up by the first call in
    // any case.
    if (m_bFirstRedo) {
        m_bFirstRedo = false;
        return;
    }
    if (!m_pDocument)
        return;
    // Read before the batch opens, so that announceEdit can tell a selection announced during the
    // batch from an earlier one.
    const quint64 serial = m_pDocument->selectionSerial();
    {
        // The document answers the selection once, not once per object.
        Document::Batch batch(m_pDocument);
        if (!redoEdit())
            return;
    }
    // Stands after the inner braces because the batch ends with them; a false result from redoEdit
    // has already left the method by then.
    notifyChanged(serial);
}

bool ObjUndoCommand::redoEdit()
{
    switch (m_nCmdType) {
    case OBJ_NEW:
        addListed();
        break;
    case OBJ_DELETE:
        removeListed();
        break;
    case OBJ_SET_PROPERTY:
        if (!propertyKindKnown())
            return false;
        applyProperties(m_listNewProp);
        // The maps went to the listed objects, whereas the offset moves the selection copy.
        // undoEdit uses the same offset negated.
        m_selBuffer.Offset(m_fPropOffsetX, m_fPropOffsetY);
        break;
    case OBJ_MOVE: {
        // The stored point is where the selection's centre must end up, so the step is worked out
        // from the centre as it is now. With the centre at (10, 20) and a target of (35, 20) the
        // offset is (25, 0).
        float cx = 0, cy = 0;
        m_selBuffer.GetCenterPos(cx, cy);
        m_selBuffer.Offset(float(m_ptMoveNew.x()) - cx, float(m_ptMoveNew.y()) - cy);
        break;
    }
    case CMD_OBJ_SCALE:
        // A factor of exactly -1 stands for a mirror on that axis and goes through the buffer;
        // other factors scale the objects one by one about the stored reference point.
        if (m_fScaleX == -1.0f)
            m_selBuffer.Scale(0, -1.0f, 1.0f, false, false, nullptr);
        else if (m_fScaleY == -1.0f)
            m_selBuffer.Scale(0, 1.0f, -1.0f, false, false, nullptr);
        else {
            for (CObjBase* obj : selection())
                obj->Scale(m_fScaleX, m_fScaleY, m_fScaleRefX, m_fScaleRefY, false);
        }
        break;
    case CMD_OBJ_ROTATE:
        for (CObjBase* obj : selection())
            obj->Rotate(m_fRotAngle, m_fRotCenterX, m_fRotCenterY, true);
        // The offset follows the rotation, and undoEdit has to take the two back in the opposite
        // order.
        m_selBuffer.Offset(m_fRotOffsetX, m_fRotOffsetY);
        break;
    case CMD_OBJ_SET_PEN:
        for (CObjBase* obj : selection())
            obj->m_nPenNumber = m_nNewPen;
        break;
    case CMD_OBJ_ALIGN:
        placeListed(m_listNewPos);
        break;
    case CMD_OBJ_GROUP:
        redoGroup();
        // redoGroup refreshes the view and emits the selection signal itself; returning true would
        // add a second announcement.
        return false;
    default:
        return false;
    }
    return true;
}

// Has no exception for the first call, unlike redo: the edit is in place from the start, so the
// first undo has real work to do.
void ObjUndoCommand::undo()
{
    if (!m_pDocument)
        return;
    const quint64 serial = m_pDocument->selectionSerial();
    {
        Document::Batch batch(m_pDocument);
        if (!undoEdit())
            return;
    }
    notifyChanged(serial);
}

bool ObjUndoCommand::undoEdit()
{
    switch (m_nCmdType) {
    case OBJ_NEW:
        // The created objects leave the scene but stay alive in the command, ready for addListed
        // on the next redo.
        removeListed();
        break;
    case OBJ_DELETE:
        addListed();
        break;
    case OBJ_SET_PROPERTY:
        if (!propertyKindKnown())
            return false;
        applyProperties(m_listOldProp);
        m_selBuffer.Offset(-m_fPropOffsetX, -m_fPropOffsetY);
        break;
    case OBJ_MOVE: {
        float cx = 0, cy = 0;
        // As in redoEdit, the step starts from the present centre, so rounding does not pile up
        // over repeated undo and redo.
        m_selBuffer.GetCenterPos(cx, cy);
        m_selBuffer.Offset(float(m_ptMoveOld.x()) - cx, float(m_ptMoveOld.y()) - cy);
        break;
    }
    case CMD_OBJ_SCALE:
        // A mirror is its own inverse.
        if (m_fScaleX == -1.0f)
            m_selBuffer.Scale(0, -1.0f, 1.0f, false, false, nullptr);
        else if (m_fScaleY == -1.0f)
            m_selBuffer.Scale(0, 1.0f, -1.0f, false, false, nullptr);
        else {
            // Uses the same reference point as redo, since a scale is reversed only about its own
            // centre: factors 2 and 0.5 come back as 0.5 and 2.
            for (CObjBase* obj : selection())
                obj->Scale(inverse(m_fScaleX), inverse(m_fScaleY), m_fScaleRefX, m_fScaleRefY, false);
        }
        break;
    case CMD_OBJ_ROTATE:
        // The offset has to go first, as the rotation centre belongs to the state before it. A
        // quarter turn about (0, 0) and an offset of (10, 0) take (1, 0) to (0, 1) and then (10,
        // 1). Going back gives (0, 1), then (1, 0); turning first would end at (-9, -10).
        m_selBuffer.Offset(-m_fRotOffsetX, -m_fRotOffsetY);
        for (CObjBase* obj : selection())
            obj->Rotate(-m_fRotAngle, m_fRotCenterX, m_fRotCenterY, true);
        break;
    case CMD_OBJ_SET_PEN: {
        // The unfiltered list, because selection() would shift the indexes. For [A, null, C] with
        // old pens [1, 2, 3], C gets 3 back; without the null entry it would get 2.
        const QList<CObjBase*> objs = m_selBuffer.m_listObject;
        for (int i = 0; i < objs.size() && i < m_listOldPen.size(); ++i) {
            if (objs.at(i))
                objs.at(i)->m_nPenNumber = m_listOldPen.at(i);
        }
        break;
    }
    case CMD_OBJ_ALIGN:
        placeListed(m_listOldPos);
        break;
    case CMD_OBJ_GROUP:
        undoGroup();
        return false;
    default:
        return false;
    }
    return true;
}

// Dissolves the replaced groups before making the new ones, so that an object found in both lists
// has left its old group by the time the new one is made.
void ObjUndoCommand::redoGroup()
{
    GroupManage* manager = GroupManage::getInstance();
    for (const OneGroup& g : qAsConst(m_listDelGroup))
        manager->unGroup(toObjects(g));
    for (const OneGroup& g : qAsConst(m_listNewGroup))
        manager->createGroup(toObjects(g));
    if (m_pEditObject)
        m_pEditObject->updateShow();
    // Emitted by hand, as this path does not pass through notifyChanged and listeners still have
    // to learn of the new grouping.
    if (m_pDocument && m_pDocument->m_pScene)
        emit m_pDocument->m_pScene->selectionChanged();
}

// Mirrors redoGroup with the two lists exchanged: the new groups have to go before their members
// can return to the former ones.
void ObjUndoCommand::undoGroup()
{
    GroupManage* manager = GroupManage::getInstance();
    for (const OneGroup& g : qAsConst(m_listNewGroup))
        manager->unGroup(toObjects(g));
    for (const OneGroup& g : qAsConst(m_listDelGroup))
        manager->createGroup(toObjects(g));
    if (m_pEditObject)
        m_pEditObject->updateShow();
    if (m_pDocument && m_pDocument->m_pScene)
        emit m_pDocument->m_pScene->selectionChanged();
}

void ObjUndoCommand::execGroup()
{
    if (!m_pGroupItem || !m_pDocument)
        return;
    for (CObjBase* obj : qAsConst(m_listObj)) {
        if (!obj)
            continue;
        if (obj->scene())
            obj->scene()->removeItem(obj);
        m_pGroupItem->addToGroup(obj);
    }
    m_bOwnObjects = false;
    m_pDocument->m_pScene->addItem(m_pGroupItem);
    m_bOwnGroupItem = false;
    notifyChanged(m_pDocument->selectionSerial());
}

void ObjUndoCommand::execUnGroup()
{
    if (!m_pGroupItem || !m_pDocument)
        return;
    m_pGroupItem->setParentItem(nullptr);
    for (CObjBase* obj : qAsConst(m_listObj)) {
        if (!obj)
            continue;
        m_pGroupItem->removeFromGroup(obj);
        obj->setParentItem(nullptr);
        if (obj->scene() != m_pDocument->m_pScene)
            m_pDocument->m_pScene->addItem(obj);
    }
    m_bOwnObjects = false;
    if (m_pGroupItem->scene())
        m_pGroupItem->scene()->removeItem(m_pGroupItem);
    m_bOwnGroupItem = true;
    notifyChanged(m_pDocument->selectionSerial());
}

// Describes the command as text, with its address to tell it from others of its kind. For a
// creation or deletion it asks the listed objects for their type, so they must still be alive.
QString ObjUndoCommand::toString()
{
    const QString addr = hexAddress(this);
    QString s;
    switch (m_nCmdType) {
    case OBJ_NEW:
    case OBJ_DELETE:
        // The two-string arg fills %1 and %2 in one pass, and the size then goes to the lowest
        // marker left, %3.
        s = QStringLiteral("%1 cmd(0x%2) obj size:%3")
                .arg(m_nCmdType == OBJ_NEW ? QStringLiteral("OBJ_NEW") : QStringLiteral("OBJ_DELETE"), addr)
                .arg(m_listObj.size());
        // A null entry is written as type -1.
        for (int i = 0; i < m_listObj.size(); ++i)
            s += QStringLiteral(" obj[%1] type:%2 ").arg(i).arg(m_listObj.at(i) ? m_listObj.at(i)->getType() : -1);
        break;
    case OBJ_SET_PROPERTY:
        s = QStringLiteral("OBJ_SET_PROPERTY cmd(0x%1) %2 %3 %4")
                .arg(addr)
                .arg(m_nPropObjType)
                .arg(m_fPropOffsetX)
                .arg(m_fPropOffsetY);
        break;
    case OBJ_MOVE:
        s = QStringLiteral("OBJ_MOVE cmd(0x%1) from (%2 %3) to (%4 %5)")
                .arg(addr)
                .arg(m_ptMoveOld.x())
                .arg(m_ptMoveOld.y())
                .arg(m_ptMoveNew.x())
                .arg(m_ptMoveNew.y());
        break;
    case CMD_OBJ_SCALE:
        s = QStringLiteral("CMD_OBJ_SCALE cmd(0x%1) %2 %3").arg(addr).arg(m_fScaleX).arg(m_fScaleY);
        break;
    case CMD_OBJ_ROTATE:
        s = QStringLiteral("CMD_OBJ_ROTATE cmd(0x%1) %2 %3 %4 %5 %6")
                .arg(addr)
                .arg(m_fRotAngle)
                .arg(m_fRotCenterX)
                .arg(m_fRotCenterY)
                .arg(m_fRotOffsetX)
                .arg(m_fRotOffsetY);
        break;
    case CMD_OBJ_SET_PEN: {
        const QList<CObjBase*> objs = m_selBuffer.m_listObject;
        s = QStringLiteral("CMD_OBJ_SET_PEN cmd(0x%1) obj size:%2").arg(addr).arg(objs.size());
        // Goes by the raw list, as undoEdit does; an object without a stored pen shows -1.
        for (int i = 0; i < objs.size(); ++i)
            s += QStringLiteral(" obj[%1] oldpen:%2 newpen:%3")
                     .arg(i)
                     .arg(i < m_listOldPen.size() ? m_listOldPen.at(i) : -1)
                     .arg(m_nNewPen);
        break;
    }
    case CMD_OBJ_ALIGN:
    case CMD_OBJ_GROUP:
    case CMD_OBJ_UNGROUP: {
        const QString name = m_nCmdType == CMD_OBJ_ALIGN   ? QStringLiteral("CMD_OBJ_ALIGN")
                             : m_nCmdType == CMD_OBJ_GROUP ? QStringLiteral("CMD_OBJ_GROUP")
                                                           : QStringLiteral("CMD_OBJ_UNGROUP");
        s = QStringLiteral("%1 cmd(0x%2) obj size:%3").arg(name, addr).arg(m_listObj.size());
        for (int i = 0; i < m_listObj.size(); ++i) {
            // Missing positions are written as 0 0. Object 0 aligned from (1, 2) to (3, 2) adds "
            // obj[0] 1 2 3 2".
            const QPointF o = i < m_listOldPos.size() ? m_listOldPos.at(i) : QPointF();
            const QPointF n = i < m_listNewPos.size() ? m_listNewPos.at(i) : QPointF();
            s += QStringLiteral(" obj[%1] %2 %3 %4 %5").arg(i).arg(o.x()).arg(o.y()).arg(n.x()).arg(n.y());
        }
        break;
    }
    // A kind without a case gives an empty string.
    default:
        break;
    }
    return s;
}
