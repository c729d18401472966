/*
 * Drives the view facade over a live link against a simulated machine and checks what goes on the
 * line, what the machine ends up holding and which errors are raised. A typical test sets its
 * parameters, connects, starts a job or a preview, waits until the send queue is empty and then
 * compares. Two accounts of the same traffic are used: the frames gathered in m_frames, which
 * trace() turns into a short text, and the simulator's own state. Test records come from
 * records(), and wire() gives the bytes they should become. The frame recorder is attached while
 * connecting, so a trace covers what is sent after that.
 */
#include <QtTest>

#include <QThread>

#include <sys/stat.h>

#include "app/services/globalcfg.h"
#include "app/services/linkkeys.h"
#include "app/services/settingkeys.h"
#include "common/document_facadefixture.h"
#include "common/objects_pathobj.h"
#include "jobs/records/markopcodes.h"
#include "jobs/pens/penfiles.h"
#include "link/linkcodec.h"
#include "link/serialcontrol.h"
#include "objects/cobjvector.h"
#include "tools/machine-sim/machinesim.h"

// Jobs and red-light previews leaving the facade over the real link to the
// simulated machine: block tables, start rules, tracking and start payloads,
// progress, control, refusals and a link cut mid-job.
class TestStream : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void blockTable_data();
    void blockTable();
    void startPayload_data();
    void startPayload();
    void trackingBlock_data();
    void trackingBlock();
    void blockIndexLimit_data();
    void blockIndexLimit();
    void asyncBatches();
    void asyncIndexWrapIsRefused();
    void markProgress_data();
    void markProgress();
    void sendProgress_data();
    void sendProgress();
    void startMarkChecks_data();
    void startMarkChecks();
    void startPreviewChecks();
    void previewBlocks_data();
    void previewBlocks();
    void previewFallback_data();
    void previewFallback();
    void previewStartPayload_data();
    void previewStartPayload();
    void laserValuesFromConfigChecked_data();
    void laserValuesFromConfigChecked();
    void grblPreviewValuesChecked_data();
    void grblPreviewValuesChecked();
    void grblPreviewSpeedsOnTheMachine_data();
    void grblPreviewSpeedsOnTheMachine();
    void grblJobSpeedPastItsRecord_data();
    void grblJobSpeedPastItsRecord();
    void unreadablePenFileSendsNothing_data();
    void unreadablePenFileSendsNothing();
    void stopAndPauseOrder();
    void controlWhileBlockUnanswered_data();
    void controlWhileBlockUnanswered();
    void refusedJobLeavesDocument();
    void linkCutMidJob();

private:
    bool connectSim();
    // The simulated machine as a G-code device, the facade connected.
    bool connectGrblSim();
    // The pen file's text as the start reads it (group "PARAM").
    static void writePenFile(const QString& path, const QByteArray& lines);
    // Runs the event loop until the send queue is empty. Work that has not been queued yet is not
    // waited for, so a test whose job is built later has to wait for that first.
    void waitIdle();
    // A compact trace of what the link wrote since the last clear.
    QStringList trace() const;
    // Deterministic test data: the same n gives the same list, so a test can build it again for
    // comparison instead of keeping it.
    static MarkDataList records(int n);
    static QByteArray wire(const MarkDataList& list);

    // The fixture and the simulator are owned here, created in init() and deleted in cleanup().
    FacadeFixture* m_f = nullptr;
    MachineSim* m_sim = nullptr;
    // Payloads as the link reports them: byte 0 the class, byte 1 the id, then the data. Tests
    // clear the list between passes to get a trace of one pass alone.
    QList<QByteArray> m_frames;
};

// QtTest calls this before every data row, so no parameter, queue or simulator fault carries over
// from one row to the next. The test object itself lives through the whole run, which is why
// m_frames has to be emptied by hand.
void TestStream::init()
{
    m_f = new FacadeFixture;
    m_sim = new MachineSim;
    m_frames.clear();
}

// The fixture with its link goes first, while the simulated machine it may still be connected to
// exists. Runs after a failed row too, so the next init() overwrites null pointers and not live
// ones.
void TestStream::cleanup()
{
    delete m_f;
    m_f = nullptr;
    delete m_sim;
    m_sim = nullptr;
}

// Call it once per test: each call attaches another recorder, and a second one would put every
// frame into m_frames twice. The result must be checked, as nothing is recorded when it is false.
bool TestStream::connectSim()
{
    if (!m_f->startAndConnect(*m_sim, true))
        return false;
    SerialControl* link = m_f->view->getSerialControl();
    // The exchange that belongs to connecting is let through before the recorder is attached;
    // otherwise its reads and writes would stand in front of the first block in the expected
    // traces.
    waitIdle();
    connect(link, &SerialControl::frameWritten, this, [this](QByteArray p) { m_frames.append(p); });
    return true;
}

// Does what connectSim() does for a simulator started with the grbl option. The parameters under
// test should be in place before the call where a test wants to see what a start makes of them.
bool TestStream::connectGrblSim()
{
    SimOptions options = MachineSim::testOptions();
    options.grbl = true;
    if (!m_sim->start(options) || !m_f->connectTo(*m_sim))
        return false;
    SerialControl* link = m_f->view->getSerialControl();
    // The link's outstanding find entries are cleared one by one before waiting, so that the
    // recorder attached below starts on a quiet line.
    for (int p : link->findDataList())
        link->clearFindData(uchar(p));
    waitIdle();
    connect(link, &SerialControl::frameWritten, this, [this](QByteArray p) { m_frames.append(p); });
    return true;
}

// Writes the group header and the given lines; each line has to bring its own newline. The file is
// closed when the function returns, so a reader that comes after it sees the full text.
void TestStream::writePenFile(const QString& path, const QByteArray& lines)
{
    // Whatever lies at the path is removed first, so that open() creates a plain file. A named
    // pipe left there would make an open for writing wait for a reader. QFile::remove() does not
    // take away a folder.
    QFile::remove(path);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[PARAM]\n" + lines);
}

void TestStream::waitIdle()
{
    SerialControl* link = m_f->view->getSerialControl();
    // The timeout of 10 s only leaves a warning. The test goes on and fails at its next
    // comparison, where the trace shows how far the link came.
    if (!QTest::qWaitFor([&] { return link->getCurWaitSendData() == 0; }, 10000))
        qWarning() << "link still busy";
}

// Gives one word per frame: D or P with block index and record count for mark and preview blocks,
// E with its index for the end block, T for other parameter writes, R for reads and C for control,
// the last two kinds of data in hex. For example D3:500 is mark block 3 with 500 records, and
// C0:01 is control 0 with the data byte 01. Frames of other classes are left out, so a position in
// the trace equals one in m_frames only while there are none of those.
QStringList TestStream::trace() const
{
    QStringList out;
    for (const QByteArray& p : m_frames) {
        const int cls = uchar(p.at(0));
        const int id = uchar(p.at(1));
        const QByteArray data = p.mid(2);
        if (cls == LinkIds::CLASS_SET_PARAM && (id == LinkIds::PARAM_MARK_DATA || id == LinkIds::PARAM_PREVIEW_DATA)) {
            // A block's data starts with its index, high byte first, and five bytes per record
            // follow. Index bytes 01 02 read as 258.
            const int index = (uchar(data.at(0)) << 8) | uchar(data.at(1));
            const QByteArray recs = data.mid(2);
            const QString kind = id == LinkIds::PARAM_MARK_DATA ? QStringLiteral("D") : QStringLiteral("P");
            // The end block has the id of a mark-data block and is told apart by its content
            // alone: exactly five 0xFF bytes. Preview blocks are not tested for it, so such a
            // record would show there as P with a count of 1.
            if (id == LinkIds::PARAM_MARK_DATA && recs == QByteArray(5, char(0xFF)))
                out << QStringLiteral("E%1").arg(index);
            else
                out << QStringLiteral("%1%2:%3").arg(kind).arg(index).arg(recs.size() / 5);
        } else if (cls == LinkIds::CLASS_SET_PARAM) {
            out << QStringLiteral("T%1:%2").arg(id).arg(QString::fromLatin1(data.toHex()));
        } else if (cls == LinkIds::CLASS_GET_PARAM) {
            out << QStringLiteral("R%1").arg(id);
        } else if (cls == LinkIds::CLASS_CONTROL) {
            out << QStringLiteral("C%1:%2").arg(id).arg(QString::fromLatin1(data.toHex()));
        }
    }
    return out;
}

