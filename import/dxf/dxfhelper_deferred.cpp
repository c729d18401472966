#include "import/dxf/dxfhelper.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "import/dxf/dxflinepath.h"
#include "import/geometry/inrunorder.h"
#include "import/geometry/screenoutline.h"

namespace {
// Virtual units the canvas copy's curves stay within (0.003 mm on a 100 mm
// field): half a pixel until the field is 16000 pixels wide.
constexpr double kScreenCurveTolerance = 2.0;
// How far within reach a piece with curves must lie to be let go, relative
// to the size of its coordinates: many orders beyond the rounding of a
// curve's extremes, of a box's right edge or of the flip to y down.
constexpr double kWithinReach = 1e-6;
// Curve elements held before the held pieces are first looked over again.
constexpr qint64 kFirstSweep = 4096;
}

// A piece joins the record: a move the join ended on is dropped by addPath.
void DxfHelper::deferPieceStart()
{
    DeferredRecord& r = m_deferredRecord;
    if (!r.trailingMove)
        return;
    r.trailingMove = false;
    if (!r.trailingMoveInCurve)
        return;
    r.trailingMoveInCurve = false;
    // The last piece with curves ended on it: copied again without it,
    // element by element, which gives the same elements but the last.
    const QPainterPath last = r.curves.takeLast();
    CurveHold& hold = m_curveHold;
    const Extremes hull = hold.hulls.back();
    hold.hulls.pop_back();
    hold.elements -= last.elementCount();
    QPainterPath copy;
    const int n = last.elementCount() - 1;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element& e = last.elementAt(i);
        if (e.isMoveTo()) {
            copy.moveTo(e);
        } else if (e.isLineTo()) {
            copy.lineTo(e);
        } else if (e.isCurveTo() && i + 2 < n + 1) {
            copy.cubicTo(e, last.elementAt(i + 1), last.elementAt(i + 2));
            i += 2;
        }
    }
    if (!copy.isEmpty()) {
        r.curves.append(copy);
        hold.hulls.push_back(hull);
        hold.elements += copy.elementCount();
    }
}

// The box of a join is the extremes of what each of its elements gives:
// a point its coordinates, a curve the extremes Qt finds on it. A piece
// whose elements, control points included, lie well within the box points
// and within what other pieces with curves surely give (their own box drawn
// in by the margin) can give no extreme, wherever it stands in the join: it
// is not kept for the box. The first piece (whose first point Qt starts
// from) and the last (whose closing move may count) are always kept.
void DxfHelper::holdCurvePiece(const QPainterPath& path, bool endsOnMove)
{
    DeferredRecord& r = m_deferredRecord;
    CurveHold& hold = m_curveHold;
    Extremes hull;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        hull.take(e.x, e.y);
    }
    const double margin = reachMargin(hull);
    const QRectF b = path.boundingRect();
    if (b.width() >= 2 * margin && b.height() >= 2 * margin) {
        hold.reach.take(b.left() + margin, b.top() + margin);
        hold.reach.take(b.right() - margin, b.bottom() - margin);
    }
    if (!endsOnMove && !r.curves.isEmpty() && withinReach(hull, margin))
        return;
    r.curves.append(path);
    hold.hulls.push_back(hull);
    hold.elements += path.elementCount();
    if (hold.elements >= std::max(kFirstSweep, 2 * hold.sweepAt))
        sweepCurvePieces();
}

void DxfHelper::sweepCurvePieces()
{
    DeferredRecord& r = m_deferredRecord;
    CurveHold& hold = m_curveHold;
    const int n = r.curves.size();
    QList<QPainterPath> kept;
    std::vector<Extremes> hulls;
    qint64 elements = 0;
    for (int i = 0; i < n; ++i) {
        const Extremes& hull = hold.hulls[size_t(i)];
        if (i > 0 && i < n - 1 && withinReach(hull, reachMargin(hull)))
            continue;
        kept.append(r.curves.at(i));
        hulls.push_back(hull);
        elements += kept.constLast().elementCount();
    }
    r.curves = kept;
    hold.hulls = std::move(hulls);
    hold.elements = elements;
    hold.sweepAt = elements;
}

double DxfHelper::reachMargin(const Extremes& hull)
{
    const double size = std::max(std::max(std::fabs(hull.minX), std::fabs(hull.maxX)),
                                 std::max(std::fabs(hull.minY), std::fabs(hull.maxY)));
    return kWithinReach * (1.0 + size);
}

