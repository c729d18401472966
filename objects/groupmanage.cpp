/*
 * Keeps one list of groups, each a list of object addresses, and answers which group an object is
 * in. Look-ups go through a hash from address to list index, rebuilt lazily: whatever may alter
 * the list marks the hash stale, and the next indexOfGroup refills it. Grouping and ungrouping
 * return the groups made and dissolved as variant lists, so a caller can record the change. A
 * selection request arrives by signal and is spread over the members of the object's group.
 */
#include "objects/groupmanage.h"

#include <QGraphicsScene>
#include <QSet>

#include "objects/cobjbase.h"
#include "objects/objkeys.h"

namespace {

qint64 addressOf(CObjBase* obj)
{
    return qint64(reinterpret_cast<quintptr>(obj));
}

QVariantList toVariantList(const QList<OneGroup>& groups)
{
    QVariantList list;
    for (const OneGroup& g : groups)
        list.append(QVariant::fromValue(g));
    return list;
}

// Known by name from the start, for readers that look the type up by name.
const int s_nOneGroupType = qRegisterMetaType<OneGroup>(GroupKey::MetaTypeName);

} // namespace

GroupManage::GroupManage()
{
    Q_UNUSED(s_nOneGroupType);
    connect(this, &GroupManage::trySelectGroupSignal, this, &GroupManage::trySelectGroupSlot);
}

GroupManage* GroupManage::getInstance()
{
    static GroupManage instance;
    return &instance;
}

int GroupManage::indexOfGroup(CObjBase* obj) const
{
    if (m_bGroupOfStale) {
        m_groupOf.clear();
        for (int i = 0; i < m_listGroup.size(); ++i) {
            for (qint64 member : m_listGroup.at(i).m_listObj) {
                // An address listed in two groups keeps the lower index, so the earliest group in
                // the list wins.
                if (!m_groupOf.contains(member))
                    m_groupOf.insert(member, i);
            }
        }
        m_bGroupOfStale = false;
    }
    return m_groupOf.value(addressOf(obj), -1);
}

// An object is in one group at most after this, because old groups of the given objects are
// dissolved whole. With groups {A,B} and {C,D}, grouping B and C removes both and adds {B,C}; A
// and D end up ungrouped.
QVariantMap GroupManage::createGroup(QList<CObjBase*> objs)
{
    QVariantMap map;
    if (objs.size() < 2)
        return map;

    QList<OneGroup> dissolved;
    for (CObjBase* obj : qAsConst(objs)) {
        const int i = indexOfGroup(obj);
        if (i >= 0) {
            dissolved.append(m_listGroup.takeAt(i));
            // Must come before the next look-up: takeAt moves later groups down by one, so with
            // index 1 taken, the group at 2 is now at 1 and the hash would point past it.
            groupsChanged();
        }
    }

    OneGroup g;
    QSet<qint64> taken;
    for (CObjBase* obj : qAsConst(objs)) {
        const qint64 a = addressOf(obj);
        if (!taken.contains(a)) {
            taken.insert(a);
            g.m_listObj.append(a);
        }
    }
    m_listGroup.append(g);
    groupsChanged();

    map.insert(GroupKey::GroupNewGroupList, toVariantList({g}));
    if (!dissolved.isEmpty())
        map.insert(GroupKey::GroupDelGroupList, toVariantList(dissolved));
    return map;
}

// Two objects of the same group dissolve it once: the second look-up already finds -1.
QVariantMap GroupManage::unGroup(QList<CObjBase*> objs)
{
    QList<OneGroup> dissolved;
    for (CObjBase* obj : qAsConst(objs)) {
        const int i = indexOfGroup(obj);
        if (i >= 0) {
            dissolved.append(m_listGroup.takeAt(i));
            groupsChanged();
        }
    }
    QVariantMap map;
    if (!dissolved.isEmpty())
        map.insert(GroupKey::GroupDelGroupList, toVariantList(dissolved));
    return map;
}

QVariantMap GroupManage::unGroup(CObjBase* obj)
{
    return unGroup(QList<CObjBase*>{obj});
}

// For A, X, B with A and B grouped, the result is the group, then X.
QVariantList GroupManage::objsToGroup(QList<CObjBase*> objs)
{
    QVariantList units;
    QList<CObjBase*> work = objs;
    while (!work.isEmpty()) {
        CObjBase* obj = work.first();
        const int i = indexOfGroup(obj);
        if (i < 0) {
            units.append(QVariant(qulonglong(reinterpret_cast<quintptr>(obj))));
            work.removeFirst();
            continue;
        }
        const OneGroup g = m_listGroup.at(i);
        units.append(QVariant::fromValue(g));
        // The first object is a member, so the list always shrinks.
        for (qint64 a : g.m_listObj)
            work.removeAll(reinterpret_cast<CObjBase*>(quintptr(a)));
    }
    return units;
}

QList<OneGroup> GroupManage::getAllGroup() const
{
    return m_listGroup;
}

void GroupManage::clear()
{
    m_listGroup.clear();
    groupsChanged();
}

void GroupManage::setCanSelectGroup(bool on)
{
    m_bCanSelectGroup = on;
}

bool GroupManage::canSelectGroup() const
{
    return m_bCanSelectGroup;
}

QList<OneGroup>::iterator GroupManage::findGroup(CObjBase* obj)
{
    // Looked up before the stale mark is set, since a rebuild clears that mark.
    const int i = indexOfGroup(obj);
    // The caller may change the group through the iterator.
    groupsChanged();
    return i < 0 ? m_listGroup.end() : m_listGroup.begin() + i;
}

bool GroupManage::isInGroup(CObjBase* obj)
{
    return indexOfGroup(obj) >= 0;
}

void GroupManage::trySelectGroupSlot(CObjBase* obj, bool bSelect)
{
    if (!m_bCanSelectGroup)
        return;
    const int i = indexOfGroup(obj);
    if (i < 0)
        return;
    // Copy: a selection change re-enters through the document's slot.
    const OneGroup g = m_listGroup.at(i);
    // The scene tells of the group's change once: told of each member, its
    // listeners would walk the selection once per member.
    QGraphicsScene* scene = obj->scene();
    const bool wasBlocked = scene && scene->blockSignals(true);
    bool changed = false;
    for (qint64 a : g.m_listObj) {
        CObjBase* member = reinterpret_cast<CObjBase*>(quintptr(a));
        // Members already in the wanted state are skipped, so a request that alters nothing emits
        // no signal.
        if (member && member->isSelected() != bSelect) {
            member->setSelected(bSelect);
            changed = true;
        }
    }
    if (scene) {
        scene->blockSignals(wasBlocked);
        // If signals were blocked on entry, whoever blocked them is left to announce the change.
        if (changed && !wasBlocked)
            emit scene->selectionChanged();
    }
}
