/*
 * Runs a job build on its own worker, fed through a mutex-guarded queue. The owner's thread adds
 * slices and sets the last flag; the worker swaps the queue out, turns each slice into records and
 * keeps the inputs for the outline. Results are stored before the worker ends, and its queued
 * finished signal brings control back to this object's thread, which then emits built or deletes
 * the object.
 */
#include "jobs/mainjobbuild.h"

#include <QMutexLocker>

#include "app/services/workerthread.h"
#include "jobs/jobbuilder.h"

MainJobBuild::MainJobBuild(Request request, QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_builder(std::make_unique<JobBuilder>(m_request.snapshot, m_request.settings, m_request.lastMarkParam))
{
    m_pWorker = new WorkerThread([this] { run(); });
    // Queued: the worker's end arrives on this object's thread.
    connect(m_pWorker, &WorkerThread::finished, this, &MainJobBuild::onWorkerDone, Qt::QueuedConnection);
    // Started after the connection, so that its end cannot be missed; run() then sleeps until the
    // first slice, finish or cancel.
    m_pWorker->start();
}

MainJobBuild::~MainJobBuild()
{
    // Cancelling comes first: a worker asleep for more slices would otherwise never end and the
    // wait would hang.
    cancel();
    m_pWorker->wait();
    delete m_pWorker;
}

void MainJobBuild::add(QVector<JobInput> slice)
{
    QMutexLocker lock(&m_mutex);
    m_slices.append(std::move(slice));
    m_wake.wakeOne();
}

void MainJobBuild::finish()
{
    QMutexLocker lock(&m_mutex);
    m_bLast = true;
    m_wake.wakeOne();
}

void MainJobBuild::cancel()
{
    QMutexLocker lock(&m_mutex);
    m_bCancelled = true;
    m_slices.clear();
    m_wake.wakeOne();
}

bool MainJobBuild::isCancelled() const
{
    QMutexLocker lock(&m_mutex);
    return m_bCancelled;
}

void MainJobBuild::run()
{
    // On the worker: only the inputs and the builder's own state are read.
    JobBuilder& b = *m_builder;
    const Request& r = m_request;
    b.beginData(r.k, r.zMarkSpeed, r.zReturnSpeed);
    QVector<JobInput> all; // the outline is built over every object, after the job
    for (;;) {
        QVector<QVector<JobInput>> slices;
        bool last = false;
        {
            QMutexLocker lock(&m_mutex);
            while (m_slices.isEmpty() && !m_bLast && !m_bCancelled)
                m_wake.wait(&m_mutex);
            if (m_bCancelled)
                return;
            slices.swap(m_slices);
            // Read under the same lock as the swap: when it is true, the slices added before
            // finish() have all been taken.
            last = m_bLast;
        }
        for (QVector<JobInput>& slice : slices) {
            b.appendData(slice);
            if (r.preview != NoPreview)
                for (JobInput& in : slice)
                    all.append(std::move(in));
        }
        if (last)
            break;
    }
    QList<MarkData> job = b.endData();
    QList<MarkData> preview;
    qint64 estimate = -1;
    // An empty job skips the outline and the estimate, which stays -1.
    if (!job.isEmpty()) {
        if (r.preview == Trace) {
            // buildPreviewData stops before the next object once past the limit, so a size above
            // it can mean a trace cut short.
            preview = b.buildPreviewData(all, r.maxPreviewRecords);
            // A long outline is previewed by the objects' size boxes.
            if (preview.size() > r.maxPreviewRecords)
                preview = b.buildPreviewSizeData(all);
        } else if (r.preview == SizeBox) {
            preview = b.buildPreviewSelectSizeData2(all);
        }
        estimate = MarkTimeEstimate::calculate(job, r.lensMm, r.timing);
    }
    QMutexLocker lock(&m_mutex);
    m_job.swap(job);
    m_preview.swap(preview);
    m_estimateUs = estimate;
}

void MainJobBuild::discard()
{
    cancel();
    m_bDiscarded = true;
    // Whichever comes second, the discard or the worker's end, schedules the deletion.
    if (m_bWorkerDone)
        deleteLater();
}

void MainJobBuild::onWorkerDone()
{
    // finished() is the worker's last step: the wait is over at once.
    m_pWorker->wait();
    m_bWorkerDone = true;
    if (m_bDiscarded)
        deleteLater();
    else if (!isCancelled())
        emit built();
}
