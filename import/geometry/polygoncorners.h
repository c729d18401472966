#pragma once

#include <QList>
#include <QVector3D>

// Moves every corner of a polygon along its angle bisector so that the edges
// lie `offset` units further out (negative: inwards). A closed polygon (last
// point equal to the first) stays closed. When every corner turns the same
// way the bisector direction is taken as it is. Z is dropped to 0.
QList<QVector3D> offsetPolygonCorners(QList<QVector3D> polygon, float offset);
