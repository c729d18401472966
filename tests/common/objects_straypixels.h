#pragma once

#include <QImage>
#include <QRgb>

// Whether every inked pixel of a (one that is not blank) has an inked pixel
// of b at most reach pixels away; the count of those that have not.
int strayPixels(const QImage& a, const QImage& b, int reach, QRgb blank);
