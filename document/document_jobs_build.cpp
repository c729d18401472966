#include "document.h"

// Not built yet: every builder here returns no records, which callers refuse.

QList<MarkData> Document::getPropertyMarkParam(QMap<QString, QVariant>)
{
    return {};
}

QList<MarkData> Document::getObjMarkParam(CObjBase*)
{
    return {};
}

QList<MarkData> Document::buildData(float, int, int)
{
    return {};
}

QList<MarkData> Document::buildObjStartZ(QMap<QString, QVariant>, float, int, int)
{
    return {};
}

QList<MarkData> Document::buildPreviewSizeData()
{
    return {};
}

QList<MarkData> Document::buildPreviewSelectSizeData2()
{
    return {};
}

QList<MarkData> Document::buildPreviewData()
{
    return {};
}
