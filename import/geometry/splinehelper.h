#pragma once

#include <QObject>
#include <QPolygonF>
#include <QVector2D>

#include <memory>
#include <vector>

#include "import/geometry/spline.h"

// Builds a curve of a chosen kind from a list of points and samples it into
// a polygon whose density follows the curvature.
class SplineHelper : public QObject
{
    Q_OBJECT
public:
    enum SplineType {
        CatmullRom = 0,      // cubic Hermite through the points, neighbour tangents
        UniformBSpline = 1,  // uniform cubic B-spline (approximating)
        GenericBSpline = 2,  // given degree and knot vector
        NaturalSpline = 3,   // natural cubic, zero second derivative at the ends
        NotAKnotSpline = 4,  // natural cubic with not-a-knot ends
        QuinticHermite = 5   // any other value
    };

    SplineHelper(std::vector<QVector2D> points, SplineType type, QObject* parent = nullptr);
    SplineHelper(std::vector<QVector2D> points, SplineType type, int degree, std::vector<float>& knots,
                 QObject* parent = nullptr);

    void rebuildSpline(std::vector<QVector2D> points, SplineType type, int degree, std::vector<float>& knots);

    // Null for fewer than 4 points or data the kind cannot use.
    static std::shared_ptr<Spline> createSpline(const std::vector<QVector2D>& points, int type, bool looping,
                                                float alpha, bool includeEndpoints, int degree,
                                                std::vector<float>& knots);

    void drawSpline(const Spline& curve);
    void drawSplineSegment(const Spline& curve, float t0, float t1);

    QPolygonF getSplinePath() const { return m_polygon; }

private:
    std::vector<QVector2D> m_points;
    std::shared_ptr<Spline> m_spline;
    QPolygonF m_polygon;
};
