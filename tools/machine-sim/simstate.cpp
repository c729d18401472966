/*
 * Holds the state a simulated machine keeps between commands and turns it into reports and JSON.
 * The constructor fills the big-endian blocks with working defaults, and the lens and motor
 * getters later pick numbers out of them at fixed byte offsets, so layout and offsets must change
 * together. Those getters check the block length first and fall back to 0. save and load wrap
 * toJson and fromJson, which must use the same key names.
 */
#include "simstate.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <cstring>

#include "tools/machine-sim/simbytes.h"
#include "tools/machine-sim/simconstants.h"
#include "tools/machine-sim/simversion.h"

namespace {

using SimBytes::be16;
using SimBytes::be32;

// A block too short for four bytes at offset reads as 0, which stands for unset. The bits go
// through memcpy because reading them through a cast pointer would be undefined behaviour.
float floatAt(const QByteArray& block, int offset)
{
    if (block.size() < offset + 4)
        return 0.0f;
    const quint32 bits = qFromBigEndian<quint32>(block.constData() + offset);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Inverse of floatAt: 400.0f has the bits 0x43C80000 and is stored as 43 C8 00 00.
QByteArray floatBits(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return be32(bits);
}

QString hex(const QByteArray& b) { return QString::fromLatin1(b.toHex()); }
// A value that is not a string gives an empty array; fromHex skips characters that are not hex
// digits.
QByteArray unhex(const QJsonValue& v) { return QByteArray::fromHex(v.toString().toLatin1()); }

} // namespace

// The field widths fix the offsets: the motor fields before the two floats take 39 bytes, which
// puts 30.0 at 39 and 400.0 at 43, where the getters read them. Resizing a field shifts those
// after it.
SimState::SimState()
{
    // Calibration: scales 1.0 (x 10000), no corrections, red-light scales 1.0.
    cali = be16(10000) + be16(10000) + QByteArray(12, 0) + be16(10000) + be16(10000) + QByteArray(8, 0);
    lens = be16(100) + QByteArray(3, 0);
    // Fiber source, 20..80 kHz, 30 W, red light on, preview 30 kHz at 10 %.
    laser = QByteArray(1, 1) + QByteArray(4, 0) + QByteArray(1, 1) + be32(30000) + be32(100) + be32(20000)
            + be32(80000) + be16(300) + QByteArray(1, 0);
    // Motor 1 type-less defaults, Z motor 400 pulses per mm.
    motor = QByteArray(1, 0) + be32(3200) + be32(200) + be32(2000) + be16(10) + QByteArray(1, 0) + be32(1000)
            + be32(3200) + be32(200) + be32(2000) + be16(10) + QByteArray(1, 0) + be32(1000) + floatBits(30.0f)
            + floatBits(400.0f);
    hwId = QString::fromLatin1(SimConst::kDefaultHwId);
    firmwareVersion = QString::fromLatin1(SimVersion::kFirmwareVersion);
    model = QString::fromLatin1(SimConst::kDefaultModel);
    funcFlags = SimConst::kFuncDevMarkParam;
}

// The type is added only when set, so a fresh state gives three fields and no trailing semicolon.
QString SimState::hwInfoText() const
{
    QString text = hwId + QLatin1Char(';') + firmwareVersion + QLatin1Char(';') + model;
    if (!hwType.isEmpty())
        text += QLatin1Char(';') + hwType;
    return text;
}

// "AB", eight zeros and "V2" give the id AB and the version V2. The model and type stay as they
// were; empty data clears both texts.
void SimState::writeHwInfo(const QByteArray& data)
{
    hwInfoSet = data;
    // Two texts, each zero-padded to ten characters. A text of ten or more
    // characters carries no zero after it; then the first ten characters are
    // taken as the first text.
    const int zero = data.indexOf('\0');
    QString first = QString::fromUtf8(zero >= 0 ? data.left(zero) : data);
    if (first.size() > 10)
        first.truncate(10);
    // Cut by the first text's length in UTF-8 bytes, since a character may take several. For
    // "ABCDEFGHIJV2" the id is the ten letters up to J and the rest is "V2".
    QByteArray rest = data.mid(first.toUtf8().size());
    int from = 0;
    while (from < rest.size() && rest.at(from) == '\0')
        ++from;
    rest = rest.mid(from);
    const int end = rest.indexOf('\0');
    hwId = first;
    firmwareVersion = QString::fromUtf8(end >= 0 ? rest.left(end) : rest);
}

// QMap iterates by ascending key, so records go out sorted by type, not by arrival.
QByteArray SimState::extDataReport() const
{
    QByteArray out;
    for (const QByteArray& rec : extRecords)
        out += rec;
    return out;
}

// The reply is 37 bytes either way: a marker and 36 parameter bytes, or zeros when the block was
// not written.
QByteArray SimState::devMarkParamReport(int index) const
{
    // The mask keeps the index inside the two-element array.
    const QByteArray& set = devMarkParam[index & 1];
    if (set.size() >= 36)
        return QByteArray(1, char(SimConst::kDevMarkParamWritten)) + set.left(36);
    return QByteArray(37, 0);
}

int SimState::lensSizeMm() const
{
    if (lens.size() < 2)
        return 0;
    return qFromBigEndian<quint16>(lens.constData());
}

double SimState::motor2PulsePerMm() const { return floatAt(motor, 43); }

double SimState::motor1PulsePerMm() const
{
    const quint32 perRev = motor.size() >= 5 ? qFromBigEndian<quint32>(motor.constData() + 1) : 0;
    // The > 0 tests below also treat a negative or NaN float as unset. With the defaults, 3200 /
    // (30 * pi) is about 33.95 pulses per mm.
    const double field = floatAt(motor, 39);
    if (perRev == 0)
        return field > 0 ? field : 0;
    // A roller: one revolution carries the surface one circumference on.
    const double diameter = field > 0 ? field : 30.0;
    return perRev / (diameter * M_PI);
}

double SimState::motor1MaxSpeed() const
{
    // Offset 9 follows one byte and two 32-bit fields; the default there is 2000.
    return motor.size() >= 13 ? qFromBigEndian<quint32>(motor.constData() + 9) : 0;
}

QJsonObject SimState::toJson() const
{
    QJsonObject o;
    o["cali"] = hex(cali);
    o["lens"] = hex(lens);
    o["laser"] = hex(laser);
    o["motor"] = hex(motor);
    o["mulCali"] = hex(mulCali);
    o["hwInfoSet"] = hex(hwInfoSet);
    o["hwId"] = hwId;
    o["firmwareVersion"] = firmwareVersion;
    o["model"] = model;
    o["hwType"] = hwType;
    o["wifiSsid"] = wifiSsid;
    o["wifiPassword"] = wifiPassword;
    o["wifiConnected"] = wifiConnected;
    o["wifiIp"] = wifiIp;
    // JSON numbers are doubles, which hold 32-bit values exactly, so no bit is lost.
    o["errorBits"] = double(errorBits);
    o["errorStop"] = double(errorStop);
    o["funcFlags"] = double(funcFlags);
    o["devInfoName"] = devInfoName;
    o["devId"] = devId;
    QJsonObject ext;
    for (auto it = extRecords.cbegin(); it != extRecords.cend(); ++it)
        ext[QString::number(it.key())] = hex(it.value());
    o["extRecords"] = ext;
    o["devMarkParam0"] = hex(devMarkParam[0]);
    o["devMarkParam1"] = hex(devMarkParam[1]);
    return o;
}

// Merges into the current state: a missing key leaves its member alone, so a file with fewer keys
// loads over the defaults. A key with the wrong JSON type sets an empty text or block, or 0.
void SimState::fromJson(const QJsonObject& o)
{
    auto bytes = [&](const char* key, QByteArray& into) {
        if (o.contains(QLatin1String(key)))
            into = unhex(o.value(QLatin1String(key)));
    };
    auto text = [&](const char* key, QString& into) {
        if (o.contains(QLatin1String(key)))
            into = o.value(QLatin1String(key)).toString();
    };
    auto number = [&](const char* key, quint32& into) {
        if (o.contains(QLatin1String(key)))
            into = quint32(o.value(QLatin1String(key)).toDouble());
    };
    bytes("cali", cali);
    bytes("lens", lens);
    bytes("laser", laser);
    bytes("motor", motor);
    bytes("mulCali", mulCali);
    bytes("hwInfoSet", hwInfoSet);
    text("hwId", hwId);
    text("firmwareVersion", firmwareVersion);
    text("model", model);
    text("hwType", hwType);
    text("wifiSsid", wifiSsid);
    text("wifiPassword", wifiPassword);
    text("wifiConnected", wifiConnected);
    text("wifiIp", wifiIp);
    number("errorBits", errorBits);
    number("errorStop", errorStop);
    number("funcFlags", funcFlags);
    text("devInfoName", devInfoName);
    text("devId", devId);
    if (o.contains(QLatin1String("extRecords"))) {
        // Cleared first so the stored set replaces the current one instead of mixing with it.
        extRecords.clear();
        const QJsonObject ext = o.value(QLatin1String("extRecords")).toObject();
        for (auto it = ext.begin(); it != ext.end(); ++it)
            extRecords.insert(it.key().toInt(), unhex(it.value()));
    }
    bytes("devMarkParam0", devMarkParam[0]);
    bytes("devMarkParam1", devMarkParam[1]);
}

bool SimState::save(const QString& path, QString* error) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // save leaves the earlier file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The Wi-Fi password is in here: owner-only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The result is not checked here because commit fails after a write error.
    file.write(QJsonDocument(toJson()).toJson());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// Both failure paths return before fromJson, so the state stays unchanged.
bool SimState::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &perr);
    if (!doc.isObject()) {
        if (error)
            *error = perr.errorString();
        return false;
    }
    fromJson(doc.object());
    return true;
}
