#pragma once

// What the itempaintcache*.cpp parts share: the largest drawing held, the
// threads they draw on, and the devices a held drawing is drawn on.

#include <QImage>
#include <QPaintDevice>
#include <QPoint>
#include <QRectF>
#include <QTransform>
#include <QVector>

#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

#include "objects/itempaintcache.h"

namespace ItemPaintCacheShared {
// Largest cached drawing, device pixels per side: bigger items on screen are
// few and drawn directly, so memory stays small at any zoom.
constexpr int kMaxCacheSide = 256;
// Fractions of a device pixel below this are the same position.
constexpr qreal kSamePixelFraction = 1e-6;
// Helpers at most, the painting thread included.
constexpr int kMaxRasterThreads = 4;

// Draws source at the device transform wt into a fresh image covering
// bounds (item units) on the device. False where that is too large or
// empty. Any thread: reads only its arguments and the owner's drawing code.
bool rasterise(const ItemPaintCache::Owner* owner, const QRectF& bounds, const QTransform& wt, int hints,
               const ItemPaintCache::Source& source, QImage& image, QPoint& origin, QVector<QRect>& runs);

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
inline bool rasterDevice(const QPaintDevice* device)
{
    const int type = device ? device->devType() : 0;
    return type == QInternal::Widget || type == QInternal::Image || type == QInternal::Pixmap;
}
} // namespace ItemPaintCacheShared
