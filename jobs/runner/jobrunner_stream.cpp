#include "jobs/runner/jobrunner.h"

#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QThread>
#include <QtEndian>

#include <cmath>

#include "app/services/devicetype.h"
#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/services/virtualfield.h"
#include "app/widgets/waitdialog.h"
#include "jobs/builders/jobsnapshot.h"
#include "jobs/records/markmode.h"
#include "jobs/records/markopcodes.h"
#include "jobs/builders/marktimeestimate.h"
#include "link/bigendian.h"
#include "link/devfault.h"
#include "link/serialcontrol.h"
#include "objects/cobjbase.h"

namespace {

QVariant setting(const char* key)
{
    return ParamManage::getParamManage()->readParam(QString::fromLatin1(key));
}

QVariant motorSetting(const char* pattern, int motor)
{
    return ParamManage::getParamManage()->readParam(QString::fromLatin1(pattern).arg(motor));
}

QByteArray endBlock(quint16 index)
{
    QByteArray block;
    BigEndian::append16(block, index);
    block.append(QByteArray(kMarkDataWireSize, char(0xFF)));
    return block;
}

// Tracking scale: thousandths of a virtual unit per axis or encoder pulse.
// The field's mm per virtual unit is a fraction well below 1, so it is taken
// in floating point (an integer quotient would be 0).
bool trackScale(double mmPerPulse, int fieldMm, qint32& scale)
{
    const float mmPerUnit = float(fieldMm / double(VirtualField::kSpan));
    if (!(mmPerPulse > 0) || !std::isfinite(mmPerPulse) || fieldMm <= 0)
        return false;
    const double v = double(float(mmPerPulse) * 1000 / mmPerUnit);
    if (!std::isfinite(v) || v < 1 || v > double(INT_MAX))
        return false;
    scale = qint32(v);
    return true;
}

} // namespace

void JobRunner::appendRecord(QByteArray& out, const MarkData& record, bool clampHigh)
{
    // Preview blocks send a high half of 0xFFFF or more as 0xFFFF; mark-data
    // blocks send its low 16 bits.
    const qint32 high = clampHigh && record.nHigh >= 0xFFFF ? 0xFFFF : record.nHigh;
    const char bytes[kMarkDataWireSize] = {
        char(record.nCmd & 0xFF), char((high >> 8) & 0xFF), char(high & 0xFF),
        char((record.nLow >> 8) & 0xFF), char(record.nLow & 0xFF),
    };
    out.append(bytes, kMarkDataWireSize);
}

bool JobRunner::fitsBlockIndex(qint64 records)
{
    // The end block takes the index after the last data block.
    const qint64 dataBlocks = (records + kRecordsPerBlock - 1) / kRecordsPerBlock;
    return dataBlocks <= kMaxBlockIndex;
}

QByteArray JobRunner::markStartPayload() const
{
    QByteArray payload(1, char(m_iMarkMode & 0xFF));
    if (setting(SettingKeys::MarkMode).toInt() == MarkMode::DeepEngraving) {
        // Deep engraving: step in micrometres, then the layer count.
        const float step = setting(SettingKeys::MotorStepDeep).toFloat();
        const float deep = setting(SettingKeys::MotorDeep).toFloat();
        BigEndian::append32(payload, quint32(qint32(step * 1000.0)));
        BigEndian::append16(payload, quint16(step > 0 ? int(deep / step) : 0));
    }
    return payload;
}

