#pragma once

#include <QList>
#include <QPolygonF>

// Mean x of a polygon's points; 0 for an empty polygon.
double calculateAverageX(const QPolygonF& polygon);

// The polygons ordered by ascending mean x (moving jobs mark left to right).
// Equal means may come out in any order; the input is not changed.
QList<QPolygonF> sortPolygonsByAverageX(const QList<QPolygonF>& polygons);
