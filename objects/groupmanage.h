#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include "objects/onegroup.h"

class CObjBase;

// The process-wide list of groups. A group is only a list of objects: the
// objects stay where they are in the scene; selecting one member selects the
// whole group while whole-group selection is on.
class GroupManage : public QObject
{
    Q_OBJECT
public:
    static GroupManage* getInstance();

    // Both return the undo map's group lists ("GroupNewGroupList",
    // "GroupDelGroupList"), each present only when not empty.
    QVariantMap createGroup(QList<CObjBase*> objs);
    QVariantMap unGroup(QList<CObjBase*> objs);
    QVariantMap unGroup(CObjBase* obj);

    // The objects as units: a "OneGroup" variant per group (once, at its first
    // member's place), a qulonglong address per ungrouped object.
    QVariantList objsToGroup(QList<CObjBase*> objs);

    QList<OneGroup> getAllGroup() const;
    void clear();
    void setCanSelectGroup(bool on);
    bool canSelectGroup() const;

    QList<OneGroup>::iterator findGroup(CObjBase* obj);
    bool isInGroup(CObjBase* obj);

signals:
    void trySelectGroupSignal(CObjBase* obj, bool bSelect);

public slots:
    void trySelectGroupSlot(CObjBase* obj, bool bSelect);

    // Index of the object's group in the list of groups; -1 when it is in none.
    int indexOfGroup(CObjBase* obj) const;

private:
    GroupManage();

    // Marks the member look-up for rebuilding; every change of the groups
    // calls it.
    void groupsChanged() { m_bGroupOfStale = true; }

    QList<OneGroup> m_listGroup;
    bool m_bCanSelectGroup = true;
    // Member address -> index of its (first) group in m_listGroup, rebuilt on
    // the first look-up after a change: a selection of many grouped objects
    // asks once per object.
    mutable QHash<qint64, int> m_groupOf;
    mutable bool m_bGroupOfStale = true;
};
