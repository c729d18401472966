#include "objects/hatchraster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

namespace {

// Fewer edges than this are put to their rows before a thread would start.
constexpr int kEdgesPerThread = 100000;

bool samePoint(const QPointF& a, const QPointF& b)
{
    // Exact: QPointF's == allows a relative error.
    return a.x() == b.x() && a.y() == b.y();
}

} // namespace

HatchRaster::HatchRaster(const QPolygonF& polygon, int width, int height, int firstRow, int rowStep, int workers)
    : m_polygon(polygon)
    , m_nFirstRow(firstRow)
    , m_nRowStep(std::max(rowStep, 1))
    , m_nWidth(width)
    , m_nHeight(height)
{
    const int n = polygon.size();
    const qint64 span = qint64(height) - 1 - firstRow;
    const int rows = span >= 0 ? int(span / m_nRowStep + 1) : 0;

    std::vector<char> dropped(size_t(n), 0);
    dropEqualPairs(dropped);

    // Each edge goes to the first asked row whose sample line it reaches
    // (y0 <= line); an edge that ends on or before that line, or begins past
    // the last one, meets no asked row (-1). Edges apart are worked out on
    // up to workers threads.
    std::vector<int> rowOf(size_t(n), -1);
    const auto place = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            if (dropped[size_t(i)] || polygon.at(i).y() == polygon.at(i + 1 == n ? 0 : i + 1).y())
                continue;
            const Edge e = edgeAt(i);
            if (!(std::isfinite(e.y0) && std::isfinite(e.y1)) || rows == 0)
                continue;
            int k = 0;
            if (!(e.y0 <= sampleOf(0))) {
                const double t = (e.y0 - sampleOf(0)) / m_nRowStep;
                k = t < rows ? std::clamp(int(std::ceil(t)), 0, rows) : rows;
                while (k > 0 && e.y0 <= sampleOf(k - 1))
                    --k;
                while (k < rows && e.y0 > sampleOf(k))
                    ++k;
            }
            if (k < rows && e.y1 > sampleOf(k))
                rowOf[size_t(i)] = k;
        }
    };
    const int parts = std::max(1, std::min(workers, n / kEdgesPerThread));
    std::vector<std::thread> helpers;
    int part = 1;
    for (; part < parts; ++part) {
        try {
            helpers.emplace_back(place, int(qint64(n) * part / parts), int(qint64(n) * (part + 1) / parts));
        } catch (const std::system_error&) {
            break; // no more threads to be had: this one does the rest
        }
    }
    place(int(qint64(n) * part / parts), n);
    place(0, int(qint64(n) / parts));
    for (std::thread& h : helpers)
        h.join();

    m_start.assign(size_t(rows) + 1, 0);
    for (int k : rowOf) {
        if (k >= 0)
            ++m_start[size_t(k) + 1];
    }
    for (int k = 0; k < rows; ++k)
        m_start[size_t(k) + 1] += m_start[size_t(k)];
    m_order.resize(size_t(m_start.back()));
    std::vector<int> fill(m_start.begin(), m_start.end() - 1);
    for (int i = 0; i < n; ++i) {
        const int k = rowOf[size_t(i)];
        if (k >= 0)
            m_order[size_t(fill[size_t(k)]++)] = i;
    }
}

HatchRaster::Edge HatchRaster::edgeAt(int i) const
{
    // The polygon is closed implicitly, as a fill closes it.
    const int n = m_polygon.size();
    const QPointF& a = m_polygon.at(i);
    const QPointF& b = m_polygon.at(i + 1 == n ? 0 : i + 1);
    Edge e;
    if (a.y() < b.y()) {
        e.y0 = a.y();
        e.y1 = b.y();
        e.x0 = a.x();
    } else {
        e.y0 = b.y();
        e.y1 = a.y();
        e.x0 = b.x();
    }
    e.dxdy = (b.x() - a.x()) / (b.y() - a.y());
    return e;
}

// Two equal edges cross every row at the same x, and two equal crossings
// leave the even-odd runs as they are: such pairs are dropped. The fill
// polygon of a path joins every sub-path to its first point by a line there
// and the same line back, and an open sub-path (a loose line) goes out and
// back along itself; in an imported drawing those are nearly all the
// crossings of a row.
void HatchRaster::dropEqualPairs(std::vector<char>& dropped) const
{
    const int n = m_polygon.size();
    // An edge straight back along the one before it.
    for (int i = 0; i + 1 < n;) {
        const QPointF& a = m_polygon.at(i);
        const QPointF& b = m_polygon.at(i + 1);
        if (a.y() != b.y() && samePoint(a, m_polygon.at(i + 2 >= n ? i + 2 - n : i + 2))) {
            dropped[size_t(i)] = dropped[size_t(i) + 1] = 1;
            i += 2;
        } else {
            ++i;
        }
    }

    // The joins: edges that meet the first point, paired when equal.
    if (n == 0)
        return;
    const QPointF first = m_polygon.at(0);
    struct Join
    {
        Edge e;
        int i;
    };
    std::vector<Join> joins;
    for (int i = 0; i < n; ++i) {
        const QPointF& a = m_polygon.at(i);
        const QPointF& b = m_polygon.at(i + 1 == n ? 0 : i + 1);
        if (dropped[size_t(i)] || a.y() == b.y() || !(samePoint(a, first) || samePoint(b, first)))
            continue;
        const Edge e = edgeAt(i);
        if (std::isfinite(e.y0) && std::isfinite(e.y1) && std::isfinite(e.x0) && std::isfinite(e.dxdy))
            joins.push_back({e, i});
    }
    const auto less = [](const Join& l, const Join& r) {
        if (l.e.y0 != r.e.y0)
            return l.e.y0 < r.e.y0;
        if (l.e.y1 != r.e.y1)
            return l.e.y1 < r.e.y1;
        if (l.e.x0 != r.e.x0)
            return l.e.x0 < r.e.x0;
        return l.e.dxdy < r.e.dxdy;
    };
    std::sort(joins.begin(), joins.end(), less);
    for (size_t j = 0; j + 1 < joins.size();) {
        if (!less(joins[j], joins[j + 1])) { // sorted: not less means equal
            dropped[size_t(joins[j].i)] = dropped[size_t(joins[j + 1].i)] = 1;
            j += 2;
        } else {
            ++j;
        }
    }
}

