#pragma once

#include <QList>
#include <QMetaType>
#include <QVariant>

// One group: the addresses of its member objects (CObjBase*) as 64-bit
// integers, in the order they were given, without repeats. Travels inside a
// QVariant as the meta-type "OneGroup".
struct OneGroup
{
    QList<qint64> m_listObj;

    QVariant toQVariant() const
    {
        QVariantList list;
        list.reserve(m_listObj.size());
        for (qint64 p : m_listObj)
            list.append(QVariant(qlonglong(p)));
        return list;
    }

    static OneGroup fromQVariant(QVariant v)
    {
        OneGroup g;
        const QVariantList list = v.toList();
        for (const QVariant& e : list)
            g.m_listObj.append(e.toLongLong());
        return g;
    }

    bool operator==(const OneGroup& o) const { return m_listObj == o.m_listObj; }
};

Q_DECLARE_TYPEINFO(OneGroup, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(OneGroup)
