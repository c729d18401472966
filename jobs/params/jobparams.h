#pragma once

#include <QList>

#include "jobs/records/markdata.h"

// The job parameters of the current laser kind ("<prefix>MARK_PARAM/<name>"
// in the settings store) as the 12 parameter records a job starts with.
class JobParams
{
public:
    // lensSize: field size in mm (65535 virtual units span it).
    static MarkDataList buildMarkParam(int lensSize);
    static QString markParamKey(const QString& name);
};
