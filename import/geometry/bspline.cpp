#include "import/geometry/bspline.h"


#include <algorithm>
#include <cmath>

namespace {
// Refuse absurd degrees before allocating per-evaluation work arrays.
constexpr int kMaxDegree = 64;
}

std::vector<double> BSpline::clampedKnots(int degree, int count, double span)
{
    std::vector<double> knots;
    if (degree < 0 || count <= degree)
        return knots;
    const int size = count + degree + 1;
    const int inner = count - degree;   // number of knot intervals in the domain
    knots.reserve(size);
    for (int i = 0; i < size; ++i) {
        const int k = std::clamp(i - degree, 0, inner);
        knots.push_back(span * k / inner);
    }
    return knots;
}

bool BSpline::setup(int degree, const std::vector<double>& knots, const std::vector<QPointF>& controlPoints,
                    const std::vector<double>& weights, QString* reason)
{
    auto refuse = [reason](const char* text) {
        if (reason)
            *reason = QString::fromLatin1(text);
        return false;
    };
    const size_t n = controlPoints.size();
    if (degree < 0 || degree > kMaxDegree)
        return refuse("unsupported degree");
    if (n < size_t(degree) + 1)
        return refuse("degree must be below the number of control points");
    if (knots.size() != n + size_t(degree) + 1)
        return refuse("knot count must be control points + degree + 1");
    int run = 1;
    for (size_t i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i]))
            return refuse("knot is not a number");
        if (i > 0) {
            if (knots[i] < knots[i - 1])
                return refuse("knots decrease");
            run = knots[i] == knots[i - 1] ? run + 1 : 1;
            if (run > degree + 1)
                return refuse("knot multiplicity exceeds the order");
        }
    }
    if (!(knots[size_t(degree)] < knots[n]))
        return refuse("empty domain");
    for (const QPointF& p : controlPoints) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return refuse("control point is not a number");
    }
    if (!weights.empty()) {
        if (weights.size() != n)
            return refuse("weight count differs from the control points");
        for (double w : weights) {
            if (!(w > 0.0) || !std::isfinite(w))
                return refuse("weight is not positive");
        }
    }
    m_nDegree = degree;
    m_knots = knots;
    m_ctrl = controlPoints;
    m_weights = weights;
    return true;
}

QPointF BSpline::evaluate(double u) const
{
    if (m_ctrl.empty())
        return QPointF();
    return m_weights.empty() ? evaluateAt<false, -1>(u) : evaluateAt<true, -1>(u);
}

// Without weights (all 1) the homogeneous coordinate stays 1 and is left out.
// Degree: the spline's degree where it is known when compiled (the loops
// then unrolled), -1 for any. The same operations in the same order either
// way: the points are the same to the bit.
template<bool Rational, int Degree>
QPointF BSpline::evaluateAt(double u) const
{
    const int p = Degree >= 0 ? Degree : m_nDegree;
    constexpr int kHeld = Degree >= 0 ? Degree + 1 : kMaxDegree + 1;
    const int n = int(m_ctrl.size());
    u = std::clamp(u, domainMin(), domainMax());
    // Span k with knot[k] <= u < knot[k+1], kept inside [p, n-1] so that the
    // domain's end evaluates on the last non-empty span.
    int k = int(std::upper_bound(m_knots.begin() + p, m_knots.begin() + n, u) - m_knots.begin()) - 1;
    k = std::clamp(k, p, n - 1);
    while (k > p && m_knots[size_t(k)] >= m_knots[size_t(k) + 1])
        --k;

    double x[kHeld], y[kHeld], w[kHeld];
    for (int j = 0; j <= p; ++j) {
        const size_t i = size_t(j + k - p);
        if (Rational) {
            const double wi = m_weights[i];
            x[j] = m_ctrl[i].x() * wi;
            y[j] = m_ctrl[i].y() * wi;
            w[j] = wi;
        } else {
            x[j] = m_ctrl[i].x();
            y[j] = m_ctrl[i].y();
        }
    }
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            const double left = m_knots[size_t(j + k - p)];
            const double right = m_knots[size_t(j + 1 + k - r)];
            const double denom = right - left;
            const double a = denom > 0.0 ? (u - left) / denom : 0.0;
            x[j] = (1.0 - a) * x[j - 1] + a * x[j];
            y[j] = (1.0 - a) * y[j - 1] + a * y[j];
            if (Rational)
                w[j] = (1.0 - a) * w[j - 1] + a * w[j];
        }
    }
    return Rational ? QPointF(x[p] / w[p], y[p] / w[p]) : QPointF(x[p], y[p]);
}

// n points as sample gives them, each by evaluateAt<Rational, Degree>.
template<bool Rational, int Degree>
QVector<QPointF> BSpline::sampleAt(int n) const
{
    QVector<QPointF> points(n);
    QPointF* out = points.data();
    const double a = domainMin();
    const double b = domainMax();
    for (int i = 0; i < n; ++i)
        out[i] = evaluateAt<Rational, Degree>(i == n - 1 ? b : a + (b - a) * i / (n - 1));
    return points;
}

QVector<QPointF> BSpline::sample(int n) const
{
    QVector<QPointF> points;
    if (n <= 0 || m_ctrl.empty())
        return points;
    if (n == 1) {
        points.append(evaluate(domainMin()));
        return points;
    }
    // The degrees drawings use, unrolled: a spline is sampled at a
    // thousand points.
    const bool rational = !m_weights.empty();
    switch (m_nDegree) {
    case 1:
        return rational ? sampleAt<true, 1>(n) : sampleAt<false, 1>(n);
    case 2:
        return rational ? sampleAt<true, 2>(n) : sampleAt<false, 2>(n);
    case 3:
        return rational ? sampleAt<true, 3>(n) : sampleAt<false, 3>(n);
    default:
        return rational ? sampleAt<true, -1>(n) : sampleAt<false, -1>(n);
    }
}
