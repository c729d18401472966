/*
 * Drives an EditObjectView as a caller would and checks both ends of its serial link without a
 * machine. Setters are judged by the command bytes that queued() picks out of the link's ring,
 * getters by the maps they return once feed() has pushed a framed report through the parser.
 * Queued commands start with byte 10 and reports with 11, followed by the block number, so block
 * 24 arrives as 1118. The pen tests instead compare the document's pens, the in-memory settings
 * and the files below a temporary application folder.
 */
#include <QtTest>

#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "jobs/records/markopcodes.h"
#include "jobs/params/paramblocks.h"
#include "jobs/pens/penfiles.h"
#include "link/linkcodec.h"
#include "link/serialcontrol.h"
#include "tests/common/document_fixture.h"
#include "tests/common/testapp.h"

// Parameter blocks and pens through the facade: what reaches the link's
// queue, what the cache gives back, what lands in the pen files.
class TestParamFacade : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void queuedBlocks();
    void reportsThroughCache();
    void shortLaserReportKeepsEarlierFields_data();
    void shortLaserReportKeepsEarlierFields();
    void resetClearsDecodedValues();
    void calibrationOutOfRangeIsSaid();
    void devMarkParamNeedsSupport();
    void initPenParamAndSetMarkParam();
    void refusedValuesAreSaidAndNotUsed();
    void markTimeOnTheLensField();

private:
    QByteArray queued();
    void feed(const QByteArray& payload);

    // Rebuilt by init() and deleted by cleanup() around each test, so no cached report, queued
    // command or pen file carries over.
    TestAppFolder* m_app = nullptr;
    ParamManage* m_store = nullptr;
    Document* m_doc = nullptr;
    EditObjectView* m_view = nullptr;
    // Write index of the link at the last look; queued() compares against it, so it has to be
    // taken after the view exists.
    int m_lastWrite = 0;
};

void TestParamFacade::init()
{
    m_app = new TestAppFolder;
    m_store = new ParamManage;
    // The path has to be set before the read, so that the settings come from this test's own
    // folder.
    m_store->setParamPath(m_app->path());
    m_store->readParamFromFile();
    m_doc = new Document;
    setUpDocument(*m_doc, 110);
    m_view = new EditObjectView(m_doc, m_store);
    m_lastWrite = m_view->getSerialControl()->writeIndex();
}

void TestParamFacade::cleanup()
{
    // Reverse order of creation: the view was given the document and the store, so it goes before
    // them.
    delete m_view;
    delete m_doc;
    delete m_store;
    delete m_app;
    // GlobalCfg is a process-wide singleton that outlives the fixture; a support flag or error
    // text left set would leak into the next test.
    GlobalCfg::getInstance()->m_bDevSupportMarkParam = false;
    GlobalCfg::getInstance()->m_strErrReason.clear();
}

// Returns the command in the slot at the old mark, then moves the mark to the current write index.
// If two commands were queued in between, only the first is returned and the other is skipped. An
// unmoved index gives an empty array, which is how the tests show that nothing was sent.
QByteArray TestParamFacade::queued()
{
    // The command queued since the last look, if any.
    SerialControl* link = m_view->getSerialControl();
    const QByteArray cmd = link->writeIndex() == m_lastWrite ? QByteArray() : link->slotAt(m_lastWrite).cmd;
    m_lastWrite = link->writeIndex();
    return cmd;
}

// Wraps the payload in a serial reply frame and hands it to the parser directly, so the cache can
// be read on the next line without waiting for events. The payload begins with its two-byte code.
void TestParamFacade::feed(const QByteArray& payload)
{
    m_view->getSerialControl()->dataAnalysis(
        LinkCodec::buildReplyFrame(LinkCodec::SerialVariant, QString(), payload));
}

