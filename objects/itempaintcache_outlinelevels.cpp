#include "objects/itempaintcache.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/services/cpucores.h"
#include "import/geometry/screenoutline.h"
#include "objects/itempaintcache_p.h"
#include "objects/levelbuilder.h"

// A large outline's screen copies: which band of zooms each stands for,
// made from the outline, its float copy or a finer copy held, sampled first
// to see whether it is worth holding, and the next finer one made ahead.

namespace {
using ItemPaintCacheShared::kMaxRasterThreads;
using ItemPaintCacheShared::shareOut;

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

bool s_levelsEnabled = true;
} // namespace

void OutlineScreenCache::setLevelsEnabled(bool on)
{
    s_levelsEnabled = on;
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
