#include "import/dxfhelper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPainter>

#include <dl_exception.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app/globalcfg.h"
#include "import/dxfblock.h"
#include "import/dxfcfg.h"
#include "import/dxfreader.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kHatchSuffix = "_hatch_vb";
// Guards against drawings that expand without bound (arrays of arrays,
// blocks inserted many times over): placed instances, and points plus path
// elements over all records.
constexpr qint64 kMaxPlacements = 1000000;
constexpr qint64 kMaxElements = 20000000;
constexpr size_t kMaxNesting = 128;

qint64 elementCount(const QVector<QVector<QPointF> >& polylines, const QList<QPainterPath>& paths)
{
    qint64 n = 0;
    for (const auto& p : polylines)
        n += p.size();
    for (const auto& p : paths)
        n += p.elementCount();
    return n;
}

bool hasGeometry(const DxfBlockGeometry& g)
{
    for (const auto& p : g.polylines) {
        if (!p.isEmpty())
            return true;
    }
    for (const auto& p : g.paths) {
        if (p.elementCount() > 0)
            return true;
    }
    return false;
}

int toWhole(double v)
{
    if (!(v > 0))
        return 0;
    return v >= double(INT_MAX) ? INT_MAX : int(v);
}
}

struct DxfHelper::BlockCache
{
    QVector<QVector<QPointF> > polylines;
    QList<QPainterPath> paths;
    QVector<QVector<QPointF> > hatchPolylines;
    QList<QPainterPath> hatchPaths;
    bool hasHatch = false;
};

DxfHelper::DxfHelper() = default;

bool DxfHelper::fail(const QString& reason)
{
    m_strError = reason;
    GlobalCfg::getInstance()->m_strErrReason = reason;
    m_vecPolyline.clear();
    m_listPath.clear();
    m_listBlockGeometry.clear();
    return false;
}

bool DxfHelper::generateDxf(const QString& path, double sx, double sy, double sz)
{
    m_vecPolyline.clear();
    m_listPath.clear();
    m_strError.clear();
    m_nPlaced = 0;
    m_nElements = 0;
    m_bOverBudget = false;

    DxfReader reader(path, true, sx, sy, sz, nullptr);
    if (!reader.isOpened())
        return fail(QCoreApplication::translate("DxfHelper", "无法打开文件"));
    if (reader.parseFailed())
        return fail(QCoreApplication::translate("DxfHelper", "DXF文件已损坏"));

    DL_InsertData root(DxfReader::kDefaultBlock, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.0, 0, 0, 0.0, 0.0);
    const int firstRecord = m_listBlockGeometry.size();
    std::vector<std::string> chain;
    std::map<std::string, BlockCache> cache;
    expandInsert(reader, root, QTransform(), chain, cache);
    if (m_bOverBudget)
        return fail(QCoreApplication::translate("DxfHelper", "图形过于复杂"));

    bool drawn = false;
    for (int i = firstRecord; i < m_listBlockGeometry.size() && !drawn; ++i)
        drawn = hasGeometry(m_listBlockGeometry.at(i));
    if (!drawn)
        return fail(QCoreApplication::translate("DxfHelper", "文件中没有可导入的图形"));
    return true;
}

bool DxfHelper::generateOneBlock(DxfReader& reader, DL_InsertData& insert, double sx, double sy, double sz)
{
    Q_UNUSED(sx);
    Q_UNUSED(sy);
    Q_UNUSED(sz);
    std::vector<std::string> chain;
    std::map<std::string, BlockCache> cache;
    return expandInsert(reader, insert, QTransform(), chain, cache);
}

