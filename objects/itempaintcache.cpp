#include "objects/itempaintcache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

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

// Fewer fresh drawings than this are made on the painting thread alone.
constexpr size_t kMinThreadedJobs = 64;

bool s_enabled = true;
thread_local int s_frameDepth = 0;

// One painter per thread for drawing the cached images: opening a painter on
// a fresh image for every item costs more than the drawing.
struct Scratch
{
    Scratch()
        : image(kMaxCacheSide + 2 * kCacheMargin + 2, kMaxCacheSide + 2 * kCacheMargin + 2,
                QImage::Format_ARGB32_Premultiplied)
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

// Draws source at the device transform wt into a fresh image covering
// bounds (item units) on the device. False where that is too large or
// empty. Any thread: reads only its arguments and the owner's drawing code.
bool rasterise(const ItemPaintCache::Owner* owner, const QRectF& bounds, const QTransform& wt, int hints,
               const ItemPaintCache::Source& source, QImage& image, QPoint& origin)
{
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
    image = scratch.image.copy(area);
    return true;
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
    if (m_counted)
        ++s_frameDepth;
}

ItemPaintCache::Frame::~Frame()
{
    if (m_counted)
        --s_frameDepth;
}

ItemPaintCache::ItemPaintCache(Owner* owner, QGraphicsItem* item)
    : m_owner(owner)
    , m_item(item)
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
    m_source = Source();
    QImage image;
    QPoint origin;
    if (!rasterise(m_owner, m_item->boundingRect(), wt, hints, source, image, origin))
        return false;
    adopt(wt, hints, source, image, origin);
    return true;
}

void ItemPaintCache::adopt(const QTransform& wt, int hints, const Source& source, const QImage& image,
                           const QPoint& origin)
{
    m_image = image;
    m_source = source;
    m_wt = wt;
    m_origin = origin;
    m_hints = hints;
    m_valid = true;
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
        jobs.push_back({c, item->boundingRect(), wt, Source(c->m_owner->paintSource(item->isSelected())),
                        QImage(), QPoint(), false});
    }
    if (jobs.empty())
        return;

    // This thread and one more: the machines this runs on may have two cores.
    std::atomic<size_t> next{0};
    auto work = [&jobs, &next, hints] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            Job& j = jobs[i];
            j.done = rasterise(j.cache->m_owner, j.bounds, j.wt, hints, j.source, j.image, j.origin);
        }
    };
    std::thread helper;
    if (jobs.size() >= kMinThreadedJobs && QThread::idealThreadCount() > 1) {
        try {
            helper = std::thread(work);
        } catch (const std::system_error&) {
            // No thread to be had: this one does it all.
        }
    }
    work();
    if (helper.joinable())
        helper.join();
    for (const Job& j : jobs) {
        if (j.done)
            j.cache->adopt(j.wt, hints, j.source, j.image, j.origin);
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

bool ItemPaintCache::paint(QPainter* painter, const SourceRef& source)
{
    if (!s_enabled) {
        clear();
        return false;
    }
    // Only plain device painting: no window/viewport mapping, no rotation or
    // shear, an image or widget underneath.
    const QTransform wt = painter->worldTransform();
    if (painter->window() != painter->viewport() || wt.type() > QTransform::TxScale) {
        clear();
        return false;
    }
    const int hints = int(painter->renderHints());
    const bool same = m_valid && hints == m_hints && m_source == source;
    if (same && sameLinear(wt, m_wt) && sameFraction(m_wt.dx(), wt.dx()) && sameFraction(m_wt.dy(), wt.dy())) {
        // Whole device pixels moved since the drawing (scrolling, moving the item).
        const QPoint at(m_origin.x() + int(std::lround(wt.dx() - m_wt.dx())),
                        m_origin.y() + int(std::lround(wt.dy() - m_wt.dy())));
        painter->setWorldTransform(QTransform());
        painter->drawImage(at, m_image);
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
            painter->drawImage(target, m_image);
            painter->setWorldTransform(wt);
            queueRefresh(wt, hints);
            return true;
        }
    }
    unqueue();
    if (!render(wt, hints, Source(source)))
        return false;
    painter->setWorldTransform(QTransform());
    painter->drawImage(m_origin, m_image);
    painter->setWorldTransform(wt);
    return true;
}

