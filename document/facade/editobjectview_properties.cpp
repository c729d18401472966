/*
 * Reads and writes properties of the selection as key-value maps, and deletes the selection. The
 * getters look at the first selected object and give an empty map if its type does not fit. The
 * setters meet in setPropertyOf, which walks the whole selection, applies the edit to each fitting
 * object and emits a single undo step if something changed. Both sides choose objects by a type
 * list, which the exclude flag turns into a list of types to leave out. Deletion gathers its undo
 * maps before it removes anything.
 */
#include "editobjectview.h"

#include <QGraphicsScene>

#include "app/services/globalcfg.h"
#include "app/services/utils.h"
#include "document/model/document.h"
#include "document/facade/undokeys.h"
#include "objects/cobjbarcode.h"
#include "objects/groupmanage.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

namespace {
// The presence of this key in an edit, whatever its value, marks the edit as one that picks a
// linear symbology.
constexpr char kOneBarcodeType[] = "OneBarcodeType";
} // namespace

// Keeps NaN and infinity out of the objects' geometry. A refusal only stores the reason and
// returns false; the caller has to stop by itself. Success leaves an earlier reason in place.
bool EditObjectView::acceptsNumbers(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!qIsFinite(v)) {
            GlobalCfg::getInstance()->m_strErrReason = tr("数值无效");
            return false;
        }
    }
    return true;
}

void EditObjectView::repaint()
{
    m_pDocument->update();
}

int EditObjectView::getObjType()
{
    return objTypeOf(m_pDocument);
}

void EditObjectView::emitUpdateUI()
{
    emit m_pDocument->selChanged();
}

int EditObjectView::objTypeOf(Document* doc)
{
    SelectBuffer* sb = doc->getSelectBuffer();
    CObjBase* first = sb->GetCount() > 0 ? sb->GetObjectPtr(1) : nullptr;
    // -1 stands for an empty selection.
    return first ? first->getType() : -1;
}

QVariantMap EditObjectView::selPropertyOf(Document* doc, const QList<int>& types, bool exclude)
{
    SelectBuffer* sb = doc->getSelectBuffer();
    if (sb->GetCount() == 0)
        return QVariantMap();
    CObjBase* first = sb->GetObjectPtr(1);
    // With exclude false a listed type passes, with true an unlisted one does. The list
    // {TYPE_IMAGE} with true therefore gives the map of anything but an image.
    return first && types.contains(first->getType()) != exclude ? first->getProperty() : QVariantMap();
}

QVariantMap EditObjectView::getVectorPropery()
{
    return selPropertyOf(m_pDocument, {CObjBase::TYPE_VECTOR, CObjBase::TYPE_RECT}, false);
}

QVariantMap EditObjectView::getTextPropery()
{
    return selPropertyOf(m_pDocument, {CObjBase::TYPE_TEXT}, false);
}

QVariantMap EditObjectView::getBarcodePropery()
{
    return selPropertyOf(m_pDocument, {CObjBase::TYPE_BARCODE}, false);
}

QString EditObjectView::getBarcodeRefusal()
{
    SelectBuffer* sb = m_pDocument->getSelectBuffer();
    auto* code = sb->GetCount() > 0 ? qobject_cast<CObjBarCode*>(sb->GetObjectPtr(1)) : nullptr;
    // An empty string means there is nothing to report: no selection, a first object that is no
    // bar code, or a code that was not refused.
    return code && code->isRefused() ? code->getLastError() : QString();
}

QVariantMap EditObjectView::getImagePropery()
{
    return selPropertyOf(m_pDocument, {CObjBase::TYPE_IMAGE}, false);
}

QVariantMap EditObjectView::getFillPropery()
{
    return selPropertyOf(m_pDocument, {CObjBase::TYPE_IMAGE}, true);
}

QVariantMap EditObjectView::get3DPropery()
{
    return selPropertyOf(m_pDocument, {CObjBase::TYPE_3D}, false);
}

