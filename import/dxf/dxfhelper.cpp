#include "import/dxf/dxfhelper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPainter>
#include <QStringList>

#include <dl_exception.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <optional>

#include "app/services/globalcfg.h"
#include "import/dxf/dxfblock.h"
#include "import/dxf/dxfcfg.h"
#include "import/dxf/dxflinepath.h"
#include "import/dxf/dxfnesting.h"
#include "import/dxf/dxfreader.h"
#include "import/geometry/inrunorder.h"
#include "import/geometry/polygoncorners.h"
#include "import/geometry/screenoutline.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kHatchSuffix = "_hatch_vb";
// Guards against drawings that expand without bound (arrays of arrays,
// blocks inserted many times over): placed instances, and the points plus
// path elements that inserted blocks expand into. The model space's own
// elements do not count: a plain drawing is as large as its file. A block
// may lie at most kMaxNesting inserts below the model space; the expansion
// recurses once per level.
constexpr qint64 kMaxPlacements = DxfNesting::kMaxPlacements;
constexpr qint64 kMaxElements = 20000000;
constexpr size_t kMaxNesting = DxfNesting::kMaxDepth;
qint64 s_nMaxExpanded = kMaxElements;
std::atomic<qint64> s_deferredReads{0};
bool s_piecesAhead = true;

// The path elements a polyline becomes: a point is a move and a line of no
// length (dotTo).
qint64 polylineElements(const QVector<QPointF>& line) { return line.size() == 1 ? 2 : line.size(); }

qint64 elementCount(const QVector<QVector<QPointF> >& polylines, const QList<QPainterPath>& paths)
{
    qint64 n = 0;
    for (const auto& p : polylines)
        n += polylineElements(p);
    for (const auto& p : paths)
        n += p.elementCount();
    return n;
}

bool finitePoint(const QPointF& q) { return std::isfinite(q.x()) && std::isfinite(q.y()); }

