// The main job built off the GUI thread: the objects are taken in slices
// between the GUI thread's events, a MainJobBuild makes job and outline, and
// the blocks are queued when it reports.
#include "jobs/runner/jobrunner.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QGraphicsItem>

#include "app/services/devicetype.h"
#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "jobs/builders/jobbuilder.h"
#include "jobs/builders/mainjobbuild.h"
#include "jobs/records/markmode.h"
#include "link/serialcontrol.h"
#include "objects/cobjbase.h"

namespace {

QVariant setting(const char* key)
{
    return ParamManage::getParamManage()->readParam(QString::fromLatin1(key));
}

// Whether the scene holds an object other than a group (an empty document
// has no outline to preview).
bool hasObjects(const QList<QGraphicsItem*>& items)
{
    for (QGraphicsItem* item : items) {
        const CObjBase* obj = dynamic_cast<CObjBase*>(item);
        if (obj && obj->getType() != CObjBase::TYPE_GROUP)
            return true;
    }
    return false;
}

} // namespace

JobRunner::~JobRunner()
{
    // A build still running ends with its object (a child of this one).
    dropStart();
}

void JobRunner::startBuild(JobSnapshot snapshot, const QList<CObjBase*>& objects)
{
    JobDocument* doc = m_pDocument.get();
    ParamManage* pm = ParamManage::getParamManage();
    GlobalCfg::getInstance()->m_strErrReason.clear();

    MainJobBuild::Request r;
    r.snapshot = std::move(snapshot);
    r.settings = doc->jobSettings();
    r.lastMarkParam = doc->lastMarkParam();
    const int motor = setting(SettingKeys::MotorType).toInt();
    r.k = pm->getMotor1PulseMM();
    r.zMarkSpeed = pm->readParam(QString::fromLatin1(SettingKeys::MotorMaxSpeed).arg(motor)).toInt();
    r.zReturnSpeed = pm->readParam(QString::fromLatin1(SettingKeys::MotorReturnSpeed).arg(motor)).toInt();
    // As sendPreviewData(false) chooses; an empty document goes without.
    m_bStartEmpty = !hasObjects(r.snapshot.sceneItems);
    if (m_bStartEmpty)
        r.preview = MainJobBuild::NoPreview;
    else if (setting(SettingKeys::PreviewOutline).toBool())
        r.preview = MainJobBuild::SizeBox;
    else
        r.preview = MainJobBuild::Trace;
    r.maxPreviewRecords = kMaxPreviewRecords;
    // The blocks before the start command may go while the rest is built.
    r.headRecords = kStartBlock * kRecordsPerBlock;
    // Timing 0 takes the marking speeds (1 would take the preview speed).
    r.lensMm = fieldMm();
    r.timing = MarkTimeEstimate::timingFromSettings(0);
    const MainJobBuild::Preview preview = r.preview;
    // The outline is the job's first command.
    m_nJobQueuedFrom = m_pSerialControl->queuedCount();

    m_pStart = new MainJobBuild(std::move(r), this);
    connect(m_pStart, &MainJobBuild::traceCutFound, this, &JobRunner::onStartTraceCut);
    connect(m_pStart, &MainJobBuild::previewBuilt, this, &JobRunner::onStartPreview);
    connect(m_pStart, &MainJobBuild::headBuilt, this, &JobRunner::onStartHead);
    connect(m_pStart, &MainJobBuild::built, this, &JobRunner::onStartBuilt);
    m_startObjects.clear();
    m_startObjects.reserve(objects.size());
    // Objects deleted before their slice is taken drop out of the job.
    for (CObjBase* obj : objects)
        m_startObjects.append(obj);
    m_iStartNext = 0;
    m_startYield.invalidate();
    m_startPhase = preview == MainJobBuild::Trace    ? StartPhase::Outline
                   : preview == MainJobBuild::SizeBox ? StartPhase::Size
                                                      : StartPhase::Mark;
    m_bStartPreview = preview == MainJobBuild::NoPreview;
    m_iStartStreamed = 0;
    m_startBlock.clear();
    m_nStartIndex = 0;
    takeStartSlice();
}

