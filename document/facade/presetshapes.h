#pragma once

#include <QPolygonF>
#include <QVariantMap>

// What the canvas's and the file view's shape presets share. Geometry is
// device mm around the shape's centre, Y up.
namespace PresetShapes {

// Closed polygon of n vertices on radius r, the first at 90 degrees (top).
QPolygonF regular(int n, double r);

// The property map of a preset vector shape: outlined, fill type 1.
QVariantMap vectorMap();

} // namespace PresetShapes
