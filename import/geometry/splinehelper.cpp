/*
 * Samples a curve into a polygon by walking its parameter in coarse steps and halving a step while
 * the curve's middle strays from its chord. The constructors hand their points to rebuildSpline,
 * which keeps the curve made by createSpline and draws it at once, appending to m_polygon. The
 * first and last input points frame the samples, so a curve spanning the inner points is joined to
 * them by straight lines.
 */
#include "import/geometry/splinehelper.h"

namespace {
constexpr float kStep = 0.15f;          // parameter step of the coarse pass
constexpr float kEndSlack = 0.01f;      // last step may overrun maxT by this much
constexpr float kMinInterval = 0.001f;  // no split below this parameter width
constexpr float kFlatness = 0.1f;       // squared chord-midpoint deviation
}

SplineHelper::SplineHelper(std::vector<QVector2D> points, SplineType type, QObject* parent)
    : QObject(parent), m_points(points)
{
    // Empty knots make an open generic B-spline use clamped ones.
    std::vector<float> knots;
    rebuildSpline(points, type, 3, knots);
}

SplineHelper::SplineHelper(std::vector<QVector2D> points, SplineType type, int degree, std::vector<float>& knots,
                           QObject* parent)
    : QObject(parent), m_points(points)
{
    rebuildSpline(points, type, degree, knots);
}

void SplineHelper::rebuildSpline(std::vector<QVector2D> points, SplineType type, int degree,
                                 std::vector<float>& knots)
{
    if (points.empty())
        return;
    m_points = points;
    m_spline = createSpline(points, type, false, 0.0f, false, degree, knots);
    if (m_spline)
        drawSpline(*m_spline);
}

void SplineHelper::drawSpline(const Spline& curve)
{
    if (m_points.empty())
        return;
    m_polygon.append(m_points.front().toPointF());
    // For maxT 3 the slack keeps the twentieth step when the repeated additions round to just
    // above 3.
    const float limit = curve.maxT() + kEndSlack;
    for (float t = kStep; t <= limit; t += kStep)
        drawSplineSegment(curve, t - kStep, t);
    m_polygon.append(m_points.back().toPointF());
}

namespace {
void sampleInterval(const Spline& curve, float t0, float t1, QPolygonF& out)
{
    const QVector2D p0 = curve.position(t0);
    if (t1 - t0 <= kMinInterval)
        return;
    const float tm = (t0 + t1) / 2.0f;
    const QVector2D p1 = curve.position(t1);
    const QVector2D pm = curve.position(tm);
    const float deviation = ((p0 + p1) / 2.0f - pm).lengthSquared();
    if (deviation > kFlatness) {
        sampleInterval(curve, t0, tm, out);
        sampleInterval(curve, tm, t1, out);
    } else {
        // Flat enough: the middle is within about 0.32 (root of 0.1) of the chord's. The end is
        // left to the next interval, which starts there.
        out.append(p0.toPointF());
    }
}
}

void SplineHelper::drawSplineSegment(const Spline& curve, float t0, float t1)
{
    sampleInterval(curve, t0, t1, m_polygon);
}
