#pragma once

#include <QImage>

#include <vector>

// Grey conversion and black-and-white thresholding. Stateless.
class CBinarization
{
public:
    // Grayscale8, each pixel (11 R + 16 G + 5 B) / 32 in integers.
    static QImage grayScaleImg(QImage& image);
    // 256 counts over the pixels of a grey image (row padding not counted).
    static std::vector<int> Histogram(QImage& grey);
    // Otsu's threshold; 0 for an image of a single grey value.
    static int Otsu(QImage& grey);
    // Grayscale8 of 255 and 0: 255 where grey >= threshold; with -1, 255 where
    // grey > Otsu's threshold. The argument is not changed.
    static QImage process(QImage& image, int threshold);
};
