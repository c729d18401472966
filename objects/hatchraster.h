#pragma once

#include <vector>

#include <QPolygonF>

// Even-odd coverage of one closed polygon on a pixel grid, produced one row at
// a time from the polygon's edges, so that a row costs its edge crossings, not
// its width. A pixel is inside when its centre is, as in an aliased fill.
// Rows are asked for in increasing order, each one of firstRow, firstRow +
// rowStep, ... (every row by default); an edge that meets none of those rows
// is never looked at. One object is used by one thread; separate objects need
// nothing shared.
class HatchRaster
{
public:
    // Inside pixels from..to of a row, both included.
    struct Run
    {
        int from;
        int to;
    };

    // workers: threads (this one included) that may sort a large polygon's
    // edges to their rows.
    HatchRaster(const QPolygonF& polygon, int width, int height, int firstRow = 0, int rowStep = 1, int workers = 1);

    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }

    // The runs of inside pixels of row y, left to right; runs that touch are
    // one run. Valid until the next call.
    const std::vector<Run>& rowRuns(int y);

    // The runs of every asked row at once, as rowRuns gives them: those of
    // row index k (row firstRow + k * rowStep) are runs[start[k]] ..
    // runs[start[k + 1] - 1]. Bands of rows are swept by up to workers
    // threads, this one included. Leaves the row-by-row state alone.
    void allRuns(int workers, std::vector<Run>& runs, std::vector<int>& start) const;
    int askedRows() const { return int(m_start.size()) - 1; }
    // Edges that meet an asked row.
    int edgeCount() const { return int(m_order.size()); }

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

    Edge edgeAt(int i) const;
    double sampleOf(int k) const { return double(qint64(m_nFirstRow) + qint64(k) * m_nRowStep) + 0.5; }
    // Rows of index from..to - 1 with their own active edges.
    void sweep(int from, int to, std::vector<Run>& runs, std::vector<int>& counts) const;
    // The runs of a row from its crossings, sorted here.
    static void runsOf(std::vector<double>& xs, int width, std::vector<Run>& out);
    void dropEqualPairs(std::vector<char>& dropped) const;

    const QPolygonF m_polygon;
    // Edges by the first asked row they meet: those of row index k are
    // m_order[m_start[k]] .. m_order[m_start[k + 1] - 1] (polygon indices
    // of their first point).
    std::vector<int> m_start;
    std::vector<int> m_order;
    std::vector<Edge> m_active;
    std::vector<double> m_xs;
    std::vector<Run> m_runs;
    int m_nNextRow = 0; // row index whose edges come in next
    int m_nFirstRow = 0;
    int m_nRowStep = 1;
    int m_nPrevLo = 0;
    int m_nPrevHi = -1;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
