// What every job is checked for before any of it is queued, whichever
// builder makes it: the pen values its parameter records will carry and
// the dot pitch of its reliefs. Values from files were held to the laser
// kind's range when they were read; here the frequency only has to fit
// its record, as the test patterns mark above every kind's range.
#include "jobs/jobrunner.h"

#include <QDebug>

#include "app/services/globalcfg.h"
#include "jobs/jobrefusal.h"
#include "jobs/jobsnapshot.h"
#include "jobs/penlimits.h"
#include "objects/cobjbase.h"
#include "objects/kindkeys.h"

namespace {

// "3DType" of a depth-map relief.
bool isRelief(int type)
{
    return type == 3 || type == KindValue::Image3DTypeRelief;
}

} // namespace

bool JobRunner::refusesJobValues(const QList<CObjBase*>& objects)
{
    const int laserType = PenLimits::currentLaserType();
    bool penChecked[JobSnapshot::PEN_COUNT] = {};
    for (CObjBase* obj : objects) {
        // A group marks nothing itself; its members are objects of their own.
        if (obj->getType() == CObjBase::TYPE_GROUP)
            continue;
        if (isRelief(obj->m_n3DType)) {
            const QString why = JobRefusal::reliefPitch(obj->m_d3DDotPitch);
            if (!why.isEmpty()) {
                refuseJob(JOB_ERR_NOT_BUILT, why);
                return true;
            }
        }
        // An object's own parameters replace its pen's.
        const QVariantMap own = obj->getMarkProperty();
        QString why;
        if (!own.isEmpty()) {
            why = PenLimits::checkMap(own, tr("对象 %1 的标刻参数").arg(obj->m_strObjectName), laserType,
                                      PenLimits::FreqBound::Record);
        } else {
            const int pen = obj->m_nPenNumber;
            if (pen < 0 || pen >= JobSnapshot::PEN_COUNT || penChecked[pen])
                continue;
            penChecked[pen] = true;
            why = PenLimits::checkMap(m_pDocument->getPenParam(pen), tr("笔 %1 的参数").arg(pen + 1), laserType,
                                      PenLimits::FreqBound::Record);
        }
        if (!why.isEmpty()) {
            refuseJob(JOB_ERR_SETTINGS, why + QLatin1Char('\n') + tr("任务未发送"));
            return true;
        }
    }
    return false;
}
