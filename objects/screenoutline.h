#pragma once

#include <QRectF>

#include <vector>

// A large outline as the canvas draws it: float x, y pairs in the item's
// virtual units, one part per run of about the same number of points so
// that helpers can share the drawing; a pair with a NaN x lifts the pen
// before the next one. For the screen only: marking, saving and editing
// read the outline itself.
struct ScreenOutline
{
    std::vector<std::vector<float>> parts;
    std::vector<QRectF> partBounds;   // the points of each part
    QRectF bounds;                    // of all points
    long long pairs = 0;              // pen lifts included
};
