#include <QtTest>

#include <functional>
#include <limits>

#include "app/services/settingkeys.h"
#include "common/document_facadefixture.h"
#include "common/jobs_linkfixture.h"
#include "common/objects_kindfield.h"
#include "jobs/runner/jobrunner.h"
#include "jobs/records/markopcodes.h"
#include "jobs/pens/penfiles.h"
#include "link/linkcodec.h"
#include "link/linkids.h"
#include "link/serialcontrol.h"
#include "objects/cobjimageoutline.h"
#include "objects/selectbuffer.h"
#include "tools/machine-sim/machinesim.h"

// Jobs cut short while they are built or queued, over the real link to the
// simulated machine: a lost link drops the new job and still stops what the
// machine runs, a refused job takes only its own commands out of the queue,
// and nothing of a job asked for before a stop goes out after it.
class TestJobCutShort : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void linkLostWhileBuilding_data();
    void linkLostWhileBuilding();
    void refusedJobLeavesOtherCommands_data();
    void refusedJobLeavesOtherCommands();
    void refusedJobLeavesEarlierJob();
    void cutDuringWaitDialog_data();
    void cutDuringWaitDialog();
    void stopBeforeQueuedStart();

private:
    // Everything waiting in the link's queue, head first.
    QList<QByteArray> waiting() const;
    // Whether any start command was written after the first stop.
    bool startAfterStop() const;
    static MarkDataList records(int n);
    static QByteArray wire(const MarkDataList& list);

    JobLinkFixture* m_j = nullptr;
    FacadeFixture* m_f = nullptr;
    MachineSim* m_sim = nullptr;
};

namespace {

const QByteArray kStop = LinkCodec::bytes({LinkIds::CLASS_CONTROL, LinkIds::CONTROL_STOP_MARK});

bool isStart(const QByteArray& p)
{
    return p.size() >= 2 && uchar(p.at(0)) == LinkIds::CLASS_CONTROL && uchar(p.at(1)) == LinkIds::CONTROL_START_MARK;
}

// Runs a function from the event queue ahead of the calls queued before it.
class AheadOfQueue : public QObject
{
public:
    explicit AheadOfQueue(std::function<void()> f)
        : m_f(std::move(f))
    {
    }
    void post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority); }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        m_f();
        return true;
    }

private:
    std::function<void()> m_f;
};

} // namespace

void TestJobCutShort::init()
{
    m_j = new JobLinkFixture;
    m_f = &m_j->f;
    m_sim = &m_j->sim;
}

void TestJobCutShort::cleanup()
{
    delete m_j;
    m_j = nullptr;
    m_f = nullptr;
    m_sim = nullptr;
}







QList<QByteArray> TestJobCutShort::waiting() const
{
    SerialControl* link = m_f->view->getSerialControl();
    QList<QByteArray> out;
    const int n = link->getCurWaitSendData();
    for (int i = 0; i < n; ++i)
        out << link->slotAt(link->readIndex() + i).cmd;
    return out;
}

bool TestJobCutShort::startAfterStop() const
{
    const int stop = m_j->frames.indexOf(kStop);
    for (int i = stop + 1; stop >= 0 && i < m_j->frames.size(); ++i) {
        if (isStart(m_j->frames.at(i)))
            return true;
    }
    return false;
}

MarkDataList TestJobCutShort::records(int n)
{
    // Marks back and forth across the field at 100 mm/s: minutes at the
    // machine's own pace.
    MarkDataList list{MarkData::value(MarkOp::MarkSpeed, 65535), MarkData::value(MarkOp::JumpSpeed, 65535)};
    for (int i = list.size(); i < n - 1; ++i)
        list << MarkData(i % 2 ? MarkOp::MarkTo : MarkOp::JumpTo, (i * 37) % 65536, (i * 11) % 65536);
    list << MarkData(MarkOp::EndOfData, 0, 0);
    return list;
}

QByteArray TestJobCutShort::wire(const MarkDataList& list)
{
    QByteArray out;
    for (const MarkData& r : list)
        JobRunner::appendRecord(out, r, false);
    return out;
}

void TestJobCutShort::linkLostWhileBuilding_data()
{
    QTest::addColumn<bool>("stopFirst"); // the user stops the earlier job before starting the new one
    QTest::newRow("earlier job still marking") << false;
    QTest::newRow("earlier job stopped, the stop still waiting") << true;
}

