#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

#include "jobs/builders/jobdocument.h"
#include "jobs/builders/jobsnapshot.h"
#include "jobs/records/markdata.h"

class CObjBase;
class MainJobBuild;
class ParamManage;
class SerialControl;

// Batch kinds, error codes and block sizes of job streaming. The editing
// facade carries the same names (it derives from this too), so callers read
// them as EditObjectView::JOB_ERR_LINK_LOST as well.
struct JobCodes
{
    // Batch kinds of asyncDataSignal.
    enum { ASYNC_DATA_START = 0, ASYNC_DATA_BATCH = 1, ASYNC_DATA_END = 2 };
    // Codes of devErrorChanged(2, code) for jobs and previews that were not
    // sent or did not finish; the reason is also left in
    // GlobalCfg::m_strErrReason.
    enum JobError {
        JOB_ERR_NOT_BUILT = 101,       // a builder gave no records
        JOB_ERR_TOO_MANY_BLOCKS = 102, // the 16-bit block index would wrap
        JOB_ERR_LINK_LOST = 103,       // the link went down before the job was done
        JOB_ERR_QUEUE_REFUSED = 104,   // the link's ring took only part of the job
        JOB_ERR_SETTINGS = 105,        // axis or depth settings the machine cannot be given
        JOB_ERR_EMPTY_DOCUMENT = 106,  // nothing to preview
        JOB_ERR_COUNT_DIFFERS = 107,   // the machine stopped with a record count other than the records sent
    };
    static constexpr int kRecordsPerBlock = 1000;
    static constexpr int kStartBlock = 4; // start command after this many blocks
    static constexpr int kPreviewStartBlock = 2;
    static constexpr int kProgressEveryBlocks = 20;
    static constexpr int kMaxPreviewRecords = 20000; // longer outlines preview their size boxes
    static constexpr int kMaxBlockIndex = 0xFFFF;
    static constexpr int kAsyncWaitMs = 1000; // the wait dialog of a 3D build shows this long at least
    // A machine that reads idle with a record count other than the job's is
    // given this long, and a fresh status report, before the job is taken
    // as ended short: a count read before the end catches up meanwhile.
    static constexpr int kIdleCountWaitMs = 2000;
    // The GUI thread takes the objects of a job built off it in slices of
    // about this long, serving its events between them; the worker gets
    // them in hand-overs of this many objects. While more than
    // kStartLinkFrames frames wait on the link (which sends on the GUI
    // thread, a frame per answer) the next slice waits for it, up to
    // kStartYieldMs.
    static constexpr int kStartSliceMs = 8;
    static constexpr int kStartHandOver = 256;
    static constexpr int kStartLinkFrames = 2;
    static constexpr int kStartYieldMs = 100;
    // Who asked for a job: the program's own test patterns mark above
    // every laser kind's frequency range, and only they may.
    enum class JobOrigin { Document, TestPattern };
};

// Runs jobs and red-light previews on the machine: builds the record list
// through the document's builders (JobDocument), cuts it into numbered blocks on the link,
// places the start command and the progress reads, and answers progress,
// pause, resume and stop. Everything here only queues commands on the link's
// ring, on the GUI thread.
//
// The main job (single, repeat and deep-engraving modes without 3D work) is
// built off the GUI thread: the GUI thread takes what the builders read of
// each object a slice at a time between its events, a worker makes the job
// and its red-light outline from those copies, and the GUI thread queues
// outline and blocks once the whole job is built (a job refused half way
// sends nothing, as one built in place). A stop while it builds drops it.
//
// The editing facade owns one and forwards its job operations to it; the
// signals here reach the user interface through the facade's signals of the
// same name.
class JobRunner : public QObject, public JobCodes
{
    Q_OBJECT
public:
    // doc is the document to mark, as the job runner sees it; the runner
    // owns that view (not the document).
    JobRunner(std::unique_ptr<JobDocument> doc, SerialControl* link, ParamManage* manage, QObject* parent = nullptr);
    ~JobRunner() override;

    // Takes the Z position from the machine into the global configuration
    // before a 3D job is built; the facade hands in its machine operation.
    // It reads the link's cache, so it is only ever called on the GUI thread
    // (a worker that needs it asks the GUI thread and waits).
    void setZPositionReader(std::function<bool()> reader) { m_readZPosition = std::move(reader); }

    // ---- control and progress
    // startMark: 0 queued, -1 content outside the field, -2 link not
    // connected.
    int startMark(int mode, JobOrigin origin = JobOrigin::Document);
    // What startMark would answer now for a document whose box (device mm)
    // is `box`, without starting anything: 0, -1 or -2.
    int startCheck(const NM_RECT& box) const;
    void bootMark();
    void stopMark();
    void markPause(bool pause);
    // Per cent of the records done; 0 until the job is known and after a job
    // that failed (see isJobFailed).
    int getMarkProgress();
    int getSendProgress();
    int getMarkSendPos() const { return m_iMarkSendPos; }
    int getDataSendTime();
    // A job was queued and has not been seen to finish or been stopped.
    // A job still being built counts.
    bool isJobRunning() const { return m_bJobRunning || isBuilding(); }
    // A main job is being built off the GUI thread and not yet queued.
    bool isBuilding() const { return m_pStart != nullptr; }
    // The last job was cut short (link lost, ring full); it never reads done.
    bool isJobFailed() const { return m_bJobFailed; }
    bool isMark3DObjects();
    static bool has3DWork(const QList<CObjBase*>& objects);
    int preBuildData();
    static unsigned getDevType();

