/*
 * Builds, checks and opens the frames of the link. Outgoing payloads are enciphered first, then
 * wrapped with start byte and length and closed by a CRC; incoming frames must pass the layout and
 * CRC tests before they are deciphered. Keys and IVs come from the settings through pattern on
 * each call, and the CRC table, built on first use, is the only state kept here.
 */
#include "linkcodec.h"

#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "app/services/settingstable.h"
#include "link/linkids.h"
#include "link/qaesencryption.h"

namespace {

// Slicing-by-8 tables: t[k][b] is the CRC contribution of byte b followed
// by k zero bytes, so eight bytes are folded per step.
struct Crc16Table
{
    quint16 t[8][256];
    Crc16Table()
    {
        for (int i = 0; i < 256; ++i) {
            quint16 c = quint16(i << 8);
            for (int b = 0; b < 8; ++b)
                c = (c & 0x8000) ? quint16((c << 1) ^ 0x1021) : quint16(c << 1);
            t[0][i] = c;
        }
        // Each row pushes the row before through one more zero byte: t[0][1] is 0x1021, so t[1][1]
        // is 0x2100 ^ t[0][0x10] = 0x2100 ^ 0x1231 = 0x3331. The rows must be filled in rising
        // order.
        for (int k = 1; k < 8; ++k) {
            for (int i = 0; i < 256; ++i)
                t[k][i] = quint16((t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 8]);
        }
    }
};

const Crc16Table& crcTable()
{
    // Built once, on the first call; C++ makes that initialisation thread-safe, and the table is
    // only read afterwards.
    static const Crc16Table table;
    return table;
}

// Byte positions of the key that the network variant patches, per direction.
constexpr int kCmdPatchPos[5] = {2, 4, 7, 11, 14};
constexpr int kReplyPatchPos[5] = {1, 3, 7, 8, 12};

QByteArray fromHexPattern(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() != LinkCodec::kKeyLen * 2)
        return QByteArray();
    // QByteArray::fromHex silently skips characters it does not know, so a typing error would give
    // a short key. The empty result makes pattern take the default instead.
    for (const QChar c : t) {
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return QByteArray();
    }
    return QByteArray::fromHex(t.toLatin1());
}

} // namespace

QByteArray LinkCodec::bytes(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(int(values.size()));
    for (int v : values)
        out.append(char(v & 0xFF));
    return out;
}

