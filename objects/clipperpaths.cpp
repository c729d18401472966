#include "objects/clipperpaths.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <exception>

#include <polyclipping/clipper.hpp>

#include "import/geometry/clipperrange.h"

namespace {

// The coarsest grid the offsets take for paths reaching beyond what Clipper
// takes at the precision asked: one unit of the paths.
constexpr double kCoarsestScale = 1.0;

// The largest size of a coordinate; infinite when one is not finite.
double largestCoordinate(const PathsD& paths)
{
    double largest = 0;
    for (const PathD& p : paths) {
        for (const QPointF& pt : p) {
            if (!std::isfinite(pt.x()) || !std::isfinite(pt.y()))
                return HUGE_VAL;
            largest = std::max({largest, std::fabs(pt.x()), std::fabs(pt.y())});
        }
    }
    return largest;
}

// The scale for paths whose coordinates reach `reach` in size after the
// operation: 10^precision where they fit at it, a coarser one down to
// kCoarsestScale, else 0 (with a log line): they cannot be handed to Clipper.
double scaleFor(double reach, int precision, const char* what)
{
    const double wanted = std::pow(10.0, precision);
    const double scale = ClipperRange::scaleFor(reach, wanted, kCoarsestScale);
    if (scale == 0)
        qWarning().noquote() << what << "left out: the paths reach" << reach << "units";
    else if (scale != wanted)
        qWarning().noquote() << what << "of paths reaching" << reach << "units on a grid of" << 1.0 / scale;
    return scale;
}

ClipperLib::Paths toInt(const PathsD& paths, double scale)
{
    ClipperLib::Paths out;
    out.reserve(paths.size());
    for (const PathD& p : paths) {
        ClipperLib::Path ip;
        ip.reserve(p.size());
        for (const QPointF& pt : p)
            ip.emplace_back(ClipperLib::cInt(std::llround(pt.x() * scale)),
                            ClipperLib::cInt(std::llround(pt.y() * scale)));
        out.push_back(std::move(ip));
    }
    return out;
}

PathsD fromInt(const ClipperLib::Paths& paths, double scale)
{
    const double inv = 1.0 / scale;
    PathsD out;
    out.reserve(paths.size());
    for (const ClipperLib::Path& ip : paths) {
        PathD p;
        p.reserve(ip.size());
        for (const ClipperLib::IntPoint& pt : ip)
            p.emplace_back(double(pt.X) * inv, double(pt.Y) * inv);
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace

namespace ClipperOps {

PathsD InflatePaths(const PathsD& paths, double delta, int precision)
{
    if (paths.empty())
        return {};
    if (delta == 0.0)
        return paths;
    // The offset paths reach delta further than the paths.
    const double scale = scaleFor(largestCoordinate(paths) + std::fabs(delta), precision, "offset");
    if (scale == 0)
        return {};
    const double d = delta * scale;

    // Round joins flattened to an arc tolerance that grows slowly with the
    // offset (in scaled units), as the double-precision interface does by default.
    try {
        ClipperLib::ClipperOffset co(2.0, std::log10(2.0 + std::fabs(d)) * 0.25);
        co.AddPaths(toInt(paths, scale), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths solution;
        co.Execute(solution, d);
        return fromInt(solution, scale);
    } catch (const std::exception& e) {
        // Clipper's own refusals and a failed allocation: no offset.
        qWarning().noquote() << "offset left out:" << e.what();
        return {};
    }
}

PathsD SimplifyPaths(const PathsD& paths, double epsilon, int precision)
{
    const double scale = scaleFor(largestCoordinate(paths), precision, "simplification");
    if (scale == 0)
        return {};
    ClipperLib::Paths ip = toInt(paths, scale);
    ClipperLib::CleanPolygons(ip, epsilon * scale);
    ClipperLib::Paths kept;
    for (ClipperLib::Path& p : ip) {
        if (p.size() >= 3)
            kept.push_back(std::move(p));
    }
    return fromInt(kept, scale);
}

} // namespace ClipperOps
