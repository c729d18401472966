#include <QtTest>

#include "common/machinesim_client.h"
#include "common/machinesim_jobs.h"
#include "link/linkids.h"
#include "tools/machine-sim/machinesim.h"
#include "tools/machine-sim/simconstants.h"

// The machine's side of a job: it collects blocks, starts when told (early
// for long jobs, after the end block for short ones), waits when it runs
// ahead of the data, and reports progress, run state and mark time.
class TestSimJobs : public QObject
{
    Q_OBJECT
private slots:
    void startRules_data();
    void startRules();
    void resentBlockIsNotDoubled();
    void pauseResumeAndStop();
    void markTimeFollowsSpeedAndDelays();
    void previewLoopsUntilStopped();
    void deepEngravingRepeatsLayersDownwards();
    void repeatCountMarksObjectAgain();
};

using C = SimTestClient;

namespace {

quint32 reportValue(const QByteArray& reply)
{
    if (reply.size() < 6)
        return 0xFFFFFFFF;
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(reply.constData()) + 2);
}

} // namespace

void TestSimJobs::startRules_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("dataBlocks");
    QTest::addColumn<int>("startAfter"); // -1: after the end block

    QTest::newRow("0") << 0 << 0 << -1;
    QTest::newRow("999") << 999 << 1 << -1;
    QTest::newRow("1000") << 1000 << 1 << -1;
    QTest::newRow("3500") << 3500 << 4 << -1;
    QTest::newRow("4000") << 4000 << 4 << 4;
    QTest::newRow("4001") << 4001 << 5 << 4;
    QTest::newRow("20000") << 20000 << 20 << 4;
}

void TestSimJobs::startRules()
{
    QFETCH(int, records);
    QFETCH(int, dataBlocks);
    QFETCH(int, startAfter);
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));

    // While the job streams behind an early start, the machine runs ahead of
    // the data and must wait for it, not end the job.
    bool endedEarly = false;
    const SimJobs::StreamResult r = SimJobs::stream(client, SimJobs::filler(records), 0, [&](int sent) {
        client.pump(2);
        if (startAfter > 0 && sent > startAfter && sent < dataBlocks && sim.runState() != SimConst::kRunMarking)
            endedEarly = true;
    });
    QVERIFY(r.ok);
    QCOMPARE(r.dataBlocks, dataBlocks);
    QCOMPARE(r.startAfterBlocks, startAfter);
    QVERIFY(!endedEarly);

    QVERIFY(!client.waitEvent(LinkIds::PARAM_MARK_TIME).isEmpty());
    QCOMPARE(sim.runState(), SimConst::kRunIdle);
    const JobExecutor& e = sim.executor();
    QCOMPARE(e.recordsReceived(), records);
    QVERIFY(e.endBlockReceived());
    QCOMPARE(e.jobsCompleted(), 1);
    QCOMPARE(e.lastJobRecordsDone(), records);
    QCOMPARE(e.blockGaps(), 0);
    QCOMPARE(e.startsIgnored(), 0);
    QCOMPARE(reportValue(client.request(C::getParam(LinkIds::PARAM_MARK_PROGRESS))), quint32(records));
    QCOMPARE(reportValue(client.request(C::getParam(LinkIds::PARAM_STATUS))), SimConst::kRunIdle);
    // The run state went to marking and back, as events.
    QVERIFY(client.waitEvent(LinkIds::PARAM_STATUS).startsWith(QByteArray::fromHex("490400000001")));
    QVERIFY(client.waitEvent(LinkIds::PARAM_STATUS).startsWith(QByteArray::fromHex("490400000000")));
}

// A block sent again because its answer was lost is stored once.
void TestSimJobs::resentBlockIsNotDoubled()
{
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    const QByteArray records = SimJobs::filler(1500);
    const QByteArray block0 = C::setParam(LinkIds::PARAM_MARK_DATA, C::u16(0) + records.left(5000));
    sim.faults().dropReplies = 1;
    QVERIFY(client.request(block0, 200).isEmpty());
    QVERIFY(client.request(block0).startsWith(QByteArray::fromHex("4701")));
    client.request(C::setParam(LinkIds::PARAM_MARK_DATA, C::u16(1) + records.mid(5000)));
    client.request(C::setParam(LinkIds::PARAM_MARK_DATA, C::u16(2) + QByteArray(5, char(0xFF))));
    client.request(C::control(LinkIds::CONTROL_START_MARK, QByteArray(1, 0)));
    QVERIFY(!client.waitEvent(LinkIds::PARAM_MARK_TIME).isEmpty());
    QCOMPARE(sim.executor().recordsReceived(), 1500);
    QCOMPARE(sim.executor().duplicateBlocks(), 1);
    QCOMPARE(sim.resentFrames(), 1);
}