MarkDataList TestStream::records(int n)
{
    // Halves beyond 16 bits and negative ones: mark-data blocks send their
    // low 16 bits unclamped.
    MarkDataList list;
    // The order of the cases matters: the last record is the end-of-data one whatever its index,
    // then the special values at 5, 102, 199 and so on and at 7, 96, 185 and so on. Eight records
    // are not enough to hold the 70000 one, since index 7 is then the last; from nine on both
    // special kinds are present. An n of 0 gives an empty list without an end record.
    for (int i = 0; i < n; ++i) {
        if (i == n - 1)
            list << MarkData(MarkOp::EndOfData, 0, 0);
        else if (i % 97 == 5)
            list << MarkData(MarkOp::ZMoveRelative, -1, -1);
        else if (i % 89 == 7)
            list << MarkData(MarkOp::JumpTo, 70000, 32768);
        else
            list << MarkData(i % 2 ? MarkOp::MarkTo : MarkOp::JumpTo, (i * 37) % 65536, (i * 11) % 65536);
    }
    return list;
}

// The expected wire form: opcode, high half, low half, with the halves cut to 16 bits and sent
// high byte first. A high half of 70000 is 0x11170 and leaves as 11 70, and -1 leaves as ff ff.
QByteArray TestStream::wire(const MarkDataList& list)
{
    QByteArray out;
    for (const MarkData& r : list) {
        out.append(char(r.nCmd & 0xFF));
        out.append(char((r.nHigh >> 8) & 0xFF));
        out.append(char(r.nHigh & 0xFF));
        out.append(char((r.nLow >> 8) & 0xFF));
        out.append(char(r.nLow & 0xFF));
    }
    return out;
}

// The expected traces show the start rule: the start goes out behind the fourth full block,
// followed by two reads, and the rest of the job streams after it. A job without four full blocks
// starts behind its end block and has no reads. So 3500 records give three full blocks and one of
// 500, then E4, then the start, while 4000 start before E4.
void TestStream::blockTable_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    const QString head4 = QStringLiteral("D0:1000 D1:1000 D2:1000 D3:1000 C0:00 R6 R4");
    QString mid20;
    for (int b = 4; b < 20; ++b)
        mid20 += QStringLiteral(" D%1:1000").arg(b);
    QTest::newRow("0") << 0 << "E0 C0:00";
    QTest::newRow("999") << 999 << "D0:999 E1 C0:00";
    QTest::newRow("1000") << 1000 << "D0:1000 E1 C0:00";
    QTest::newRow("3500") << 3500 << "D0:1000 D1:1000 D2:1000 D3:500 E4 C0:00";
    QTest::newRow("4000") << 4000 << head4 + " E4";
    QTest::newRow("4001") << 4001 << head4 + " D4:1 E5";
    // Twenty blocks, 0 to 19, are out when the periodic read comes, so it stands between D19 and
    // the end block.
    QTest::newRow("20000") << 20000 << head4 + mid20 + " R6 E20";
    // A long job: a progress read behind every twentieth block, to the end.
    QString long100 = head4 + mid20;
    // Carries on from block 19: the read comes in front of blocks 20, 40, 60 and 80, and the one
    // behind block 99 is added with the end block.
    for (int b = 20; b < 100; ++b)
        long100 += (b % 20 == 0 ? QStringLiteral(" R6 D%1:1000") : QStringLiteral(" D%1:1000")).arg(b);
    QTest::newRow("100000") << 100000 << long100 + " R6 E100";
}

void TestStream::blockTable()
{
    QFETCH(int, n);
    QFETCH(QString, expected);
    QVERIFY(connectSim());
    const MarkDataList list = records(n);
    SerialControl* link = m_f->view->getSerialControl();
    int waitingAtFirst = -1;
    // Notes the queue length at the first frame only; the guard against negative values keeps
    // later frames from overwriting it. The connection has to exist before streaming starts, as
    // the first frame is written while streamMarkList() is still running.
    const auto first = connect(link, &SerialControl::frameWritten, this, [&] {
        if (waitingAtFirst < 0)
            waitingAtFirst = link->getCurWaitSendData();
    });
    QVERIFY(m_f->view->streamMarkList(list));
    // Must go before the function ends, because the lambda refers to a local variable by
    // reference. It also keeps the frames still to come from calling it.
    disconnect(first);
    QCOMPARE(m_f->view->getJobRunner()->m_iSendDataCount, n);
    // A full first block is on the line before the rest of the job is
    // queued behind it; a shorter job goes once it is queued.
    QVERIFY(waitingAtFirst > 0);
    // For a full first block the queue holds that block alone when it is written, so sending does
    // not wait for the whole job to be cut into blocks.
    if (n >= 1000)
        QCOMPARE(waitingAtFirst, 1);
    waitIdle();
    QCOMPARE(trace().join(QLatin1Char(' ')), expected);
    // What the machine holds is the records' wire form, byte for byte, and
    // the end block is the next index and five 0xFF bytes.
    QCOMPARE(m_sim->executor().jobData(), wire(list));
    QVERIFY(m_sim->executor().endBlockReceived());
    // The end block is the last frame when the job was started early, and the last but one when
    // the start follows it. Four bytes are skipped to reach its content: class, id and two index
    // bytes.
    const QByteArray last = m_frames.last().at(1) == char(LinkIds::PARAM_MARK_DATA) ? m_frames.last()
                                                                                     : m_frames.at(m_frames.size() - 2);
    QCOMPARE(last.mid(4), QByteArray(5, char(0xFF)));
    // An empty job has no end-of-data record for the machine to reach, so completion is checked
    // for the other rows only.
    if (n > 0)
        QTRY_COMPARE(m_sim->executor().jobsCompleted(), 1);
}

// Behind the mode byte come the layer step in thousandths of a millimetre, four bytes, and the
// layer count, two bytes. A step of 0.05 and a depth of 2.0 give 50 (0x32) and 2.0 / 0.05 = 40
// (0x28). With a setting other than 5 the mode byte stands alone. A step of zero must not be
// divided by, and yields a count of 0.
void TestStream::startPayload_data()
{
    QTest::addColumn<int>("setMode");
    QTest::addColumn<int>("startMode");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("deep");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("single") << 0 << 0 << 0.1 << 1.0 << QByteArray::fromHex("00");
    QTest::newRow("repeat") << 1 << 1 << 0.1 << 1.0 << QByteArray::fromHex("01");
    QTest::newRow("deep engraving 0.1 of 1.0") << 5 << 5 << 0.1 << 1.0 << QByteArray::fromHex("0500000064000a");
    QTest::newRow("deep engraving 0.05 of 2.0") << 5 << 5 << 0.05 << 2.0 << QByteArray::fromHex("05000000320028");
    // The mode byte is the start's argument; the depth bytes follow the setting.
    QTest::newRow("setting 5, started as 0") << 5 << 0 << 0.1 << 1.0 << QByteArray::fromHex("0000000064000a");
    QTest::newRow("zero step gives no layers") << 5 << 5 << 0.0 << 1.0 << QByteArray::fromHex("05000000000000");
}

void TestStream::startPayload()
{
    QFETCH(int, setMode);
    QFETCH(int, startMode);
    QFETCH(double, step);
    QFETCH(double, deep);
    QFETCH(QByteArray, payload);
    m_f->params.setParam(QLatin1String(SettingKeys::MarkMode), setMode);
    m_f->params.setParam(QLatin1String(SettingKeys::MotorStepDeep), step);
    m_f->params.setParam(QLatin1String(SettingKeys::MotorDeep), deep);
    // The start mode is set apart from the stored MarkMode, so that the rows can tell which of the
    // two feeds the mode byte and which decides on the depth bytes.
    m_f->view->getJobRunner()->m_iMarkMode = startMode;
    QCOMPARE(m_f->view->markStartPayload().toHex(), payload.toHex());
    QVERIFY(connectSim());
    QVERIFY(m_f->view->streamMarkList(records(10)));
    waitIdle();
    // Ten records are fewer than four full blocks, so the start is the last frame of the trace.
    QCOMPARE(trace().last(), QStringLiteral("C0:%1").arg(QString::fromLatin1(payload.toHex())));
    QTRY_COMPARE(int(m_sim->executor().markMode()), startMode);
}