// An earlier job marks on the machine while the next one builds; the link
// drops. The new job is dropped, and once the link is back the machine is
// stopped: by the runner when the earlier job still ran, by the user's own
// stop when it was given.
void TestJobCutShort::linkLostWhileBuilding()
{
    QFETCH(bool, stopFirst);
    m_j->addRectangles(10000);
    QVERIFY(m_j->connectSim());
    m_sim->setTimeScale(1.0);
    EditObjectView* view = m_f->view;
    JobRunner* runner = view->getJobRunner();
    SerialControl* link = view->getSerialControl();
    QVERIFY(view->streamMarkList(records(20000)));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->runState(), 1u, 5000);
    m_j->waitIdle();

    QSignalSpy errors(view, &EditObjectView::devErrorChanged);
    QSignalSpy queued(runner, &JobRunner::jobQueued);
    // Stop, start and cut with no event between: the stop has not gone out.
    if (stopFirst)
        view->stopMark();
    QCOMPARE(view->startMark(0), 0);
    QCoreApplication::sendPostedEvents(view, QEvent::MetaCall);
    QVERIFY(runner->isBuilding());
    m_sim->disconnectClients();
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 5000);
    QCOMPARE(errors.last().at(1).toInt(), int(JobRunner::JOB_ERR_LINK_LOST));
    QVERIFY(!runner->isBuilding());
    QCOMPARE(queued.count(), 0);
    QVERIFY(runner->isJobFailed());
    QVERIFY(!runner->isJobRunning());

    QTRY_COMPARE_WITH_TIMEOUT(link->getStatus(), 1, 8000);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->runState(), 0u, 5000);
    QCOMPARE(m_sim->executor().jobsCompleted(), 0);
    QTest::qWait(300);
    QVERIFY(!startAfterStop());
}

void TestJobCutShort::refusedJobLeavesOtherCommands_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("extension axis: built in place") << 2;
    QTest::newRow("single: built off the GUI thread") << 0;
}

// The link's queue has room for two more commands when a job starts, so
// the job is refused part way. What it queued is taken back; the commands
// that were waiting before it stay, in their order. A refused job is not
// reported queued and leaves no mark-time estimate.
void TestJobCutShort::refusedJobLeavesOtherCommands()
{
    QFETCH(int, mode);
    m_f->params.setParam(QLatin1String(SettingKeys::MarkMode), mode);
    m_f->params.setParam(QLatin1String(SettingKeys::MotorType), 4);
    m_f->params.setParam(QStringLiteral("MOTOR/motor4PulseMM"), 200);
    m_f->addRect(10, 10, 0, 0);
    m_f->sel()->Clear();
    QVERIFY(m_j->connectSim());
    EditObjectView* view = m_f->view;
    JobRunner* runner = view->getJobRunner();
    SerialControl* link = view->getSerialControl();
    // The machine stops answering: nothing leaves the queue until the link
    // gives up on it, seconds later.
    m_sim->faults().silentAfter = 0;
    const uchar reads[] = {LinkIds::PARAM_LENS, LinkIds::PARAM_LASER, LinkIds::PARAM_MOTOR,
                           LinkIds::PARAM_HW_INFO, LinkIds::PARAM_CALI, LinkIds::PARAM_DEV_INFO};
    for (int i = 0; i < SerialControl::kRingSize - 2; ++i)
        QVERIFY(link->getParamData(reads[i % 6]));
    const QList<QByteArray> before = waiting();

    QSignalSpy errors(view, &EditObjectView::devErrorChanged);
    QSignalSpy queued(runner, &JobRunner::jobQueued);
    QCOMPARE(view->startMark(mode), 0);
    QTRY_VERIFY_WITH_TIMEOUT(runner->isJobFailed(), 2000);
    QCOMPARE(errors.last().at(1).toInt(), int(JobRunner::JOB_ERR_QUEUE_REFUSED));
    QCOMPARE(link->getStatus(), 1);
    QVERIFY(waiting() == before);
    QCOMPARE(queued.count(), 0);
    QCOMPARE(view->getCalculateMarkTime(), 0);
}

