/*
 * Turns path data, a point list or a line into vertices, each with a place, an angle and a marker
 * role. Tokens cuts the text into letters, numbers and arc flags; the parsers make absolute points
 * of them and hand each segment, with the ways it leaves and arrives, to a PathBuilder. Roles and
 * angles are worked out in vertices(), after the last segment: the way out of a vertex is known
 * once the next segment comes, and the End role once the path is complete. A null vector means "no
 * way known" throughout.
 */
#include "svgmarkerpoints.h"

#include <QLineF>
#include <QtMath>

#include <cmath>

namespace {

// One vertex of a path as it is built: where, the way the segment before
// it ends and the way the next starts (null where there is none).
struct Raw
{
    QPointF at;
    QPointF in, out;
    bool subpathStart = false;
};

// In degrees from -180 to 180; with y down, (0, 1) gives 90. A null vector gives 0.
double angleOf(const QPointF& v)
{
    return qRadiansToDegrees(std::atan2(v.y(), v.x()));
}

bool isNull(const QPointF& v)
{
    return v.x() == 0 && v.y() == 0;
}

// The first of the vectors that is not null.
QPointF firstOf(std::initializer_list<QPointF> vs)
{
    for (const QPointF& v : vs)
        if (!isNull(v))
            return v;
    return QPointF();
}

// The null vector stays null instead of being divided by zero.
QPointF unit(const QPointF& v)
{
    const double l = std::hypot(v.x(), v.y());
    return l > 0 ? v / l : QPointF();
}

// Collects vertices with their ways in and out. A segment fills in the way out of the vertex
// before it, so calls must come in drawing order.
class PathBuilder
{
public:
    void moveTo(const QPointF& p)
    {
        m_raw.push_back({p, QPointF(), QPointF(), true});
        m_subpathStart = m_raw.size() - 1;
        m_current = p;
    }
    // A segment from the current point to p, leaving it in the way out and
    // reaching p in the way in.
    void segment(const QPointF& p, const QPointF& out, const QPointF& in)
    {
        // Without a moveTo() the sub-path starts at the current point, (0, 0) in a new builder.
        if (m_raw.empty())
            moveTo(m_current);
        // A caller that gives no way gets the straight line between the ends. After close() this
        // replaces the way out that the closing vertex was given.
        m_raw.back().out = isNull(out) ? p - m_current : out;
        m_raw.push_back({p, isNull(in) ? p - m_current : in, QPointF(), false});
        m_current = p;
    }
    void close()
    {
        if (m_raw.empty())
            return;
        // Taken by value: segment() below may grow m_raw and move its entries.
        const QPointF start = m_raw[m_subpathStart].at;
        // Back at the start already: the last segment closes it, and no
        // closing segment of no length is added.
        if (m_current != start || m_raw.size() == m_subpathStart + 1)
            segment(start, start - m_current, start - m_current);
        // The closing vertex goes on the way the sub-path first went.
        m_raw.back().out = m_raw[m_subpathStart].out;
        // What follows without a move, relative coordinates included, goes on from the sub-path's
        // start.
        m_current = start;
    }
    QPointF current() const { return m_current; }
    QPointF subpathStart() const { return m_raw.empty() ? QPointF() : m_raw[m_subpathStart].at; }

