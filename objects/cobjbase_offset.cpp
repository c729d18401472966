#include "objects/cobjbase.h"

void CObjBase::QPainterPath2ClipperPaths(const QPainterPath& path, PathsD& out)
{
    const QList<QPolygonF> polys = path.toSubpathPolygons();
    for (const QPolygonF& poly : polys)
        out.emplace_back(poly.cbegin(), poly.cend());
}

void CObjBase::ClipperPaths2QPolygonList(const PathsD& paths, QList<QPolygonF>& list)
{
    list.clear();
    list.reserve(int(paths.size()));
    for (const PathD& p : paths) {
        QPolygonF poly;
        poly.reserve(int(p.size()));
        for (const QPointF& pt : p)
            poly.append(pt);
        list.append(poly);
    }
}

void CObjBase::ClipperPaths2QPainterPath(const PathsD& paths, QPainterPath& path)
{
    path = QPainterPath();
    for (const PathD& p : paths) {
        QPolygonF poly;
        poly.reserve(int(p.size()));
        for (const QPointF& pt : p)
            poly.append(pt);
        // Not closed: the builders mark sub-paths open.
        path.addPolygon(poly);
    }
}

QList<QPainterPath> CObjBase::getPathByOffset(double mm)
{
    const float d = float(double(m_fVirWidth / m_fDevWidth) * mm);
    QList<QPainterPath> result;
    ensureOutline();
    for (const QPainterPath& p : qAsConst(m_listPath)) {
        PathsD src;
        QPainterPath2ClipperPaths(p, src);
        PathsD grown = ClipperOps::InflatePaths(src, d, 4);
        grown = ClipperOps::SimplifyPaths(grown, 0.1, 4);
        if (grown.empty())
            continue;
        // An offset ring is closed whatever its source looked like; Clipper
        // gives it without the closing point, so close each ring here, or the
        // last edge back to the first point is neither drawn nor marked.
        QPainterPath out;
        for (const PathD& ring : grown) {
            out.addPolygon(QPolygonF(QVector<QPointF>(ring.cbegin(), ring.cend())));
            out.closeSubpath();
        }
        result.append(out);
    }
    return result;
}
