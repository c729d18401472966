#include "objects/levelbuilder.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "import/screenoutline.h"

void LevelBuilder::range(const QPainterPath& path, int from, int to)
{
    const int n = path.elementCount();
    int i = from;
    while (i < to && path.elementAt(i).type == QPainterPath::CurveToDataElement)
        ++i;
    if (i < to && i > 0 && path.elementAt(i).type != QPainterPath::MoveToElement)
        start(path.elementAt(i - 1));
    for (; i < to; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::MoveToElement) {
            start(e);
        } else if (e.type == QPainterPath::LineToElement) {
            add(e);
        } else if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
            flattenCubic(m_last, e, path.elementAt(i + 1), path.elementAt(i + 2), m_tol / 4,
                         [this](const QPointF& p) { add(p); });
            i += 2;
        }
    }
    finish();
}

void LevelBuilder::pairs(const std::vector<float>& xy)
{
    bool up = true;
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        pair(xy[i], xy[i + 1], up);
    finish();
}

qint64 LevelBuilder::outline(const ScreenOutline& base, size_t k)
{
    qint64 count = 0;
    bool up = true;
    base.walk(k, [&](float x, float y, bool lifted) {
        if (lifted) {
            ++count;
            up = true;
        }
        ++count;
        pair(x, y, up);
    });
    finish();
    return count;
}

void LevelBuilder::pair(float x, float y, bool& up)
{
    if (std::isnan(x)) {
        up = true;
        return;
    }
    const QPointF p(x, y);
    if (up)
        start(p);
    else
        add(p);
    up = false;
}

void LevelBuilder::start(const QPointF& p)
{
    finish();
    m_out->push_back(std::numeric_limits<float>::quiet_NaN());
    m_out->push_back(0);
    put(p);
    anchor(p);
}

void LevelBuilder::add(const QPointF& p)
{
    if (!fits(p)) {
        put(m_last);
        anchor(m_last);
        fits(p); // the first point after a kept one always does
    }
    m_last = p;
    m_pending = true;
}

bool LevelBuilder::fits(const QPointF& p)
{
    const qreal vx = p.x() - m_anchor.x();
    const qreal vy = p.y() - m_anchor.y();
    const qreal d = std::sqrt(vx * vx + vy * vy);
    if (d < m_far - m_tol)
        return false;
    if (d <= m_tol) {
        m_far = std::max(m_far, d);
        return true;
    }
    if (m_wedge && (cross(m_loX, m_loY, vx, vy) < 0 || cross(vx, vy, m_hiX, m_hiY) < 0))
        return false;
    // v turned either way by the angle under which the tolerance is
    // seen from the anchor at p's distance (sine tol / d, cosine q / d),
    // d times as long: only their directions count.
    const qreal q = std::sqrt((d - m_tol) * (d + m_tol));
    const qreal loX = vx * q + vy * m_tol, loY = vy * q - vx * m_tol;
    const qreal hiX = vx * q - vy * m_tol, hiY = vy * q + vx * m_tol;
    if (!m_wedge || cross(m_loX, m_loY, loX, loY) > 0) {
        m_loX = loX;
        m_loY = loY;
    }
    if (!m_wedge || cross(hiX, hiY, m_hiX, m_hiY) > 0) {
        m_hiX = hiX;
        m_hiY = hiY;
    }
    m_wedge = true;
    m_far = std::max(m_far, d);
    return true;
}

