#include "objects/cobjbase.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>

#include <QDebug>
#include <QElapsedTimer>
#include <vector>

#include <QPainter>

#include "app/services/cpucores.h"
#include "objects/hatchraster.h"
#include "objects/objkeys.h"

namespace {

// Blank columns left and right of the shape in the hatch raster, so every
// scanned row starts and ends outside.
constexpr int kRasterMargin = 110;
// The raster's longer side is kept near this many pixels.
constexpr float kRasterSide = 5000.0f;
// The largest raster an 8-bit image can hold (its byte count is an int).
constexpr qint64 kMaxRasterPixels = 0x7FFFFFFF;
// Decimal places of the integer offsetting used by padding and rings.
constexpr int kFillPrecision = 2;

double netArea(const PathsD& paths)
{
    double sum = 0.0;
    for (const PathD& p : paths) {
        const size_t n = p.size();
        double a = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const QPointF& p0 = p[i];
            const QPointF& p1 = p[(i + 1) % n];
            a += p0.x() * p1.y() - p1.x() * p0.y();
        }
        sum += a * 0.5;
    }
    return std::fabs(sum);
}

// The shape in hatch-raster pixels: rotated and scaled by toRaster, joined into
// one even-odd polygon, its bounding box moved to leftMargin pixels from the
// left and to the top. The raster is produced row by row (HatchRaster).
struct RasterFrame
{
    QPolygonF polygon;
    int bx = 0;
    int by = 0;
    int width = 0;
    int height = 0;
};

// The points toRaster.map(path).toFillPolygon() gives, in its order, made
// sub-path by sub-path without the mapped copy of the whole path and a
// polygon per sub-path (an imported drawing's path holds millions of points):
// sub-paths of one point left out, each closed, each after the first joined
// back to the first one's start. A sub-path with curves is flattened by Qt
// alone, mapped first as the whole path would be.
QPolygonF fillPolygon(const QPainterPath& path, const QTransform& toRaster)
{
    const int n = path.elementCount();
    // Room for the points and a closing point and a join per few of them;
    // more is made as needed.
    QPolygonF poly(n + n / 4 + 2);
    QPointF* out = poly.data();
    int size = 0;
    const auto room = [&](int more) {
        if (size + more > poly.size()) {
            poly.resize(std::max(size + more, poly.size() + poly.size() / 2));
            out = poly.data();
        }
    };
    QPointF first;
    bool haveFirst = false;
    // Ends the sub-path whose points begin at start.
    const auto close = [&](int start) {
        if (size - start <= 1) {
            size = start;
            return;
        }
        room(2);
        const QPointF s = out[start];
        if (!(s == out[size - 1])) // as QPolygonF::isClosed compares
            out[size++] = s;
        if (haveFirst) {
            out[size++] = first;
        } else {
            first = s;
            haveFirst = true;
        }
    };
    int subpath = 0; // the current sub-path's first element and point
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo() && i > 0) {
            close(start);
            subpath = i;
            start = size;
        }
        if (!e.isCurveTo()) {
            room(1);
            out[size++] = toRaster.map(QPointF(e.x, e.y));
            continue;
        }
        // A sub-path with curves is flattened by Qt, mapped first as the
        // whole path would be.
        int end = i + 1;
        while (end < n && !path.elementAt(end).isMoveTo())
            ++end;
        QPainterPath one;
        const QPainterPath::Element m = path.elementAt(subpath);
        one.moveTo(m.x, m.y);
        for (int k = subpath + 1; k < end; ++k) {
            const QPainterPath::Element c = path.elementAt(k);
            if (c.isLineTo()) {
                one.lineTo(c.x, c.y);
            } else {
                const QPainterPath::Element c2 = path.elementAt(k + 1);
                const QPainterPath::Element to = path.elementAt(k + 2);
                one.cubicTo(c.x, c.y, c2.x, c2.y, to.x, to.y);
                k += 2;
            }
        }
        // QPainterPath leaves out repeated points as it is built; a
        // sub-path that held some is left to Qt whole.
        if (one.elementCount() != end - subpath)
            return toRaster.map(path).toFillPolygon();
        const QList<QPolygonF> flat = toRaster.map(one).toSubpathPolygons();
        size = start;
        if (!flat.isEmpty()) {
            room(flat.first().size());
            for (const QPointF& p : flat.first())
                out[size++] = p;
        }
        i = end - 1;
    }
    if (n > 0)
        close(start);
    poly.resize(size);
    return poly;
}

