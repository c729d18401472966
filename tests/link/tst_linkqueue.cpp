/*
 * Exercises the send queue with no device attached. Tests queue commands, step the pump by hand
 * with sendCmdListData or let the event loop run it, and feed in encoded replies. They then look
 * at the head of the ring: its bytes, its send count and whether it was answered. One rule runs
 * through many cases: a single command is on the wire at a time, and the next reply belongs to it.
 * The later tests cover events and files from the machine, the state signals, and connection
 * attempts that fail.
 */
#include <QtTest>

#include <QCryptographicHash>

#include "link/linkcodec.h"
#include "link/serialcontrol.h"

// The queue, pump and reply dispatch of SerialControl without a transport:
// sends are counted by the pump (a closed port drops the frame) and replies
// are fed in as frames the machine would send.
class TestLinkQueue : public QObject
{
    Q_OBJECT
private slots:
    void emptyQueueSendsNothing();
    void getParamDedup_data();
    void getParamDedup();
    void queueFullRefuses();
    void insertAtHeadWraps();
    void otaChunks_data();
    void otaChunks();
    void reportAnswersOnlyItsRequest_data();
    void reportAnswersOnlyItsRequest();
    void ackRefusedResendsAtOnce();
    void busyRestartsAllowance();
    void insertWaitsForTheAnswerOnTheWire();
    void clearedCommandKeepsItsAnswer();
    void answeredReportSendsTheNext();
    void withdrawTakesOnlyWhatItPicks();
    void skipSetPassedOver();
    void waitByLength_data();
    void waitByLength();
    void faultEvent_data();
    void faultEvent();
    void filePackets_data();
    void filePackets();
    void filePacketBounds();
    void dataToInt_data();
    void dataToInt();
    void sendPosFromAcceptedBlocks();
    void stateSignals_data();
    void stateSignals();
    void connectAttemptNeverBlocks();
    void serialOpenFailureReportedOnce();
};

namespace {

// Goes in as a complete frame, so framing, checksum and deciphering are passed on the way to the
// dispatch.
void feed(SerialControl& link, const QByteArray& payload)
{
    link.dataAnalysis(LinkCodec::buildReplyFrame(LinkCodec::SerialVariant, QString(), payload));
}

// Returns a copy of the slot, so it has to be called again after every step that may change the
// queue.
SerialControl::sendCmdInfo head(SerialControl& link)
{
    return link.slotAt(link.readIndex());
}

// Builds one file packet: 49 and 33, then a 16-bit sequence number, a 16-bit data length, the data
// and an MD5 digest. The digest covers everything after the first two bytes except itself.
QByteArray filePacket(int seq, const QByteArray& data, bool goodDigest = true)
{
    // Each int is cut to its low byte, so a sequence of 0xFFFF comes out as FF FF without masking.
    QByteArray body = LinkCodec::bytes({seq >> 8, seq, data.size() >> 8, data.size()}) + data;
    QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Md5);
    // One flipped bit is enough to make the digest wrong while the packet keeps its length.
    if (!goodDigest)
        digest[0] = char(digest.at(0) ^ 1);
    return LinkCodec::bytes({0x49, 33}) + body + digest;
}

// The commands waiting in the ring, head first.
QList<QByteArray> waiting(SerialControl& link)
{
    QList<QByteArray> out;
    const int n = link.getCurWaitSendData();
    for (int i = 0; i < n; ++i)
        out << link.slotAt(link.readIndex() + i).cmd;
    return out;
}

} // namespace

void TestLinkQueue::emptyQueueSendsNothing()
{
    SerialControl link;
    QSignalSpy written(&link, &SerialControl::frameWritten);
    link.sendCmdListData();
    QCOMPARE(link.getCurWaitSendData(), 0);
    QCOMPARE(written.count(), 0);
}

