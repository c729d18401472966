/*
 * Feeds hand-built record lists to the mark-time calculation and compares the total in
 * microseconds. The data table supplies the records, a laser-on delay and the expected sum. The
 * test body leaves the other Timing fields at their defaults, so the expected numbers rest on
 * those defaults too.
 */
#include <QtTest>

#include "jobs/records/markopcodes.h"
#include "jobs/builders/marktimeestimate.h"


// The walk over jumps, marks and dots on a 110 mm field.
class TestMarkTimeEstimate : public QObject
{
    Q_OBJECT
private slots:
    void estimate_data();
    void estimate();
};

namespace {

// Middle of a 16-bit axis. On 110 mm there are 65535 / 110 = 595.77 units per mm, so Start + 5958
// lies 10 mm away and Start + 23831 lies 40 mm away.
constexpr int Start = 32767;

} // namespace

void TestMarkTimeEstimate::estimate_data()
{
    QTest::addColumn<MarkDataList>("records");
    QTest::addColumn<int>("laserOnDelay");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("one jump and the way back")
        << MarkDataList{MarkData(MarkOp::JumpTo, Start + 23831, Start)} << 100 << qint64(20199);
    QTest::newRow("empty list") << MarkDataList{} << 100 << qint64(0);
    QTest::newRow("dot at the start position adds its dwell")
        << MarkDataList{MarkData(MarkOp::Dot, Start, Start)} << 100 << qint64(100);
    // 5958 units take 10000 us marking and 2500 us jumping. Jumps after a
    // mark each add laser-off + mark-end (200 us); after a dot neither.
    QTest::newRow("jumps after a mark pay the delays")
        << MarkDataList{MarkData(MarkOp::MarkTo, Start + 5958, Start), MarkData(MarkOp::JumpTo, Start, Start),
                           MarkData(MarkOp::JumpTo, Start + 5958, Start)}
        << 100 << qint64(18299);
    QTest::newRow("jumps after a dot do not")
        << MarkDataList{MarkData(MarkOp::Dot, Start + 5958, Start), MarkData(MarkOp::JumpTo, Start, Start),
                           MarkData(MarkOp::JumpTo, Start + 5958, Start)}
        << 100 << qint64(10699);
    // With no distance covered only delays remain: 50 for the first run, 200 for the jump after
    // it, 50 for the second run and 200 for the way back. The second mark continues a run and adds
    // nothing.
    QTest::newRow("negative laser-on delay costs at each run start")
        << MarkDataList{MarkData(MarkOp::MarkTo, Start, Start), MarkData(MarkOp::MarkTo, Start, Start),
                           MarkData(MarkOp::JumpTo, Start, Start), MarkData(MarkOp::MarkTo, Start, Start)}
        << -50 << qint64(50 + 200 + 200 + 50);
    // Read as a position, 60000/60000 would add travel to the 100 us of the dot.
    QTest::newRow("parameter records change nothing")
        << MarkDataList{MarkData(MarkOp::Frequency, 60000, 60000), MarkData(0xFF, 0, 0),
                           MarkData(MarkOp::Dot, Start, Start)}
        << 100 << qint64(100);
}

void TestMarkTimeEstimate::estimate()
{
    QFETCH(MarkDataList, records);
    QFETCH(int, laserOnDelay);
    QFETCH(qint64, expected);
    MarkTimeEstimate::Timing timing;
    timing.laserOnDelay = laserOnDelay;
    QCOMPARE(MarkTimeEstimate::calculate(records, 110, timing), expected);
}

QTEST_MAIN(TestMarkTimeEstimate)
#include "tst_marktimeestimate.moc"
