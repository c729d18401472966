#pragma once

#include <QImage>
#include <QString>

#include <opencv2/core.hpp>

// Bitmap effects of image and bar-code objects, on OpenCV. Stateless: every
// operation takes its image by value or const reference and returns a new one.
// Grey images are QImage::Format_Grayscale8 (0 black, 255 white).
class QImageAPI
{
public:
    // --- conversions ---------------------------------------------------------
    // Grayscale8 and the 32-bit formats refer to the image's rows (valid while
    // the caller's image lives unchanged); the other formats are copied.
    static cv::Mat QImage2cvMat(QImage image);
    static QImage cvMat2QImage(const cv::Mat& mat);

    // --- effect modes (ImageFinalMode 1..6), grey in, grey out -------------------
    static QImage gray(QImage image, int light, int contrast, bool invert, bool dither);
    static QImage black(QImage image, bool invert);
    static QImage sketch(QImage image, bool invert, bool dither);
    // The two integers do not affect the result.
    static QImage woodcut(QImage image, int light, int contrast, bool invert);
    static QImage manhua(QImage image, bool invert, bool dither);
    static QImage manhua2(QImage image, bool invert, bool dither);
    static QImage grayFor3D(QImage image, int light, int contrast, bool invert);
    static QImage heibaifanz(QImage image, int light, int contrast);

    // --- grey base and utilities ------------------------------------------------
    // Grey base of an image object: transparent pixels white, at most 6000
    // pixels a side, optionally cut to the non-white content plus 5 pixels.
    // Null when the file cannot be read; never throws. A name that is no
    // regular file is not opened.
    static QImage gray(QString path, bool crop);
    // The same for a file whose alpha channel is known (pngHasAlpha's answer).
    static QImage gray(QString path, bool crop, bool alpha);
    static QImage gray(QImage image, bool crop);
    static bool pngHasAlpha(const QString& path);
    // Nearest-neighbour resize of 8-bit 1-, 3- and 4-channel matrices.
    static void safeCvResize(const cv::Mat& src, cv::Mat& dst, double fx, double fy);
    // Cut to the pixels that are not opaque white, plus one pixel around.
    static QImage handImage(QImage image, bool trim);
    // Only the pixels on the grid of the user resolution keep their value; the
    // rest turn white.
    static QImage SetBlankImgByDpi(const QImage& image, int devDpiX, int devDpiY, int userDpiX,
                                   int userDpiY);
    // c -> c * percent / 100 - 150 + level, clamped, opaque.
    static QImage lightContrastImage(const QImage& image, int percent, int level);
    static QImage adjustBrightnessContrast(QImage& image, int brightness, int contrast);
    static QImage InverseColorImage(const QImage& image);
    // Always an empty string.
    static QString imgCheck(QString path);

    // --- further colour filters ---------------------------------------------------
    static QImage warnImage(const QImage& image, int delta);
    static QImage coolImage(const QImage& image, int delta);
    static QImage GrayScaleImage(const QImage& image);
    static QImage oldImage(const QImage& image);
    static QImage LaplaceSharpen(const QImage& image);
    static QImage SobelEdge(const QImage& image);
    static QImage GreyScale(QImage image);
    static QImage Binaryzation(const QImage& image);
    static QImage ContourExtraction(const QImage& image);
    static QImage Horizontal(const QImage& image);
    static QImage Vertical(const QImage& image);
    static QImage Metal(QImage image);
    static QImage Brightness(int delta, QImage image);
    static QImage transparencyImg(int alpha, QImage image);
    static QImage StaurationImg(const QImage& image, int percent);
    static QImage QImageD_RunBEEPSHorizontalVertical(const QImage& image, double decay,
                                                      double sigma);
    static int RgbMax(int r, int g, int b);
    static int RgbMin(int r, int g, int b);
    static int Bound(int low, int value, int high);
};
