/*
 * Reads one command payload by its first two bytes, class and id, and lays out the bytes after
 * them as named JSON fields. decode() is the way in: a set command gets its name from paramName()
 * and its fields from decodeSet(), a control command uses controlName() and decodeControl(), and a
 * get command carries a name only. Mark and preview data go on from decodeSet() to records(),
 * which shortens them. Field offsets count from the byte after the id. No state is kept between
 * calls, so a payload is read without regard to those before it.
 */
#include "commanddecoder.h"

#include <QJsonArray>

#include <cstring>

#include "link/linkids.h"
#include "tools/machine-sim/simbytes.h"
#include "tools/machine-sim/simconstants.h"

namespace {

// Records shown in full at the head of a data block.
constexpr int kRecordsShown = 8;

using SimBytes::s32;
using SimBytes::u16;

// The cast keeps the 16 bits and reads them as signed, so 0xFFFF becomes -1.
qint16 s16(const QByteArray& b, int off) { return qint16(u16(b, off)); }
// A byte past the end reads as 0, so a short payload still decodes. The log then cannot tell a
// missing byte from a real 0, which is why some layouts below test the size before they write a
// key. The uchar cast keeps 0xFF at 255 instead of -1.
int u8(const QByteArray& b, int off) { return b.size() > off ? uchar(b.at(off)) : 0; }
double f32(const QByteArray& b, int off)
{
    // The four bytes are put together as an integer first, so a float follows the same byte order
    // as the integer fields; memcpy then moves the bit pattern without converting the value. Bits
    // 0x3F800000 come out as 1.0.
    const quint32 bits = quint32(s32(b, off));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
QString text(const QByteArray& b)
{
    // A fixed-width field is padded after its text, so everything from the first zero byte on is
    // dropped. Text that fills its field has no zero byte and is taken whole.
    const int z = b.indexOf('\0');
    return QString::fromUtf8(z >= 0 ? b.left(z) : b);
}

// The opcodes that set a laser parameter (frequency to repeat count).
bool isParamOp(int op)
{
    // The range test relies on the opcodes from Frequency to MarkEndDelay being numbered in one
    // run; an opcode given a number between them would be reported as a laser parameter too.
    return (op >= SimOp::Frequency && op <= SimOp::MarkEndDelay) || op == SimOp::DotTime
        || op == SimOp::RepeatCount;
}

// A record is an opcode byte followed by two 16-bit halves, at offsets 0, 1 and 3. With withIndex
// set, two bytes of block index come before the first record.
QJsonObject records(const QByteArray& data, bool withIndex)
{
    QJsonObject o;
    const int off = withIndex ? 2 : 0;
    if (withIndex)
        o["block"] = int(u16(data, 0));
    const QByteArray recs = data.mid(off);
    // Only a block that is exactly one record of 0xFF bytes counts as the end marker. Such a
    // record after others in a longer block is listed like the rest.
    if (recs.size() == SimConst::kRecordBytes && recs == QByteArray(SimConst::kRecordBytes, char(0xFF))) {
        o["end"] = true;
        return o;
    }
    // Integer division leaves out an incomplete record at the tail, and both loops below stop
    // before it as well, so the count and the lists agree.
    o["records"] = recs.size() / SimConst::kRecordBytes;
    QJsonArray first;
    for (int i = 0; i + SimConst::kRecordBytes <= recs.size() && i / SimConst::kRecordBytes < kRecordsShown;
         i += SimConst::kRecordBytes)
        first.append(QJsonArray{u8(recs, i), int(u16(recs, i + 1)), int(u16(recs, i + 3))});
    o["first"] = first;
    // Every laser parameter record of the block, wherever it stands:
    // [position in the block, opcode, high half, low half].
    QJsonArray params;
    // This second pass covers the whole block because the first list stops after kRecordsShown
    // records: a power record at position 20 shows up only here. Positions start at 0 in each
    // block, not in the job.
    for (int i = 0; i + SimConst::kRecordBytes <= recs.size(); i += SimConst::kRecordBytes) {
        if (isParamOp(u8(recs, i)))
            params.append(QJsonArray{i / SimConst::kRecordBytes, u8(recs, i), int(u16(recs, i + 1)),
                                     int(u16(recs, i + 3))});
    }
    // The key is left out when the block sets no parameter, which keeps ordinary blocks short in
    // the log.
    if (!params.isEmpty())
        o["params"] = params;
    return o;
}

// Each case reads its fields at fixed offsets of a packed layout, so 32-bit values may start at
// odd offsets. An id without a case gives an empty object; decode() still logs its name and
// length.
QJsonObject decodeSet(int id, const QByteArray& d)
{
    QJsonObject o;
    switch (id) {
    case LinkIds::PARAM_MARK_DATA:
    case LinkIds::PARAM_PREVIEW_DATA:
        return records(d, true);
    case LinkIds::PARAM_CALI: {
        static const char* names[] = {"scaleX", "scaleY", "distorX", "distorY", "orthoX", "orthoY", "trapezoidX",
                                      "trapezoidY", "redScaleX", "redScaleY", "redOffsetX", "redOffsetY",
                                      "lensOffsetX", "lensOffsetY"};
        // Stops at the last complete pair of bytes, so a shorter table yields fewer keys rather
        // than zeros. With 20 bytes the last k is 9 and redScaleY is the last key written. The
        // order of names is the order in the payload.
        for (int k = 0; k < 14 && 2 * k + 1 < d.size(); ++k)
            o[QLatin1String(names[k])] = int(s16(d, 2 * k));
        break;
    }
    case LinkIds::PARAM_LENS:
        o["size"] = int(u16(d, 0));
        o["swapXY"] = u8(d, 2);
        o["mirrorX"] = u8(d, 3);
        o["mirrorY"] = u8(d, 4);
        break;
    case LinkIds::PARAM_LASER:
        o["type"] = u8(d, 0);
        o["moAlwaysOpen"] = u8(d, 1);
        o["moDelay"] = u8(d, 2);
        o["pwmReverse"] = u8(d, 3);
        o["gateReverse"] = u8(d, 4);
        o["inRedLaser"] = u8(d, 5);
        // The last field sits at offset 24, so 25 bytes are needed for the whole second part. A
        // shorter block leaves these keys out, where zeros would look like real settings.
        if (d.size() >= 25) {
            // The trip through quint32 and double keeps large unsigned values positive: 0xFFFFFFFF
            // is logged as 4294967295, not -1. A double holds every 32-bit integer exactly.
            o["previewFreq"] = double(quint32(s32(d, 6)));
            o["previewPower"] = double(quint32(s32(d, 10)));
            o["minFreq"] = double(quint32(s32(d, 14)));
            o["maxFreq"] = double(quint32(s32(d, 18)));
            o["maxPower"] = int(u16(d, 22));
            o["enablePulsewidth"] = u8(d, 24);
        }
        break;
    case LinkIds::PARAM_MOTOR:
        o["mode"] = u8(d, 0);
        o["motor1_perPulse"] = double(quint32(s32(d, 1)));
        o["motor1_speed_min"] = double(quint32(s32(d, 5)));
        o["motor1_speed_max"] = double(quint32(s32(d, 9)));
        o["motor1_stepTime"] = int(u16(d, 13));
        o["motor1_reverse"] = u8(d, 15);
        o["motor1_speed_return"] = double(quint32(s32(d, 16)));
        o["motor2_perPulse"] = double(quint32(s32(d, 20)));
        o["motor2_speed_min"] = double(quint32(s32(d, 24)));
        o["motor2_speed_max"] = double(quint32(s32(d, 28)));
        o["motor2_stepTime"] = int(u16(d, 32));
        o["motor2_reverse"] = u8(d, 34);
        // The last float starts at offset 43 and takes four bytes, hence 47. As with the laser
        // block, a shorter layout omits the keys.
        if (d.size() >= 47) {
            o["motor2_speed_return"] = double(quint32(s32(d, 35)));
            o["motor1_diameter"] = f32(d, 39);
            o["motor2_diameter"] = f32(d, 43);
        }
        break;
    case LinkIds::PARAM_OTA_DATA:
        o["chunk"] = int(u16(d, 0));
        // Three leading bytes, the chunk number among them, are not counted: a payload of 131
        // bytes reports 128. The lower bound keeps a truncated packet from showing a negative
        // size.
        o["bytes"] = qMax(0, d.size() - 3);
        break;
    case LinkIds::PARAM_MUL_CALI:
        // One packet of the field correction table: its first row, then
        // 13 rows of 65 nodes (VX, VY big-endian).
        o["row"] = u8(d, 0);
        // The table is logged in full, unlike the record blocks; only the row byte in front is cut
        // off.
        o["table"] = QString::fromLatin1(d.mid(1).toHex());
        break;
    case LinkIds::PARAM_MOVE_TRACK:
        o["scale"] = s32(d, 0);
        o["lower"] = int(u16(d, 4));
        o["upper"] = int(u16(d, 6));
        break;
    case LinkIds::PARAM_WIFI_AP:
        // The name has the first 50 bytes to itself; cutting there keeps the password behind it
        // from running into a name that fills its field.
        o["ssid"] = text(d.left(50));
        o["passwd"] = QStringLiteral("***"); // never in a log
        break;
    case LinkIds::PARAM_ERROR_STOP:
        o["flag"] = s32(d, 0);
        break;
    case LinkIds::PARAM_DEV_INFO:
        o["name"] = text(d);
        break;
    case LinkIds::PARAM_DEV_ID:
        o["id"] = QString::fromLatin1(d);
        break;
    case LinkIds::PARAM_FILE_ACK:
        o["ok"] = u8(d, 0);
        // A reply without the two sequence bytes has no such key, so it is not mistaken for
        // sequence 0.
        if (d.size() >= 3)
            o["sequence"] = int(u16(d, 1));
        break;
    case LinkIds::PARAM_EXT_DATA:
        o["magic"] = QString::fromLatin1(d.left(4));
        o["type"] = u8(d, 4);
        // The length is put together low byte first: bytes 0x34, 0x12 give 0x1234, which is 4660.
        o["length"] = u8(d, 6) | (u8(d, 7) << 8);
        break;
    case LinkIds::PARAM_DEV_MARK_PARAM_0:
    case LinkIds::PARAM_DEV_MARK_PARAM_1: {
        static const char* names[] = {"freq", "pulseWidth", "jumpSpeed", "laserOnDelay", "laserOffDelay",
                                      "jumpDelay", "polygonDelay", "markEndDelay", "maxMarkSpeed"};
        // Nine 32-bit values stand back to back in the order of names; jumpSpeed, index 2, is read
        // at offset 8. Reordering names would relabel the values.
        for (int k = 0; k < 9; ++k)
            o[QLatin1String(names[k])] = s32(d, 4 * k);
        break;
    }
    case LinkIds::PARAM_HW_INFO:
        // Zero bytes become spaces so that text after the first one is still shown, where text()
        // would cut it off. Trimming then removes the padding at both ends. The copy is needed
        // because replace() changes its array.
        o["text"] = QString::fromUtf8(QByteArray(d).replace('\0', ' ')).trimmed();
        break;
    default:
        break;
    }
    return o;
}

QJsonObject decodeControl(int id, const QByteArray& d)
{
    QJsonObject o;
    switch (id) {
    case LinkIds::CONTROL_START_MARK:
        // An absent mode byte leaves the key out, since u8() would report it as mode 0.
        if (!d.isEmpty())
            o["mode"] = u8(d, 0);
        // One mode byte, four of step and two of layer count make seven; a shorter command has no
        // layer fields.
        if (d.size() >= 7) {
            o["stepUm"] = s32(d, 1);
            o["layers"] = int(u16(d, 5));
        }
        break;
    case LinkIds::CONTROL_START_PREVIEW:
        if (!d.isEmpty())
            o["option"] = u8(d, 0);
        break;
    case LinkIds::CONTROL_LASER_ON:
        o["freqHz"] = int(u16(d, 0));
        o["powerTenths"] = int(u16(d, 2));
        o["timeMs"] = s32(d, 4);
        break;
    case LinkIds::CONTROL_MOTOR_TEST_START:
        o["speed"] = s32(d, 0);
        break;
    case LinkIds::CONTROL_MOTOR_TEST_RUN:
    case LinkIds::CONTROL_Z_MOVE:
        o["speed"] = s32(d, 0);
        o["pulses"] = s32(d, 4);
        break;
    case LinkIds::CONTROL_MOVE_XY:
        o["x"] = s32(d, 0);
        o["y"] = s32(d, 4);
        o["third"] = int(u16(d, 8));
        o["fourth"] = int(u16(d, 10));
        break;
    case LinkIds::CONTROL_GRBL_CMD:
        o["line"] = QString::fromLatin1(d);
        break;
    default:
        break;
    }
    return o;
}

} // namespace

// Serves both set and get commands, which share one set of ids. An id without a case is logged by
// number, so id 200 would read PARAM_200 if it had none.
QString CommandDecoder::paramName(int id)
{
    switch (id) {
    case LinkIds::PARAM_MARK_DATA: return QStringLiteral("PARAM_MARK_DATA");
    case LinkIds::PARAM_CALI: return QStringLiteral("PARAM_CALI");
    case LinkIds::PARAM_LENS: return QStringLiteral("PARAM_LENS");
    case LinkIds::PARAM_STATUS: return QStringLiteral("PARAM_STATUS");
    case LinkIds::PARAM_MARK_TIME: return QStringLiteral("PARAM_MARK_TIME");
    case LinkIds::PARAM_MARK_PROGRESS: return QStringLiteral("PARAM_MARK_PROGRESS");
    case LinkIds::PARAM_PREVIEW_DATA: return QStringLiteral("PARAM_PREVIEW_DATA");
    case LinkIds::PARAM_LASER: return QStringLiteral("PARAM_LASER");
    case LinkIds::PARAM_MOTOR_PULSE: return QStringLiteral("PARAM_MOTOR_PULSE");
    case LinkIds::PARAM_MOTOR: return QStringLiteral("PARAM_MOTOR");
    case LinkIds::PARAM_HW_INFO: return QStringLiteral("PARAM_HW_INFO");
    case LinkIds::PARAM_OTA_DATA: return QStringLiteral("PARAM_OTA_DATA");
    case LinkIds::PARAM_OTA_PROGRESS: return QStringLiteral("PARAM_OTA_PROGRESS");
    case LinkIds::PARAM_MOVE_TRACK: return QStringLiteral("PARAM_MOVE_TRACK");
    case LinkIds::PARAM_MUL_CALI: return QStringLiteral("PARAM_MUL_CALI");
    case LinkIds::PARAM_WIFI_AP: return QStringLiteral("PARAM_WIFI_AP");
    case LinkIds::PARAM_ERROR: return QStringLiteral("PARAM_ERROR");
    case LinkIds::PARAM_ERROR_STOP: return QStringLiteral("PARAM_ERROR_STOP");
    case LinkIds::PARAM_XYZ: return QStringLiteral("PARAM_XYZ");
    case LinkIds::PARAM_DEV_INFO: return QStringLiteral("PARAM_DEV_INFO");
    case LinkIds::PARAM_Z_MM: return QStringLiteral("PARAM_Z_MM");
    case LinkIds::PARAM_FUNC: return QStringLiteral("PARAM_FUNC");
    case LinkIds::PARAM_FILE: return QStringLiteral("PARAM_FILE");
    case LinkIds::PARAM_FILE_ACK: return QStringLiteral("PARAM_FILE_ACK");
    case LinkIds::PARAM_DEV_ID: return QStringLiteral("PARAM_DEV_ID");
    case LinkIds::PARAM_EXT_DATA: return QStringLiteral("PARAM_EXT_DATA");
    case LinkIds::PARAM_DEV_MARK_PARAM_1: return QStringLiteral("PARAM_DEV_MARK_PARAM_1");
    case LinkIds::PARAM_DEV_MARK_PARAM_0: return QStringLiteral("PARAM_DEV_MARK_PARAM_0");
    default: return QStringLiteral("PARAM_%1").arg(id);
    }
}

// Control ids have names of their own, so the class must be known before an id is looked up;
// decode() picks the table.
QString CommandDecoder::controlName(int id)
{
    switch (id) {
    case LinkIds::CONTROL_START_MARK: return QStringLiteral("CONTROL_START_MARK");
    case LinkIds::CONTROL_STOP_MARK: return QStringLiteral("CONTROL_STOP_MARK");
    case LinkIds::CONTROL_LASER_ON: return QStringLiteral("CONTROL_LASER_ON");
    case LinkIds::CONTROL_LASER_OFF: return QStringLiteral("CONTROL_LASER_OFF");
    case LinkIds::CONTROL_START_PREVIEW: return QStringLiteral("CONTROL_START_PREVIEW");
    case LinkIds::CONTROL_STOP_PREVIEW: return QStringLiteral("CONTROL_STOP_PREVIEW");
    case LinkIds::CONTROL_PAUSE_MARK: return QStringLiteral("CONTROL_PAUSE_MARK");
    case LinkIds::CONTROL_RESUME_MARK: return QStringLiteral("CONTROL_RESUME_MARK");
    case LinkIds::CONTROL_MOTOR_TEST_START: return QStringLiteral("CONTROL_MOTOR_TEST_START");
    case LinkIds::CONTROL_MOTOR_TEST_STOP: return QStringLiteral("CONTROL_MOTOR_TEST_STOP");
    case LinkIds::CONTROL_MOTOR_TEST_RUN: return QStringLiteral("CONTROL_MOTOR_TEST_RUN");
    case LinkIds::CONTROL_REBOOT: return QStringLiteral("CONTROL_REBOOT");
    case LinkIds::CONTROL_MOTOR1_ZERO: return QStringLiteral("CONTROL_MOTOR1_ZERO");
    case LinkIds::CONTROL_GRBL_CMD: return QStringLiteral("CONTROL_GRBL_CMD");
    case LinkIds::CONTROL_Z_ZERO: return QStringLiteral("CONTROL_Z_ZERO");
    case LinkIds::CONTROL_Z_MOVE: return QStringLiteral("CONTROL_Z_MOVE");
    case LinkIds::CONTROL_MOVE_XY: return QStringLiteral("CONTROL_MOVE_XY");
    default: return QStringLiteral("CONTROL_%1").arg(id);
    }
}

QJsonObject CommandDecoder::decode(const QByteArray& payload)
{
    QJsonObject o;
    // Without both header bytes there is no id to look up, so the bytes are logged as they came
    // and neither id nor length is written.
    if (payload.size() < 2) {
        o["class"] = QStringLiteral("short");
        o["hex"] = QString::fromLatin1(payload.toHex());
        return o;
    }
    const int cls = uchar(payload.at(0));
    const int id = uchar(payload.at(1));
    const QByteArray data = payload.mid(2);
    o["id"] = id;
    // Counts only the bytes after the class and id.
    o["length"] = data.size();
    switch (cls) {
    case LinkIds::CLASS_SET_PARAM:
        o["class"] = QStringLiteral("set");
        o["name"] = paramName(id);
        o["fields"] = decodeSet(id, data);
        break;
    case LinkIds::CLASS_GET_PARAM:
        o["class"] = QStringLiteral("get");
        o["name"] = paramName(id);
        break;
    case LinkIds::CLASS_CONTROL:
        o["class"] = QStringLiteral("control");
        o["name"] = controlName(id);
        o["fields"] = decodeControl(id, data);
        break;
    default:
        o["class"] = QStringLiteral("unknown");
        // At most 32 bytes are dumped, class and id included, so an unknown block cannot flood the
        // log; length still tells the full size.
        o["hex"] = QString::fromLatin1(payload.left(32).toHex());
        break;
    }
    return o;
}