QByteArray JobRunner::moveTrackBlock(int mode)
{
    const int field = fieldMm();
    double mmPerPulse = 0;
    quint16 lower = 0;
    quint16 upper = 0xFFFF;
    if (mode == MarkMode::Flying) {
        const double diameter = setting(SettingKeys::PipelineEncoDiameter).toDouble();
        const int pulses = setting(SettingKeys::PipelineEncoPulse).toInt();
        mmPerPulse = pulses > 0 ? diameter * M_PI / pulses : 0;
        lower = 10000;
        upper = 0xFFFF - 10000;
    } else if (mode == MarkMode::OneDimMoving) {
        const float perMm = setting(SettingKeys::MotorMovePerPulse).toFloat();
        mmPerPulse = perMm > 0 ? double(1.0f / perMm) : 0;
    } else if (mode == MarkMode::RotaryFlying) {
        const float perMm = ParamManage::getParamManage()->getMotor1PulseMM();
        mmPerPulse = perMm > 0 ? double(1.0f / perMm) : 0;
        lower = 0x782F;
        upper = 0x87CF;
    } else {
        return QByteArray();
    }
    qint32 scale = 0;
    if (!trackScale(mmPerPulse, field, scale)) {
        refuseJob(JOB_ERR_SETTINGS, tr("编码器或电机参数无效，无法计算跟随比例，任务未发送"));
        return QByteArray();
    }
    QByteArray block;
    BigEndian::append32(block, quint32(scale));
    BigEndian::append16(block, lower);
    BigEndian::append16(block, upper);
    return block;
}

MarkDataList JobRunner::buildMarkList()
{
    JobDocument* doc = m_pDocument.get();
    MarkDataList list;
    // A builder that refuses the job says why here.
    QString& reason = GlobalCfg::getInstance()->m_strErrReason;
    reason.clear();
    if (getDevType() == unsigned(DevType::Gcode)) {
        bool ownParams = false;
        for (QGraphicsItem* item : doc->sceneItems()) {
            CObjBase* obj = dynamic_cast<CObjBase*>(item);
            if (obj && !obj->getMarkProperty().isEmpty()) {
                ownParams = true;
                break;
            }
        }
        list = ownParams ? doc->buildGrblData() : doc->buildDJGrblDataByPen(-1.0f);
    } else {
        const int mode = setting(SettingKeys::MarkMode).toInt();
        ParamManage* pm = ParamManage::getParamManage();
        if (mode == MarkMode::ExtensionAxis) {
            const float pulses = pm->getMotor1PulseMM();
            // checkFileMarkType turns hatches to 90 degrees: the scope puts
            // them back.
            const std::unique_ptr<JobDocument::Scope> scope = doc->keepAsIs();
            if (doc->checkFileMarkType()) {
                list = doc->buildMotorData1(doc->getSelectOrAllItem(), pulses);
            } else {
                // Outline-only objects go as one image of their outlines.
                list = doc->buildMotorData1(doc->combineOutlinePathToImg(254), pulses);
                doc->releaseCombineImage();
            }
        } else if (mode == MarkMode::Flying) {
            const std::unique_ptr<JobDocument::Scope> scope = doc->keepAsIs();
            list = doc->buildFlyData();
        } else if (mode == MarkMode::OneDimMoving) {
            const float perMm = setting(SettingKeys::MotorMovePerPulse).toFloat();
            const float delay = setting(SettingKeys::MotorMoveDelay).toFloat();
            const std::unique_ptr<JobDocument::Scope> scope = doc->keepAsIs();
            list = doc->buildMotorMoveData(perMm, int(delay * perMm));
        } else if (mode == MarkMode::RotaryFlying) {
            const std::unique_ptr<JobDocument::Scope> scope = doc->keepAsIs();
            list = doc->buildRotateMoveData(pm->getMotor1PulseMM(), 0);
        } else if (mode == MarkMode::DeepEngraving && !(setting(SettingKeys::MotorStepDeep).toFloat() > 0)) {
            // The machine counts the layers as depth / step.
            refuseJob(JOB_ERR_SETTINGS, tr("深度雕刻的每层深度必须大于0，任务未发送"));
            return {};
        } else if (mode != 5 && isMark3DObjects()) {
            // 3D work is built here on the GUI thread with the Z axis's
            // values, after every object has prepared its data.
            const int code = preBuildData();
            if (code != 0) {
                emit devErrorChanged(DevFault::Program, code);
                return {};
            }
            if (m_readZPosition)
                m_readZPosition();
            list = doc->buildData(pm->getMotor2PulseMM(), motorSetting(SettingKeys::MotorMaxSpeed, 2).toInt(),
                                  motorSetting(SettingKeys::MotorReturnSpeed, 2).toInt());
        } else {
            const int motor = setting(SettingKeys::MotorType).toInt();
            list = doc->buildData(pm->getMotor1PulseMM(), motorSetting(SettingKeys::MotorMaxSpeed, motor).toInt(),
                                  motorSetting(SettingKeys::MotorReturnSpeed, motor).toInt());
        }
    }
    if (!acceptBuilt(list, reason))
        return {};
    return list;
}

