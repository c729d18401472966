/*
 * Reduces an image to 8-bit grey and then to pure black and white at a given or computed level.
 * The computed level comes from a histogram of the grey values: the split that separates the dark
 * and the light pixels best is chosen. The functions share no state and hand back new images.
 */
#include "cbinarization.h"

QImage CBinarization::grayScaleImg(QImage& image)
{
    if (image.isNull())
        return QImage();
    // One 32-bit format lets the rows be read as QRgb whatever the source was. qGray() ignores
    // alpha, so a transparent pixel counts with its stored colour.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QImage grey(argb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* dst = grey.scanLine(y);
        for (int x = 0; x < argb.width(); ++x)
            dst[x] = static_cast<uchar>(qGray(src[x]));
    }
    return grey;
}

std::vector<int> CBinarization::Histogram(QImage& grey)
{
    std::vector<int> counts(256, 0);
    QImage g = grey.format() == QImage::Format_Grayscale8 ? grey : grayScaleImg(grey);
    // Row by row: the filler bytes at the end of each row are not pixels.
    for (int y = 0; y < g.height(); ++y) {
        const uchar* row = g.constScanLine(y);
        for (int x = 0; x < g.width(); ++x)
            ++counts[row[x]];
    }
    return counts;
}

int CBinarization::Otsu(QImage& grey)
{
    const std::vector<int> counts = Histogram(grey);
    double total = 0;
    double sum = 0;
    for (int i = 0; i < 256; ++i) {
        total += counts[i];
        sum += double(i) * counts[i];
    }
    double wB = 0;
    double sumB = 0;
    double best = 0;
    int threshold = 0;
    for (int t = 0; t < 256; ++t) {
        wB += counts[t];
        // No dark pixels yet, so their mean would divide by zero.
        if (wB == 0)
            continue;
        const double wF = total - wB;
        // From here on each pixel is dark and the light class stays empty. An image of one grey
        // value ends here with threshold 0.
        if (wF == 0)
            break;
        sumB += double(t) * counts[t];
        const double mB = sumB / wB;
        const double mF = (sum - sumB) / wF;
        const double between = wB * wF * (mB - mF) * (mB - mF);
        // Strictly greater: the first maximum wins.
        if (between > best) {
            best = between;
            threshold = t;
        }
    }
    return threshold;
}

QImage CBinarization::process(QImage& image, int threshold)
{
    QImage grey = grayScaleImg(image);
    if (grey.isNull())
        return grey;
    // With Otsu's level the level itself belongs to the dark class.
    const bool otsu = threshold == -1;
    // The comparison below is ">=", hence the + 1. With equal numbers of pixels at 10 and 200 Otsu
    // returns 10, the level is 11, and 10 turns black while 200 turns white.
    const int level = otsu ? Otsu(grey) + 1 : threshold;
    for (int y = 0; y < grey.height(); ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            row[x] = row[x] >= level ? 255 : 0;
    }
    return grey;
}
