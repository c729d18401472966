// The main job built off the GUI thread: the objects are taken in slices
// between the GUI thread's events, a MainJobBuild makes job and outline, and
// the blocks are queued when it reports.
#include "jobs/jobrunner.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QGraphicsItem>

#include "app/services/devicetype.h"
#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "document/document.h"
#include "jobs/jobbuilder.h"
#include "jobs/mainjobbuild.h"
#include "jobs/markmode.h"
#include "link/serialcontrol.h"
#include "objects/cobjbase.h"

namespace {

QVariant setting(const char* key)
{
    return ParamManage::getParamManage()->readParam(QString::fromLatin1(key));
}

// The clock is read once per this many objects.
constexpr int kObjectsPerClockRead = 32;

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

bool JobRunner::buildsOffThread()
{
    // The jobs buildMarkList makes with the main builder on the motor's
    // values; 3D work keeps its own road.
    if (getDevType() == unsigned(DevType::Gcode))
        return false;
    const int mode = setting(SettingKeys::MarkMode).toInt();
    if (MarkMode::carriesLongX(mode))
        return false;
    if (mode == MarkMode::DeepEngraving && !(setting(SettingKeys::MotorStepDeep).toFloat() > 0))
        return false; // refused there
    return !isMark3DObjects();
}

void JobRunner::startBuild()
{
    Document* doc = m_pDocument;
    ParamManage* pm = ParamManage::getParamManage();
    GlobalCfg::getInstance()->m_strErrReason.clear();

    MainJobBuild::Request r;
    r.snapshot = doc->jobSnapshot();
    r.settings = Document::jobSettings();
    r.lastMarkParam = doc->m_mapLastMarkParam;
    const int motor = setting(SettingKeys::MotorType).toInt();
    r.k = pm->getMotor1PulseMM();
    r.zMarkSpeed = pm->readParam(QString::fromLatin1(SettingKeys::MotorMaxSpeed).arg(motor)).toInt();
    r.zReturnSpeed = pm->readParam(QString::fromLatin1(SettingKeys::MotorReturnSpeed).arg(motor)).toInt();
    const QList<CObjBase*> objects = r.snapshot.markObjects();
    // As sendPreviewData(false) chooses; an empty document goes without.
    const bool empty = !hasObjects(r.snapshot.sceneItems);
    if (empty)
        r.preview = MainJobBuild::NoPreview;
    else if (setting(SettingKeys::PreviewOutline).toBool())
        r.preview = MainJobBuild::SizeBox;
    else
        r.preview = MainJobBuild::Trace;
    r.maxPreviewRecords = kMaxPreviewRecords;
    // Timing 0 takes the marking speeds (1 would take the preview speed).
    r.lensMm = fieldMm();
    r.timing = MarkTimeEstimate::timingFromSettings(0);

    m_bStartEmpty = empty;
    m_pStart = new MainJobBuild(std::move(r), this);
    connect(m_pStart, &MainJobBuild::built, this, &JobRunner::onStartBuilt);
    m_startObjects.clear();
    m_startObjects.reserve(objects.size());
    // Objects deleted before their slice is taken drop out of the job.
    for (CObjBase* obj : objects)
        m_startObjects.append(obj);
    m_iStartNext = 0;
    takeStartSlice();
}

void JobRunner::takeStartSlice()
{
    if (!m_pStart)
        return;
    QElapsedTimer clock;
    clock.start();
    QVector<JobInput> slice;
    const int n = m_startObjects.size();
    while (m_iStartNext < n) {
        if (CObjBase* obj = m_startObjects.at(m_iStartNext))
            slice.append(JobInput::take(obj, MainJobBuild::kParts));
        ++m_iStartNext;
        if (m_iStartNext % kObjectsPerClockRead == 0 && clock.elapsed() >= kStartSliceMs)
            break;
    }
    m_pStart->add(std::move(slice));
    if (m_iStartNext < n) {
        m_startSlice.start(0);
        return;
    }
    m_startObjects.clear();
    m_pStart->finish();
}

void JobRunner::onStartBuilt()
{
    MainJobBuild* build = m_pStart;
    m_pStart = nullptr;
    m_startSlice.stop();
    build->deleteLater();
    m_pDocument->takeJobState(build->builder());
    const QList<MarkData>& job = build->job();
    if (acceptBuilt(job, GlobalCfg::getInstance()->m_strErrReason)) {
        m_iEstimatedUs = qMax<qint64>(0, build->estimateUs());
        QList<MarkData> outline;
        if (!build->preview().isEmpty())
            outline = joined(previewHead(), build->preview());
        else if (!m_bStartEmpty)
            qWarning() << "preview outline could not be built; the job goes without one";
        queueBuiltJob(job, outline, QByteArray());
    }
    if (m_iStartsWaiting > 0) {
        --m_iStartsWaiting;
        sendMarkData();
    }
}

void JobRunner::dropStart()
{
    m_startSlice.stop();
    m_startObjects.clear();
    m_iStartsWaiting = 0;
    if (MainJobBuild* build = m_pStart) {
        m_pStart = nullptr;
        // Its worker ends at the next slice; the object goes when it has.
        build->discard();
    }
}
