#include "objects/itempaintcache.h"

#include <QGraphicsItem>
#include <QPainter>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "objects/itempaintcache_p.h"

// Drawing an item's source into the picture the cache holds: on a scratch
// image per thread, then as one colour's bits and rectangles where it is so.

namespace {
using ItemPaintCacheShared::kMaxCacheSide;
using ItemPaintCacheShared::rasterise;

constexpr int kCacheMargin = 2; // device pixels around the bounding rect

// A one-colour drawing is filled as rectangles where it has at most this
// many, each standing for this many pixels at least on average (a bar
// code's bars): a bitmap is drawn span by span, row after row.
constexpr int kMaxRuns = 256;
constexpr int kMinPixelsPerRun = 48;

// One painter per thread for drawing the cached images: opening a painter on
// a fresh image for every item costs more than the drawing.
// The drawings are made in RGBA byte order: for the premultiplied ARGB
// formats the raster engine fills each span of an opaque colour with its
// AVX2 fill, which leaves the upper halves of the vector registers in use,
// and on some processors the SSE code that blends the next span then waits
// on them, several hundred cycles a span (a bar code's cosmetic outline is
// a span per pixel: some 0.8 ms a bar code at 125 pixels instead of 0.16).
// The RGBA formats take Qt's generic path, which fills a span inline; for
// paths, pens and brushes it gives the same pixels in the other byte order.
constexpr QImage::Format kScratchFormat = QImage::Format_RGBA8888_Premultiplied;

struct Scratch
{
    Scratch()
        : image(kMaxCacheSide + 2 * kCacheMargin + 2, kMaxCacheSide + 2 * kCacheMargin + 2, kScratchFormat)
        , painter(&image)
    {
    }
    QImage image;
    QPainter painter;
};

// A copy of path that shares nothing with it. Qt converts a path for the
// paint engine on its first draw and keeps the result in the path's shared
// data for the next one: 2 KB and more per path, costing more to set up
// than the drawing, kept as long as the item lives. A cached drawing is made once per zoom,
// so it draws from a private copy and the conversion goes with the copy.
QPainterPath unshared(const QPainterPath& path)
{
    if (path.isEmpty())
        return path;
    QPainterPath copy = path;
    // Writing an element detaches the copy (elements, fill rule, flags and
    // all); the conversion is not copied along.
    const QPainterPath::Element e = path.elementAt(0);
    copy.setElementPositionAt(0, e.x, e.y);
    return copy;
}

// Whether a and b are copies of one path, sharing its data. A QPainterPath
// is the pointer to that data; operator== would compare the elements when
// the pointers differ, and it writes the path's cached bounds while at it,
// which two drawing threads must not do.
bool sameData(const QPainterPath& a, const QPainterPath& b)
{
    static_assert(sizeof(QPainterPath) == sizeof(void*), "QPainterPath is one data pointer");
    return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(QPainterPath)) == 0;
}

ItemPaintCache::Source unshared(const ItemPaintCache::Source& s)
{
    ItemPaintCache::Source u = s;
    u.path = unshared(s.path);
    // The combined fill is mostly the outline itself: one copy for both.
    u.fillAll = sameData(s.fillAll, s.path) ? u.path : unshared(s.fillAll);
    for (QPainterPath& p : u.paths)
        p = unshared(p);
    return u;
}

// The drawing in area of image (the scratch's premultiplied RGBA) as one
// bit per pixel where each pixel is either clear or one opaque colour, as
// the canvas draws the outline kinds (no antialiasing): a 1-bit image whose
// colour 1 is that colour, from which its rectangles are found (see
// runsOf). A null image where it is not so.
QImage oneColour(const QImage& image, const QRect& area)
{
    Q_ASSERT(image.format() == kScratchFormat);
    QImage bits(area.size(), QImage::Format_MonoLSB);
    if (bits.isNull())
        return QImage();
    // A pixel as the four bytes R, G, B, A in memory, compared whole.
    quint32 colour = 0;
    for (int y = 0; y < area.height(); ++y) {
        const auto* src = reinterpret_cast<const quint32*>(image.constScanLine(area.top() + y)) + area.left();
        uchar* dst = bits.scanLine(y);
        std::memset(dst, 0, size_t(bits.bytesPerLine()));
        for (int x = 0; x < area.width(); ++x) {
            const quint32 px = src[x];
            if (px == 0)
                continue;
            if (colour == 0) {
                if (reinterpret_cast<const uchar*>(src + x)[3] != 255)
                    return QImage();
                colour = px;
            } else if (px != colour) {
                return QImage();
            }
            dst[x >> 3] |= uchar(1u << (x & 7));
        }
    }
    const auto* rgba = reinterpret_cast<const uchar*>(&colour);
    bits.setColorTable({0u, colour == 0 ? 0u : qRgba(rgba[0], rgba[1], rgba[2], rgba[3])});
    return bits;
}