void TestParamFacade::queuedBlocks()
{
    // The size goes out as 16 bits, 110 = 006e, followed by one byte for each of the three flags:
    // 01 00 01.
    m_view->setLensParam(110, true, false, true);
    QCOMPARE(queued().toHex(), QByteArray("1003" "006e010001"));
    QCOMPARE(m_view->getLensParam().value("bReadFlag").toBool(), false);
    // Discards whatever the read above may have queued, so that the next look starts at the
    // external data block.
    queued();

    // Only the 14 bytes ahead of the data are compared; the e8 among them is the data length, 232.
    m_view->setExtDataParam(0, QByteArray(232, 'p'));
    QCOMPARE(queued().left(14).toHex(), QByteArray("1028" "6d616769" "0000e80000000000"));

    // The text fills a fixed field of 20 bytes: "AB" is followed by 18 zeros, while 21 characters
    // are refused and queue nothing.
    QVERIFY(m_view->setDevInfo("AB"));
    QCOMPARE(queued(), QByteArray::fromHex("101b") + "AB" + QByteArray(18, '\0'));
    QVERIFY(!m_view->setDevInfo(QString(21, 'x')));
    QCOMPARE(queued(), QByteArray());

    m_view->setErrorFlag(3);
    QCOMPARE(queued().toHex(), QByteArray("1017" "00000003"));

    m_view->setHwInfo("1;2;3");
    QCOMPARE(queued(), QByteArray());
}

void TestParamFacade::reportsThroughCache()
{
    feed(QByteArray::fromHex("1103" "006e000000"));
    // Distortion is a signed 16-bit offset from 1 in ten-thousandths: ffff is -1, giving 1 -
    // 0.0001 = 0.9999. The red offset 0254 is 596 field steps, and 596 * 110 / 65535 is about
    // 1.0004.
    feed(QByteArray::fromHex("1102" "2710" "2710" "ffff" "00000000000000000000" "2710" "2710" "0254" "0000"));
    const QVariantMap lens = m_view->getLensParam();
    QCOMPARE(lens.value("bReadFlag").toBool(), true);
    QCOMPARE(lens.value("size").toInt(), 110);
    const QVariantMap cali = m_view->getCaliParam();
    QVERIFY(qAbs(cali.value("dDistorX").toDouble() - 0.9999) < 1e-9);
    QVERIFY(qAbs(cali.value("dRedOffsetX").toDouble() - 1.0004) < 1e-4);

    // The position is sent in thousandths: 000004d2 is 1234, and 1.234 is cut to 1.
    feed(QByteArray::fromHex("1118" "000004d2" "fffffb2e" "00000000"));
    QCOMPARE(m_view->getParamDataMap(24).value("x").toFloat(), 1.0f); // whole millimetres
    feed(QByteArray::fromHex("1116" "00000005"));
    QCOMPARE(m_view->getErrorParam(false), 5);
    // 12345 hex needs more than 16 bits, so a value narrowed on the way would lose its leading
    // digit.
    feed(QByteArray::fromHex("1106" "00012345"));
    QCOMPARE(m_view->getData(6), 0x12345u);
}

namespace {

// Two laser reports whose every field differs: 25 data bytes each.
const QByteArray kLaserFirst = QByteArray::fromHex("010001000000" "00007530" "00000078" "00004e20" "00013880" "012c" "01");
// In order: six single bytes, four 32-bit fields, a 16-bit maximum power and one last byte. Here
// they read 40000, 100, 10000, 100000, 400 and 0, against 30000, 120, 20000, 80000, 300 and 1 in
// the first report, so a field taken from the wrong report shows up.
const QByteArray kLaserSecond = QByteArray::fromHex("030102010101" "00009c40" "00000064" "00002710" "000186a0" "0190" "00");

} // namespace

// The fields end at bytes 10, 14, 18, 22, 24 and 25. A field counts as fresh only when all its
// bytes arrived: 16 bytes complete the preview power but cut the minimum frequency in half, so
// that one must keep its old value.
void TestParamFacade::shortLaserReportKeepsEarlierFields_data()
{
    QTest::addColumn<int>("bytes"); // data bytes of the second report
    QTest::addColumn<QStringList>("fresh");
    const QStringList all{"previewFreq", "previewPower", "minFreq", "maxFreq", "maxPower", "enablePulsewidth"};
    QTest::newRow("six bytes") << 6 << QStringList();
    QTest::newRow("cut inside the preview frequency") << 8 << QStringList();
    QTest::newRow("preview frequency") << 10 << QStringList(all.mid(0, 1));
    QTest::newRow("sixteen bytes") << 16 << QStringList(all.mid(0, 2));
    QTest::newRow("up to the maximum power") << 24 << QStringList(all.mid(0, 5));
    QTest::newRow("whole block") << 25 << all;
}

