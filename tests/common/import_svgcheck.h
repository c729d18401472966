#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QString>

// Small helpers of the SVG import tests.
namespace ImportSvgCheck {

// A file under tests/data/import/.
QString dataFile(const QString& name);
int subpathCount(const QPainterPath& path);
// "x,y wxh", for failure messages.
QString rectText(const QRectF& r);

} // namespace ImportSvgCheck
