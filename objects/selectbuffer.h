#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QTransform>
#include <QVector>

#include "objects/cobjbase.h"
#include "objects/nm_rect.h"

class Document;

// The document's current selection, in the order the objects were appended,
// and the operations on it as a whole. Lengths, positions and boxes are device
// millimetres. Does not own the objects; copies are snapshots.
//
// Reference points: 1, 2 top-left; 3 top-right; 4, 5 bottom-right;
// 6, 7, 8 bottom-left; anything else the centre.
class SelectBuffer
{
public:
    explicit SelectBuffer(Document* doc = nullptr);
    // A copy (an undo command's snapshot) takes the list, not the look-ups
    // kept beside it: those would pin memory for every selection on the
    // undo stack.
    SelectBuffer(const SelectBuffer& other);
    SelectBuffer& operator=(const SelectBuffer& other);

    CObjBase* GetObjectPtr(int i) const; // counted from 1
    QList<CObjBase*> GetObjList() const;
    int GetCount() const;
    void Append(CObjBase* obj);
    bool Remove(CObjBase* obj);
    void Clear();
    void RemoveAll();

    bool GetBoundingBox(NM_RECT& rect, bool bFlag = false) const;
    float GetWidth() const;
    float GetHeight() const;
    void GetCenterPos(float& x, float& y) const;
    void GetObjectsPosSize(float& x, float& y, float& w, float& h) const;
    bool GetReferencePoint(float& x, float& y, int type) const;

    bool SetWidth(float w, int type);
    bool SetHeight(float h, int type);
    bool SetWH(float w, float h, int type);
    bool Offset(float dx, float dy);
    bool Scale(int nFlag, float sx, float sy, bool bFlag1, bool bFlag2, NM_RECT* pRect);
    bool Rotate(float degrees, float& cx, float& cy);
    bool isExistObjectType(QList<CObjBase::TYPE> types) const;

    QList<CObjBase*> m_listObject;
    Document* m_pDocument = nullptr;

private:
    // The members of m_listObject as of m_listIndexed, a copy sharing its
    // data: any change made to m_listObject from outside detaches it from
    // that copy, and the set is built again on the next Append. Keeps a run
    // of appends linear instead of searching the list each time.
    bool isListed(CObjBase* obj);
    QSet<CObjBase*> m_setIndexed;
    QList<CObjBase*> m_listIndexed;

    // The last union of the members' boxes and what each member's box was
    // made of: its place in the scene, its outline's extent there (kept in
    // step with the outline by every edit, for drawing), its turn and the
    // field sizes it converts with. The window reads the box after every
    // change of the scene; while none of that changed for any member, in
    // the same order, the union is the same.
    struct BoxSource
    {
        CObjBase* obj = nullptr;
        QPointF pos;
        QRectF bounds;
        QTransform itemTransform;
        float rotate = 0.0f;
        float sizes[6] = {};
        explicit BoxSource(CObjBase* o = nullptr);
        bool matches(CObjBase* o) const;
    };
    mutable QVector<BoxSource> m_boxSources;
    mutable NM_RECT m_boxUnion{0, 0, 0, 0};
    mutable int m_nBoxDevWidth = 0;
    mutable int m_nBoxDevHeight = 0;
};