// Reports come through the link's parser with their cipher padding, as
// from the machine; the fields a short one lacks keep the earlier values.
void TestParamFacade::shortLaserReportKeepsEarlierFields()
{
    QFETCH(int, bytes);
    QFETCH(QStringList, fresh);
    feed(QByteArray::fromHex("1108") + kLaserFirst);
    const QVariantMap first = m_view->getLaserParam();
    QCOMPARE(first.value("maxPower").toInt(), 300);
    QCOMPARE(first.value("enablePulsewidth").toInt(), 1);
    // Decoded straight from the whole block, bypassing the cache, to have the expected value for
    // each field that the cut report still covers.
    const QVariantMap second = ParamBlocks::decodeLaser(kLaserSecond);

    feed(QByteArray::fromHex("1108") + kLaserSecond.left(bytes));
    const QVariantMap map = m_view->getLaserParam();
    QVERIFY(map.value("bReadFlag").toBool());
    // The six single bytes are always the report's own.
    QCOMPARE(map.value("type").toInt(), 3);
    QCOMPARE(map.value("moDelay").toInt(), 2);
    for (const char* key : {"previewFreq", "previewPower", "minFreq", "maxFreq", "maxPower", "enablePulsewidth"}) {
        const QVariantMap& want = fresh.contains(QLatin1String(key)) ? second : first;
        QVERIFY2(map.value(key).toLongLong() == want.value(key).toLongLong(),
                 qPrintable(QStringLiteral("%1: %2").arg(key).arg(map.value(key).toLongLong())));
    }

    // Cleared read flags forget the values: a short report then has zeros beside it.
    m_view->getSerialControl()->resetParam(false);
    QCOMPARE(m_view->getLaserParam().value("maxFreq").toUInt(), 0u);
    // The same 16 bytes as in the table, but now with nothing remembered: the preview power is the
    // report's 100, and the maximum frequency is 0 instead of the earlier 80000.
    feed(QByteArray::fromHex("1108") + kLaserSecond.left(16));
    QCOMPARE(m_view->getLaserParam().value("previewPower").toUInt(), 100u);
    QCOMPARE(m_view->getLaserParam().value("maxFreq").toUInt(), 0u);
}

void TestParamFacade::resetClearsDecodedValues()
{
    feed(QByteArray::fromHex("1116" "00000005"));
    feed(QByteArray::fromHex("1117" "00000003"));
    // 10000, -10000 and 5000 in thousandths, so y reads -10 before the reset.
    feed(QByteArray::fromHex("1118" "00002710" "ffffd8f0" "00001388"));
    feed(QByteArray::fromHex("111c" "00000190"));
    feed(QByteArray::fromHex("111d" "20000000"));
    // Semicolon-separated text with a closing zero byte; its third part comes back under "dev".
    feed(QByteArray::fromHex("110b") + QByteArray("1;V2;K5 mini") + QByteArray(1, '\0'));
    QCOMPARE(m_view->getErrorParam(false), 5);
    QCOMPARE(m_view->getParamDataMap(24).value("y").toFloat(), -10.0f);

    m_view->getSerialControl()->resetParam(false);
    QCOMPARE(m_view->getErrorParam(false), 0);
    // These are the numeric blocks fed above, 16, 17, 18, 1c and 1d in hex. A key may be absent or
    // zero after the reset; what must not survive is the old number.
    for (int param : {22, 23, 24, 28, 29}) {
        const QVariantMap map = m_view->getParamDataMap(uchar(param));
        QCOMPARE(map.value("bReadFlag").toBool(), false);
        for (const char* key : {"error", "x", "y", "z", "value"})
            QVERIFY2(!map.contains(key) || map.value(key).toDouble() == 0,
                     qPrintable(QStringLiteral("block %1, %2: %3").arg(param).arg(key).arg(map.value(key).toString())));
    }
    // The hardware text stays, flagged unread.
    const QVariantMap hw = m_view->getHwInfoParam();
    QCOMPARE(hw.value("bReadFlag").toBool(), false);
    QCOMPARE(hw.value("dev").toString(), QStringLiteral("K5 mini"));
}

