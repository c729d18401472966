// Framing + cipher + CRC of one full mark-data block (a 5004-byte payload),
// both directions. Target: under 50 us per command frame.
#include <QByteArray>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

#include "link/linkcodec.h"
#include "link/linkreassembler.h"

#include "benchverdict.h"

int main()
{
    QByteArray payload(5004, '\0');
    // 37 is odd, so any 256 bytes in a row hold every byte value once: 0, 37, 74, up to 222, then
    // 3 (259 - 256).
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 37);
    const int rounds = 4000;
    const QString name = QStringLiteral("KV-LASER-0A1B2C3D4E5F");

    // Warm up the tables and caches.
    QByteArray frame;
    for (int i = 0; i < 100; ++i)
        frame = LinkCodec::buildCommandFrame(LinkCodec::NetworkVariant, name, payload);

    QElapsedTimer t;
    t.start();
    // Sums the size or checksum of every result and is printed at the end, so the timed calls have
    // a use and cannot be dropped as dead code.
    qint64 bytes = 0;
    for (int i = 0; i < rounds; ++i) {
        frame = LinkCodec::buildCommandFrame(LinkCodec::NetworkVariant, name, payload);
        bytes += frame.size();
    }
    // Nanoseconds to microseconds, then per frame: 0.2 s for the 4000 rounds would be exactly the
    // 50 us limit.
    const double encodeUs = t.nsecsElapsed() / 1000.0 / rounds;

    // Where the time goes.
    t.restart();
    for (int i = 0; i < rounds; ++i)
        bytes += LinkCodec::encipher(LinkCodec::ToMachine, LinkCodec::NetworkVariant, name, payload).size();
    const double cipherUs = t.nsecsElapsed() / 1000.0 / rounds;
    t.restart();
    // Runs over the last finished frame, not the bare payload, so the length is that of a command
    // on the wire.
    for (int i = 0; i < rounds; ++i)
        bytes += LinkCodec::crc16(frame);
    const double crcUs = t.nsecsElapsed() / 1000.0 / rounds;

    // Built once, outside the timing, so the figure below is of the receiving side alone. The
    // variant and name must match those given to replyPayload.
    const QByteArray reply = LinkCodec::buildReplyFrame(LinkCodec::NetworkVariant, name, payload);
    t.restart();
    for (int i = 0; i < rounds; ++i) {
        // A new reassembler each round starts with no bytes left over; making it is part of the
        // time.
        LinkReassembler r(0xB1);
        r.append(reply);
        QByteArray f;
        r.next(f);
        bytes += LinkCodec::replyPayload(LinkCodec::NetworkVariant, name, f).size();
    }
    const double decodeUs = t.nsecsElapsed() / 1000.0 / rounds;

    std::printf("command frame (5004-byte payload -> %d bytes): %.1f us\n", frame.size(), encodeUs);
    std::printf("  of which cipher %.1f us, CRC %.1f us\n", cipherUs, crcUs);
    std::printf("reply frame reassembled, checked, deciphered: %.1f us\n", decodeUs);
    std::printf("(%lld bytes)\n", static_cast<long long>(bytes));
    BenchVerdict verdict;
    // Only the whole command frame is judged; the cipher, CRC and reply figures are printed for
    // information.
    verdict.below("command frame, 5004-byte payload", encodeUs, 50, "us");
    return verdict.exitCode();
}
