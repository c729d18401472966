/*
 * Locates SVG test data and puts paths and rectangles into forms that are easy to compare or
 * print.
 */
#include "import_svgcheck.h"

#include "common/testpaths.h"

namespace ImportSvgCheck {

QString dataFile(const QString& name)
{
    return QString(BEAMDESK_TEST_DATA) + "/import/" + name;
}

int subpathCount(const QPainterPath& path)
{
    // Each subpath starts with one move element: two rectangles give 2, an empty path 0.
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        n += path.elementAt(i).isMoveTo();
    return n;
}

QString rectText(const QRectF& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace ImportSvgCheck
