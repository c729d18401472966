#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>
#include <QWaitCondition>

#include <memory>

#include "jobs/jobinput.h"
#include "jobs/jobsettings.h"
#include "jobs/jobsnapshot.h"
#include "jobs/markdata.h"
#include "jobs/marktimeestimate.h"

class JobBuilder;
class WorkerThread;

// The main job (single, repeat and deep-engraving modes without 3D work)
// and the red-light outline sent in front of it, built on a worker thread.
// The objects' thread hands in their inputs a slice at a time (add, then
// finish after the last); the worker makes the job's records of each slice
// as it comes, and after the last the outline and the time estimate. built()
// then comes on the thread that made this object, with everything the
// builder leaves for the document (builder()). cancel() drops the build:
// built() does not come. The records are those of the same builders run in
// place on the same inputs.
class MainJobBuild : public QObject
{
    Q_OBJECT
public:
    enum Preview {
        NoPreview,  // no outline in front of the job
        Trace,      // the outlines, or the size boxes when longer than maxPreviewRecords
        SizeBox,    // one box around the job's size paths
    };
    struct Request
    {
        JobSnapshot snapshot;
        JobSettings settings;
        QVariantMap lastMarkParam;
        float k = 0;          // Z pulses per mm
        int zMarkSpeed = 0;
        int zReturnSpeed = 0;
        Preview preview = NoPreview;
        int maxPreviewRecords = 0;
        int lensMm = 0;       // for the estimate
        MarkTimeEstimate::Timing timing;
    };

    explicit MainJobBuild(Request request, QObject* parent = nullptr);
    // Waits for the worker (a cancelled one ends at its next slice).
    ~MainJobBuild() override;

    // The inputs a build reads of each object.
    static constexpr int kParts = JobInput::Mark | JobInput::Outline | JobInput::Size;

    void add(QVector<JobInput> slice);
    void finish();
    void cancel();
    bool isCancelled() const;
    // Cancels, and deletes this object once its worker has ended (at once
    // when it has).
    void discard();

    // After built(): the job (empty when refused, reason in the builder), the
    // outline (empty when none could be made) and the estimate in µs (-1
    // when none is possible).
    const QList<MarkData>& job() const { return m_job; }
    const QList<MarkData>& preview() const { return m_preview; }
    qint64 estimateUs() const { return m_estimateUs; }
    JobBuilder& builder() { return *m_builder; }

signals:
    void built();

private:
    void run();
    void onWorkerDone();

    Request m_request;
    std::unique_ptr<JobBuilder> m_builder;
    WorkerThread* m_pWorker = nullptr;

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QVector<QVector<JobInput>> m_slices; // handed in, not yet built
    bool m_bLast = false;
    bool m_bCancelled = false;
    bool m_bWorkerDone = false; // onWorkerDone has run
    bool m_bDiscarded = false;

    QList<MarkData> m_job;
    QList<MarkData> m_preview;
    qint64 m_estimateUs = -1;
};
