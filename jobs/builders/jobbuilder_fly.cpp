#include "jobbuilder.h"

#include <QGraphicsItem>

#include "objects/cobjbase.h"
#include "objects/objkeys.h"

namespace {

// Hatch along Y: the workpiece moves along X, so hatch lines cross the motion.
constexpr int kMovingHatchAngle = 90;

bool turnsHatch(int type)
{
    return type == CObjBase::TYPE_VECTOR || type == CObjBase::TYPE_RECT || type == CObjBase::TYPE_TEXT
           || type == CObjBase::TYPE_BARCODE;
}

} // namespace

void JobBuilder::setFlyChanged(const QList<QGraphicsItem*>& items)
{
    QList<CObjBase*> objs;
    objs.reserve(items.size());
    for (QGraphicsItem* item : items) {
        if (CObjBase* obj = dynamic_cast<CObjBase*>(item))
            objs.append(obj);
    }

    for (CObjBase* obj : qAsConst(objs)) {
        if (!turnsHatch(obj->getType()))
            continue;
        QVariantMap map = obj->getProperty();
        map.insert(QLatin1String(ObjKey::FillAngle), kMovingHatchAngle);
        obj->setProperty(map, true);
    }

    // Device millimetres, origin at the field centre: the leftmost object
    // ends up starting on the centre line.
    float minLeft = 1000.0f;
    for (CObjBase* obj : qAsConst(objs)) {
        NM_RECT box;
        obj->GetBoundingBox(box);
        minLeft = qMin(minLeft, box.fLeft);
    }
    if (objs.isEmpty())
        return;
    for (CObjBase* obj : qAsConst(objs)) {
        // A job's own move is no change of selection.
        const bool moving = obj->m_bSelectMoving;
        obj->m_bSelectMoving = true;
        obj->Offset(-minLeft, 0, true);
        obj->m_bSelectMoving = moving;
    }
}

MarkDataList JobBuilder::buildFlyData()
{
    return buildWindowedJob(WindowedJob::Flying, 0.0f, 0);
}

MarkDataList JobBuilder::objParamRecords(CObjBase* obj)
{
    return paramRecords(obj->getMarkProperty(), obj->m_nPenNumber);
}
