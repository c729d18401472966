#pragma once

#include <vector>

#include <QPolygonF>

// Even-odd coverage of one closed polygon on a pixel grid, produced one row at
// a time from the polygon's edges, so that a row costs its edge crossings, not
// its width. A pixel is inside when its centre is, as in an aliased fill. Rows
// must be asked for in increasing order.
class HatchRaster
{
public:
    // Inside pixels from..to of a row, both included.
    struct Run
    {
        int from;
        int to;
    };

    HatchRaster(const QPolygonF& polygon, int width, int height);

    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }

    // The runs of inside pixels of row y, left to right; runs that touch are
    // one run. Valid until the next call.
    const std::vector<Run>& rowRuns(int y);

    // Writes row y into out (width bytes): 255 inside, 0 outside. Pass the
    // same buffer every time, zeroed before the first row: only the span the
    // previous row touched is cleared. Returns false when the row is empty;
    // otherwise [lo, hi] bounds its inside pixels.
    bool fillRow(int y, unsigned char* out, int& lo, int& hi);

private:
    struct Edge
    {
        double y0, y1; // y0 < y1
        double x0, dxdy;
    };

    std::vector<Edge> m_edges; // sorted by y0
    std::vector<int> m_active; // indices into m_edges
    std::vector<double> m_xs;
    std::vector<Run> m_runs;
    size_t m_next = 0;
    int m_nPrevLo = 0;
    int m_nPrevHi = -1;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
