#include "jobexecutor.h"

#include "tools/machine-sim/simconstants.h"

namespace {

// Records executed per tick when time runs as fast as it can, so that the
// event loop (and the link) stays responsive during a long job.
constexpr int kInstantChunk = 200000;
constexpr int kTickMs = 5;
// Never bank more simulated time than this after waiting for data.
constexpr qint64 kMaxAllowanceUs = 50000;

bool isEndBlock(const QByteArray& data)
{
    return data.size() == SimConst::kRecordBytes && data == QByteArray(SimConst::kRecordBytes, char(0xFF));
}

bool wellFormed(const QByteArray& data)
{
    return !data.isEmpty() && data.size() % SimConst::kRecordBytes == 0 && data.size() <= SimConst::kBlockDataBytes;
}

void readRecord(const QByteArray& data, int index, int& opcode, quint16& high, quint16& low)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData()) + qsizetype(index) * SimConst::kRecordBytes;
    opcode = p[0];
    high = quint16((p[1] << 8) | p[2]);
    low = quint16((p[3] << 8) | p[4]);
}

} // namespace

JobExecutor::JobExecutor(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &JobExecutor::tick);
    m_clock.start();
}

JobExecutor::BlockResult JobExecutor::addMarkBlock(quint16 index, const QByteArray& data)
{
    if (!wellFormed(data))
        return BlockResult::Malformed;
    // The link test after a connect: block 0 full of end records. It carries
    // no job and must not disturb one that is running.
    if (index == 0 && data.size() > SimConst::kRecordBytes && data.count(char(0xFF)) == data.size()) {
        ++m_linkTests;
        return BlockResult::Accepted;
    }
    if (m_haveJob && m_blocks > 0 && index == m_lastIndex && data == m_lastBlockData) {
        ++m_duplicates;
        return BlockResult::Duplicate;
    }
    // Block 0 begins a new job, unless a long job's 16-bit index wrapped.
    const bool wrapped = m_haveJob && !m_endReceived && m_blocks > 0 && m_nextIndex == 0;
    if (index == 0 && !wrapped) {
        if (m_started && !m_jobDone)
            setRunState(SimConst::kRunIdle);
        m_job.clear();
        m_blocks = 0;
        m_nextIndex = 0;
        m_endReceived = false;
        m_started = false;
        m_jobDone = false;
        m_paused = false;
        m_cursor = 0;
        m_haveJob = true;
    }
    BlockResult result = BlockResult::Accepted;
    if (!m_haveJob || index != m_nextIndex) {
        ++m_gaps;
        result = BlockResult::Gap;
        m_haveJob = true;
    }
    if (isEndBlock(data))
        m_endReceived = true;
    else
        m_job.append(data);
    m_lastIndex = index;
    m_lastBlockData = data;
    m_nextIndex = quint16(index + 1);
    ++m_blocks;
    if (m_started && !m_jobDone)
        ensureTicking();
    return result;
}

JobExecutor::BlockResult JobExecutor::addPreviewBlock(quint16 index, const QByteArray& data)
{
    if (!wellFormed(data))
        return BlockResult::Malformed;
    if (index != 0 && index == quint16(m_previewNext - 1) && m_preview.endsWith(data)) {
        ++m_duplicates;
        return BlockResult::Duplicate;
    }
    BlockResult result = BlockResult::Accepted;
    if (index == 0) {
        if (m_preview == data) {
            // The same first block again: a resend, or the same preview uploaded again.
            m_previewNext = 1;
            return BlockResult::Accepted;
        }
        m_preview.clear();
        m_previewCursor = 0;
    } else if (index != m_previewNext) {
        ++m_gaps;
        result = BlockResult::Gap;
    }
    m_preview.append(data);
    m_previewNext = quint16(index + 1);
    return result;
}

void JobExecutor::startMark(quint8 mode, qint32 stepUm, int layers)
{
    if (m_started && !m_jobDone) {
        ++m_startsIgnored;
        return;
    }
    if (m_runState == SimConst::kRunPreviewing)
        stopPreview();
    m_mode = mode;
    m_stepUm = stepUm;
    m_layers = qMax(1, layers);
    m_layer = 0;
    m_cursor = 0;
    m_started = true;
    m_jobDone = false;
    m_paused = false;
    m_haveJob = true;
    m_tracer.setBurning(true);
    m_tracer.setMode(mode);
    m_tracer.beginJob();
    m_jobStartUs = m_tracer.elapsedUs();
    m_markTimeUs = 0;
    m_allowanceUs = 0;
    setRunState(SimConst::kRunMarking);
    ensureTicking();
}

void JobExecutor::stopMark()
{
    if (m_runState == SimConst::kRunPreviewing)
        stopPreview();
    if (m_started && !m_jobDone) {
        m_markTimeUs = quint32(qMin<qint64>(m_tracer.elapsedUs() - m_jobStartUs, 0xFFFFFFFFLL));
        m_lastJobDone = int(progress());
        m_jobDone = true;
        m_started = false;
        m_paused = false;
        setRunState(SimConst::kRunIdle);
    }
}