// Equal requests are only looked for once five commands are waiting. Before that they pile up: the
// fifth equal request is still accepted although slots 1 to 3 already hold the same one.
void TestLinkQueue::getParamDedup_data()
{
    QTest::addColumn<QList<int>>("queued"); // requests made first, from slot 0 on
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("waiting");       // commands waiting after the request
    const int status = SerialControl::PARAM_STATUS;
    const int lens = SerialControl::PARAM_LENS;
    QTest::newRow("five alike, the sixth dropped") << QList<int>{status, status, status, status, status} << status << 5;
    // The sixth equal request is dropped, leaving 5. A different request is then added and makes
    // 6.
    QTest::newRow("a sixth alike dropped, another added") << QList<int>{status, status, status, status, status, status} << lens
                                               << 6;
    // The search never looks at slot 0: the same request there alone is no
    // reason to drop this one.
    QTest::newRow("alike in slot 0 alone") << QList<int>{lens, status, status, status, status} << lens << 6;
}

void TestLinkQueue::getParamDedup()
{
    QFETCH(QList<int>, queued);
    QFETCH(int, asked);
    QFETCH(int, waiting);
    SerialControl link;
    for (int param : queued)
        link.getParamData(uchar(param));
    // In every row at most five of the first requests may be kept, so the sixth one in the second
    // row must already be missing here.
    QCOMPARE(link.getCurWaitSendData(), qMin(int(queued.size()), 5));
    link.getParamData(uchar(asked));
    QCOMPARE(link.getCurWaitSendData(), waiting);
}

void TestLinkQueue::queueFullRefuses()
{
    SerialControl link;
    QSignalSpy errors(&link, &SerialControl::devErrorChanged);
    // Equal commands added directly are not filtered, unlike those from getParamData, so one
    // command is enough to fill the ring.
    const QByteArray cmd = LinkCodec::bytes({0x12, 1});
    for (int i = 0; i < SerialControl::kRingSize; ++i)
        QVERIFY(link.addSendCmdData(cmd));
    QCOMPARE(errors.count(), 0);
    // A full ring refuses: the oldest waiting command (a data block, say) stays.
    const QByteArray oldest = head(link).cmd;
    QVERIFY(!link.setParamData(SerialControl::PARAM_MARK_DATA, QByteArray(5002, 'x')));
    QVERIFY(!link.insertControlCmd(SerialControl::CONTROL_PAUSE_MARK));
    QCOMPARE(link.getCurWaitSendData(), SerialControl::kRingSize);
    QCOMPARE(head(link).cmd, oldest);
    // One error for each refused call and none while filling, so all kRingSize slots can be used
    // and none is kept free.
    QCOMPARE(errors.count(), 2);
    QCOMPARE(errors.at(0).at(0).toInt(), 2);
    QCOMPARE(errors.at(0).at(1).toInt(), 2);
}

void TestLinkQueue::insertAtHeadWraps()
{
    SerialControl link;
    link.getParamData(SerialControl::PARAM_STATUS);
    link.insertControlCmd(SerialControl::CONTROL_PAUSE_MARK);
    // The read index was 0, and inserting in front of it steps back to the last slot. Nothing had
    // been sent yet, so the pause may take the head itself.
    QCOMPARE(link.readIndex(), SerialControl::kRingSize - 1);
    QCOMPARE(waiting(link), (QList<QByteArray>{LinkCodec::bytes({0x12, 6}), LinkCodec::bytes({0x11, 4})}));
}

// An image is cut into chunks of 5000 bytes, and the return value is the index of the last chunk.
// An exact multiple gets no empty chunk at the end: 10000 bytes give two chunks and 1.
void TestLinkQueue::otaChunks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("last");
    QTest::addColumn<QList<int>>("chunkData");
    QTest::newRow("12001") << 12001 << 2 << QList<int>{5000, 5000, 2001};
    QTest::newRow("10000") << 10000 << 1 << QList<int>{5000, 5000};
    QTest::newRow("5000") << 5000 << 0 << QList<int>{5000};
    // Nothing is queued here, yet the result is 0 just as for a single chunk, so the return value
    // alone does not tell the two apart.
    QTest::newRow("empty") << 0 << 0 << QList<int>{};
}

