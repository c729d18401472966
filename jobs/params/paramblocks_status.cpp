/*
 * Decodes the machine's status reports and builds the blocks that write its identity and network
 * data. decodeBlock is the common entry: it picks the decoder by parameter id and stamps the
 * result with the caller's read flag, unless the decoder signals that the report was unusable.
 * Reports are either big-endian numbers, read through rawValue, or text split at semicolons. The
 * written blocks use padded fields instead, so a text report and its block are not mirror images.
 */
#include "jobs/params/paramblocks.h"

#include "link/linkids.h"

namespace {

// UTF-8 text of at most maxBytes, ending at the first zero byte.
QString reportText(const QByteArray& data, int maxBytes)
{
    QByteArray text = data.left(maxBytes);
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return QString::fromUtf8(text);
}

qint32 s32(const QByteArray& data, int offset)
{
    return qint32(ParamBlocks::rawValue(data.mid(offset, 4)));
}

// UTF-8 bytes, zero-padded up to a length counted in characters; never cut.
QByteArray padded(const QString& text, int chars)
{
    QByteArray out = text.toUtf8();
    if (text.size() < chars)
        out.append(QByteArray(chars - text.size(), '\0'));
    return out;
}

// The result has exactly the given number of bytes: longer text loses its tail, shorter text is
// filled with zeros. Text that uses the whole field has no closing zero.
QByteArray fixed(const QString& text, int bytes)
{
    QByteArray out = text.toUtf8().left(bytes);
    out.append(QByteArray(bytes - out.size(), '\0'));
    return out;
}

} // namespace

// Reads the first four bytes, high byte first, and ignores the rest. Missing bytes count as low
// zeros, so a single byte 0x01 gives 0x01000000 (16777216), not 1.
quint32 ParamBlocks::rawValue(const QByteArray& data)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) {
        v <<= 8;
        if (i < data.size())
            v |= uchar(data.at(i));
    }
    return v;
}


QString ParamBlocks::devDisplay(const QString& dev)
{
    const QString upper = dev.toUpper();
    if (upper == QLatin1String("K5 MINI"))
        return QStringLiteral("K5 mini");
    if (upper == QLatin1String("K5 MINI PRO"))
        return QStringLiteral("K5 mini Pro");
    if (upper == QLatin1String("PX4 PRO"))
        return QStringLiteral("PX4 Pro");
    // A name already holding the longer form is left out, or it would end up as "Orcadexdex". The
    // test ignores case but the replacement does not, so "Orca X" changes while "ORCA X" stays as
    // it is.
    if (upper.contains(QLatin1String("ORCA")) && !upper.contains(QLatin1String("ORCADEX"))) {
        QString shown = dev;
        return shown.replace(QStringLiteral("Orca"), QStringLiteral("Orcadex"));
    }
    return dev;
}

// An empty map is the sign of a malformed report; decodeBlock passes it on without a read flag.
QVariantMap ParamBlocks::decodeHwInfo(const QByteArray& data)
{
    QVariantMap map;
    const QStringList parts = reportText(data, 50).split(QLatin1Char(';'));
    if (parts.size() != 3 && parts.size() != 4)
        return map;
    map.insert(QStringLiteral("id"), parts.at(0));
    map.insert(QStringLiteral("version"), parts.at(1));
    map.insert(QStringLiteral("dev"), parts.at(2));
    if (parts.size() == 4)
        map.insert(QStringLiteral("type"), parts.at(3));
    map.insert(QStringLiteral("devDisplay"), devDisplay(parts.at(2)));
    return map;
}

// Sets bReadFlag itself only on failure. decodeBlock takes the mere presence of that key as the
// failure sign, so it must not be added on the good path.
QVariantMap ParamBlocks::decodeWifiAp(const QByteArray& data)
{
    QVariantMap map;
    const QStringList parts = reportText(data, 150).split(QLatin1Char(';'));
    if (parts.size() < 3) {
        map.insert(QStringLiteral("bReadFlag"), false);
        return map;
    }
    map.insert(QStringLiteral("ssid"), parts.at(0));
    map.insert(QStringLiteral("passwd"), parts.at(1));
    map.insert(QStringLiteral("connectssid"), parts.at(2));
    if (parts.size() >= 4)
        map.insert(QStringLiteral("ip"), parts.at(3));
    return map;
}

