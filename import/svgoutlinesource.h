#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Prepares an SVG document for outline capture: every shape is restyled to be
// visible and stroked without fill, so that each shape draws exactly one
// outline whatever its own style (hidden and fill-only shapes included). Also
// reads the drawing's size from the root's width, height and viewBox.
class SvgOutlineSource
{
public:
    // False when the document does not parse as XML or its root is not <svg>.
    // size is in px at dpi (user units are px; 0 where the root gives none);
    // viewBox is null when the root has no usable one.
    static bool prepare(const QByteArray& svg, float dpi, QByteArray& outlines, QSizeF& size,
                        QRectF& viewBox);

    // A length such as "100mm", "2in", "30" or "50%" in px at dpi; percentages
    // are of the reference length. False when it does not read as a length.
    static bool parseLength(const QString& text, float dpi, double reference, double& px);
};
