/*
 * Tests FirmwareUpload: reading a firmware file's header, refusing unfit files, queueing the image
 * in blocks, and reporting progress. No port is opened: writeFile makes the enciphered files,
 * connectAs and feed hand the machine's replies straight to SerialControl, and waiting looks at
 * the commands queued there. connectAs has to come before otaExecute, which compares the machine's
 * version with the lowest one the file asks for.
 */
#include <QtTest>

#include "link/firmwareupload.h"
#include "link/linkcodec.h"
#include "link/qaesencryption.h"
#include "link/serialcontrol.h"

// Firmware files are built here the way the packaging tool builds them:
// header, image and fill enciphered whole with the firmware key.
class TestFirmwareUpload : public QObject
{
    Q_OBJECT
private slots:
    void info_data();
    void info();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();
    void queuesBlocks_data();
    void queuesBlocks();
    void progress_data();
    void progress();
    void versionOrder_data();
    void versionOrder();

private:
    // lenDelta is added to the image length the file declares, not to the image itself, to make
    // files whose header promises more than they hold.
    QString writeFile(const QByteArray& header, const QByteArray& image, int lenDelta = 0);
    static void connectAs(SerialControl& link, const QByteArray& hwText);
    QTemporaryDir m_dir;
    // Numbers the files, so that each call of writeFile gets a new name in the shared folder.
    int m_nFile = 0;
};

namespace {

// Hands over a reply as if it had just been read from the port; the payload is enciphered and
// framed first, because dataAnalysis takes raw frames.
void feed(SerialControl& link, const QByteArray& payload)
{
    link.dataAnalysis(LinkCodec::buildReplyFrame(LinkCodec::SerialVariant, QString(), payload));
}

// Copies the commands still to be sent, oldest first, without taking them off the queue.
QList<QByteArray> waiting(SerialControl& link)
{
    QList<QByteArray> out;
    for (int i = 0; i < link.getCurWaitSendData(); ++i)
        out << link.slotAt(link.readIndex() + i).cmd;
    return out;
}

} // namespace

QString TestFirmwareUpload::writeFile(const QByteArray& header, const QByteArray& image, int lenDelta)
{
    const int n = image.size() + lenDelta;
    // Lengths come first, high byte first: two bytes for the header and four for the image. The
    // header "V1.0;V2;x" gives 0, 9, and a declared image of 17001 bytes gives 0, 0, 0x42, 0x69.
    QByteArray plain = LinkCodec::bytes({header.size() >> 8, header.size(), n >> 24, n >> 16, n >> 8, n});
    plain += header + image;
    const QByteArray file = QAESEncryption::Crypt(QAESEncryption::Aes128, QAESEncryption::Cbc, plain,
                                                  LinkCodec::firmwareKey(), LinkCodec::firmwareIv(),
                                                  QAESEncryption::Pkcs7Pad);
    const QString path = m_dir.filePath(QStringLiteral("fw%1.bin").arg(m_nFile++));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(file);
    return path;
}

// The machine has answered its hardware request: connected, version known.
void TestFirmwareUpload::connectAs(SerialControl& link, const QByteArray& hwText)
{
    // The request is queued and sent before its answer is fed, and the exchange is run twice.
    link.getParamData(SerialControl::PARAM_HW_INFO);
    link.sendCmdListData();
    feed(link, LinkCodec::bytes({0x11, 11}) + hwText + QByteArray(1, '\0'));
    link.sendCmdListData();
    feed(link, LinkCodec::bytes({0x11, 11}) + hwText + QByteArray(1, '\0'));
    // Empties the queue, so that commands counted afterwards come from the upload alone.
    link.clearSendBuffer();
}

// The header holds lowest machine version, own version and notes, exactly three fields. In the
// zero byte row the size of 22 keeps the junk in the file; without the cut at the zero it would
// make a fourth field.
void TestFirmwareUpload::info_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("valid");
    QTest::newRow("three fields") << QByteArray("V1.0;V2.1;fixes") << true;
    QTest::newRow("ends at a zero byte") << QByteArray("V1.0;V2.1;fixes\0junk;x", 22) << true;
    QTest::newRow("four fields") << QByteArray("a;b;c;d") << false;
    QTest::newRow("two fields") << QByteArray("a;b") << false;
}