bool JobRunner::acceptBuilt(const MarkDataList& list, const QString& reason)
{
    if (list.isEmpty()) {
        refuseJob(JOB_ERR_NOT_BUILT, reason.isEmpty() ? tr("无法生成标刻数据，任务未发送") : QString(reason));
        return false;
    }
    if (!fitsBlockIndex(list.size())) {
        refuseJob(JOB_ERR_TOO_MANY_BLOCKS, tr("任务过大：超过65535个数据块，任务未发送"));
        return false;
    }
    return true;
}

void JobRunner::sendMarkDataAsync()
{
    // The Z axis's values; the position is read now and once more just
    // before the build, when the machine has had time to answer.
    ParamManage* pm = ParamManage::getParamManage();
    const float k = pm->getMotor2PulseMM();
    const int zMark = motorSetting(SettingKeys::MotorMaxSpeed, 2).toInt();
    const int zReturn = motorSetting(SettingKeys::MotorReturnSpeed, 2).toInt();
    if (m_readZPosition)
        m_readZPosition();
    JobDocument* doc = m_pDocument.get();
    const auto task = [this, doc, k, zMark, zReturn] {
        QElapsedTimer clock;
        clock.start();
        const int code = preBuildData();
        if (code != 0) {
            emit devErrorChanged(DevFault::Program, code);
            return;
        }
        const qint64 rest = kAsyncWaitMs - clock.elapsed();
        if (rest > 0)
            QThread::msleep(quint64(rest));
        // The link's cache is the GUI thread's: the position is read there,
        // this thread waiting for it as it waits for every batch below.
        QMetaObject::invokeMethod(
            this, [this] { if (m_readZPosition) m_readZPosition(); }, Qt::BlockingQueuedConnection);
        // Every batch waits here until the GUI thread has queued it. A
        // build that never hands out its start was refused before its
        // first batch (past what the link can number, out of memory).
        doc->buildDataAsync(k, zMark, zReturn);
        m_bAsyncRefused = !m_bAsyncStartSeen;
    };
    // The dialog's loop serves stops and link changes while the job builds.
    m_bAsyncBuilding = true;
    m_bAsyncDropped = false;
    m_bAsyncStartSeen = false;
    m_bAsyncRefused = false;
    GlobalCfg::getInstance()->m_strErrReason.clear();
    WaitDialog dialog(task, kAsyncWaitMs, QApplication::activeWindow());
    dialog.exec();
    const bool refused = m_bAsyncRefused && !m_bAsyncDropped;
    m_bAsyncBuilding = false;
    m_bAsyncDropped = false;
    m_bAsyncRefused = false;
    if (refused) {
        const QString reason = GlobalCfg::getInstance()->m_strErrReason;
        refuseJob(JOB_ERR_NOT_BUILT, reason.isEmpty() ? tr("无法生成标刻数据，任务未发送") : reason);
    }
}

void JobRunner::sendMarkData()
{
    JobOrigin origin = JobOrigin::Document;
    if (m_iStartsQueued > 0) {
        // startMark's call: a stop since then has dropped it.
        --m_iStartsQueued;
        if (!m_startOrigins.isEmpty())
            origin = m_startOrigins.takeFirst();
        if (m_iStartsDropped > 0) {
            --m_iStartsDropped;
            return;
        }
    }
    runJob(origin);
}

