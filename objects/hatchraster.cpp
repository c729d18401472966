#include "objects/hatchraster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

HatchRaster::HatchRaster(const QPolygonF& polygon, int width, int height)
    : m_nWidth(width)
    , m_nHeight(height)
{
    const int n = polygon.size();
    m_edges.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        // The polygon is closed implicitly, as a fill closes it.
        const QPointF& a = polygon.at(i);
        const QPointF& b = polygon.at((i + 1) % n);
        if (a.y() == b.y())
            continue;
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
        m_edges.push_back(e);
    }
    std::sort(m_edges.begin(), m_edges.end(), [](const Edge& l, const Edge& r) { return l.y0 < r.y0; });
}

const std::vector<HatchRaster::Run>& HatchRaster::rowRuns(int y)
{
    m_runs.clear();
    const double sy = y + 0.5; // sample at pixel centres

    while (m_next < m_edges.size() && m_edges[m_next].y0 <= sy)
        m_active.push_back(int(m_next++));
    // Edges cover [y0, y1): an edge ending on the sample line no longer counts.
    m_active.erase(std::remove_if(m_active.begin(), m_active.end(),
                                  [&](int i) { return m_edges[size_t(i)].y1 <= sy; }),
                   m_active.end());

    m_xs.clear();
    for (int i : m_active) {
        const Edge& e = m_edges[size_t(i)];
        m_xs.push_back(e.x0 + (sy - e.y0) * e.dxdy);
    }
    std::sort(m_xs.begin(), m_xs.end());

    for (size_t k = 0; k + 1 < m_xs.size(); k += 2) {
        // Pixels whose centre x + 0.5 lies in [xa, xb).
        const int from = std::max(int(std::ceil(m_xs[k] - 0.5)), 0);
        const int to = std::min(int(std::ceil(m_xs[k + 1] - 0.5)) - 1, m_nWidth - 1);
        if (from > to)
            continue;
        if (!m_runs.empty() && from <= m_runs.back().to + 1)
            m_runs.back().to = std::max(m_runs.back().to, to);
        else
            m_runs.push_back({from, to});
    }
    return m_runs;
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
