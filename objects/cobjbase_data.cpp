/*
 * Packs an object's geometry into variant maps that carry raw pointers next to a type key. Every
 * map starts from the same null base, which the outline and size getters then overwrite in part.
 * Both of those rebuild the shared m_listMarkPath, so a later call changes what an earlier map
 * points to.
 */
#include "objects/cobjbase.h"

#include "objects/objkeys.h"

// Stores the address alone, so the pointed-to object must outlive the variant's use.
QVariant CObjBase::dataPtr(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

QVariantMap CObjBase::baseDataMap()
{
    QVariantMap map;
    map.insert(DataKey::DataOutline, dataPtr(nullptr));
    map.insert(DataKey::DataOutlineType, QString(DataKey::TypeNull));
    map.insert(DataKey::DataFill, dataPtr(nullptr));
    map.insert(DataKey::DataFillType, QString(DataKey::TypeNull));
    return map;
}

QVariantMap CObjBase::getAllData()
{
    return baseDataMap();
}

QVariantMap CObjBase::getAsyncData()
{
    QVariantMap map = baseDataMap();
    map.insert(DataKey::AsyncDataIsEnd, true);
    return map;
}

QVariantMap CObjBase::getAllOutLineData()
{
    QVariantMap map = baseDataMap();
    m_listMarkPath.clear();
    for (const QPainterPath& p : qAsConst(m_listPath))
        m_listMarkPath.append(p);
    map.insert(DataKey::DataFillType, QString(DataKey::TypePainterPathList));
    map.insert(DataKey::DataAll, dataPtr(&m_listMarkPath));
    return map;
}

QVariantMap CObjBase::getAllSizeData()
{
    QVariantMap map = baseDataMap();
    // The box of the paths joined, without the joined copy (a drawing's
    // outline runs to hundreds of megabytes).
    QPainterPath box;
    box.addRect(outlineBounds(m_listPath));
    m_listMarkPath.clear();
    m_listMarkPath.append(box);
    map.insert(DataKey::DataFillType, QString(DataKey::TypePainterPathList));
    map.insert(DataKey::DataAll, dataPtr(&m_listMarkPath));
    return map;
}

// Pairs outlines and hatches by index, keeping each path's two parts adjacent. With two outlines,
// one hatch and all three bits set, the order is outline 0, hatch 0, outline 1; without
// OutlineFirst, hatch 0 comes first.
QList<QPainterPath> CObjBase::makeMarkPathList() const
{
    const bool outline = m_nFillMode & FillModeBit::Outline;
    const bool hatch = m_nFillMode & FillModeBit::Hatch;
    const bool outlineFirst = m_nFillMode & FillModeBit::OutlineFirst;
    QList<QPainterPath> list;
    for (int i = 0; i < m_listPath.size(); ++i) {
        // The hatch list may be shorter than the outline list.
        const bool hasHatch = hatch && i < m_listFillPath.size();
        if (outlineFirst) {
            if (outline)
                list.append(m_listPath.at(i));
            if (hasHatch)
                list.append(m_listFillPath.at(i));
        } else {
            if (hasHatch)
                list.append(m_listFillPath.at(i));
            if (outline)
                list.append(m_listPath.at(i));
        }
    }
    return list;
}
