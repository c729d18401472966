#pragma once

#include <QList>
#include <QPointF>

#include "jobs/records/markdata.h"

// Point arithmetic the G-code builders share. Object geometry is virtual and
// item-relative; an item's scene position is in real (scene) units. Ratios
// are single precision, sums double, results truncated toward zero, so the
// records match those of the other builders to the unit.
struct GrblField
{
    float virPerRealX = 0; // virtual units per scene unit
    float virPerRealY = 0;
    float virPerDevX = 0;  // virtual units per millimetre
    float virPerDevY = 0;

    GrblField(float realW, float realH, float devW, float devH, float virW, float virH)
        : virPerRealX(virW / realW), virPerRealY(virH / realH), virPerDevX(virW / devW), virPerDevY(virH / devH)
    {
    }

    // A path point p (virtual, item-relative) of an item at scene position pos.
    qint32 pathX(const QPointF& pos, double px) const { return qint32(double(virPerRealX) * pos.x() + px); }
    qint32 pathY(const QPointF& pos, double py) const { return qint32(double(virPerRealY) * pos.y() + py); }

    // Pixel c / row r of an image of s mm per pixel whose scene bounding
    // rectangle starts at (left, top).
    qint32 pixelX(double left, int c, float s) const
    {
        const float mm = float(c) * s;
        return qint32(double(virPerRealX) * left + double(virPerDevX * mm));
    }
    qint32 pixelY(double top, int r, float s) const
    {
        const float mm = float(r) * s;
        return qint32(double(virPerRealY) * top + double(virPerDevY * mm));
    }
};

// Laser-off distance the head runs past an image or hatch row before it
// turns, virtual units (2.5 mm on a 100 mm field).
constexpr double kGrblOverscan = 1638.0;
constexpr qint32 kGrblOverscanUnits = 1638;

// Halves of the last point record of a list (0, 0 when there is none).
MarkData grblLastPoint(const MarkDataList& records, MarkData fallback = MarkData());