bool finiteRect(const QRectF& r)
{
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// Far enough apart that no rounding of the flip can make lineTo's fuzzy
// test find two kept points equal: that test needs them within 1e-12 of
// their size (or of 1 near zero), and the flip moves each by a rounding.
constexpr double kFrameFreeStep = 1e-9;
// Elements of a record below which its block is streamed on this thread
// alone: a few thousand take well under a millisecond, about what starting
// the helper threads takes.
constexpr qint64 kStreamHelpersFrom = 4096;

// A point of the drawing (a polyline of one point) as a line of no length
// from it to it: a path of a lone move is left out wherever paths are added
// together, and a move that ends a path is dropped by the next one added.
// The marking takes a sub-path that stays on one place as a dot.
void dotTo(QPainterPath& p, const QPointF& q)
{
    p.moveTo(q);
    // lineTo leaves out a point equal to the last one: a line somewhere else,
    // then moved back onto the point.
    p.lineTo(q.x() * 2 + 1, q.y() * 2 + 1);
    if (p.elementCount() > 1 && p.elementAt(p.elementCount() - 1).isLineTo())
        p.setElementPositionAt(p.elementCount() - 1, q.x(), q.y());
}

// A polyline as a path of its flipped points.
QPainterPath flippedPolyline(const QVector<QPointF>& line, const QTransform& flip)
{
    QPainterPath p;
    if (line.size() == 1) {
        dotTo(p, flip.map(line.first()));
        return p;
    }
    p.reserve(line.size());
    for (int i = 0; i < line.size(); ++i) {
        if (i == 0)
            p.moveTo(flip.map(line.at(i)));
        else
            p.lineTo(flip.map(line.at(i)));
    }
    return p;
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

namespace {
// The estimates are kept by block address while one reader's blocks are
// expanded, and let go with them (however the expansion ends).
struct EstimatesOfOneReader
{
    explicit EstimatesOfOneReader(std::map<const DxfBlock*, qint64>& held) : held(held) { held.clear(); }
    ~EstimatesOfOneReader() { held.clear(); }
    std::map<const DxfBlock*, qint64>& held;
};
} // namespace

DxfHelper::DxfHelper() = default;

bool DxfHelper::fail(const QString& reason)
{
    m_strError = reason;
    GlobalCfg::setErrReason(reason);
    m_nFirstPathRecord = 0;
    m_listBlockGeometry.clear();
    m_vecSource.clear();
    m_vecPathBounds.clear();
    m_vecReleased.clear();
    m_vecJoin.clear();
    m_join = Join();
    m_vecDeferred.clear();
    m_deferredRecord = DeferredRecord();
    m_curveHold = CurveHold();
    m_pScreen.reset();
    return false;
}

bool DxfHelper::generateDxf(const QString& path, double sx, double sy, double sz)
{
    m_nFirstPathRecord = m_listBlockGeometry.size();
    m_strError.clear();
    m_nPlaced = 0;
    m_nElements = 0;
    m_nExpanded = 0;
    m_bOverBudget = false;
    m_bTooDeep = false;
    m_listCycle.clear();
    m_bDeferred = false;

    const auto shared = std::make_shared<DxfReader>(path, true, sx, sy, sz, nullptr);
    const EstimatesOfOneReader estimates(m_estimates);
    DxfReader& reader = *shared;
    if (!reader.isOpened())
        return fail(QCoreApplication::translate("DxfHelper", "无法打开文件"));
    if (reader.parseFailed())
        return fail(QCoreApplication::translate("DxfHelper", "DXF文件已损坏"));
    if (reader.nestedTooDeep())
        return fail(QCoreApplication::translate("DxfHelper", "图块嵌套超过 %1 层").arg(kMaxNesting));
    // Nothing is imported in part: a file cut short may have lost any part
    // of the entity it ends in, and everything after it.
    if (reader.cutAtLine() > 0) {
        const QString section = reader.cutInSection().trimmed();
        if (section.isEmpty())
            return fail(QCoreApplication::translate("DxfHelper", "DXF文件在第 %1 行中断，文件不完整，未导入任何图形")
                            .arg(reader.cutAtLine()));
        return fail(QCoreApplication::translate("DxfHelper", "DXF文件在第 %1 行中断（%2 段没有结束），未导入任何图形")
                        .arg(reader.cutAtLine())
                        .arg(section));
    }
    if (m_nDeferFrom == 0) {
        m_bDeferred = true;
    } else if (m_nDeferFrom > 0) {
        std::vector<std::string> counted;
        m_bDeferred = elementsAtMost(reader, DxfReader::kDefaultBlock, m_nDeferFrom, counted) >= m_nDeferFrom;
    }
    if (m_bDeferred) {
        m_pScreen = std::make_shared<ScreenOutline>();
        ++s_deferredReads;
    }

    DL_InsertData root(DxfReader::kDefaultBlock, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.0, 0, 0, 0.0, 0.0);
    const int firstRecord = m_listBlockGeometry.size();
    std::vector<std::string> chain;
    std::map<std::string, BlockCache> cache;
    m_pExpanding = shared;
    expandInsert(reader, root, QTransform(), chain, cache);
    m_pExpanding.reset();
    // Nothing is imported in part: a block left out would be a drawing
    // marked with a piece missing.
    if (!m_listCycle.isEmpty()) {
        return fail(QCoreApplication::translate("DxfHelper", "图块 %1 插入了自身（%2）")
                        .arg(m_listCycle.first(), m_listCycle.join(QStringLiteral(" > "))));
    }
    if (m_bTooDeep)
        return fail(QCoreApplication::translate("DxfHelper", "图块嵌套超过 %1 层").arg(kMaxNesting));
    if (m_bOverBudget)
        return fail(QCoreApplication::translate("DxfHelper", "图形过于复杂"));

    bool drawn = false;
    for (int i = firstRecord; i < m_vecJoin.size() && !drawn; ++i)
        drawn = m_vecJoin.at(i).drawn;
    if (!drawn)
        return fail(QCoreApplication::translate("DxfHelper", "文件中没有可导入的图形"));
    return true;
}

void DxfHelper::setPiecesAhead(bool on)
{
    s_piecesAhead = on;
}

void DxfHelper::setExpansionBudget(qint64 elements)
{
    s_nMaxExpanded = elements > 0 ? elements : kMaxElements;
}

// Counted where a record takes them; true where what blocks expanded into
// has gone over the budget.
bool DxfHelper::countElements(qint64 n)
{
    m_nElements += n;
    if (!m_bOwnGeometry)
        m_nExpanded += n;
    m_bOverBudget = m_bOverBudget || m_nExpanded > s_nMaxExpanded;
    return m_bOverBudget;
}

qint64 DxfHelper::deferredReads()
{
    return s_deferredReads;
}

qint64 DxfHelper::elementsAtMost(DxfReader& reader, const std::string& name, qint64 limit,
                                 std::vector<std::string>& chain)
{
    DxfBlock* block = reader.block(name);
    // What expandInsert leaves out counts nothing.
    if (!block || chain.size() > kMaxNesting || std::find(chain.begin(), chain.end(), name) != chain.end())
        return 0;
    // Hatch boundaries are not counted ahead.
    if (DxfCfg::getInstance()->m_bHatchToPath && !block->m_listHatch.isEmpty())
        return limit;
    qint64 n = estimateOf(*block);
    chain.push_back(name);
    for (int i = 0; i < block->m_listInsert.size() && n < limit; ++i) {
        const DL_InsertData& insert = block->m_listInsert.at(i);
        const qint64 cells = qint64(std::max(1, insert.cols)) * qint64(std::max(1, insert.rows));
        const qint64 one = elementsAtMost(reader, insert.name, limit, chain);
        n = one > 0 && cells >= (limit - n + one - 1) / one ? limit : n + cells * one;
    }
    chain.pop_back();
    return std::min(n, limit);
}

qint64 DxfHelper::estimateOf(const DxfBlock& block)
{
    const auto it = m_estimates.find(&block);
    if (it != m_estimates.end())
        return it->second;
    const qint64 n = block.estimateElements();
    m_estimates.emplace(&block, n);
    return n;
}

bool DxfHelper::generateOneBlock(DxfReader& reader, DL_InsertData& insert, double sx, double sy, double sz)
{
    Q_UNUSED(sx);
    Q_UNUSED(sy);
    Q_UNUSED(sz);
    std::vector<std::string> chain;
    std::map<std::string, BlockCache> cache;
    const EstimatesOfOneReader estimates(m_estimates);
    return expandInsert(reader, insert, QTransform(), chain, cache);
}

// Whether the INSERT's block is expanded: a name the file does not define
// yields nothing; a block that inserts itself (directly or through others:
// a drawing without end), a block nested past the bound, or one placed past
// the placement budget stops the import (its reason follows from what was
// set). A name whose entry holds no block fails this INSERT alone.
DxfHelper::InsertCheck DxfHelper::checkInsert(DxfReader& reader, const DL_InsertData& insert,
                                              const std::vector<std::string>& chain, DxfBlock*& block)
{
    block = reader.block(insert.name);
    if (!block)
        return reader.defines(insert.name) ? InsertCheck::NullBlock : InsertCheck::Skip;
    const auto again = std::find(chain.begin(), chain.end(), insert.name);
    if (again != chain.end()) {
        // The loop as the user can follow it in the file: A, B, A.
        for (auto it = again; it != chain.end(); ++it)
            m_listCycle << QString::fromStdString(*it);
        m_listCycle << QString::fromStdString(insert.name);
        return InsertCheck::Stop;
    }
    // chain holds the model space and the blocks above this one: the block
    // lies chain.size() inserts deep.
    if (chain.size() > kMaxNesting) {
        m_bTooDeep = true;
        return InsertCheck::Stop;
    }
    m_nPlaced += qint64(std::max(1, insert.cols)) * qint64(std::max(1, insert.rows));
    if (m_nPlaced > kMaxPlacements) {
        m_bOverBudget = true;
        return InsertCheck::Stop;
    }
    return InsertCheck::Expand;
}

// Linear part L = S R S^-1 times the insert's own scale; base point in
// virtual units of the block.
DxfHelper::InsertFrame DxfHelper::insertFrame(const DxfReader& reader, const DL_InsertData& insert,
                                              const DxfBlock& block)
{
    InsertFrame f;
    const double Sx = reader.scaleX() != 0.0 ? reader.scaleX() : 1.0;
    const double Sy = reader.scaleY() != 0.0 ? reader.scaleY() : 1.0;
    const double a = insert.angle * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    f.l00 = c;
    f.l01 = -s * Sx / Sy;
    f.l10 = s * Sy / Sx;
    f.l11 = c;
    f.a00 = f.l00 * insert.sx;
    f.a01 = f.l01 * insert.sy;
    f.a10 = f.l10 * insert.sx;
    f.a11 = f.l11 * insert.sy;
    const DL_BlockData& base = block.blockData();
    f.bx = base.bpx * block.scaleX();
    f.by = base.bpy * block.scaleY();
    return f;
}

// The block's geometry, made once per block and import (its hatches too);
// streamed, only the hatches are made here: the rest goes straight into
// the record.
const DxfHelper::BlockCache& DxfHelper::blockGeometry(DxfBlock& block, const std::string& name, bool stream,
                                                      std::map<std::string, BlockCache>& cache, BlockCache& streamed)
{
    const bool hatches = DxfCfg::getInstance()->m_bHatchToPath && !block.m_listHatch.isEmpty();
    if (stream) {
        streamed.tolerance = DxfCfg::getInstance()->m_fArcTolerance;
        if (hatches) {
            streamed.hasHatch = true;
            block.setArcTolerance(streamed.tolerance);
            block.generateDxfHatchs(block.m_listHatch, streamed.hatchPolylines, streamed.hatchPaths);
            block.setArcTolerance(-1.0f);
        }
        return streamed;
    }
    auto it = cache.find(name);
    if (it == cache.end()) {
        BlockCache entry;
        entry.tolerance = DxfCfg::getInstance()->m_fArcTolerance;
        block.setArcTolerance(entry.tolerance);
        block.generateDxfBlock(entry.polylines, entry.paths);
        if (hatches) {
            entry.hasHatch = true;
            block.generateDxfHatchs(block.m_listHatch, entry.hatchPolylines, entry.hatchPaths);
        }
        block.setArcTolerance(-1.0f);
        it = cache.emplace(name, std::move(entry)).first;
    }
    return it->second;
}

// What placeAndAppend does with an identity placement, one polyline and
// one path at a time as the block makes them. False when the drawing went
// over the element budget.
bool DxfHelper::streamRecord(DxfBlock& block, const std::string& name, const RecordSource& source,
                             float tolerance)
{
    beginRecord(estimateOf(block));
    DxfBlock::Sink sink;
    sink.polyline = [this](const QVector<QPointF>& line) {
        countElements(polylineElements(line));
        if (!m_bOverBudget && std::all_of(line.begin(), line.end(), finitePoint))
            addRecordPolyline(line);
    };
    sink.path = [this](const QPainterPath& path) {
        countElements(path.elementCount());
        if (!m_bOverBudget && finiteRect(path.controlPointRect()))
            addRecordPath(path);
    };
    // What a record keeps of each polyline, and a deferred one of each
    // path, is made where the polyline or path is made.
    const bool deferred = m_bDeferred;
    sink.notePolyline = [deferred](const QVector<QPointF>& line) -> std::shared_ptr<const void> {
        auto piece = std::make_shared<PolylinePiece>();
        notePolyline(line, deferred, *piece);
        return piece;
    };
    sink.notedPolyline = [this](const QVector<QPointF>& line, const std::shared_ptr<const void>& note) {
        const auto* piece = static_cast<const PolylinePiece*>(note.get());
        countElements(polylineElements(line));
        if (!m_bOverBudget && piece->finite)
            addNotedPolyline(line, *piece);
    };
    if (m_bDeferred) {
        sink.note = [](const QPainterPath& path) -> std::shared_ptr<const void> {
            if (path.isEmpty())
                return nullptr;
            auto piece = std::make_shared<DeferredPiece>();
            notePiece(path, *piece);
            return piece;
        };
        sink.notedPath = [this](const QPainterPath& path, const std::shared_ptr<const void>& note) {
            countElements(path.elementCount());
            if (!m_bOverBudget && finiteRect(path.controlPointRect()))
                addRecordPath(path, static_cast<const DeferredPiece*>(note.get()));
        };
        if (s_piecesAhead) {
            sink.noteLines = [](const DxfLinePath& lines) -> std::shared_ptr<const void> {
                if (lines.isEmpty())
                    return nullptr;
                auto piece = std::make_shared<DeferredPiece>();
                noteLines(lines, *piece);
                return piece;
            };
            // A path of lines has its control points for its box.
            sink.notedLines = [this](const DxfLinePath& lines, const QRectF& bounds,
                                     const std::shared_ptr<const void>& note) {
                countElements(lines.elementCount());
                if (!m_bOverBudget && finiteRect(bounds))
                    addRecordLines(lines, bounds, static_cast<const DeferredPiece*>(note.get()));
            };
        }
    }
    block.setArcTolerance(tolerance);
    block.streamDxfBlock(sink);
    block.setArcTolerance(-1.0f);
    if (m_bOverBudget) {
        m_join = Join();
        return false;
    }
    endRecord(name, source);
    return true;
}

// Placement of one INSERT (all its array cells) in virtual units, y up, over
// the placement of the block that holds it. The block's content is stored
// scaled by (Sx, Sy); the insert's rotation therefore acts as S R S^-1.
bool DxfHelper::expandInsert(DxfReader& reader, const DL_InsertData& insert, const QTransform& parent,
                             std::vector<std::string>& chain, std::map<std::string, BlockCache>& cache)
{
    DxfBlock* block = nullptr;
    const InsertCheck check = checkInsert(reader, insert, chain, block);
    if (check != InsertCheck::Expand)
        return check == InsertCheck::Skip;

    const qint64 cols = std::max(1, insert.cols);
    const qint64 rows = std::max(1, insert.rows);
    const InsertFrame f = insertFrame(reader, insert, *block);
    const bool known = m_pExpanding.get() == &reader;

    // The model space is placed once, where it lies: its geometry goes
    // straight into its record as it is made instead of into the cache.
    const bool stream = known && chain.empty() && rows == 1 && cols == 1 && cache.count(insert.name) == 0
                        && QTransform(f.a00, f.a10, f.a01, f.a11, insert.ipx - (f.a00 * f.bx + f.a01 * f.by),
                                      insert.ipy - (f.a10 * f.bx + f.a11 * f.by)).isIdentity()
                        && parent.isIdentity();
    BlockCache streamed;
    const BlockCache& geometry = blockGeometry(*block, insert.name, stream, cache, streamed);

    chain.push_back(insert.name);
    bool ok = true;
    for (qint64 r = 0; r < rows && ok; ++r) {
        for (qint64 k = 0; k < cols && ok; ++k) {
            QTransform placement;
            if (!cellPlacement(insert, f, r, k, parent, placement))
                continue;
            // Only the model space itself lies one level deep.
            m_bOwnGeometry = chain.size() == 1;
            RecordSource source;
            if (known) {
                source.reader = m_pExpanding;
                source.block = insert.name;
                source.placement = placement;
                source.tolerance = geometry.tolerance;
            }
            if (stream)
                ok = streamRecord(*block, insert.name, source, geometry.tolerance);
            else
                ok = placeAndAppend(insert.name, geometry.polylines, geometry.paths, placement,
                                    known ? &source : nullptr);
            if (ok && geometry.hasHatch) {
                source.hatch = true;
                ok = placeAndAppend(insert.name + kHatchSuffix, geometry.hatchPolylines, geometry.hatchPaths,
                                    placement, known ? &source : nullptr);
            }
            if (ok)
                ok = expandInserts(reader, *block, placement, chain, cache);
        }
    }
    chain.pop_back();
    return ok || !stopped();
}

bool DxfHelper::cellPlacement(const DL_InsertData& insert, const InsertFrame& f, qint64 r, qint64 k,
                              const QTransform& parent, QTransform& placement)
{
    const double ox = double(k) * insert.colSp, oy = double(r) * insert.rowSp;
    const double tx = insert.ipx + f.l00 * ox + f.l01 * oy - (f.a00 * f.bx + f.a01 * f.by);
    const double ty = insert.ipy + f.l10 * ox + f.l11 * oy - (f.a10 * f.bx + f.a11 * f.by);
    if (!std::isfinite(tx) || !std::isfinite(ty) || !std::isfinite(f.a00 + f.a01 + f.a10 + f.a11))
        return false;
    const QTransform cell(f.a00, f.a10, f.a01, f.a11, tx, ty);   // identity for the model space
    placement = cell * parent;
    return true;
}

// The model space of a large drawing inserts its blocks thousands of
// times: each INSERT's geometry placed and noted is made on helpers, a run
// of them at a time, while the records are made here in the file's order
// (expandInsert takes the pieces made for it). Only a single cell placed
// other than where its block lies is made ahead: an identity placement
// shares the block's own paths, whose boxes are measured as they are asked.
bool DxfHelper::expandInserts(DxfReader& reader, DxfBlock& block, const QTransform& placement,
                              std::vector<std::string>& chain, std::map<std::string, BlockCache>& cache)
{
    const QList<DL_InsertData>& inserts = block.m_listInsert;
    constexpr int kInsertsPerRun = 64;
    const bool ahead = s_piecesAhead && m_bDeferred && m_pExpanding.get() == &reader && chain.size() == 1 && placement.isIdentity()
                       && inserts.size() >= 2 * kInsertsPerRun;
    if (!ahead) {
        bool ok = true;
        for (int i = 0; ok && i < inserts.size(); ++i)
            ok = expandInsert(reader, inserts.at(i), placement, chain, cache) && !stopped();
        return ok;
    }
    // Looked up here, in order (a block is made when first asked for), and
    // its geometry made once, as expandInsert makes it.
    struct Planned
    {
        const BlockCache* geometry = nullptr;
        QTransform placement;
    };
    std::vector<Planned> plan(size_t(inserts.size()));
    for (int i = 0; i < inserts.size(); ++i) {
        const DL_InsertData& insert = inserts.at(i);
        if (std::max(1, insert.cols) != 1 || std::max(1, insert.rows) != 1
            || std::find(chain.begin(), chain.end(), insert.name) != chain.end())
            continue;
        DxfBlock* b = reader.block(insert.name);
        if (!b)
            continue;
        QTransform at;
        if (!cellPlacement(insert, insertFrame(reader, insert, *b), 0, 0, placement, at) || at.isIdentity())
            continue;
        BlockCache unused;
        plan[size_t(i)].geometry = &blockGeometry(*b, insert.name, false, cache, unused);
        plan[size_t(i)].placement = at;
    }
    struct Run
    {
        std::vector<PlacedPieces> pieces;
    };
    const int runs = (inserts.size() + kInsertsPerRun - 1) / kInsertsPerRun;
    bool ok = true;
    int next = 0;
    DxfRuns::inRunOrder<Run>(
        runs,
        [&plan, &inserts](int k, Run& out) {
            const int from = k * kInsertsPerRun, to = std::min(inserts.size(), from + kInsertsPerRun);
            out.pieces.resize(size_t(to - from));
            for (int i = from; i < to; ++i) {
                const Planned& p = plan[size_t(i)];
                if (p.geometry)
                    placePieces(p.geometry->polylines, p.geometry->paths, p.placement, out.pieces[size_t(i - from)]);
            }
        },
        [&](const Run& out) {
            for (const PlacedPieces& pieces : out.pieces) {
                const int i = next++;
                if (!ok)
                    continue;
                m_pPlaced = pieces.polylines ? &pieces : nullptr;
                ok = expandInsert(reader, inserts.at(i), placement, chain, cache) && !stopped();
                m_pPlaced = nullptr;
            }
        });
    return ok;
}

namespace {
// line moved by placement (an identity shares it), or nothing where a
// coordinate is not a finite number.
std::optional<QVector<QPointF> > placedLine(const QVector<QPointF>& line, const QTransform& placement, bool identity)
{
    if (identity)
        return std::all_of(line.begin(), line.end(), finitePoint) ? std::optional<QVector<QPointF> >(line)
                                                                   : std::nullopt;
    QVector<QPointF> moved;
    moved.reserve(line.size());
    for (const QPointF& p : line)
        moved.append(placement.map(p));
    if (!std::all_of(moved.cbegin(), moved.cend(), finitePoint))
        return std::nullopt;
    return moved;
}
} // namespace

void DxfHelper::placePieces(const QVector<QVector<QPointF> >& polylines, const QList<QPainterPath>& paths,
                            const QTransform& placement, PlacedPieces& out)
{
    out.polylines = &polylines;
    out.placement = placement;
    const bool identity = placement.isIdentity();
    out.lines.resize(size_t(polylines.size()));
    for (int i = 0; i < polylines.size(); ++i) {
        PlacedPieces::Line& l = out.lines[size_t(i)];
        if (auto moved = placedLine(polylines.at(i), placement, identity)) {
            l.finite = true;
            l.line = std::move(*moved);
            notePolyline(l.line, true, l.piece);
        }
    }
    out.paths.resize(size_t(paths.size()));
    for (int i = 0; i < paths.size(); ++i) {
        PlacedPieces::Path& p = out.paths[size_t(i)];
        p.path = identity ? paths.at(i) : placement.map(paths.at(i));
        p.finite = finiteRect(p.path.controlPointRect());
        if (!p.finite)
            continue;
        p.path.boundingRect();
        p.noted = !p.path.isEmpty();
        if (p.noted)
            notePiece(p.path, p.piece);
    }
}

QVector<QVector<QPointF> > DxfHelper::placeLines(const QVector<QVector<QPointF> >& lines, const QTransform& placement)
{
    const bool identity = placement.isIdentity();
    QVector<QVector<QPointF> > placed;
    placed.reserve(lines.size());
    for (const QVector<QPointF>& line : lines) {
        if (const auto moved = placedLine(line, placement, identity))
            placed.append(*moved);
    }
    return placed;
}

// Geometry with a coordinate that is not a finite number (malformed or
// overflowing values in the file) is dropped here: nothing downstream can
// place, fill or mark it.
bool DxfHelper::placeAndAppend(const std::string& name, const QVector<QVector<QPointF> >& polylines,
                               const QList<QPainterPath>& paths, const QTransform& placement,
                               const RecordSource* source)
{
    // Made ahead for this record (see expandInserts), or for none.
    const PlacedPieces* placed = m_pPlaced;
    m_pPlaced = nullptr;
    const qint64 count = elementCount(polylines, paths);
    if (countElements(count))
        return false;
    if (!source) {
        appendPathAndBlockPath(name, placeLines(polylines, placement), placePaths(paths, placement));
        return true;
    }
    // Placed piece by piece into the record's joined path: no list of
    // placed copies is kept.
    beginRecord(count);
    if (placed && placed->polylines == &polylines && placed->placement == placement
        && placed->lines.size() == size_t(polylines.size()) && placed->paths.size() == size_t(paths.size())) {
        for (const PlacedPieces::Line& l : placed->lines) {
            if (l.finite)
                addNotedPolyline(l.line, l.piece);
        }
        for (const PlacedPieces::Path& p : placed->paths) {
            if (p.finite)
                addRecordPath(p.path, p.noted ? &p.piece : nullptr);
        }
        endRecord(name, *source);
        return true;
    }
    const bool identity = placement.isIdentity();
    for (const QVector<QPointF>& line : polylines) {
        if (const auto moved = placedLine(line, placement, identity))
            addRecordPolyline(*moved);
    }
    for (const QPainterPath& p : paths) {
        const QPainterPath q = identity ? p : placement.map(p);
        if (finiteRect(q.controlPointRect()))
            addRecordPath(q);
    }
    endRecord(name, *source);
    return true;
}

QList<QPainterPath> DxfHelper::placePaths(const QList<QPainterPath>& paths, const QTransform& placement)
{
    const bool identity = placement.isIdentity();
    QList<QPainterPath> placedPaths;
    placedPaths.reserve(paths.size());
    for (const QPainterPath& p : paths) {
        const QPainterPath q = identity ? p : placement.map(p);
        if (finiteRect(q.controlPointRect()))
            placedPaths.append(q);
    }
    return placedPaths;
}

void DxfHelper::take(PathBounds& b, double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    b.minX = std::min(b.minX, x);
    b.minY = std::min(b.minY, y);
    b.maxX = std::max(b.maxX, x);
    b.maxY = std::max(b.maxY, y);
}

DxfHelper::PathBounds DxfHelper::boundsOf(const QList<QPainterPath>& paths)
{
    PathBounds b{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (const QPainterPath& path : paths) {
        // An empty path has no extent; its (0, 0) rectangle must not count.
        if (path.elementCount() == 0)
            continue;
        const QRectF r = path.boundingRect();
        take(b, r.left(), r.top());
        take(b, r.left() + r.width(), r.top() + r.height());
    }
    return b;
}

void DxfHelper::beginRecord(qint64 estimate)
{
    m_join = Join();
    m_join.reserve = m_bDeferred ? 0 : std::min<qint64>(estimate, std::min<qint64>(kMaxElements, INT_MAX));
    m_deferredRecord = DeferredRecord();
    m_curveHold = CurveHold();
    m_vecPathBounds.append(PathBounds{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX});
}

// Drawn y up as the flip would later draw it y down (see Join).
void DxfHelper::addRecordPolyline(const QVector<QPointF>& line)
{
    PolylinePiece piece;
    // Here the points go straight onto the canvas copy.
    notePolyline(line, m_bDeferred, piece, m_bDeferred ? m_pScreen.get() : nullptr);
    addNotedPolyline(line, piece, false);
}

void DxfHelper::notePolyline(const QVector<QPointF>& line, bool deferred, PolylinePiece& piece, ScreenOutline* screen)
{
    if (!screen)
        screen = &piece.screen;
    for (const QPointF& q : line) {
        piece.finite = piece.finite && finitePoint(q);
        take(piece.bounds, q.x(), q.y());
        piece.maxAbs = std::max(piece.maxAbs, std::max(std::fabs(q.x()), std::fabs(q.y())));
    }
    if (line.isEmpty())
        return;
    if (line.size() == 1) {
        // A point: a line of no length (dotTo), from it to it.
        const QPointF& q = line.first();
        if (!deferred) {
            dotTo(piece.path, q);
            return;
        }
        piece.started = true;
        piece.box.take(q.x(), q.y());
        screen->moveTo(q.x(), q.y());
        screen->lineTo(q.x(), q.y());
        return;
    }
    if (!deferred) {
        piece.path.reserve(line.size());
        piece.path.moveTo(line.at(0));
    } else if (screen == &piece.screen) {
        piece.screen.expect(size_t(line.size()));
    }
    ScreenOutline::Lines lines(*screen);
    QPointF kept = line.at(0);
    for (int i = 1; i < line.size(); ++i) {
        const QPointF& q = line.at(i);
        if (q == kept) {
            // lineTo drops it; the flipped points are as equal only when
            // these are exactly so.
            piece.nearDuplicates = piece.nearDuplicates || q.x() != kept.x() || q.y() != kept.y();
            continue;
        }
        piece.minStep = std::min(piece.minStep, std::max(std::fabs(q.x() - kept.x()), std::fabs(q.y() - kept.y())));
        if (!deferred) {
            piece.path.lineTo(q);
        } else {
            // The points the join would hold; a lone start point is no
            // piece of it (addPath leaves such a path out).
            if (!piece.started) {
                piece.started = true;
                piece.box.take(kept.x(), kept.y());
                lines.moveTo(kept.x(), kept.y());
            }
            piece.box.take(q.x(), q.y());
            lines.lineTo(q.x(), q.y());
        }
        kept = q;
    }
}

void DxfHelper::addNotedPolyline(const QVector<QPointF>& line, const PolylinePiece& piece, bool appendScreen)
{
    PathBounds& b = m_vecPathBounds.last();
    // Bounds that took no finite point have nothing to add.
    if (piece.bounds.minX <= piece.bounds.maxX) {
        take(b, piece.bounds.minX, piece.bounds.minY);
        take(b, piece.bounds.maxX, piece.bounds.maxY);
    }
    m_join.maxAbs = std::max(m_join.maxAbs, piece.maxAbs);
    if (line.isEmpty())
        return;
    m_join.drawn = true;
    m_join.nearDuplicates = m_join.nearDuplicates || piece.nearDuplicates;
    m_join.minStep = std::min(m_join.minStep, piece.minStep);
    if (!m_bDeferred) {
        joinPath(piece.path);
        return;
    }
    if (piece.started) {
        m_deferredRecord.elements += polylineElements(line);
        deferPieceStart();
        m_deferredRecord.box.take(piece.box.minX, piece.box.minY);
        m_deferredRecord.box.take(piece.box.maxX, piece.box.maxY);
        if (appendScreen)
            m_pScreen->append(piece.screen);
    }
}

void DxfHelper::addRecordLines(const DxfLinePath& lines, const QRectF& r, const DeferredPiece* noted)
{
    if (lines.elementCount() == 0)
        return;
    m_join.drawn = true;
    PathBounds& b = m_vecPathBounds.last();
    take(b, r.left(), r.top());
    take(b, r.left() + r.width(), r.top() + r.height());
    // Kept as read only: a lone move is left out, as addPath leaves it.
    if (m_bDeferred && !lines.isEmpty() && noted)
        deferNoted(*noted, nullptr);
}

void DxfHelper::addRecordPath(const QPainterPath& path, const DeferredPiece* noted)
{
    if (path.elementCount() == 0)
        return;
    m_join.drawn = true;
    const QRectF r = path.boundingRect();
    PathBounds& b = m_vecPathBounds.last();
    take(b, r.left(), r.top());
    take(b, r.left() + r.width(), r.top() + r.height());
    if (m_bDeferred)
        deferPath(path, noted);
    else
        joinPath(path);
}
// QPainterPath::addPath onto an empty path takes over the other path's
// storage; reserving once that has happened gives the record's whole join
// one allocation (capacity nobody writes to costs no memory pages).
void DxfHelper::joinPath(const QPainterPath& path)
{
    if (path.isEmpty())
        return;   // addPath leaves such a path out
    m_join.path.addPath(path);
    if (!m_join.seeded) {
        m_join.seeded = true;
        if (m_join.reserve > m_join.path.elementCount())
            m_join.path.reserve(int(m_join.reserve));
    }
}

void DxfHelper::endRecord(const std::string& name, const RecordSource& source)
{
    m_listBlockGeometry.append(DxfBlockGeometry{name, {}, {}});
    m_vecSource.push_back(source);
    m_vecReleased.append(true);
    m_vecJoin.append(std::move(m_join));
    m_join = Join();
    m_vecDeferred.push_back(std::move(m_deferredRecord));
    m_deferredRecord = DeferredRecord();
    m_curveHold = CurveHold();
}

void DxfHelper::appendPathAndBlockPath(std::string name, QVector<QVector<QPointF> > polylines,
                                       QList<QPainterPath> paths)
{
    PathBounds b = boundsOf(paths);
    Join join;
    join.taken = true;   // joined from the stored geometry when asked for
    for (const QVector<QPointF>& line : qAsConst(polylines)) {
        for (const QPointF& p : line)
            take(b, p.x(), p.y());
        join.drawn = join.drawn || !line.isEmpty();
    }
    for (const QPainterPath& p : qAsConst(paths))
        join.drawn = join.drawn || p.elementCount() > 0;
    m_vecPathBounds.append(b);
    m_vecSource.push_back(RecordSource());
    m_vecReleased.append(false);
    m_vecJoin.append(join);
    DeferredRecord deferred;
    deferred.regenerate = true;
    m_vecDeferred.push_back(std::move(deferred));
    m_listBlockGeometry.append(DxfBlockGeometry{std::move(name), std::move(polylines), std::move(paths)});
}

// The record's polylines and paths, y up, placed: as stored, or made again
// from the block and the placement.
void DxfHelper::recordGeometry(int record, QVector<QVector<QPointF> >& lines, QList<QPainterPath>& paths) const
{
    if (!m_vecReleased.at(record)) {
        lines = m_listBlockGeometry.at(record).polylines;
        paths = m_listBlockGeometry.at(record).paths;
        return;
    }
    const RecordSource& source = m_vecSource.at(size_t(record));
    DxfBlock* block = source.reader ? source.reader->block(source.block) : nullptr;
    if (!block)
        return;
    QVector<QVector<QPointF> > made;
    QList<QPainterPath> madePaths;
    block->setArcTolerance(source.tolerance);
    if (source.hatch)
        block->generateDxfHatchs(block->m_listHatch, made, madePaths);
    else
        block->generateDxfBlock(made, madePaths);
    block->setArcTolerance(-1.0f);
    lines = placeLines(made, source.placement);
    paths = placePaths(madePaths, source.placement);
}

QVector<QVector<QPointF> > DxfHelper::getDxfPaths() const
{
    QVector<QVector<QPointF> > all;
    for (int i = m_nFirstPathRecord; i < m_listBlockGeometry.size(); ++i) {
        QVector<QVector<QPointF> > lines;
        QList<QPainterPath> paths;
        recordGeometry(i, lines, paths);
        all += lines;
    }
    return all;
}

void DxfHelper::matchDXFSize()
{
    // Polyline points and path bounds were taken record by record as they
    // came.
    double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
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

// The join made from the record's geometry, each piece flipped first.
QPainterPath DxfHelper::joinFlipped(int record, const QTransform& flip) const
{
    QVector<QVector<QPointF> > lines;
    QList<QPainterPath> paths;
    recordGeometry(record, lines, paths);
    QPainterPath all;
    for (const QVector<QPointF>& line : qAsConst(lines))
        all.addPath(flippedPolyline(line, flip));
    for (const QPainterPath& p : qAsConst(paths))
        all.addPath(flip.map(p));
    return all;
}

QPainterPath DxfHelper::joinStreamed(int record, const QTransform& flip) const
{
    const RecordSource& source = m_vecSource.at(size_t(record));
    DxfBlock* block = source.reader ? source.reader->block(source.block) : nullptr;
    if (!m_vecReleased.at(record) || source.hatch || !block)
        return joinFlipped(record, flip);
    const qint64 reserve =
        size_t(record) < m_vecDeferred.size() ? std::min<qint64>(m_vecDeferred[size_t(record)].elements, INT_MAX) : 0;
    const bool identity = source.placement.isIdentity();
    QPainterPath all;
    bool seeded = false;
    auto join = [&](const QPainterPath& p) {
        if (p.isEmpty())
            return;   // addPath leaves such a path out
        all.addPath(p);
        if (!seeded) {
            seeded = true;
            if (reserve > all.elementCount())
                all.reserve(int(reserve));
        }
    };
    // What recordGeometry and joinFlipped do with each piece, in their order
    // (every polyline, then every path).
    DxfBlock::Sink sink;
    sink.polyline = [&](const QVector<QPointF>& line) {
        if (const auto moved = placedLine(line, source.placement, identity))
            join(flippedPolyline(*moved, flip));
    };
    sink.path = [&](const QPainterPath& p) {
        const QPainterPath q = identity ? p : source.placement.map(p);
        if (finiteRect(q.controlPointRect()))
            join(flip.map(q));
    };
    block->setArcTolerance(source.tolerance);
    if (reserve < kStreamHelpersFrom) {
        // A drawing inserts small blocks thousands of times: helpers
        // started for each would cost more than the block.
        DxfRuns::OnThisThread here;
        block->streamDxfBlock(sink);
    } else {
        block->streamDxfBlock(sink);
    }
    block->setArcTolerance(-1.0f);
    return all;
}

QList<QPainterPath> DxfHelper::takeJoinedPathList()
{
    matchDXFSize();
    const QTransform flip = mapToYDown();
    const double shift = std::max(std::fabs(flip.dx()), std::fabs(flip.dy()));
    QList<QPainterPath> out;
    out.reserve(m_vecJoin.size());
    for (int i = 0; i < m_vecJoin.size(); ++i) {
        Join& join = m_vecJoin[i];
        const bool frameFree =
            !join.nearDuplicates && join.minStep > kFrameFreeStep * (1.0 + join.maxAbs + shift);
        // A deferred import joined nothing: every record is made anew.
        if (!join.taken && frameFree && !m_bDeferred) {
            QPainterPath p;
            p.swap(join.path);
            flipInPlace(p, flip);
            out.append(p);
        } else {
            join.path = QPainterPath();
            out.append(m_bDeferred ? joinStreamed(i, flip) : joinFlipped(i, flip));
        }
        join.taken = true;
    }
    return out;
}

QList<DxfBlockPath> DxfHelper::generateDXFBlockPathList()
{
    matchDXFSize();
    const QTransform flip = mapToYDown();
    m_listBlockPath.clear();
    m_listBlockPath.reserve(m_listBlockGeometry.size());
    for (int i = 0; i < m_listBlockGeometry.size(); ++i) {
        QVector<QVector<QPointF> > lines;
        QList<QPainterPath> paths;
        recordGeometry(i, lines, paths);
        DxfBlockPath record;
        record.name = m_listBlockGeometry.at(i).name;
        record.paths.reserve(lines.size() + paths.size());
        for (const QVector<QPointF>& line : qAsConst(lines))
            record.paths.append(flippedPolyline(line, flip));
        for (const QPainterPath& p : qAsConst(paths))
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
    QList<QPainterPath> recordPaths;
    for (int i = m_nFirstPathRecord; i < m_listBlockGeometry.size(); ++i) {
        QVector<QVector<QPointF> > lines;
        QList<QPainterPath> paths;
        recordGeometry(i, lines, paths);
        for (const QVector<QPointF>& line : qAsConst(lines))
            m_listDxfPath.append(flippedPolyline(line, flip));
        for (const QPainterPath& p : qAsConst(paths))
            recordPaths.append(flip.map(p));
    }
    m_listDxfPath += recordPaths;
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
    for (const QVector<QPointF>& line : getDxfPaths()) {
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