RasterFrame placeInRaster(const QPainterPath& path, const QTransform& toRaster, int leftMargin, int rightMargin)
{
    RasterFrame f;
    QElapsedTimer T2; T2.start();
    f.polygon = fillPolygon(path, toRaster);
    const qint64 a1 = T2.nsecsElapsed();
    const QRectF b = f.polygon.boundingRect();
    if (path.elementCount() > 100000) fprintf(stderr, "PLACE poly %.1f bbox %.1f\n", a1/1e6, (T2.nsecsElapsed()-a1)/1e6);
    // A shape whose pixels lie beyond an int (a damaged document's far-off
    // outline) gets no raster: width and height stay 0.
    constexpr double kMaxPixel = std::numeric_limits<int>::max() / 2;
    if (!(qAbs(b.left()) < kMaxPixel && qAbs(b.top()) < kMaxPixel && b.width() < kMaxPixel
          && b.height() < kMaxPixel))
        return f;
    f.bx = int(b.left());
    f.by = int(b.top());
    f.polygon.translate(leftMargin - f.bx, -f.by);
    f.width = int(b.width() + leftMargin + rightMargin);
    f.height = int(b.height());
    return f;
}

// Raster rows from one hatch line to the next, for a spacing of sp and
// pixels of k (virtual units); 0 for a spacing of more rows than an int
// holds (a damaged document's, some ten thousand fields), which leaves no
// line on any raster.
int rowsPerLine(float sp, float k)
{
    const float rows = std::ceil(sp / k);
    return rows < float(std::numeric_limits<int>::max() / 2) ? int(rows) : 0;
}

// The runs of a row as a scan that looks at every second pixel finds them
// (the pixels of the given parity), each refined to its first and last inside
// pixel: a run that holds no looked-at pixel is missed, and runs split by a
// single pixel that is not looked at are found as one. The hatch keeps the
// lines that scan of the whole raster image gave, which marked documents hold.
void sampledRuns(const std::vector<HatchRaster::Run>& runs, int parity, std::vector<HatchRaster::Run>& out)
{
    // Whether pixels from..to include one that is looked at.
    const auto looked = [parity](int from, int to) { return to > from || (from & 1) == parity; };
    out.clear();
    bool open = false; // the last run found goes on while no outside pixel is looked at
    for (const HatchRaster::Run& r : runs) {
        if (!looked(r.from, r.to)) {
            open = false; // the looked-at pixels either side are outside
            continue;
        }
        if (open && !looked(out.back().to + 1, r.from - 1)) {
            out.back().to = r.to;
        } else {
            out.push_back(r);
            open = true;
        }
    }
}

} // namespace

float CObjBase::fillSpaceVirtual() const
{
    return (m_fVirWidth / m_fDevWidth) * m_fillInfo.fSpace;
}

