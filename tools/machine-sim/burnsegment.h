#pragma once

#include <QtGlobal>

// One thing the laser burned, in absolute virtual units (x may exceed 65535
// when a moving-workpiece job steps through field windows).
struct BurnSegment
{
    enum Kind : quint8 { Line, Dot, Pixel };
    qint32 x0 = 0;
    qint32 y0 = 0;
    qint32 x1 = 0;
    qint32 y1 = 0;
    quint16 shade = 1000; // power in tenths of a percent; for pixels 1000 x layers / layer count
    Kind kind = Line;
};
