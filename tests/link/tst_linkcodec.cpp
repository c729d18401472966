/*
 * Pins down the bytes of the link frames: both checksums, frame lengths, the keys for each
 * direction and variant, and the way a stream of read chunks is cut back into frames. Qt Test runs
 * each slot whose name ends in _data first and then calls its partner once per row, so column
 * names and types must match the QFETCH lines. The codec is called through static functions. Keys
 * can also come from the stored settings, and one test changes those inside a test folder. The
 * reassembler tests build their input with the codec itself, so a codec fault shows up there as
 * well.
 */
#include <QtTest>

#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "common/testapp.h"
#include "link/linkcodec.h"
#include "link/linkids.h"
#include "link/linkreassembler.h"

class TestLinkCodec : public QObject
{
    Q_OBJECT
private slots:
    void crc16Check_data();
    void crc16Check();
    void crc7Check();
    void frameLength_data();
    void frameLength();
    void crcCoversTrailer();
    void networkKeyPatch_data();
    void networkKeyPatch();
    void keysFromSettings();
    void roundTrip_data();
    void roundTrip();
    void reassembler_data();
    void reassembler();
    void reassemblerStallsNotOnNoise();
};

void TestLinkCodec::crc16Check_data()
{
    // Qt Test checks the type of each streamed value against its column. The literals below are
    // int, so the column is int too and the narrowing to 16 bits happens in the test.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("crc");
    // 5015 bytes is the size of a command frame that carries a full 5004-byte payload. The fill
    // repeats only after 256 bytes because char keeps the low eight bits, for example 7 * 37 = 259
    // becomes 3.
    QByteArray block(5015, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 37);
    QTest::newRow("check value") << QByteArray("123456789") << 0x29B1;
    // With no input the result is the start value, so this row fixes the initial register at
    // 0xFFFF.
    QTest::newRow("empty") << QByteArray() << 0xFFFF;
    QTest::newRow("43 bytes") << QByteArray("The quick brown fox jumps over the lazy dog") << 0x8FDD;
    QTest::newRow("a full frame's length") << block << 0xF13C;
}

void TestLinkCodec::crc16Check()
{
    QFETCH(QByteArray, data);
    QFETCH(int, crc);
    QCOMPARE(LinkCodec::crc16(data), quint16(crc));
}

// The running value is passed in and returned, with no final step applied to it. That is what lets
// a caller continue over data held in pieces.
void TestLinkCodec::crc7Check()
{
    const QByteArray s("123456789");
    QCOMPARE(LinkCodec::crc7Update(0, reinterpret_cast<const uchar*>(s.constData()), uint(s.size())), uchar(0x75));
    // Continuing over two halves gives the same as one pass.
    uchar c = LinkCodec::crc7Update(0, reinterpret_cast<const uchar*>(s.constData()), 4);
    // Starts from the value left by the first 4 bytes and takes the remaining 5 of the 9.
    c = LinkCodec::crc7Update(c, reinterpret_cast<const uchar*>(s.constData()) + 4, 5);
    QCOMPARE(c, uchar(0x75));
}

// A command frame is 7 bytes plus the payload padded up to a multiple of 16. Padding is added even
// when the payload already fits: 15 bytes become 16 and give 23, while 16 become 32 and give 39.
void TestLinkCodec::frameLength_data()
{
    QTest::addColumn<int>("payloadSize");
    QTest::addColumn<int>("frameSize");
    QTest::newRow("empty") << 0 << 23;
    QTest::newRow("15") << 15 << 23;
    QTest::newRow("16 gets a whole padding block") << 16 << 39;
    // 5004 bytes pad to 5008, and 7 more make 5015, which is 0x1397.
    QTest::newRow("full data block") << 5004 << 0x1397;
}

