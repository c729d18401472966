#include "objects/itempaintcache.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "import/geometry/screenoutline.h"
#include "objects/itempaintcache_p.h"

// A large outline's screen drawing: what it is recognised by, and the
// picture kept and drawn again while zoom, outline and pen are unchanged.
// Its screen copies are made in itempaintcache_outlinelevels.cpp, its
// picture drawn in itempaintcache_outlinemask.cpp.

namespace {
using ItemPaintCacheShared::kSamePixelFraction;
using ItemPaintCacheShared::rasterDevice;

// Elements of one path one helper draws at a time.
constexpr int kElementsPerTake = 65536;

bool onScreenOrImage(const QPaintDevice* device)
{
    return device && device->devicePixelRatioF() == 1 && rasterDevice(device);
}
} // namespace

OutlineScreenCache::~OutlineScreenCache()
{
    stopAhead();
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
