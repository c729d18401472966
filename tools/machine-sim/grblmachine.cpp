/*
 * Interprets G-code one line at a time, keeping modes, position and simulated time between lines.
 * execute() strips comments, answers "?" and "$" lines itself, and splits the rest into letter and
 * number pairs that it reads twice: first for modes, laser, feed and power, then for the axis
 * targets. moveTo() adds the travel time, hands a burn to the sink when the laser marks, and takes
 * over the new position. A refused line returns its error before moveTo() is reached.
 */
#include "grblmachine.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// GRBL's error codes for what this machine refuses.
constexpr int kErrExpectedLetter = 1;
constexpr int kErrBadNumber = 2;
constexpr int kErrInvalidStatement = 3;
constexpr int kErrUnsupported = 20;
constexpr int kErrUndefinedFeed = 22;

constexpr double kRapidMmPerMin = 6000.0;

QStringList error(int code) { return {QStringLiteral("error:%1").arg(code)}; }

QString num(double v) { return QString::number(v, 'f', 3); }

} // namespace

GrblMachine::GrblMachine() = default;

// With a 100 mm field, 10 mm gives 32768 + 6553.5, rounded to 39322. Nothing is clamped, so a
// position well outside the field gives a value outside 0 to 65535.
qint32 GrblMachine::toVirtualX(double mm) const { return qint32(std::lround(32768 + mm * 65535.0 / m_fieldMm)); }

// Machine Y grows upwards, the galvo's virtual Y downwards.
qint32 GrblMachine::toVirtualY(double mm) const { return qint32(std::lround(32768 - mm * 65535.0 / m_fieldMm)); }

