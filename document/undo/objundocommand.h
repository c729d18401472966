#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QUndoCommand>
#include <QVariantMap>

#include "document/facade/undokeys.h"
#include "objects/onegroup.h"
#include "objects/selectbuffer.h"

class CObjBase;
class CObjGroup;
class Document;
class EditObjectView;

// One undo step over an edit that is already made: built from the edit's
// undo map ("CmdType" and the keys of its kind), so the first redo (the one
// QUndoStack::push makes) does nothing. Kinds 3 to 6 work on the copy of the
// selection taken when the map arrives; 0, 1, 2 and 7 on the listed objects.
// Objects out of the scene (an undone creation, a done deletion) belong to
// the command, which deletes them when it is dropped.
class ObjUndoCommand : public QUndoCommand
{
public:
    enum CmdType {
        OBJ_NEW = UndoKey::OBJ_NEW,
        OBJ_DELETE = UndoKey::OBJ_DELETE,
        OBJ_SET_PROPERTY = UndoKey::OBJ_SET_PROPERTY,
        OBJ_MOVE = UndoKey::OBJ_MOVE,
        CMD_OBJ_SCALE = UndoKey::CMD_OBJ_SCALE,
        CMD_OBJ_ROTATE = UndoKey::CMD_OBJ_ROTATE,
        CMD_OBJ_SET_PEN = UndoKey::CMD_OBJ_SET_PEN,
        CMD_OBJ_ALIGN = UndoKey::CMD_OBJ_ALIGN,
        CMD_OBJ_GROUP = UndoKey::CMD_OBJ_GROUP,
        CMD_OBJ_UNGROUP = UndoKey::CMD_OBJ_UNGROUP,
    };

    ObjUndoCommand(Document* doc, EditObjectView* view, QUndoCommand* parent = nullptr);
    ~ObjUndoCommand() override;

    void setCmdObjData(const QVariantMap& map);
    void redo() override;
    void undo() override;

    void undoGroup();
    void redoGroup();
    void execGroup();
    void execUnGroup();

    QString toString();

private:
    // The edit of redo and undo; false when there is nothing to announce
    // (or the kind announces itself).
    bool redoEdit();
    bool undoEdit();
    // Puts the listed objects back into the scene at their old positions.
    void addListed();
    // Takes the listed objects out of the scene; the command then owns them.
    void removeListed();
    // Kind 2: whether the property maps apply at all, and applying a list.
    bool propertyKindKnown() const;
    void applyProperties(const QList<QVariantMap>& maps);
    void placeListed(const QList<QPointF>& positions);
    // Repaints and announces the edit, unless a selection mirrored since
    // serial was announced after it.
    void notifyChanged(quint64 serial);
    QList<CObjBase*> selection() const;

    Document* m_pDocument = nullptr;
    EditObjectView* m_pEditObject = nullptr;
    bool m_bFirstRedo = true;
    int m_nCmdType = 0;
    SelectBuffer m_selBuffer;
    QList<CObjBase*> m_listObj;
    QList<QPointF> m_listOldPos;
    QList<QPointF> m_listNewPos;
    bool m_bOwnObjects = false;
    QPointF m_ptMoveOld;
    QPointF m_ptMoveNew;
    int m_nPropObjType = 0;
    float m_fPropOffsetX = 0;
    float m_fPropOffsetY = 0;
    QList<QVariantMap> m_listOldProp;
    QList<QVariantMap> m_listNewProp;
    float m_fScaleX = 0;
    float m_fScaleY = 0;
    float m_fScaleRefX = 0;
    float m_fScaleRefY = 0;
    float m_fRotAngle = 0;
    float m_fRotCenterX = 0;
    float m_fRotCenterY = 0;
    float m_fRotOffsetX = 0;
    float m_fRotOffsetY = 0;
    QList<int> m_listOldPen;
    int m_nNewPen = 0;
    CObjGroup* m_pGroupItem = nullptr;
    bool m_bOwnGroupItem = false;
    QList<OneGroup> m_listNewGroup;
    QList<OneGroup> m_listDelGroup;
};
