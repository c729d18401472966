#include "document.h"

// Not built yet: every builder here returns no records, which callers refuse.

void Document::setFlyChanged()
{
}

QList<MarkData> Document::buildFlyData()
{
    return {};
}

QList<MarkData> Document::buildMotorMoveData(float, int)
{
    return {};
}

QList<MarkData> Document::buildRotateMoveData(float, int)
{
    return {};
}

QList<MarkData> Document::buildMotorData1(QList<QGraphicsItem*>, float)
{
    return {};
}

QList<MarkData> Document::buildMotorPreviewSizeData(float)
{
    return {};
}