// Placement of one INSERT (all its array cells) in virtual units, y up, over
// the placement of the block that holds it. The block's content is stored
// scaled by (Sx, Sy); the insert's rotation therefore acts as S R S^-1.
bool DxfHelper::expandInsert(DxfReader& reader, const DL_InsertData& insert, const QTransform& parent,
                             std::vector<std::string>& chain, std::map<std::string, BlockCache>& cache)
{
    DxfBlock* block = reader.block(insert.name);
    if (!block)
        return reader.blocks().count(insert.name) == 0;
    if (std::find(chain.begin(), chain.end(), insert.name) != chain.end()) {
        qWarning().noquote() << "DXF block inserts itself, not expanded:" << QString::fromStdString(insert.name);
        return true;
    }
    if (chain.size() >= kMaxNesting) {
        qWarning().noquote() << "DXF block nesting too deep, not expanded:" << QString::fromStdString(insert.name);
        return true;
    }

    const bool isRoot = chain.empty();
    const qint64 cols = isRoot ? 1 : std::max(1, insert.cols);
    const qint64 rows = isRoot ? 1 : std::max(1, insert.rows);
    m_nPlaced += cols * rows;
    if (m_nPlaced > kMaxPlacements) {
        m_bOverBudget = true;
        return false;
    }

    auto found = cache.find(insert.name);
    if (found == cache.end()) {
        BlockCache entry;
        block->generateDxfBlock(entry.polylines, entry.paths);
        if (DxfCfg::getInstance()->m_bHatchToPath && !block->m_listHatch.isEmpty()) {
            entry.hasHatch = true;
            block->generateDxfHatchs(block->m_listHatch, entry.hatchPolylines, entry.hatchPaths);
        }
        found = cache.emplace(insert.name, std::move(entry)).first;
    }
    const BlockCache& geometry = found->second;

    // Linear part L = S R S^-1 times the insert's own scale; base point in
    // virtual units of the block.
    const double Sx = reader.scaleX() != 0.0 ? reader.scaleX() : 1.0;
    const double Sy = reader.scaleY() != 0.0 ? reader.scaleY() : 1.0;
    const double a = isRoot ? 0.0 : insert.angle * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double l00 = c, l01 = -s * Sx / Sy, l10 = s * Sy / Sx, l11 = c;
    const double fx = isRoot ? 1.0 : insert.sx, fy = isRoot ? 1.0 : insert.sy;
    const double a00 = l00 * fx, a01 = l01 * fy, a10 = l10 * fx, a11 = l11 * fy;
    const DL_BlockData& base = block->blockData();
    const double bx = isRoot ? 0.0 : base.bpx * block->scaleX();
    const double by = isRoot ? 0.0 : base.bpy * block->scaleY();

    chain.push_back(insert.name);
    bool ok = true;
    for (qint64 r = 0; r < rows && ok; ++r) {
        for (qint64 k = 0; k < cols && ok; ++k) {
            const double ox = double(k) * insert.colSp, oy = double(r) * insert.rowSp;
            const double tx = insert.ipx + l00 * ox + l01 * oy - (a00 * bx + a01 * by);
            const double ty = insert.ipy + l10 * ox + l11 * oy - (a10 * bx + a11 * by);
            if (!std::isfinite(tx) || !std::isfinite(ty) || !std::isfinite(a00 + a01 + a10 + a11))
                continue;
            const QTransform cell = isRoot ? QTransform() : QTransform(a00, a10, a01, a11, tx, ty);
            const QTransform placement = cell * parent;
            ok = placeAndAppend(insert.name, geometry.polylines, geometry.paths, placement);
            if (ok && geometry.hasHatch)
                ok = placeAndAppend(insert.name + kHatchSuffix, geometry.hatchPolylines, geometry.hatchPaths,
                                    placement);
            for (int i = 0; ok && i < block->m_listInsert.size(); ++i)
                ok = expandInsert(reader, block->m_listInsert.at(i), placement, chain, cache) && !m_bOverBudget;
        }
    }
    chain.pop_back();
    return ok || !m_bOverBudget;
}

// Geometry with a coordinate that is not a finite number (malformed or
// overflowing values in the file) is dropped here: nothing downstream can
// place, fill or mark it.
bool DxfHelper::placeAndAppend(const std::string& name, const QVector<QVector<QPointF> >& polylines,
                               const QList<QPainterPath>& paths, const QTransform& placement)
{
    m_nElements += elementCount(polylines, paths);
    if (m_nElements > kMaxElements) {
        m_bOverBudget = true;
        return false;
    }
    const bool identity = placement.isIdentity();
    QVector<QVector<QPointF> > placedLines;
    placedLines.reserve(polylines.size());
    for (const QVector<QPointF>& line : polylines) {
        QVector<QPointF> moved;
        moved.reserve(line.size());
        bool finite = true;
        for (const QPointF& p : line) {
            const QPointF q = identity ? p : placement.map(p);
            finite = finite && std::isfinite(q.x()) && std::isfinite(q.y());
            moved.append(q);
        }
        if (finite)
            placedLines.append(moved);
    }
    QList<QPainterPath> placedPaths;
    placedPaths.reserve(paths.size());
    for (const QPainterPath& p : paths) {
        const QPainterPath q = identity ? p : placement.map(p);
        const QRectF r = q.controlPointRect();
        if (std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.width())
            && std::isfinite(r.height()))
            placedPaths.append(q);
    }
    appendPathAndBlockPath(name, placedLines, placedPaths);
    return true;
}

void DxfHelper::appendPathAndBlockPath(std::string name, QVector<QVector<QPointF> > polylines,
                                       QList<QPainterPath> paths)
{
    m_vecPolyline += polylines;
    m_listPath += paths;
    m_listBlockGeometry.append(DxfBlockGeometry{std::move(name), std::move(polylines), std::move(paths)});
}

void DxfHelper::matchDXFSize()
{
    double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
    auto take = [&](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    };
    for (const QVector<QPointF>& line : qAsConst(m_vecPolyline)) {
        for (const QPointF& p : line)
            take(p.x(), p.y());
    }
    for (const QPainterPath& path : qAsConst(m_listPath)) {
        // An empty path has no extent; its (0, 0) rectangle must not count.
        if (path.elementCount() == 0)
            continue;
        const QRectF r = path.boundingRect();
        take(r.left(), r.top());
        take(r.left() + r.width(), r.top() + r.height());
    }
    if (minX > maxX) {
        // Nothing drawn: an empty frame at the origin.
        minX = minY = maxX = maxY = 0.0;
    }
    m_imageSize = QSize(toWhole(maxX - minX), toWhole(maxY - minY));
    m_listBorder = {minX, minY, maxX, maxY};
}