void TestLinkQueue::otaChunks()
{
    QFETCH(int, size);
    QFETCH(int, last);
    QFETCH(QList<int>, chunkData);
    SerialControl link;
    // The fill makes wrong offsets visible. Byte 5000 is 35000 mod 256 = 184, while byte 0 is 0,
    // so a chunk taken from the wrong place does not match.
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char(i * 7);
    QCOMPARE(link.ota(image), last);
    const QList<QByteArray> cmds = waiting(link);
    QCOMPARE(cmds.size(), chunkData.size());
    for (int i = 0; i < cmds.size(); ++i) {
        const QByteArray& c = cmds.at(i);
        QCOMPARE(c.left(4), LinkCodec::bytes({0x10, 12, i >> 8, i}));
        // 4 bytes of header with the chunk index high byte first, then the data and one closing
        // FF. A full chunk is 5005 bytes.
        QCOMPARE(c.size(), 4 + chunkData.at(i) + 1);
        QCOMPARE(c.mid(4, chunkData.at(i)), image.mid(i * 5000, chunkData.at(i)));
        QCOMPARE(uchar(c.back()), uchar(0xFF));
    }
}

// The first byte of a reply decides what it can answer. A report (11) answers only a request for
// the same block, an event (49) answers nothing, and an acknowledgement (47) answers whatever is
// on the wire.
void TestLinkQueue::reportAnswersOnlyItsRequest_data()
{
    QTest::addColumn<QByteArray>("headCmd");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("answered");
    const QByteArray report4 = LinkCodec::bytes({0x11, 4, 0, 0, 0, 1});
    QTest::newRow("its report") << LinkCodec::bytes({0x11, 4}) << report4 << true;
    QTest::newRow("another block's report") << LinkCodec::bytes({0x11, 3}) << report4 << false;
    QTest::newRow("report for a data block") << LinkCodec::bytes({0x10, 1, 0, 0}) + QByteArray(5000, 'x') << report4
                                             << false;
    QTest::newRow("event never answers") << LinkCodec::bytes({0x11, 4}) << LinkCodec::bytes({0x49, 4, 0, 0, 0, 1})
                                         << false;
    QTest::newRow("ack answers any") << LinkCodec::bytes({0x10, 1, 0, 0}) + QByteArray(5000, 'x')
                                     << LinkCodec::bytes({0x47, 1}) << true;
}

void TestLinkQueue::reportAnswersOnlyItsRequest()
{
    QFETCH(QByteArray, headCmd);
    QFETCH(QByteArray, reply);
    QFETCH(bool, answered);
    SerialControl link;
    link.addSendCmdData(headCmd);
    // A second command behind the head, so that moving on can be told from staying.
    link.addSendCmdData(LinkCodec::bytes({0x11, 8}));
    // A reply before the head was ever sent changes nothing.
    feed(link, reply);
    QCOMPARE(head(link).answered, 0);
    // From here on the head is on the wire, and the same reply now counts.
    link.sendCmdListData();
    feed(link, reply);
    link.sendCmdListData();
    if (answered) {
        // Answered and passed: the next command is the head now (the first
        // answer also connects, which empties the queue).
        QVERIFY(head(link).cmd != headCmd);
    } else {
        QCOMPARE(head(link).cmd, headCmd);
        QCOMPARE(head(link).answered, 0);
    }
}

// 47 with 0 is a refusal. The command is written again while the reply is being handled, without
// waiting for its timeout, so the send count is 2 straight after the feed.
void TestLinkQueue::ackRefusedResendsAtOnce()
{
    SerialControl link;
    link.getParamData(SerialControl::PARAM_LENS);
    link.sendCmdListData();
    QCOMPARE(head(link).sendCount, uchar(1));
    feed(link, LinkCodec::bytes({0x47, 0}));
    QCOMPARE(head(link).sendCount, uchar(2));
    // A refusal does not count as a working connection.
    QCOMPARE(link.getStatus(), 0);
}

void TestLinkQueue::busyRestartsAllowance()
{
    SerialControl link;
    link.getParamData(SerialControl::PARAM_LENS);
    link.sendCmdListData();
    feed(link, LinkCodec::bytes({0x47, 0}));
    feed(link, LinkCodec::bytes({0x47, 0}));
    QCOMPARE(head(link).sendCount, uchar(3));
    // A busy reply (4A) makes the count start over: it drops from 3 to 1, so time spent busy does
    // not use up the command's attempts.
    feed(link, LinkCodec::bytes({0x4A, 0}));
    QCOMPARE(head(link).sendCount, uchar(1));
}

