#pragma once

#include <QImage>
#include <QVector>

// Small Grayscale8 fixtures for the image tests.
namespace ImportImages {

// w x h, every pixel v.
QImage uniformGrey(int w, int h, int v);
// Rows of values, top to bottom.
QImage greyFromRows(const QVector<QVector<int>>& rows);
QVector<QVector<int>> rowsOf(const QImage& grey);
// Number of pixels equal to v.
int countValue(const QImage& grey, int v);

} // namespace ImportImages