void CObjBase::createFill(const QList<QPainterPath>& paths, QPainter* painter)
{
    m_listFillPolygon.clear();
    if (m_nFillMode == 1 || m_nFillMode == 4)
        return;
    // A lone line or point: the hatch bit alone would mark nothing.
    if (paths.size() == 1 && paths.first().elementCount() <= 2)
        m_nFillMode = 3;

    QList<QPainterPath> work = paths;
    if (m_fillInfo.fPadding > 0)
        work = makeFillPadding(paths, nullptr);

    if (m_fillInfo.nType == FillTypeValue::Rings) {
        // The rings are the hatch: hand them over per outline path so that
        // no earlier line hatch is left behind to be marked.
        // Without padding the first ring is the outline itself, which the
        // outline bit marks already; a padded contour is part of the hatch.
        QList<PathsD> inner;
        ringFill(work, painter, &inner);
        const bool padded = m_fillInfo.fPadding > 0;
        m_listFillPath.clear();
        for (int i = 0; i < inner.size(); ++i) {
            PathsD rings;
            if (padded)
                QPainterPath2ClipperPaths(work.at(i), rings);
            rings.insert(rings.end(), inner.at(i).begin(), inner.at(i).end());
            m_listFillPath.append(ringsToHatch(rings));
        }
        return;
    }

    m_listFillPath.clear();
    // A drawing's many paths are hatched side by side; a path of millions of
    // points has its rows swept by all cores instead.
    constexpr int kLargePath = 100000; // elements
    constexpr qint64 kWorthThreads = 200000; // elements of the small paths together
    const int cores = CpuCores::usable();
    std::vector<QPainterPath> hatches(size_t(work.size()));
    std::vector<int> small;
    qint64 smallElements = 0;
    for (int i = 0; i < work.size(); ++i) {
        const QPainterPath& p = work.at(i);
        p.boundingRect(); // its cached bounds are made here, not by two threads at once
        if (p.elementCount() >= kLargePath) {
            hatches[size_t(i)] = lineHatch(p, cores);
        } else {
            small.push_back(i);
            smallElements += p.elementCount();
        }
    }
    const int workers = smallElements >= kWorthThreads ? cores : 1;
    std::atomic<size_t> next{0};
    const auto run = [&] {
        for (size_t k = next++; k < small.size(); k = next++)
            hatches[size_t(small[k])] = lineHatch(work.at(small[k]), 1);
    };
    std::vector<std::thread> helpers;
    for (int w = 1; w < workers && size_t(w) < small.size(); ++w) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            break; // no more threads to be had: this one does the rest
        }
    }
    run();
    for (std::thread& h : helpers)
        h.join();
    for (QPainterPath& h : hatches)
        m_listFillPath.append(std::move(h));
}

void CObjBase::createFill(const QPainterPath& path, QPainter* painter)
{
    m_listFillPolygon.clear();
    if (!(m_nFillMode & FillModeBit::Hatch))
        return;
    const QPainterPath work = m_fillInfo.fPadding > 0 ? makeFillPadding(path, nullptr) : path;
    if (m_fillInfo.nType == FillTypeValue::Rings)
        createFillRingLike(work, painter);
    else
        m_pathFill = createFillLine(work, nullptr);
}

QList<QPainterPath> CObjBase::makeFillPadding(const QList<QPainterPath>& paths, QPainter* painter)
{
    QList<QPainterPath> out;
    out.reserve(paths.size());
    for (const QPainterPath& p : paths)
        out.append(makeFillPadding(p, painter));
    return out;
}

QPainterPath CObjBase::makeFillPadding(const QPainterPath& path, QPainter*)
{
    if (!(m_fillInfo.fPadding > 0))
        return path;
    PathsD src;
    QPainterPath2ClipperPaths(path, src);
    const PathsD shrunk = ClipperOps::InflatePaths(src, -double(m_fillInfo.fPadding), kFillPrecision);
    // Clipper gives each contour without its closing point: closed here, or
    // the last edge of a padded ring is neither drawn nor marked.
    QPainterPath out;
    for (const PathD& ring : shrunk) {
        out.addPolygon(QPolygonF(QVector<QPointF>(ring.cbegin(), ring.cend())));
        out.closeSubpath();
    }
    return out;
}

