/*
 * Builds marking jobs from 5-byte records and feeds them to the simulated machine through
 * SimTestClient. The builders return plain byte arrays, so a job is made by joining them. The two
 * stream functions cut it into blocks of 5000 bytes, prefix each with a 16-bit index and wait for
 * its answer before going on.
 */
#include "machinesim_jobs.h"

#include <cmath>

#include "common/machinesim_client.h"
#include "link/linkids.h"

namespace SimJobs {

QByteArray record(int opcode, int high, int low)
{
    // One opcode byte, then two 16-bit operands, high byte first: record(1, 30000, 35000) gives 01
    // 75 30 88 B8.
    QByteArray r(5, 0);
    r[0] = char(opcode);
    r[1] = char(high >> 8);
    r[2] = char(high);
    r[3] = char(low >> 8);
    r[4] = char(low);
    return r;
}

// Negative values keep their two's complement bits: -2 is sent as the halves FFFF and FFFE.
QByteArray value(int opcode, qint32 v) { return record(opcode, (v >> 16) & 0xFFFF, v & 0xFFFF); }

QByteArray end() { return record(255, 0, 0); }

QByteArray pen(double markSpeedMm, double powerPercent, int fieldMm)
{
    // Speeds go out in virtual units per second, 655.35 to the millimetre on a 100 mm field, and
    // power in tenths of a percent, so 50 % is sent as 500.
    const double perMm = 65535.0 / fieldMm;
    return value(5, qint32(markSpeedMm * perMm)) + value(7, qint32(4000 * perMm)) + value(4, qint32(powerPercent * 10))
           + value(8, 100) + value(9, 100) + value(10, 200) + value(12, 100);
}

QByteArray outline(const QVector<QPointF>& points)
{
    QByteArray out;
    if (points.isEmpty())
        return out;
    out += record(2, int(points.first().x()), int(points.first().y()));
    for (int i = 1; i < points.size(); ++i)
        out += record(1, int(points.at(i).x()), int(points.at(i).y()));
    out += record(1, int(points.first().x()), int(points.first().y()));
    return out;
}

QByteArray filler(int n)
{
    if (n <= 0)
        return QByteArray();
    QByteArray out = pen(1000, 50);
    static const int corners[4][2] = {{30000, 30000}, {35000, 30000}, {35000, 35000}, {30000, 35000}};
    int i = 0;
    while (out.size() / 5 < n - 1)
        out += record(i == 0 ? 2 : 1, corners[i % 4][0], corners[i % 4][1]), ++i;
    // The pen part alone has seven records. For n = 10 the loop adds a jump and a mark before the
    // end record; for n = 3 this cut keeps only two pen records.
    out = out.left((n - 1) * 5);
    return out + end();
}

StreamResult stream(SimTestClient& client, const QByteArray& records, quint8 mode,
                    const std::function<void(int)>& afterBlock)
{
    StreamResult result;
    const int n = records.size() / 5;
    // Up to 3999 records this block number is never reached as a full block: 2500 records give 3,
    // but the third block is short and leaves the loop first. From 4000 on the start follows block
    // 4.
    const int sendPos = n <= 3999 ? n / 1000 + 1 : 4;
    const QByteArray start = SimTestClient::control(LinkIds::CONTROL_START_MARK, QByteArray(1, char(mode)));
    auto ackOk = [&](const QByteArray& reply) {
        // A wrong answer only clears the flag; the job is still sent to its end.
        if (!reply.startsWith(QByteArray::fromHex("4701")))
            result.ok = false;
    };
    bool started = false;
    int b = 0;
    for (int off = 0; off < records.size(); off += 5000) {
        const QByteArray chunk = records.mid(off, 5000);
        ackOk(client.request(SimTestClient::setParam(LinkIds::PARAM_MARK_DATA, SimTestClient::u16(quint16(b)) + chunk)));
        ++b;
        if (afterBlock)
            afterBlock(b);
        if (chunk.size() < 5000)
            break;
        if (b == sendPos) {
            ackOk(client.request(start));
            client.request(SimTestClient::getParam(LinkIds::PARAM_MARK_PROGRESS));
            client.request(SimTestClient::getParam(LinkIds::PARAM_STATUS));
            started = true;
            result.startAfterBlocks = b;
        }
        if (started && b % 20 == 0)
            client.request(SimTestClient::getParam(LinkIds::PARAM_MARK_PROGRESS));
    }
    result.dataBlocks = b;
    // The end block takes the index after the last data block and carries a single record of five
    // FF bytes.
    ackOk(client.request(SimTestClient::setParam(LinkIds::PARAM_MARK_DATA,
                                                 SimTestClient::u16(quint16(b)) + QByteArray(5, char(0xFF)))));
    if (!started)
        ackOk(client.request(start));
    return result;
}

bool streamPreview(SimTestClient& client, const QByteArray& records, bool start)
{
    bool ok = true;
    bool started = false;
    int b = 0;
    const QByteArray startCmd = SimTestClient::control(LinkIds::CONTROL_START_PREVIEW, QByteArray(1, 0));
    for (int off = 0; off < records.size(); off += 5000) {
        const QByteArray reply = client.request(
            SimTestClient::setParam(LinkIds::PARAM_PREVIEW_DATA, SimTestClient::u16(quint16(b)) + records.mid(off, 5000)));
        ok = ok && reply.startsWith(QByteArray::fromHex("4701"));
        ++b;
        // A preview of fewer than two blocks gets its start after the loop. The answer to the
        // start command does not affect the result.
        if (b == 2 && start) {
            client.request(startCmd);
            started = true;
        }
    }
    if (start && !started)
        client.request(startCmd);
    return ok;
}

} // namespace SimJobs