// Drawing y up to scene y down inside the drawing's bounds: the left edge
// lands on x = 0 and the lowest point on y = H.
QTransform DxfHelper::mapToYDown() const
{
    const double minX = m_listBorder.value(0);
    const double minY = m_listBorder.value(1);
    const double H = m_imageSize.height();
    return QTransform(1, 0, 0, -1, -minX, H + minY);
}

QList<DxfBlockPath> DxfHelper::generateDXFBlockPathList()
{
    matchDXFSize();
    const QTransform flip = mapToYDown();
    m_listBlockPath.clear();
    for (const DxfBlockGeometry& g : qAsConst(m_listBlockGeometry)) {
        DxfBlockPath record;
        record.name = g.name;
        for (const QVector<QPointF>& line : g.polylines) {
            QPainterPath p;
            for (int i = 0; i < line.size(); ++i) {
                if (i == 0)
                    p.moveTo(flip.map(line.at(i)));
                else
                    p.lineTo(flip.map(line.at(i)));
            }
            record.paths.append(p);
        }
        for (const QPainterPath& p : g.paths)
            record.paths.append(flip.map(p));
        m_listBlockPath.append(record);
    }
    return m_listBlockPath;
}

QList<QPainterPath> DxfHelper::generateDXFPathList()
{
    matchDXFSize();
    const QTransform flip = mapToYDown();
    m_listDxfPath.clear();
    for (const QVector<QPointF>& line : qAsConst(m_vecPolyline)) {
        QPainterPath p;
        for (int i = 0; i < line.size(); ++i) {
            if (i == 0)
                p.moveTo(flip.map(line.at(i)));
            else
                p.lineTo(flip.map(line.at(i)));
        }
        m_listDxfPath.append(p);
    }
    for (const QPainterPath& p : qAsConst(m_listPath))
        m_listDxfPath.append(flip.map(p));
    return m_listDxfPath;
}

QImage DxfHelper::generateDXFImage()
{
    matchDXFSize();
    qDebug() << "border:" << 0;
    m_listDxfPath.clear();
    if (m_imageSize.isEmpty())
        return QImage();
    QImage image(m_imageSize, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    int width = image.width() / 400;
    if (width < 2)
        width = 1;
    painter.setPen(QPen(Qt::black, width));
    const QTransform flip = mapToYDown();
    for (const QVector<QPointF>& line : qAsConst(m_vecPolyline)) {
        QPainterPath p;
        for (int i = 0; i < line.size(); ++i) {
            if (i == 0)
                p.moveTo(flip.map(line.at(i)));
            else
                p.lineTo(flip.map(line.at(i)));
        }
        painter.drawPath(p);
        m_listDxfPath.append(p);
    }
    return image;
}

QList<QVector3D> DxfHelper::expandPolygon(QList<QVector3D> polygon, float offset)
{
    if (polygon.size() < 3 || std::fabs(offset) <= 1e-5f)
        return polygon;
    bool closed = false;
    if (polygon.first() == polygon.last()) {
        polygon.removeLast();
        closed = true;
    }
    const int n = polygon.size();
    if (n < 3)
        return polygon;
    auto compute = [&](bool flipByCross, int* negatives) {
        QList<QVector3D> out;
        for (int i = 0; i < n; ++i) {
            const QVector3D p = polygon.at(i);
            const QVector3D q = polygon.at((i + n - 1) % n);
            const QVector3D s = polygon.at((i + 1) % n);
            const double la = std::hypot(double(q.x() - p.x()), double(q.y() - p.y()));
            const double lb = std::hypot(double(s.x() - p.x()), double(s.y() - p.y()));
            if (la <= 0.0 || lb <= 0.0) {
                out.append(QVector3D(p.x(), p.y(), 0.0f));
                continue;
            }
            const double ax = (q.x() - p.x()) / la, ay = (q.y() - p.y()) / la;
            const double bx = (s.x() - p.x()) / lb, by = (s.y() - p.y()) / lb;
            const double h = std::sqrt((1.0 - (ax * bx + ay * by)) * 0.5);
            double k = h > 0.0 ? double(offset) / h : 0.0;
            const double cross = ax * by - ay * bx;
            if (cross < 0) {
                if (negatives)
                    ++*negatives;
                if (flipByCross)
                    k = -k;
            }
            const double sx = ax + bx, sy = ay + by;
            const double sl = std::hypot(sx, sy);
            if (sl <= 0.0 || !std::isfinite(k)) {
                out.append(QVector3D(p.x(), p.y(), 0.0f));
                continue;
            }
            out.append(QVector3D(float(p.x() + sx * k / sl), float(p.y() + sy * k / sl), 0.0f));
        }
        return out;
    };
    int negatives = 0;
    QList<QVector3D> out = compute(true, &negatives);
    if (negatives == n)
        out = compute(false, nullptr);
    if (closed && !out.isEmpty())
        out.append(out.first());
    return out;
}