void JobRunner::takeStartSlice()
{
    if (!m_pStart)
        return;
    if (m_startPhase == StartPhase::Outline && m_pStart->traceCut()) {
        m_startPhase = StartPhase::Size;
        m_iStartNext = 0;
    }
    int parts = JobInput::Mark;
    MainJobBuild::Step step = MainJobBuild::MarkInputs;
    switch (m_startPhase) {
    case StartPhase::Outline:
        parts = JobInput::Outline;
        step = MainJobBuild::OutlineInputs;
        break;
    case StartPhase::Size:
        parts = JobInput::Size;
        step = MainJobBuild::SizeInputs;
        break;
    case StartPhase::Mark:
        break;
    case StartPhase::WaitTrace:
    case StartPhase::WaitBuilt:
        return;
    }
    // The link's frames go first while it has many waiting: it sends on
    // this thread, one frame per answer, and a slice holds it up.
    if (m_pSerialControl->getCurWaitSendData() > kStartLinkFrames && m_startYield.isValid()
        && m_startYield.elapsed() < kStartYieldMs) {
        m_startSlice.start(1);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    QVector<JobInput> slice;
    const int n = m_startObjects.size();
    while (m_iStartNext < n) {
        if (CObjBase* obj = m_startObjects.at(m_iStartNext))
            slice.append(JobInput::take(obj, parts));
        ++m_iStartNext;
        if (m_iStartNext % kStartHandOver == 0) {
            // The worker builds while the next objects are taken.
            m_pStart->add(step, std::move(slice));
            slice = QVector<JobInput>();
            if (step == MainJobBuild::OutlineInputs && m_pStart->traceCut())
                break;
            if (clock.elapsed() >= kStartSliceMs)
                break;
        }
    }
    m_startYield.start();
    m_pStart->add(step, std::move(slice));
    if (m_iStartNext == n) {
        switch (m_startPhase) {
        case StartPhase::Outline:
            // The worker says whether the trace stays or the size boxes go.
            m_pStart->add(MainJobBuild::TraceEnd);
            m_startPhase = StartPhase::WaitTrace;
            return;
        case StartPhase::Size:
            m_pStart->add(MainJobBuild::SizeEnd);
            m_startPhase = StartPhase::Mark;
            m_iStartNext = 0;
            break;
        default:
            m_pStart->add(MainJobBuild::MarkEnd);
            m_startPhase = StartPhase::WaitBuilt;
            m_startObjects.clear();
            return;
        }
    }
    m_startSlice.start(0);
}

void JobRunner::onStartTraceCut()
{
    if (m_startPhase != StartPhase::Outline && m_startPhase != StartPhase::WaitTrace)
        return; // seen at a slice already
    m_startPhase = StartPhase::Size;
    m_iStartNext = 0;
    m_startSlice.start(0);
}

void JobRunner::onStartPreview()
{
    // The red light's outline goes first, without a preview start.
    const MarkDataList outline = m_pStart->preview();
    if (!outline.isEmpty())
        streamPreviewList(joined(previewHead(), outline), false);
    else
        qWarning() << "preview outline could not be built; the job goes without one";
    m_bStartPreview = true;
    if (m_startPhase == StartPhase::WaitTrace) {
        m_startPhase = StartPhase::Mark;
        m_iStartNext = 0;
        m_startSlice.start(0);
    }
}

void JobRunner::onStartHead()
{
    // Complete blocks before the start block, no start: a job refused
    // later has them withdrawn and never runs. The outline is queued by
    // now (the worker reports in order).
    bool started = false;
    if (!streamInto(m_pStart->head(), 0, -1, m_startBlock, m_nStartIndex, started, QByteArray())) {
        dropStart();
        failJob(JOB_ERR_QUEUE_REFUSED, tr("命令队列已满，任务已取消"), false);
        return;
    }
    m_iStartStreamed = m_pStart->head().size();
    // The first frame now rather than up to a pump period later.
    m_pSerialControl->sendCmdListData();
}

void JobRunner::onStartBuilt()
{
    MainJobBuild* build = m_pStart;
    m_pStart = nullptr;
    m_startSlice.stop();
    build->deleteLater();
    m_pDocument->takeJobState(build->jobBuilder());
    const MarkDataList job = build->job();
    if (acceptBuilt(job, GlobalCfg::getInstance()->m_strErrReason)) {
        // As a job built in place: the outline's builder ran last.
        if (m_bStartPreview)
            m_pDocument->takeJobState(build->previewBuilder());
        m_iEstimatedUs = qMax<qint64>(0, build->estimateUs());
        if (streamRest(job, m_iStartStreamed, m_startBlock, m_nStartIndex)) {
            m_pSerialControl->sendCmdListData();
            emit jobQueued();
        }
    } else {
        // The outline and the head queued already never run without it.
        withdrawJob();
    }
    m_iStartStreamed = 0;
    m_startBlock.clear();
    if (m_iStartsWaiting > 0) {
        --m_iStartsWaiting;
        runJob(m_waitingOrigins.isEmpty() ? JobOrigin::Document : m_waitingOrigins.takeFirst());
    }
}

void JobRunner::dropStart()
{
    m_startSlice.stop();
    m_startObjects.clear();
    m_iStartsWaiting = 0;
    m_waitingOrigins.clear();
    m_iStartStreamed = 0;
    m_startBlock.clear();
    if (MainJobBuild* build = m_pStart) {
        m_pStart = nullptr;
        // Its worker stops at the next slice; the object goes when it has.
        build->discard();
    }
}