// An answer names no command: whatever arrives belongs to the command on the
// wire, so a pause inserted meanwhile waits behind it, and a refusal still
// has the block sent again.
void TestLinkQueue::insertWaitsForTheAnswerOnTheWire()
{
    SerialControl link;
    const QByteArray block5 = LinkCodec::bytes({0x10, 1, 0, 5}) + QByteArray(5000, 'x');
    const QByteArray block6 = LinkCodec::bytes({0x10, 1, 0, 6}) + QByteArray(5000, 'y');
    const QByteArray pause = LinkCodec::bytes({0x12, SerialControl::CONTROL_PAUSE_MARK});
    link.addSendCmdData(block5);
    link.addSendCmdData(block6);
    link.sendCmdListData();
    QCOMPARE(head(link).sendCount, uchar(1));
    link.insertControlCmd(SerialControl::CONTROL_PAUSE_MARK);
    // Compare insertAtHeadWraps, where nothing was on the wire and the inserted command became the
    // head. Here it goes in behind the command that was already sent.
    QCOMPARE(waiting(link), (QList<QByteArray>{block5, pause, block6}));
    // Another pump step before the wait is over must change nothing: block 5 is not repeated, and
    // the pause is not sent past it.
    link.sendCmdListData();
    QCOMPARE(head(link).cmd, block5);
    QCOMPARE(head(link).sendCount, uchar(1));
    QCOMPARE(link.slotAt(link.readIndex() + 1).sendCount, uchar(0));
    // "Send again" is block 5's: it goes out again, the pause still waits.
    feed(link, LinkCodec::bytes({0x47, 0}));
    QCOMPARE(head(link).cmd, block5);
    QCOMPARE(head(link).sendCount, uchar(2));
    // Accepted: the pause goes out right after.
    feed(link, LinkCodec::bytes({0x47, 1}));
    QCOMPARE(head(link).cmd, pause);
    QCOMPARE(head(link).sendCount, uchar(1));
    QCOMPARE(waiting(link), (QList<QByteArray>{pause, block6}));
}

// A command emptied out of the queue while on the wire still owns its answer:
// the stop queued after it goes out when that answer is in, and it is the
// stop's own answer that completes the stop.
void TestLinkQueue::clearedCommandKeepsItsAnswer()
{
    SerialControl link;
    const QByteArray stop = LinkCodec::bytes({0x12, SerialControl::CONTROL_STOP_MARK});
    link.addSendCmdData(LinkCodec::bytes({0x10, 1, 0, 5}) + QByteArray(5000, 'x'));
    link.addSendCmdData(LinkCodec::bytes({0x10, 1, 0, 6}) + QByteArray(5000, 'y'));
    link.sendCmdListData();
    // Empties the ring while the first block is still unanswered. The link must remember that an
    // answer is due although the slot is gone.
    link.clearSendBuffer();
    QCOMPARE(link.getCurWaitSendData(), 0);
    link.setControlCmd(SerialControl::CONTROL_STOP_MARK);
    // The stop is at the head but has to hold back, as its send count of 0 shows. If it went out
    // now, the block's answer would be taken for its own.
    link.sendCmdListData();
    QCOMPARE(head(link).cmd, stop);
    QCOMPARE(head(link).sendCount, uchar(0));
    // This refusal belongs to the cleared block, which no longer exists and is not repeated. It
    // only frees the wire, so the stop goes out once. A count of 2 would mean the refusal had been
    // charged to the stop.
    feed(link, LinkCodec::bytes({0x47, 0}));
    QCOMPARE(head(link).cmd, stop);
    QCOMPARE(head(link).sendCount, uchar(1));
    QCOMPARE(head(link).answered, 0);
    feed(link, LinkCodec::bytes({0x47, 1}));
    QCOMPARE(link.getCurWaitSendData(), 0);
}