const std::vector<HatchRaster::Run>& HatchRaster::rowRuns(int y)
{
    m_runs.clear();
    const double sy = y + 0.5; // sample at pixel centres

    const int rows = int(m_start.size()) - 1;
    while (m_nNextRow < rows && qint64(m_nFirstRow) + qint64(m_nNextRow) * m_nRowStep <= y) {
        for (int j = m_start[size_t(m_nNextRow)]; j < m_start[size_t(m_nNextRow) + 1]; ++j)
            m_active.push_back(edgeAt(m_order[size_t(j)]));
        ++m_nNextRow;
    }
    // Edges cover [y0, y1): an edge ending on the sample line no longer counts.
    m_active.erase(
        std::remove_if(m_active.begin(), m_active.end(), [sy](const Edge& e) { return e.y1 <= sy; }), m_active.end());

    m_xs.clear();
    for (const Edge& e : m_active)
        m_xs.push_back(e.x0 + (sy - e.y0) * e.dxdy);
    runsOf(m_xs, m_nWidth, m_runs);
    return m_runs;
}

void HatchRaster::runsOf(std::vector<double>& xs, int width, std::vector<Run>& out)
{
    std::sort(xs.begin(), xs.end());
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        // Pixels whose centre x + 0.5 lies in [xa, xb).
        const int from = std::max(int(std::ceil(xs[k] - 0.5)), 0);
        const int to = std::min(int(std::ceil(xs[k + 1] - 0.5)) - 1, width - 1);
        if (from > to)
            continue;
        if (!out.empty() && from <= out.back().to + 1)
            out.back().to = std::max(out.back().to, to);
        else
            out.push_back({from, to});
    }
}

void HatchRaster::sweep(int from, int to, std::vector<Run>& runs, std::vector<int>& counts) const
{
    std::vector<Edge> active;
    std::vector<double> xs;
    std::vector<Run> row;
    // The edges of earlier rows that still reach this band's first row.
    const double first = sampleOf(from);
    for (int j = 0; j < m_start[size_t(from)]; ++j) {
        const Edge e = edgeAt(m_order[size_t(j)]);
        if (e.y1 > first)
            active.push_back(e);
    }
    for (int k = from; k < to; ++k) {
        for (int j = m_start[size_t(k)]; j < m_start[size_t(k) + 1]; ++j)
            active.push_back(edgeAt(m_order[size_t(j)]));
        const double sy = sampleOf(k);
        active.erase(std::remove_if(active.begin(), active.end(), [sy](const Edge& e) { return e.y1 <= sy; }),
                     active.end());
        xs.clear();
        for (const Edge& e : active)
            xs.push_back(e.x0 + (sy - e.y0) * e.dxdy);
        row.clear();
        runsOf(xs, m_nWidth, row);
        runs.insert(runs.end(), row.begin(), row.end());
        counts.push_back(int(row.size()));
    }
}

void HatchRaster::allRuns(int workers, std::vector<Run>& runs, std::vector<int>& start) const
{
    const int rows = askedRows();
    const int bands = std::max(1, std::min(workers, rows));
    std::vector<std::vector<Run>> bandRuns{size_t(bands)};
    std::vector<std::vector<int>> bandCounts{size_t(bands)};
    const auto band = [&](int b) {
        sweep(int(qint64(rows) * b / bands), int(qint64(rows) * (b + 1) / bands), bandRuns[size_t(b)],
              bandCounts[size_t(b)]);
    };
    std::vector<std::thread> helpers;
    int b = 1;
    for (; b < bands; ++b) {
        try {
            helpers.emplace_back(band, b);
        } catch (const std::system_error&) {
            break; // no more threads to be had: this one does the rest
        }
    }
    for (int rest = b; rest < bands; ++rest)
        band(rest);
    band(0);
    for (std::thread& h : helpers)
        h.join();

    runs.clear();
    start.assign(1, 0);
    start.reserve(size_t(rows) + 1);
    for (int i = 0; i < bands; ++i) {
        runs.insert(runs.end(), bandRuns[size_t(i)].begin(), bandRuns[size_t(i)].end());
        for (int c : bandCounts[size_t(i)])
            start.push_back(start.back() + c);
    }
}

bool HatchRaster::fillRow(int y, unsigned char* out, int& lo, int& hi)
{
    if (m_nPrevLo <= m_nPrevHi)
        std::memset(out + m_nPrevLo, 0, size_t(m_nPrevHi - m_nPrevLo + 1));
    lo = m_nWidth;
    hi = -1;
    for (const Run& r : rowRuns(y))
        std::memset(out + r.from, 255, size_t(r.to - r.from + 1));
    if (!m_runs.empty()) {
        lo = m_runs.front().from;
        hi = m_runs.back().to;
    }
    m_nPrevLo = lo;
    m_nPrevHi = hi;
    return lo <= hi;
}
