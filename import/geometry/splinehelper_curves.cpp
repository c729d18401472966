/*
 * Evaluates the curve kinds that createSpline chooses between, each a Spline giving a position for
 * a parameter from 0 to maxT(). The neighbour-tangent kinds share one base that turns the
 * parameter into a segment and four points, and differ just in how they blend these. The natural
 * kinds solve a sparse linear system once, in the constructor, and evaluate from the stored second
 * derivatives. The generic kind passes the parameter on to a BSpline. createSpline returns null
 * where the points, knots or system give no usable curve.
 */
#include "import/geometry/splinehelper.h"

#include <Eigen/Sparse>
#include <Eigen/SparseLU>

#include <algorithm>
#include <cmath>

#include "import/geometry/bspline.h"

// The curve kinds behind SplineHelper::createSpline. Open curves of the
// neighbour-tangent kinds (0, 1, quintic) span the points 1 .. n-2, one unit
// of the parameter per segment; looping ones span every point, the last
// segment returning to the first.

namespace {

// Knot distance between two points: 1 for alpha 0, else the length to the power alpha, so points 9
// apart with alpha 0.5 are 3 apart in the parameter. The floor keeps coincident points from making
// a span of width zero, which the curves divide by.
float spacing(const QVector2D& a, const QVector2D& b, float alpha)
{
    if (alpha == 0.0f)
        return 1.0f;
    return std::max(std::pow((b - a).length(), alpha), 1e-4f);
}

// Segment index and local parameter for a curve of `segments` unit segments.
int segmentAt(float t, int segments, float& u)
{
    int seg = int(std::floor(t));
    // The curve's end belongs to the last segment: with 3 segments, t = 3 floors to 3, is held to
    // 2 and gives u = 1. A t slightly past the end lands on the same position.
    seg = std::clamp(seg, 0, segments - 1);
    u = std::clamp(t - float(seg), 0.0f, 1.0f);
    return seg;
}

// Base of the kinds whose segment depends on its two end points and the one beyond each. An open
// curve needs at least 4 points, or segments() falls below 1; createSpline sees to that.
class NeighbourCurve : public Spline
{
public:
    NeighbourCurve(const std::vector<QVector2D>& points, bool looping)
        : m_points(points), m_bLooping(looping)
    {
    }
    float maxT() const override { return float(segments()); }
    QVector2D position(float t) const override
    {
        float u = 0.0f;
        const int seg = segmentAt(t, segments(), u);
        // Open, the first segment starts at point 1, so that it has a neighbour before it. With 6
        // points, t = 1.5 is segment 1: i = 2, u = 0.5, blending points 1 to 4.
        const int i = m_bLooping ? seg : seg + 1;   // start point of the segment
        return segment(at(i - 1), at(i), at(i + 1), at(i + 2), u, i);
    }

protected:
    // The position at u (0 to 1) between p1 and p2; i is the index of p1, for a kind that reads
    // points through at().
    virtual QVector2D segment(const QVector2D& p0, const QVector2D& p1, const QVector2D& p2, const QVector2D& p3,
                              float u, int i) const = 0;
    int count() const { return int(m_points.size()); }
    int segments() const { return m_bLooping ? count() : count() - 3; }
    const QVector2D& at(int i) const
    {
        const int n = count();
        // Looping, the index wraps both ways; n is added because % keeps the sign: with 5 points,
        // -1 becomes 4. Open, it is held to the ends.
        return m_points[size_t(m_bLooping ? ((i % n) + n) % n : std::clamp(i, 0, n - 1))];
    }