// A report that answers its request frees the link as an acknowledgement
// does: the next command is written at once, not at the next pump tick.
void TestLinkQueue::answeredReportSendsTheNext()
{
    SerialControl link;
    link.getParamData(SerialControl::PARAM_MARK_PROGRESS);
    link.addSendCmdData(LinkCodec::bytes({0x10, 1, 0, 7}) + QByteArray(5000, 'x'));
    link.sendCmdListData();
    feed(link, LinkCodec::bytes({0x11, 4, 0, 0, 0, 1})); // another block's report
    QCOMPARE(head(link).cmd, LinkCodec::bytes({0x11, SerialControl::PARAM_MARK_PROGRESS}));
    feed(link, LinkCodec::bytes({0x11, SerialControl::PARAM_MARK_PROGRESS, 0, 0, 0, 1}));
    // 4 bytes of header and 5000 of data identify the block as the new head. There was no pump
    // call in between, so the report itself sent it.
    QCOMPARE(head(link).cmd.size(), 5004);
    QCOMPARE(head(link).sendCount, uchar(1));
}

// Withdrawn: the picked commands queued since the count was taken, except
// the one on the wire. The rest keep their order, and the freed room takes
// the next command right behind them.
void TestLinkQueue::withdrawTakesOnlyWhatItPicks()
{
    SerialControl link;
    const auto block = [](int index) { return LinkCodec::bytes({0x10, 1, 0, index}) + QByteArray(5000, 'x'); };
    const QByteArray read = LinkCodec::bytes({0x11, SerialControl::PARAM_LENS});
    const QByteArray stop = LinkCodec::bytes({0x12, SerialControl::CONTROL_STOP_MARK});
    const QByteArray start = LinkCodec::bytes({0x12, SerialControl::CONTROL_START_MARK, 0});
    link.addSendCmdData(block(0));
    link.addSendCmdData(block(1));
    link.sendCmdListData();
    // Two commands have been queued, so taking 2 off gives the count from before block 0. The
    // first block is then in range and can only be spared because it is on the wire.
    const quint64 since = link.queuedCount() - 2;
    link.addSendCmdData(read);
    const quint64 later = link.queuedCount();
    link.addSendCmdData(block(2));
    link.setControlCmd(SerialControl::CONTROL_STOP_MARK);
    link.addSendCmdData(start);
    // Picks data blocks and the start command but not reads or the stop, so both the count and the
    // filter are put to the test.
    const auto jobKinds = [](const QByteArray& cmd) { return cmd.at(0) == 0x10 || cmd == LinkCodec::bytes({0x12, 0, 0}); };

    // Block 2 and the start were queued after this count and are picked. The stop is just as new
    // but is not picked, and block 1 is too old.
    QCOMPARE(link.withdrawQueued(later, jobKinds), 2);
    QCOMPARE(waiting(link), (QList<QByteArray>{block(0), block(1), read, stop}));
    // With the earlier count, blocks 0 and 1 are both picked, but block 0 is on the wire and
    // stays. Commands must keep their place in the count through the first withdrawal.
    QCOMPARE(link.withdrawQueued(since, jobKinds), 1);
    QCOMPARE(waiting(link), (QList<QByteArray>{block(0), read, stop}));
    QCOMPARE(head(link).sendCount, uchar(1));
    // The slot behind the last waiting command has been emptied, so no withdrawn command remains
    // there to be sent by mistake.
    QCOMPARE(link.slotAt(link.readIndex() + 3).cmd, QByteArray());
    link.getParamData(SerialControl::PARAM_LASER);
    QCOMPARE(waiting(link).last(), LinkCodec::bytes({0x11, SerialControl::PARAM_LASER}));
    QCOMPARE(link.getCurWaitSendData(), 4);
}

// Some requests may go unanswered without holding up the queue. They are dropped after a wait and
// the next command follows. No pump call is made after the first, so the link's own timer does the
// work.
void TestLinkQueue::skipSetPassedOver()
{
    SerialControl link;
    link.getParamData(SerialControl::PARAM_XYZ);
    link.getParamData(SerialControl::PARAM_LENS);
    link.sendCmdListData();
    // Well inside the wait, so the request must still be at the head and not be dropped early.
    QTest::qWait(600);
    QCOMPARE(head(link).cmd, LinkCodec::bytes({0x11, 24}));
    QTRY_COMPARE_WITH_TIMEOUT(head(link).cmd, LinkCodec::bytes({0x11, 3}), 1500);
    // Passed over and the next one sent in the same step.
    QCOMPARE(head(link).sendCount, uchar(1));
    QCOMPARE(link.getCurWaitSendData(), 1);
}