#if defined(__SSE2__)
namespace LaneMath {
// Four lanes of doubles as two SSE2 pairs. Every lane goes through the same
// operations, in the same order and rounding, as fits() does for one point.
struct V4
{
    __m128d a, b;
};
// Lane by lane: a lane just written alone is read back without waiting for
// the store to drain (a load over two stores can't be forwarded from them).
inline V4 load(const double* p)
{
    return {_mm_loadh_pd(_mm_load_sd(p), p + 1), _mm_loadh_pd(_mm_load_sd(p + 2), p + 3)};
}
inline void store(double* p, const V4& v)
{
    _mm_store_pd(p, v.a);
    _mm_store_pd(p + 2, v.b);
}
inline V4 splat(double v) { return {_mm_set1_pd(v), _mm_set1_pd(v)}; }
inline V4 operator+(const V4& x, const V4& y) { return {_mm_add_pd(x.a, y.a), _mm_add_pd(x.b, y.b)}; }
inline V4 operator-(const V4& x, const V4& y) { return {_mm_sub_pd(x.a, y.a), _mm_sub_pd(x.b, y.b)}; }
inline V4 operator*(const V4& x, const V4& y) { return {_mm_mul_pd(x.a, y.a), _mm_mul_pd(x.b, y.b)}; }
inline V4 sqrt4(const V4& x) { return {_mm_sqrt_pd(x.a), _mm_sqrt_pd(x.b)}; }
inline V4 lt(const V4& x, const V4& y) { return {_mm_cmplt_pd(x.a, y.a), _mm_cmplt_pd(x.b, y.b)}; }
inline V4 le(const V4& x, const V4& y) { return {_mm_cmple_pd(x.a, y.a), _mm_cmple_pd(x.b, y.b)}; }
inline V4 gt(const V4& x, const V4& y) { return {_mm_cmpgt_pd(x.a, y.a), _mm_cmpgt_pd(x.b, y.b)}; }
inline V4 operator&(const V4& x, const V4& y) { return {_mm_and_pd(x.a, y.a), _mm_and_pd(x.b, y.b)}; }
inline V4 operator|(const V4& x, const V4& y) { return {_mm_or_pd(x.a, y.a), _mm_or_pd(x.b, y.b)}; }
// x's lanes cleared from y
inline V4 but(const V4& y, const V4& x) { return {_mm_andnot_pd(x.a, y.a), _mm_andnot_pd(x.b, y.b)}; }
inline V4 select(const V4& m, const V4& yes, const V4& no) { return (m & yes) | but(no, m); }
inline int bits(const V4& m) { return _mm_movemask_pd(m.a) | (_mm_movemask_pd(m.b) << 2); }

double laneOn()
{
    const std::uint64_t ones = ~std::uint64_t(0);
    double d;
    std::memcpy(&d, &ones, sizeof d);
    return d;
}
} // namespace LaneMath

// The lanes' builders' state, one array per member, lane by lane; the
// builders themselves hold it only while one of them takes a point alone.
struct LevelLanes
{
    using V4 = LaneMath::V4;
    static constexpr int kLanes = LevelBuilder::kLanes;
    alignas(16) double ax[kLanes], ay[kLanes], lx[kLanes], ly[kLanes];
    alignas(16) double lox[kLanes], loy[kLanes], hix[kLanes], hiy[kLanes];
    alignas(16) double far[kLanes], wedge[kLanes];

    void toBuilder(int i, LevelBuilder& b) const
    {
        b.m_anchor = QPointF(ax[i], ay[i]);
        b.m_last = QPointF(lx[i], ly[i]);
        b.m_loX = lox[i];
        b.m_loY = loy[i];
        b.m_hiX = hix[i];
        b.m_hiY = hiy[i];
        b.m_far = far[i];
        b.m_wedge = wedge[i] != 0; // all bits set: a NaN, unequal to 0
    }
    void fromBuilder(int i, const LevelBuilder& b)
    {
        ax[i] = b.m_anchor.x();
        ay[i] = b.m_anchor.y();
        lx[i] = b.m_last.x();
        ly[i] = b.m_last.y();
        lox[i] = b.m_loX;
        loy[i] = b.m_loY;
        hix[i] = b.m_hiX;
        hiy[i] = b.m_hiY;
        far[i] = b.m_far;
        wedge[i] = b.m_wedge ? LaneMath::laneOn() : 0.0;
    }