    // ---- streaming
    // buildMarkList chooses the builder by device type and mark mode and
    // returns the whole job, or an empty list (reason reported) when it
    // cannot be built. streamMarkList queues a built list as blocks; false
    // when the link refused part of it (the rest is withdrawn).
    // Documents with 3D work (modes other than 2 to 6, not G-code) are
    // built on the wait dialog's worker thread and streamed batch by batch
    // through the facade's asyncDataSignal; the main job off the GUI thread
    // (see the class comment); the rest as one list.
    void sendMarkData();
    MarkDataList buildMarkList();
    bool streamMarkList(const MarkDataList& list);
    // Streams the batches of an asynchronous build; runs on the GUI thread
    // while the building thread waits. A stop or a lost link while it builds
    // drops the batches still to come.
    void asyncDataReceiver(int asyncDataType, MarkDataList& data);
    void sendMarkDataAsync();
    // Whether a job of that many records keeps every block index in 16 bits.
    static bool fitsBlockIndex(qint64 records);
    // The start command's payload for the current settings.
    QByteArray markStartPayload() const;
    // Tracking block of modes 3, 4 and 6; empty (reason reported) when the
    // settings give no usable scale.
    QByteArray moveTrackBlock(int mode);
    static void appendRecord(QByteArray& out, const MarkData& record, bool clampHigh);

    // ---- red-light preview
    // startPreview: 0 queued, -1 outside the field, -2 link not connected,
    // -3 nothing to preview, -4 the G-code pen file cannot be read (-3 and
    // -4 leave the reason in GlobalCfg::m_strErrReason).
    int startPreview();
    void reStartPreview();
    void stopPreview();
    void bootPreview();
    // Builds and queues the preview; with bFlag it also starts it.
    void sendPreviewData(bool bFlag);
    MarkDataList buildPreviewParam();
    MarkDataList buildGrblPreviewParam();
    // The preview list for the current document and settings; empty when it
    // cannot be built. A G-code pen file that cannot be read gives its
    // reason in refusal.
    MarkDataList buildPreviewList(bool* emptyDocument = nullptr, QString* refusal = nullptr);
    // Queues a built preview list as preview blocks; with bFlag the preview
    // starts after the second block (or at the end of a shorter one).
    bool streamPreviewList(const MarkDataList& list, bool bFlag);
    QByteArray previewStartPayload();
    float getPreviewPower();
    bool isPreview() const { return m_bPreview; }
    // Restarts a running galvo preview so that it traces the edited document.
    void updatePreview();

signals:
    // Queued by the facade to its sendMarkData and sendPreviewData.
    void sendMarkDataSig();
    void sendPreviewSig();
    void devErrorChanged(int type, int error);
    // A job's blocks were queued (m_iEstimatedUs is its estimate).
    void jobQueued();

private:
    // The main job off the GUI thread (see the class comment): the GUI
    // thread's part goes through these phases.
    enum class StartPhase { Outline, WaitTrace, Size, Mark, WaitBuilt };
    // sendMarkData without the count of startMark's queued calls: a job
    // that waited for the one before it is one of those already counted.
    void runJob(JobOrigin origin);
    // Refuses the job (reason reported) when a pen value of a marked object
    // cannot be had, is outside its range or would be sent as 0, or a relief
    // has no dot pitch; nothing is queued. The values are read as the
    // builders read them.
    bool refusesJobValues(const QList<CObjBase*>& objects, JobOrigin origin);
    // Refuses the job (reason reported) when the pen file its values come
    // from is there but cannot be read: it would run on the defaults.
    bool refusesPenFile();
    void startBuild(JobSnapshot snapshot, const QList<CObjBase*>& objects);
    void takeStartSlice();
    void onStartTraceCut();
    void onStartPreview();
    void onStartHead();
    void onStartBuilt();
    void dropStart();
    // A built job's checks: false (reason reported) when it is empty or too
    // long for the block index.
    bool acceptBuilt(const MarkDataList& list, const QString& reason);
    // The preview's speed, frequency and power records, and a list with
    // such records in front (the outline is the long one: it takes them).
    MarkDataList previewHead();
    static MarkDataList joined(const MarkDataList& head, MarkDataList outline);
    // Estimate, outline (when there is one) and blocks of a built job.
    void queueBuiltJob(const MarkDataList& list, const MarkDataList& outline, const QByteArray& track);
    void onLinkStatusForJob(char status);
    void failJob(int code, const QString& reason, bool stopMachine);
    // Takes what the job queued and the link has not sent (outline, tracking
    // block, data blocks, start) out of the link's queue; other commands
    // stay.
    void withdrawJob();
    void refuseJob(int code, const QString& reason);
    // Appends records from `from` on to a block stream; queues every full
    // block, the start command after block startBlock (none for -1) and the
    // progress reads. False when the block index would wrap or the link
    // refused a command.
    bool streamInto(const MarkDataList& records, int from, int startBlock, QByteArray& block, quint16& index,
                    bool& started, const QByteArray& startPayload);
    // lastBlock: index of the block queued right before the start.
    bool queueMarkStart(const QByteArray& startPayload, int lastBlock);
    // Queues a job whose records before `from` are queued already (as
    // complete blocks, no start among them) in block and index; as
    // streamMarkList otherwise.
    bool streamRest(const MarkDataList& list, int from, QByteArray& block, quint16& index);
    bool finishStream(QByteArray& block, quint16& index, bool started, const QByteArray& startPayload);
    bool outsideField(bool xAlways, double tolerance);
    bool outsideField(const NM_RECT& box, bool xAlways, double tolerance) const;
    // The machine has been sent the running job's start command (see
    // getMarkProgress): its idle state tells that the job has ended.
    bool startTaken();
    // getMarkProgress's watch of a machine that reads idle with a count
    // other than the records sent: true once it has waited long enough
    // (the job is then failed with both counts as its reason).
    bool idleWithOtherCount(quint32 done);
    // Field size in mm of the current lens type as stored (0 when never set).
    static int lensSize();
    // The same, with the document's field standing in for a size never set.
    static int fieldMm();

