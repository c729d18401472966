/*
 * Picks a job's objects from the snapshot's items, reading selection and bounds from the items at
 * call time.
 */
#include "jobsnapshot.h"

#include <QGraphicsItem>

#include "objects/cobjbase.h"

QList<CObjBase*> JobSnapshot::markObjects() const
{
    QList<CObjBase*> list;
    list.reserve(sceneItems.size());
    for (QGraphicsItem* item : sceneItems) {
        // Items of other classes cast to null and are skipped; markItems keeps them.
        CObjBase* obj = dynamic_cast<CObjBase*>(item);
        if (obj && (!selectedOnly || item->isSelected()))
            list.append(obj);
    }
    return list;
}

QList<QGraphicsItem*> JobSnapshot::markItems() const
{
    QList<QGraphicsItem*> list;
    for (QGraphicsItem* item : sceneItems) {
        if (!selectedOnly || item->isSelected())
            list.append(item);
    }
    return list;
}

QRectF JobSnapshot::itemsBoundingRect() const
{
    // As the scene unites them: topmost first.
    QRectF box;
    // Unselected items count too, even with selectedOnly set; no items give a null box.
    for (QGraphicsItem* item : sceneItems)
        box |= item->sceneBoundingRect();
    return box;
}