namespace {
// Elements of one path one helper draws at a time.
constexpr int kElementsPerTake = 65536;
// Helpers at most, the painting thread included.
constexpr int kMaxRasterThreads = 4;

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

private:
    // A cubic as lines no more than a quarter pixel off it: the chord of n
    // equal steps strays at most 3/4 of the largest second difference of
    // the control points over n squared.
    void curve(const QPointF& p0, const QPointF& c1, const QPointF& c2, const QPointF& p3)
    {
        const QPointF d1 = p0 - 2 * c1 + c2;
        const QPointF d2 = c1 - 2 * c2 + p3;
        const qreal dd = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
        const int n = std::min(256, std::max(1, int(std::ceil(std::sqrt(3 * dd)))));
        QPointF prev = p0;
        for (int k = 1; k <= n; ++k) {
            const qreal s = qreal(k) / n;
            const qreal r = 1 - s;
            const QPointF p = r * r * r * p0 + 3 * r * r * s * c1 + 3 * r * s * s * c2 + s * s * s * p3;
            line(prev, p);
            prev = p;
        }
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
    // (its far edges included) but for rounding.
    void steps(const QPointF& a, const QPointF& b)
    {
        const qreal ex = b.x() - a.x();
        const qreal ey = b.y() - a.y();
        const int steps = int(std::max(std::fabs(std::floor(b.x()) - std::floor(a.x())),
                                       std::fabs(std::floor(b.y()) - std::floor(a.y()))));
        if (steps == 0) {
            plot(a.x(), a.y());
            return;
        }
        const qreal sx = ex / steps;
        const qreal sy = ey / steps;
        for (int k = 0; k <= steps; ++k)
            plot(a.x() + sx * k, a.y() + sy * k);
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
    if (!device || device->devicePixelRatioF() != 1)
        return false;
    const int type = device->devType();
    return type == QInternal::Widget || type == QInternal::Image || type == QInternal::Pixmap;
}
} // namespace

void OutlineScreenCache::clear()
{
    m_pathData.clear();
    m_pathSizes.clear();
    m_pathBounds.clear();
    m_bounds = QRectF();
    m_image = QImage();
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
}

QImage OutlineScreenCache::rasterise(const QList<QPainterPath>& paths, const QTransform& t, const QSize& size,
                                     QRgb colour) const
{
    struct Take
    {
        int path;
        int from;
        int to;
    };
    std::vector<Take> takes;
    const QRectF area(QPointF(0, 0), QSizeF(size));
    for (int i = 0; i < paths.size(); ++i) {
        const int n = m_pathSizes.at(i);
        if (n == 0 || !t.mapRect(m_pathBounds.at(i)).adjusted(-1, -1, 1, 1).intersects(area))
            continue;
        for (int from = 0; from < n; from += kElementsPerTake)
            takes.push_back({i, from, std::min(n, from + kElementsPerTake)});
    }
    const int threads = std::max(1, std::min({kMaxRasterThreads, QThread::idealThreadCount(), int(takes.size())}));
    const size_t pixels = size_t(size.width()) * size_t(size.height());
    std::vector<std::vector<uchar>> masks(static_cast<size_t>(threads));
    std::atomic<size_t> next{0};
    auto work = [&](std::vector<uchar>& mask) {
        mask.assign(pixels, 0);
        MaskPlotter plot(mask.data(), size.width(), size.height());
        for (size_t k = next++; k < takes.size(); k = next++)
            plot.range(paths.at(takes[k].path), takes[k].from, takes[k].to, t);
    };
    std::vector<std::thread> helpers;
    for (size_t h = 1; h < masks.size(); ++h) {
        try {
            helpers.emplace_back(work, std::ref(masks[h]));
        } catch (const std::system_error&) {
            break; // no more threads to be had: the others do it all
        }
    }
    work(masks[0]);
    for (std::thread& h : helpers)
        h.join();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const QRgb ink = qPremultiply(colour);
    for (int y = 0; y < size.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const size_t row = size_t(y) * size_t(size.width());
        for (int x = 0; x < size.width(); ++x) {
            uchar on = 0;
            for (const std::vector<uchar>& m : masks)
                on |= m.empty() ? 0 : m[row + size_t(x)];
            line[x] = on ? ink : 0;
        }
    }
    return image;
}

bool OutlineScreenCache::paint(QPainter* painter, const QList<QPainterPath>& paths, const QPen& pen)
{
    const QTransform wt = painter->worldTransform();
    QPaintDevice* device = painter->device();
    // Antialiased lines are left to the painter.
    if (pen.widthF() != 0 || pen.style() != Qt::SolidLine || painter->window() != painter->viewport()
        || wt.type() > QTransform::TxScale || !onScreenOrImage(device) || painter->brush().style() != Qt::NoBrush
        || painter->testRenderHint(QPainter::Antialiasing)) {
        clear();
        return false;
    }
    if (!sameOutline(paths))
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
        m_image = rasterise(paths, wt * QTransform::fromTranslate(-m_imageRect.left(), -m_imageRect.top()),
                            m_imageRect.size(), colour);
    }
    const QPointF since = shift - m_imageShift;
    const QPoint at = m_imageRect.topLeft() + QPoint(int(std::lround(since.x())), int(std::lround(since.y())));
    painter->setWorldTransform(QTransform());
    painter->drawImage(at, m_image);
    painter->setWorldTransform(wt);
    return true;
}