// Expected blocks are a four-byte scale followed by two 16-bit values that depend on the mode. An
// empty block stands for a refusal, which comes when the settings give no distance per pulse.
void TestStream::trackingBlock_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("lens");
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QByteArray>("block"); // empty: refused

    // Builds the settings map from a short brace list. All values go in as double, and the test
    // reads them back as double.
    const auto m = [](std::initializer_list<std::pair<const char*, double>> kv) {
        QVariantMap map;
        for (const auto& p : kv)
            map.insert(QLatin1String(p.first), p.second);
        return map;
    };
    // Scale = mm per pulse x 1000 / (field mm / 65535): 50 mm wheel, 2000
    // pulses on a 100 mm field is 0.0785398 mm, 51471 thousandths of a unit.
    QTest::newRow("flying") << 3 << 100
                            << m({{SettingKeys::PipelineEncoDiameter, 50}, {SettingKeys::PipelineEncoPulse, 2000}})
                            << QByteArray::fromHex("0000c90f2710d8ef");
    // 100 pulses per mm are 0.01 mm per pulse. Over 100 / 65535 mm that is 6.5535 units, times
    // 1000 is 6553.5, and the fraction is dropped: 6553 is 0x1999. On the 300 mm field below the
    // same pulse is a third as many units, 2184 or 0x888.
    QTest::newRow("moving, 100 pulses per mm") << 4 << 100 << m({{SettingKeys::MotorMovePerPulse, 100}})
                                               << QByteArray::fromHex("000019990000ffff");
    QTest::newRow("moving, 300 mm field") << 4 << 300 << m({{SettingKeys::MotorMovePerPulse, 100}})
                                          << QByteArray::fromHex("00000888" "0000ffff");
    // The pulse rate comes from the key that carries the number of the chosen motor type, here 4.
    // At 200 pulses per mm the scale is 3276.75, cut to 3276 or 0xccc.
    QTest::newRow("rotary, 200 pulses per mm") << 6 << 100
                                               << m({{SettingKeys::MotorType, 4}, {"MOTOR/motor4PulseMM", 200}})
                                               << QByteArray::fromHex("00000ccc782f87cf");
    QTest::newRow("flying without encoder pulses") << 3 << 100 << m({{SettingKeys::PipelineEncoDiameter, 50}})
                                                   << QByteArray();
    QTest::newRow("moving without pulses per mm") << 4 << 100 << QVariantMap() << QByteArray();
}

// Needs no link: the block is computed from the parameters alone, and the refusal arrives as a
// signal and a reason text within the call.
void TestStream::trackingBlock()
{
    QFETCH(int, mode);
    QFETCH(int, lens);
    QFETCH(QVariantMap, settings);
    QFETCH(QByteArray, block);
    // Lens type 1: the one the stored defaults of config.ini select.
    m_f->params.setParam(QStringLiteral("LENSTYPE1_LENS/iLensSize"), lens);
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        m_f->params.setParam(it.key(), it.value().toDouble());
    QSignalSpy errors(m_f->view, &EditObjectView::devErrorChanged);
    QCOMPARE(m_f->view->moveTrackBlock(mode).toHex(), block.toHex());
    if (block.isEmpty()) {
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(1).toInt(), int(EditObjectView::JOB_ERR_SETTINGS));
        QVERIFY(!GlobalCfg::getInstance()->m_strErrReason.isEmpty());
    } else {
        QCOMPARE(errors.count(), 0);
    }
}

// The index has 16 bits and the end block takes one as well. 65535000 records fill blocks 0 to
// 65534 and leave 65535 for the end block, the highest that fits. One record more needs block
// 65535 for itself, and the end block would come to 65536.
void TestStream::blockIndexLimit_data()
{
    QTest::addColumn<qint64>("records");
    QTest::addColumn<bool>("fits");
    QTest::newRow("65535 blocks, end block 65535") << qint64(65535000) << true;
    QTest::newRow("one record more") << qint64(65535001) << false;
    QTest::newRow("65536 blocks") << qint64(65536000) << false;
    QTest::newRow("empty") << qint64(0) << true;
}

void TestStream::blockIndexLimit()
{
    QFETCH(qint64, records);
    QFETCH(bool, fits);
    QCOMPARE(EditObjectView::fitsBlockIndex(records), fits);
}

namespace {

// Emits batches the way the 3D builder does, from a thread of its own.
class BatchThread : public QThread
{
public:
    BatchThread(EditObjectView* view, QList<MarkDataList> batches)
        : m_view(view), m_batches(std::move(batches)) {}

protected:
    // The order is a contract: one start message, the batches, one end message. Start and end
    // carry an empty list.
    void run() override
    {
        MarkDataList none;
        emit m_view->asyncDataSignal(EditObjectView::ASYNC_DATA_START, none);
        for (MarkDataList& b : m_batches) {
            emit m_view->asyncDataSignal(EditObjectView::ASYNC_DATA_BATCH, b);
            // The list is emptied as soon as the emission returns, so a receiver must have copied
            // or used up the records by then and cannot hold on to this thread's list.
            b.clear();
        }
        emit m_view->asyncDataSignal(EditObjectView::ASYNC_DATA_END, none);
    }

private:
    EditObjectView* m_view;
    QList<MarkDataList> m_batches;
};

} // namespace

// Splitting a job into batches must not show on the line: both passes have to give the same frames
// and the same bytes on the machine. The start carries 01, the mode set below, and follows the end
// block since 2500 records hold only two full blocks.
void TestStream::asyncBatches()
{
    QVERIFY(connectSim());
    m_f->view->getJobRunner()->m_iMarkMode = 1;
    const MarkDataList all = records(2500);
    // One batch of 2500 in the documented case; three uneven ones keep the
    // partial block across batches.
    for (const QList<MarkDataList>& batches :
         {QList<MarkDataList>{all}, QList<MarkDataList>{all.mid(0, 700), all.mid(700, 1200), all.mid(1900)}}) {
        m_frames.clear();
        BatchThread thread(m_f->view, batches);
        thread.start();
        // Waits with the event loop running, because the view's work for these signals belongs to
        // this thread. Blocking in thread.wait() would keep anything queued for it from being
        // handled.
        QVERIFY(QTest::qWaitFor([&] { return thread.isFinished(); }, 5000));
        QCOMPARE(m_f->view->getJobRunner()->m_iSendDataCount, 2500);
        waitIdle();
        QCOMPARE(trace().join(QLatin1Char(' ')), QStringLiteral("D0:1000 D1:1000 D2:500 E3 C0:01"));
        QCOMPARE(m_sim->executor().jobData(), wire(all));
    }
}

void TestStream::asyncIndexWrapIsRefused()
{
    QVERIFY(connectSim());
    QSignalSpy errors(m_f->view, &EditObjectView::devErrorChanged);
    MarkDataList none;
    // Two full blocks: from index 65534 on they would take 65534 and 65535, which leaves no index
    // for the end block.
    MarkDataList batch = records(2000);
    m_f->view->asyncDataReceiver(EditObjectView::ASYNC_DATA_START, none);
    // As after 65534 blocks of a very long relief.
    m_f->view->getJobRunner()->m_nAsyncBlockIndex = 65534;
    m_f->view->asyncDataReceiver(EditObjectView::ASYNC_DATA_BATCH, batch);
    m_f->view->asyncDataReceiver(EditObjectView::ASYNC_DATA_END, none);
    // Exactly one error for the whole job: the end message that follows the refusal must neither
    // report it again nor finish the job.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(1).toInt(), int(EditObjectView::JOB_ERR_TOO_MANY_BLOCKS));
    QVERIFY(m_f->view->isJobFailed());
    waitIdle();
    // No block with a wrapped index, no end block; a stop instead.
    const QStringList t = trace();
    // Looking for a capital E is enough to find an end block anywhere in the trace, as the hex
    // data is written in lower case and the other frame kinds use other letters.
    QVERIFY2(!t.join(' ').contains(QLatin1String("D0:")) && !t.join(' ').contains(QLatin1Char('E')),
             qPrintable(t.join(' ')));
    QCOMPARE(t.last(), QStringLiteral("C1:"));
    QCOMPARE(m_f->view->getMarkProgress(), 0);
}

// The share is rounded down, so 8188 of 9188, which is 89.1 %, gives 89. Only an idle machine with
// exactly the number sent shows 100; with more done than sent the value stops at 99. A count of 0
// gives 0 instead of a division.
void TestStream::markProgress_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("run");
    QTest::addColumn<int>("progress");
    QTest::newRow("a quarter") << 4000 << 1000 << 1 << 25;
    QTest::newRow("idle with every record done") << 4000 << 4000 << 0 << 100;
    // The machine holds fewer (or more) records than were sent: a lost block
    // is never shown as a finished job.
    QTest::newRow("idle short of the records sent") << 4000 << 1000 << 0 << 25;
    QTest::newRow("idle one block short") << 9188 << 8188 << 0 << 89;
    QTest::newRow("idle beyond the records sent") << 4000 << 5000 << 0 << 99;
    QTest::newRow("idle without progress") << 4000 << 0 << 0 << 0;
    QTest::newRow("job not known yet") << 0 << 1000 << 0 << 0;
    QTest::newRow("rounds down") << 3 << 1 << 1 << 33;
}

