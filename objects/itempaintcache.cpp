#include "objects/itempaintcache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <QThread>
#include <QTimer>
#include <QVector>
#include <QtMath>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

#include "app/services/cpucores.h"
#include "import/screenoutline.h"
#include "objects/levelbuilder.h"

namespace {
// Largest cached drawing, device pixels per side: bigger items on screen are
// few and drawn directly, so memory stays small at any zoom.
constexpr int kMaxCacheSide = 256;
constexpr int kCacheMargin = 2; // device pixels around the bounding rect
// Fractions of a device pixel below this are the same position.
constexpr qreal kSamePixelFraction = 1e-6;
// Event-loop time one refresh slice may take: short enough that wheel and
// mouse events between slices are handled without a visible delay.
constexpr qint64 kRefreshSliceNs = 4 * 1000 * 1000;

// A one-colour drawing is filled as rectangles where it has at most this
// many, each standing for this many pixels at least on average (a bar
// code's bars): a bitmap is drawn span by span, row after row.
constexpr int kMaxRuns = 256;
constexpr int kMinPixelsPerRun = 48;

// Fewer fresh drawings than this are made on the painting thread alone.
constexpr size_t kMinThreadedJobs = 64;
// Threads at most for them, the painting thread included.
constexpr int kMaxFreshThreads = 4;

bool s_enabled = true;
thread_local int s_frameDepth = 0;

// The selected items painted in the open frame: the union of their scene
// bounding rectangles, and their count.
struct PaintedSelection
{
    QRectF bounds;
    int count = 0;
};
thread_local PaintedSelection s_paintedSelection;
// The cache painted last in the open canvas frame.
thread_local ItemPaintCache* s_lastPainted = nullptr;
// Cache lines fetched ahead of each kind of data (64 bytes each): Qt's item
// data is some 330 bytes, a cache 368 (neither aligned to a line).
constexpr int kLineBytes = 64;
constexpr int kItemDataLines = 6;
constexpr int kCacheLines = 7;
constexpr int kMaxFetchedRows = 24;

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

bool sameFraction(qreal a, qreal b)
{
    const qreal d = a - b;
    return std::fabs(d - std::round(d)) < kSamePixelFraction;
}

bool sameLinear(const QTransform& a, const QTransform& b)
{
    return a.m11() == b.m11() && a.m12() == b.m12() && a.m21() == b.m21() && a.m22() == b.m22();
}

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

// Draws source at the device transform wt into a fresh image covering
// bounds (item units) on the device. False where that is too large or
// empty. Any thread: reads only its arguments and the owner's drawing code.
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

// Runs work(item, worker) for every item below items, on this thread
// (worker 0) and up to workers - 1 helpers (1, 2, ...), each item once.
template<typename Work>
void shareOut(size_t items, int workers, const Work& work)
{
    std::atomic<size_t> next{0};
    auto run = [&next, items, &work](int worker) {
        for (size_t i = next++; i < items; i = next++)
            work(i, worker);
    };
    std::vector<std::thread> helpers;
    for (int w = 1; w < workers && size_t(w) < items; ++w) {
        try {
            helpers.emplace_back(run, w);
        } catch (const std::system_error&) {
            break; // no more threads to be had: the others do it all
        }
    }
    run(0);
    for (std::thread& h : helpers)
        h.join();
}

// Devices a cached drawing is drawn on as it was made, pixel for pixel.
// A print or a picture draws the item itself, in its own resolution.
bool rasterDevice(const QPaintDevice* device)
{
    const int type = device ? device->devType() : 0;
    return type == QInternal::Widget || type == QInternal::Image || type == QInternal::Pixmap;
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Caches made, or emptied, on the GUI thread since the last canvas frame,
// for prepareFresh(); entries of caches gone since are null. GUI thread only.
QVector<ItemPaintCache*>& freshCaches()
{
    // Never destroyed: items may outlive static destruction at exit.
    static auto* fresh = new QVector<ItemPaintCache*>;
    return *fresh;
}
} // namespace

// The drawings waiting to be drawn again, and the zero timer that works them
// off between events. GUI thread only.
class ItemPaintRefresher
{
public:
    static ItemPaintRefresher& instance()
    {
        // Never destroyed: items may outlive static destruction at exit.
        static ItemPaintRefresher* r = new ItemPaintRefresher;
        return *r;
    }

    void add(ItemPaintCache* c)
    {
        c->m_queueIndex = m_pending.size();
        m_pending.append(c);
        ++m_count;
        if (!m_timer) {
            auto* timer = new QTimer(QCoreApplication::instance());
            timer->setSingleShot(true);
            timer->setInterval(0);
            QObject::connect(timer, &QTimer::timeout, [this] { slice(); });
            m_timer = timer;
        }
        if (!m_timer->isActive())
            m_timer->start();
    }
    void remove(ItemPaintCache* c)
    {
        m_pending[c->m_queueIndex] = nullptr;
        --m_count;
    }
    int count() const { return m_count; }

private:
    void slice()
    {
        QElapsedTimer t;
        t.start();
        while (m_next < m_pending.size() && t.nsecsElapsed() < kRefreshSliceNs) {
            ItemPaintCache* c = m_pending.at(m_next++);
            if (!c)
                continue;
            --m_count;
            QGraphicsScene* scene = c->m_item->scene();
            if (scene && !m_scenes.contains(scene))
                m_scenes.append(scene);
            c->refresh();
        }
        if (m_next < m_pending.size()) {
            m_timer->start();
            return;
        }
        m_pending.clear();
        m_next = 0;
        // One repaint for all of them, not one update per item.
        const QList<QPointer<QGraphicsScene>> scenes = m_scenes;
        m_scenes.clear();
        for (const QPointer<QGraphicsScene>& s : scenes) {
            if (s)
                s->update();
        }
    }