// The time before a resend depends on the length of the command, which is the data plus 2 bytes.
// Up to 5000 bytes the wait is 1000 ms, and the 5004 bytes of a full data block get 2000 ms.
void TestLinkQueue::waitByLength_data()
{
    QTest::addColumn<int>("dataBytes");
    QTest::addColumn<int>("waitMs");
    QTest::newRow("5004-byte command") << 5002 << 2000;
    QTest::newRow("5000-byte command") << 4998 << 1000;
}

void TestLinkQueue::waitByLength()
{
    QFETCH(int, dataBytes);
    QFETCH(int, waitMs);
    SerialControl link;
    link.setParamData(SerialControl::PARAM_MARK_DATA, QByteArray(dataBytes, 'x'));
    link.sendCmdListData();
    // The send time is taken before waiting, because the resend overwrites it in the same slot.
    const qint64 first = head(link).sendTime;
    QTRY_COMPARE_WITH_TIMEOUT(head(link).sendCount, uchar(2), waitMs + 500);
    const qint64 gap = head(link).sendTime - first;
    // The lower bound catches a resend that comes too early. The 200 ms above it leave room for
    // the pump's tick and a slow test machine.
    QVERIFY2(gap > waitMs && gap < waitMs + 200, qPrintable(QString::number(gap)));
}

void TestLinkQueue::faultEvent_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("fault");
    QTest::newRow("6") << LinkCodec::bytes({0, 0, 0, 6}) << 6;
    // The fault number is the last byte read as signed. The four bytes taken as one number would
    // give 255 instead.
    QTest::newRow("FF is -1") << LinkCodec::bytes({0, 0, 0, 0xFF}) << -1;
}

void TestLinkQueue::faultEvent()
{
    QFETCH(QByteArray, data);
    QFETCH(int, fault);
    SerialControl link;
    QSignalSpy errors(&link, &SerialControl::devErrorChanged);
    feed(link, LinkCodec::bytes({0x49, 22}) + data);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), 1);
    QCOMPARE(errors.at(0).at(1).toInt(), fault);
    // The four raw bytes are kept as they came, next to the decoded number in the signal.
    QCOMPARE(link.readParamData(SerialControl::PARAM_ERROR), data);
}

// A file arrives as packets numbered from 0, and 0xFFFF closes it. Only the packet that comes next
// in order is added to the file.
void TestLinkQueue::filePackets_data()
{
    QTest::addColumn<QList<int>>("sequence");
    QTest::addColumn<QByteArray>("file"); // empty: no file handed over
    QTest::newRow("in order") << QList<int>{0, 1, 2, 0xFFFF} << QByteArray("p0p1p2");
    // Packet 2 arrives when 1 is due and is left out, and the end still hands over what was
    // collected.
    QTest::newRow("gap drops the packet") << QList<int>{0, 2, 0xFFFF} << QByteArray("p0");
    QTest::newRow("end without start") << QList<int>{0xFFFF} << QByteArray();
    // A new packet 0 throws away what was collected so far, so a transfer that starts again does
    // not contain old data.
    QTest::newRow("packet 0 restarts") << QList<int>{0, 1, 0, 0xFFFF} << QByteArray("p0");
}

void TestLinkQueue::filePackets()
{
    QFETCH(QList<int>, sequence);
    QFETCH(QByteArray, file);
    SerialControl link;
    QSignalSpy files(&link, &SerialControl::receiveParamFile);
    // The closing packet carries no data. The others carry their own number as text, so the
    // collected file shows which packets went in.
    for (int seq : sequence)
        feed(link, filePacket(seq, seq == 0xFFFF ? QByteArray() : "p" + QByteArray::number(seq)));
    QCOMPARE(files.count(), file.isEmpty() ? 0 : 1);
    if (!file.isEmpty())
        QCOMPARE(files.at(0).at(0).toByteArray(), file);
    // Every packet with a good digest is acknowledged with its sequence.
    const QList<QByteArray> acks = waiting(link);
    // The acknowledgement confirms that a packet arrived intact, not that it was used: the one
    // left out after a gap gets the same reply as the others.
    QCOMPARE(acks.size(), sequence.size());
    for (int i = 0; i < sequence.size(); ++i)
        QCOMPARE(acks.at(i), LinkCodec::bytes({0x10, 34, 1, sequence.at(i) >> 8, sequence.at(i)}));
}