void TestStream::markProgress()
{
    QFETCH(int, count);
    QFETCH(int, done);
    QFETCH(int, run);
    QFETCH(int, progress);
    SerialControl* link = m_f->view->getSerialControl();
    // The machine's reports, through the link's own parser.
    const auto report = [&](int param, quint32 v) {
        QByteArray p = LinkCodec::bytes({LinkIds::REPLY_REPORT, param});
        p.append(char(v >> 24)).append(char((v >> 16) & 0xFF)).append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
        link->dataAnalysis(LinkCodec::buildReplyFrame(LinkCodec::NetworkVariant, QString(), p));
    };
    // The reports are built in the network variant of the frame, so the link is set to TCP before
    // it is given any.
    link->setCommniType(SerialControl::COMMNI_TCP);
    report(LinkIds::PARAM_MARK_PROGRESS, quint32(done));
    report(LinkIds::PARAM_STATUS, quint32(run));
    m_f->view->getJobRunner()->m_iSendDataCount = count;
    QCOMPARE(m_f->view->getMarkProgress(), progress);
    QCOMPARE(m_f->view->isMarking(), run == 1);
}

// The percentage counts the blocks that go out before the start, not the whole job: of 20000
// records four blocks come first, so each answered one is worth 25. A job of 999 records has no
// such stretch and shows 100 at once.
void TestStream::sendProgress_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("progress");
    QTest::newRow("first block answered") << 20000 << 1 << 25;
    QTest::newRow("second block answered") << 20000 << 2 << 50;
    QTest::newRow("start block answered") << 20000 << 4 << 100;
    QTest::newRow("short job") << 999 << 0 << 100;
}

void TestStream::sendProgress()
{
    QFETCH(int, records);
    QFETCH(int, answered);
    QFETCH(int, progress);
    QVERIFY(connectSim());
    SerialControl* link = m_f->view->getSerialControl();
    // The machine goes quiet after that many blocks.
    m_sim->faults().silentAfter = answered;
    // The class name is needed here: the fetched int called records hides the function.
    QVERIFY(m_f->view->streamMarkList(TestStream::records(records)));
    // Positions count from 0, so the answer to the first block leaves position 0. With no answer
    // expected there is no position to wait for, and the wait is skipped.
    if (answered > 0)
        QVERIFY(QTest::qWaitFor([&] { return link->hasSendPos() && link->getSendPos() == answered - 1; }, 3000));
    QCOMPARE(m_f->view->getSendProgress(), progress);
    m_sim->faults().clear();
}

// The field is 100 mm wide, so its edges lie at -50 and 50 mm. A box may pass them by 0.0005 mm
// but not by 0.002 mm. In mode 3 the box may run past the field in X but not in Y. Without a link
// the result is -2 even for a box outside, so the link is looked at before the box.
void TestStream::startMarkChecks_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("left");   // box edges of a 10 mm high rectangle, mm
    QTest::addColumn<double>("right");
    QTest::addColumn<double>("centreY");
    QTest::addColumn<int>("result");
    QTest::newRow("inside") << true << 0 << -10.0 << 10.0 << 0.0 << 0;
    QTest::newRow("left edge within tolerance") << true << 0 << -50.0005 << 0.0 << 0.0 << 0;
    QTest::newRow("left edge beyond") << true << 0 << -50.002 << 0.0 << 0.0 << -1;
    QTest::newRow("flying: long in X") << true << 3 << 0.0 << 120.0 << 0.0 << 0;
    QTest::newRow("flying: above the field") << true << 3 << 0.0 << 10.0 << 120.0 << -1;
    QTest::newRow("link down, outside") << false << 0 << -80.0 << 80.0 << 0.0 << -2;
}

void TestStream::startMarkChecks()
{
    QFETCH(bool, connected);
    QFETCH(int, mode);
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(double, centreY);
    QFETCH(int, result);
    m_f->params.setParam(QLatin1String(SettingKeys::MarkMode), mode);
    // Turns the two edges of the row into a width and a centre: -50.0005 and 0 become 50.0005
    // wide, centred at -25.00025.
    m_f->addRect(float(right - left), 10, float((left + right) / 2), float(centreY));
    if (connected)
        QVERIFY(connectSim());
    QSignalSpy queued(m_f->view, &EditObjectView::sendMarkDataSig);
    // Preset to true so that the last check can see who changes it: an accepted start clears the
    // flag, a refused one leaves it alone.
    m_f->view->getJobRunner()->m_bPreview = true;
    QCOMPARE(m_f->view->startMark(7), result);
    QCOMPARE(queued.count(), result == 0 ? 1 : 0);
    // The mode handed to startMark() is kept even when the box is refused with -1, but not when
    // the link is down. It is 7 here to differ from every MarkMode of the rows.
    QCOMPARE(m_f->view->getJobRunner()->m_iMarkMode, result == -2 ? 0 : 7);
    QCOMPARE(m_f->view->getJobRunner()->m_bPreview, result != 0);
}

// Goes through the results in turn: -2 without a link, -3 for an empty document, -1 for a box
// outside the field and 0 for a preview started. The order of the steps matters, as the first call
// relies on there being no connection yet.
void TestStream::startPreviewChecks()
{
    QCOMPARE(m_f->view->startPreview(), -2);
    QVERIFY(connectSim());
    // An empty document is not a preview started.
    QSignalSpy queued(m_f->view, &EditObjectView::sendPreviewSig);
    QCOMPARE(m_f->view->startPreview(), -3);
    QVERIFY(!m_f->view->isPreview());
    QCOMPARE(queued.count(), 0);
    // Called directly, past the checks of startPreview(): an empty document must put nothing on
    // the line here either.
    m_f->view->sendPreviewData(true);
    waitIdle();
    QVERIFY(trace().isEmpty());
    // A square of 10 mm centred at X = 80 spans 75 to 85 mm, wholly beyond the edge at 50.
    m_f->addRect(10, 10, 80, 0);
    QCOMPARE(m_f->view->startPreview(), -1);
    m_f->doc.clear();
    m_f->addRect(10, 10, 0, 0);
    QCOMPARE(m_f->view->startPreview(), 0);
    QVERIFY(m_f->view->isPreview());
    m_f->view->stopPreview();
    QVERIFY(!m_f->view->isPreview());
}

// A preview starts behind its second block, or behind its only one, and later blocks follow the
// start. The expected position is the number of blocks ahead of the start: 2 for 1500 and 2500
// records, 1 for 800. Without a start it stays at the -1 preset by the test.
void TestStream::previewBlocks_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("start");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("sendPos");
    QTest::newRow("2500") << 2500 << true << "P0:1000 P1:1000 C4:00 P2:500" << 2;
    QTest::newRow("1500") << 1500 << true << "P0:1000 P1:500 C4:00" << 2;
    QTest::newRow("800") << 800 << true << "P0:800 C4:00" << 1;
    QTest::newRow("upload only") << 2500 << false << "P0:1000 P1:1000 P2:500" << -1;
}

void TestStream::previewBlocks()
{
    QFETCH(int, n);
    QFETCH(bool, start);
    QFETCH(QString, expected);
    QFETCH(int, sendPos);
    QVERIFY(connectSim());
    // Both values are preset to -1, which no preview sets, so the upload without a start can show
    // that it leaves them as they were.
    m_f->view->getJobRunner()->m_iMarkSendPos = -1;
    m_f->view->getJobRunner()->m_iSendDataCount = -1;
    const MarkDataList list = records(n);
    QVERIFY(m_f->view->streamPreviewList(list, start));
    waitIdle();
    QCOMPARE(trace().join(QLatin1Char(' ')), expected);
    QCOMPARE(m_f->view->getJobRunner()->m_iMarkSendPos, sendPos);
    QCOMPARE(m_f->view->getJobRunner()->m_iSendDataCount, start ? n : -1);
    // No end block; a high half of 0xFFFF or more, and a negative one's low
    // bits, go out as 0xFFFF.
    QByteArray expectedBytes;
    for (MarkData r : list) {
        // Preview blocks limit the high half, where mark-data blocks cut it: 70000 goes out as ff
        // ff here and as 11 70 in a job. Negative halves need no case of their own, since the low
        // 16 bits of -1 are ff ff already. The low half is cut as in wire().
        if (r.nHigh >= 0xFFFF)
            r.nHigh = 0xFFFF;
        expectedBytes += wire({r});
    }
    QCOMPARE(m_sim->executor().previewData(), expectedBytes);
    // Makes sure that the compared bytes really hold both special records, the one with 70000 and
    // the one with -1, so that the comparison above has tested the limit.
    QVERIFY(expectedBytes.contains(QByteArray::fromHex("02ffff8000")));
    QVERIFY(expectedBytes.contains(QByteArray::fromHex("2cffffffff")));
    if (start)
        QTRY_COMPARE(m_sim->runState(), 2u);
}

