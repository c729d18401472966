/*
 * Estimates how long a record list takes to mark. timingFromSettings() gathers speeds and delays
 * from the pen file and the settings store; calculate() turns the speeds into virtual units per
 * second and follows the position from record to record, adding travel and delays in whole
 * microseconds.
 */
#include "jobs/builders/marktimeestimate.h"

#include <QDebug>

#include <cmath>

#include "app/services/devicetype.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/services/virtualfield.h"
#include "jobs/records/markopcodes.h"
#include "jobs/pens/penfiles.h"

namespace {

constexpr int CentreStart = 0x7FFF; // the walk starts one unit off the centre
constexpr int Centre = 32768;
constexpr int PreviewMode = 1;

// Cut to whole units: (3, 4) gives 5 and (1, 1) gives 1.
qint64 distance(qint64 dx, qint64 dy)
{
    return qint64(std::sqrt(double(dx * dx + dy * dy)));
}

} // namespace

MarkTimeEstimate::Timing MarkTimeEstimate::timingFromSettings(int mode)
{
    const QString path = PenFiles::absolutePath(PenFiles::getParamPathByType(true));
    // A pen file that is no regular file gives the defaults, told once.
    QString refusal;
    auto value = [&](const char* key, int def) {
        return PenFiles::readValue(path, QString::fromLatin1(key), def, &refusal);
    };
    Timing t;
    // Read through double, so a stored 1500.7 counts as 1500.
    t.markSpeed = int(value("markSpeed", 1000).toDouble());
    t.laserOnDelay = value("laserOnDelay", 100).toInt();
    t.laserOffDelay = value("laserOffDelay", 100).toInt();
    t.jumpSpeed = value("jumpSpeed", 4000).toInt();
    t.markEndDelay = value("markEndDelay", 100).toInt();
    t.markPoint = value("markPoint", 100).toInt();
    t.jumpDelay = value("jumpDelay", 200).toInt();
    // Replaces the marking speed read above; the delays and the jump speed stay those of the pen
    // file.
    if (mode == PreviewMode) {
        const ParamManage* store = ParamManage::getParamManage();
        if (store->readParam(QString::fromLatin1(SettingKeys::DefaultDevType)).toInt() == DevType::Gcode)
            t.markSpeed = value("previewSpeed", 1000).toInt();
        else
            t.markSpeed = store->readParam(QString::fromLatin1(SettingKeys::PreviewSpeed)).toInt();
    }
    if (!refusal.isEmpty())
        qWarning().noquote() << refusal;
    return t;
}

qint64 MarkTimeEstimate::calculate(const MarkDataList& data, int lensSize, const Timing& timing)
{
    // Virtual units per millimetre: a 100 mm lens gives 655.35, so 1000 mm/s becomes about 655350
    // units per second. A lens size of 0 makes both speeds 0 and so ends in -1.
    const double d = lensSize > 0 ? double(VirtualField::kSpan) / lensSize : 0.0;
    const double j = double(qint32(timing.jumpSpeed * d)); // virtual units per second
    const double m = double(qint32(timing.markSpeed * d));
    if (j <= 0 || m <= 0)
        return -1;

    qint64 px = CentreStart, py = CentreStart;
    qint64 t = 0;
    bool noMarkSinceDot = true;
    bool lastWasMark = false;
    for (const MarkData& r : data) {
        // The opcode is the low byte. Other records cost no time and leave the position as it is.
        const int op = r.nCmd & 0xFF;
        if (op != MarkOp::JumpTo && op != MarkOp::MarkTo && op != MarkOp::Dot)
            continue;
        const qint64 x = r.nHigh, y = r.nLow;
        const qint64 dist = distance(x - px, y - py);
        if (op == MarkOp::JumpTo) {
            // Before any mark there is no laser to switch off. After one, the default delays add
            // 100 + 100 here and 200 for the jump, 400 µs on top of the travel.
            const qint64 e = noMarkSinceDot ? 0 : qint64(timing.laserOffDelay) + timing.markEndDelay;
            t = qint64(dist / j * 1000000.0 + double(t + e));
            t += timing.jumpDelay;
            lastWasMark = false;
        } else if (op == MarkOp::MarkTo) {
            // Only a negative laser-on delay costs time at the start of a run.
            const qint64 e = (!lastWasMark && timing.laserOnDelay < 0) ? -qint64(timing.laserOnDelay) : 0;
            t = qint64(dist / m * 1000000.0 + double(t + e));
            lastWasMark = true;
            noMarkSinceDot = false;
        } else {
            // A dot at the current position, as after a jump to it, costs its dwell only;
            // elsewhere the travel at jump speed and the jump delay are added.
            if (x == px && y == py) {
                t += timing.markPoint;
            } else {
                t = qint64(double(t) + double(dist) * 1000000.0 / j);
                t += qint64(timing.jumpDelay) + timing.markPoint;
            }
            noMarkSinceDot = true;
            lastWasMark = false;
        }
        px = x;
        py = y;
    }
    // The way back to the centre counts as a jump without delays.
    const qint64 back = distance(px - Centre, py - Centre);
    return qint64(back / j * 1000000.0 + double(t));
}