// The link is never connected here: reading a file's information needs no machine. A refused or
// missing file gives an empty map.
void TestFirmwareUpload::info()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, valid);
    SerialControl link;
    FirmwareUpload fw(&link);
    const QVariantMap info = fw.otaGetFirmwareInfo(writeFile(header, QByteArray(100, 'i')));
    QCOMPARE(!info.isEmpty(), valid);
    if (valid) {
        QCOMPARE(info.value("minVersion").toString(), QString("V1.0"));
        QCOMPARE(info.value("curVersion").toString(), QString("V2.1"));
        QCOMPARE(info.value("info").toString(), QString("fixes"));
    }
    QVERIFY(fw.otaGetFirmwareInfo(m_dir.filePath("missing.bin")).isEmpty());
}

void TestFirmwareUpload::refusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("result");
    QTest::newRow("missing") << "missing" << int(FirmwareUpload::OtaNoFile);
    QTest::newRow("shorter than its header") << "tiny" << int(FirmwareUpload::OtaMalformed);
    QTest::newRow("four header fields") << "fields" << int(FirmwareUpload::OtaMalformed);
    QTest::newRow("empty image") << "empty" << int(FirmwareUpload::OtaMalformed);
    QTest::newRow("image past the end") << "truncated" << int(FirmwareUpload::OtaTruncated);
    QTest::newRow("needs a newer machine") << "newer" << int(FirmwareUpload::OtaTooNew);
    QTest::newRow("machine not identified") << "unknown" << int(FirmwareUpload::OtaUnknownMachine);
}

void TestFirmwareUpload::refusedBeforeAnythingIsSent()
{
    QFETCH(QString, kind);
    QFETCH(int, result);
    SerialControl link;
    // Without this step the link knows no machine version, and even a well-formed file must be
    // refused.
    if (kind != "unknown")
        connectAs(link, "SN1;V1.5.0;K5");
    FirmwareUpload fw(&link);
    QString path;
    if (kind == "missing") {
        path = m_dir.filePath("missing.bin");
    } else if (kind == "tiny") {
        path = m_dir.filePath("tiny.bin");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("abc");
    } else if (kind == "fields") {
        path = writeFile("V1.0;V2;x;y", QByteArray(100, 'i'));
    } else if (kind == "empty") {
        path = writeFile("V1.0;V2;x", QByteArray());
    } else if (kind == "truncated") {
        // Declares 17001 image bytes but holds 12001. The 16 bytes of cipher fill behind them do
        // not make up the difference.
        path = writeFile("V1.0;V2;x", QByteArray(12001, 'i'), 5000);
    } else if (kind == "newer") {
        // The machine has V1.5.0. Compared as numbers 10 is above 5, so it is too old for this
        // file; compared as text, "1.10" would sort before "1.5" and the file would pass.
        path = writeFile("V1.10.0;V2;x", QByteArray(100, 'i'));
    } else {
        path = writeFile("V1.0;V2;x", QByteArray(100, 'i'));
    }
    QCOMPARE(fw.otaExecute(path), result);
    // Each refusal must come before the first block is queued, or the machine would be left with
    // part of an image.
    QCOMPARE(link.getCurWaitSendData(), 0);
}

// Blocks are counted from 0. 5000 bytes fit into block 0, 10000 fill blocks 0 and 1 with no empty
// one behind, and 12001 need block 2 as well.
void TestFirmwareUpload::queuesBlocks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("lastBlock");
    QTest::newRow("12001") << 12001 << 2;
    QTest::newRow("10000") << 10000 << 1;
    QTest::newRow("5000") << 5000 << 0;
}

