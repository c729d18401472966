// Documents with 3D work, built batch by batch on a worker thread.
#include "document.h"

#include <QCoreApplication>

#include "app/services/appproperties.h"

MarkDataList Document::buildDataAsync(float k, int zMarkSpeed, int zReturnSpeed)
{
    m_mapLastMarkParam.clear();
    if (!m_batchSink)
        return {};
    const BatchSink sink = m_batchSink;
    const QString slices = qApp->property(AppProperty::ClientParamPath).toString();
    runJob([&](JobBuilder& b) {
        b.buildDataAsync(k, zMarkSpeed, zReturnSpeed, slices,
                         [&sink](int type, MarkDataList& records) { sink(type, records); });
        return 0;
    });
    return {};
}