// Strictly within, by margin, of the box points and the reach; false for
// any coordinate that is not finite.
bool DxfHelper::withinReach(const Extremes& hull, double margin) const
{
    const DeferredRecord& r = m_deferredRecord;
    if (!hull.any || (!r.box.any && !m_curveHold.reach.any))
        return false;
    Extremes around = m_curveHold.reach;
    if (r.box.any) {
        around.take(r.box.minX, r.box.minY);
        around.take(r.box.maxX, r.box.maxY);
    }
    return hull.minX - margin > around.minX && hull.maxX + margin < around.maxX && hull.minY - margin > around.minY
           && hull.maxY + margin < around.maxY;
}

void DxfHelper::notePiece(const QPainterPath& path, DeferredPiece& piece)
{
    const int n = path.elementCount();
    piece.elements = n;
    piece.endsOnMove = path.elementAt(n - 1).isMoveTo();
    if (piece.endsOnMove)
        piece.move = path.elementAt(n - 1);
    piece.screen.expect(size_t(n));
    ScreenOutline::Lines screen(piece.screen);
    QPointF cur;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        if (e.isCurveTo() && !piece.curves) {
            // The points of a path with curves are counted with its curves:
            // the box of those before the first is let go.
            piece.curves = true;
            piece.box = Extremes();
        }
        if (e.isCurveTo() && i + 2 < n) {
            const QPointF c1 = e, c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            // Flattened for the screen only: the chord of n equal steps
            // strays at most 3/4 of the control points' largest second
            // difference over n squared.
            const QPointF d1 = cur - 2 * c1 + c2, d2 = c1 - 2 * c2 + end;
            const double dd = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
            const int steps = std::min(256, std::max(1, int(std::ceil(std::sqrt(0.75 * dd / kScreenCurveTolerance)))));
            for (int k = 1; k <= steps; ++k) {
                const double t = double(k) / steps, u = 1 - t;
                const QPointF p = u * u * u * cur + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * end;
                screen.lineTo(p.x(), p.y());
            }
            cur = end;
            i += 2;
            continue;
        }
        cur = e;
        if (piece.endsOnMove && i == n - 1)
            break;   // the move the join may drop: neither drawn nor counted yet
        if (!piece.curves)
            piece.box.take(e.x, e.y);
        if (e.isMoveTo())
            screen.moveTo(e.x, e.y);
        else
            screen.lineTo(e.x, e.y);
    }
}

// notePiece for a path of a move and lines: the same pieces from its points.
void DxfHelper::noteLines(const DxfLinePath& lines, DeferredPiece& piece)
{
    const QVector<QPointF>& points = lines.points();
    const int n = points.size();
    piece.elements = n;
    if (n == 0)
        return;
    // Only a lone move ends on one.
    piece.endsOnMove = n == 1;
    if (piece.endsOnMove) {
        piece.move = points.first();
        return;
    }
    piece.screen.expect(size_t(n));
    for (const QPointF& e : points)
        piece.box.take(e.x(), e.y());
    piece.screen.moveTo(points.first().x(), points.first().y());
    piece.screen.linesTo(points.constData() + 1, size_t(n - 1));
}

void DxfHelper::deferPath(const QPainterPath& path, const DeferredPiece* noted)
{
    if (path.isEmpty())
        return;   // addPath leaves such a path out
    DeferredPiece made;
    if (!noted) {
        notePiece(path, made);
        noted = &made;
    }
    deferNoted(*noted, &path);
}

void DxfHelper::deferNoted(const DeferredPiece& noted, const QPainterPath* withCurves)
{
    deferPieceStart();
    DeferredRecord& r = m_deferredRecord;
    r.elements += noted.elements;
    if (noted.curves && withCurves)
        holdCurvePiece(*withCurves, noted.endsOnMove);
    if (noted.box.any) {
        r.box.take(noted.box.minX, noted.box.minY);
        r.box.take(noted.box.maxX, noted.box.maxY);
    }
    m_pScreen->append(noted.screen);
    if (noted.endsOnMove) {
        r.trailingMove = true;
        r.trailingMoveInCurve = noted.curves;
        r.move = noted.move;
    }
}