// The set pixels of a 1-bit drawing as rectangles (the runs of each row,
// a run that repeats on the next row one taller), in the image's pixels;
// empty where they would be more than worth it.
QVector<QRect> runsOf(const QImage& bits)
{
    const int w = bits.width();
    const int h = bits.height();
    const int limit = std::min(kMaxRuns, int(qint64(w) * h / kMinPixelsPerRun));
    struct Open
    {
        int x0;
        int x1;
        int y0;
    };
    QVector<QRect> runs;
    std::vector<Open> open;
    std::vector<Open> next;
    std::vector<std::pair<int, int>> row;
    const auto close = [&runs](const Open& o, int y) { runs.append(QRect(o.x0, o.y0, o.x1 - o.x0, y - o.y0)); };
    for (int y = 0; y < h; ++y) {
        const uchar* line = bits.constScanLine(y);
        row.clear();
        for (int x = 0; x < w;) {
            if (line[x >> 3] == 0 && (x & 7) == 0) {
                x += 8;
                continue;
            }
            if (!(line[x >> 3] & (1u << (x & 7)))) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x < w && (line[x >> 3] & (1u << (x & 7))))
                ++x;
            row.emplace_back(x0, x);
        }
        next.clear();
        size_t i = 0;
        for (const auto& r : row) {
            while (i < open.size() && (open[i].x0 < r.first || (open[i].x0 == r.first && open[i].x1 != r.second)))
                close(open[i++], y);
            if (i < open.size() && open[i].x0 == r.first && open[i].x1 == r.second)
                next.push_back(open[i++]);
            else
                next.push_back({r.first, r.second, y});
        }
        while (i < open.size())
            close(open[i++], y);
        open.swap(next);
        if (runs.size() + int(open.size()) > limit)
            return QVector<QRect>();
    }
    for (const Open& o : open)
        close(o, h);
    return runs;
}
} // namespace

namespace ItemPaintCacheShared {
bool rasterise(const ItemPaintCache::Owner* owner, const QRectF& bounds, const QTransform& wt, int hints,
               const ItemPaintCache::Source& source, QImage& image, QPoint& origin, QVector<QRect>& runs)
{
    runs.clear();
    const QRectF dev = wt.mapRect(bounds);
    if (!(dev.width() < kMaxCacheSide && dev.height() < kMaxCacheSide))
        return false;
    origin = QPoint(int(std::floor(dev.left())) - kCacheMargin, int(std::floor(dev.top())) - kCacheMargin);
    const QSize size(int(std::ceil(dev.right())) - origin.x() + kCacheMargin,
                     int(std::ceil(dev.bottom())) - origin.y() + kCacheMargin);
    if (size.isEmpty())
        return false;
    thread_local Scratch scratch;
    QPainter& p = scratch.painter;
    const QRect area(QPoint(0, 0), size);
    p.resetTransform();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(area, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHints(QPainter::RenderHints(~0), false);
    p.setRenderHints(QPainter::RenderHints(hints));
    p.setWorldTransform(wt * QTransform::fromTranslate(-origin.x(), -origin.y()));
    owner->paintSourceTo(&p, unshared(source));
    image = oneColour(scratch.image, area);
    if (image.isNull()) {
        image = scratch.image.copy(area);
        // The bytes swapped in place: the same pixels as premultiplied ARGB.
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    } else {
        runs = runsOf(image);
    }
    return true;
}
} // namespace ItemPaintCacheShared

bool ItemPaintCache::render(const QTransform& wt, int hints, const Source& source)
{
    m_valid = false;
    m_image = QImage();
    m_content = QRect();
    m_binary = false;
    m_runs.clear();
    m_source = Source();
    QImage image;
    QPoint origin;
    QVector<QRect> runs;
    if (!rasterise(m_owner, m_item->boundingRect(), wt, hints, source, image, origin, runs))
        return false;
    adopt(wt, hints, source, image, origin, runs);
    return true;
}

void ItemPaintCache::adopt(const QTransform& wt, int hints, const Source& source, const QImage& image,
                           const QPoint& origin, const QVector<QRect>& runs)
{
    m_image = image;
    m_runs = runs;
    // A one-colour drawing is held in its colour, premultiplied, like every
    // other: the raster engine blends such an image straight onto the
    // canvas, where a 1-bit picture is converted on every draw and filled
    // span by span. One held as rectangles as well keeps its bits: it is
    // drawn as those unscaled and picked bit by bit scaled (a bar code on a
    // large canvas, 225 pixels a side, would hold 200 KB in colour).
    m_binary = false;
    if (m_image.depth() == 1) {
        m_runColour = m_image.color(1);
        m_binary = true;
        for (const QRgb c : m_image.colorTable())
            m_binary = m_binary && (qAlpha(c) == 0 || qAlpha(c) == 255);
        if (!m_binary || m_runs.isEmpty())
            m_image = m_image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (m_image.depth() == 1) {
        QRect bounds;
        for (const QRect& r : qAsConst(m_runs))
            bounds |= r;
        m_content = bounds;
    } else {
        m_content = opaqueBounds(m_image);
    }
    m_source = source;
    m_wt = wt;
    m_origin = origin;
    m_hints = hints;
    m_valid = true;
}

void ItemPaintCache::drawPaths(QPainter* painter, const Source& s, bool withPenFill)
{
    // The canvas paints its items without saving the painter around each.
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    drawPathsWith(painter, s, withPenFill);
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
}

void ItemPaintCache::drawPathsWith(QPainter* painter, const Source& s, bool withPenFill)
{
    const QColor colour(s.colour);
    QPen pen(colour, s.useType == 1 ? 2 : 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    const bool fill = (s.fillMode & 2) || (withPenFill && (s.fillMode & 4));
    if (!s.fillAll.isEmpty()) {
        // One call per item instead of two per path: the paths do not
        // touch and are drawn in one opaque colour, so the pixels are the same.
        if (s.fillMode & 1) {
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(s.path);
        }
        if (fill)
            painter->fillPath(s.fillAll, colour);
        return;
    }
    for (const QPainterPath& path : qAsConst(s.paths)) {
        if (s.fillMode & 1) {
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(path);
        }
        if (s.fillMode & 2)
            painter->fillPath(path, colour);
        if (withPenFill && (s.fillMode & 4))
            painter->fillPath(path, painter->pen().color());
    }
}