    std::vector<QVector2D> m_points;
    bool m_bLooping;
};

class CatmullRomCurve : public NeighbourCurve
{
public:
    CatmullRomCurve(const std::vector<QVector2D>& points, bool looping, float alpha)
        : NeighbourCurve(points, looping), m_fAlpha(alpha)
    {
    }

protected:
    QVector2D segment(const QVector2D& p0, const QVector2D& p1, const QVector2D& p2, const QVector2D& p3, float u,
                      int) const override
    {
        // Barry-Goldman pyramid: the alpha exponent sets the knot spacing.
        const float t0 = 0.0f;
        const float t1 = t0 + spacing(p0, p1, m_fAlpha);
        const float t2 = t1 + spacing(p1, p2, m_fAlpha);
        const float t3 = t2 + spacing(p2, p3, m_fAlpha);
        // Maps u onto the middle knot span. At u = 0, t is t1 and a1, a2 and b1 all come to p1, so
        // the curve passes through p1, and likewise through p2 at u = 1.
        const float t = t1 + u * (t2 - t1);
        const QVector2D a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
        const QVector2D a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
        const QVector2D a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
        const QVector2D b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
        const QVector2D b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
        return b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1));
    }

private:
    float m_fAlpha;
};

class UniformBSplineCurve : public NeighbourCurve
{
public:
    using NeighbourCurve::NeighbourCurve;

protected:
    QVector2D segment(const QVector2D& p0, const QVector2D& p1, const QVector2D& p2, const QVector2D& p3, float u,
                      int) const override
    {
        // The four weights sum to 1. At u = 0 they are 1/6, 4/6, 1/6 and 0, so the curve passes
        // near p1 rather than through it; at u = 1 the same weights fall on p1, p2 and p3, which
        // is where the next segment starts.
        const float u2 = u * u, u3 = u2 * u;
        const float b0 = (1 - u) * (1 - u) * (1 - u) / 6.0f;
        const float b1 = (3 * u3 - 6 * u2 + 4) / 6.0f;
        const float b2 = (-3 * u3 + 3 * u2 + 3 * u + 1) / 6.0f;
        const float b3 = u3 / 6.0f;
        return p0 * b0 + p1 * b1 + p2 * b2 + p3 * b3;
    }
};

class QuinticHermiteCurve : public NeighbourCurve
{
public:
    using NeighbourCurve::NeighbourCurve;

protected:
    QVector2D segment(const QVector2D&, const QVector2D& p1, const QVector2D& p2, const QVector2D&, float u,
                      int i) const override
    {
        // First and second derivatives at both ends, as central differences. The next segment
        // computes the same values for the shared point, so the two join with equal slope and
        // curvature.
        const QVector2D v1 = (at(i + 1) - at(i - 1)) / 2.0f;
        const QVector2D v2 = (at(i + 2) - at(i)) / 2.0f;
        const QVector2D a1 = at(i + 1) - at(i) * 2.0f + at(i - 1);
        const QVector2D a2 = at(i + 2) - at(i + 1) * 2.0f + at(i);
        const float u2 = u * u, u3 = u2 * u, u4 = u3 * u, u5 = u4 * u;
        const float h0 = 1 - 10 * u3 + 15 * u4 - 6 * u5;
        const float h1 = u - 6 * u3 + 8 * u4 - 3 * u5;
        const float h2 = 0.5f * u2 - 1.5f * u3 + 1.5f * u4 - 0.5f * u5;
        const float h3 = 0.5f * u3 - u4 + 0.5f * u5;
        const float h4 = -4 * u3 + 7 * u4 - 3 * u5;
        const float h5 = 10 * u3 - 15 * u4 + 6 * u5;
        return p1 * h0 + v1 * h1 + a1 * h2 + a2 * h3 + v2 * h4 + p2 * h5;
    }
};

class GenericBSplineCurve : public Spline
{
public:
    explicit GenericBSplineCurve(const BSpline& spline) : m_spline(spline) {}
    float maxT() const override { return float(m_spline.domainMax() - m_spline.domainMin()); }
    QVector2D position(float t) const override
    {
        // The BSpline's own domain may start elsewhere than at 0: for a domain of 3 to 8, maxT is
        // 5 and t = 0 evaluates at 3.
        return QVector2D(m_spline.evaluate(m_spline.domainMin() + double(t)));
    }

private:
    BSpline m_spline;
};

// Interpolating cubic over knots t_i with second derivatives M_i solved from
// the end conditions (natural, not-a-knot, or periodic when looping).
class NaturalCurve : public Spline
{
public:
    enum Ends { Natural, NotAKnot, Periodic };

