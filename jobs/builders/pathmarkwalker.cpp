#include "pathmarkwalker.h"

#include <QPolygonF>

#include <cmath>
#include <limits>

#include "app/services/cpucores.h"
#include "app/services/virtualfield.h"
#include "import/geometry/inrunorder.h"
#include "jobs/records/markopcodes.h"
#include "jobs/records/markrecordlist.h"

namespace {
// A direction change above this many degrees gets a corner record.
constexpr float kCornerDegrees = 20.0f;
constexpr qint32 kFieldMax = VirtualField::kSpan;
constexpr double kPi = 3.14159265358979323846;
// Elements a run of walkJoined holds (its records, about 20 bytes an
// element, a few runs ahead at most), and the elements from which the runs
// are walked on helpers: below, starting them costs more than they save.
constexpr int kRunElements = 16384;
constexpr qint64 kRunsFrom = 4 * kRunElements;
} // namespace

bool marksDot(const QPolygonF& polygon)
{
    if (polygon.isEmpty())
        return false;
    const QPointF& first = polygon.first();
    for (const QPointF& p : polygon) {
        if (p.x() != first.x() || p.y() != first.y())
            return false;
    }
    return true;
}

bool sharpTurn(float dir, float lastDir)
{
    float turn = dir - lastDir;
    if (turn > 180.0f)
        turn -= 360.0f;
    else if (turn < -180.0f)
        turn += 360.0f;
    return std::fabs(turn) > kCornerDegrees;
}

void PathMarkWalker::walkPath(const QPainterPath& path, double originX, double originY)
{
    walkElements(path, 0, path.elementCount(), originX, originY);
}

void PathMarkWalker::walkJoined(const QList<QPainterPath>& paths, double originX, double originY)
{
    int last = paths.size() - 1;
    while (last >= 0 && paths.at(last).isEmpty())
        --last;
    std::vector<Piece> pieces;
    qint64 elements = 0;
    for (int i = 0; i <= last; ++i) {
        const QPainterPath& p = paths.at(i);
        if (p.isEmpty())
            continue;
        int count = p.elementCount();
        if (i < last && p.elementAt(count - 1).isMoveTo())
            --count;
        // A path of millions of elements is cut at moves into pieces a run
        // long, so that its runs can be walked side by side.
        for (int from = 0; from < count;) {
            int to = count;
            if (count - from > 2 * kRunElements) {
                to = from + kRunElements;
                while (to < count && !p.elementAt(to).isMoveTo())
                    ++to;
            }
            pieces.push_back(Piece{i, from, to});
            from = to;
        }
        elements += count;
    }
    if (elements >= kRunsFrom && CpuCores::usable() > 1 && !DxfRuns::OnThisThread::active()) {
        walkInRuns(paths, pieces, originX, originY);
        return;
    }
    for (const Piece& piece : pieces)
        walkElements(paths.at(piece.path), piece.from, piece.to, originX, originY);
}

struct PathMarkWalker::Run
{
    MarkRecordList out;
    Settled settled;
    int first = 0;
    int last = 0;   // the pieces [first, last)
    qint32 lastX = 0;
    qint32 lastY = 0;
    float lastDir = 0;
};

// What a sub-path gives hangs on the walk before it only through the last
// direction (a corner is told against it where the sub-path's second point
// is dropped as too close): a run's walker begins without it, and its
// records count from where it has set the direction itself. Here the
// sub-paths before that are walked again with the direction they follow,
// and the run's records after it taken as they are: the same records as
// one walk of them all.
void PathMarkWalker::walkInRuns(const QList<QPainterPath>& paths, const std::vector<Piece>& pieces,
                                double originX, double originY)
{
    std::vector<int> firstPiece;
    qint64 inRun = kRunElements;
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (inRun >= kRunElements) {
            firstPiece.push_back(int(k));
            inRun = 0;
        }
        inRun += pieces[k].to - pieces[k].from;
    }
    firstPiece.push_back(int(pieces.size()));
    const Options options = m_opt;
    DxfRuns::inRunOrder<Run>(
        int(firstPiece.size()) - 1,
        [&](int k, Run& run) {
            run.first = firstPiece[size_t(k)];
            run.last = firstPiece[size_t(k) + 1];
            PathMarkWalker w(run.out, options);
            w.m_bDirOwn = false;
            w.m_pSettled = &run.settled;
            for (int i = run.first; i < run.last; ++i) {
                const Piece& piece = pieces[size_t(i)];
                w.m_nPiece = i;
                w.walkElements(paths.at(piece.path), piece.from, piece.to, originX, originY);
            }
            run.lastX = w.m_lastX;
            run.lastY = w.m_lastY;
            run.lastDir = w.m_lastDir;
        },
        [&](const Run& run) {
            const int upTo = run.settled.done ? run.settled.piece : run.last;
            for (int i = run.first; i < upTo; ++i) {
                const Piece& piece = pieces[size_t(i)];
                walkElements(paths.at(piece.path), piece.from, piece.to, originX, originY);
            }
            if (!run.settled.done)
                return;
            const Piece& piece = pieces[size_t(run.settled.piece)];
            walkElements(paths.at(piece.path), piece.from, run.settled.at, originX, originY);
            m_out.appendFrom(run.out, run.settled.records);
            m_lastX = run.lastX;
            m_lastY = run.lastY;
            m_lastDir = run.lastDir;
        });
}