    std::vector<SvgMarkerPoints::Vertex> vertices() const
    {
        std::vector<SvgMarkerPoints::Vertex> out;
        for (size_t i = 0; i < m_raw.size(); ++i) {
            const Raw& r = m_raw[i];
            // Roles go by the place in the whole path, not in a sub-path: a later sub-path's first
            // vertex is Mid. A path of one vertex has a Start and no End.
            SvgMarkerPoints::Role role = i == 0 ? SvgMarkerPoints::Start
                                         : i + 1 == m_raw.size() ? SvgMarkerPoints::End
                                                                 : SvgMarkerPoints::Mid;
            QPointF in = r.in;
            QPointF outWay = r.out;
            if (role == SvgMarkerPoints::End)
                outWay = QPointF();
            // A sub-path's first vertex goes the way its first segment does,
            // closed or not (as Inkscape draws it).
            if (r.subpathStart)
                in = QPointF();
            double angle = 0;
            if (!isNull(in) && !isNull(outWay)) {
                // Unit vectors keep the longer segment from pulling the bisector its way: in (10,
                // 0) and out (0, 2) sum to (1, 1), so 45 degrees, where the raw vectors would give
                // about 11.
                const QPointF sum = unit(in) + unit(outWay);
                // A path that turns straight back has ways that cancel out; the way in then
                // decides.
                angle = isNull(sum) ? angleOf(in) : angleOf(sum);
            } else {
                // One way at most is left here; with neither, as for a lone point, the angle is 0.
                angle = angleOf(firstOf({outWay, in}));
            }
            out.push_back({r.at, angle, role});
        }
        return out;
    }

private:
    std::vector<Raw> m_raw;
    // An index into m_raw, which stays valid when the vector grows.
    size_t m_subpathStart = 0;
    QPointF m_current;
};

// A cursor over the text. Each reader first skips white space and commas, and returns false when
// what it wants does not come next.
class Tokens
{
public:
    explicit Tokens(const QString& s) : m_s(s) {}
    void skip()
    {
        while (m_at < m_s.size() && (m_s[m_at].isSpace() || m_s[m_at] == QLatin1Char(',')))
            ++m_at;
    }
    bool atEnd()
    {
        skip();
        return m_at >= m_s.size();
    }
    // Takes any letter; whether it is a known command is left to the caller.
    bool command(QChar& c)
    {
        skip();
        if (m_at < m_s.size() && m_s[m_at].isLetter()) {
            c = m_s[m_at++];
            return true;
        }
        return false;
    }
    // Looks at one character without taking it, so a lone "-" passes here and fails in number().
    bool startsNumber()
    {
        skip();
        if (m_at >= m_s.size())
            return false;
        const QChar c = m_s[m_at];
        return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.');
    }
    // Takes the longest run that forms a number, since numbers may stand without separators:
    // "10-5" reads as 10 and -5.
    bool number(double& v)
    {
        skip();
        int end = m_at;
        if (end < m_s.size() && (m_s[end] == QLatin1Char('-') || m_s[end] == QLatin1Char('+')))
            ++end;
        bool dot = false;
        int digits = 0;
        // A second dot ends the number: "1.5.5" reads as 1.5 and .5.
        while (end < m_s.size() && (m_s[end].isDigit() || (!dot && m_s[end] == QLatin1Char('.')))) {
            dot = dot || m_s[end] == QLatin1Char('.');
            digits += m_s[end].isDigit() ? 1 : 0;
            ++end;
        }
        if (digits == 0)
            return false;
        if (end < m_s.size() && (m_s[end] == QLatin1Char('e') || m_s[end] == QLatin1Char('E'))) {
            int e = end + 1;
            if (e < m_s.size() && (m_s[e] == QLatin1Char('-') || m_s[e] == QLatin1Char('+')))
                ++e;
            // An "e" without digits after it is not part of the number and stays in the text.
            if (e < m_s.size() && m_s[e].isDigit()) {
                while (e < m_s.size() && m_s[e].isDigit())
                    ++e;
                end = e;
            }
        }
        bool ok = false;
        v = m_s.midRef(m_at, end - m_at).toDouble(&ok);
        m_at = end;
        return ok && std::isfinite(v);
    }
    // An arc flag: a single 0 or 1, which may stand without a separator.
    bool flag(bool& f)
    {
        skip();
        // One character at most is taken: "0110" gives the flags 0 and 1 and leaves 10 for
        // number(), which would have read it all as 110.
        if (m_at < m_s.size() && (m_s[m_at] == QLatin1Char('0') || m_s[m_at] == QLatin1Char('1'))) {
            f = m_s[m_at++] == QLatin1Char('1');
            return true;
        }
        return false;
    }

private:
    // Not a copy: the string must outlive the reader.
    const QString& m_s;
    int m_at = 0;
};

// The ways an elliptical arc leaves its start and reaches its end (the
// centre parametrisation of the arc's end points).
void arcWays(const QPointF& p0, double rx, double ry, double phiDegrees, bool large, bool sweep, const QPointF& p1,
             QPointF& out, QPointF& in)
{
    rx = std::abs(rx);
    ry = std::abs(ry);
    // An arc without a radius is a straight line; equal end points leave both ways null.
    if (rx == 0 || ry == 0 || p0 == p1) {
        out = in = p1 - p0;
        return;
    }
    const double phi = qDegreesToRadians(phiDegrees);
    const double c = std::cos(phi), s = std::sin(phi);
    const double dx = (p0.x() - p1.x()) / 2, dy = (p0.y() - p1.y()) / 2;
    // Half the chord, turned into the ellipse's own axes. With the chord's middle as origin, p0 is
    // (x1, y1) and p1 is (-x1, -y1).
    const double x1 = c * dx + s * dy, y1 = -s * dx + c * dy;
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    // Radii too small to span the end points grow until they just do: radius 5 for points 20 apart
    // gives lambda 4, so radius 10.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Rounding can push num just below 0, which would make the root NaN.
    double k = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    // Two ellipses pass through both points; the flags choose the centre by the sign of k.
    if (large == sweep)
        k = -k;
    const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    // The parameter angles of both ends seen from the centre. From (0, 0) to (10, 0) with radius 5
    // and sweep set, t0 is 180 degrees and t1 is 0: the arc leaves along (0, -5) and arrives along
    // (0, 5).
    const double t0 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    const double t1 = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
    const double dir = sweep ? 1 : -1;
    // The derivative of (rx cos t, ry sin t) turned by phi, the way t goes.
    auto way = [&](double t) {
        const double ex = -rx * std::sin(t) * dir, ey = ry * std::cos(t) * dir;
        return QPointF(c * ex - s * ey, s * ex + c * ey);
    };
    out = way(t0);
    in = way(t1);
}

} // namespace

