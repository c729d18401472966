/*
 * Holds scene items as children and keeps them in place on the canvas when they join or leave.
 * Both directions work alike: the item's mapping to its new parent is measured before
 * re-parenting, its new position and its own rotation, scale and transformation list are taken
 * out, and the rest becomes its transform. m_rectChildren, which grows on an add and is recomputed
 * on a removal, serves as the bounding rectangle. Scale, Offset and Rotate report success without
 * changing anything, and cloneObj gives null.
 */
#include "objects/cobjgroup.h"

#include <QGraphicsTransform>
#include <QMatrix4x4>
#include <QtGlobal>

#include "objects/itempaintcache.h"

namespace {

// The item's own transformations (list, rotation, scale about its origin
// point), cancelled so that only the item-to-parent mapping remains.
void cancelOwnTransformations(QGraphicsItem* item, QTransform& t)
{
    const QPointF origin = item->transformOriginPoint();
    QMatrix4x4 m;
    const QList<QGraphicsTransform*> list = item->transformations();
    for (QGraphicsTransform* gt : list)
        gt->applyTo(&m);
    // Qt applies these parts again on top of the item's transform, so leaving them in t would
    // count them twice. For an item of scale 2, t holds a factor of 2; the half taken in here
    // leaves 1, and Qt's own 2 restores the total.
    t *= m.toTransform().inverted();
    t.translate(origin.x(), origin.y());
    t.rotate(-item->rotation());
    t.scale(1 / item->scale(), 1 / item->scale());
    t.translate(-origin.x(), -origin.y());
}

} // namespace

CObjGroup::CObjGroup(CObjBase* parent)
    : CObjBase(parent)
    , m_rectChildren(0, 0, 0, 0)
{
    // Events for the children go to the group, so a click on a child acts on the whole.
    setHandlesChildEvents(true);
    setType(TYPE_GROUP);
}

QVariantMap CObjGroup::getAllData()
{
    return CObjBase::getAllData();
}

void CObjGroup::setProperty(QVariantMap& map, bool rebuild)
{
    CObjBase::setProperty(map, rebuild);
}

QVariantMap CObjGroup::getProperty()
{
    QVariantMap map;
    const QVariantMap base = CObjBase::getProperty();
    for (auto it = base.cbegin(); it != base.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

CObjBase* CObjGroup::cloneObj(CObjBase*)
{
    return nullptr;
}

bool CObjGroup::Scale(float, float, float, float, bool)
{
    return true;
}

bool CObjGroup::Offset(float, float, bool)
{
    return true;
}

bool CObjGroup::Rotate(float, float, float, bool)
{
    return true;
}

void CObjGroup::paint(QPainter*, const QStyleOptionGraphicsItem* option, QWidget*)
{
    ItemPaintCache::notePainted(this, option);
}

QRectF CObjGroup::boundingRect() const
{
    return m_rectChildren;
}

void CObjGroup::addToGroup(QGraphicsItem* item)
{
    if (!item) {
        qWarning("QGraphicsItemGroup::addToGroup: cannot add null item");
        return;
    }
    if (item == this) {
        qWarning("QGraphicsItemGroup::addToGroup: cannot add a group to itself");
        return;
    }
    bool ok = false;
    // Measured while the item still has its old parent; setPos and setParentItem below would
    // change the answer.
    const QTransform itemTransform = item->itemTransform(this, &ok);
    if (!ok) {
        qWarning("QGraphicsItemGroup::addToGroup: could not find a valid transformation from item to group coordinates");
        return;
    }

    QTransform t(itemTransform);
    // For a plain item found at (30, 20) in the group, the position becomes (30, 20) and the
    // translation below takes the same amount out of t, which leaves the identity.
    item->setPos(mapFromItem(item, 0, 0));
    item->setParentItem(this);
    if (!item->pos().isNull())
        t *= QTransform::fromTranslate(-item->x(), -item->y());
    cancelOwnTransformations(item, t);
    item->setTransform(t);

    prepareGeometryChange();
    // The mapping from before the move still holds, since the item has not moved on the canvas.
    m_rectChildren |= itemTransform.mapRect(item->boundingRect() | item->childrenBoundingRect());
    update();
}

void CObjGroup::removeFromGroup(QGraphicsItem* item)
{
    if (!item) {
        qWarning("QGraphicsItemGroup::removeFromGroup: cannot remove null item");
        return;
    }
    QGraphicsItem* newParent = parentItem();
    bool ok = false;
    // A group without a parent releases the item into the scene itself, so the scene mapping is
    // used.
    QTransform t = newParent ? item->itemTransform(newParent, &ok) : item->sceneTransform();

    const QPointF oldPos = item->mapToItem(newParent, 0, 0);
    item->setParentItem(newParent);
    item->setPos(oldPos);
    if (!item->pos().isNull())
        t *= QTransform::fromTranslate(-item->x(), -item->y());
    cancelOwnTransformations(item, t);
    item->setTransform(t);

    prepareGeometryChange();
    // Recomputed from the remaining children, because a union cannot shrink.
    m_rectChildren = childrenBoundingRect();
}
