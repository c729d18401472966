#include <QtTest>

#include "common/document_fixture.h"
#include "common/jobs_builderfixture.h"
#include "common/jobs_movingfixture.h"
#include "common/objects_kindfield.h"
#include "document/model/document.h"
#include "jobs/records/markopcodes.h"
#include "objects/groupmanage.h"


namespace {

// Objects as (left, width) in device mm, topmost first.
using Layout = QList<QPair<float, float>>;

// The axis records of a moving job, in list order.
MarkDataList axisRecords(const MarkDataList& records)
{
    MarkDataList out;
    for (const MarkData& r : records) {
        if (r.nCmd >= MarkOp::AxisDelay && r.nCmd != MarkOp::ObjectBegin && r.nCmd != MarkOp::ObjectEnd
            && r.nCmd <= MarkOp::BreakOverlapNegative)
            out.append(r);
    }
    return out;
}

MarkData v(int op, qint32 value)
{
    return MarkData::value(op, value);
}

} // namespace

Q_DECLARE_METATYPE(Layout)

class TestMotorMove : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        GroupManage::getInstance()->clear();
        initField(100);
    }

    void segments_data();
    void segments();
    void objectWithoutData();
};

void TestMotorMove::segments_data()
{
    QTest::addColumn<bool>("rotary");
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<int>("n");
    QTest::addColumn<MarkDataList>("axis");
    QTest::addColumn<bool>("insertedFirst");

    // k = 100 pulses/mm on a 100 mm field. Widths end on a half millimetre
    // so that the truncated right edge does not hang on rounding.
    const qint32 brk = 100000;
    // Moving: a segment measures from its start (the field centre line for
    // the first, as the machine counts it) to its right edge plus 20 mm.
    QTest::newRow("moving: single object short of one pulse")
        << false << Layout{{0, 30.5f}} << 7 << MarkDataList{} << false;
    QTest::newRow("moving: single object 31 mm")
        << false << Layout{{0, 31.5f}} << 7 << MarkDataList{v(28, 100), v(27, 7)} << true;
    QTest::newRow("moving: side by side, one segment")
        << false << Layout{{0, 20.5f}, {25, 10.5f}} << 7 << MarkDataList{v(28, 500), v(27, 7)} << true;
    // The second starts 9.745 mm left of the first one's right edge (20).
    QTest::newRow("moving: overlap opens a segment")
        << false << Layout{{0, 20.5f}, {10.255f, 30.5f}} << 7
        << MarkDataList{v(32, brk), v(33, -974), v(27, 874), v(32, brk), v(31, 1948), v(28, 5000), v(27, 7)}
        << false;
    // Rotary: the overlap in pulses is the break; the end turns back.
    QTest::newRow("rotary: right edge 40 mm")
        << true << Layout{{0, 40.5f}} << 0 << MarkDataList{v(28, 4000), v(27, 0), v(33, -4000)} << true;
    QTest::newRow("rotary: right edge on the centre line")
        << true << Layout{{0, 0.0f}} << 0 << MarkDataList{} << false;
    QTest::newRow("rotary: overlap of 2.5 mm")
        << true << Layout{{0, 20.5f}, {17.4995f, 10.5f}} << 3
        << MarkDataList{v(28, 250), v(27, 3), v(32, brk), v(33, -250), v(27, 249), v(32, brk), v(31, 500),
                           v(28, 2700), v(27, 3), v(33, -2700)}
        << true;
    // The second starts 0.0005 mm left of the first one's right edge (20):
    // no pulse of overlap, still a break; the end measures from behind it.
    QTest::newRow("rotary: overlap below one pulse")
        << true << Layout{{0, 20.5f}, {19.9995f, 10.5f}} << 3
        << MarkDataList{v(32, brk), v(33, 0), v(27, -1), v(32, brk), v(31, 0), v(28, 3000), v(27, 3),
                           v(33, -3000)}
        << false;
}

void TestMotorMove::segments()
{
    QFETCH(bool, rotary);
    QFETCH(Layout, layout);
    QFETCH(int, n);
    QFETCH(MarkDataList, axis);
    QFETCH(bool, insertedFirst);
    Document doc;
    setUpDocument(doc);
    // Added bottom first, so that the first of the layout ends up on top.
    for (int i = layout.size() - 1; i >= 0; --i)
        addVirtualPaths(doc, {deviceRect(layout.at(i).first, layout.at(i).second, 10)})->setZValue(-i);
    JobBuilder builder = movingBuilderFor(doc);
    const MarkDataList records = rotary ? builder.buildRotateMoveData(100, n) : builder.buildMotorMoveData(100, n);
    QCOMPARE(axisRecords(records), axis);
    if (insertedFirst)
        QCOMPARE(records.mid(0, 2), axis.mid(0, 2));
    // The end record repeats the halves of the last record built, the
    // inserted and axis records included.
    QCOMPARE(records.last().nCmd, 255);
    if (rotary && !axis.isEmpty()) {
        QCOMPARE(records.last().nHigh, axis.last().nHigh);
        QCOMPARE(records.last().nLow, axis.last().nLow);
    }
}

void TestMotorMove::objectWithoutData()
{
    // An object without marking data still takes part in the segments and
    // gets its closing jump (nothing built before it: zero halves); the end
    // record repeats the delay record inserted last.
    Document doc;
    setUpDocument(doc);
    MovingDataObj* obj = addVirtualPaths(doc, {deviceRect(0, 40.5f, 10)});
    obj->m_strKind.clear();
    const MarkDataList records = withoutParams(movingBuilderFor(doc).buildMotorMoveData(100, 2));
    QCOMPARE(records, (MarkDataList{v(28, 1000), v(27, 2), MarkData(2, 0, 0), MarkData(255, 0, 2)}));
}

QTEST_MAIN(TestMotorMove)
#include "tst_motormove.moc"