void TestSimJobs::pauseResumeAndStop()
{
    SimOptions o = MachineSim::testOptions();
    o.timeScale = 1.0;
    MachineSim sim;
    QVERIFY(sim.start(o));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    // 200 lines of 10 mm at 100 mm/s: 20 s of marking.
    QByteArray job = SimJobs::pen(100, 50);
    for (int i = 0; i < 100; ++i)
        job += SimJobs::record(2, 20000, 20000 + i * 100) + SimJobs::record(1, 26553, 20000 + i * 100)
               + SimJobs::record(1, 20000, 20000 + i * 100);
    job += SimJobs::end();
    SimJobs::stream(client, job);
    QTRY_VERIFY(sim.executor().progress() > 0);

    client.request(C::control(LinkIds::CONTROL_PAUSE_MARK));
    QVERIFY(sim.executor().isPaused());
    const quint32 held = sim.executor().progress();
    client.pump(150);
    QCOMPARE(sim.executor().progress(), held);
    QCOMPARE(sim.runState(), SimConst::kRunMarking);

    client.request(C::control(LinkIds::CONTROL_RESUME_MARK));
    QTRY_VERIFY(sim.executor().progress() > held);

    client.request(C::control(LinkIds::CONTROL_STOP_MARK));
    QCOMPARE(sim.runState(), SimConst::kRunIdle);
    QVERIFY(sim.executor().lastJobRecordsDone() < job.size() / 5);
    QCOMPARE(sim.executor().jobsCompleted(), 0);
}

// The machine's own time for a job: travel at the records' speeds plus the
// delays they set.
void TestSimJobs::markTimeFollowsSpeedAndDelays()
{
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    // From the centre: a jump of 10 mm at 4000 mm/s (2500 us) + jump delay
    // 200, a mark of 50 mm at 1000 mm/s (50000 us) + laser-on delay 100.
    const int tenMm = 6553;
    const QByteArray job = SimJobs::pen(1000, 50) + SimJobs::record(2, 32768 + tenMm, 32768)
                           + SimJobs::record(1, 32768 + tenMm, 32768 + 5 * tenMm + 3) + SimJobs::end();
    SimJobs::stream(client, job);
    const QByteArray ev = client.waitEvent(LinkIds::PARAM_MARK_TIME);
    QVERIFY(ev.size() >= 6);
    const quint32 us = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(ev.constData()) + 2);
    QVERIFY2(qAbs(int(us) - 52800) < 30, QByteArray::number(us).constData());
    QCOMPARE(reportValue(client.request(C::getParam(LinkIds::PARAM_MARK_TIME))), us);
}

void TestSimJobs::previewLoopsUntilStopped()
{
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    QByteArray preview = SimJobs::value(19, 655350);
    while (preview.size() < 2500 * 5)
        preview += SimJobs::outline({{20000, 20000}, {40000, 20000}, {40000, 40000}, {20000, 40000}});
    preview = preview.left(2500 * 5);
    QVERIFY(SimJobs::streamPreview(client, preview, true));
    QCOMPARE(sim.executor().previewRecords(), 2500);
    QCOMPARE(sim.runState(), SimConst::kRunPreviewing);
    QTRY_VERIFY(sim.executor().previewPasses() >= 3);
    QCOMPARE(reportValue(client.request(C::getParam(LinkIds::PARAM_STATUS))), SimConst::kRunPreviewing);
    client.request(C::control(LinkIds::CONTROL_STOP_PREVIEW));
    QCOMPARE(sim.runState(), SimConst::kRunIdle);
    // The red light burns nothing.
    QVERIFY(sim.executor().tracer().burns().isEmpty());

    // A job started during a preview ends the preview.
    QVERIFY(SimJobs::streamPreview(client, preview.left(500 * 5), true));
    QCOMPARE(sim.runState(), SimConst::kRunPreviewing);
    SimJobs::stream(client, SimJobs::filler(10));
    QTRY_COMPARE(sim.executor().jobsCompleted(), 1);
    QCOMPARE(sim.runState(), SimConst::kRunIdle);
}

void TestSimJobs::deepEngravingRepeatsLayersDownwards()
{
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    const QByteArray job = SimJobs::filler(50);
    client.request(C::setParam(LinkIds::PARAM_MARK_DATA, C::u16(0) + job));
    client.request(C::setParam(LinkIds::PARAM_MARK_DATA, C::u16(1) + QByteArray(5, char(0xFF))));
    // Mode 5: step 0.1 mm (100 um), 10 layers; the Z motor has 400 pulses per mm.
    client.request(C::control(LinkIds::CONTROL_START_MARK,
                              QByteArray(1, 5) + C::u32(100) + C::u16(10)));
    QVERIFY(!client.waitEvent(LinkIds::PARAM_MARK_TIME).isEmpty());
    QCOMPARE(sim.executor().markMode(), quint8(5));
    QCOMPARE(sim.executor().lastJobRecordsDone(), 50);
    QCOMPARE(sim.executor().tracer().zPulses(), qint64(-9 * 40));
    // Every layer burns the outline again.
    QCOMPARE(sim.executor().tracer().burns().size() % 10, 0);
}

void TestSimJobs::repeatCountMarksObjectAgain()
{
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    const QByteArray square = SimJobs::outline({{20000, 20000}, {30000, 20000}, {30000, 30000}, {20000, 30000}});
    const QByteArray job = SimJobs::pen(1000, 50) + SimJobs::value(15, 3) + SimJobs::record(29, 0, 0) + square
                           + SimJobs::record(30, 0, 0) + SimJobs::end();
    SimJobs::stream(client, job);
    QVERIFY(!client.waitEvent(LinkIds::PARAM_MARK_TIME).isEmpty());
    QCOMPARE(sim.executor().tracer().burns().size(), 3 * 4);
    QCOMPARE(sim.executor().tracer().objectCount(), 1);
}

QTEST_MAIN(TestSimJobs)
#include "tst_simjobs.moc"
