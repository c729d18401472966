/*
 * Creates text objects, centres the selection, looks up pen settings and builds the map that
 * reports new objects to the undo side. An edit is made in the document first and then described
 * in a map sent by cmdObjSignal. newObjMap also serves the copying and combining code, so its
 * layout is shared by every operation that adds objects through it.
 */
#include "editobjectview.h"

#include <QtMath>

#include "app/services/globalcfg.h"
#include "document/model/document.h"
#include "document/facade/undokeys.h"
#include "objects/cobjtext.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

namespace {
// Moves within this distance (mm) are not worth an undo step.
constexpr double kMoveEpsilonMm = 1e-5;
} // namespace

// Stores addresses and positions in two lists of the same order, so entry i of one belongs to
// entry i of the other. The addresses are plain numbers and do not keep the objects alive. The
// list must hold no null.
QVariantMap EditObjectView::newObjMap(const QList<CObjBase*>& objs)
{
    QVariantList list;
    QVariantList pos;
    for (CObjBase* obj : objs) {
        list.append(QVariant::fromValue(qulonglong(reinterpret_cast<quintptr>(obj))));
        pos.append(obj->pos());
    }
    QVariantMap map;
    map[UndoKey::CmdTypeKey] = UndoKey::OBJ_NEW;
    map[UndoKey::CommonObjList] = list;
    map[UndoKey::CommonObjOldPosList] = pos;
    return map;
}

void EditObjectView::createText(QString strText)
{
    QList<CObjBase*> made;
    if (CObjText* obj = m_pDocument->createObjText()) {
        const float W = GlobalCfg::getInstance()->m_nDevWidth;
        QVariantMap map;
        map[ObjKey::FillMode] = 1;
        map[ObjKey::FillType] = 1;
        map[ObjKey::FillPadding] = 0;
        map[ObjKey::FillSpace] = 0.1;
        map[ObjKey::FillAngle] = 0;
        map[KindKey::TextFontName] = QStringLiteral("Arial");
        map[KindKey::TextLetterSpacing] = 0;
        map[KindKey::TextLineSpacing] = 0;
        // The letter height is a fifth of the field width: 20 for a width of 100.
        map[KindKey::TextFontHeight] = double(W * 0.2f);
        map[KindKey::Text] = strText;
        obj->setProperty(map, true);
        // Read before the object is added, because announceEdit is to be given the serial from
        // before the edit.
        const quint64 serial = m_pDocument->selectionSerial();
        {
            // The new selection is told of once, with the text centred.
            Document::Batch batch(m_pDocument);
            m_pDocument->addObjItem(obj);
            SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
            float cx = 0;
            float cy = 0;
            // Works through the select buffer, so it relies on addObjItem having made the new text
            // the selection.
            sb->GetCenterPos(cx, cy);
            sb->Offset(-cx, -cy);
        }
        m_pDocument->announceEdit(serial);
        made.append(obj);
    }
    repaint();
    if (!made.isEmpty())
        emit cmdObjSignal(newObjMap(made));
}

void EditObjectView::createVectorFile(QString strPath)
{
    Q_UNUSED(strPath)
}

void EditObjectView::createPolygon5()
{
}

void EditObjectView::createPolygon6()
{
}

// Moves the selection so that its centre lies on the origin: a centre of (12, -3) gives an offset
// of (-12, 3). With record false the move is made but no undo step is sent.
void EditObjectView::center(bool record)
{
    SelectBuffer* sb = m_pDocument->m_pSelectBuffer;
    float cx = 0;
    float cy = 0;
    sb->GetCenterPos(cx, cy);
    sb->Offset(-cx, -cy);
    repaint();
    emit m_pDocument->selChanged();
    if (record && (qAbs(cx) > kMoveEpsilonMm || qAbs(cy) > kMoveEpsilonMm)) {
        QVariantMap map;
        map[UndoKey::CmdTypeKey] = UndoKey::OBJ_MOVE;
        // Both points are centres of the whole selection, not positions of single objects.
        map[UndoKey::MoveOldPos] = QPointF(cx, cy);
        map[UndoKey::MoveNewPos] = QPointF(0, 0);
        emit cmdObjSignal(map);
    }
}

QVariantMap EditObjectView::getPenParam(int index)
{
    return penParamOf(m_pDocument, index);
}

// An index outside 0 to 7 gives an empty map; doc must not be null.
QVariantMap EditObjectView::penParamOf(Document* doc, int index)
{
    // The document keeps exactly 8 pens and does not check the index.
    if (index < 0 || index >= Document::PEN_COUNT)
        return QVariantMap();
    return doc->getPenParam(index);
}
