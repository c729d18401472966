/*
 * Builds a job on its own thread: add() queues steps, run() takes them off in order and process()
 * feeds them to one of two builders, one for the outline and one for the job. Results are swapped
 * in under m_mutex and only then reported, so a slot finds them ready through the getters. The
 * queue and the cancel flag share that mutex. The loop ends at MarkEnd, on a cancel or after an
 * exception.
 */
#include "jobs/builders/mainjobbuild.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>

#include <exception>
#include <new>

#include "app/services/workerthread.h"
#include "jobs/builders/jobbuilder.h"
#include "jobs/builders/jobrecordbound.h"

// The builders read m_request, as request is moved from by then; this needs m_request declared
// before them.
MainJobBuild::MainJobBuild(Request request, QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_jobBuilder(std::make_unique<JobBuilder>(m_request.snapshot, m_request.settings, m_request.lastMarkParam))
    , m_previewBuilder(std::make_unique<JobBuilder>(m_request.snapshot, m_request.settings, m_request.lastMarkParam))
{
    m_pWorker = new WorkerThread([this] { run(); });
    // Queued: the worker's end arrives on this object's thread.
    connect(m_pWorker, &WorkerThread::finished, this, &MainJobBuild::onWorkerDone, Qt::QueuedConnection);
    // Started last: run() uses the builders at once, and the worker's end must find its slot
    // connected.
    m_pWorker->start();
}

MainJobBuild::~MainJobBuild()
{
    // Wakes a worker asleep on m_wake, which wait() would otherwise wait for without end. The
    // members run() uses must outlive it.
    cancel();
    m_pWorker->wait();
    delete m_pWorker;
}

void MainJobBuild::add(Step step, QVector<JobInput> inputs)
{
    QMutexLocker lock(&m_mutex);
    m_tasks.append(Task{step, std::move(inputs)});
    m_wake.wakeOne();
}

void MainJobBuild::cancel()
{
    QMutexLocker lock(&m_mutex);
    m_bCancelled = true;
    m_tasks.clear();
    m_wake.wakeOne();
}

bool MainJobBuild::isCancelled() const
{
    QMutexLocker lock(&m_mutex);
    return m_bCancelled;
}

void MainJobBuild::discard()
{
    // Whichever comes second, this or onWorkerDone(), calls deleteLater(). The two flags have no
    // lock, so call this on the object's thread.
    cancel();
    m_bDiscarded = true;
    if (m_bWorkerDone)
        deleteLater();
}

MarkDataList MainJobBuild::preview() const
{
    QMutexLocker lock(&m_mutex);
    return m_preview;
}

MarkDataList MainJobBuild::head() const
{
    QMutexLocker lock(&m_mutex);
    return m_head;
}

MarkDataList MainJobBuild::job() const
{
    QMutexLocker lock(&m_mutex);
    return m_job;
}

qint64 MainJobBuild::estimateUs() const
{
    QMutexLocker lock(&m_mutex);
    return m_estimateUs;
}

void MainJobBuild::report(void (MainJobBuild::*signal)())
{
    // The cancel flag is tested on delivery, not on posting, so a report already queued when
    // cancel() comes is dropped too.
    QMetaObject::invokeMethod(this, [this, signal] {
        if (!isCancelled())
            emit(this->*signal)();
    }, Qt::QueuedConnection);
}

void MainJobBuild::run()
{
    // On the worker: only the inputs and the builders' own state are read.
    if (m_request.preview == Trace)
        m_previewBuilder->beginTrace();
    for (;;) {
        QVector<Task> tasks;
        {
            QMutexLocker lock(&m_mutex);
            while (m_tasks.isEmpty() && !m_bCancelled)
                m_wake.wait(&m_mutex);
            if (m_bCancelled)
                return;
            // Takes the whole queue at once, so that add() and cancel() need not wait while slices
            // are built.
            tasks.swap(m_tasks);
        }
        for (Task& task : tasks) {
            // cancel() empties m_tasks but not this batch, hence the test before each task.
            if (isCancelled())
                return;
            // A failure in any step, the outline's included, ends the whole build: the job is
            // emptied and built() still reported, so that the receiver gets its end.
            try {
                process(task);
            } catch (const std::bad_alloc&) {
                // Between objects (the builders tell the object they were at).
                m_jobBuilder->refuse(JobRecordBound::outOfMemory());
                qWarning() << "job not built: out of memory";
                {
                    QMutexLocker lock(&m_mutex);
                    m_job.clear();
                    m_estimateUs = -1;
                }
                report(&MainJobBuild::built);
                return;
            } catch (const std::exception& e) {
                // A failed allocation on a large job, say: the job ends
                // unbuilt and is refused as one ("no marking data").
                qWarning().noquote() << "job not built:" << e.what();
                {
                    QMutexLocker lock(&m_mutex);
                    m_job.clear();
                    m_estimateUs = -1;
                }
                report(&MainJobBuild::built);
                return;
            }
            if (task.step == MarkEnd)
                return;
        }
    }
}

void MainJobBuild::process(Task& task)
{
    const Request& r = m_request;
    JobBuilder& p = *m_previewBuilder;
    JobBuilder& b = *m_jobBuilder;
    switch (task.step) {
    case OutlineInputs:
        // Once the trace is cut, the outline slices still queued are skipped and the cut is
        // reported once.
        if (!m_bTraceCut && !p.appendTrace(task.inputs, r.maxPreviewRecords)) {
            m_bTraceCut = true;
            report(&MainJobBuild::traceCutFound);
        }
        break;
    case TraceEnd: {
        if (m_bTraceCut)
            break;
        MarkDataList trace = p.endTrace();
        // A trace of exactly maxPreviewRecords still passes. After a cut no previewBuilt() comes
        // from here; SizeEnd sends it.
        if (trace.size() > r.maxPreviewRecords) {
            // The last objects made it too long.
            m_bTraceCut = true;
            report(&MainJobBuild::traceCutFound);
            break;
        }
        {
            QMutexLocker lock(&m_mutex);
            m_preview.swap(trace);
        }
        report(&MainJobBuild::previewBuilt);
        break;
    }
    case SizeInputs:
        if (r.preview == SizeBox) {
            for (JobInput& in : task.inputs)
                m_sizeInputs.append(std::move(in));
            break;
        }
        // Begun with the first slice, so SizeEnd without any slice gives an empty outline, which
        // is reported all the same.
        if (!m_bSizeBegun) {
            // A long outline is previewed by the objects' size boxes.
            p.beginSizeData();
            m_bSizeBegun = true;
        }
        p.appendSizeData(task.inputs);
        break;
    case SizeEnd: {
        MarkDataList outline;
        if (r.preview == SizeBox)
            outline = p.buildPreviewSelectSizeData2(m_sizeInputs);
        else if (m_bSizeBegun)
            outline = p.endSizeData();
        m_sizeInputs.clear();
        {
            QMutexLocker lock(&m_mutex);
            m_preview.swap(outline);
        }
        report(&MainJobBuild::previewBuilt);
        break;
    }
    case MarkInputs:
        if (!m_bDataBegun) {
            b.beginData(r.k, r.zMarkSpeed, r.zReturnSpeed);
            m_bDataBegun = true;
        }
        b.appendData(task.inputs);
        // Tested after whole slices: with headRecords 1000 and slices that bring the count to 600
        // and then 1300, the head is taken after the second. A job that stays shorter reports no
        // head.
        if (!m_bHeadMade && r.headRecords > 0 && b.dataSize() >= r.headRecords) {
            m_bHeadMade = true;
            MarkDataList head = b.dataHead(r.headRecords);
            {
                QMutexLocker lock(&m_mutex);
                m_head.swap(head);
            }
            report(&MainJobBuild::headBuilt);
        }
        break;
    case MarkEnd: {
        // A job without slices still needs its beginData() before endData().
        if (!m_bDataBegun)
            b.beginData(r.k, r.zMarkSpeed, r.zReturnSpeed);
        MarkDataList job = b.endData();
        // Worked out before the lock is taken, since it walks the whole job.
        const qint64 estimate = job.isEmpty() ? -1 : MarkTimeEstimate::calculate(job, r.lensMm, r.timing);
        {
            QMutexLocker lock(&m_mutex);
            m_job.swap(job);
            m_estimateUs = estimate;
        }
        report(&MainJobBuild::built);
        break;
    }
    }
}

void MainJobBuild::onWorkerDone()
{
    // finished() is the worker's last step: the wait is over at once.
    m_pWorker->wait();
    m_bWorkerDone = true;
    if (m_bDiscarded)
        deleteLater();
}
