#pragma once

#include <QHash>
#include <QPoint>

// Qt 5 has no hash for QPoint; the image scans keep the pixels they handed
// out in a QSet<QPoint>.
inline uint qHash(const QPoint& p, uint seed = 0) noexcept
{
    return qHash((quint64(quint32(p.x())) << 32) | quint32(p.y()), seed);
}