void EditObjectView::setVectorPropery(QVariantMap value, CObjBase::TYPE type)
{
    setPropertyOf(value, {CObjBase::TYPE_VECTOR, CObjBase::TYPE_RECT}, false, type, false);
}

void EditObjectView::setTextPropery(QVariantMap value)
{
    setPropertyOf(value, {CObjBase::TYPE_TEXT}, false, CObjBase::TYPE_TEXT, false);
}

void EditObjectView::setBarcodePropery(QVariantMap value)
{
    setPropertyOf(value, {CObjBase::TYPE_BARCODE}, false, CObjBase::TYPE_BARCODE, true);
}

void EditObjectView::setImagePropery(QVariantMap value)
{
    setPropertyOf(value, {CObjBase::TYPE_IMAGE}, false, CObjBase::TYPE_IMAGE, false);
}

void EditObjectView::setFillPropery(QVariantMap value, bool bUpdateUI)
{
    // Images in a mixed selection are skipped, and the other objects take the fill.
    setPropertyOf(value, {CObjBase::TYPE_IMAGE}, true, UndoKey::FillObjType, false);
    if (bUpdateUI)
        emit m_pDocument->selChanged();
}

void EditObjectView::setFillPropery(QVariantMap value)
{
    setFillPropery(value, false);
}

void EditObjectView::set3DPropery(QVariantMap value)
{
    setPropertyOf(value, {CObjBase::TYPE_3D}, false, CObjBase::TYPE_3D, false);
}

bool EditObjectView::applyBarcodeEdit(CObjBase* obj, const QVariantMap& before, const QVariantMap& value)
{
    auto* code = qobject_cast<CObjBarCode*>(obj);
    QVariantMap base = before;
    QVariantMap change = value;
    const bool linearChoice = value.contains(QLatin1String(kOneBarcodeType));
    // An object that is no CObjBarCode cannot say what it is, so the edit's own kind decides.
    const bool linear = code ? code->isOneBarcode() : linearChoice;
    // A 2D code stays square. A linear code keeps the width it was given,
    // except that choosing its symbology makes it twice as wide as high.
    if (!linear)
        base[ObjKey::ObjectWidth] = base.value(ObjKey::ObjectHeight);
    else if (linearChoice)
        base[ObjKey::ObjectWidth] = 2 * base.value(ObjKey::ObjectHeight).toInt();
    // A linear symbology must never reach a 2D code, nor the reverse.
    if (code && linearChoice != code->isOneBarcode())
        change.remove(KindKey::BarCodeType);
    // If the symbology was all the edit held and it was taken out, nothing remains to apply. The
    // false result makes setPropertyOf leave this object out of the undo lists.
    if (change.isEmpty())
        return false;
    // What the encoder refuses is kept all the same (the code then has no
    // outline and says why); undo brings back what it was.
    QVariantMap merged = Utils::mergeQMap(base, change);
    obj->setProperty(merged, true);
    return true;
}

