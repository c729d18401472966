#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>
#include <QWaitCondition>

#include <atomic>
#include <memory>

#include "jobs/builders/jobinput.h"
#include "jobs/builders/jobsettings.h"
#include "jobs/builders/jobsnapshot.h"
#include "jobs/records/markdata.h"
#include "jobs/builders/marktimeestimate.h"

class JobBuilder;
class WorkerThread;

// The main job (single, repeat and deep-engraving modes without 3D work)
// and the red-light outline sent in front of it, built on a worker thread
// from inputs the objects' thread hands in a slice at a time, in this order:
//   the outline: Outline inputs of every object, then TraceEnd. When the
//     trace grows past maxPreviewRecords the worker says so (traceCut());
//     the objects' Size inputs then go instead, from the first, then SizeEnd
//     (only these for the SizeBox outline);
//   the job: Mark inputs of every object, then MarkEnd.
// The worker builds each slice as it comes and reports on the thread that
// made this object: previewBuilt() with the outline, headBuilt() once the
// job's first kHeadRecords records are made, built() at the end. The records
// are those of the builders run in place on the same inputs. cancel() drops
// the build: no report comes after it.
class MainJobBuild : public QObject
{
    Q_OBJECT
public:
    enum Preview {
        NoPreview, // no outline in front of the job
        Trace,     // the outlines, or the size boxes when longer than maxPreviewRecords
        SizeBox,   // one box around the job's size paths
    };
    struct Request
    {
        JobSnapshot snapshot;
        JobSettings settings;
        QVariantMap lastMarkParam;
        float k = 0; // Z pulses per mm
        int zMarkSpeed = 0;
        int zReturnSpeed = 0;
        Preview preview = NoPreview;
        int maxPreviewRecords = 0;
        int headRecords = 0; // the head reported early
        int lensMm = 0;      // for the estimate
        MarkTimeEstimate::Timing timing;
    };
    enum Step { OutlineInputs, TraceEnd, SizeInputs, SizeEnd, MarkInputs, MarkEnd };

    explicit MainJobBuild(Request request, QObject* parent = nullptr);
    // Waits for the worker (a cancelled one stops at its next slice).
    ~MainJobBuild() override;

    void add(Step step, QVector<JobInput> inputs = QVector<JobInput>());
    // The trace has grown past its limit: Size inputs are wanted.
    bool traceCut() const { return m_bTraceCut.load(); }
    void cancel();
    bool isCancelled() const;
    // Cancels, and deletes this object once its worker has ended.
    void discard();

    // After the reports: the outline (empty when none could be made), the
    // job's head, the job (empty when refused: the job builder says why) and
    // its estimate in µs (-1 when none is possible).
    MarkDataList preview() const;
    MarkDataList head() const;
    MarkDataList job() const;
    qint64 estimateUs() const;
    // What each build leaves for the document.
    JobBuilder& jobBuilder() { return *m_jobBuilder; }
    JobBuilder& previewBuilder() { return *m_previewBuilder; }

signals:
    void traceCutFound();
    void previewBuilt();
    void headBuilt();
    void built();

private:
    struct Task
    {
        Step step;
        QVector<JobInput> inputs;
    };
    void run();
    void process(Task& task);
    // Emits signal on this object's thread, unless cancelled by then.
    void report(void (MainJobBuild::*signal)());
    void onWorkerDone();

    Request m_request;
    std::unique_ptr<JobBuilder> m_jobBuilder;
    std::unique_ptr<JobBuilder> m_previewBuilder;
    WorkerThread* m_pWorker = nullptr;

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QVector<Task> m_tasks; // handed in, not yet done
    bool m_bCancelled = false;
    std::atomic<bool> m_bTraceCut{false};
    bool m_bWorkerDone = false; // onWorkerDone has run
    bool m_bDiscarded = false;

    // The worker's own (read by it only until its report).
    bool m_bSizeBegun = false;
    bool m_bDataBegun = false;
    bool m_bHeadMade = false;
    QVector<JobInput> m_sizeInputs; // for the size box

    // Results, under m_mutex.
    MarkDataList m_preview;
    MarkDataList m_head;
    MarkDataList m_job;
    qint64 m_estimateUs = -1;
};