void TestParamFacade::calibrationOutOfRangeIsSaid()
{
    // The lens type picks the settings group that calibration reads, here LENSTYPE1_LENS, so it
    // has to match the keys below.
    m_store->setParam("LENS/iLensType", 1);
    m_store->setParam("LENSTYPE1_LENS/fScaleX", 3.5); // 35000 does not fit
    m_store->setParam("LENSTYPE1_LENS/iLensSize", 110);
    m_view->setCalibration();
    // Skips the two code bytes to reach scaleX. It was limited to 32767 = 7fff, the largest signed
    // 16-bit value, and the command was still queued; the error text names the field.
    QCOMPARE(queued().mid(2, 2).toHex(), QByteArray("7fff"));
    QVERIFY(GlobalCfg::getInstance()->m_strErrReason.contains("scaleX"));
}

// The support flag gates both directions: while it is off, neither setting nor reading queues a
// command.
void TestParamFacade::devMarkParamNeedsSupport()
{
    m_view->setDevMarkParam(false, {{"freq", 30.5}});
    QCOMPARE(queued(), QByteArray());
    QCOMPARE(m_view->getDevMarkParam(false).value("bReadFlag").toBool(), false);
    QCOMPARE(queued(), QByteArray());

    GlobalCfg::getInstance()->m_bDevSupportMarkParam = true;
    m_view->setDevMarkParam(false, {{"freq", 30.5}});
    // The frequency travels in thousandths: 30.5 becomes 30500 = 7724 hex.
    QCOMPARE(queued().left(6).toHex(), QByteArray("102a" "00007724"));
    // The reported 7530 hex is 30000, thus 30.0; it replaces the 30.5 that was set before.
    feed(QByteArray::fromHex("112a" "55" "00007530" "00002710") + QByteArray(28, '\0'));
    const QVariantMap map = m_view->getDevMarkParam(false);
    QCOMPARE(map.value("bWriteFlag").toBool(), true);
    QCOMPARE(map.value("freq").toFloat(), 30.0f);
}

void TestParamFacade::initPenParamAndSetMarkParam()
{
    m_store->setParam("LASER/iLaserType", 3);
    const QString file = m_app->filePath("markParam/param/fiber/default");
    PenFiles::PenMap pen = PenFiles::defaults();
    pen.insert("power", 35.0f);
    pen.insert("maxMarkSpeed", 7000.0f);
    QVERIFY(PenFiles::writePen(file, pen));
    QFile config(m_store->configFilePath());
    // A byte copy of the settings file, to tell a value held in memory from one written back. A
    // file that does not open counts as empty on both occasions.
    const QByteArray configBefore = config.open(QIODevice::ReadOnly) ? config.readAll() : QByteArray();
    config.close();

    m_view->initPenParam();
    for (int i = 0; i < 8; ++i)
        QCOMPARE(m_doc->getPenParam(i).value("power").toFloat(), 35.0f);
    QCOMPARE(m_store->readParam("PARAM/maxMarkSpeed").toFloat(), 7000.0f);
    QByteArray configAfter;
    if (config.open(QIODevice::ReadOnly))
        configAfter = config.readAll();
    QCOMPARE(configAfter, configBefore); // held in memory only

    QVariantMap timing{{"freq", 55.0},         {"pulseWidth", 20.0},   {"jumpSpeed", 3000},  {"laserOnDelay", 10},
                       {"laserOffDelay", 20},  {"jumpDelay", 30},      {"polygonDelay", 40}, {"markEndDelay", 50}};
    // The map has no power, so the 35 loaded from the file has to survive in the 8 pens and in the
    // rewritten default file: the new values are merged in, not swapped for the whole pen.
    m_view->setMarkParam(timing);
    for (int i = 0; i < 8; ++i) {
        const QVariantMap p = m_doc->getPenParam(i);
        QCOMPARE(p.value("jumpDelay").toInt(), 30);
        QCOMPARE(p.value("power").toFloat(), 35.0f);
    }
    const PenFiles::PenMap back = PenFiles::readPen(file);
    QCOMPARE(back.value("freq").toFloat(), 55.0f);
    QCOMPARE(back.value("power").toFloat(), 35.0f);

    m_view->exportPenParam(2, m_app->filePath("markParam/param/fiber/mine"));
    QCOMPARE(PenFiles::readPen(m_app->filePath("markParam/param/fiber/mine")).value("markEndDelay").toFloat(), 50.0f);
}

