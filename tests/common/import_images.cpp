/*
 * Converts between Grayscale8 pictures and nested lists of numbers, so that a test can state its
 * input and expected pixels as rows. greyFromRows() and rowsOf() undo each other for rows of equal
 * length with values 0 to 255.
 */
#include "import_images.h"

#include "bench/benchpictures.h"

namespace ImportImages {

QImage uniformGrey(int w, int h, int v)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(QColor(v, v, v));
    return image;
}

QImage greyFromRows(const QVector<QVector<int>>& rows)
{
    // The first row sets the width, so no later row may be longer. An empty list gives a null
    // image without touching first().
    QImage image(rows.isEmpty() ? 0 : rows.first().size(), rows.size(), QImage::Format_Grayscale8);
    // Goes through scanLine() for each row because QImage pads rows to four bytes.
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            image.scanLine(y)[x] = static_cast<uchar>(rows[y][x]);
    return image;
}

QVector<QVector<int>> rowsOf(const QImage& grey)
{
    QVector<QVector<int>> rows;
    for (int y = 0; y < grey.height(); ++y) {
        QVector<int> row;
        for (int x = 0; x < grey.width(); ++x)
            row << grey.constScanLine(y)[x];
        rows << row;
    }
    return rows;
}

int countValue(const QImage& grey, int v)
{
    int n = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            n += grey.constScanLine(y)[x] == v;
    return n;
}

bool writeBlankPng(const QString& path, int w, int h)
{
    return BenchPictures::writePng(path, w, h, BenchPictures::PngGrey, 1, h);
}

} // namespace ImportImages