// Each round reads one command letter, or repeats the last one when a number follows directly, and
// adds its segment once all its numbers are read. A break keeps the vertices so far.
std::vector<SvgMarkerPoints::Vertex> SvgMarkerPoints::fromPathData(const QString& d)
{
    PathBuilder path;
    Tokens t(d);
    QChar command;
    QPointF lastControl; // of the last cubic or quadratic, for S and T
    QChar lastCommand;
    bool first = true;
    while (!t.atEnd()) {
        QChar c;
        if (t.command(c))
            command = c;
        else if (command.isNull() || !t.startsNumber())
            break;
        const bool relative = command.isLower();
        const QChar k = command.toUpper();
        // Taken once for each segment: all points of a relative curve count from its start, not
        // from one another.
        const QPointF base = relative ? path.current() : QPointF();
        if (first && k != QLatin1Char('M'))
            break;
        first = false;
        double v[7];
        auto numbers = [&](int n) {
            for (int i = 0; i < n; ++i)
                if (!t.number(v[i]))
                    return false;
            return true;
        };
        if (k == QLatin1Char('Z')) {
            path.close();
            lastCommand = k;
            command = QChar(); // numbers may not follow
            continue;
        }
        if (k == QLatin1Char('M')) {
            if (!numbers(2))
                break;
            path.moveTo(base + QPointF(v[0], v[1]));
            // Further pairs after a move are lines: "M0 0 10 0" draws one to (10, 0).
            command = relative ? QLatin1Char('l') : QLatin1Char('L');
        } else if (k == QLatin1Char('L')) {
            if (!numbers(2))
                break;
            path.segment(base + QPointF(v[0], v[1]), QPointF(), QPointF());
        } else if (k == QLatin1Char('H')) {
            if (!numbers(1))
                break;
            path.segment(QPointF(relative ? path.current().x() + v[0] : v[0], path.current().y()), QPointF(),
                         QPointF());
        } else if (k == QLatin1Char('V')) {
            if (!numbers(1))
                break;
            path.segment(QPointF(path.current().x(), relative ? path.current().y() + v[0] : v[0]), QPointF(),
                         QPointF());
        } else if (k == QLatin1Char('C') || k == QLatin1Char('S')) {
            const bool smooth = k == QLatin1Char('S');
            if (!numbers(smooth ? 4 : 6))
                break;
            const QPointF p0 = path.current();
            QPointF c1, c2, p;
            if (smooth) {
                // The last control point mirrored at p0: with p0 (10, 0) and control (8, 3) it is
                // (12, -3). After anything but a cubic there is none to mirror.
                c1 = lastCommand == QLatin1Char('C') || lastCommand == QLatin1Char('S') ? 2 * p0 - lastControl : p0;
                c2 = base + QPointF(v[0], v[1]);
                p = base + QPointF(v[2], v[3]);
            } else {
                c1 = base + QPointF(v[0], v[1]);
                c2 = base + QPointF(v[2], v[3]);
                p = base + QPointF(v[4], v[5]);
            }
            // A control point lying on its end gives no way there, so the next point that differs
            // decides.
            path.segment(p, firstOf({c1 - p0, c2 - p0, p - p0}), firstOf({p - c2, p - c1, p - p0}));
            lastControl = c2;
            lastCommand = QLatin1Char('C');
            // Skips the assignment at the loop's end, which would store S in place of C.
            continue;
        } else if (k == QLatin1Char('Q') || k == QLatin1Char('T')) {
            const bool smooth = k == QLatin1Char('T');
            if (!numbers(smooth ? 2 : 4))
                break;
            const QPointF p0 = path.current();
            QPointF c1, p;
            if (smooth) {
                c1 = lastCommand == QLatin1Char('Q') ? 2 * p0 - lastControl : p0;
                p = base + QPointF(v[0], v[1]);
            } else {
                c1 = base + QPointF(v[0], v[1]);
                p = base + QPointF(v[2], v[3]);
            }
            path.segment(p, firstOf({c1 - p0, p - p0}), firstOf({p - c1, p - p0}));
            // For T this is the mirrored point itself, so a chain of T commands mirrors on from
            // one to the next.
            lastControl = c1;
            lastCommand = QLatin1Char('Q');
            continue;
        } else if (k == QLatin1Char('A')) {
            bool large = false, sweep = false;
            // The order of the calls is the order in the text; the flags need flag(), as they may
            // run into the next number.
            if (!numbers(3) || !t.flag(large) || !t.flag(sweep) || !t.number(v[3]) || !t.number(v[4]))
                break;
            const QPointF p0 = path.current();
            const QPointF p = base + QPointF(v[3], v[4]);
            QPointF out, in;
            arcWays(p0, v[0], v[1], v[2], large, sweep, p, out, in);
            path.segment(p, out, in);
        } else {
            break;
        }
        lastCommand = k;
    }
    return path.vertices();
}

// Reading stops at the first pair that is not complete, so an odd number at the end is dropped. A
// closed outline gets a closing vertex: three corners give four vertices, the last with the End
// role.
std::vector<SvgMarkerPoints::Vertex> SvgMarkerPoints::fromPoints(const QString& points, bool closed)
{
    Tokens t(points);
    PathBuilder path;
    double x = 0, y = 0;
    bool first = true;
    while (t.number(x) && t.number(y)) {
        if (first)
            path.moveTo(QPointF(x, y));
        else
            path.segment(QPointF(x, y), QPointF(), QPointF());
        first = false;
    }
    if (closed && !first)
        path.close();
    return path.vertices();
}

// Gives a Start and an End vertex with the same angle, 0 when both points are equal.
std::vector<SvgMarkerPoints::Vertex> SvgMarkerPoints::fromLine(const QPointF& from, const QPointF& to)
{
    PathBuilder path;
    path.moveTo(from);
    path.segment(to, QPointF(), QPointF());
    return path.vertices();
}
