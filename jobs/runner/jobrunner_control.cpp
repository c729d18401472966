#include "jobs/runner/jobrunner.h"

#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "jobs/params/jobparams.h"
#include "jobs/records/markmode.h"
#include "jobs/params/paramblocks.h"
#include "link/serialcontrol.h"
#include "objects/cobjbase.h"

namespace {

constexpr int kLinkConnected = 1;
constexpr quint32 kRunIdle = 0;
constexpr int kNotDonePercent = 99;
constexpr int kRingKeptOnStop = 2; // a stop behind at most this many waiting commands keeps them

} // namespace

JobRunner::JobRunner(std::unique_ptr<JobDocument> doc, SerialControl* link, ParamManage* manage, QObject* parent)
    : QObject(parent)
    , m_pDocument(std::move(doc))
    , m_pSerialControl(link)
    , m_pParamManage(manage)
{
    connect(m_pSerialControl, &SerialControl::statusChanged, this, &JobRunner::onLinkStatusForJob);
    m_startSlice.setSingleShot(true);
    connect(&m_startSlice, &QTimer::timeout, this, &JobRunner::takeStartSlice);
}

int JobRunner::lensSize()
{
    return ParamManage::getParamManage()
        ->readParam(ParamBlocks::lensKey(QString::fromLatin1(SettingKeys::LensSize)))
        .toInt();
}

int JobRunner::fieldMm()
{
    // A lens size never set reads 0; the field the document uses stands in.
    const int size = lensSize();
    return size > 0 ? size : GlobalCfg::getInstance()->m_nDevWidth;
}

unsigned JobRunner::getDevType()
{
    return ParamManage::getParamManage()->readParam(QString::fromLatin1(SettingKeys::DefaultDevType)).toUInt();
}

bool JobRunner::outsideField(bool xAlways, double tolerance)
{
    NM_RECT box;
    m_pDocument->getBoundingBox(box);
    return outsideField(box, xAlways, tolerance);
}

bool JobRunner::outsideField(const NM_RECT& box, bool xAlways, double tolerance) const
{
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    const double halfW = cfg->m_nDevWidth / 2.0;
    const double halfH = cfg->m_nDevHeight / 2.0;
    const int mode = m_pParamManage ? m_pParamManage->readParam(QString::fromLatin1(SettingKeys::MarkMode)).toInt()
                                    : 0;
    // Moving and axis modes carry documents longer than the field in X.
    const bool testX = xAlways || !MarkMode::carriesLongX(mode);
    if (testX && (-halfW > double(box.fLeft) + tolerance || double(box.fRight) - tolerance > halfW))
        return true;
    return double(box.fTop) - tolerance > halfH || -halfH > double(box.fBottom) + tolerance;
}

int JobRunner::startCheck(const NM_RECT& box) const
{
    if (m_pSerialControl->getStatus() != kLinkConnected)
        return -2;
    return outsideField(box, false, 0.001) ? -1 : 0;
}

int JobRunner::startMark(int mode, JobOrigin origin)
{
    if (m_pSerialControl->getStatus() != kLinkConnected)
        return -2;
    m_iMarkMode = mode;
    if (outsideField(false, 0.001))
        return -1;
    m_iSendDataCount = 0;
    // The job now queued is the last job: an earlier one's failure is not its.
    m_bJobFailed = false;
    ++m_iStartsQueued;
    m_startOrigins.append(origin);
    emit sendMarkDataSig();
    m_bPreview = false;
    return 0;
}

void JobRunner::bootMark()
{
    const MarkDataList records = JobParams::buildMarkParam(lensSize());
    if (!records.isEmpty()) {
        QByteArray block(2, '\0'); // block index 0
        for (const MarkData& record : records)
            appendRecord(block, record, false);
        m_pSerialControl->setParamData(SerialControl::PARAM_MARK_DATA, block);
    }
    m_pSerialControl->setControlCmd(SerialControl::CONTROL_START_MARK);
}

void JobRunner::stopMark()
{
    // Nothing of a job asked for before the stop goes out after it: the
    // starts still queued, a job being built and the batches of the wait
    // dialog's build still to come are dropped.
    m_iStartsDropped = m_iStartsQueued;
    dropStart();
    if (m_bAsyncBuilding)
        m_bAsyncDropped = true;
    if (m_pSerialControl->getCurWaitSendData() > kRingKeptOnStop)
        m_pSerialControl->clearSendBuffer();
    m_pSerialControl->setControlCmd(SerialControl::CONTROL_STOP_MARK);
    m_bJobRunning = false;
}

