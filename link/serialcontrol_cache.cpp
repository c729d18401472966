#include "serialcontrol.h"

namespace {

// Field spans of the laser block (offset, bytes): six single bytes, four
// 32-bit numbers, a 16-bit number and a byte, 25 bytes in all.
struct Span
{
    int offset;
    int size;
};
constexpr Span kLaserFields[] = {{0, 1}, {1, 1}, {2, 1},  {3, 1},  {4, 1},  {5, 1},
                                 {6, 4}, {10, 4}, {14, 4}, {18, 4}, {22, 2}, {24, 1}};
constexpr int kLaserBytes = 25;
constexpr int kLaserAlwaysTaken = 6; // the six single bytes come with every report

// Older machines report the laser block short. A field the report does not
// carry whole keeps the earlier report's value (0 when none); the six single
// bytes are always the report's own. The report arrives with its cipher
// padding, which is set aside first so that its length is the machine's.
QByteArray mergeLaserReport(const QByteArray& previous, const QByteArray& data)
{
    QByteArray plain(1, char(LinkIds::REPLY_REPORT));
    plain.append(char(LinkIds::PARAM_LASER));
    plain.append(data);
    const QByteArray report = LinkCodec::stripPkcs7(plain).mid(2);
    QByteArray out = previous.left(kLaserBytes);
    out.append(QByteArray(kLaserBytes - out.size(), '\0'));
    for (const Span& f : kLaserFields) {
        if (report.size() >= f.offset + f.size)
            out.replace(f.offset, f.size, report.mid(f.offset, f.size));
        else if (f.offset < kLaserAlwaysTaken)
            out.replace(f.offset, f.size, QByteArray(f.size, '\0'));
    }
    return out;
}

bool isDecodedBlock(int param)
{
    switch (param) {
    case LinkIds::PARAM_CALI:
    case LinkIds::PARAM_LENS:
    case LinkIds::PARAM_LASER:
    case LinkIds::PARAM_MOTOR:
    case LinkIds::PARAM_HW_INFO:
    case LinkIds::PARAM_WIFI_AP:
    case LinkIds::PARAM_XYZ:
    case LinkIds::PARAM_Z_MM:
    case LinkIds::PARAM_FUNC:
        return true;
    default:
        return false;
    }
}

} // namespace

void SerialControl::storeReport(uchar param, const QByteArray& data)
{
    ++m_mapReportCount[param];
    if (param == PARAM_LASER) {
        m_mapDecoded[param] = mergeLaserReport(m_mapDecoded.value(param), data);
        m_mapReadFlag[param] = true;
    } else if (isDecodedBlock(param)) {
        // Kept as reported (padding included); each block's reader takes its
        // fields at fixed offsets.
        m_mapDecoded[param] = data;
        m_mapReadFlag[param] = true;
    } else if (param == PARAM_ERROR || param == PARAM_ERROR_STOP) {
        m_mapRawParam[param] = data.left(4);
        m_mapDecoded[param] = data.left(4);
        m_mapReadFlag[param] = true;
    } else if (param == PARAM_EXT_DATA || param == PARAM_DEV_MARK_PARAM_1 || param == PARAM_DEV_MARK_PARAM_0) {
        m_mapRawParam[param] = data;
        m_mapReceived[param] = true;
    } else {
        m_mapRawParam[param] = data.left(4);
    }
}

QByteArray SerialControl::readParamData(uchar param)
{
    return m_mapRawParam.value(param);
}

void SerialControl::clearParamData(uchar param)
{
    m_mapRawParam[param] = QByteArray();
}

void SerialControl::clearReadFlag(uchar param)
{
    if (m_mapReadFlag.contains(param))
        m_mapReadFlag[param] = false;
}

bool SerialControl::isParamReceived(uchar param)
{
    return m_mapReceived.value(param, false);
}

QVariantMap SerialControl::readParamDataMap(uchar param)
{
    QVariantMap map;
    if (!m_mapReadFlag.contains(param) && !isDecodedBlock(param) && param != PARAM_ERROR && param != PARAM_ERROR_STOP)
        return map;
    const QByteArray data = m_mapDecoded.value(param);
    map.insert(QStringLiteral("bReadFlag"), m_mapReadFlag.value(param, false));
    map.insert(QStringLiteral("data"), data);
    if (param == PARAM_ERROR || param == PARAM_ERROR_STOP)
        map.insert(QStringLiteral("value"), data.size() >= 4 ? int(qint8(data.at(3))) : 0);
    if (param == PARAM_Z_MM)
        map.insert(QStringLiteral("z"), dataToInt(data)); // signed pulses; short reports left-aligned
    if (param == PARAM_HW_INFO) {
        // UTF-8 text of at most 50 bytes, ending at the first zero byte.
        QByteArray text = data.left(50);
        const int zero = text.indexOf('\0');
        if (zero >= 0)
            text.truncate(zero);
        const QStringList parts = QString::fromUtf8(text).split(QLatin1Char(';'));
        if (parts.size() >= 3) {
            map.insert(QStringLiteral("id"), parts.at(0));
            map.insert(QStringLiteral("version"), parts.at(1));
            map.insert(QStringLiteral("dev"), parts.at(2));
            if (parts.size() >= 4)
                map.insert(QStringLiteral("type"), parts.at(3));
        }
    }
    return map;
}

void SerialControl::addFindData(uchar param)
{
    if (!m_findList.contains(param))
        m_findList.append(param);
}

void SerialControl::clearFindData(uchar param)
{
    m_findList.removeAll(param);
}

int SerialControl::dataToInt(QByteArray bytes)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) {
        v <<= 8;
        if (i < bytes.size())
            v |= uchar(bytes.at(i));
    }
    return int(v);
}

short SerialControl::u16_to_s16(ushort value)
{
    return short(value);
}
