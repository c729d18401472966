#include "objects/itempaintcache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/services/cpucores.h"
#include "objects/itempaintcache_p.h"

// The cache's bookkeeping: the canvas frame, the item's source, the refresh
// queue, the fresh caches drawn ahead of a frame, and paint() itself. The
// drawing into a picture is in itempaintcache_render.cpp, the drawing of the
// picture held in itempaintcache_scaled.cpp.

namespace {
using ItemPaintCacheShared::kMaxCacheSide;
using ItemPaintCacheShared::kSamePixelFraction;
using ItemPaintCacheShared::rasterDevice;
using ItemPaintCacheShared::rasterise;
using ItemPaintCacheShared::shareOut;

// Event-loop time one refresh slice may take: short enough that wheel and
// mouse events between slices are handled without a visible delay.
constexpr qint64 kRefreshSliceNs = 4 * 1000 * 1000;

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

bool sameFraction(qreal a, qreal b)
{
    const qreal d = a - b;
    return std::fabs(d - std::round(d)) < kSamePixelFraction;
}

bool sameLinear(const QTransform& a, const QTransform& b)
{
    return a.m11() == b.m11() && a.m12() == b.m12() && a.m21() == b.m21() && a.m22() == b.m22();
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
