/*
 * Orders polygons from left to right by the mean x of their points.
 */
#include "polygonsort.h"

#include <algorithm>
#include <utility>
#include <vector>

double calculateAverageX(const QPolygonF& polygon)
{
    if (polygon.isEmpty())
        return 0.0;
    double sum = 0.0;
    for (const QPointF& p : polygon)
        sum += p.x();
    return sum / polygon.size();
}

QList<QPolygonF> sortPolygonsByAverageX(const QList<QPolygonF>& polygons)
{
    std::vector<std::pair<double, int>> keyed;
    keyed.reserve(size_t(polygons.size()));
    for (int i = 0; i < polygons.size(); ++i)
        keyed.emplace_back(calculateAverageX(polygons.at(i)), i);
    // Sorts keys with indices, so each mean is computed once and no polygon is moved: means 5, 2,
    // 9 give the order 1, 0, 2.
    std::sort(keyed.begin(), keyed.end(),
              [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first < b.first; });
    QList<QPolygonF> sorted;
    sorted.reserve(polygons.size());
    for (const auto& k : keyed)
        sorted.append(polygons.at(k.second));
    return sorted;
}