void PathMarkWalker::walkElements(const QPainterPath& path, int from, int to, double originX, double originY)
{
    // Sub-path by sub-path: a large drawing is one path of millions of
    // elements, and its polygons all at once would cost more than its job.
    // A sub-path of lines is its points; one with curves is flattened the
    // way Qt flattens a path, from a copy of its own elements. A lone
    // move-to (a point of a drawing) is a one-point sub-path, a dot.
    QPolygonF polygon;
    QPainterPath curved;
    int i = from;
    while (i < to) {
        int end = i + 1;
        bool curves = false;
        for (; end < to; ++end) {
            const QPainterPath::Element e = path.elementAt(end);
            if (e.isMoveTo())
                break;
            curves = curves || e.isCurveTo();
        }
        if (!curves) {
            polygon.clear();
            for (int k = i; k < end; ++k) {
                const QPainterPath::Element e = path.elementAt(k);
                polygon.append(QPointF(e.x, e.y));
            }
            walkPolygon(polygon, originX, originY);
        } else {
            flattened(path, i, end, curved);
            const QList<QPolygonF> polygons = curved.toSubpathPolygons();
            if (!polygons.isEmpty())
                walkPolygon(polygons.first(), originX, originY);
        }
        i = end;
        if (m_pSettled && m_bDirOwn && !m_pSettled->done) {
            m_pSettled->done = true;
            m_pSettled->piece = m_nPiece;
            m_pSettled->at = end;
            m_pSettled->records = m_out.size();
        }
    }
}

void PathMarkWalker::flattened(const QPainterPath& path, int from, int to, QPainterPath& out)
{
    // The element kinds first, at points that differ from one to the next
    // (a path drops a line to the point it is at, and a curve that stays
    // there), then every element's own point: the copy holds exactly the
    // elements of the sub-path, a line of no length included.
    out.clear();
    qreal x = 0;
    out.moveTo(x, 0);
    for (int k = from + 1; k < to; ++k) {
        const QPainterPath::Element e = path.elementAt(k);
        if (e.isLineTo()) {
            out.lineTo(++x, 0);
        } else if (e.isCurveTo() && k + 2 < to) {
            out.cubicTo(x + 0.25, 1, x + 0.5, 2, x + 1, 0);
            x += 1;
            k += 2;
        }
    }
    const int n = qMin(to - from, out.elementCount());
    for (int k = 0; k < n; ++k) {
        const QPainterPath::Element e = path.elementAt(from + k);
        out.setElementPositionAt(k, e.x, e.y);
    }
}

void PathMarkWalker::walkPolygon(const QPolygonF& polygon, double originX, double originY)
{
    const int n = marksDot(polygon) ? 1 : polygon.size();
    if (n == 0)
        return;
    const double minDist = double(m_opt.minDistance);
    for (int i = 0; i < n; ++i) {
        const QPointF& p = polygon.at(i);
        qint32 x = m_out.place(originX + p.x());
        const qint32 y = m_out.place(originY + p.y());
        if (m_opt.clampX && x > kFieldMax)
            x = kFieldMax;
        if (i == 0) {
            m_out.point(MarkOp::JumpTo, x, y);
            if (n == 1)
                m_out.point(MarkOp::Dot, x, y);
            m_lastX = x;
            m_lastY = y;
            continue;
        }
        const double dx = double(x) - double(m_lastX);
        const double dy = double(y) - double(m_lastY);
        if (std::sqrt(dx * dx + dy * dy) < minDist) {
            if (m_opt.dropMovesHalves)
                m_out.setHalves(x, y);
            continue;
        }
        const float dir = float(std::atan2(dy, dx) * 180.0 / kPi);
        // The corner test goes by the point's place in the polygon: the
        // second point has no segment of its own polygon before it.
        if (i >= 2 && sharpTurn(dir, m_lastDir))
            m_out.point(MarkOp::Corner, x, y);
        m_out.point(MarkOp::MarkTo, x, y);
        m_lastDir = dir;
        m_bDirOwn = true;
        m_lastX = x;
        m_lastY = y;
    }
}
