#include "objects/itempaintcache.h"

#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/services/cpucores.h"
#include "import/geometry/screenoutline.h"
#include "objects/itempaintcache_p.h"
#include "objects/levelbuilder.h"

// A large outline's picture: its lines plotted into pixel masks on this
// thread and helpers, as a cosmetic pen without antialiasing draws them,
// and the masks put together in the pen's colour.

namespace {
using ItemPaintCacheShared::kMaxRasterThreads;
using ItemPaintCacheShared::shareOut;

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
} // namespace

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
