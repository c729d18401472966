#pragma once

#include <QPointF>
#include <QString>
#include <QVector>

#include <vector>

// A (rational) B-spline in the plane, evaluated by de Boor's algorithm.
// Knot vector size is control points + degree + 1; the domain runs from
// knot[degree] to knot[count]. Weights, when given, are evaluated in
// homogeneous coordinates.
class BSpline
{
public:
    // False, with the reason, for data that cannot form a B-spline: too few
    // control points for the degree, wrong knot count, decreasing or
    // non-finite knots, a knot repeated more than degree + 1 times, an empty
    // domain, or non-positive weights.
    bool setup(int degree, const std::vector<double>& knots, const std::vector<QPointF>& controlPoints,
               const std::vector<double>& weights, QString* reason);

    // Clamped knots spread evenly over [0, span]: degree + 1 equal knots at
    // each end.
    static std::vector<double> clampedKnots(int degree, int count, double span = 1.0);

    int degree() const { return m_nDegree; }
    double domainMin() const { return m_knots[m_nDegree]; }
    double domainMax() const { return m_knots[m_ctrl.size()]; }

    // u is clamped into the domain.
    QPointF evaluate(double u) const;
    // n points spread evenly over the domain, both ends included; one point
    // (the domain start) for n == 1.
    QVector<QPointF> sample(int n) const;

private:
    template<bool Rational, int Degree>
    QPointF evaluateAt(double u) const;
    template<bool Rational, int Degree>
    QVector<QPointF> sampleAt(int n) const;

    int m_nDegree = 0;
    std::vector<double> m_knots;
    std::vector<QPointF> m_ctrl;
    std::vector<double> m_weights;   // empty: all 1
};
