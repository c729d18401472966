#include "qimageapi.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace {

// The 8-bit grey matrix of an effect-mode input. The modes expect Grayscale8;
// anything else goes through the grey base first. The image is kept alive by
// the caller while the matrix refers to it.
cv::Mat greyMat(QImage& image)
{
    if (image.isNull())
        return cv::Mat();
    if (image.format() != QImage::Format_Grayscale8)
        image = QImageAPI::gray(image, false);
    return QImageAPI::QImage2cvMat(image);
}

// v * contrast / 100 + light, rounded and clamped to 0..255.
cv::Mat lightContrast(const cv::Mat& grey, int light, int contrast)
{
    cv::Mat out;
    grey.convertTo(out, CV_8U, contrast * 0.01, light);
    return out;
}

void invert(cv::Mat& m)
{
    cv::bitwise_not(m, m);
}

// Jarvis, Judice and Ninke error diffusion in raster order, on floats. Only
// pixels in [x0, x1] x [0, y1] are quantised to 0 or 255; their error (over 48)
// reaches the neighbours inside the image:
//            .  .  X  7  5
//            3  5  7  5  3
//            1  3  5  3  1
void diffuse(cv::Mat& f, int x0, int x1, int y1)
{
    static const int kWeights[3][5] = {{0, 0, 0, 7, 5}, {3, 5, 7, 5, 3}, {1, 3, 5, 3, 1}};
    const int rows = f.rows;
    const int cols = f.cols;
    auto add = [](float& target, double amount) {
        target = static_cast<float>(target + amount);
    };
    for (int y = 0; y <= y1; ++y) {
        float* r0 = f.ptr<float>(y);
        float* r1 = y + 1 < rows ? f.ptr<float>(y + 1) : nullptr;
        float* r2 = y + 2 < rows ? f.ptr<float>(y + 2) : nullptr;
        for (int x = x0; x <= x1; ++x) {
            const float v = r0[x];
            // round(v / 255) with halves away from zero; the float quotient
            // plus one half is exact in double, so truncating it is exact.
            const float t = v / 255.0f;
            const float q = static_cast<float>(
                static_cast<long long>(double(t) + (t >= 0 ? 0.5 : -0.5))) * 255.0f;
            r0[x] = q;
            const double e = double(v) - double(q);
            if (e == 0)
                continue;
            const double e1 = e * 1 / 48.0, e3 = e * 3 / 48.0, e5 = e * 5 / 48.0,
                         e7 = e * 7 / 48.0;
            if (x >= 2 && x + 2 < cols && r2) {
                // Interior: all twelve neighbours exist.
                add(r0[x + 1], e7);
                add(r0[x + 2], e5);
                add(r1[x - 2], e3);
                add(r1[x - 1], e5);
                add(r1[x], e7);
                add(r1[x + 1], e5);
                add(r1[x + 2], e3);
                add(r2[x - 2], e1);
                add(r2[x - 1], e3);
                add(r2[x], e5);
                add(r2[x + 1], e3);
                add(r2[x + 2], e1);
                continue;
            }
            float* const nrows[3] = {r0, r1, r2};
            for (int dy = 0; dy < 3; ++dy) {
                if (!nrows[dy])
                    break;
                for (int dx = -2; dx <= 2; ++dx) {
                    const int w = kWeights[dy][dx + 2];
                    const int nx = x + dx;
                    if (w == 0 || nx < 0 || nx >= cols)
                        continue;
                    add(nrows[dy][nx], e * w / 48.0);
                }
            }
        }
    }
}

void fullDither(cv::Mat& grey)
{
    cv::Mat f;
    grey.convertTo(f, CV_32F);
    diffuse(f, 0, f.cols - 1, f.rows - 1);
    f.convertTo(grey, CV_8U);
}

// The two left and right columns and the two bottom rows take error but keep
// their grey value.
void innerDither(cv::Mat& grey)
{
    if (grey.rows < 3 || grey.cols < 5)
        return;
    cv::Mat f;
    grey.convertTo(f, CV_32F);
    diffuse(f, 2, f.cols - 3, f.rows - 3);
    f.convertTo(grey, CV_8U);
}

// Edge pixels black, all others keep their grey value.
cv::Mat cartoon(const cv::Mat& grey, int blur, double low, double high, int aperture)
{
    cv::Mat blurred;
    cv::Mat edges;
    cv::GaussianBlur(grey, blurred, cv::Size(blur, blur), 0);
    cv::Canny(blurred, edges, low, high, aperture, false);
    cv::Mat out;
    cv::bitwise_and(grey, ~edges, out);
    return out;
}

} // namespace