void JobRunner::runJob(JobOrigin origin)
{
    if (isBuilding()) {
        // Jobs go out in the order they were asked for.
        ++m_iStartsWaiting;
        m_waitingOrigins.append(origin);
        return;
    }
    m_iEstimatedUs = 0;
    if (refusesPenFile() || refusesJobValues(m_pDocument->getMarkObjList(), origin))
        return;
    // One look at the document chooses among the roads that depend on it:
    // 3D work on the wait dialog's thread, the main job off the GUI thread.
    const int markMode = setting(SettingKeys::MarkMode).toInt();
    if (getDevType() != unsigned(DevType::Gcode) && !MarkMode::carriesLongX(markMode)) {
        JobSnapshot snapshot = m_pDocument->jobSnapshot();
        const QList<CObjBase*> objects = snapshot.markObjects();
        if (has3DWork(objects)) {
            if (markMode != MarkMode::DeepEngraving) {
                sendMarkDataAsync();
                return;
            }
        } else if (markMode != MarkMode::DeepEngraving || setting(SettingKeys::MotorStepDeep).toFloat() > 0) {
            startBuild(std::move(snapshot), objects);
            return;
        }
    }
    const MarkDataList list = buildMarkList();
    if (list.isEmpty())
        return;
    QByteArray track;
    const int mode = setting(SettingKeys::MarkMode).toInt();
    if (getDevType() != unsigned(DevType::Gcode)
        && (mode == MarkMode::Flying || mode == MarkMode::OneDimMoving || mode == MarkMode::RotaryFlying)) {
        track = moveTrackBlock(mode);
        if (track.isEmpty())
            return;
    }
    // Timing 0 takes the marking speeds (1 would take the preview speed).
    m_iEstimatedUs = qMax<qint64>(0, MarkTimeEstimate::calculate(list, fieldMm(), MarkTimeEstimate::timingFromSettings(0)));
    // The red light's outline goes first, without a preview start.
    bool emptyDocument = false;
    const MarkDataList outline = buildPreviewList(&emptyDocument);
    if (outline.isEmpty() && !emptyDocument)
        qWarning() << "preview outline could not be built; the job goes without one";
    queueBuiltJob(list, outline, track);
}

void JobRunner::queueBuiltJob(const MarkDataList& list, const MarkDataList& outline, const QByteArray& track)
{
    m_nJobQueuedFrom = m_pSerialControl->queuedCount();
    if (!outline.isEmpty())
        streamPreviewList(outline, false);
    if (!track.isEmpty() && !m_pSerialControl->setParamData(SerialControl::PARAM_MOVE_TRACK, track)) {
        failJob(JOB_ERR_QUEUE_REFUSED, tr("命令队列已满，任务已取消"), false);
        return;
    }
    QByteArray block;
    quint16 index = 0;
    if (!streamRest(list, 0, block, index))
        return;
    // The link sends on its pump timer or on an answer: the first frame goes
    // now rather than up to a pump period later.
    m_pSerialControl->sendCmdListData();
    emit jobQueued();
}

bool JobRunner::queueMarkStart(const QByteArray& startPayload, int lastBlock)
{
    SerialControl* link = m_pSerialControl;
    if (!link->setControlCmd(SerialControl::CONTROL_START_MARK, startPayload))
        return false;
    m_iStartAfterBlock = lastBlock;
    link->getParamData(SerialControl::PARAM_MARK_PROGRESS);
    link->getParamData(SerialControl::PARAM_STATUS);
    return true;
}

bool JobRunner::streamInto(const MarkDataList& records, int from, int startBlock, QByteArray& block,
                           quint16& index, bool& started, const QByteArray& startPayload)
{
    SerialControl* link = m_pSerialControl;
    const int fullBlock = 2 + kRecordsPerBlock * kMarkDataWireSize;
    for (int i = from; i < records.size(); ++i) {
        if (block.isEmpty()) {
            // The last index is kept for the end block.
            if (index >= kMaxBlockIndex)
                return false;
            block.reserve(fullBlock);
            BigEndian::append16(block, index);
        }
        appendRecord(block, records.at(i), false);
        if (block.size() < fullBlock)
            continue;
        if (!link->setParamData(SerialControl::PARAM_MARK_DATA, block))
            return false;
        block.clear();
        ++index;
        // The line need not stand idle while the rest of the job is built
        // and queued: a job's first block goes as soon as it is queued.
        if (index == 1 && link->getStatus() == 1)
            link->sendCmdListData();
        if (index == startBlock) {
            if (!queueMarkStart(startPayload, index - 1))
                return false;
            started = true;
        }
        if (started && index % kProgressEveryBlocks == 0)
            link->getParamData(SerialControl::PARAM_MARK_PROGRESS);
    }
    return true;
}