void TestLinkQueue::filePacketBounds()
{
    SerialControl link;
    QSignalSpy files(&link, &SerialControl::receiveParamFile);
    // Bad digest: acknowledged with 0, nothing kept.
    feed(link, filePacket(0, "abc", false));
    // A length field far beyond the packet must not be read past its end.
    feed(link, LinkCodec::bytes({0x49, 33, 0, 0, 0xFF, 0xF0}) + QByteArray(20, 'z'));
    // The closing packet is itself valid and is acknowledged with 1. No file comes out, because
    // neither earlier packet was allowed to start one.
    feed(link, filePacket(0xFFFF, QByteArray()));
    QCOMPARE(files.count(), 0);
    QCOMPARE(waiting(link), (QList<QByteArray>{LinkCodec::bytes({0x10, 34, 0}), LinkCodec::bytes({0x10, 34, 0}),
                                               LinkCodec::bytes({0x10, 34, 1, 0xFF, 0xFF})}));
}

// Up to four bytes are read big-endian from the left, and missing ones count as zero on the right.
// A short field is therefore scaled up: 12 alone gives 0x12000000, not 0x12.
void TestLinkQueue::dataToInt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("value");
    QTest::newRow("none") << QByteArray() << 0;
    QTest::newRow("one") << LinkCodec::bytes({0x12}) << 0x12000000;
    QTest::newRow("two, left-aligned") << LinkCodec::bytes({0x12, 0x34}) << 0x12340000;
    QTest::newRow("four") << LinkCodec::bytes({0xFF, 0xFF, 0xFE, 0x0C}) << -500;
    // Only the first four bytes count: 00 00 01 02 is 258, and the 9 is ignored.
    QTest::newRow("five use four") << LinkCodec::bytes({0, 0, 1, 2, 9}) << 0x0102;
}

void TestLinkQueue::dataToInt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, value);
    QCOMPARE(SerialControl::dataToInt(bytes), value);
}

// The send position is the index of the last block the machine accepted, not of the last one
// written. A block that was merely sent must not move it.
void TestLinkQueue::sendPosFromAcceptedBlocks()
{
    SerialControl link;
    link.getParamData(SerialControl::PARAM_LENS);
    link.sendCmdListData();
    feed(link, LinkCodec::bytes({0x47, 1})); // connected; a hardware request is in flight
    // Answers the hardware request, which frees the wire. Otherwise the block below would have to
    // wait behind it.
    feed(link, LinkCodec::bytes({0x11, 11}) + "1;2;3");
    link.clearSendBuffer();
    // The first two data bytes are the block index, here 7. It is what getSendPos reports once the
    // block is accepted.
    link.setParamData(SerialControl::PARAM_MARK_DATA, LinkCodec::bytes({0, 7}) + QByteArray(5000, 'x'));
    link.sendCmdListData();
    feed(link, LinkCodec::bytes({0x47, 0}));
    QVERIFY(!link.hasSendPos());
    feed(link, LinkCodec::bytes({0x47, 1}));
    QVERIFY(link.hasSendPos());
    QCOMPARE(link.getSendPos(), 7);
    // The block was sent twice but accepted once, and only the acceptance adds an entry.
    QCOMPARE(link.commniTimeList().size(), 1);
}

// Each row names an action on a link that is down, the status values it may emit and whether the
// link then keeps trying to reconnect.
void TestLinkQueue::stateSignals_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("emitted");
    QTest::addColumn<bool>("reconnecting");
    QTest::newRow("setCommniType while down") << "type" << QList<int>{} << false;
    // A disconnect reports status 0 even if the link was already down.
    QTest::newRow("disconnectDev while down") << "disconnect" << QList<int>{0} << false;
    QTest::newRow("setCurDev without an address") << "noAddress" << QList<int>{} << false;
    QTest::newRow("setAutoConnect while down") << "auto" << QList<int>{} << true;
    QTest::newRow("serial port that does not open") << "badPort" << QList<int>{} << true;
    // Differs from the row above only in the disconnect before it. After that, a failed open must
    // not bring back the automatic reconnection.
    QTest::newRow("bad port after the user disconnected") << "badPortUser" << QList<int>{0} << false;
}