// Up to 20000 outline records the preview shows the outline, and above that the size boxes. The
// rows sit just on either side of the limit and far past it, once with all lines in a single
// object and once with an object per line.
void TestStream::previewFallback_data()
{
    QTest::addColumn<int>("target"); // outline records asked for
    QTest::addColumn<bool>("spread"); // one line per object instead of one object
    QTest::newRow("small") << 50 << false;
    QTest::newRow("exactly 20000") << 20000 << false;
    QTest::newRow("20001") << 20001 << false;
    QTest::newRow("far beyond") << 30000 << false;
    // The outline stops growing once it is past the limit: the size boxes go.
    QTest::newRow("exactly 20000, many objects") << 20000 << true;
    QTest::newRow("20001, many objects") << 20001 << true;
    QTest::newRow("far beyond, many objects") << 30000 << true;
}

void TestStream::previewFallback()
{
    QFETCH(int, target);
    QFETCH(bool, spread);
    // Many short lines: the outline grows by a fixed count of records per
    // line.
    const auto outlineOf = [&](int lines) {
        // Replaces the document's content with the given number of lines and returns the size of
        // its outline. The document stays as it is after the call, and the checks at the end work
        // on what the last call left.
        m_f->doc.clear();
        QPainterPath path;
        for (int i = 0; i < lines; ++i) {
            // Lays the lines out in rows of 200, 300 units apart, so that they stay in a bounded
            // area however many there are.
            const double x = 1000 + (i % 200) * 300;
            const double y = 1000 + (i / 200) % 200 * 300;
            path.moveTo(x, y);
            path.lineTo(x + 200, y + 100);
            // In spread form each line closes its own object; otherwise the path grows and becomes
            // one object at the last line. The path is emptied after use, so that no line ends up
            // in two objects.
            if (spread || i == lines - 1) {
                auto* obj = new TestPathObj;
                obj->setPath(path);
                m_f->doc.m_pScene->addItem(obj);
                path = QPainterPath();
            }
        }
        // The selection is emptied before each build, so that all measurements are taken under the
        // same conditions.
        m_f->sel()->Clear();
        return m_f->doc.buildPreviewData().size();
    };
    const int one = outlineOf(1);
    const int per = outlineOf(2) - one;
    QVERIFY(per > 0);
    // The size is a fixed part plus a share per line. One line gives base + per and two give base
    // + 2 per, so the difference is per, and the fixed part is what remains of the first.
    const int base = one - per;
    // The division rounds down, which gives the most lines that stay within the target. For a
    // target above the limit that may still be 20000 or less, and one more line is then needed.
    // With a base of 1 and 3 per line, a target of 20001 gives 6666 lines and 19999 records, and
    // the extra line makes it 20002.
    int lines = qMax(1, (target - base) / per);
    if (target > 20000 && base + per * lines <= 20000)
        ++lines;
    const int q = outlineOf(lines);
    // Confirms that the size does grow by the same amount per line up to this count; the choice of
    // lines rests on it.
    QCOMPARE(q, base + per * lines);
    // The closest that whole lines can come to the limit: less than one line's records below it,
    // or in the next check at most one line's records above it.
    if (target == 20000)
        QVERIFY2(q <= 20000 && q > 20000 - per, qPrintable(QString::number(q)));
    if (target == 20001)
        QVERIFY2(q > 20000 && q <= 20000 + per, qPrintable(QString::number(q)));
    const MarkDataList list = m_f->view->buildPreviewList();
    QCOMPARE(list.size() > 3, true);
    // The three head records of the preview are checked apart, so the comparison with the
    // document's own data starts at index 3.
    const MarkDataList expectedTail = q <= 20000 ? m_f->doc.buildPreviewData() : m_f->doc.buildPreviewSizeData();
    QCOMPARE(list.mid(3), expectedTail);
    QCOMPARE(list.at(0).nCmd, int(MarkOp::PreviewSpeed));
    QCOMPARE(list.at(1).nCmd, int(MarkOp::PreviewFrequency));
    QCOMPARE(list.at(2).nCmd, int(MarkOp::PreviewPower));
}

// With device type 0 the payload is the stored mode. With type 1 mode 2 goes through, while modes
// 0 and 5 both give 00.
void TestStream::previewStartPayload_data()
{
    QTest::addColumn<int>("devType");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("galvo, mode 0") << 0 << 0 << QByteArray::fromHex("00");
    QTest::newRow("galvo, mode 6") << 0 << 6 << QByteArray::fromHex("06");
    QTest::newRow("G-code, mode 2") << 1 << 2 << QByteArray::fromHex("02");
    QTest::newRow("G-code, mode 0") << 1 << 0 << QByteArray::fromHex("00");
    QTest::newRow("G-code, mode 5") << 1 << 5 << QByteArray::fromHex("00");
}

void TestStream::previewStartPayload()
{
    QFETCH(int, devType);
    QFETCH(int, mode);
    QFETCH(QByteArray, payload);
    m_f->params.setParam(QLatin1String(SettingKeys::DefaultDevType), devType);
    m_f->params.setParam(QLatin1String(SettingKeys::MarkMode), mode);
    QCOMPARE(m_f->view->previewStartPayload().toHex(), payload.toHex());
}

// What the machine is given from config.ini's laser values: the laser block
// (preview frequency and power, the source's maximum frequency) and the
// preview's own records, each checked when the file is read. A faulty value
// goes as its replacement, never as itself; the user is told.
void TestStream::laserValuesFromConfigChecked_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<quint32>("freqHz");      // preview
    QTest::addColumn<quint32>("powerTenths"); // preview
    QTest::addColumn<quint32>("maxFreqHz");   // CO2 source
    QTest::addColumn<bool>("told");
    QTest::newRow("sound values") << "LASER/iBluePreviewPower" << "12" << 30000u << 120u << 100000u << false;
    QTest::newRow("power 1000 %") << "LASER/iBluePreviewPower" << "1000" << 30000u << 50u << 100000u << true;
    QTest::newRow("power -5") << "LASER/iBluePreviewPower" << "-5" << 30000u << 50u << 100000u << true;
    QTest::newRow("power text") << "LASER/iBluePreviewPower" << "strong" << 30000u << 50u << 100000u << true;
    QTest::newRow("freq 100000 kHz") << "LASER/iBluePreviewFreq" << "100000" << 10000u << 120u << 100000u << true;
    QTest::newRow("freq -1") << "LASER/iBluePreviewFreq" << "-1" << 10000u << 120u << 100000u << true;
    QTest::newRow("CO2 max 1000000000 kHz") << "LASER/iCO2MaxFreq" << "1000000000" << 30000u << 120u << 300000u
                                            << true;
}

void TestStream::laserValuesFromConfigChecked()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(quint32, freqHz);
    QFETCH(quint32, powerTenths);
    QFETCH(quint32, maxFreqHz);
    QFETCH(bool, told);
    {
        // The braces end the settings object before the parameters are read, and its destructor
        // writes the file. The row's key is set last, so that it overrides the sound value stored
        // just before.
        QSettings file(m_f->params.configFilePath(), QSettings::IniFormat);
        file.setValue("LASER/iLaserType", 0);
        file.setValue("LASER/iCO2MaxFreq", 100);
        file.setValue("LASER/iBluePreviewFreq", 30);
        file.setValue("LASER/iBluePreviewPower", 12);
        file.setValue(key, stored);
    }
    // Has to be announced before the read. QtTest fails the row if the message does not come, so
    // this also checks that the user is told; the key is escaped because it is used as a pattern.
    if (told)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(key)));
    m_f->params.readParamFromFile();
    QCOMPARE(m_f->params.replacedValues().size(), told ? 1 : 0);

    QVERIFY(connectSim());
    m_f->view->setLaserParam();
    m_f->addRect(10, 10, 0, 0);
    m_f->view->sendPreviewData(true);
    waitIdle();
    // More than three records means that the head of speed, frequency and power is in and at least
    // one outline record behind it.
    QTRY_VERIFY(m_sim->executor().previewRecords() > 3);
    const QByteArray laser = m_sim->state().laser;
    QCOMPARE(laser.size(), 25);
    // Reads four bytes, high byte first, from an offset. It serves the laser block and the preview
    // records alike, since a record's two halves in a row form one 32-bit value.
    const auto u32 = [](const QByteArray& d, int o) {
        return (quint32(uchar(d.at(o))) << 24) | (quint32(uchar(d.at(o + 1))) << 16)
               | (quint32(uchar(d.at(o + 2))) << 8) | quint32(uchar(d.at(o + 3)));
    };
    QCOMPARE(u32(laser, 6), freqHz);
    QCOMPARE(u32(laser, 10), powerTenths);
    QCOMPARE(u32(laser, 18), maxFreqHz);
    // The preview's head: speed, frequency, power; each record opcode,
    // high half, low half.
    const QByteArray preview = m_sim->executor().previewData();
    // Records are five bytes long, so record 1 has its opcode at 5 and its value at 6, and record
    // 2 at 10 and 11.
    QCOMPARE(int(uchar(preview.at(5))), int(MarkOp::PreviewFrequency));
    QCOMPARE(u32(preview, 6), freqHz);
    QCOMPARE(int(uchar(preview.at(10))), int(MarkOp::PreviewPower));
    QCOMPARE(u32(preview, 11), powerTenths);
}

