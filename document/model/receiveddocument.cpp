/*
 * Turns a received byte array into document bytes in three steps: check the stated length, inflate
 * within the bound, and let BwfReader parse the result. The output is emptied first and filled
 * only after all steps succeed, so a failure leaves it empty.
 */
#include "receiveddocument.h"

#include <QtEndian>

#include <zlib.h>

#include "document/model/bwfreader.h"

namespace {

constexpr int kLengthBytes = 4;  // big-endian uncompressed length
constexpr int kChunk = 256 * 1024;

ReceivedDocument::Result fail(ReceivedDocument::Result result, const QString& reason, QString* why)
{
    // The caller may pass no string when only the result matters.
    if (why)
        *why = reason;
    return result;
}

} // namespace

ReceivedDocument::Result ReceivedDocument::unpack(const QByteArray& data, QByteArray& document, QString* why)
{
    document.clear();
    if (data.size() <= kLengthBytes)
        return fail(NotCompressed, QStringLiteral("%1 bytes, no compressed data").arg(data.size()), why);
    const quint32 stated = qFromBigEndian<quint32>(data.constData());
    if (qint64(stated) > kMaxBytes)
        return fail(TooLarge, QStringLiteral("states %1 bytes unpacked").arg(stated), why);

    // The stated length is not trusted: the stream is inflated in chunks and
    // stopped as soon as it passes the bound.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return fail(NotCompressed, QStringLiteral("zlib did not start"), why);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData() + kLengthBytes));
    zs.avail_in = uInt(data.size() - kLengthBytes);
    QByteArray out;
    // The conversion to int cannot overflow, as the stated length was checked against the 64 MiB
    // bound.
    out.reserve(int(stated));
    int status = Z_OK;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    char* chunk = buffer.data();
    while (status == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = kChunk;
        status = inflate(&zs, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const int produced = kChunk - int(zs.avail_out);
        // Checked before appending, so the output never passes the bound: 67,000,000 bytes plus a
        // full chunk of 262,144 is 67,262,144, above 67,108,864, and is refused.
        if (out.size() + qint64(produced) > kMaxBytes) {
            inflateEnd(&zs);
            return fail(TooLarge, QStringLiteral("more than %1 bytes unpacked").arg(kMaxBytes), why);
        }
        out.append(chunk, produced);
        // No input left and no output made: the stream is cut short.
        if (status == Z_OK && produced == 0 && zs.avail_in == 0) {
            // Makes the logged code name the cut-off stream instead of Z_OK.
            status = Z_BUF_ERROR;
            break;
        }
    }
    inflateEnd(&zs);
    if (status != Z_STREAM_END || out.isEmpty())
        return fail(NotCompressed, QStringLiteral("not a complete zlib stream (%1)").arg(status), why);

    // Parsed only as a test; the caller gets the raw bytes.
    BwfContent content;
    QString reason;
    if (!BwfReader::read(out, content, &reason))
        return fail(NotDocument, reason, why);
    document = out;
    if (why)
        why->clear();
    return Unpacked;
}
