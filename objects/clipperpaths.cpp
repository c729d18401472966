#include "objects/clipperpaths.h"

#include <cmath>

#include <polyclipping/clipper.hpp>

namespace {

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
    const double scale = std::pow(10.0, precision);
    const double d = delta * scale;
    if (paths.empty())
        return {};
    if (d == 0.0)
        return paths;

    // Round joins flattened to an arc tolerance that grows slowly with the
    // offset (in scaled units), as the double-precision interface does by default.
    ClipperLib::ClipperOffset co(2.0, std::log10(2.0 + std::fabs(d)) * 0.25);
    co.AddPaths(toInt(paths, scale), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    co.Execute(solution, d);
    return fromInt(solution, scale);
}

PathsD SimplifyPaths(const PathsD& paths, double epsilon, int precision)
{
    const double scale = std::pow(10.0, precision);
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