    NaturalCurve(std::vector<QVector2D> points, Ends ends, float alpha) : m_points(std::move(points))
    {
        const int n = int(m_points.size());
        const bool periodic = ends == Periodic;
        // A closed curve has one span more, from the last point back to the first.
        const int spans = periodic ? n : n - 1;
        m_knots.resize(size_t(spans) + 1, 0.0f);
        for (int i = 0; i < spans; ++i)
            m_knots[size_t(i) + 1] = m_knots[size_t(i)] + spacing(point(i), point(i + 1), alpha);
        // Not-a-knot needs two inner knots: with 3 points both end rows would be the same equation
        // and the matrix singular.
        if (ends == NotAKnot && n < 4)
            ends = Natural;

        // Unknowns M_0 .. M_{m}; periodic: M_0 .. M_{n-1}, M_n == M_0.
        const int m = n;
        Eigen::SparseMatrix<double> A(m, m);
        Eigen::MatrixXd rhs = Eigen::MatrixXd::Zero(m, 2);
        std::vector<Eigen::Triplet<double>> entries;
        auto h = [this](int i) { return double(m_knots[size_t(i) + 1] - m_knots[size_t(i)]); };
        auto slope = [this, &h](int i, int c) {
            return double(point(i + 1)[c] - point(i)[c]) / h(i);
        };
        for (int row = 0; row < m; ++row) {
            const bool interior = periodic || (row > 0 && row < m - 1);
            if (interior) {
                const int prev = periodic ? (row + m - 1) % m : row - 1;
                const int next = periodic ? (row + 1) % m : row + 1;
                // Equal first derivatives on both sides of the knot give this row. For values 0,
                // 1, 0 at unit spacing with natural ends it reads 4 M = 6 (-1 - 1), so M = -3. Row
                // 0 of a closed curve takes the closing span as the one before.
                const double hp = h(periodic ? prev : row - 1);
                const double hn = h(row);
                entries.emplace_back(row, prev, hp);
                entries.emplace_back(row, row, 2.0 * (hp + hn));
                entries.emplace_back(row, next, hn);
                for (int c = 0; c < 2; ++c)
                    rhs(row, c) = 6.0 * (slope(row, c) - slope(periodic ? prev : row - 1, c));
            } else if (ends == NotAKnot) {
                // Third derivative continuous across the second (last but one) knot.
                const int a = row == 0 ? 0 : m - 3;
                const double h0 = h(a), h1 = h(a + 1);
                // From (M1 - M0) / h0 = (M2 - M1) / h1, multiplied out; the right side stays zero.
                entries.emplace_back(row, a, h1);
                entries.emplace_back(row, a + 1, -(h0 + h1));
                entries.emplace_back(row, a + 2, h0);
            } else {
                // With the right side left at zero this sets the end's second derivative to zero.
                entries.emplace_back(row, row, 1.0);
            }
        }
        A.setFromTriplets(entries.begin(), entries.end());
        Eigen::SparseLU<Eigen::SparseMatrix<double>> solver;
        solver.compute(A);
        m_bValid = solver.info() == Eigen::Success;
        if (m_bValid) {
            Eigen::MatrixXd M = solver.solve(rhs);
            // A solve can report success and still hold infinities or NaN, so the values are
            // checked too.
            m_bValid = solver.info() == Eigen::Success && M.allFinite();
            m_second.resize(size_t(m));
            for (int i = 0; i < m; ++i)
                m_second[size_t(i)] = QVector2D(float(M(i, 0)), float(M(i, 1)));
        }
    }

