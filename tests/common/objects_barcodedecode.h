#pragma once

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QString>

// Test helpers that read drawn bar codes back with a real decoder.
namespace BarcodeDecode {

// Decodes the first bar code found in the image (any format); an empty
// string when nothing is found. format receives the decoder's format name.
QString decode(const QImage& image, QString* format = nullptr);

// Paints the paths (even-odd, black on white) into an image whose longer
// side is about longSide pixels, with a white quiet zone of margin pixels.
QImage renderPaths(const QList<QPainterPath>& paths, int longSide = 800, int margin = 40,
                   bool invert = false);

} // namespace BarcodeDecode
