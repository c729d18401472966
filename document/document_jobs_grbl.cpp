#include "document.h"

// Not built yet: every builder here returns no records, which callers refuse.

QList<MarkData> Document::buildGrblData()
{
    return {};
}

QList<MarkData> Document::buildDJGrblDataByPen(float)
{
    return {};
}