// The code is the last byte of the four-byte number, taken as signed: FF reads as -1. A shorter
// report reads as no error, 0.
QVariantMap ParamBlocks::decodeError(const QByteArray& data)
{
    QVariantMap map;
    map.insert(QStringLiteral("error"), data.size() >= 4 ? int(qint8(data.at(3))) : 0);
    return map;
}

QVariantMap ParamBlocks::decodeXyz(const QByteArray& data)
{
    // Thousandths of a millimetre, divided as integers: whole millimetres,
    // the remainder dropped toward zero.
    QVariantMap map;
    // The division happens before the conversion to float, so -1500 gives -1, not -1.5.
    map.insert(QStringLiteral("x"), float(s32(data, 0) / 1000));
    map.insert(QStringLiteral("y"), float(s32(data, 4) / 1000));
    map.insert(QStringLiteral("z"), float(s32(data, 8) / 1000));
    return map;
}

// Passes the number on undivided, unlike decodeXyz.
QVariantMap ParamBlocks::decodeZ(const QByteArray& data)
{
    QVariantMap map;
    map.insert(QStringLiteral("z"), s32(data, 0));
    return map;
}

QVariantMap ParamBlocks::decodeFunc(const QByteArray& data)
{
    QVariantMap map;
    map.insert(QStringLiteral("value"), int(rawValue(data)));
    return map;
}

// The caller's flag is added last and replaces whatever the decoder left under that key. An
// unknown id returns an empty map with no flag.
QVariantMap ParamBlocks::decodeBlock(uchar param, const QByteArray& data, bool flag, int lensSize)
{
    QVariantMap map;
    switch (param) {
    case LinkIds::PARAM_CALI: map = decodeCali(data, lensSize); break;
    case LinkIds::PARAM_LENS: map = decodeLens(data); break;
    case LinkIds::PARAM_LASER: map = decodeLaser(data); break;
    case LinkIds::PARAM_MOTOR: map = decodeMotor(data); break;
    case LinkIds::PARAM_HW_INFO:
        map = decodeHwInfo(data);
        if (map.isEmpty())
            return map;
        break;
    case LinkIds::PARAM_WIFI_AP:
        map = decodeWifiAp(data);
        if (map.contains(QStringLiteral("bReadFlag")))
            return map;
        break;
    case LinkIds::PARAM_ERROR:
    case LinkIds::PARAM_ERROR_STOP: map = decodeError(data); break;
    case LinkIds::PARAM_XYZ: map = decodeXyz(data); break;
    case LinkIds::PARAM_Z_MM: map = decodeZ(data); break;
    case LinkIds::PARAM_FUNC: map = decodeFunc(data); break;
    default: return map;
    }
    map.insert(QStringLiteral("bReadFlag"), flag);
    return map;
}

// Needs exactly two parts, so a trailing semicolon is refused too. ok is written unconditionally
// and must not be null.
QByteArray ParamBlocks::hwInfoBlock(const QString& text, bool* ok)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    *ok = parts.size() == 2;
    if (!*ok)
        return QByteArray();
    return padded(parts.at(0), 10) + padded(parts.at(1), 10);
}

QByteArray ParamBlocks::devInfoBlock(const QString& name)
{
    // The machine's model field is 20 bytes; a name that does not fit would
    // be cut inside a character or overrun the field, so it is refused.
    QByteArray out = name.toUtf8();
    if (out.size() > kDevInfoBytes)
        return QByteArray();
    // An empty name still gives a full field of zeros, so an empty result means refusal and
    // nothing else.
    out.append(QByteArray(kDevInfoBytes - out.size(), '\0'));
    return out;
}

// Has no padding, so the block is as long as the id.
QByteArray ParamBlocks::devIdBlock(const QString& id)
{
    return id.toLatin1();
}

// Always 100 bytes, with the password starting at byte 50 whatever the length of the name.
QByteArray ParamBlocks::wifiApBlock(const QString& ssid, const QString& passwd)
{
    return fixed(ssid, 50) + fixed(passwd, 50);
}