QStringList GrblMachine::execute(const QString& rawLine)
{
    QString line = rawLine.trimmed();
    // Comments: "( ... )" and everything after ";".
    line.remove(QRegularExpression(QStringLiteral("\\([^)]*\\)")));
    const int semi = line.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        line.truncate(semi);
    line = line.trimmed();
    if (line.isEmpty())
        return {QStringLiteral("ok")};

    // The power field reads 0 while the laser is off, although m_power keeps the last S value for
    // the next M3 or M4.
    if (line == QLatin1String("?")) {
        const int job = m_jobState ? m_jobState() : 0;
        const QString state = job == 1 ? QStringLiteral("Run") : job == 2 ? QStringLiteral("Hold:0") : QStringLiteral("Idle");
        return {QStringLiteral("<%1|MPos:%2,%3,%4|FS:%5,%6>")
                    .arg(state, num(m_x), num(m_y), num(m_z))
                    .arg(m_feed)
                    .arg(m_laserOn ? m_power : 0),
                QStringLiteral("ok")};
    }
    if (line.startsWith(QLatin1Char('$'))) {
        const QString cmd = line.toUpper();
        if (cmd == QLatin1String("$H")) {
            // Homing jumps straight to the origin: it adds no simulated time and burns nothing,
            // because moveTo() is not involved.
            m_x = m_y = m_z = 0;
            m_laserOn = false;
            return {QStringLiteral("ok")};
        }
        if (cmd == QLatin1String("$X"))
            return {QStringLiteral("[MSG:Caution: Unlocked]"), QStringLiteral("ok")};
        if (cmd == QLatin1String("$$"))
            return {QStringLiteral("$30=%1").arg(m_maxPower), QStringLiteral("$31=0"), QStringLiteral("$32=1"),
                    QStringLiteral("ok")};
        if (cmd == QLatin1String("$I"))
            return {QStringLiteral("[VER:1.1h.SIM:]"), QStringLiteral("ok")};
        return error(kErrInvalidStatement);
    }

    // Words: a letter and a number each; spaces between them are allowed
    // ("G1 Z 2F1000 S200").
    const QString compact = QString(line).remove(QLatin1Char(' ')).toUpper();
    QVector<QPair<QChar, double>> words;
    int i = 0;
    while (i < compact.size()) {
        const QChar letter = compact.at(i);
        if (!letter.isLetter())
            return error(kErrExpectedLetter);
        int j = i + 1;
        while (j < compact.size() && (compact.at(j).isDigit() || compact.at(j) == QLatin1Char('.')
                                      || compact.at(j) == QLatin1Char('-') || compact.at(j) == QLatin1Char('+')))
            ++j;
        bool ok = false;
        const double value = compact.mid(i + 1, j - i - 1).toDouble(&ok);
        if (!ok)
            return error(kErrBadNumber);
        words.append({letter, value});
        i = j;
    }

    // Targets start at the current position, so an axis the line does not name stays where it is.
    double tx = m_x, ty = m_y, tz = m_z;
    bool axisWord = false;
    bool programEnd = false;
    // Modal words first, so that "G91 G1 X5" moves relatively.
    for (const auto& w : qAsConst(words)) {
        const int code = int(w.second);
        if (w.first == QLatin1Char('G')) {
            switch (code) {
            case 0: m_motion = 0; break;
            case 1: m_motion = 1; break;
            case 20: m_inches = true; break;
            case 21: m_inches = false; break;
            case 54: break;
            case 90: m_relative = false; break;
            case 91: m_relative = true; break;
            default: return error(kErrUnsupported);
            }
        } else if (w.first == QLatin1Char('M')) {
            switch (code) {
            case 3:
            case 4: m_laserOn = true; break;
            case 5: m_laserOn = false; break;
            case 2:
            case 30: programEnd = true; break;
            default: return error(kErrUnsupported);
            }
        } else if (w.first == QLatin1Char('F')) {
            // Feed is stored in mm per minute: "G20 F10" stores 254.
            m_feed = w.second * (m_inches ? 25.4 : 1.0);
        } else if (w.first == QLatin1Char('S')) {
            m_power = w.second;
        }
    }
    // Distances in the units the modal words above leave in force.
    const double unitNow = m_inches ? 25.4 : 1.0;
    for (const auto& w : qAsConst(words)) {
        const double mm = w.second * unitNow;
        if (w.first == QLatin1Char('X')) {
            // After "G91 G20", "X1" moves 25.4 mm on from the current X; under G90 it goes to 25.4
            // mm.
            tx = m_relative ? tx + mm : mm;
            axisWord = true;
        } else if (w.first == QLatin1Char('Y')) {
            ty = m_relative ? ty + mm : mm;
            axisWord = true;
        } else if (w.first == QLatin1Char('Z')) {
            tz = m_relative ? tz + mm : mm;
            axisWord = true;
        } else if (QStringLiteral("GMFS").contains(w.first)) {
            continue;
        } else {
            return error(kErrUnsupported);
        }
    }
    QStringList answer{QStringLiteral("ok")};
    if (axisWord) {
        // The motion mode persists between lines, so a bare "X5" repeats the last G0 or G1. A feed
        // move without a positive F is refused here, before the position changes.
        if (m_motion == 1 && m_feed <= 0)
            return error(kErrUndefinedFeed);
        answer = moveTo(tx, ty, tz, m_motion == 0);
    }
    // This follows the move, so a move on the same line as M2 still runs with the laser state and
    // distance mode its words set.
    if (programEnd) {
        // Program end: absolute distances, laser off.
        m_relative = false;
        m_laserOn = false;
    }
    return answer;
}

QStringList GrblMachine::moveTo(double x, double y, double z, bool rapid)
{
    // The length includes Z, so a pure Z move takes time too. For example, 10 mm at 600 mm/min is
    // 10 mm/s and adds 1,000,000 microseconds.
    const double d = std::sqrt((x - m_x) * (x - m_x) + (y - m_y) * (y - m_y) + (z - m_z) * (z - m_z));
    const double feed = rapid ? kRapidMmPerMin : m_feed;
    if (feed > 0)
        m_elapsedUs += qint64(d / (feed / 60.0) * 1e6);
    // A burn needs travel in X or Y; a Z move alone leaves no mark.
    if (!rapid && m_laserOn && m_power > 0 && m_sink && (x != m_x || y != m_y)) {
        BurnSegment s;
        s.kind = BurnSegment::Line;
        s.x0 = toVirtualX(m_x);
        s.y0 = toVirtualY(m_y);
        s.x1 = toVirtualX(x);
        s.y1 = toVirtualY(y);
        // Shade runs from 0 to 1000 as a share of the maximum power: S250 of 1000 gives 250, and
        // anything above the maximum is held at 1000.
        s.shade = quint16(qBound(0.0, m_power / m_maxPower * 1000.0, 1000.0));
        m_sink(s);
    }
    // The old position is the start of the segment above, so it may only be replaced now.
    m_x = x;
    m_y = y;
    m_z = z;
    return {QStringLiteral("ok")};
}