    const std::unique_ptr<JobDocument> m_pDocument;
    SerialControl* m_pSerialControl;
    ParamManage* m_pParamManage;
    std::function<bool()> m_readZPosition;
    // Since when the machine reads idle with the count m_nIdleCount, other
    // than the records sent of the job queued from m_nIdleJob, and the
    // status reports counted then; invalid while it does not.
    QElapsedTimer m_idleOtherCount;
    quint32 m_nIdleCount = 0;
    quint64 m_nIdleJob = 0;
    int m_nIdleStatusReports = 0;
    // Index of the block queued right before the running job's start
    // command; -1 while the start is not queued.
    int m_iStartAfterBlock = -1;

    // The main job being built, with the objects still to take.
    MainJobBuild* m_pStart = nullptr;
    QList<QPointer<CObjBase>> m_startObjects;
    int m_iStartNext = 0;
    QElapsedTimer m_startYield; // since the last slice
    StartPhase m_startPhase = StartPhase::Outline;
    bool m_bStartEmpty = false;
    bool m_bStartPreview = false; // its outline was built (and queued when there was one)
    // The job's head queued before the job was whole (complete blocks
    // before the start block, no start): records, block and index.
    int m_iStartStreamed = 0;
    QByteArray m_startBlock;
    quint16 m_nStartIndex = 0;
    QTimer m_startSlice;
    // Starts asked for while one builds: built when it is queued.
    int m_iStartsWaiting = 0;
    // Who asked for each start queued (m_iStartsQueued) and waiting
    // (m_iStartsWaiting), oldest first.
    QList<JobOrigin> m_startOrigins;
    QList<JobOrigin> m_waitingOrigins;
    // startMark's queued sendMarkData calls not yet run, and how many of
    // them a stop has dropped.
    int m_iStartsQueued = 0;
    int m_iStartsDropped = 0;
    // The link's queued count before the job's first command (see
    // withdrawJob).
    quint64 m_nJobQueuedFrom = 0;
    // The wait dialog's build runs; a stop or a lost link has dropped it.
    bool m_bAsyncBuilding = false;
    bool m_bAsyncDropped = false;
    // The 3D build handed out its start; set on the GUI thread while the
    // builder waits, read by the builder's thread after.
    bool m_bAsyncStartSeen = false;
    bool m_bAsyncRefused = false;

public:
    // Job state; read by the facade's queries and by tests.
    int m_iMarkMode = 0;      // mode byte of the job, first byte of every start command
    int m_iMarkSendPos = 0;   // start block: blocks sent before the start command
    int m_iSendDataCount = 0; // records of the running job or preview (0 until known)
    bool m_bPreview = false;  // a red-light preview runs as far as this side knows
    bool m_bJobRunning = false;
    bool m_bJobFailed = false;
    qint64 m_iEstimatedUs = 0; // mark-time estimate of the last job sent, µs; 0 when none
    // The asynchronous path: records streamed so far, records waiting, the
    // block under construction (kept across batches) and its index.
    int m_iAsyncTotal = 0;
    MarkDataList m_listAsyncData;
    bool m_bAsyncStarted = false;
    QByteArray m_baAsyncBlock;
    quint16 m_nAsyncBlockIndex = 0;
    bool m_bAsyncFailed = false;
};