// An earlier job is still going out block by block when the next one is
// refused by its builder after its first blocks were queued: the refused
// job's blocks are taken back, the earlier job's stay and it marks whole.
void TestJobCutShort::refusedJobLeavesEarlierJob()
{
    // Taken last: an object the builder cannot place refuses the job once
    // the rest is built.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    m_f->addRect(1, 1, 0, 0)->setPos(nan, nan);
    m_j->addRectangles(1000);
    QVERIFY(m_j->connectSim());
    EditObjectView* view = m_f->view;
    JobRunner* runner = view->getJobRunner();
    // Late answers: the earlier job takes seconds to go out.
    m_sim->faults().delayMs = 200;
    const MarkDataList earlier = records(20000);
    QVERIFY(view->streamMarkList(earlier));

    QSignalSpy errors(view, &EditObjectView::devErrorChanged);
    QCOMPARE(view->startMark(0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 10000);
    QCOMPARE(errors.last().at(1).toInt(), int(JobRunner::JOB_ERR_NOT_BUILT));
    QVERIFY(!runner->isBuilding());
    m_sim->faults().delayMs = 0;
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->executor().jobsCompleted(), 1, 20000);
    QCOMPARE(m_sim->executor().jobData(), wire(earlier));
    m_j->waitIdle();
    QCOMPARE(m_j->frames.count(kStop), 0);
    int starts = 0;
    for (const QByteArray& p : qAsConst(m_j->frames))
        starts += isStart(p) ? 1 : 0;
    QCOMPARE(starts, 1);
}

void TestJobCutShort::cutDuringWaitDialog_data()
{
    QTest::addColumn<bool>("linkLost"); // else the user stops
    QTest::newRow("stop") << false;
    QTest::newRow("link lost") << true;
}

// A 3D job builds on the wait dialog's thread; the user stops, or the link
// drops, while the dialog waits. The job is dropped: no start goes out after
// that, and a lost link is told as the job's failure.
void TestJobCutShort::cutDuringWaitDialog()
{
    QFETCH(bool, linkLost);
    m_f->doc.addObjItem(greyRelief(2, 1, 0.1, 1.0));
    m_f->sel()->Clear();
    QVERIFY(m_j->connectSim());
    EditObjectView* view = m_f->view;
    SerialControl* link = view->getSerialControl();
    QVERIFY(view->isMark3DObjects());

    QSignalSpy errors(view, &EditObjectView::devErrorChanged);
    int cutAt = -1;
    QTimer::singleShot(300, view, [&] {
        cutAt = m_j->frames.size();
        if (linkLost)
            m_sim->disconnectClients();
        else
            view->stopMark();
    });
    QCOMPARE(view->startMark(0), 0);
    // The start runs here, the dialog's loop with it, up to the build's end.
    QCoreApplication::sendPostedEvents(view, QEvent::MetaCall);
    QVERIFY(cutAt >= 0);
    if (linkLost) {
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.last().at(1).toInt(), int(JobRunner::JOB_ERR_LINK_LOST));
        QVERIFY(view->isJobFailed());
        QTRY_COMPARE_WITH_TIMEOUT(link->getStatus(), 1, 8000);
    } else {
        QVERIFY(errors.isEmpty());
    }
    QVERIFY(!view->isJobRunning());
    QTest::qWait(300);
    m_j->waitIdle();
    // (The link's own connection test sends blocks of 0xFF records.)
    for (const QByteArray& p : m_j->frames.mid(cutAt))
        QVERIFY(!isStart(p));
    QCOMPARE(m_sim->executor().jobsCompleted(), 0);
}

// Three starts: the first builds, the second waits for it, the third is
// asked for as the first is queued. A stop handled before the third start
// runs drops the second and the third.
void TestJobCutShort::stopBeforeQueuedStart()
{
    m_f->addRect(10, 10, 0, 0);
    m_f->sel()->Clear();
    QVERIFY(m_j->connectSim());
    EditObjectView* view = m_f->view;
    JobRunner* runner = view->getJobRunner();
    QCOMPARE(view->startMark(0), 0);
    QCoreApplication::sendPostedEvents(view, QEvent::MetaCall);
    QVERIFY(runner->isBuilding());
    QCOMPARE(view->startMark(0), 0);
    QCoreApplication::sendPostedEvents(view, QEvent::MetaCall);

    AheadOfQueue stop([view] { view->stopMark(); });
    bool third = false;
    connect(runner, &JobRunner::jobQueued, this, [&] {
        if (third)
            return;
        third = true;
        QCOMPARE(view->startMark(0), 0);
        stop.post();
    });
    QTRY_VERIFY_WITH_TIMEOUT(third, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_j->frames.contains(kStop), 5000);
    QTest::qWait(500);
    m_j->waitIdle();
    QVERIFY(!runner->isBuilding());
    QVERIFY(!view->isJobRunning());
    QVERIFY(!startAfterStop());
}

QTEST_MAIN(TestJobCutShort)
#include "tst_jobcutshort.moc"