// The G-code device takes its preview values from its pen file: held to
// the same ranges, the file reader's defaults (10 kHz, 100 %) in their place.
void TestStream::grblPreviewValuesChecked_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("freqHz");
    QTest::addColumn<int>("powerTenths");
    QTest::newRow("sound") << QByteArray("previewFreq=30\npreviewPower=12.5\n") << 30000 << 125;
    QTest::newRow("freq 100000 kHz") << QByteArray("previewFreq=100000\npreviewPower=12\n") << 10000 << 120;
    QTest::newRow("freq -1") << QByteArray("previewFreq=-1\n") << 10000 << 1000;
    QTest::newRow("power 1000 %") << QByteArray("previewPower=1000\n") << 10000 << 1000;
    QTest::newRow("power text") << QByteArray("previewPower=strong\n") << 10000 << 1000;
}

void TestStream::grblPreviewValuesChecked()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, freqHz);
    QFETCH(int, powerTenths);
    const QString path = PenFiles::absolutePath("markParam/param/grbl/default");
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[PARAM]\n" + lines);
    // Closed before the values are read, so that the text is on disk and not in the file object's
    // buffer.
    file.close();
    m_f->params.setParam(QLatin1String(SettingKeys::DefaultDevType), 1);
    // The warning is expected for every row but the sound one, where an unexpected message would
    // not fail the test by itself; the value checks cover that row.
    if (QTest::currentDataTag() != QByteArray("sound"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not sent"));
    const MarkDataList head = m_f->view->buildGrblPreviewParam();
    // In the G-code head the frequency is record 7 and the power record 9, not 1 and 2 as in the
    // other preview.
    QCOMPARE(head.at(7).nCmd, int(MarkOp::PreviewFrequency));
    QCOMPARE(head.at(7).valueOf(), freqHz);
    QCOMPARE(head.at(9).nCmd, int(MarkOp::PreviewPower));
    QCOMPARE(head.at(9).valueOf(), powerTenths);
}

// The preview speed and jump speed records the G-code machine receives
// (opcode, high half, low half): the speeds in virtual units per second of
// the field "GRBL/iLensSize" names, each value held to its range where it
// is read; out of it, the reader's default goes, and the start tells it
// (config.ini's notice, the pen file's refusal).
void TestStream::grblPreviewSpeedsOnTheMachine_data()
{
    QTest::addColumn<QString>("lens");      // config.ini; empty: not written
    QTest::addColumn<QByteArray>("lines");  // the G-code pen file
    QTest::addColumn<QByteArray>("speed");  // record 0, hex
    QTest::addColumn<QByteArray>("jump");   // record 4, hex
    QTest::addColumn<QString>("told");      // the key the start tells; empty: none

    // The value is the speed times 65535 over the field size: 1000 mm/s on 100 mm is 655350 or
    // 0x9fff6, and 4000 mm/s is four times that, 0x27ffd8. On 1 mm the same speeds are a hundred
    // times larger. The first byte is the opcode.
    const QByteArray d100 = "130009fff6", j100 = "070027ffd8"; // 1000 and 4000 mm/s on 100 mm
    const QByteArray d1 = "1303e7fc18", j1 = "070f9ff060";     // on 1 mm
    QTest::newRow("lens 100") << "100" << QByteArray() << d100 << j100 << QString();
    QTest::newRow("lens never set: 100") << QString() << QByteArray() << d100 << j100 << QString();
    QTest::newRow("lens -100") << "-100" << QByteArray() << d100 << j100 << "GRBL/iLensSize";
    QTest::newRow("lens 0") << "0" << QByteArray() << d100 << j100 << "GRBL/iLensSize";
    QTest::newRow("lens 1") << "1" << QByteArray() << d1 << j1 << QString();
    QTest::newRow("lens wide") << "wide" << QByteArray() << d100 << j100 << "GRBL/iLensSize";
    // The largest field accepted: 1000 x 65535 / 20000 is 3276.75, cut to 3276 or 0xccc, and the
    // jump speed gives 13107 or 0x3333.
    QTest::newRow("lens 20000") << "20000" << QByteArray() << QByteArray("1300000ccc") << QByteArray("0700003333")
                                << QString();
    QTest::newRow("lens 20001") << "20001" << QByteArray() << d100 << j100 << "GRBL/iLensSize";
    QTest::newRow("preview speed 0") << "100" << QByteArray("previewSpeed=0\n") << d100 << j100 << "previewSpeed";
    // The fraction of the speed is dropped before the conversion, so the record is that of 1000
    // mm/s. Nothing is told, as the value is within its range.
    QTest::newRow("preview speed 1000.9") << "100" << QByteArray("previewSpeed=1000.9\n") << d100 << j100
                                          << QString();
    QTest::newRow("preview speed 100000") << "100" << QByteArray("previewSpeed=100000\n")
                                          << QByteArray("1303e7fc18") << j100 << QString();
    QTest::newRow("preview speed 100001") << "100" << QByteArray("previewSpeed=100001\n") << d100 << j100
                                          << "previewSpeed";
    QTest::newRow("preview speed fast") << "100" << QByteArray("previewSpeed=fast\n") << d100 << j100
                                        << "previewSpeed";
    QTest::newRow("jump speed -5") << "100" << QByteArray("jumpSpeed=-5\n") << d100 << j100 << "jumpSpeed";
    // On a 1 mm field a speed above 32768 mm/s passes what the record
    // carries (2^31 - 1 units per second).
    QTest::newRow("jump speed 32768 on 1 mm") << "1" << QByteArray("jumpSpeed=32768\n") << d1
                                              << QByteArray("077fff8000") << QString();
    QTest::newRow("jump speed 32769 on 1 mm") << "1" << QByteArray("jumpSpeed=32769\n") << d1 << j1 << "jumpSpeed";
    QTest::newRow("jump speed 40000 on 1 mm") << "1" << QByteArray("jumpSpeed=40000\n") << d1 << j1 << "jumpSpeed";
}

void TestStream::grblPreviewSpeedsOnTheMachine()
{
    QFETCH(QString, lens);
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, speed);
    QFETCH(QByteArray, jump);
    QFETCH(QString, told);
    {
        QSettings file(m_f->params.configFilePath(), QSettings::IniFormat);
        file.setValue("SYS/DefaultDevType", 1);
        if (!lens.isEmpty())
            file.setValue("GRBL/iLensSize", lens);
    }
    // The row's key tells which of the two files is at fault. The two are reported at different
    // times, the config value while the parameters are read and the pen value when the pens are.
    const bool lensTold = told == QLatin1String("GRBL/iLensSize");
    const bool penTold = !told.isEmpty() && !lensTold;
    if (lensTold)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("config.ini:.*GRBL/iLensSize"));
    m_f->params.readParamFromFile();
    QCOMPARE(m_f->params.replacedValues().size(), lensTold ? 1 : 0);
    writePenFile(PenFiles::absolutePath("markParam/param/grbl/default"), "markSpeed=1000\n" + lines);
    // The start reads the pen file and tells what it does not take.
    QSignalSpy refused(m_f->view, &EditObjectView::paramFileRefused);
    if (penTold)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(told));
    // Comes after the config read and the pen file, as it needs both in place, and after the spy,
    // which would otherwise miss the refusal.
    m_f->view->initPenParam();
    QCOMPARE(refused.count(), penTold ? 1 : 0);
    if (penTold)
        QVERIFY2(refused.at(0).at(0).toString().contains(told), qPrintable(refused.at(0).at(0).toString()));

    QVERIFY(connectGrblSim());
    m_f->addRect(10, 10, 0, 0);
    // The same bad pen value is reported a second time when the preview is built, with other words
    // than at the start, hence a second expected message.
    if (penTold)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not sent"));
    QCOMPARE(m_f->view->startPreview(), 0);
    QTRY_VERIFY(m_sim->executor().previewRecords() > 11);
    const QByteArray preview = m_sim->executor().previewData();
    // The speed is record 0, at byte 0, and the jump speed record 4, at byte 20.
    QCOMPARE(preview.mid(0, 5).toHex(), speed);
    QCOMPARE(preview.mid(20, 5).toHex(), jump);
}

