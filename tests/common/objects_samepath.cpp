/*
 * Exact comparison of painter paths, one path or a whole list at a time; the list form calls the
 * path form on each pair and stops at the first difference.
 */
#include "objects_samepath.h"

#include <cstring>

bool sameElements(const QPainterPath& a, const QPainterPath& b)
{
    if (a.elementCount() != b.elementCount() || a.fillRule() != b.fillRule())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element ea = a.elementAt(i);
        const QPainterPath::Element eb = b.elementAt(i);
        // memcmp on the coordinates tells 0.0 from -0.0, which == would call equal, and accepts
        // two NaNs with the same bits.
        if (ea.type != eb.type || std::memcmp(&ea.x, &eb.x, sizeof ea.x) != 0
            || std::memcmp(&ea.y, &eb.y, sizeof ea.y) != 0)
            return false;
    }
    return true;
}

bool sameElements(const QList<QPainterPath>& a, const QList<QPainterPath>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!sameElements(a.at(i), b.at(i)))
            return false;
    }
    return true;
}
