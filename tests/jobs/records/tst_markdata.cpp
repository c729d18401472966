/*
 * Checks MarkData's byte form in both directions and MarkDataList's partial append. Qt Test runs a
 * test once per row of its _data function, and the test fetches the columns by name, so names and
 * types must match on both sides. The expected bytes are spelled out, so encoder and decoder are
 * each held to a fixed form and not only to each other.
 */
#include <QtTest>

#include "jobs/records/markdata.h"
#include "jobs/records/markdatalist.h"
#include "jobs/records/markopcodes.h"

class TestMarkData : public QObject
{
    Q_OBJECT
private slots:
    void wireForm_data();
    void wireForm();
    void valueRoundTrip_data();
    void valueRoundTrip();
    void appendPart_data();
    void appendPart();
};

void TestMarkData::wireForm_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("field centre") << int(MarkOp::JumpTo) << 32768 << 32768 << QByteArray::fromHex("0280008000");
    QTest::newRow("right edge") << int(MarkOp::MarkTo) << 65535 << 0 << QByteArray::fromHex("01ffff0000");
    // Out-of-range values are cut to their low 16 bits, not clamped: 65541 becomes 0005 and -1
    // becomes ffff.
    QTest::newRow("outside wraps") << int(MarkOp::MarkTo) << 65536 + 5 << -1 << QByteArray::fromHex("010005ffff");
    QTest::newRow("opcode keeps low byte") << 0x129 << 1 << 2 << QByteArray::fromHex("2900010002");
    // 41 is 0x29, the byte that 0x129 above and the grey block end below also give, so the first
    // byte alone doesn't tell these rows apart.
    QTest::newRow("pixel of layer 41") << 41 << 100 << 200 << QByteArray::fromHex("290064" "00c8");
    QTest::newRow("grey block end") << int(MarkOp::GreyBlockEnd) << 0xFFFF << 0xFFFF << QByteArray::fromHex("29ffffffff");
}

void TestMarkData::wireForm()
{
    QFETCH(int, cmd);
    QFETCH(int, high);
    QFETCH(int, low);
    QFETCH(QByteArray, wire);

    MarkData record(cmd, high, low);
    // Non-zero reserve fields would change the output if they reached the wire; the five expected
    // bytes have no place for them.
    record.nReserve1 = 0x7777;
    record.nReserve2 = -1;
    const QByteArray out = MarkData::toWire({record});
    QCOMPARE(out.toHex(), wire.toHex());
    const MarkData back = MarkData::fromWire(out.constData());
    // The inputs are masked because the wire keeps 8 and 16 bits: a low of -1 reads back as 65535,
    // without its sign.
    QCOMPARE(back.nCmd, cmd & 0xFF);
    QCOMPARE(back.nHigh, high & 0xFFFF);
    QCOMPARE(back.nLow, low & 0xFFFF);
}

void TestMarkData::valueRoundTrip_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("-1 pulse") << -1 << QByteArray::fromHex("2cffffffff");
    // A value spans both 16-bit halves, high half first: 100000 is 0x000186a0, sent as 0001 and
    // 86a0.
    QTest::newRow("100000") << 100000 << QByteArray::fromHex("2c000186a0");
    QTest::newRow("-500") << -500 << QByteArray::fromHex("2cfffffe0c");
    QTest::newRow("zero") << 0 << QByteArray::fromHex("2c00000000");
}

void TestMarkData::valueRoundTrip()
{
    QFETCH(int, value);
    QFETCH(QByteArray, wire);

    const MarkData record = MarkData::value(MarkOp::ZMoveRelative, value);
    QCOMPARE(MarkData::toWire({record}).toHex(), wire.toHex());
    // Decoding starts from the expected bytes, so a mistake made alike in both directions can't
    // cancel out.
    QCOMPARE(MarkData::fromWire(wire.constData()).valueOf(), value);
}

namespace {
MarkDataList numbered(int n, int first)
{
    MarkDataList list;
    for (int i = 0; i < n; ++i)
        list.append(MarkData(first + i, i, -i));
    return list;
}
} // namespace

// A part of another list appended in place equals the same part copied out
// first, onto an empty list, onto one with records and onto the list itself.
void TestMarkData::appendPart_data()
{
    QTest::addColumn<int>("have");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("itself");
    QTest::newRow("whole, onto empty") << 0 << 0 << 50 << false;
    QTest::newRow("head, onto empty") << 0 << 0 << 20 << false;
    QTest::newRow("tail, onto records") << 7 << 30 << 20 << false;
    QTest::newRow("middle, onto records") << 7 << 10 << 25 << false;
    QTest::newRow("none") << 7 << 10 << 0 << false;
    QTest::newRow("own tail") << 50 << 30 << 20 << true;
    QTest::newRow("own whole") << 50 << 0 << 50 << true;
}

void TestMarkData::appendPart()
{
    QFETCH(int, have);
    QFETCH(int, from);
    QFETCH(int, n);
    QFETCH(bool, itself);
    const MarkDataList other = numbered(50, 1000);
    MarkDataList list = numbered(have, 1);
    // A reference, not a copy: in the "own" rows append() must read from the very list it is
    // growing.
    const MarkDataList& source = itself ? list : other;
    MarkDataList expected = list;
    expected.append(source.mid(from, n));
    list.append(source, from, n);
    QCOMPARE(list.size(), expected.size());
    QVERIFY(list == expected);
    // The source is left as it was.
    QVERIFY(other == numbered(50, 1000));
}

QTEST_MAIN(TestMarkData)
#include "tst_markdata.moc"
