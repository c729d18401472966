#pragma once

#include <QImage>
#include <QString>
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

// Writes a w x h PNG of black pixels (1 bit a pixel, deflated as it is
// made), so that a picture of a size no test could hold decoded is still
// a file of a few hundred KB. False when it cannot be written.
bool writeBlankPng(const QString& path, int w, int h);

} // namespace ImportImages
