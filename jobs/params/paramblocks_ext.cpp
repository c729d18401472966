/*
 * Packs and unpacks two byte formats: a chain of typed records, each behind a 12-byte header, and
 * the fixed set of device marking parameters. Writers and readers agree purely by byte position,
 * so a layout change has to be made on both sides. The readers take a map with the raw reply under
 * "value" and check its length and marker bytes before using the contents.
 */
#include "jobs/params/paramblocks.h"

#include <cmath>

#include "link/bigendian.h"

namespace {

constexpr char ExtMagic[] = "magi";
constexpr int ExtHeaderSize = 12;
constexpr uchar DevMarkWritten = 0x55; // the machine holds a written set
constexpr int DevMarkReportSize = 37;

} // namespace

// The header is four magic bytes, the type, a zero byte, the length and four zero bytes. A
// 300-byte payload (0x012C) has its length sent as 2C 01.
QByteArray ParamBlocks::extDataRecord(uchar type, const QByteArray& payload)
{
    QByteArray out(ExtMagic, 4);
    out.append(char(type));
    out.append('\0');
    // The one little-endian number among the blocks.
    const quint16 len = quint16(payload.size());
    out.append(char(len & 0xFF));
    out.append(char(len >> 8));
    out.append(QByteArray(4, '\0'));
    out.append(payload);
    return out;
}

// Records read before a bad magic or a length running past the end are kept. A type that occurs
// twice keeps its last payload, and a tail shorter than a header is ignored.
QMap<uchar, QByteArray> ParamBlocks::analyseExtData(const QVariantMap& rawMap)
{
    QMap<uchar, QByteArray> records;
    const QByteArray value = rawMap.value(QStringLiteral("value")).toByteArray();
    if (value.size() < ExtHeaderSize)
        return records;
    int p = 0;
    do {
        const QByteArray header = value.mid(p, ExtHeaderSize);
        p += ExtHeaderSize;
        if (!header.startsWith(ExtMagic))
            break;
        const int len = uchar(header.at(6)) | (uchar(header.at(7)) << 8);
        if (value.size() - p < len)
            break;
        records.insert(uchar(header.at(4)), value.mid(p, len));
        p += len;
    } while (value.size() - p > ExtHeaderSize - 1);
    return records;
}

// Nine big-endian 32-bit numbers, 36 bytes; a missing key goes out as 0. A freq of 20.5 is sent as
// 20500.
QByteArray ParamBlocks::devMarkParamBlock(const QVariantMap& param)
{
    QByteArray out;
    // kHz and ns travel in thousandths, from a single-precision value.
    auto milli = [&](const char* key) {
        return quint32(qint32(std::trunc(double(param.value(QString::fromLatin1(key)).toFloat() * 1000.0f))));
    };
    out.append(BigEndian::be32(milli("freq")));
    out.append(BigEndian::be32(milli("pulseWidth")));
    for (const char* key : {"jumpSpeed", "laserOnDelay", "laserOffDelay", "jumpDelay", "polygonDelay", "markEndDelay",
                            "maxMarkSpeed"})
        out.append(BigEndian::be32(quint32(param.value(QString::fromLatin1(key)).toInt())));
    return out;
}

// The keys are preset to 0 or false, so a caller finds them whatever the reply. bReadFlag without
// bWriteFlag means a reply came but held no written set. The 37 bytes are the marker plus the 36
// that devMarkParamBlock builds, in the same order.
QVariantMap ParamBlocks::decodeDevMarkParam(const QVariantMap& rawMap)
{
    QVariantMap map;
    static const char* const ints[7] = {"jumpSpeed", "laserOnDelay", "laserOffDelay", "jumpDelay",
                                        "polygonDelay", "markEndDelay", "maxMarkSpeed"};
    map.insert(QStringLiteral("bReadFlag"), false);
    map.insert(QStringLiteral("bWriteFlag"), false);
    map.insert(QStringLiteral("freq"), 0);
    map.insert(QStringLiteral("pulseWidth"), 0);
    for (const char* key : ints)
        map.insert(QString::fromLatin1(key), 0);
    if (!rawMap.value(QStringLiteral("bReadFlag")).toBool() || !rawMap.contains(QStringLiteral("value")))
        return map;
    map.insert(QStringLiteral("bReadFlag"), true);
    const QByteArray v = rawMap.value(QStringLiteral("value")).toByteArray();
    if (v.size() < DevMarkReportSize || uchar(v.at(0)) != DevMarkWritten)
        return map;
    map.insert(QStringLiteral("bWriteFlag"), true);
    map.insert(QStringLiteral("freq"), float(qint32(rawValue(v.mid(1, 4))) / 1000.0));
    map.insert(QStringLiteral("pulseWidth"), float(qint32(rawValue(v.mid(5, 4))) / 1000.0));
    for (int i = 0; i < 7; ++i)
        map.insert(QString::fromLatin1(ints[i]), qint32(rawValue(v.mid(9 + 4 * i, 4))));
    return map;
}