    // To be asked before position(): after a failed factorization m_second is empty, and second()
    // would take a remainder by zero.
    bool isValid() const { return m_bValid; }
    float maxT() const override { return m_knots.back(); }
    QVector2D position(float t) const override
    {
        t = std::clamp(t, 0.0f, m_knots.back());
        // The last knot not above t starts the span. With knots 0, 1, 2, 3, t = 1.5 gives span 1;
        // t = 3 gives 3, which the clamp brings back to span 2, the last one.
        int i = int(std::upper_bound(m_knots.begin(), m_knots.end(), t) - m_knots.begin()) - 1;
        i = std::clamp(i, 0, int(m_knots.size()) - 2);
        const float h = m_knots[size_t(i) + 1] - m_knots[size_t(i)];
        const float s = t - m_knots[size_t(i)];
        const float r = h - s;
        const QVector2D& m0 = second(i);
        const QVector2D& m1 = second(i + 1);
        // The cubic of one span from its end points and second derivatives, r and s being the
        // distances to its ends. At s = 0 the m0 terms cancel and point(i) is left.
        return m0 * (r * r * r / (6 * h)) + m1 * (s * s * s / (6 * h)) + (point(i) / h - m0 * (h / 6)) * r
               + (point(i + 1) / h - m1 * (h / 6)) * s;
    }

private:
    // The remainder lets the closing span of a periodic curve ask for point n and get point 0.
    const QVector2D& point(int i) const { return m_points[size_t(i) % m_points.size()]; }
    const QVector2D& second(int i) const { return m_second[size_t(i) % m_second.size()]; }

    std::vector<QVector2D> m_points;
    std::vector<float> m_knots;
    std::vector<QVector2D> m_second;
    bool m_bValid = false;
};

} // namespace

// The knots are read just for an open generic B-spline, and alpha by the Catmull-Rom and natural
// kinds.
std::shared_ptr<Spline> SplineHelper::createSpline(const std::vector<QVector2D>& points, int type, bool looping,
                                                   float alpha, bool includeEndpoints, int degree,
                                                   std::vector<float>& knots)
{
    if (points.size() < 4)
        return nullptr;
    switch (type) {
    case CatmullRom:
        return std::make_shared<CatmullRomCurve>(points, looping, alpha);
    case UniformBSpline:
        return std::make_shared<UniformBSplineCurve>(points, looping);
    case GenericBSpline: {
        std::vector<QPointF> ctrl;
        for (const QVector2D& p : points)
            ctrl.push_back(p.toPointF());
        if (looping) {
            // Closed: wrap the first `degree` points round, uniform knots.
            for (int i = 0; i < degree && i < int(points.size()); ++i)
                ctrl.push_back(points[size_t(i)].toPointF());
        }
        std::vector<double> k;
        if (!looping && !knots.empty()) {
            k.assign(knots.begin(), knots.end());
        } else if (looping) {
            // One knot for each control point plus degree + 1: 5 points of degree 3 become 8 when
            // wrapped and get the knots 0 to 11.
            for (size_t i = 0; i < ctrl.size() + size_t(std::max(degree, 0)) + 1; ++i)
                k.push_back(double(i));
        } else {
            // The last argument is the number of polynomial spans: 7 control points of degree 3
            // give 4.
            k = BSpline::clampedKnots(degree, int(ctrl.size()), double(int(ctrl.size()) - degree));
        }
        BSpline spline;
        if (!spline.setup(degree, k, ctrl, {}, nullptr))
            return nullptr;
        return std::make_shared<GenericBSplineCurve>(spline);
    }
    case NaturalSpline:
    case NotAKnotSpline: {
        if (looping) {
            auto curve = std::make_shared<NaturalCurve>(points, NaturalCurve::Periodic, alpha);
            return curve->isValid() ? curve : nullptr;
        }
        std::vector<QVector2D> through = points;
        // Without its end points the curve spans points 1 to n-2, like the open neighbour-tangent
        // kinds. Of 4 points 2 remain, which gives a straight line.
        if (!includeEndpoints)
            through = std::vector<QVector2D>(points.begin() + 1, points.end() - 1);
        auto curve = std::make_shared<NaturalCurve>(
            through, type == NaturalSpline ? NaturalCurve::Natural : NaturalCurve::NotAKnot, alpha);
        return curve->isValid() ? curve : nullptr;
    }
    default:
        return std::make_shared<QuinticHermiteCurve>(points, looping);
    }
}