QImage QImageAPI::gray(QImage image, int light, int contrast, bool invert, bool dither)
{
    const cv::Mat grey = greyMat(image);
    if (grey.empty())
        return QImage();
    cv::Mat out = lightContrast(grey, light, contrast);
    if (invert)
        ::invert(out);
    out.setTo(255, out >= 246);
    if (dither)
        fullDither(out);
    return cvMat2QImage(out);
}

QImage QImageAPI::black(QImage image, bool invert)
{
    const cv::Mat grey = greyMat(image);
    if (grey.empty())
        return QImage();
    cv::Mat out;
    cv::threshold(grey, out, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    if (invert)
        ::invert(out);
    return cvMat2QImage(out);
}

QImage QImageAPI::sketch(QImage image, bool invert, bool dither)
{
    const cv::Mat grey = greyMat(image);
    if (grey.empty())
        return QImage();
    cv::Mat negative;
    cv::addWeighted(grey, -1, grey, 0, 255, negative);
    cv::Mat blurred;
    cv::GaussianBlur(negative, blurred, cv::Size(11, 11), 0);
    // Colour dodge of the blurred negative onto the grey image, from a table
    // of all 256 x 256 (blurred, grey) pairs rather than a division per pixel.
    static const std::vector<uchar> dodge = [] {
        std::vector<uchar> t(256 * 256);
        for (int b = 0; b < 256; ++b)
            for (int g = 0; g < 256; ++g)
                t[size_t(b) * 256 + size_t(g)] =
                    static_cast<uchar>(std::min(255, g + g * b / (256 - b)));
        return t;
    }();
    cv::Mat out(grey.size(), CV_8UC1);
    for (int y = 0; y < grey.rows; ++y) {
        const uchar* g = grey.ptr<uchar>(y);
        const uchar* b = blurred.ptr<uchar>(y);
        uchar* o = out.ptr<uchar>(y);
        for (int x = 0; x < grey.cols; ++x)
            o[x] = dodge[size_t(b[x]) * 256 + g[x]];
    }
    if (dither)
        innerDither(out);
    if (invert)
        ::invert(out);
    return cvMat2QImage(out);
}

QImage QImageAPI::woodcut(QImage image, int, int, bool invert)
{
    const cv::Mat grey = greyMat(image);
    if (grey.empty())
        return QImage();
    cv::Mat blurred;
    cv::GaussianBlur(grey, blurred, cv::Size(3, 3), 0);
    cv::Mat edges;
    cv::Canny(blurred, edges, 30, 100, 3, false);
    cv::Mat out;
    cv::threshold(edges, out, 150, 255, cv::THRESH_BINARY_INV);
    if (invert)
        ::invert(out);
    return cvMat2QImage(out);
}

QImage QImageAPI::manhua(QImage image, bool invert, bool dither)
{
    const cv::Mat grey = greyMat(image);
    if (grey.empty())
        return QImage();
    cv::Mat out = cartoon(grey, 3, 50, 150, 3);
    if (dither)
        innerDither(out);
    if (invert)
        ::invert(out);
    return cvMat2QImage(out);
}

QImage QImageAPI::manhua2(QImage image, bool invert, bool dither)
{
    const cv::Mat grey = greyMat(image);
    if (grey.empty())
        return QImage();
    cv::Mat out = cartoon(grey, 5, 30, 90, 5);
    if (dither)
        innerDither(out);
    if (invert)
        ::invert(out);
    return cvMat2QImage(out);
}

QImage QImageAPI::grayFor3D(QImage image, int light, int contrast, bool invert)
{
    const cv::Mat mat = QImage2cvMat(image);
    if (mat.empty())
        return QImage();
    cv::Mat grey;
    if (mat.channels() == 4)
        cv::cvtColor(mat, grey, cv::COLOR_BGRA2GRAY);
    else if (mat.channels() == 3)
        cv::cvtColor(mat, grey, cv::COLOR_BGR2GRAY);
    else
        grey = mat;
    if (grey.depth() != CV_8U)
        grey.convertTo(grey, CV_8U, 1.0 / 257);
    cv::Mat out = lightContrast(grey, light, contrast);
    if (invert)
        ::invert(out);
    return cvMat2QImage(out);
}

QImage QImageAPI::heibaifanz(QImage image, int light, int contrast)
{
    if (image.isNull())
        return QImage();
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const cv::Mat bgra = QImage2cvMat(argb);
    cv::Mat grey;
    cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
    cv::Mat out = lightContrast(grey, light, contrast);
    ::invert(out);
    return cvMat2QImage(out);
}
