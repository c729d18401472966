// Documents with 3D work, built batch by batch on a worker thread.
#include "document.h"

#include <QCoreApplication>

#include "app/services/appproperties.h"
#include "document/editobjectview.h"

// Returns no records on either path; with a view present they leave batch by batch through the
// view's asyncDataSignal.
MarkDataList Document::buildDataAsync(float k, int zMarkSpeed, int zReturnSpeed)
{
    m_mapLastMarkParam.clear();
    // The view's address is kept as an integer application property; an unset one converts to 0
    // and so to null.
    auto* view = qApp ? reinterpret_cast<EditObjectView*>(
                            quintptr(qApp->property(AppProperty::EditObjectPtr).toLongLong()))
                      : nullptr;
    if (!view)
        return {};
    const QString slices = qApp->property(AppProperty::ClientParamPath).toString();
    // The lambda borrows this call's locals by reference, so runJob must not return before it has
    // finished.
    runJob([&](JobBuilder& b) {
        b.buildDataAsync(k, zMarkSpeed, zReturnSpeed, slices,
                         [view](int type, MarkDataList& records) { emit view->asyncDataSignal(type, records); });
        return 0;
    });
    return {};
}