quint16 LinkCodec::crc16(const uchar* data, quint16 len)
{
    const auto& t = crcTable().t;
    quint16 crc = 0xFFFF;
    int i = 0;
    for (; i + 8 <= len; i += 8) {
        const uchar* p = data + i;
        // The running CRC is 16 bits wide, so it mixes into the first two bytes only. Row 7 serves
        // the byte with seven more behind it, row 0 the last one.
        crc = quint16(t[7][(crc >> 8) ^ p[0]] ^ t[6][(crc & 0xFF) ^ p[1]] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]]
                      ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
    }
    // Takes the bytes left over: the 21 checked bytes of a smallest command frame are two groups
    // of eight and five single steps.
    for (; i < len; ++i)
        crc = quint16((crc << 8) ^ t[0][((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

quint16 LinkCodec::crc16(const QByteArray& data)
{
    return crc16(reinterpret_cast<const uchar*>(data.constData()), quint16(data.size()));
}

// A result passed back in as crc continues the sum, so data split over several calls gives the
// same value as one call. From crc 0 the bytes 40 00 00 00 00 give 0x4A.
uchar LinkCodec::crc7Update(uchar crc, const uchar* data, uint len)
{
    // Kept left-aligned in 8 bits: poly 0x09 << 1.
    uint c = uint(crc & 0x7F) << 1;
    for (uint i = 0; i < len; ++i) {
        c ^= data[i];
        for (int b = 0; b < 8; ++b)
            c = (c & 0x80) ? ((c << 1) ^ 0x12) : (c << 1);
        c &= 0xFF;
    }
    return uchar((c >> 1) & 0x7F);
}

QByteArray LinkCodec::pattern(const char* settingKey)
{
    if (ParamManage* pm = ParamManage::getParamManage()) {
        const QByteArray fromSetting = fromHexPattern(pm->readParam(QLatin1String(settingKey)).toString());
        if (!fromSetting.isEmpty())
            return fromSetting;
    }
    return QByteArray::fromHex(SettingsTable::fallback(settingKey).toString().toLatin1());
}

QString LinkCodec::textSetting(const char* settingKey)
{
    if (ParamManage* pm = ParamManage::getParamManage()) {
        const QString v = pm->readParam(QLatin1String(settingKey)).toString();
        if (!v.isEmpty())
            return v;
    }
    return SettingsTable::fallback(settingKey).toString();
}

int LinkCodec::intSetting(const char* settingKey)
{
    if (ParamManage* pm = ParamManage::getParamManage()) {
        bool ok = false;
        const int v = pm->readParam(QLatin1String(settingKey)).toInt(&ok);
        // Zero counts as not set, so it also yields the default.
        if (ok && v > 0)
            return v;
    }
    return SettingsTable::fallback(settingKey).toInt();
}

QByteArray LinkCodec::key(Direction dir, Variant variant, const QString& devName)
{
    QByteArray k = dir == ToMachine ? pattern(LinkKeys::kCmdKey)
                                    : pattern(LinkKeys::kReplyKey);
    if (variant == NetworkVariant && devName.size() > 12) {
        const QString tail = devName.right(12);
        const int* pos = dir == ToMachine ? kCmdPatchPos : kReplyPatchPos;
        // Only ten of the twelve characters are used: a tail of 0123456789AB puts 01 23 45 67 89
        // into bytes 2, 4, 7, 11 and 14 of the command key. A pair that does not parse as hex
        // writes a zero byte instead of keeping the pattern's byte, and both ends must do the same
        // or their keys differ.
        for (int i = 0; i < 5; ++i) {
            bool ok = false;
            const uint v = tail.mid(i * 2, 2).toUInt(&ok, 16);
            k[pos[i]] = char(ok ? (v & 0xFF) : 0);
        }
    }
    return k;
}

QByteArray LinkCodec::iv(Direction dir)
{
    return dir == ToMachine ? pattern(LinkKeys::kCmdIv)
                            : pattern(LinkKeys::kReplyIv);
}

QByteArray LinkCodec::firmwareKey()
{
    return pattern(LinkKeys::kFirmwareKey);
}

QByteArray LinkCodec::firmwareIv()
{
    return pattern(LinkKeys::kFirmwareIv);
}

QByteArray LinkCodec::encipher(Direction dir, Variant variant, const QString& devName, const QByteArray& payload)
{
    return QAESEncryption::Crypt(QAESEncryption::Aes128, QAESEncryption::Cbc, payload, key(dir, variant, devName),
                                 iv(dir), QAESEncryption::Pkcs7Pad);
}

QByteArray LinkCodec::decipher(Direction dir, Variant variant, const QString& devName, const QByteArray& cipher)
{
    return QAESEncryption::Decrypt(QAESEncryption::Aes128, QAESEncryption::Cbc, cipher,
                                   key(dir, variant, devName), iv(dir), QAESEncryption::Pkcs7Pad);
}

QByteArray LinkCodec::stripPkcs7(const QByteArray& text)
{
    if (text.isEmpty() || text.size() % 16 != 0)
        return text;
    // The last byte tells how many padding bytes there are, and each of them must hold that count.
    // A block ending in 03 03 03 loses three bytes, one ending in 02 03 03 comes back whole, and
    // sixteen bytes of 0x10 leave an empty array.
    const int d = uchar(text.back());
    if (d < 1 || d > 16)
        return text;
    for (int i = text.size() - d; i < text.size(); ++i) {
        if (uchar(text.at(i)) != d)
            return text;
    }
    return text.left(text.size() - d);
}

QByteArray LinkCodec::buildFrame(uchar start, bool trailer, const QByteArray& cipher)
{
    // Start byte, length and CRC take five bytes, the trailer two more: one cipher block makes a
    // command frame of 23 bytes with the length field 00 17.
    const int len = cipher.size() + (trailer ? 7 : 5);
    QByteArray frame;
    frame.reserve(len);
    frame.append(char(start));
    frame.append(char((len >> 8) & 0xFF)); // whole-frame length, big-endian, low 16 bits
    frame.append(char(len & 0xFF));
    frame.append(cipher);
    if (trailer) {
        frame.append(char(LinkIds::kTrailer0));
        frame.append(char(LinkIds::kTrailer1));
    }
    // Must come after the length and trailer are in place, since the CRC covers them too.
    const quint16 crc = crc16(frame);
    frame.append(char(crc >> 8));
    frame.append(char(crc & 0xFF));
    return frame;
}

QByteArray LinkCodec::buildCommandFrame(Variant variant, const QString& devName, const QByteArray& payload)
{
    return buildFrame(LinkIds::kCmdStart, true, encipher(ToMachine, variant, devName, payload));
}

QByteArray LinkCodec::buildReplyFrame(Variant variant, const QString& devName, const QByteArray& payload)
{
    return buildFrame(LinkIds::kReplyStart, false, encipher(FromMachine, variant, devName, payload));
}

namespace {

bool checkFrame(const QByteArray& frame, uchar start, int minLen, int overhead)
{
    // The minimum size keeps the fixed-offset reads below inside the frame.
    if (frame.size() < minLen || frame.size() > LinkCodec::kMaxFrame || uchar(frame.at(0)) != start)
        return false;
    const int len = (uchar(frame.at(1)) << 8) | uchar(frame.at(2));
    // The cipher part must be whole blocks: a command frame of 39 bytes leaves 39 - 7 = 32 and
    // passes this test, one of 40 leaves 33 and fails.
    if (len != frame.size() || (len - overhead) % 16 != 0)
        return false;
    const quint16 want = quint16((uchar(frame.at(len - 2)) << 8) | uchar(frame.at(len - 1)));
    return LinkCodec::crc16(reinterpret_cast<const uchar*>(frame.constData()), quint16(len - 2)) == want;
}

} // namespace

bool LinkCodec::isValidCommandFrame(const QByteArray& frame)
{
    if (!checkFrame(frame, LinkIds::kCmdStart, kMinCommandFrame, 7))
        return false;
    // The trailer sits just before the two CRC bytes.
    return uchar(frame.at(frame.size() - 4)) == LinkIds::kTrailer0 && uchar(frame.at(frame.size() - 3)) == LinkIds::kTrailer1;
}

bool LinkCodec::isValidReplyFrame(const QByteArray& frame)
{
    return checkFrame(frame, LinkIds::kReplyStart, kMinReplyFrame, 5);
}

QByteArray LinkCodec::commandPayload(Variant variant, const QString& devName, const QByteArray& frame)
{
    if (!isValidCommandFrame(frame))
        return QByteArray();
    // Drops three bytes in front and four behind, so a 23-byte frame leaves its 16 cipher bytes. A
    // reply has no trailer and loses only two behind.
    return decipher(ToMachine, variant, devName, frame.mid(3, frame.size() - 7));
}

QByteArray LinkCodec::replyPayload(Variant variant, const QString& devName, const QByteArray& frame)
{
    if (!isValidReplyFrame(frame))
        return QByteArray();
    return decipher(FromMachine, variant, devName, frame.mid(3, frame.size() - 5));
}