void EditObjectView::setPropertyOf(QVariantMap value, const QList<int>& types, bool exclude, int undoType,
                                   bool barcode)
{
    // Checked before the first object is touched, so that one bad number refuses the whole edit
    // and no part of the selection is left changed.
    for (auto it = value.cbegin(); it != value.cend(); ++it) {
        const int t = it.value().userType();
        if ((t == QMetaType::Double || t == QMetaType::Float) && !acceptsNumbers({it.value().toDouble()}))
            return;
    }
    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
    QVariantList objs;
    QVariantList olds;
    QVariantList news;

    float cx0 = 0;
    float cy0 = 0;
    // A new size or text can shift the selection's centre. It is measured here and again after the
    // loop, and the difference is taken back.
    sb->GetCenterPos(cx0, cy0);

    // The loop runs over its own list, so it does not depend on the buffer staying the same while
    // properties are set.
    const QList<CObjBase*> selection = sb->GetObjList();
    for (CObjBase* obj : selection) {
        const bool listed = types.contains(obj->getType());
        if (listed == exclude)
            continue;
        const QVariantMap before = obj->getProperty();
        if (barcode) {
            // Per object: what one code must not take, the next may.
            if (!applyBarcodeEdit(obj, before, value))
                continue;
        } else {
            // A 3D object sees only the keys sent: under its size lock a whole
            // map would carry all three lengths at once and undo the rescale.
            const bool only3D = !exclude && types.size() == 1 && types.first() == CObjBase::TYPE_3D;
            QVariantMap merged = only3D ? value : Utils::mergeQMap(before, value);
            obj->setProperty(merged, true);
        }
        // The old map is the object's real state, so that undo restores it.
        objs.append(QVariant::fromValue(qulonglong(reinterpret_cast<quintptr>(obj))));
        olds.append(before);
        // Read back from the object and not copied from the merged map, as the object may have
        // adjusted what it was given.
        news.append(obj->getProperty());
    }

    float cx1 = 0;
    float cy1 = 0;
    sb->GetCenterPos(cx1, cy1);
    // A centre that went from 10 to 12 gives -2, which puts the selection back where it was. The
    // same shift goes into the undo map.
    const float dx = cx0 - cx1;
    const float dy = cy0 - cy1;
    sb->Offset(dx, dy);
    repaint();

    // No fitting object, or each one reading the same as before, makes no undo step.
    if (news.isEmpty() || Utils::compareListQMapSame(olds, news))
        return;
    QVariantMap map;
    map[UndoKey::CmdTypeKey] = UndoKey::OBJ_SET_PROPERTY;
    map[UndoKey::CommonObjList] = objs;
    map[UndoKey::SetPropertyObjType] = undoType;
    map[UndoKey::SetPropertyOffsetX] = dx;
    map[UndoKey::SetPropertyOffsetY] = dy;
    map[UndoKey::SetPropertyOldPropList] = olds;
    map[UndoKey::SetPropertyNewPropList] = news;
    emit cmdObjSignal(map);
}

// Returns the undo maps without emitting them, so the caller decides how they are recorded;
// deleteSelectionAsStep sends them together as one list.
QList<QVariantMap> EditObjectView::delObjects()
{
    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
    const QList<CObjBase*> objs = sb->GetObjList();
    QList<QVariantMap> maps;

    // Groups are dissolved while the objects are still in the document, and their map goes into
    // the list ahead of the delete map.
    QVariantMap group = GroupManage::getInstance()->unGroup(objs);
    if (!group.value(GroupKey::GroupDelGroupList).toList().isEmpty()) {
        group[UndoKey::CmdTypeKey] = UndoKey::CMD_OBJ_GROUP;
        maps.append(group);
    }
    if (!objs.isEmpty()) {
        QVariantList list;
        QVariantList pos;
        for (CObjBase* obj : objs) {
            // The map holds only addresses, so the objects must outlive the undo step that refers
            // to them.
            list.append(QVariant::fromValue(qulonglong(reinterpret_cast<quintptr>(obj))));
            pos.append(obj->pos());
        }
        QVariantMap del;
        del[UndoKey::CmdTypeKey] = UndoKey::OBJ_DELETE;
        del[UndoKey::CommonObjList] = list;
        del[UndoKey::CommonObjOldPosList] = pos;
        maps.append(del);
    }
    // The undo command keeps the removed objects.
    m_pDocument->delSelObj(false);
    repaint();
    return maps;
}

void EditObjectView::deleteSelectionAsStep()
{
    const QList<QVariantMap> maps = delObjects();
    if (!maps.isEmpty())
        emit cmdObjListSignal(maps);
}

void EditObjectView::reportCameraLost()
{
    emit devErrorChanged(DevFault::Program, DevFault::CameraLost);
}