void CObjBase::ringFill(const QList<QPainterPath>& paths, QPainter* painter, QList<PathsD>* innerRings)
{
    const float sp = fillSpaceVirtual();
    const bool usable = isUsableFillSpace(sp);
    const double d = -double(sp);

    PathsD acc;
    for (const QPainterPath& path : paths) {
        PathsD cur;
        QPainterPath2ClipperPaths(path, cur);
        PathsD group = cur;
        PathsD inner;
        if (usable && !cur.empty()) {
            // Each step takes sp off the inner radius, so the shape is used up
            // after half its larger side / sp steps; rounding at the offset's
            // precision can stall a tiny step, which ends the rings too.
            const QRectF b = path.boundingRect();
            const double cap = std::ceil(qMax(b.width(), b.height()) / (2.0 * sp)) + 2.0;
            double area = netArea(cur);
            for (double step = 0; step < cap; ++step) {
                cur = ClipperOps::InflatePaths(cur, d, kFillPrecision);
                if (cur.empty())
                    break;
                const double a = netArea(cur);
                if (!(a < area))
                    break;
                area = a;
                inner.insert(inner.end(), cur.begin(), cur.end());
            }
        }
        acc.insert(acc.end(), group.begin(), group.end());
        acc.insert(acc.end(), inner.begin(), inner.end());
        if (innerRings)
            innerRings->append(inner);
    }
    ClipperPaths2QPolygonList(acc, m_listFillPolygon);

    if (painter) {
        painter->save();
        QPen pen(Qt::blue);
        pen.setWidth(0);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::BevelJoin);
        painter->setPen(pen);
        for (const QPolygonF& poly : qAsConst(m_listFillPolygon))
            painter->drawPolygon(poly, Qt::OddEvenFill);
        painter->restore();
    }
}

QPainterPath CObjBase::ringsToHatch(const PathsD& rings)
{
    QPainterPath hatch;
    for (const PathD& r : rings) {
        if (r.empty())
            continue;
        QPolygonF poly;
        poly.reserve(int(r.size()) + 1);
        for (const QPointF& pt : r)
            poly.append(pt);
        if (poly.last() != poly.first())
            poly.append(poly.first()); // closed: a ring is marked all round
        hatch.addPolygon(poly);
    }
    return hatch;
}

void CObjBase::createFillRingLike(const QList<QPainterPath>& paths, QPainter* painter)
{
    ringFill(paths, painter, nullptr);
}

void CObjBase::createFillRingLike(const QPainterPath& path, QPainter* painter)
{
    ringFill(QList<QPainterPath>{path}, painter, nullptr);
}

QPainterPath CObjBase::createFillLine(const QPainterPath& path, QPainter*)
{
    m_listFillPolygon.clear();
    return lineHatch(path, CpuCores::usable());
}

QPainterPath CObjBase::lineHatch(const QPainterPath& path, int workers) const
{
    QPainterPath result;

    const float sp = fillSpaceVirtual();
    if (!isUsableFillSpace(sp))
        return result;

    // Pixel size u: a whole number n of pixel rows per hatch line, the longer
    // side of the raster near kRasterSide pixels.
    const QRectF b = path.boundingRect();
    const float m = float(qMax(b.width(), b.height()));
    const float k = m > kRasterSide ? m / kRasterSide : 1.0f;
    const int n = rowsPerLine(sp, k);
    if (n <= 0)
        return result;
    const float u = sp / float(n);
    // The remainder taken before the conversion: for an outline far larger
    // than the field m * u is beyond an int, for one of some 1e38 units
    // beyond a float (no hatch then).
    const float mu = m * u;
    if (!qIsFinite(mu))
        return result;
    const int r = int(std::fmod(mu, float(n)));
    const int firstRow = (r >= -1 && r <= 1) ? n : r / 2;

    const float angle = m_fillInfo.fAngle;
    QTransform toRaster;
    toRaster.scale(1.0 / u, 1.0 / u);
    toRaster.rotate(angle);

    const RasterFrame f = placeInRaster(path, toRaster, kRasterMargin, kRasterMargin);
    const int w = f.width;
    const int h = f.height;
    if (w <= 0 || h <= 0)
        return result;
    if (qint64(w) * h > kMaxRasterPixels) {
        // Spacing far finer than the shape / 5000: a raster larger than an
        // 8-bit image could hold gives no hatch, although the rows are
        // made from the edges and no image is kept.
        qWarning() << "hatch raster too large:" << w << "x" << h;
        return result;
    }
    HatchRaster raster(f.polygon, w, h, firstRow, n, workers);
    // The rows of a drawing's millions of edges are swept in bands side by
    // side; a band of fewer edges is done before its thread would start.
    constexpr int kEdgesPerThread = 100000;
    const int bands = std::min(workers, raster.edgeCount() / kEdgesPerThread);
    std::vector<HatchRaster::Run> runs;
    std::vector<int> rowStart;
    if (bands > 1)
        raster.allRuns(bands, runs, rowStart);
    std::vector<HatchRaster::Run> rowRuns;
    std::vector<HatchRaster::Run> seen;
    // Right-to-left rows sample the pixels of the last column's parity.
    const int backParity = (w - 1) & 1;

    const bool serpentine = m_fillInfo.nType == FillTypeValue::Serpentine;
    bool leftToRight = true;
    bool made = false;
    QPainterPath hatch;
    for (int k = 0; k < raster.askedRows(); ++k) {
        const int y = firstRow + k * n;
        if (bands > 1)
            rowRuns.assign(runs.begin() + rowStart[size_t(k)], runs.begin() + rowStart[size_t(k) + 1]);
        sampledRuns(bands > 1 ? rowRuns : raster.rowRuns(y), leftToRight ? 0 : backParity, seen);
        // A run's pixels cover [from, to + 1) of the row: the line spans all
        // of them, so both ends lie on the outline to within half a pixel.
        // A run of one pixel, where the row only grazes the outline, gives
        // no line: its move alone stays, and the next line's move replaces it.
        if (leftToRight) {
            for (const HatchRaster::Run& s : seen) {
                hatch.moveTo(s.from, y);
                if (s.to > s.from)
                    hatch.lineTo(s.to + 1, y);
            }
        } else {
            for (auto s = seen.crbegin(); s != seen.crend(); ++s) {
                if (s->to > s->from) {
                    hatch.moveTo(s->to + 1, y);
                    hatch.lineTo(s->from, y);
                } else {
                    hatch.moveTo(s->from, y);
                }
            }
        }
        made = made || !seen.empty();
        if (made && serpentine)
            leftToRight = !leftToRight;
    }

    hatch.translate(f.bx - kRasterMargin, f.by);
    result.addPath(hatch);
    QTransform back;
    back.scale(u, u);
    back.rotate(-angle);
    return back.map(result);
}

