#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "tools/machine-sim/burnsegment.h"

// A G-code machine as GRBL firmware runs it, as far as the program drives
// one: millimetre/inch units, absolute/relative distances, G0/G1 moves with
// feed and laser power, M3/M4/M5 laser on and off, M2 program end, $H
// homing, and the "?" status report. Each line gets GRBL's answer: "ok",
// "error:N", or the report lines followed by "ok".
class GrblMachine
{
public:
    GrblMachine();

    // Executes one line (without its line end) and returns the answer lines.
    QStringList execute(const QString& line);

    double x() const { return m_x; }
    double y() const { return m_y; }
    double z() const { return m_z; }
    double feed() const { return m_feed; }
    double power() const { return m_power; } // S word
    bool laserOn() const { return m_laserOn; }
    bool relative() const { return m_relative; }
    qint64 elapsedUs() const { return m_elapsedUs; }

    // State of a job of marking records, for the status report: 0 none
    // ("Idle"), 1 running ("Run"), 2 paused ("Hold:0").
    void setJobState(std::function<int()> state) { m_jobState = std::move(state); }
    // Where a job of marking records left the head, in machine millimetres.
    void setPosition(double x, double y)
    {
        m_x = x;
        m_y = y;
    }
    // The field the burns are placed in: mm across, machine origin at its centre.
    void setFieldMm(double mm) { m_fieldMm = mm > 0 ? mm : 100.0; }
    double fieldMm() const { return m_fieldMm; }
    // Burns of G1 moves with the laser on and S above 0, in virtual units.
    void setBurnSink(std::function<void(const BurnSegment&)> sink) { m_sink = std::move(sink); }

private:
    QStringList moveTo(double x, double y, double z, bool rapid);
    qint32 toVirtualX(double mm) const;
    qint32 toVirtualY(double mm) const;

    double m_x = 0, m_y = 0, m_z = 0;
    double m_feed = 0;
    double m_power = 0;
    double m_maxPower = 1000; // $30
    bool m_laserOn = false;
    bool m_relative = false;
    bool m_inches = false;
    std::function<int()> m_jobState;
    int m_motion = 0; // 0 rapid, 1 feed
    qint64 m_elapsedUs = 0;
    double m_fieldMm = 100.0;
    std::function<void(const BurnSegment&)> m_sink;
};