std::shared_ptr<ScreenOutline> DxfHelper::takeScreenOutline()
{
    if (!m_pScreen)
        return nullptr;
    matchDXFSize();
    m_pScreen->finish(mapToYDown());
    return std::move(m_pScreen);
}

namespace {
// Whether every point of p is finite (an overflowing scale makes inf).
bool finitePoints(const QPainterPath& p)
{
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        if (!std::isfinite(e.x) || !std::isfinite(e.y))
            return false;
    }
    return true;
}
} // namespace

// One record's proxy where its points flipped one by one keep what lineTo
// kept of them (see boundsProxies); its curves are flipped where they are
// and let go one by one, so the drawing's curves are not held twice.
QPainterPath DxfHelper::proxyOf(DeferredRecord& r, const QTransform& flip)
{
    QPainterPath p;
    qint64 size = 3;
    for (const QPainterPath& c : qAsConst(r.curves))
        size += c.elementCount();
    p.reserve(int(std::min<qint64>(size, INT_MAX)));
    if (r.box.any) {
        // The flip maps x to 1 * x + dx and y to -1 * y + dy: it keeps
        // the order of x and reverses that of y, so the extremes of the
        // flipped points are the flipped extremes.
        p.moveTo(0, 0);
        p.lineTo(1, 1);
        const Extremes& b = r.box;
        p.setElementPositionAt(0, flip.m11() * b.minX + flip.dx(), flip.m22() * b.maxY + flip.dy());
        p.setElementPositionAt(1, flip.m11() * b.maxX + flip.dx(), flip.m22() * b.minY + flip.dy());
    }
    for (QPainterPath& c : r.curves) {
        flipInPlace(c, flip);
        p.addPath(c);
        c = QPainterPath();
    }
    if (r.trailingMove && !r.trailingMoveInCurve)
        p.moveTo(flip.map(r.move));
    r.curves.clear();   // measured: nothing asks for them again
    return p;
}

QList<QPainterPath> DxfHelper::boundsProxies(bool* finite)
{
    matchDXFSize();
    const QTransform flip = mapToYDown();
    const double shift = std::max(std::fabs(flip.dx()), std::fabs(flip.dy()));
    const int n = m_vecJoin.size();
    // Points flipped one by one keep what lineTo kept of them only where
    // none lie near each other (see Join); else, and for records not made
    // through a join, the record's own path is measured, here. The others
    // (each reading and letting go of its own record alone) are made on
    // helpers, a run of records at a time: a drawing of thousands of
    // inserts has as many records.
    std::vector<char> joined(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const Join& join = m_vecJoin.at(i);
        const DeferredRecord& r = m_vecDeferred.at(size_t(i));
        const bool frameFree = !join.nearDuplicates && join.minStep > 1e-9 * (1.0 + join.maxAbs + shift);
        joined[size_t(i)] = r.regenerate || !frameFree;
    }
    constexpr int kRecordsPerRun = 64;
    struct Run
    {
        int from = 0;
        std::vector<QPainterPath> proxies;
        bool finite = true;
    };
    QList<QPainterPath> out;
    out.reserve(n);
    bool allFinite = true;
    DxfRuns::inRunOrder<Run>(
        (n + kRecordsPerRun - 1) / kRecordsPerRun,
        [this, n, &joined, &flip](int k, Run& run) {
            run.from = k * kRecordsPerRun;
            const int to = std::min(n, run.from + kRecordsPerRun);
            run.proxies.resize(size_t(to - run.from));
            for (int i = run.from; i < to; ++i) {
                if (joined[size_t(i)])
                    continue;
                QPainterPath& p = run.proxies[size_t(i - run.from)];
                p = proxyOf(m_vecDeferred.at(size_t(i)), flip);
                p.boundingRect();
                run.finite = run.finite && finitePoints(p);
            }
        },
        [this, &out, &joined, &flip, &allFinite](const Run& run) {
            allFinite = allFinite && run.finite;
            for (size_t j = 0; j < run.proxies.size(); ++j) {
                const int i = run.from + int(j);
                if (!joined[size_t(i)]) {
                    out.append(run.proxies[j]);
                    continue;
                }
                out.append(joinFlipped(i, flip));
                allFinite = allFinite && finitePoints(out.last());
            }
        });
    if (finite)
        *finite = allFinite;
    return out;
}