// A G-code job's pen speed goes per unit of the device's field: on a 1 mm
// field a speed the editors allow can pass what its 32-bit record carries.
// Such a job is refused with the speed named, never sent clipped.
void TestStream::grblJobSpeedPastItsRecord_data()
{
    // The two speeds lie on either side of the record's limit on a 1 mm field: 32768 x 65535 stays
    // below 2^31, and 32769 x 65535 passes it.
    QTest::addColumn<double>("jumpSpeed");
    QTest::addColumn<bool>("sent");
    QTest::newRow("32768 mm/s") << 32768.0 << true;
    QTest::newRow("32769 mm/s") << 32769.0 << false;
}

void TestStream::grblJobSpeedPastItsRecord()
{
    QFETCH(double, jumpSpeed);
    QFETCH(bool, sent);
    m_f->params.setParam(QLatin1String(SettingKeys::DefaultDevType), 1);
    m_f->params.setParam(QLatin1String(SettingKeys::GrblLensSize), 1);
    m_f->view->setLensSize(1);
    QVariantMap pen = m_f->view->getPenParam(0);
    pen.insert(QStringLiteral("jumpSpeed"), jumpSpeed);
    m_f->view->setPenParam(0, pen);
    // A square of 0.2 mm, because the field reaches only 0.5 mm to each side and the box check
    // would refuse a larger object first.
    m_f->addRect(0.2, 0.2, 0, 0);
    QVERIFY(connectGrblSim());
    QSignalSpy errors(m_f->view, &EditObjectView::devErrorChanged);
    if (!sent)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("jumpSpeed = 32769"));
    // The start is accepted in both rows: the speed is found out of range only when the job is
    // built afterwards, so the refusal comes as an error signal and not as a return value.
    QCOMPARE(m_f->view->startMark(0), 0);
    if (sent) {
        QTRY_COMPARE_WITH_TIMEOUT(m_sim->executor().jobsCompleted(), 1, 10000);
        QCOMPARE(errors.count(), 0);
        return;
    }
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(1).toInt(), int(EditObjectView::JOB_ERR_SETTINGS));
    QVERIFY2(GlobalCfg::getInstance()->m_strErrReason.contains("jumpSpeed = 32769"),
             qPrintable(GlobalCfg::getInstance()->m_strErrReason));
    // Refusing means that nothing at all was written, neither blocks nor a start, and that the
    // machine holds no job.
    waitIdle();
    QVERIFY2(trace().isEmpty(), qPrintable(trace().join(' ')));
    QCOMPARE(m_sim->executor().jobData(), QByteArray());
}

// A pen file that stopped being a file after the start (a pipe, a folder)
// is not read, and nothing runs on the defaults instead: the job, or the
// G-code preview, is not sent, and the refusal names the file and why.
void TestStream::unreadablePenFileSendsNothing_data()
{
    QTest::addColumn<int>("devType");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("folder"); // else a named pipe
    QTest::newRow("galvo job, pipe") << 0 << false << false;
    QTest::newRow("galvo job, folder") << 0 << false << true;
    QTest::newRow("G-code job, pipe") << 1 << false << false;
    QTest::newRow("G-code preview, pipe") << 1 << true << false;
    QTest::newRow("G-code preview, folder") << 1 << true << true;
}

void TestStream::unreadablePenFileSendsNothing()
{
    QFETCH(int, devType);
    QFETCH(bool, preview);
    QFETCH(bool, folder);
    m_f->params.setParam(QLatin1String(SettingKeys::LaserType), 1);
    m_f->params.setParam(QLatin1String(SettingKeys::DefaultDevType), devType);
    // The path depends on the laser and device types, so both are set before it is asked for.
    const QString path = PenFiles::absolutePath(PenFiles::getParamPathByType(true));
    writePenFile(path, "power=40\nmarkSpeed=800\n");
    m_f->view->initPenParam();
    // Shows that the sound file was read and its values are in memory. The refusal below therefore
    // comes from reading the path again, although usable values are at hand.
    QCOMPARE(m_f->view->getPenParam(0).value("power").toFloat(), 40.0f);
    QVERIFY(devType == 0 ? connectSim() : connectGrblSim());
    m_f->addRect(10, 10, 0, 0);
    m_frames.clear();

    QVERIFY(QFile::remove(path));
    // Either call puts something at the path that exists but is not a regular file; mkfifo()
    // returns 0 on success. The file has to be gone first, as both fail on an existing one.
    QVERIFY(folder ? QDir().mkpath(path) : ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    QSignalSpy errors(m_f->view, &EditObjectView::devErrorChanged);
    // Emptied so that the text checked further down can only come from this start.
    GlobalCfg::getInstance()->m_strErrReason.clear();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(QDir::toNativeSeparators(path))));
    // The preview reads its pen file within the call and returns -4, while the job is accepted
    // first and refused by a signal when it is built.
    if (preview) {
        QCOMPARE(m_f->view->startPreview(), -4);
    } else {
        QCOMPARE(m_f->view->startMark(0), 0);
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toInt(), 2);
        QCOMPARE(errors.at(0).at(1).toInt(), int(EditObjectView::JOB_ERR_SETTINGS));
    }
    const QString reason = GlobalCfg::getInstance()->m_strErrReason;
    QVERIFY2(reason.contains(QDir::toNativeSeparators(path)), qPrintable(reason));
    // The reason is written in Chinese; the two words are those for folder and named pipe.
    // Changing that message means changing them here too.
    QVERIFY2(reason.contains(folder ? QStringLiteral("文件夹") : QStringLiteral("命名管道")), qPrintable(reason));
    // Gives anything queued by mistake the time to go out. Without the pause an empty trace could
    // just mean that it was read too early.
    QTest::qWait(100);
    waitIdle();
    QVERIFY2(trace().isEmpty(), qPrintable(trace().join(' ')));
    QCOMPARE(m_sim->executor().jobData(), QByteArray());
    QCOMPARE(m_sim->executor().previewRecords(), 0);
    QCOMPARE(m_sim->executor().jobsCompleted(), 0);
}

// Works first on the queue alone, without a connection, where nothing leaves and each slot can be
// looked at, and then on a running machine.
void TestStream::stopAndPauseOrder()
{
    SerialControl* link = m_f->view->getSerialControl();
    // Not connected: the ring holds what is queued.
    link->clearSendBuffer();
    link->getParamData(LinkIds::PARAM_LENS);
    link->getParamData(LinkIds::PARAM_LASER);
    m_f->view->stopMark();
    // Two reads are waiting, which is not more than two, so they are kept and the stop is queued
    // with them. One more read makes four, and the next stop empties the queue and stands alone.
    QCOMPARE(link->getCurWaitSendData(), 3);
    link->getParamData(LinkIds::PARAM_MOTOR);
    m_f->view->stopMark();
    // More than two waiting: the ring is emptied before the stop.
    QCOMPARE(link->getCurWaitSendData(), 1);
    QCOMPARE(link->slotAt(link->readIndex()).cmd, LinkCodec::bytes({LinkIds::CLASS_CONTROL, LinkIds::CONTROL_STOP_MARK}));

    link->clearSendBuffer();
    m_f->view->streamMarkList(records(20000));
    for (bool pause : {true, false}) {
        m_f->view->markPause(pause);
        // The slot at the read index is the next to be sent. Pause and resume must land there,
        // ahead of the blocks already waiting, or they would take effect only after the rest of
        // the job.
        QCOMPARE(link->slotAt(link->readIndex()).cmd,
                 LinkCodec::bytes({LinkIds::CLASS_CONTROL,
                                   pause ? LinkIds::CONTROL_PAUSE_MARK : LinkIds::CONTROL_RESUME_MARK}));
    }
    // The blocks of the unconnected part must go before the link comes up, or they would be sent
    // to the machine.
    link->clearSendBuffer();

    // On the machine: pause holds the job, resume lets it finish, stop ends it.
    QVERIFY(connectSim());
    m_sim->setTimeScale(1.0);
    QVERIFY(m_f->view->streamMarkList(records(20000)));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->runState(), 1u, 5000);
    m_f->view->markPause(true);
    QTRY_VERIFY(m_sim->executor().isPaused());
    // Read only after the machine reports the pause, since progress may still move between the
    // request and its effect. The wait that follows would show a job that keeps running.
    const quint32 held = m_sim->executor().progress();
    QTest::qWait(200);
    QCOMPARE(m_sim->executor().progress(), held);
    m_f->view->markPause(false);
    QTRY_VERIFY(!m_sim->executor().isPaused());
    QTRY_VERIFY(m_sim->executor().progress() > held);
    m_f->view->stopMark();
    QTRY_COMPARE(m_sim->runState(), 0u);
    QCOMPARE(m_sim->executor().jobsCompleted(), 0);
    QVERIFY(!m_f->view->isJobRunning());
}