void CObjBase::createFillLine(const QList<QPainterPath>& paths, QPainter* painter)
{
    QElapsedTimer timer;
    timer.start();
    for (const QPainterPath& p : paths)
        createFillLine(p, painter);
    qDebug() << "createAllFillLine time:" << timer.elapsed();
}

QPainterPath CObjBase::createRotateFillLine(const QPainterPath& path, QPainter*)
{
    QPainterPath result;
    const float sp = fillSpaceVirtual();
    if (!isUsableFillSpace(sp))
        return result;
    const QRectF b = path.boundingRect();
    const float m = float(qMax(b.width(), b.height()));
    const float k = m > kRasterSide ? m / kRasterSide : 1.0f;
    const int n = rowsPerLine(sp, k);
    if (n <= 0)
        return result;
    const float u = sp / float(n);

    for (int deg = 0; deg < 360; ++deg) {
        QTransform toRaster;
        toRaster.scale(1.0 / u, 1.0 / u);
        toRaster.rotate(deg);
        const RasterFrame f = placeInRaster(path, toRaster, 0, kRasterMargin);
        if (f.width <= 0 || f.height <= 0)
            continue;
        const int w = f.width;
        const int y = f.height / 2;
        HatchRaster raster(f.polygon, w, f.height);
        std::vector<uchar> rowBuf(static_cast<size_t>(w));
        int lo = 0, hi = -1;
        raster.fillRow(y, rowBuf.data(), lo, hi);
        const uchar* row = rowBuf.data();
        QPainterPath strokes;
        bool open = false;
        bool forward = true;
        int start = 0;
        int lastIn = 0;
        for (int x = w / 2; x < w; x += 2) {
            const bool in = row[x] != 0;
            if (in) {
                if (!open) {
                    start = x;
                    open = true;
                }
                lastIn = x;
            } else if (open) {
                strokes.moveTo(forward ? start : lastIn, y);
                strokes.lineTo(forward ? lastIn : start, y);
                forward = !forward;
                open = false;
            }
        }
        strokes.translate(f.bx, f.by);
        QTransform back;
        back.scale(u, u);
        back.rotate(-deg);
        result.addPath(back.map(strokes));
    }
    return result;
}
