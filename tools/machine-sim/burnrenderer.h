#pragma once

#include <QImage>
#include <QVector>

#include "tools/machine-sim/burnsegment.h"

// Draws what the laser burned onto a white workpiece: the marking field
// (virtual 0..65535, y down) spans `fieldPixels` pixels; burns outside the
// field (moving-workpiece windows) widen the picture to the right.
class BurnRenderer
{
public:
    static QImage render(const QVector<BurnSegment>& burns, int fieldPixels, double lineWidthPx = 1.0);
    static bool save(const QVector<BurnSegment>& burns, int fieldPixels, const QString& path,
                     QString* error = nullptr);
};
