// What every job is checked for before any of it is queued, whichever
// builder makes it: the pen file its values come from, the pen values its
// parameter records will carry and the dot pitch of its reliefs. The values are read as the builders read
// them (PenValues), missing keys filled the same way, so that what passes
// here is what is sent. The frequency keeps to the laser kind's range; only
// the program's own test patterns, which mark above every kind's range,
// are held just to what the record carries.
#include "jobs/runner/jobrunner.h"

#include <QDebug>

#include "app/services/globalcfg.h"
#include "jobs/builders/jobrefusal.h"
#include "jobs/builders/jobsnapshot.h"
#include "jobs/pens/penfiles.h"
#include "jobs/pens/penlimits.h"
#include "jobs/pens/penvalues.h"
#include "objects/cobjbase.h"
#include "objects/kindkeys.h"

namespace {

// "3DType" of a depth-map relief.
bool isRelief(int type)
{
    return type == 3 || type == KindValue::Image3DTypeRelief;
}

} // namespace

bool JobRunner::refusesJobValues(const QList<CObjBase*>& objects, JobOrigin origin)
{
    const int laserType = PenLimits::currentLaserType();
    const PenLimits::FreqBound bound =
        origin == JobOrigin::TestPattern ? PenLimits::FreqBound::Record : PenLimits::FreqBound::LaserKind;
    const JobSettings settings = m_pDocument->jobSettings();
    const PenValues::Scale scale{double(m_pDocument->jobSnapshot().devWidth), settings.maxMarkSpeed};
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
        // An object's own parameters replace its pen's; a key they lack is
        // the pen's.
        const QVariantMap own = obj->getMarkProperty();
        const int pen = obj->m_nPenNumber;
        const bool penKnown = pen >= 0 && pen < JobSnapshot::PEN_COUNT;
        QVariantMap map;
        QString source;
        if (!own.isEmpty()) {
            map = PenValues::filled(own, penKnown ? m_pDocument->getPenParam(pen) : QVariantMap());
            source = PenValues::objectSource(obj->m_strObjectName);
        } else {
            if (!penKnown || penChecked[pen])
                continue;
            penChecked[pen] = true;
            map = m_pDocument->getPenParam(pen);
            source = PenValues::penSource(pen);
        }
        map = PenValues::filled(map, settings.defaultPen);
        PenValues values;
        QString why;
        if (PenValues::read(map, scale, values, &why))
            why = PenValues::faults(map, laserType, bound, scale).join(QLatin1Char('\n'));
        if (!why.isEmpty()) {
            refuseJob(JOB_ERR_SETTINGS, source + QStringLiteral(": ") + why + QLatin1Char('\n') + tr("任务未发送"));
            return true;
        }
    }
    return false;
}

bool JobRunner::refusesPenFile()
{
    const QString why = PenFiles::unreadable(PenFiles::absolutePath(PenFiles::getParamPathByType(true)));
    if (why.isEmpty())
        return false;
    refuseJob(JOB_ERR_SETTINGS, why + QLatin1Char('\n') + tr("任务未发送"));
    return true;
}