void TestLinkCodec::frameLength()
{
    QFETCH(int, payloadSize);
    QFETCH(int, frameSize);
    const QByteArray frame = LinkCodec::buildCommandFrame(LinkCodec::SerialVariant, QString(),
                                                          QByteArray(payloadSize, char(0x5A)));
    QCOMPARE(frame.size(), frameSize);
    QCOMPARE(uchar(frame.at(0)), uchar(0xA1));
    // The length field is big-endian and counts the whole frame, start byte and checksum included.
    // For a 39-byte frame the two bytes are 00 27.
    QCOMPARE((uchar(frame.at(1)) << 8) | uchar(frame.at(2)), frameSize);
    // The fixed trailer 66 88 sits between the enciphered block and the two checksum bytes. In a
    // 23-byte frame that is positions 19 and 20, with the checksum at 21 and 22.
    QCOMPARE(uchar(frame.at(frameSize - 4)), uchar(0x66));
    QCOMPARE(uchar(frame.at(frameSize - 3)), uchar(0x88));
    QVERIFY(LinkCodec::isValidCommandFrame(frame));

    const QByteArray reply = LinkCodec::buildReplyFrame(LinkCodec::SerialVariant, QString(),
                                                        QByteArray(payloadSize, char(0x5A)));
    // Reply frames are 2 bytes shorter for the same payload, so the smallest one is 21 bytes.
    QCOMPARE(reply.size(), frameSize - 2);
    QVERIFY(LinkCodec::isValidReplyFrame(reply));
}

void TestLinkCodec::crcCoversTrailer()
{
    QByteArray frame = LinkCodec::buildCommandFrame(LinkCodec::SerialVariant, QString(), QByteArray("\x11\x04", 2));
    // The checksum is stored high byte first and covers everything before itself.
    const quint16 crc = quint16((uchar(frame.at(frame.size() - 2)) << 8) | uchar(frame.at(frame.size() - 1)));
    QCOMPARE(crc, LinkCodec::crc16(frame.left(frame.size() - 2)));
    // Changes the second trailer byte from 0x88 to 0x89. A single flipped bit always alters a CRC,
    // so the inequality below proves that the trailer lies inside the checked range.
    frame[frame.size() - 3] = char(0x89);
    QVERIFY(LinkCodec::crc16(frame.left(frame.size() - 2)) != crc);
    QVERIFY(!LinkCodec::isValidCommandFrame(frame));
}

// A network name longer than 12 characters replaces five bytes of the key. The last 12 characters
// are taken, and the first ten of those are read as five hex pairs.
void TestLinkCodec::networkKeyPatch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("cmdBytes");   // values at 2, 4, 7, 11, 14
    QTest::addColumn<QByteArray>("replyBytes"); // values at 1, 3, 7, 8, 12
    QTest::addColumn<bool>("patched");
    // Exactly 12 characters is still too short, so the key stays unpatched. Qt Test turns the
    // plain literal into the QString that the column asks for.
    QTest::newRow("12 characters") << "A1B2C3D4E5F6" << QByteArray() << QByteArray() << false;
    QTest::newRow("13 characters") << "XA1B2C3D4E5F6" << QByteArray::fromHex("A1B2C3D4E5")
                                   << QByteArray::fromHex("A1B2C3D4E5") << true;
    // The last 12 characters are 0102030405FF. The pairs 01 to 05 are used and the closing FF is
    // ignored.
    QTest::newRow("only the last 12 count") << "KV-LASER-0102030405FF" << QByteArray::fromHex("0102030405")
                                            << QByteArray::fromHex("0102030405") << true;
    // The last 12 characters are zz1122334455. The pair zz cannot be read and counts as 00, and
    // the pairs after it keep their places.
    QTest::newRow("not hex gives 0") << "LASER-zz1122334455" << QByteArray::fromHex("0011223344")
                                     << QByteArray::fromHex("0011223344") << true;
}

