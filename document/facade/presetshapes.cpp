/*
 * Builds the closed outline and property map that preset shapes share. With n = 4 and r = 10 the
 * vertices start at (0, 10) and go on to (-10, 0).
 */
#include "document/facade/presetshapes.h"

#include <QtMath>

#include <cmath>

namespace PresetShapes {

namespace {
constexpr int kFillOutline = 1;
constexpr int kFillType = 1;
} // namespace

QPolygonF regular(int n, double r)
{
    QPolygonF poly;
    for (int k = 0; k < n; ++k) {
        const double a = (90.0 + k * 360.0 / n) * M_PI / 180.0;
        poly << QPointF(r * std::cos(a), r * std::sin(a));
    }
    // n must be at least 1, since first() needs a vertex.
    poly << poly.first();
    return poly;
}

QVariantMap vectorMap()
{
    QVariantMap map;
    map.insert(QStringLiteral("FillMode"), kFillOutline);
    map.insert(QStringLiteral("FillType"), kFillType);
    return map;
}

} // namespace PresetShapes