void JobRunner::markPause(bool pause)
{
    m_pSerialControl->insertControlCmd(pause ? SerialControl::CONTROL_PAUSE_MARK : SerialControl::CONTROL_RESUME_MARK);
}

int JobRunner::getMarkProgress()
{
    if (m_iSendDataCount == 0)
        return 0;
    m_pSerialControl->getParamData(SerialControl::PARAM_MARK_PROGRESS);
    const quint32 done = quint32(SerialControl::dataToInt(m_pSerialControl->readParamData(SerialControl::PARAM_MARK_PROGRESS)));
    const int p = int(float(done) / float(m_iSendDataCount) * 100);
    const quint32 run = quint32(SerialControl::dataToInt(m_pSerialControl->readParamData(SerialControl::PARAM_STATUS)));
    // With nothing counted yet the idle state tells only once the machine
    // has been sent the start: before, it is idle because it has not begun.
    if (run != kRunIdle || (p <= 0 && !startTaken())) {
        m_idleOtherCount.invalidate();
        return p;
    }
    // Finished only when the machine carried out every record sent: a job
    // that lost a block on the way is not reported as done (a count read
    // before the end catches up at the next read). One that stays so, a
    // count of 0 included, ends as a failure, so that nobody waits for it.
    if (done == quint32(m_iSendDataCount)) {
        m_idleOtherCount.invalidate();
        m_bJobRunning = false;
        return 100;
    }
    const int shown = qMin(p, kNotDonePercent);
    if (idleWithOtherCount(done)) {
        const int sent = m_iSendDataCount;
        failJob(JOB_ERR_COUNT_DIFFERS, tr("设备已停止：完成 %1 条记录，共发送 %2 条").arg(done).arg(sent), false);
    }
    return shown;
}

bool JobRunner::startTaken()
{
    // The link sends one command at a time, in order: once the block queued
    // right before the start command (or a later one) is acknowledged, every
    // status report still to come answers a read sent after the start.
    // Before that the machine may be idle only because it has not begun.
    return m_iStartAfterBlock >= 0 && m_pSerialControl->hasSendPos()
           && m_pSerialControl->getSendPos() >= m_iStartAfterBlock;
}

bool JobRunner::idleWithOtherCount(quint32 done)
{
    if (!m_bJobRunning)
        return false;
    SerialControl* link = m_pSerialControl;
    if (!m_idleOtherCount.isValid() || done != m_nIdleCount || m_nIdleJob != m_nJobQueuedFrom) {
        m_idleOtherCount.start();
        m_nIdleCount = done;
        m_nIdleJob = m_nJobQueuedFrom;
        m_nIdleStatusReports = link->reportCount(SerialControl::PARAM_STATUS);
    }
    // The idle state may have been read before the job began: only a status
    // report that arrives after the count was first seen so tells.
    link->getParamData(SerialControl::PARAM_STATUS);
    if (link->reportCount(SerialControl::PARAM_STATUS) == m_nIdleStatusReports
        || m_idleOtherCount.elapsed() < kIdleCountWaitMs)
        return false;
    m_idleOtherCount.invalidate();
    return true;
}

int JobRunner::getSendProgress()
{
    if (m_bJobFailed)
        return 0;
    const int acked = m_pSerialControl->getSendPos() + 1;
    if (acked >= m_iSendDataCount / kRecordsPerBlock)
        return 100;
    if (m_iMarkSendPos <= 0)
        return 0;
    return qMin(100, acked * 100 / m_iMarkSendPos);
}

int JobRunner::getDataSendTime()
{
    return m_iMarkSendPos * m_pSerialControl->getMaxCommniTime();
}

bool JobRunner::isMark3DObjects()
{
    return has3DWork(m_pDocument->getMarkObjList());
}

bool JobRunner::has3DWork(const QList<CObjBase*>& objects)
{
    // Every kind's property map carries "3DType" as m_n3DType; reading the
    // member spares building a whole map per object.
    for (CObjBase* obj : objects) {
        if (obj->getType() == CObjBase::TYPE_3D || obj->m_n3DType != 0)
            return true;
    }
    return false;
}

int JobRunner::preBuildData()
{
    for (CObjBase* obj : m_pDocument->getMarkObjList()) {
        if (obj->preGenData())
            return 1;
    }
    return 0;
}