    static void run(const ScreenOutline& base, qreal tolerance, int lanesUsed, const LevelBuilder::NextPart& next)
    {
        using namespace LaneMath;
        struct Lane
        {
            std::optional<ScreenOutline::PartReader> reader;
            std::optional<LevelBuilder> builder;
            qint64* pairs = nullptr;
            qint64 count = 0;
            bool up = true;
        };
        LevelLanes s{};
        Lane lanes[kLanes];
        const double on = laneOn();
        const auto open = [&](int i) {
            Lane& l = lanes[i];
            l.reader.reset();
            size_t k = 0;
            std::vector<float>* out = nullptr;
            if (!next(k, out, l.pairs))
                return;
            l.builder.emplace(*out, tolerance);
            l.reader.emplace(base, k);
            l.count = 0;
            l.up = true;
            s.fromBuilder(i, *l.builder);
        };
        for (int i = 0; i < std::max(1, std::min(kLanes, lanesUsed)); ++i)
            open(i);
        const V4 tol = splat(tolerance);
        const V4 zero = splat(0);
        const V4 all = splat(on);
        // Lane i's next point that goes the common way, in x and y; false
        // where the lane has no more. A point that starts a line, and a
        // part's end, are taken alone on the way.
        const auto fetch = [&](int i, double& x, double& y) {
            Lane& l = lanes[i];
            while (l.reader) {
                float fx, fy;
                bool lifted;
                if (!l.reader->next(fx, fy, lifted)) {
                    s.toBuilder(i, *l.builder);
                    l.builder->finish();
                    l.builder->m_out->shrink_to_fit();
                    *l.pairs = l.count;
                    open(i);
                    continue;
                }
                if (lifted) {
                    ++l.count;
                    l.up = true;
                }
                ++l.count;
                if (l.up || std::isnan(fx)) {
                    s.toBuilder(i, *l.builder);
                    l.builder->pair(fx, fy, l.up);
                    s.fromBuilder(i, *l.builder);
                    continue;
                }
                x = fx;
                y = fy;
                return true;
            }
            x = y = 0;
            return false;
        };
        // The lanes named by the bits of a mask.
        struct Masks
        {
            alignas(16) double lanes[16][kLanes];
        };
        static const Masks kMasks = [] {
            Masks t{};
            for (int m = 0; m < 16; ++m) {
                for (int i = 0; i < kLanes; ++i)
                    t.lanes[m][i] = (m & (1 << i)) ? laneOn() : 0.0;
            }
            return t;
        }();
        for (;;) {
            double x0, y0, x1, y1, x2, y2, x3, y3;
            const int live = (fetch(0, x0, y0) ? 1 : 0) | (fetch(1, x1, y1) ? 2 : 0) | (fetch(2, x2, y2) ? 4 : 0)
                             | (fetch(3, x3, y3) ? 8 : 0);
            if (!live)
                return;
            const V4 px{_mm_set_pd(x1, x0), _mm_set_pd(x3, x2)};
            const V4 py{_mm_set_pd(y1, y0), _mm_set_pd(y3, y2)};
            const V4 onMask = load(kMasks.lanes[live]);
            const V4 vx = px - load(s.ax), vy = py - load(s.ay);
            const V4 d = sqrt4(vx * vx + vy * vy);
            const V4 far = load(s.far), lox = load(s.lox), loy = load(s.loy), hix = load(s.hix), hiy = load(s.hiy);
            const V4 wedge = load(s.wedge);
            const V4 back = lt(d, far - tol);
            const V4 near = le(d, tol);
            const V4 outside = wedge & (lt(lox * vy - loy * vx, zero) | lt(vx * hiy - vy * hix, zero));
            const V4 fails = back | but(outside, near);
            const V4 q = sqrt4((d - tol) * (d + tol));
            const V4 nlx = vx * q + vy * tol, nly = vy * q - vx * tol;
            const V4 nhx = vx * q - vy * tol, nhy = vy * q + vx * tol;
            const V4 takeLo = but(all, wedge) | gt(lox * nly - loy * nlx, zero);
            const V4 takeHi = but(all, wedge) | gt(nhx * hiy - nhy * hix, zero);
            const V4 fit = but(onMask, fails);
            const V4 turned = but(fit, near);
            store(s.lox, select(turned & takeLo, nlx, lox));
            store(s.loy, select(turned & takeLo, nly, loy));
            store(s.hix, select(turned & takeHi, nhx, hix));
            store(s.hiy, select(turned & takeHi, nhy, hiy));
            store(s.wedge, wedge | turned);
            store(s.far, select(fit & lt(far, d), d, far));
            store(s.lx, select(fit, px, load(s.lx)));
            store(s.ly, select(fit, py, load(s.ly)));
            // A lane whose point does not fit keeps the last point seen and
            // takes this one from there, alone.
            const int fitting = bits(fit);
            const int failing = bits(fails) & live;
            for (int i = 0; i < kLanes; ++i) {
                if (fitting & (1 << i)) {
                    lanes[i].builder->m_pending = true;
                } else if (failing & (1 << i)) {
                    LevelBuilder& b = *lanes[i].builder;
                    s.toBuilder(i, b);
                    const double x[kLanes] = {x0, x1, x2, x3}, y[kLanes] = {y0, y1, y2, y3};
                    b.add(QPointF(x[i], y[i]));
                    s.fromBuilder(i, b);
                }
            }
        }
    }
};

void LevelBuilder::outlines(const ScreenOutline& base, qreal tolerance, int lanes, const NextPart& next)
{
    LevelLanes::run(base, tolerance, lanes, next);
}
#else
void LevelBuilder::outlines(const ScreenOutline& base, qreal tolerance, int, const NextPart& next)
{
    size_t k = 0;
    std::vector<float>* out = nullptr;
    qint64* pairs = nullptr;
    while (next(k, out, pairs)) {
        LevelBuilder builder(*out, tolerance);
        *pairs = builder.outline(base, k);
        out->shrink_to_fit();
    }
}
#endif