void JobExecutor::pauseMark()
{
    if (m_started && !m_jobDone)
        m_paused = true;
}

void JobExecutor::resumeMark()
{
    if (m_paused) {
        m_paused = false;
        m_allowanceUs = 0;
        ensureTicking();
    }
}

void JobExecutor::startPreview(quint8 option)
{
    Q_UNUSED(option)
    if (m_started && !m_jobDone)
        return; // the head is busy marking
    m_previewCursor = 0;
    m_allowanceUs = 0;
    m_tracer.setBurning(false);
    m_tracer.beginJob();
    setRunState(SimConst::kRunPreviewing);
    ensureTicking();
}

void JobExecutor::stopPreview()
{
    if (m_runState != SimConst::kRunPreviewing)
        return;
    m_tracer.setBurning(true);
    setRunState(SimConst::kRunIdle);
}

quint32 JobExecutor::progress() const
{
    const int n = recordsReceived();
    if (m_layers <= 1 || n == 0)
        return quint32(m_cursor);
    return quint32((qint64(m_layer) * n + m_cursor) / m_layers);
}

void JobExecutor::setRunState(quint32 state)
{
    if (state == m_runState)
        return;
    m_runState = state;
    if (state == SimConst::kRunIdle)
        m_timer.stop();
    emit runStateChanged(state);
}

void JobExecutor::ensureTicking()
{
    if (!m_timer.isActive()) {
        m_lastTickNs = m_clock.nsecsElapsed();
        m_timer.start();
    }
    // Run the first slice at once, so that a job sent in one go starts
    // before the next command is handled.
    QMetaObject::invokeMethod(this, &JobExecutor::tick, Qt::QueuedConnection);
}

void JobExecutor::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 realUs = (now - m_lastTickNs) / 1000;
    m_lastTickNs = now;
    // With a time scale the records spend an allowance of simulated time,
    // which a long record may overdraw; without one they run freely.
    const bool limited = m_timeScale > 0;
    if (limited)
        m_allowanceUs = qMin(m_allowanceUs + qint64(realUs * m_timeScale), qint64(kMaxAllowanceUs * qMax(1.0, m_timeScale)));
    if (m_runState == SimConst::kRunMarking)
        runMarking(limited);
    else if (m_runState == SimConst::kRunPreviewing)
        runPreview(limited);
    else
        m_timer.stop();
}

void JobExecutor::runMarking(bool limited)
{
    if (!m_started || m_jobDone || m_paused)
        return;
    int executed = 0;
    while (true) {
        const int n = recordsReceived();
        bool layerDone = false;
        if (m_cursor >= n) {
            if (!m_endReceived) {
                // Waiting for the rest of the job: no banking of idle time.
                m_allowanceUs = qMin<qint64>(m_allowanceUs, 0);
                return;
            }
            layerDone = true;
        } else {
            if (limited && m_allowanceUs <= 0)
                return;
            if (!limited && executed >= kInstantChunk)
                return;
            int opcode;
            quint16 high, low;
            readRecord(m_job, m_cursor, opcode, high, low);
            const qint64 t = m_tracer.execute(opcode, high, low);
            ++m_cursor;
            ++executed;
            if (t < 0)
                layerDone = true;
            else if (limited)
                m_allowanceUs -= t;
        }
        if (layerDone) {
            if (m_layer + 1 < m_layers) {
                ++m_layer;
                m_cursor = 0;
                // Deep engraving: the next layer one step further down.
                m_tracer.moveZ(-qint64(m_stepUm / 1000.0 * m_zPulsesPerMm));
                m_tracer.beginJob();
                continue;
            }
            m_cursor = recordsReceived();
            finishJob();
            return;
        }
    }
}

void JobExecutor::runPreview(bool limited)
{
    const int n = previewRecords();
    if (n == 0)
        return;
    while (true) {
        if (limited && m_allowanceUs <= 0)
            return;
        bool passDone = false;
        if (m_previewCursor >= n) {
            passDone = true;
        } else {
            int opcode;
            quint16 high, low;
            readRecord(m_preview, m_previewCursor, opcode, high, low);
            const qint64 t = m_tracer.execute(opcode, high, low);
            ++m_previewCursor;
            if (t < 0)
                passDone = true;
            else if (limited)
                m_allowanceUs -= qMax<qint64>(t, 1);
        }
        if (passDone) {
            ++m_previewPasses;
            m_previewCursor = 0;
            m_tracer.beginJob();
            // One pass per tick when time runs freely: the preview loops
            // until it is stopped and must not take the event loop with it.
            if (!limited)
                return;
        }
    }
}

void JobExecutor::finishJob()
{
    m_markTimeUs = quint32(qMin<qint64>(m_tracer.elapsedUs() - m_jobStartUs, 0xFFFFFFFFLL));
    m_lastJobDone = int(progress());
    m_jobDone = true;
    m_started = false;
    ++m_jobsCompleted;
    setRunState(SimConst::kRunIdle);
    emit jobFinished(m_markTimeUs);
}
