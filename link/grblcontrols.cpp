/*
 * Turns laser and move requests into G-code lines and hands each one to the link. Moves run in
 * relative mode (G91) and go back to absolute mode (G90) before M2. The power last given to
 * GRBLDevLaserOn is remembered until GRBLDevLaserOff, and both move methods finish by sending it
 * again.
 */
#include "grblcontrols.h"

#include "link/serialcontrol.h"

namespace {
// The S word is power in tenths of a percent; multiplied in single precision.
double sWord(float power)
{
    // A power of 40.5 gives 405.
    return double(power * 10.0f);
}
} // namespace

GrblControls::GrblControls(SerialControl* link, QObject* parent)
    : QObject(parent)
    , m_pLink(link)
{
}

QString GrblControls::number(double value)
{
    return QString::number(value, 'g', 6);
}

void GrblControls::line(const QString& text)
{
    m_pLink->sendGrblCmd(text + QLatin1Char('\n'));
}

void GrblControls::sendGrblCmd(QString text)
{
    m_pLink->sendGrblCmd(text);
}

void GrblControls::GRBLDevLaserOn(float power)
{
    m_fGrblLaserPower = power;
    line(QStringLiteral("M3"));
    line(QStringLiteral("G1 F100 S%1").arg(number(sWord(power))));
}

void GrblControls::GRBLDevLaserOff()
{
    m_fGrblLaserPower = 0;
    line(QStringLiteral("M5"));
}

// M2 ends the program and switches the laser output off, so a laser that was on has to be lit
// again. A stored power of zero means it was off, and nothing is sent.
void GrblControls::restoreLaser()
{
    if (m_fGrblLaserPower > 0)
        GRBLDevLaserOn(m_fGrblLaserPower);
}

void GrblControls::devMoveControl(float x, float y, float feed, float power)
{
    line(QStringLiteral("G21 G54"));
    line(QStringLiteral("G91"));
    line(QStringLiteral("G1 X%1 Y%2 F%3 S%4")
             .arg(number(double(x)), number(double(y)), number(double(feed)), number(sWord(power))));
    line(QStringLiteral("G90"));
    line(QStringLiteral("M2"));
    restoreLaser();
}

void GrblControls::devMoveControlZ(float z, float feed, float power)
{
    line(QStringLiteral("G21 G54"));
    line(QStringLiteral("G91"));
    line(QStringLiteral("G1 Z %1F%2 S%3").arg(number(double(z)), number(double(feed)), number(sWord(power))));
    line(QStringLiteral("G90"));
    line(QStringLiteral("M2"));
    restoreLaser();
}

void GrblControls::devMoveControlReset()
{
    m_pLink->sendGrblCmd(QStringLiteral("$H\n"));
}