bool JobRunner::finishStream(QByteArray& block, quint16& index, bool started, const QByteArray& startPayload)
{
    SerialControl* link = m_pSerialControl;
    if (!block.isEmpty()) {
        if (!link->setParamData(SerialControl::PARAM_MARK_DATA, block))
            return false;
        block.clear();
        ++index;
    }
    if (!link->setParamData(SerialControl::PARAM_MARK_DATA, endBlock(index)))
        return false;
    if (!started) {
        if (!link->setControlCmd(SerialControl::CONTROL_START_MARK, startPayload))
            return false;
        m_iStartAfterBlock = index; // the end block
    }
    link->clearParamData(SerialControl::PARAM_MARK_PROGRESS);
    return true;
}

bool JobRunner::streamMarkList(const MarkDataList& list)
{
    m_nJobQueuedFrom = m_pSerialControl->queuedCount();
    QByteArray block;
    quint16 index = 0;
    if (!streamRest(list, 0, block, index))
        return false;
    // On a link that is up the first block goes now, not at the next pump
    // tick (up to 20 ms of the line standing idle).
    if (m_pSerialControl->getStatus() == 1)
        m_pSerialControl->sendCmdListData();
    return true;
}

bool JobRunner::streamRest(const MarkDataList& list, int from, QByteArray& block, quint16& index)
{
    const int n = list.size();
    if (!fitsBlockIndex(n)) {
        refuseJob(JOB_ERR_TOO_MANY_BLOCKS, tr("任务过大：超过65535个数据块，任务未发送"));
        return false;
    }
    m_iMarkSendPos = n <= kStartBlock * kRecordsPerBlock - 1 ? n / kRecordsPerBlock + 1 : kStartBlock;
    m_iSendDataCount = n;
    m_pSerialControl->clearStatusData();
    m_iStartAfterBlock = -1;
    m_bJobFailed = false;
    m_bJobRunning = true;

    const QByteArray payload = markStartPayload();
    bool started = false;
    // The blocks queued before ended on the start block: the start goes now.
    bool ok = from == 0 || index != m_iMarkSendPos || (started = queueMarkStart(payload, index - 1));
    ok = ok && streamInto(list, from, m_iMarkSendPos, block, index, started, payload)
         && finishStream(block, index, started, payload);
    if (!ok) {
        failJob(JOB_ERR_QUEUE_REFUSED, tr("命令队列已满，任务已取消"), started);
        return false;
    }
    return true;
}