// The expected text begins right behind the first sending of block 5. With a pause the block is
// repeated, the pause follows, and then the job goes on with block 6; with a stop nothing but the
// stop itself is expected.
void TestStream::controlWhileBlockUnanswered_data()
{
    QTest::addColumn<bool>("pause");
    QTest::addColumn<QString>("afterBlock"); // what the link writes after block 5 first goes out
    QTest::newRow("pause") << true << "D5:1000 C6: D6:1000";
    QTest::newRow("stop") << false << "C1:";
}

// The machine answers block 5 "send again" late, and the user pauses or
// stops just after block 5 went out. That answer is block 5's: the block is
// sent again before the pause, and the machine holds the whole job; a stop
// goes out once the answer is in, and only once.
void TestStream::controlWhileBlockUnanswered()
{
    QFETCH(bool, pause);
    QFETCH(QString, afterBlock);
    QVERIFY(connectSim());
    m_sim->faults().refuseBlock = 5;
    m_sim->faults().refuseBlockDelayMs = 100;
    SerialControl* link = m_f->view->getSerialControl();
    const MarkDataList list = records(9188);
    int firstBlock5 = -1;
    // Acts at the moment block 5 has been written and its answer is still due. The index is
    // matched in both bytes, 0 and 5. The recorder was connected earlier and has run by now, so
    // the frame is the last in m_frames.
    connect(link, &SerialControl::frameWritten, this, [&](const QByteArray& p) {
        if (firstBlock5 < 0 && p.size() > 4 && p.at(1) == char(LinkIds::PARAM_MARK_DATA) && p.at(2) == 0
            && p.at(3) == 5) {
            // Set before pausing or stopping, since those calls may write frames themselves and
            // come back in here. It also keeps the repeated block 5 from triggering a second time.
            firstBlock5 = m_frames.size() - 1;
            if (pause)
                m_f->view->markPause(true);
            else
                m_f->view->stopMark();
        }
    });
    QVERIFY(m_f->view->streamMarkList(list));
    waitIdle();
    QVERIFY(firstBlock5 >= 0);
    const QStringList t = trace();
    // The number of entries to compare follows from the expected text, one more than its spaces:
    // three for the pause and one for the stop. The frame index is used as a trace index, which
    // holds as long as trace() drops none.
    QCOMPARE(t.mid(firstBlock5 + 1, afterBlock.count(QLatin1Char(' ')) + 1).join(QLatin1Char(' ')), afterBlock);
    if (pause) {
        QCOMPARE(t.count(QStringLiteral("D5:1000")), 2);
        // The repeated block must replace the refused one and not add to it: the machine holds
        // each record once.
        QCOMPARE(m_sim->executor().jobData(), wire(list));
        QVERIFY(m_sim->executor().isPaused());
        QVERIFY(m_f->view->getMarkProgress() < 100);
        m_f->view->markPause(false);
        QTRY_COMPARE(m_sim->executor().jobsCompleted(), 1);
        QTRY_COMPARE(m_f->view->getMarkProgress(), 100);
    } else {
        QCOMPARE(t.count(QStringLiteral("C1:")), 1);
        QTRY_COMPARE(m_sim->runState(), 0u);
        QCOMPARE(m_sim->executor().jobsCompleted(), 0);
        QVERIFY(m_f->view->getMarkProgress() < 100);
    }
}

void TestStream::refusedJobLeavesDocument()
{
    // A flying job without encoder pulses has no tracking scale: it is
    // refused before anything is queued, and the build's normalising of the
    // document (hatch 90, objects shifted) is undone.
    QVERIFY(connectSim());
    m_f->params.setParam(QLatin1String(SettingKeys::MarkMode), 3);
    m_f->params.setParam(QLatin1String(SettingKeys::PipelineEncoDiameter), 50);
    CObjVector* rect = m_f->addRect(10, 10, 20, 5);
    QVariantMap props = rect->getProperty();
    props.insert(QStringLiteral("FillMode"), 3);
    props.insert(QStringLiteral("FillAngle"), 30);
    rect->setProperty(props, true);
    const QPointF centre = FacadeFixture::centre(rect);
    QSignalSpy errors(m_f->view, &EditObjectView::devErrorChanged);
    // The refused start comes first and the accepted one second, on the same document, so that the
    // second also shows that the refusal left nothing behind that blocks a job.
    for (int pulses : {0, 2000}) {
        m_frames.clear();
        errors.clear();
        m_f->params.setParam(QLatin1String(SettingKeys::PipelineEncoPulse), pulses);
        QCOMPARE(m_f->view->startMark(3), 0);
        // startMark() has returned before the job is built. Without this pause waitIdle() could
        // find the queue still empty and return at once.
        QTest::qWait(50);
        waitIdle();
        if (pulses == 0) {
            QCOMPARE(errors.count(), 1);
            QCOMPARE(errors.at(0).at(0).toInt(), 2);
            QCOMPARE(errors.at(0).at(1).toInt(), int(EditObjectView::JOB_ERR_SETTINGS));
            QVERIFY(!GlobalCfg::getInstance()->m_strErrReason.isEmpty());
            QVERIFY2(trace().isEmpty(), qPrintable(trace().join(' ')));
        } else {
            QCOMPARE(errors.count(), 0);
            // Preview blocks, then the tracking block, then the job.
            const QStringList t = trace();
            // The block is that of the flying case with a 50 mm wheel and 2000 pulses. It must not
            // be the first frame, and the comparison behind it holds only if the next entry begins
            // with D0:.
            const int track = t.indexOf(QStringLiteral("T16:0000c90f2710d8ef"));
            QVERIFY2(track > 0 && t.first().startsWith('P') && t.at(track + 1) == QLatin1String("D0:") + t.at(track + 1).mid(3),
                     qPrintable(t.join(' ')));
            QTRY_COMPARE(m_sim->executor().jobsCompleted(), 1);
        }
        // Checked after both passes: a job that is sent has to give the document back unchanged as
        // well, with the hatch angle at 30 and the centre where it was.
        QCOMPARE(rect->getProperty().value(QStringLiteral("FillAngle")).toInt(), 30);
        QCOMPARE(FacadeFixture::centre(rect), centre);
    }
}

void TestStream::linkCutMidJob()
{
    QVERIFY(connectSim());
    QSignalSpy errors(m_f->view, &EditObjectView::devErrorChanged);
    // Blocks 0-3, the start and its two reads reach the machine; the link
    // drops at block 4.
    m_sim->faults().disconnectAfter = 7;
    QVERIFY(m_f->view->streamMarkList(records(20000)));
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 5000);
    QCOMPARE(errors.last().at(1).toInt(), int(EditObjectView::JOB_ERR_LINK_LOST));
    QVERIFY(!GlobalCfg::getInstance()->m_strErrReason.isEmpty());
    QVERIFY(m_f->view->isJobFailed());
    QVERIFY(!m_f->view->isJobRunning());
    QCOMPARE(m_f->view->getMarkProgress(), 0);
    QCOMPARE(m_f->view->getSendProgress(), 0);
    // Back on the link, the machine is stopped: the half job never completes.
    SerialControl* link = m_f->view->getSerialControl();
    // No connect call is made here: the link has to come back by itself, and the wait allows it 8
    // s.
    QTRY_COMPARE_WITH_TIMEOUT(link->getStatus(), 1, 8000);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->runState(), 0u, 5000);
    // Leaves time for a job that was not really stopped to finish, which the two checks below
    // would show.
    QTest::qWait(300);
    QCOMPARE(m_sim->executor().jobsCompleted(), 0);
    QVERIFY(!m_sim->executor().endBlockReceived());
}

QTEST_MAIN(TestStream)
#include "tst_stream.moc"
