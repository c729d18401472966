/*
 * Collects the scene's marking objects for a job, topmost first.
 */
#include "document.h"

#include <QGraphicsItem>

#include "document/mygraphicsscene.h"
#include "objects/cobjbase.h"
#include "objects/selectbuffer.h"

QList<CObjBase*> Document::getMarkObjList()
{
    // With selected-only marking on but an empty selection buffer, the whole scene is taken.
    const bool selectedOnly = m_bSelMark && m_pSelectBuffer && m_pSelectBuffer->GetCount() > 0;
    QList<CObjBase*> list;
    const QList<QGraphicsItem*> items = m_pScene->items(Qt::DescendingOrder);
    list.reserve(items.size());
    for (QGraphicsItem* item : items) {
        // Scene items that are not CObjBase give null here and are skipped.
        CObjBase* obj = dynamic_cast<CObjBase*>(item);
        if (obj && (!selectedOnly || item->isSelected()))
            list.append(obj);
    }
    return list;
}