void JobRunner::asyncDataReceiver(int asyncDataType, MarkDataList& data)
{
    if (m_bAsyncDropped)
        return;
    switch (asyncDataType) {
    case ASYNC_DATA_START:
        m_bAsyncStartSeen = true;
        m_nJobQueuedFrom = m_pSerialControl->queuedCount();
        m_iAsyncTotal = 0;
        m_listAsyncData = data;
        m_baAsyncBlock.clear();
        m_bAsyncStarted = false;
        m_nAsyncBlockIndex = 0;
        m_iSendDataCount = 0;
        m_bAsyncFailed = false;
        m_bJobFailed = false;
        m_bJobRunning = true;
        m_pSerialControl->clearStatusData();
        m_iStartAfterBlock = -1;
        break;
    case ASYNC_DATA_BATCH: {
        if (m_bAsyncFailed)
            break;
        m_listAsyncData.append(data);
        m_iMarkSendPos = kStartBlock;
        const QByteArray payload(1, char(m_iMarkMode & 0xFF));
        if (!streamInto(m_listAsyncData, 0, m_iMarkSendPos, m_baAsyncBlock, m_nAsyncBlockIndex, m_bAsyncStarted,
                        payload)) {
            m_bAsyncFailed = true;
            m_listAsyncData.clear();
            if (m_nAsyncBlockIndex >= kMaxBlockIndex)
                failJob(JOB_ERR_TOO_MANY_BLOCKS, tr("任务过大：超过65535个数据块，任务已取消"), true);
            else
                failJob(JOB_ERR_QUEUE_REFUSED, tr("命令队列已满，任务已取消"), true);
            break;
        }
        m_iAsyncTotal += m_listAsyncData.size();
        m_listAsyncData.clear();
        break;
    }
    case ASYNC_DATA_END: {
        if (m_bAsyncFailed)
            break;
        qDebug() << "asyncDataReceiver ASYNC_DATA_END m_iSendDataCount" << m_iSendDataCount << m_iAsyncTotal;
        m_iSendDataCount = m_iAsyncTotal;
        const QByteArray payload(1, char(m_iMarkMode & 0xFF));
        if (!finishStream(m_baAsyncBlock, m_nAsyncBlockIndex, m_bAsyncStarted, payload)) {
            m_bAsyncFailed = true;
            failJob(m_nAsyncBlockIndex >= kMaxBlockIndex ? JOB_ERR_TOO_MANY_BLOCKS : JOB_ERR_QUEUE_REFUSED,
                    tr("任务未能完整发送，已取消"), true);
        }
        break;
    }
    default:
        break;
    }
}

void JobRunner::refuseJob(int code, const QString& reason)
{
    GlobalCfg::getInstance()->m_strErrReason = reason;
    qWarning().noquote() << reason;
    emit devErrorChanged(DevFault::Program, code);
}

void JobRunner::failJob(int code, const QString& reason, bool stopMachine)
{
    // Nothing of a job cut short may run as if it were whole: withdraw what
    // still waits and stop what the machine has begun.
    m_bJobRunning = false;
    m_bJobFailed = true;
    m_iSendDataCount = 0;
    m_iEstimatedUs = 0;
    withdrawJob();
    if (stopMachine)
        m_pSerialControl->setControlCmd(SerialControl::CONTROL_STOP_MARK);
    refuseJob(code, reason);
}

void JobRunner::withdrawJob()
{
    // The job's commands by kind, among those queued since it began: what
    // else waits (a stop, the user's settings, an earlier job's blocks) is
    // not the job's to take.
    m_pSerialControl->withdrawQueued(m_nJobQueuedFrom, [](const QByteArray& cmd) {
        if (cmd.size() < 2)
            return false;
        const uchar cls = uchar(cmd.at(0));
        const uchar id = uchar(cmd.at(1));
        if (cls == SerialControl::CLASS_SET_PARAM)
            return id == SerialControl::PARAM_MARK_DATA || id == SerialControl::PARAM_PREVIEW_DATA
                   || id == SerialControl::PARAM_MOVE_TRACK;
        return cls == SerialControl::CLASS_CONTROL && id == SerialControl::CONTROL_START_MARK;
    });
}

void JobRunner::onLinkStatusForJob(char status)
{
    const bool building = isBuilding() || (m_bAsyncBuilding && !m_bAsyncDropped);
    if (status != 0 || !(building || m_bJobRunning))
        return;
    // A job still being built is dropped; its batches still to come too.
    dropStart();
    if (m_bAsyncBuilding)
        m_bAsyncDropped = true;
    // A job the machine may be running (the one being sent, or an earlier
    // one still marking) is stopped: the stop is kept through the
    // reconnection and reaches the machine first, so a half-sent job never
    // runs to a false end. Stops already waiting stay queued for it.
    failJob(JOB_ERR_LINK_LOST, tr("标刻中连接断开，任务未完成"), m_bJobRunning);
}