void TestLinkQueue::stateSignals()
{
    QFETCH(QString, action);
    QFETCH(QList<int>, emitted);
    QFETCH(bool, reconnecting);
    SerialControl link;
    QSignalSpy status(&link, &SerialControl::statusChanged);
    if (action == "type") {
        link.setCommniType(SerialControl::COMMNI_TCP);
    } else if (action == "disconnect") {
        link.disconnectDev();
    } else if (action == "noAddress") {
        // The name is kept even without an address, but no connection attempt follows.
        link.setCurDev(QStringLiteral("/nonexistent/tty"), QString());
        QCOMPARE(link.getCurDevName(), QString("/nonexistent/tty"));
    } else if (action == "auto") {
        link.setAutoConnect(true);
    } else if (action == "badPort") {
        QVERIFY(!link.initSerialDev(QStringLiteral("/nonexistent/tty"), 921600));
    } else if (action == "badPortUser") {
        link.disconnectDev();
        QVERIFY(!link.initSerialDev(QStringLiteral("/nonexistent/tty"), 921600));
    }
    QCOMPARE(link.getStatus(), 0);
    QList<int> got;
    // The signal carries a char, which is taken out as such and widened so that it compares as a
    // number.
    for (const QList<QVariant>& args : status)
        got << int(args.at(0).value<char>());
    QCOMPARE(got, emitted);
    QCOMPARE(link.isReconnectActive(), reconnecting);
}

void TestLinkQueue::connectAttemptNeverBlocks()
{
    SerialControl link;
    QSignalSpy connecting(&link, &SerialControl::connectingChanged);
    // The type is set before the device, because setCurDev starts connecting at once with the type
    // in force.
    link.setCommniType(SerialControl::COMMNI_TCP);
    QElapsedTimer clock;
    clock.start();
    // No route to it inside the test's network namespace; elsewhere it
    // does not answer. Either way the call returns at once.
    link.setCurDev(QStringLiteral("nobody"), QStringLiteral("10.255.255.1"));
    // The limit is far below the connection wait, so an attempt made inside the call would exceed
    // it. The signal with true must also have been emitted by the time the call returns.
    QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!connecting.isEmpty());
    QCOMPARE(connecting.first().first().toBool(), true);
    // The second signal ends the attempt, either on an early failure or when kConnectWaitMs runs
    // out. The extra 1500 ms are tolerance.
    QTRY_COMPARE_WITH_TIMEOUT(connecting.count(), 2, 1500 + SerialControl::kConnectWaitMs);
    QCOMPARE(connecting.last().first().toBool(), false);
    QVERIFY(!link.isConnecting());
    QCOMPARE(link.getStatus(), 0);
}

void TestLinkQueue::serialOpenFailureReportedOnce()
{
    SerialControl link;
    QSignalSpy errors(&link, &SerialControl::devErrorChanged);
    link.setCommniType(SerialControl::COMMNI_SERIAL);
    link.setCurDev(QStringLiteral("/nonexistent/ttyBeam"), QStringLiteral("921600"));
    // The error is there as soon as setCurDev returns, with no event loop in between: opening a
    // serial port fails on the spot, unlike a network attempt.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), int(DevFault::Program));
    QCOMPARE(errors.at(0).at(1).toInt(), int(DevFault::SerialOpenFailed));
    // The quiet retries of the reconnection say nothing more.
    QVERIFY(link.isReconnectActive());
    // Long enough for at least one retry, so an error repeated by the retry would be counted
    // below.
    QTest::qWait(SerialControl::kReconnectMs + 300);
    QCOMPARE(errors.count(), 1);
}

// Supplies main() with an application object, which the timers behind qWait, the QTRY macros and
// the pump depend on.
QTEST_MAIN(TestLinkQueue)
#include "tst_linkqueue.moc"