void TestLinkCodec::networkKeyPatch()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, cmdBytes);
    QFETCH(QByteArray, replyBytes);
    QFETCH(bool, patched);
    const QByteArray cmdPattern = LinkCodec::key(LinkCodec::ToMachine, LinkCodec::SerialVariant, name);
    const QByteArray replyPattern = LinkCodec::key(LinkCodec::FromMachine, LinkCodec::SerialVariant, name);
    // The serial key does not depend on the name, so every row must give the same two patterns.
    QCOMPARE(cmdPattern, QByteArray::fromHex("21E930F64A661AD25C3CD74351F7E9E0"));
    QCOMPARE(replyPattern, QByteArray::fromHex("DEB96B56AA2AEC069456C1D477705671"));
    const QByteArray cmd = LinkCodec::key(LinkCodec::ToMachine, LinkCodec::NetworkVariant, name);
    const QByteArray reply = LinkCodec::key(LinkCodec::FromMachine, LinkCodec::NetworkVariant, name);
    if (!patched) {
        QCOMPARE(cmd, cmdPattern);
        QCOMPARE(reply, replyPattern);
        return;
    }
    QByteArray expectCmd = cmdPattern;
    QByteArray expectReply = replyPattern;
    // The two directions put the same five name bytes at different positions. Both ends have to
    // agree on these tables, or network frames can no longer be deciphered.
    const int cmdPos[5] = {2, 4, 7, 11, 14};
    const int replyPos[5] = {1, 3, 7, 8, 12};
    for (int i = 0; i < 5; ++i) {
        expectCmd[cmdPos[i]] = cmdBytes.at(i);
        expectReply[replyPos[i]] = replyBytes.at(i);
    }
    QCOMPARE(cmd, expectCmd);
    QCOMPARE(reply, expectReply);
}

// The key is looked up on each call: the second lookup must already see the changed setting, so
// keeping the first result would break this test.
void TestLinkCodec::keysFromSettings()
{
    TestAppFolder folder;
    ParamManage pm;
    pm.setParamPath(folder.path());
    const QByteArray custom = QByteArray::fromHex("00112233445566778899AABBCCDDEEFF");
    // The setting holds the 16 key bytes as 32 hex digits.
    pm.setParam(QLatin1String(LinkKeys::kCmdKey), QString::fromLatin1(custom.toHex()));
    QCOMPARE(LinkCodec::key(LinkCodec::ToMachine, LinkCodec::SerialVariant, QString()), custom);
    // A malformed setting falls back to the default rather than a short key.
    pm.setParam(QLatin1String(LinkKeys::kCmdKey), QStringLiteral("00112233"));
    QCOMPARE(LinkCodec::key(LinkCodec::ToMachine, LinkCodec::SerialVariant, QString()),
             QByteArray::fromHex("21E930F64A661AD25C3CD74351F7E9E0"));
}

void TestLinkCodec::roundTrip_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("name");
    QTest::newRow("serial") << int(LinkCodec::SerialVariant) << "ttyUSB0";
    QTest::newRow("network long name") << int(LinkCodec::NetworkVariant) << "KV-LASER-A1B2C3D4E5F6";
}

void TestLinkCodec::roundTrip()
{
    QFETCH(int, variant);
    QFETCH(QString, name);
    const auto v = LinkCodec::Variant(variant);
    // The explicit length of 18 is two leading bytes plus 16 characters. It pads to 32, so the
    // round trip crosses a block boundary.
    const QByteArray payload("\x10\x03hello lens block", 18);
    const QByteArray cmd = LinkCodec::buildCommandFrame(v, name, payload);
    const QByteArray plain = LinkCodec::commandPayload(v, name, cmd);
    // commandPayload hands back the deciphered block with its padding still on, and the caller has
    // to strip it.
    QCOMPARE(plain.size() % 16, 0);
    QCOMPARE(LinkCodec::stripPkcs7(plain), payload);

    const QByteArray reply = LinkCodec::buildReplyFrame(v, name, payload);
    const QByteArray replyPlain = LinkCodec::replyPayload(v, name, reply);
    QVERIFY(replyPlain.startsWith(payload)); // padding kept
    QCOMPARE(replyPlain.size(), 32);
    // The two directions use different keys.
    QVERIFY(LinkCodec::replyPayload(v, name, cmd).isNull());
    // Bytes 3 up to size - 4 are the enciphered part: 3 bytes of header in front and 4 bytes of
    // trailer and checksum behind, so 39 - 7 leaves 32.
    QVERIFY(LinkCodec::decipher(LinkCodec::FromMachine, v, name, cmd.mid(3, cmd.size() - 7)) != plain);
}

namespace {
// Builds a reply with the serial key, where the name plays no part and can stay empty.
QByteArray reply(const QByteArray& payload)
{
    return LinkCodec::buildReplyFrame(LinkCodec::SerialVariant, QString(), payload);
}
} // namespace