void TestFirmwareUpload::queuesBlocks()
{
    QFETCH(int, size);
    QFETCH(int, lastBlock);
    SerialControl link;
    connectAs(link, "SN1;V1.5.0;K5");
    FirmwareUpload fw(&link);
    QByteArray image(size, '\0');
    // The pattern repeats every 251 bytes, out of step with the blocks: byte 0 is 0 but byte 5000
    // is 231. Blocks swapped or sent twice would therefore show in the comparison.
    for (int i = 0; i < size; ++i)
        image[i] = char(i % 251);
    QCOMPARE(fw.otaExecute(writeFile("V1.2;V1.6;x", image)), int(FirmwareUpload::OtaQueued));
    QCOMPARE(fw.otaLastBlock(), lastBlock);
    QByteArray sent;
    // Each command carries four bytes before its piece of the image and one after it, hence the
    // start at 4 and the size less 5.
    for (const QByteArray& c : waiting(link))
        sent += c.mid(4, c.size() - 5);
    QCOMPARE(sent, image); // the fill bytes of the cipher are not sent
}

// Of blocks 0..2, two acknowledgements reach block 1, which is halfway, like the machine's own 50.
// An image of one block has last block 0, so a share reckoned as block by last block would divide
// by zero.
void TestFirmwareUpload::progress_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("ackedBlocks");
    QTest::addColumn<int>("machine");
    QTest::addColumn<int>("progress");
    QTest::newRow("nothing acknowledged") << 12001 << 0 << 0 << 0;
    QTest::newRow("block 1 of 0..2, machine 50") << 12001 << 2 << 50 << 50;
    QTest::newRow("all blocks, machine 100") << 12001 << 3 << 100 << 100;
    QTest::newRow("one block, not acknowledged") << 4000 << 0 << 0 << 0;
    QTest::newRow("one block, machine 100") << 4000 << 1 << 100 << 100;
}

void TestFirmwareUpload::progress()
{
    QFETCH(int, size);
    QFETCH(int, ackedBlocks);
    QFETCH(int, machine);
    QFETCH(int, progress);
    SerialControl link;
    connectAs(link, "SN1;V1.5.0;K5");
    FirmwareUpload fw(&link);
    QCOMPARE(fw.getOtaProgress(), 0);
    QCOMPARE(link.getCurWaitSendData(), 0); // nothing queued before an upload
    QCOMPARE(fw.otaExecute(writeFile("V1.2;V1.6;x", QByteArray(size, 'i'))), int(FirmwareUpload::OtaQueued));
    // A block has to be sent before its acknowledgement is fed, since the reply answers the
    // command last sent.
    for (int i = 0; i < ackedBlocks; ++i) {
        link.sendCmdListData();
        feed(link, LinkCodec::bytes({0x47, 1}));
    }
    // Drops the blocks not yet sent; otherwise the next send would take one of them instead of the
    // progress request.
    link.clearSendBuffer();
    link.getParamData(SerialControl::PARAM_OTA_PROGRESS);
    link.sendCmdListData();
    // The machine's percentage is the last of four bytes, so 50 arrives as 0, 0, 0, 50.
    feed(link, LinkCodec::bytes({0x11, 13, 0, 0, 0, machine}));
    QCOMPARE(fw.getOtaProgress(), progress);
}

// Parts are compared as numbers from the left, and the first difference decides: 2.0.1 is older
// than 2.1 because 0 is below 1, whatever follows. A leading V may be of either case or absent.
void TestFirmwareUpload::versionOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("equal") << "V1.2.3" << "v1.2.3" << 0;
    QTest::newRow("numeric, not text") << "V1.10" << "V1.9" << 1;
    QTest::newRow("missing part is 0") << "1.2" << "1.2.0" << 0;
    QTest::newRow("older") << "2.0.1" << "2.1" << -1;
}

void TestFirmwareUpload::versionOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(FirmwareUpload::compareVersions(a, b), order);
}

QTEST_MAIN(TestFirmwareUpload)
#include "tst_firmwareupload.moc"
