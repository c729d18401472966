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
#include "import/polygoncorners.h"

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
    float tolerance = 0.0f;
};

DxfHelper::DxfHelper() = default;

bool DxfHelper::fail(const QString& reason)
{
    m_strError = reason;
    GlobalCfg::getInstance()->m_strErrReason = reason;
    m_vecPolyline.clear();
    m_nFirstPathRecord = 0;
    m_listBlockGeometry.clear();
    m_vecSource.clear();
    m_vecPathBounds.clear();
    m_vecReleased.clear();
    return false;
}

bool DxfHelper::generateDxf(const QString& path, double sx, double sy, double sz)
{
    m_vecPolyline.clear();
    m_nFirstPathRecord = m_listBlockGeometry.size();
    m_strError.clear();
    m_nPlaced = 0;
    m_nElements = 0;
    m_bOverBudget = false;

    const auto shared = std::make_shared<DxfReader>(path, true, sx, sy, sz, nullptr);
    DxfReader& reader = *shared;
    if (!reader.isOpened())
        return fail(QCoreApplication::translate("DxfHelper", "无法打开文件"));
    if (reader.parseFailed())
        return fail(QCoreApplication::translate("DxfHelper", "DXF文件已损坏"));

    DL_InsertData root(DxfReader::kDefaultBlock, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.0, 0, 0, 0.0, 0.0);
    const int firstRecord = m_listBlockGeometry.size();
    std::vector<std::string> chain;
    std::map<std::string, BlockCache> cache;
    m_pExpanding = shared;
    expandInsert(reader, root, QTransform(), chain, cache);
    m_pExpanding.reset();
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

    const qint64 cols = std::max(1, insert.cols);
    const qint64 rows = std::max(1, insert.rows);
    m_nPlaced += cols * rows;
    if (m_nPlaced > kMaxPlacements) {
        m_bOverBudget = true;
        return false;
    }

    auto found = cache.find(insert.name);
    if (found == cache.end()) {
        BlockCache entry;
        entry.tolerance = DxfCfg::getInstance()->m_fArcTolerance;
        block->setArcTolerance(entry.tolerance);
        block->generateDxfBlock(entry.polylines, entry.paths);
        if (DxfCfg::getInstance()->m_bHatchToPath && !block->m_listHatch.isEmpty()) {
            entry.hasHatch = true;
            block->generateDxfHatchs(block->m_listHatch, entry.hatchPolylines, entry.hatchPaths);
        }
        block->setArcTolerance(-1.0f);
        found = cache.emplace(insert.name, std::move(entry)).first;
    }
    const BlockCache& geometry = found->second;

    // Linear part L = S R S^-1 times the insert's own scale; base point in
    // virtual units of the block.
    const double Sx = reader.scaleX() != 0.0 ? reader.scaleX() : 1.0;
    const double Sy = reader.scaleY() != 0.0 ? reader.scaleY() : 1.0;
    const double a = insert.angle * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double l00 = c, l01 = -s * Sx / Sy, l10 = s * Sy / Sx, l11 = c;
    const double fx = insert.sx, fy = insert.sy;
    const double a00 = l00 * fx, a01 = l01 * fy, a10 = l10 * fx, a11 = l11 * fy;
    const DL_BlockData& base = block->blockData();
    const double bx = base.bpx * block->scaleX();
    const double by = base.bpy * block->scaleY();

    chain.push_back(insert.name);
    bool ok = true;
    for (qint64 r = 0; r < rows && ok; ++r) {
        for (qint64 k = 0; k < cols && ok; ++k) {
            const double ox = double(k) * insert.colSp, oy = double(r) * insert.rowSp;
            const double tx = insert.ipx + l00 * ox + l01 * oy - (a00 * bx + a01 * by);
            const double ty = insert.ipy + l10 * ox + l11 * oy - (a10 * bx + a11 * by);
            if (!std::isfinite(tx) || !std::isfinite(ty) || !std::isfinite(a00 + a01 + a10 + a11))
                continue;
            const QTransform cell(a00, a10, a01, a11, tx, ty);   // identity for the model space
            const QTransform placement = cell * parent;
            RecordSource source;
            const bool known = m_pExpanding.get() == &reader;
            if (known) {
                source.reader = m_pExpanding;
                source.block = insert.name;
                source.placement = placement;
                source.tolerance = geometry.tolerance;
            }
            ok = placeAndAppend(insert.name, geometry.polylines, geometry.paths, placement,
                                known ? &source : nullptr);
            if (ok && geometry.hasHatch) {
                source.hatch = true;
                ok = placeAndAppend(insert.name + kHatchSuffix, geometry.hatchPolylines, geometry.hatchPaths,
                                    placement, known ? &source : nullptr);
            }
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
                               const QList<QPainterPath>& paths, const QTransform& placement,
                               const RecordSource* source)
{
    m_nElements += elementCount(polylines, paths);
    if (m_nElements > kMaxElements) {
        m_bOverBudget = true;
        return false;
    }
    const bool identity = placement.isIdentity();
    auto finitePoint = [](const QPointF& q) { return std::isfinite(q.x()) && std::isfinite(q.y()); };
    QVector<QVector<QPointF> > placedLines;
    placedLines.reserve(polylines.size());
    for (const QVector<QPointF>& line : polylines) {
        if (identity) {
            if (std::all_of(line.begin(), line.end(), finitePoint))
                placedLines.append(line);   // shared, not copied
            continue;
        }
        QVector<QPointF> moved;
        moved.reserve(line.size());
        for (const QPointF& p : line)
            moved.append(placement.map(p));
        if (std::all_of(moved.cbegin(), moved.cend(), finitePoint))
            placedLines.append(moved);
    }
    appendPathAndBlockPath(name, placedLines, placePaths(paths, placement));
    if (source)
        m_vecSource.last() = *source;
    return true;
}

QList<QPainterPath> DxfHelper::placePaths(const QList<QPainterPath>& paths, const QTransform& placement)
{
    const bool identity = placement.isIdentity();
    auto finiteRect = [](const QRectF& r) {
        return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.width())
               && std::isfinite(r.height());
    };
    QList<QPainterPath> placedPaths;
    placedPaths.reserve(paths.size());
    for (const QPainterPath& p : paths) {
        const QPainterPath q = identity ? p : placement.map(p);
        if (finiteRect(q.controlPointRect()))
            placedPaths.append(q);
    }
    return placedPaths;
}

DxfHelper::PathBounds DxfHelper::boundsOf(const QList<QPainterPath>& paths)
{
    PathBounds b{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
    auto take = [&b](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        b.minX = std::min(b.minX, x);
        b.minY = std::min(b.minY, y);
        b.maxX = std::max(b.maxX, x);
        b.maxY = std::max(b.maxY, y);
    };
    for (const QPainterPath& path : paths) {
        // An empty path has no extent; its (0, 0) rectangle must not count.
        if (path.elementCount() == 0)
            continue;
        const QRectF r = path.boundingRect();
        take(r.left(), r.top());
        take(r.left() + r.width(), r.top() + r.height());
    }
    return b;
}

// The record's paths, y up: as stored, or made again from the block and
// the placement when the flip has released them.
QList<QPainterPath> DxfHelper::recordPaths(int record) const
{
    if (!m_vecReleased.at(record))
        return m_listBlockGeometry.at(record).paths;
    const RecordSource& source = m_vecSource.at(record);
    DxfBlock* block = source.reader->block(source.block);
    if (!block)
        return {};
    QVector<QVector<QPointF> > polylines;
    QList<QPainterPath> paths;
    block->setArcTolerance(source.tolerance);
    if (source.hatch)
        block->generateDxfHatchs(block->m_listHatch, polylines, paths);
    else
        block->generateDxfBlock(polylines, paths);
    block->setArcTolerance(-1.0f);
    return placePaths(paths, source.placement);
}

void DxfHelper::appendPathAndBlockPath(std::string name, QVector<QVector<QPointF> > polylines,
                                       QList<QPainterPath> paths)
{
    m_vecPolyline += polylines;
    m_vecPathBounds.append(boundsOf(paths));
    m_vecSource.append(RecordSource());
    m_vecReleased.append(false);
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
    // The paths' bounds were taken record by record as they came.
    for (int i = m_nFirstPathRecord; i < m_vecPathBounds.size(); ++i) {
        const PathBounds& b = m_vecPathBounds.at(i);
        minX = std::min(minX, b.minX);
        minY = std::min(minY, b.minY);
        maxX = std::max(maxX, b.maxX);
        maxY = std::max(maxY, b.maxY);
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

// CObjVector::loadDxf joins a record's paths with addPath onto an empty
// path, which takes over the storage of the first non-empty path and then
// grows by doubling, copying all it holds each time. Capacity for the whole
// record on that first path makes the join one allocation of the right
// size; capacity nobody writes to costs no memory pages.
void DxfHelper::reserveForJoin(QList<QPainterPath>& paths)
{
    qint64 total = 0;
    int first = -1;
    for (int i = 0; i < paths.size(); ++i) {
        total += paths.at(i).elementCount();
        if (first < 0 && !paths.at(i).isEmpty())
            first = i;
    }
    if (first >= 0 && total > paths.at(first).elementCount() && total <= INT_MAX)
        paths[first].reserve(int(total));
}

// What flip.map(path) gives, computed in the path's own storage. The flip
// only scales (1, -1) and translates, and QTransform maps such a point as
// m11 * x + dx, m22 * y + dy; the same operations here give the same bits.
void DxfHelper::flipInPlace(QPainterPath& path, const QTransform& flip)
{
    if (flip.type() > QTransform::TxScale) {
        path = flip.map(path);
        return;
    }
    const double m11 = flip.m11(), m22 = flip.m22(), dx = flip.dx(), dy = flip.dy();
    const int n = path.elementCount();
    for (int k = 0; k < n; ++k) {
        const QPainterPath::Element& e = path.elementAt(k);
        path.setElementPositionAt(k, m11 * e.x + dx, m22 * e.y + dy);
    }
}

QList<DxfBlockPath> DxfHelper::generateDXFBlockPathList()
{
    matchDXFSize();
    const QTransform flip = mapToYDown();
    m_listBlockPath.clear();
    m_listBlockPath.reserve(m_listBlockGeometry.size());
    for (int i = 0; i < m_listBlockGeometry.size(); ++i) {
        DxfBlockGeometry& g = m_listBlockGeometry[i];
        DxfBlockPath record;
        record.name = g.name;
        record.paths.reserve(g.polylines.size() + g.paths.size());
        for (const QVector<QPointF>& line : g.polylines) {
            QPainterPath p;
            p.reserve(line.size());
            for (int i = 0; i < line.size(); ++i) {
                if (i == 0)
                    p.moveTo(flip.map(line.at(i)));
                else
                    p.lineTo(flip.map(line.at(i)));
            }
            record.paths.append(p);
        }
        if (m_vecReleased.at(i)) {
            for (const QPainterPath& p : recordPaths(i))
                record.paths.append(flip.map(p));
        } else if (m_vecSource.at(i).reader) {
            // The y-up paths are flipped where they lie and handed over to
            // the record: no second copy of the drawing. They can be made
            // again from the source should they be needed once more.
            for (QPainterPath& p : g.paths) {
                QPainterPath own;
                own.swap(p);
                flipInPlace(own, flip);
                record.paths.append(own);
            }
            g.paths.clear();
            m_vecReleased[i] = true;
        } else {
            for (const QPainterPath& p : qAsConst(g.paths))
                record.paths.append(flip.map(p));
        }
        reserveForJoin(record.paths);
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
    for (int i = m_nFirstPathRecord; i < m_listBlockGeometry.size(); ++i) {
        for (const QPainterPath& p : recordPaths(i))
            m_listDxfPath.append(flip.map(p));
    }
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
    return offsetPolygonCorners(std::move(polygon), offset);
}