// Each row lists the chunks as they are read and the frames that must come out, in order. The
// frames a and b are 21 bytes each, since both payloads pad to one 16-byte block.
void TestLinkCodec::reassembler_data()
{
    const QByteArray a = reply(QByteArray("\x47\x01", 2));
    const QByteArray b = reply(QByteArray("\x11\x04\x00\x00\x00\x02", 6));
    const QByteArray big = reply(QByteArray(5004, char(0x33)));
    QByteArray corrupt = a;
    // Flips one bit inside the enciphered part. Start byte and length stay plausible, so only the
    // checksum can reject the frame.
    corrupt[5] = char(corrupt.at(5) ^ 0x40);
    QByteArray badLen = a;
    badLen[1] = 0;
    badLen[2] = 4; // a length below the smallest frame never completes

    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::newRow("two frames in one read") << QList<QByteArray>{a + b} << QList<QByteArray>{a, b};
    // The cuts fall after the start byte and after the length field, then inside the enciphered
    // block: 1, 2, 10 and 8 bytes. A frame must not depend on how the reads happen to divide it.
    QTest::newRow("split in pieces") << QList<QByteArray>{b.left(1), b.mid(1, 2), b.mid(3, 10), b.mid(13)}
                                     << QList<QByteArray>{b};
    QTest::newRow("big frame split") << QList<QByteArray>{big.left(1000), big.mid(1000, 3000), big.mid(4000)}
                                     << QList<QByteArray>{big};
    QTest::newRow("noise before the start byte") << QList<QByteArray>{QByteArray("\x01\x02\x03", 3) + a}
                                                 << QList<QByteArray>{a};
    QTest::newRow("corrupt frame then a good one") << QList<QByteArray>{corrupt + b} << QList<QByteArray>{b};
    // Only the 3-byte header of the bad frame is sent. It has to be dropped without swallowing the
    // good frame right behind it.
    QTest::newRow("length below the minimum") << QList<QByteArray>{badLen.left(3) + b}
                                              << QList<QByteArray>{b};
    // The length bytes FF F0 claim 65520 bytes. Waiting for that many would block the link for
    // good.
    QTest::newRow("length above the maximum") << QList<QByteArray>{QByteArray("\xB1\xFF\xF0", 3) + a}
                                              << QList<QByteArray>{a};
    // Two bytes short of a whole frame, so nothing may be handed out yet.
    QTest::newRow("19 bytes parse nothing") << QList<QByteArray>{a.left(19)} << QList<QByteArray>{};
    QTest::newRow("command start byte ignored") << QList<QByteArray>{
        LinkCodec::buildCommandFrame(LinkCodec::SerialVariant, QString(), "x") + a} << QList<QByteArray>{a};
}

void TestLinkCodec::reassembler()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, frames);
    LinkReassembler r(LinkIds::kReplyStart);
    QList<QByteArray> got;
    for (const QByteArray& c : chunks) {
        r.append(c);
        QByteArray f;
        // One read can complete several frames, so the reassembler is drained after every chunk.
        while (r.next(f))
            got << f;
    }
    QCOMPARE(got, frames);
}

void TestLinkCodec::reassemblerStallsNotOnNoise()
{
    // A start byte whose plausible length reaches far beyond what will come
    // must not hold back the frames behind it.
    const QByteArray a = reply(QByteArray("\x47\x01", 2));
    QByteArray noise("\xB1\x10\x05", 3); // 4101 bytes: plausible, never completed
    LinkReassembler r(LinkIds::kReplyStart);
    r.append(noise + a);
    QByteArray f;
    QVERIFY(r.next(f));
    QCOMPARE(f, a);
    // Nothing is left over, so the 3 noise bytes were discarded along with the frame that was
    // taken out.
    QCOMPARE(r.buffered(), 0);
}

// Supplies main(). The class uses Q_OBJECT inside a .cpp file, so the generated moc file has to be
// included after the class, as the next line does.
QTEST_MAIN(TestLinkCodec)
#include "tst_linkcodec.moc"