    // In queue order; entries of caches taken off again are null.
    QVector<ItemPaintCache*> m_pending;
    int m_next = 0;
    int m_count = 0;
    QList<QPointer<QGraphicsScene>> m_scenes;
    QPointer<QTimer> m_timer; // owned by the application object
};

namespace {
template<typename T>
const T& orEmpty(const T* p)
{
    static const T empty;
    return p ? *p : empty;
}
} // namespace

ItemPaintCache::Source::Source(const SourceRef& ref)
    : path(orEmpty(ref.path))
    , fillAll(orEmpty(ref.fillAll))
    , paths(orEmpty(ref.paths))
    , polygons(orEmpty(ref.polygons))
    , colour(ref.colour)
    , useType(ref.useType)
    , fillMode(ref.fillMode)
    , selected(ref.selected)
{
}

bool ItemPaintCache::Source::operator==(const SourceRef& o) const
{
    return colour == o.colour && useType == o.useType && fillMode == o.fillMode && selected == o.selected
        && path == orEmpty(o.path) && fillAll == orEmpty(o.fillAll) && paths == orEmpty(o.paths)
        && polygons == orEmpty(o.polygons);
}

// Refreshes run from the GUI event loop: only frames painted there defer.
ItemPaintCache::Frame::Frame()
    : m_counted(onGuiThread())
{
    if (m_counted && s_frameDepth++ == 0) {
        s_paintedSelection = PaintedSelection();
        s_lastPainted = nullptr;
    }
}

ItemPaintCache::Frame::~Frame()
{
    if (m_counted)
        --s_frameDepth;
}

ItemPaintCache::ItemPaintCache(Owner* owner, QGraphicsItem* item, const void* itemData)
    : m_owner(owner)
    , m_item(item)
    , m_itemData(itemData)
{
    markFresh();
}

void ItemPaintCache::markFresh()
{
    if (m_freshIndex < 0 && onGuiThread()) {
        m_freshIndex = freshCaches().size();
        freshCaches().append(this);
    }
}

ItemPaintCache::~ItemPaintCache()
{
    if (s_lastPainted == this)
        s_lastPainted = nullptr;
    unqueue();
    if (m_freshIndex >= 0)
        freshCaches()[m_freshIndex] = nullptr;
}

void ItemPaintCache::setEnabled(bool on)
{
    s_enabled = on;
}

bool ItemPaintCache::enabled()
{
    return s_enabled;
}

void ItemPaintCache::notePainted(const QGraphicsItem* item, const QStyleOptionGraphicsItem* option)
{
    if (s_frameDepth == 0 || !option || !(option->state & QStyle::State_Selected))
        return;
    ++s_paintedSelection.count;
    s_paintedSelection.bounds |= item->sceneBoundingRect();
}

bool ItemPaintCache::paintedSelection(QRectF& bounds, int& count)
{
    if (s_frameDepth == 0)
        return false;
    bounds = s_paintedSelection.bounds;
    count = s_paintedSelection.count;
    return true;
}

int ItemPaintCache::pendingRefreshes()
{
    return ItemPaintRefresher::instance().count();
}

void ItemPaintCache::clear()
{
    unqueue();
    // A drawing dropped (caching switched off, a rotated view, too large
    // on screen) is drawn again with the new ones once the view allows it.
    if (m_valid || !m_image.isNull())
        markFresh();
    m_valid = false;
    m_image = QImage();
    m_content = QRect();
    m_binary = false;
    m_runs.clear();
    m_source = Source();
}

void ItemPaintCache::unqueue()
{
    if (m_queued) {
        ItemPaintRefresher::instance().remove(this);
        m_queued = false;
        m_queueIndex = -1;
    }
}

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

QRect ItemPaintCache::opaqueBounds(const QImage& image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return image.rect();
    int left = image.width(), right = -1, top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && line[first] == 0)
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        while (line[last] == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

void ItemPaintCache::drawImageScaled(QPainter* painter, const QRectF& target, const QImage& image, const QRect& content,
                                     bool binary)
{
    // What the raster engine's scaled draw of a premultiplied image does
    // when it blends straight onto a 32-bit raster (no smoothing, opacity
    // or other composition, one clip rectangle): each target pixel takes
    // the source pixel its 16.16 fixed-point step lands on. Only where all
    // of that holds and the target lies inside the clip (which would move
    // the steps' start) are the pixels picked here; else Qt draws.
    QPaintEngine* engine = painter->paintEngine();
    const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    const QTransform dt = painter->deviceTransform();
    const QImage* raster = device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
    const bool plain = raster && engine->type() == QPaintEngine::Raster
                       && (raster->format() == QImage::Format_ARGB32_Premultiplied
                           || raster->format() == QImage::Format_RGB32)
                       && (image.format() == QImage::Format_ARGB32_Premultiplied
                           || (binary && image.format() == QImage::Format_MonoLSB && image.colorCount() == 2))
                       && image.width() > 1
                       && image.height() > 1 && painter->opacity() == 1.0
                       && painter->compositionMode() == QPainter::CompositionMode_SourceOver
                       && !painter->testRenderHint(QPainter::SmoothPixmapTransform) && !painter->hasClipping()
                       && dt.type() <= QTransform::TxTranslate && dt.dx() == std::floor(dt.dx())
                       && dt.dy() == std::floor(dt.dy()) && target.width() > 0 && target.height() > 0
                       && target.width() <= 0x7fff && target.height() <= 0x7fff
                       && (content.isEmpty() || image.rect().contains(content));
    QRect clip;
    if (plain) {
        const QRegion system = engine->systemClip();
        clip = raster->rect();
        if (!system.isEmpty())
            clip &= system.rectCount() == 1 ? system.boundingRect() : QRect();
    }
    // The target in device pixels as the engine maps it: its corners, each
    // moved by the painter's device translation.
    const QPointF tl = dt.map(target.topLeft());
    const QPointF br = dt.map(target.bottomRight());
    const QRectF t(tl, br);
    const int tx1 = qRound(t.left());
    const int tx2 = qRound(t.right());
    const int ty1 = qRound(t.top());
    const int ty2 = qRound(t.bottom());
    if (!plain || clip.isEmpty() || tx1 >= tx2 || ty1 >= ty2
        || tx1 < clip.left() || tx2 > clip.right() + 1 || ty1 < clip.top() || ty2 > clip.bottom() + 1) {
        painter->drawImage(target, image);
        return;
    }
    if (content.isEmpty())
        return;
    const qreal sx = t.width() / qreal(image.width());
    const qreal sy = t.height() / qreal(image.height());
    const int ix = int(0x00010000 / sx);
    const int iy = int(0x00010000 / sy);
    int w = tx2 - tx1;
    int h = ty2 - ty1;
    const quint32 basex = quint32(qCeil((tx1 + qreal(0.5) - t.left()) * ix) - 1);
    const quint32 basey = quint32(qCeil((ty1 + qreal(0.5) - t.top()) * iy) - 1);
    // Rounding may reach one step past the image: that row or column is left out.
    const int yend = int(basey + iy * (h - 1)) >> 16;
    if (yend < 0 || yend >= image.height())
        --h;
    const int xend = int(basex + ix * (w - 1)) >> 16;
    if (xend < 0 || xend >= image.width())
        --w;
    // The target columns and rows whose source pixel lies in content.
    auto span = [](quint32 base, int step, int n, int from, int to, int& first, int& end) {
        first = 0;
        while (first < n && int((base + quint32(step) * quint32(first)) >> 16) < from)
            ++first;
        end = first;
        while (end < n && int((base + quint32(step) * quint32(end)) >> 16) <= to)
            ++end;
    };
    int x0, x1, y0, y1;
    span(basex, ix, w, content.left(), content.right(), x0, x1);
    span(basey, iy, h, content.top(), content.bottom(), y0, y1);
    if (x0 >= x1 || y0 >= y1)
        return;
    // The engine fills a one-pixel source as a rectangle.
    if (x1 - x0 == 1 && y1 - y0 == 1) {
        painter->drawImage(target, image);
        return;
    }
    const uchar* bits = image.constBits();
    const int sbpl = image.bytesPerLine();
    if (binary) {
        // Every source pixel transparent or opaque: Qt's blend leaves the
        // first alone and copies the second, so they go straight onto the
        // canvas (the painter's own buffer, unshared while it paints: no
        // detach) instead of through a picked copy and a blend.
        uchar* dbits = const_cast<uchar*>(raster->constBits());
        const int dbpl = raster->bytesPerLine();
        if (image.depth() == 1) {
            // A 1-bit drawing: the pixel its bit stands for, in colour.
            const QRgb colours[2] = {qPremultiply(image.color(0)), qPremultiply(image.color(1))};
            for (int y = y0; y < y1; ++y) {
                const uchar* from = bits + ((basey + quint32(iy) * quint32(y)) >> 16) * sbpl;
                QRgb* to = reinterpret_cast<QRgb*>(dbits + (ty1 + y) * dbpl) + tx1 + x0;
                quint32 at = basex + quint32(ix) * quint32(x0);
                for (int x = x0; x < x1; ++x, at += quint32(ix), ++to) {
                    const quint32 sx = at >> 16;
                    const QRgb p = colours[(from[sx >> 3] >> (sx & 7)) & 1];
                    if (p)
                        *to = p;
                }
            }
            return;
        }
        for (int y = y0; y < y1; ++y) {
            const QRgb* from = reinterpret_cast<const QRgb*>(bits + ((basey + quint32(iy) * quint32(y)) >> 16) * sbpl);
            QRgb* to = reinterpret_cast<QRgb*>(dbits + (ty1 + y) * dbpl) + tx1 + x0;
            quint32 at = basex + quint32(ix) * quint32(x0);
            for (int x = x0; x < x1; ++x, at += quint32(ix), ++to) {
                const QRgb p = from[at >> 16];
                if (p)
                    *to = p;
            }
        }
        return;
    }
    static thread_local QImage picked;
    if (picked.width() < x1 - x0 || picked.height() < y1 - y0)
        picked = QImage(std::max(picked.width(), x1 - x0), std::max(picked.height(), y1 - y0),
                        QImage::Format_ARGB32_Premultiplied);
    uchar* out = picked.bits();
    const int obpl = picked.bytesPerLine();
    for (int y = y0; y < y1; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(bits + ((basey + quint32(iy) * quint32(y)) >> 16) * sbpl);
        QRgb* to = reinterpret_cast<QRgb*>(out + (y - y0) * obpl);
        quint32 at = basex + quint32(ix) * quint32(x0);
        for (int x = x0; x < x1; ++x, at += quint32(ix))
            *to++ = from[at >> 16];
    }
    // Back through the painter's translation onto the same device pixels.
    painter->drawImage(QPointF(tx1 + x0 - dt.dx(), ty1 + y0 - dt.dy()), picked, QRectF(0, 0, x1 - x0, y1 - y0));
}

void ItemPaintCache::drawHeld(QPainter* painter, const QPointF& at, const QSizeF& scaledTo) const
{
    const bool scaled = !scaledTo.isEmpty();
    const QRectF target(at, scaledTo);
    if (!scaled && !m_runs.isEmpty()) {
        // The same pixels as the image: each set pixel in the colour.
        const QColor colour = QColor::fromRgba(m_runColour);
        const QPoint o(qRound(at.x()), qRound(at.y()));
        for (const QRect& r : m_runs)
            painter->fillRect(r.translated(o), colour);
        return;
    }
    if (scaled)
        drawImageScaled(painter, target, m_image, m_content, m_binary);
    else
        painter->drawImage(at, m_image);
}

void ItemPaintCache::prepareFresh(QPainter* painter, const QGraphicsScene* scene, const QRectF& exposed)
{
    if (s_frameDepth == 0 || freshCaches().isEmpty())
        return;
    // As paint() finds the painter for each item; where it would not cache,
    // the list waits for a view that does.
    const QTransform view = painter->worldTransform();
    if (!s_enabled || painter->window() != painter->viewport() || view.type() > QTransform::TxScale)
        return;
    const int hints = int(painter->renderHints());
    QVector<ItemPaintCache*> fresh;
    fresh.swap(freshCaches());
    for (ItemPaintCache* c : qAsConst(fresh)) {
        if (c)
            c->m_freshIndex = -1;
    }

    struct Job
    {
        ItemPaintCache* cache;
        QRectF bounds;
        QTransform wt;
        Source source;
        QImage image;
        QPoint origin;
        QVector<QRect> runs;
        bool done;
    };
    std::vector<Job> jobs;
    jobs.reserve(size_t(fresh.size()));
    for (ItemPaintCache* c : qAsConst(fresh)) {
        if (!c || c->m_valid)
            continue;
        const QGraphicsItem* item = c->m_item;
        if (item->scene() != scene || !item->isVisible() || !item->sceneBoundingRect().intersects(exposed))
            continue;
        // The transform the scene paints the item with.
        const QTransform wt = item->sceneTransform() * view;
        if (wt.type() > QTransform::TxScale)
            continue;
        jobs.push_back({c, item->boundingRect(), wt, Source(c->m_owner->paintSource(item->isSelected())), QImage(),
                        QPoint(), QVector<QRect>(), false});
    }
    if (jobs.empty())
        return;

    // Up to four threads, as many as the process has cores for.
    const int workers =
        jobs.size() >= kMinThreadedJobs ? std::max(1, std::min(kMaxFreshThreads, CpuCores::usable())) : 1;
    shareOut(jobs.size(), workers, [&jobs, hints](size_t i, int) {
        Job& j = jobs[i];
        j.done = rasterise(j.cache->m_owner, j.bounds, j.wt, hints, j.source, j.image, j.origin, j.runs);
    });
    for (const Job& j : jobs) {
        if (j.done)
            j.cache->adopt(j.wt, hints, j.source, j.image, j.origin, j.runs);
    }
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

void ItemPaintCache::queueRefresh(const QTransform& wt, int hints)
{
    m_pendingWt = wt;
    m_pendingHints = hints;
    if (!m_queued) {
        m_queued = true;
        ItemPaintRefresher::instance().add(this);
    }
}

void ItemPaintCache::refresh()
{
    m_queued = false;
    m_queueIndex = -1;
    // What the item shows now, which may have changed since it was queued.
    const Source now(m_owner->paintSource(m_item->isSelected()));
    if (!render(m_pendingWt, m_pendingHints, now))
        clear();
}

void ItemPaintCache::fetchNext() const
{
    // Only addresses: a prefetch of memory since freed or moved is harmless.
    const auto lines = [](const void* at, int count) {
        if (!at)
            return;
        const char* p = static_cast<const char*>(at);
        for (int i = 0; i < count; ++i)
            __builtin_prefetch(p + i * kLineBytes);
    };
    lines(m_next[0], kCacheLines);
    lines(m_next[1], 1);
    lines(m_next[2], kItemDataLines);
    lines(m_next[3], 2);
    lines(m_next[4], 1);
    // The rows of its drawing that are not transparent, each up to two lines.
    const char* row = static_cast<const char*>(m_nextPixels);
    for (int i = 0; i < m_nextRows; ++i, row += m_nextStride) {
        __builtin_prefetch(row);
        __builtin_prefetch(row + m_nextRowBytes - 1);
    }
}

void ItemPaintCache::noteAsNext(const SourceRef& source)
{
    if (ItemPaintCache* before = s_lastPainted) {
        if (before != this) {
            before->m_next[0] = this;
            before->m_next[1] = m_item;
            before->m_next[2] = m_itemData;
            before->m_next[3] = source.paths ? static_cast<const void*>(source.paths) : source.path;
            before->m_next[4] = m_image.isNull() ? nullptr : static_cast<const void*>(m_image.data_ptr());
            before->m_nextRows = 0;
            if (!m_content.isEmpty() && m_image.format() == QImage::Format_ARGB32_Premultiplied) {
                before->m_nextPixels = m_image.constScanLine(m_content.top()) + 4 * m_content.left();
                before->m_nextStride = int(m_image.bytesPerLine());
                before->m_nextRowBytes = 4 * m_content.width();
                before->m_nextRows = std::min(m_content.height(), kMaxFetchedRows);
            }
        }
    }
    s_lastPainted = this;
}

bool ItemPaintCache::paint(QPainter* painter, const SourceRef& source)
{
    if (s_frameDepth > 0) {
        fetchNext();
        noteAsNext(source);
    }
    if (!s_enabled) {
        clear();
        return false;
    }
    // A print or a picture: drawn by the item itself. The drawing held for
    // the canvas stays for its next paint.
    if (!rasterDevice(painter->device()))
        return false;
    // Only plain device painting: no window/viewport mapping, no rotation or
    // shear. Outside the canvas frame (an export) the drawing held is kept;
    // in it, the canvas's own view changed and the drawing is dropped.
    const QTransform wt = painter->worldTransform();
    if (painter->window() != painter->viewport() || wt.type() > QTransform::TxScale) {
        if (s_frameDepth > 0)
            clear();
        return false;
    }
    const int hints = int(painter->renderHints());
    // Nor is the canvas's drawing replaced by one for other render hints
    // (an antialiased export or thumbnail) while it shows what the item
    // holds now.
    if (s_frameDepth == 0 && m_valid && hints != m_hints && m_source == source)
        return false;
    const bool same = m_valid && hints == m_hints && m_source == source;
    if (same && sameLinear(wt, m_wt) && sameFraction(m_wt.dx(), wt.dx()) && sameFraction(m_wt.dy(), wt.dy())) {
        // Whole device pixels moved since the drawing (scrolling, moving the item).
        const QPoint at(m_origin.x() + int(std::lround(wt.dx() - m_wt.dx())),
                        m_origin.y() + int(std::lround(wt.dy() - m_wt.dy())));
        painter->setWorldTransform(QTransform());
        drawHeld(painter, at);
        painter->setWorldTransform(wt);
        // On the canvas this drawing is what it shows now; elsewhere (an
        // export at the old zoom) the canvas may still wait for its refresh.
        if (s_frameDepth > 0)
            unqueue();
        return true;
    }
    if (same && s_frameDepth > 0 && m_wt.m11() != 0 && m_wt.m22() != 0) {
        const QRectF dev = wt.mapRect(m_item->boundingRect());
        // Both transforms only scale and translate: old device to new
        // device is a scale and a translation as well.
        const qreal sx = wt.m11() / m_wt.m11();
        const qreal sy = wt.m22() / m_wt.m22();
        if (dev.width() < kMaxCacheSide && dev.height() < kMaxCacheSide && sx > 0 && sy > 0) {
            // Zoomed since the drawing: show it scaled now, crisp later.
            const QRectF target(m_origin.x() * sx + wt.dx() - m_wt.dx() * sx,
                                m_origin.y() * sy + wt.dy() - m_wt.dy() * sy, m_image.width() * sx,
                                m_image.height() * sy);
            painter->setWorldTransform(QTransform());
            drawHeld(painter, target.topLeft(), target.size());
            painter->setWorldTransform(wt);
            queueRefresh(wt, hints);
            return true;
        }
    }
    unqueue();
    if (!render(wt, hints, Source(source)))
        return false;
    painter->setWorldTransform(QTransform());
    drawHeld(painter, m_origin);
    painter->setWorldTransform(wt);
    return true;
}

namespace {
// Elements of one path one helper draws at a time.
constexpr int kElementsPerTake = 65536;
// Helpers at most, the painting thread included.
constexpr int kMaxRasterThreads = 4;
// A screen copy of a large outline leaves out the points within this many
// device pixels of the lines it keeps, at the largest zoom of its band
// (twice that where it stands in for the next finer band's, not worth
// holding). Left-out points are within sqrt(2) times that of the lines drawn.
constexpr qreal kLevelPixels = 0.25;
// A screen copy is held only where it keeps at most one point in this many
// of the outline's elements; fewer left out are not worth the memory.
constexpr qint64 kLevelShare = 6;
// Screen copies held at once: the whole drawing and one zoomed view.
constexpr size_t kMaxLevels = 2;
// Of the runs of a new screen copy, every this many is made first to see
// how much it leaves out.
constexpr size_t kLevelSampleEvery = 8;
// Float x, y of the screen copies hold a coordinate to 2^-24 of its size:
// coordinates up to 2^18 times the tolerance are held to 1/64 of it.
constexpr int kFloatRange = 18;

// Lines of one pixel width into a mask of width x height bytes, as a cosmetic
// pen without antialiasing draws them: one pixel per step along the longer
// axis, the pixel that holds the point.
class MaskPlotter
{
public:
    MaskPlotter(uchar* mask, int width, int height)
        : m_mask(mask)
        , m_w(width)
        , m_h(height)
    {
    }

    // Elements from to to of path (a range starts on the element whose line
    // it draws; a curve's data belongs to the curve before), mapped by t.
    void range(const QPainterPath& path, int from, int to, const QTransform& t)
    {
        // t only scales and translates.
        const qreal sx = t.m11(), sy = t.m22(), dx = t.dx(), dy = t.dy();
        const auto map = [=](const QPainterPath::Element& e) { return QPointF(e.x * sx + dx, e.y * sy + dy); };
        const int n = path.elementCount();
        int i = from;
        while (i < to && path.elementAt(i).type == QPainterPath::CurveToDataElement)
            ++i;
        QPointF cur = i > 0 ? map(path.elementAt(i - 1)) : QPointF();
        for (; i < to; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const QPointF p = map(e);
            if (e.type == QPainterPath::LineToElement) {
                line(cur, p);
            } else if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
                const QPointF end = map(path.elementAt(i + 2));
                curve(cur, p, map(path.elementAt(i + 1)), end);
                cur = end;
                i += 2;
                continue;
            }
            cur = p;
        }
    }

    // The points of a part of an outline's own screen copy, mapped by t.
    void walk(const ScreenOutline& outline, size_t part, const QTransform& t)
    {
        QPointF cur;
        outline.walkOnto(part, t.m11(), t.m22(), t.dx(), t.dy(), m_w, m_h, [&](double x, double y, bool lifted) {
            const QPointF p(x, y);
            if (!lifted)
                line(cur, p);
            cur = p;
        });
    }

    // Pairs from to to of xy, mapped by t: a NaN x lifts the pen.
    void points(const float* xy, size_t from, size_t to, const QTransform& t)
    {
        const qreal sx = t.m11(), sy = t.m22(), dx = t.dx(), dy = t.dy();
        bool down = from > 0 && !std::isnan(xy[2 * (from - 1)]);
        QPointF cur = down ? QPointF(xy[2 * from - 2] * sx + dx, xy[2 * from - 1] * sy + dy) : QPointF();
        for (size_t i = from; i < to; ++i) {
            const float x = xy[2 * i];
            if (std::isnan(x)) {
                down = false;
                continue;
            }
            const QPointF p(x * sx + dx, xy[2 * i + 1] * sy + dy);
            if (down)
                line(cur, p);
            cur = p;
            down = true;
        }
    }

private:
    // A cubic as lines no more than a quarter pixel off it.
    void curve(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3)
    {
        QPointF prev = p0;
        flattenCubic(p0, c1, c2, p3, 0.25, [this, &prev](const QPointF& p) {
            line(prev, p);
            prev = p;
        });
    }

    void line(QPointF a, QPointF b)
    {
        // Wholly beside the mask: none of its pixels would be kept.
        if ((a.x() < 0 && b.x() < 0) || (a.y() < 0 && b.y() < 0) || (a.x() >= m_w && b.x() >= m_w)
            || (a.y() >= m_h && b.y() >= m_h))
            return;
        if (inside(a) && inside(b)) {
            // Within the mask, nothing to cut. Most lines of a large drawing
            // are shorter than a pixel or two: their ends are their pixels.
            const int ax = int(a.x()), ay = int(a.y()), bx = int(b.x()), by = int(b.y());
            if (std::abs(bx - ax) <= 1 && std::abs(by - ay) <= 1) {
                m_mask[size_t(ay) * size_t(m_w) + size_t(ax)] = 1;
                m_mask[size_t(by) * size_t(m_w) + size_t(bx)] = 1;
                return;
            }
            steps(a, b);
            return;
        }
        // Cut to the mask (Liang-Barsky); a line outside it draws nothing.
        const qreal dx = b.x() - a.x();
        const qreal dy = b.y() - a.y();
        qreal t0 = 0;
        qreal t1 = 1;
        const auto clip = [&t0, &t1](qreal p, qreal q) {
            if (p == 0)
                return q >= 0;
            const qreal r = q / p;
            if (p < 0) {
                if (r > t1)
                    return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0)
                    return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        if (!clip(-dx, a.x()) || !clip(dx, m_w - a.x()) || !clip(-dy, a.y()) || !clip(dy, m_h - a.y()))
            return;
        if (t1 < 1)
            b = QPointF(a.x() + t1 * dx, a.y() + t1 * dy);
        if (t0 > 0)
            a = QPointF(a.x() + t0 * dx, a.y() + t0 * dy);
        steps(a, b);
    }

    // One pixel per step along the longer axis from a to b, both on the mask
    // (its far edges included) but for rounding. The steps are added in
    // fixed point, 16 bits of a pixel: a line is at most a few thousand
    // pixels long, so the sum strays far less than a pixel.
    void steps(const QPointF& a, const QPointF& b)
    {
        const int steps = int(std::max(std::fabs(std::floor(b.x()) - std::floor(a.x())),
                                       std::fabs(std::floor(b.y()) - std::floor(a.y()))));
        if (steps == 0) {
            plot(a.x(), a.y());
            return;
        }
        constexpr qreal kOne = 65536;
        const qreal per = kOne / steps;
        // Truncating is flooring on the mask; a point a rounding error
        // before the near edge is on its first pixel.
        qint64 x = qint64(a.x() * kOne);
        qint64 y = qint64(a.y() * kOne);
        const qint64 sx = qint64(std::llround((b.x() - a.x()) * per));
        const qint64 sy = qint64(std::llround((b.y() - a.y()) * per));
        for (int k = 0; k <= steps; ++k, x += sx, y += sy) {
            const int ix = int(x >> 16);
            const int iy = int(y >> 16);
            if (unsigned(ix) < unsigned(m_w) && unsigned(iy) < unsigned(m_h))
                m_mask[size_t(iy) * size_t(m_w) + size_t(ix)] = 1;
        }
    }

    bool inside(const QPointF& p) const { return p.x() >= 0 && p.x() < m_w && p.y() >= 0 && p.y() < m_h; }

    // Points on the mask but for rounding: truncating is flooring there, and
    // a point a rounding error before the near edge is on its first pixel.
    void plot(qreal x, qreal y)
    {
        const int ix = int(x);
        const int iy = int(y);
        if (unsigned(ix) < unsigned(m_w) && unsigned(iy) < unsigned(m_h))
            m_mask[size_t(iy) * size_t(m_w) + size_t(ix)] = 1;
    }

    uchar* m_mask;
    const int m_w;
    const int m_h;
};

bool onScreenOrImage(const QPaintDevice* device)
{
    return device && device->devicePixelRatioF() == 1 && rasterDevice(device);
}
} // namespace

namespace {
bool s_levelsEnabled = true;
}

void OutlineScreenCache::setLevelsEnabled(bool on)
{
    s_levelsEnabled = on;
}

OutlineScreenCache::~OutlineScreenCache()
{
    stopAhead();
}

void OutlineScreenCache::stopAhead()
{
    if (!m_ahead)
        return;
    m_ahead->stop = true;
    if (m_ahead->thread.joinable())
        m_ahead->thread.join();
    m_ahead.reset();
}

void OutlineScreenCache::makeAhead(const QList<QPainterPath>& paths, int step)
{
    if (m_ahead && m_ahead->step == step)
        return;
    // Held already, or not to be held.
    bool skip = step <= m_finestUseless || !floatsHold(step);
    for (const Level& l : m_levels)
        skip = skip || l.step == step;
    if (skip)
        return;
    stopAhead();
    auto ahead = std::make_unique<Ahead>();
    ahead->step = step;
    Ahead* a = ahead.get();
    if (m_base) {
        // The float copy is never changed once made: the thread shares it.
        std::shared_ptr<const ScreenOutline> base = m_base;
        try {
            a->thread = std::thread([a, base, step] {
                a->useful = makeLevel(*base, std::ldexp(1.0, step), a->stop, a->parts);
            });
        } catch (const std::system_error&) {
            return;
        }
        m_ahead = std::move(ahead);
        return;
    }
    // The thread holds its own copy of the list: the paths' data stay as
    // they are while it reads them, whatever the item does with its own.
    const QList<QPainterPath> copy = paths;
    std::vector<Take> takes = takesOf(paths, QTransform(), QRectF());
    try {
        a->thread = std::thread([a, copy, takes = std::move(takes), step] {
            a->useful = makeLevel(copy, takes, std::ldexp(1.0, step), a->stop, a->parts);
        });
    } catch (const std::system_error&) {
        return; // made when it is needed
    }
    m_ahead = std::move(ahead);
}

void OutlineScreenCache::clear()
{
    stopAhead();
    m_pathData.clear();
    m_pathSizes.clear();
    m_pathBounds.clear();
    m_bounds = QRectF();
    m_levels.clear();
    m_finestUseless = INT_MIN;
    m_image = QImage();
    m_base.reset();
    m_pathsHeld.clear();
}

bool OutlineScreenCache::sameOutline(const QList<QPainterPath>& paths) const
{
    if (paths.size() != m_pathData.size())
        return false;
    for (int i = 0; i < paths.size(); ++i) {
        const void* data = nullptr;
        std::memcpy(&data, static_cast<const void*>(&paths.at(i)), sizeof(data));
        if (data != m_pathData.at(i) || paths.at(i).elementCount() != m_pathSizes.at(i))
            return false;
    }
    return true;
}

void OutlineScreenCache::takeOutline(const QList<QPainterPath>& paths)
{
    clear();
    m_pathData.reserve(paths.size());
    m_pathSizes.reserve(paths.size());
    m_pathBounds.reserve(paths.size());
    for (const QPainterPath& p : paths) {
        const void* data = nullptr;
        std::memcpy(&data, static_cast<const void*>(&p), sizeof(data));
        m_pathData.append(data);
        m_pathSizes.append(p.elementCount());
        m_pathBounds.append(p.controlPointRect());
        m_bounds |= m_pathBounds.last();
    }
    // Held, the paths' data can neither be freed and its address given to
    // new paths, nor changed in place (an edit detaches a shared path): the
    // addresses above name this outline and no other.
    m_pathsHeld = paths;
}

std::vector<OutlineScreenCache::Take> OutlineScreenCache::takesOf(const QList<QPainterPath>& paths,
                                                                   const QTransform& t, const QRectF& area) const
{
    // An empty area: the whole outline.
    std::vector<Take> takes;
    for (int i = 0; i < paths.size(); ++i) {
        const int n = m_pathSizes.at(i);
        if (n == 0 || (!area.isEmpty() && !t.mapRect(m_pathBounds.at(i)).adjusted(-1, -1, 1, 1).intersects(area)))
            continue;
        for (int from = 0; from < n; from += kElementsPerTake)
            takes.push_back({i, from, std::min(n, from + kElementsPerTake)});
    }
    return takes;
}

bool OutlineScreenCache::floatsHold(int step) const
{
    const qreal far = std::max({std::fabs(m_bounds.left()), std::fabs(m_bounds.right()), std::fabs(m_bounds.top()),
                                std::fabs(m_bounds.bottom())});
    return far <= std::ldexp(1.0, step + kFloatRange);
}

const OutlineScreenCache::Level* OutlineScreenCache::levelFor(const QList<QPainterPath>& paths,
                                                                const QTransform& t)
{
    // The coarsest band whose tolerance is at most kLevelPixels at this zoom.
    const qreal scale = std::max(std::fabs(t.m11()), std::fabs(t.m22()));
    if (!s_levelsEnabled || !(scale > 0) || m_bounds.isEmpty())
        return nullptr;
    const int step = int(std::floor(std::log2(kLevelPixels / scale)));
    const Level* level = levelAt(paths, step);
    // Where this band's copy would keep too many points, the next coarser
    // one still leaves out only what lies within twice the band's fraction
    // of a pixel: far cheaper to draw than the outline itself.
    return level ? level : levelAt(paths, step + 1);
}

const OutlineScreenCache::Level* OutlineScreenCache::levelAt(const QList<QPainterPath>& paths, int step)
{
    if (step <= m_finestUseless || !floatsHold(step))
        return nullptr;
    for (size_t i = 0; i < m_levels.size(); ++i) {
        if (m_levels[i].step == step) {
            std::rotate(m_levels.begin() + long(i), m_levels.begin() + long(i) + 1, m_levels.end());
            return &m_levels.back();
        }
    }
    const qreal tolerance = std::ldexp(1.0, step);
    const int threads = std::max(1, std::min(kMaxRasterThreads, CpuCores::usable()));
    // Zoomed out past a held copy: made from that one, a fraction of the
    // outline's points, with what is left of the tolerance (what it left
    // out lies within its own tolerance of it).
    const Level* finer = nullptr;
    for (const Level& l : m_levels) {
        if (l.step < step && (!finer || l.step > finer->step))
            finer = &l;
    }
    if (finer) {
        const qreal rest = tolerance - std::ldexp(1.0, finer->step);
        std::vector<std::vector<float>> parts(finer->parts.size());
        shareOut(parts.size(), threads, [&](size_t k, int) {
            LevelBuilder builder(parts[k], rest);
            builder.pairs(finer->parts[k]);
            parts[k].shrink_to_fit();
        });
        return keepLevel(step, std::move(parts));
    }
    std::vector<std::vector<float>> parts;
    bool useful = false;
    if (m_ahead && m_ahead->step == step) {
        // Made ahead, or being made: what is left of it is done now.
        m_ahead->thread.join();
        useful = m_ahead->useful;
        parts = std::move(m_ahead->parts);
        m_ahead.reset();
    } else if (m_base) {
        const std::atomic<bool> never{false};
        useful = makeLevel(*m_base, tolerance, never, parts);
    } else {
        const std::atomic<bool> never{false};
        useful = makeLevel(paths, takesOf(paths, QTransform(), QRectF()), tolerance, never, parts);
    }
    if (!useful) {
        // Finer bands leave out less still.
        m_finestUseless = std::max(m_finestUseless, step);
        return nullptr;
    }
    return keepLevel(step, std::move(parts));
}

namespace {
// Parts [0, parts.size()) made by build(list), which makes the parts named
// in list on this thread and helpers: a few spread over the outline first,
// so that a band that leaves too little out is known before the whole of it
// is made. False where the sample keeps more than one point in kLevelShare
// of what it was made from (from(k) points or elements), or where stop was
// set; the rest is then not made.
template<typename Build, typename From>
bool buildSampled(const std::vector<std::vector<float>>& parts, const Build& build, const From& from,
                  const std::atomic<bool>& stop)
{
    std::vector<size_t> sample, rest;
    for (size_t k = 0; k < parts.size(); ++k)
        (k % kLevelSampleEvery == 0 ? sample : rest).push_back(k);
    build(sample);
    qint64 sampledPairs = 0;
    qint64 sampledFrom = 0;
    for (const size_t k : sample) {
        sampledPairs += qint64(parts[k].size() / 2);
        sampledFrom += from(k);
    }
    if (stop || sampledPairs * kLevelShare > sampledFrom)
        return false;
    build(rest);
    return !stop;
}

int levelThreads() { return std::max(1, std::min(kMaxRasterThreads, CpuCores::usable())); }
} // namespace

bool OutlineScreenCache::makeLevel(const QList<QPainterPath>& paths, const std::vector<Take>& takes,
                                   qreal tolerance, const std::atomic<bool>& stop,
                                   std::vector<std::vector<float>>& parts)
{
    parts.assign(takes.size(), std::vector<float>());
    auto build = [&](const std::vector<size_t>& list) {
        shareOut(list.size(), levelThreads(), [&](size_t i, int) {
            if (stop)
                return;
            const size_t k = list[i];
            LevelBuilder builder(parts[k], tolerance);
            builder.range(paths.at(takes[k].path), takes[k].from, takes[k].to);
            parts[k].shrink_to_fit();
        });
    };
    return buildSampled(parts, build, [&](size_t k) { return qint64(takes[k].to - takes[k].from); }, stop);
}

bool OutlineScreenCache::makeLevel(const ScreenOutline& base, qreal tolerance, const std::atomic<bool>& stop,
                                   std::vector<std::vector<float>>& parts)
{
    parts.assign(base.partCount(), std::vector<float>());
    std::vector<qint64> basePairs(base.partCount(), 0);
    auto build = [&](const std::vector<size_t>& list) {
        shareOut(list.size(), levelThreads(), [&](size_t i, int) {
            if (stop)
                return;
            const size_t k = list[i];
            LevelBuilder builder(parts[k], tolerance);
            basePairs[k] = builder.outline(base, k);
            parts[k].shrink_to_fit();
        });
    };
    return buildSampled(parts, build, [&](size_t k) { return basePairs[k]; }, stop);
}

const OutlineScreenCache::Level* OutlineScreenCache::keepLevel(int step, std::vector<std::vector<float>>&& parts)
{
    if (m_levels.size() >= kMaxLevels)
        m_levels.erase(m_levels.begin());
    Level level;
    level.step = step;
    level.parts = std::move(parts);
    m_levels.push_back(std::move(level));
    return &m_levels.back();
}

QImage OutlineScreenCache::rasterise(const QList<QPainterPath>& paths, const Level* level, const QTransform& t,
                                     const QSize& size, QRgb colour) const
{
    std::vector<Take> takes;
    const ScreenOutline* base = level ? nullptr : m_base.get();
    if (level) {
        for (size_t k = 0; k < level->parts.size(); ++k)
            takes.push_back({int(k), 0, int(level->parts[k].size() / 2)});
    } else if (base) {
        // The outline's own screen copy, the parts that reach the picture.
        const QRectF area(QPointF(0, 0), QSizeF(size));
        for (size_t k = 0; k < base->partCount(); ++k) {
            if (t.mapRect(base->partBounds(k)).adjusted(-1, -1, 1, 1).intersects(area))
                takes.push_back({int(k), 0, 0});
        }
    } else {
        takes = takesOf(paths, t, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    const int threads = std::max(1, std::min({kMaxRasterThreads, CpuCores::usable(), int(takes.size())}));
    const size_t pixels = size_t(size.width()) * size_t(size.height());
    std::vector<std::vector<uchar>> masks(static_cast<size_t>(threads));
    shareOut(takes.size(), threads, [&](size_t k, int worker) {
        std::vector<uchar>& mask = masks[size_t(worker)];
        if (mask.empty())
            mask.assign(pixels, 0);
        MaskPlotter plot(mask.data(), size.width(), size.height());
        if (level) {
            plot.points(level->parts[size_t(takes[k].path)].data(), 0, size_t(takes[k].to), t);
        } else if (base) {
            plot.walk(*base, size_t(takes[k].path), t);
        } else {
            plot.range(paths.at(takes[k].path), takes[k].from, takes[k].to, t);
        }
    });
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const QRgb ink = qPremultiply(colour);
    // The masks ORed into the picture, bands of rows on helpers too: a
    // picture the size of a screen is about a million pixels.
    std::vector<const uchar*> made;
    for (const std::vector<uchar>& m : masks) {
        if (!m.empty())
            made.push_back(m.data());
    }
    uchar* const bits = image.bits();
    const size_t perLine = size_t(image.bytesPerLine());
    const int width = size.width(), height = size.height();
    constexpr int kRowsPerTake = 32;
    const int composers = std::max(1, std::min(kMaxRasterThreads, CpuCores::usable()));
    shareOut(size_t((height + kRowsPerTake - 1) / kRowsPerTake), composers, [&](size_t k, int) {
        const int last = std::min(height, int(k + 1) * kRowsPerTake);
        for (int y = int(k) * kRowsPerTake; y < last; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(bits + size_t(y) * perLine);
            const size_t row = size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x) {
                uchar on = 0;
                for (const uchar* m : made)
                    on |= m[row + size_t(x)];
                line[x] = on ? ink : 0;
            }
        }
    });
    return image;
}

bool OutlineScreenCache::paint(QPainter* painter, const std::shared_ptr<const ScreenOutline>& outline,
                               const QPen& pen)
{
    if (!outline)
        return false;
    if (m_base != outline) {
        clear();
        m_base = outline;
        m_bounds = outline->bounds();
    }
    return paintSource(painter, QList<QPainterPath>(), pen);
}

bool OutlineScreenCache::paint(QPainter* painter, const QList<QPainterPath>& paths, const QPen& pen)
{
    if (m_base)
        clear();
    return paintSource(painter, paths, pen);
}

bool OutlineScreenCache::paintSource(QPainter* painter, const QList<QPainterPath>& paths, const QPen& pen)
{
    const QTransform wt = painter->worldTransform();
    QPaintDevice* device = painter->device();
    // The item draws the outline otherwise now: the copies are of no use.
    if (pen.widthF() != 0 || pen.style() != Qt::SolidLine || painter->brush().style() != Qt::NoBrush) {
        clear();
        return false;
    }
    // Antialiased lines, a print, a picture, a mapped or rotated painter:
    // left to the painter, and what is held kept for the canvas's next paint.
    if (painter->window() != painter->viewport() || wt.type() > QTransform::TxScale || !onScreenOrImage(device)
        || painter->testRenderHint(QPainter::Antialiasing))
        return false;
    if (!m_base && !sameOutline(paths))
        takeOutline(paths);
    const QTransform linear = QTransform::fromScale(wt.m11(), wt.m22());
    const QPointF shift(wt.dx(), wt.dy());
    const QRectF area(0, 0, device->width(), device->height());
    const QRectF drawn = linear.mapRect(m_bounds).translated(shift).adjusted(-1, -1, 1, 1);
    QRectF need = area & drawn;
    if (painter->hasClipping())
        need &= wt.mapRect(painter->clipBoundingRect());
    if (need.isEmpty())
        return true;

    const QRgb colour = pen.color().rgba();
    const QPointF moved = shift - m_imageShift;
    const QPoint whole(int(std::lround(moved.x())), int(std::lround(moved.y())));
    const bool wholePixels = std::fabs(moved.x() - whole.x()) < kSamePixelFraction
        && std::fabs(moved.y() - whole.y()) < kSamePixelFraction;
    if (m_image.isNull() || linear != m_linear || colour != m_colour || !wholePixels
        || !m_imageRect.translated(whole).contains(need.toAlignedRect())) {
        // The whole device area the drawing covers, so that repaints of
        // parts of it find it there.
        m_imageRect = (area & drawn).toAlignedRect() & area.toRect();
        m_imageShift = shift;
        m_linear = linear;
        m_colour = colour;
        m_image = QImage();
        const QTransform t = wt * QTransform::fromTranslate(-m_imageRect.left(), -m_imageRect.top());
        const Level* level = levelFor(paths, t);
        m_image = rasterise(paths, level, t, m_imageRect.size(), colour);
        // A zoom step in needs the next finer copy.
        if (level)
            makeAhead(paths, level->step - 1);
    }
    const QPointF since = shift - m_imageShift;
    const QPoint at = m_imageRect.topLeft() + QPoint(int(std::lround(since.x())), int(std::lround(since.y())));
    painter->setWorldTransform(QTransform());
    painter->drawImage(at, m_image);
    painter->setWorldTransform(wt);
    return true;
}
