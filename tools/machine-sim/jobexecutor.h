#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "tools/machine-sim/galvotracer.h"

// The machine's job side: it collects marking-data and preview blocks,
// starts, pauses, resumes and stops jobs, loops previews until stopped, and
// runs the records through the galvo tracer in simulated time. The run state
// (0 idle, 1 marking, 2 previewing), the count of records done and the mark
// time of the last job are what the program reads back.
class JobExecutor : public QObject
{
    Q_OBJECT
public:
    enum class BlockResult { Accepted, Duplicate, Gap, Malformed };

    explicit JobExecutor(QObject* parent = nullptr);

    // data: the block after its 16-bit index (records, or five 0xFF bytes).
    BlockResult addMarkBlock(quint16 index, const QByteArray& data);
    BlockResult addPreviewBlock(quint16 index, const QByteArray& data);

    // Mode byte; deep engraving (mode 5) passes its step in micrometres and
    // its layer count, every other mode 0 and 1.
    void startMark(quint8 mode, qint32 stepUm, int layers);
    void stopMark();
    void pauseMark();
    void resumeMark();
    void startPreview(quint8 option);
    void stopPreview();

    // Simulated seconds per real second; 0 runs as fast as it can.
    void setTimeScale(double scale) { m_timeScale = scale; }
    double timeScale() const { return m_timeScale; }
    // Z pulses per micrometre of deep-engraving step.
    void setZPulsesPerMm(double p) { m_zPulsesPerMm = p; }

    quint32 runState() const { return m_runState; }
    bool isPaused() const { return m_paused; }
    quint8 markMode() const { return m_mode; }
    quint32 progress() const;
    quint32 markTimeUs() const { return m_markTimeUs; }
    int recordsReceived() const { return int(m_job.size() / 5); }
    int blocksReceived() const { return m_blocks; }
    bool endBlockReceived() const { return m_endReceived; }
    int blockGaps() const { return m_gaps; }
    int duplicateBlocks() const { return m_duplicates; }
    int jobsCompleted() const { return m_jobsCompleted; }
    int startsIgnored() const { return m_startsIgnored; }
    int previewRecords() const { return int(m_preview.size() / 5); }
    int previewPasses() const { return m_previewPasses; }
    int lastJobRecordsDone() const { return m_lastJobDone; }
    QByteArray jobData() const { return m_job; }
    QByteArray previewData() const { return m_preview; }

    GalvoTracer& tracer() { return m_tracer; }
    const GalvoTracer& tracer() const { return m_tracer; }

signals:
    void runStateChanged(quint32 state);
    void jobFinished(quint32 markTimeUs);

private:
    void setRunState(quint32 state);
    void tick();
    void runMarking(qint64 budgetUs);
    void runPreview(qint64 budgetUs);
    void finishJob();
    void ensureTicking();

    GalvoTracer m_tracer;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTickNs = 0;
    double m_timeScale = 1.0;
    double m_zPulsesPerMm = 0;
    qint64 m_allowanceUs = 0;

    // Marking job.
    QByteArray m_job;
    int m_blocks = 0;
    quint16 m_nextIndex = 0;
    quint16 m_lastIndex = 0;
    bool m_haveJob = false;
    bool m_endReceived = false;
    bool m_started = false;
    bool m_jobDone = false;
    QByteArray m_lastBlockData;
    bool m_paused = false;
    quint8 m_mode = 0;
    int m_layers = 1;
    int m_layer = 0;
    qint32 m_stepUm = 0;
    int m_cursor = 0;        // next record to execute
    qint64 m_jobStartUs = 0;
    quint32 m_markTimeUs = 0;
    int m_gaps = 0;
    int m_duplicates = 0;
    int m_jobsCompleted = 0;
    int m_startsIgnored = 0;
    int m_lastJobDone = 0;

    // Red-light preview.
    QByteArray m_preview;
    quint16 m_previewNext = 0;
    int m_previewCursor = 0;
    int m_previewPasses = 0;

    quint32 m_runState = 0;
};
