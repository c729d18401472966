#pragma once

#include <QPointF>
#include <QString>

#include <vector>

// Where a shape's markers stand: each vertex of its outline in the shape's
// user units, the way its outline runs there (degrees, y down, 0 along +x)
// and which marker it takes. The way at a vertex between two segments is
// the bisector of the way in and the way out; at the start of a sub-path
// only the way out counts (closed or not), at the path's end only the way in.
class SvgMarkerPoints
{
public:
    enum Role { Start, Mid, End };
    struct Vertex
    {
        QPointF at;
        double angle; // degrees
        Role role;
    };

    // Path data ("M10 10 L20 20 ..."); what follows an error is left out.
    static std::vector<Vertex> fromPathData(const QString& d);
    // A polyline's or polygon's points ("10,10 20,20 ...").
    static std::vector<Vertex> fromPoints(const QString& points, bool closed);
    // A line from one point to the other.
    static std::vector<Vertex> fromLine(const QPointF& from, const QPointF& to);
};