// The default pen file with 1e308 for the power and the machine's copy of
// the mark parameters with an infinite frequency: neither reaches a pen or
// the file, and the refusal is said, naming file (or source) and key.
void TestParamFacade::refusedValuesAreSaidAndNotUsed()
{
    m_store->setParam("LASER/iLaserType", 1);
    const QString file = m_app->filePath("markParam/param/fiber/default");
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile pens(file);
    QVERIFY(pens.open(QIODevice::WriteOnly));
    // 1e308 is a valid double but too large for a float, and nan is no number at all. The sound
    // freq between them must still be used, so refusal works key by key: power falls back to 100
    // and maxMarkSpeed to 6000, while freq is 30.
    pens.write("[PARAM]\npower=1e308\nfreq=30\nmaxMarkSpeed=nan\n");
    pens.close();

    QSignalSpy said(m_view, &EditObjectView::paramFileRefused);
    m_view->initPenParam();
    QCOMPARE(said.count(), 1); // one file, one message for the 8 pens
    const QString text = said.at(0).at(0).toString();
    QVERIFY2(text.contains(QDir::toNativeSeparators(file)) && text.contains("power = ")
                 && text.contains("maxMarkSpeed = "),
             qPrintable(text));
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(m_doc->getPenParam(i).value("power").toFloat(), 100.0f);
        QCOMPARE(m_doc->getPenParam(i).value("freq").toFloat(), 30.0f);
    }
    QCOMPARE(m_store->readParam("PARAM/maxMarkSpeed").toFloat(), 6000.0f);

    said.clear();
    QFile before(file);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    const QVariantMap device{{"freq", qInf()},      {"pulseWidth", 20.0},   {"jumpSpeed", 3000},  {"laserOnDelay", 10},
                             {"laserOffDelay", 20}, {"jumpDelay", 30},      {"polygonDelay", 40}, {"markEndDelay", 50}};
    // Unlike the file, a machine map with one bad value is refused whole: jumpDelay stays 500
    // although the map holds a valid 30, and the file keeps its bytes.
    QVERIFY(!m_view->setMarkParam(device));
    QCOMPARE(said.count(), 1);
    QVERIFY2(said.at(0).at(0).toString().contains("freq = "), qPrintable(said.at(0).at(0).toString()));
    QVERIFY(before.open(QIODevice::ReadOnly));
    QCOMPARE(before.readAll(), bytes);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(m_doc->getPenParam(i).value("jumpDelay").toFloat(), 500.0f);
}

void TestParamFacade::markTimeOnTheLensField()
{
    m_store->setParam("LENS/iLensType", 0);
    m_store->setParam("LENSTYPE0_LENS/iLensSize", 110);
    m_store->setParam("LASER/iLaserType", 4); // no pen file: the estimate's defaults
    // A single jump of 23831 steps from 32767; on a 110 mm field of 65535 steps that is 40 mm. The
    // call returns 20199, and the getter below gives the same estimate in thousandths as a whole
    // number, 20.
    QCOMPARE(m_view->calculateMarkTime({MarkData(MarkOp::JumpTo, 32767 + 23831, 32767)}, 0), qint64(20199));
    QCOMPARE(m_view->getCalculateMarkTime(), 20);
}

// The Q_OBJECT class is defined in this .cpp, so the generated moc code has to be included here
// for its slots to be found.
QTEST_MAIN(TestParamFacade)
#include "tst_paramfacade.moc"
