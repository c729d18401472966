#include <QtTest>

#include "jobs/records/markdata.h"
#include "jobs/records/markopcodes.h"

class TestMarkData : public QObject
{
    Q_OBJECT
private slots:
    void wireForm_data();
    void wireForm();
    void valueRoundTrip_data();
    void valueRoundTrip();
};

void TestMarkData::wireForm_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("field centre") << int(MarkOp::JumpTo) << 32768 << 32768 << QByteArray::fromHex("0280008000");
    QTest::newRow("right edge") << int(MarkOp::MarkTo) << 65535 << 0 << QByteArray::fromHex("01ffff0000");
    QTest::newRow("outside wraps") << int(MarkOp::MarkTo) << 65536 + 5 << -1 << QByteArray::fromHex("010005ffff");
    QTest::newRow("opcode keeps low byte") << 0x129 << 1 << 2 << QByteArray::fromHex("2900010002");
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
    record.nReserve1 = 0x7777;
    record.nReserve2 = -1;
    const QByteArray out = MarkData::toWire({record});
    QCOMPARE(out.toHex(), wire.toHex());
    const MarkData back = MarkData::fromWire(out.constData());
    QCOMPARE(back.nCmd, cmd & 0xFF);
    QCOMPARE(back.nHigh, high & 0xFFFF);
    QCOMPARE(back.nLow, low & 0xFFFF);
}

void TestMarkData::valueRoundTrip_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("-1 pulse") << -1 << QByteArray::fromHex("2cffffffff");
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
    QCOMPARE(MarkData::fromWire(wire.constData()).valueOf(), value);
}

QTEST_MAIN(TestMarkData)
#include "tst_markdata.moc"
