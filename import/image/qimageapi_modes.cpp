#include "qimageapi.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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

// A new Grayscale8 image of the given size and a matrix over its rows: the
// modes write their last step straight into the image they return.
cv::Mat greyTarget(const cv::Size& size, QImage& image)
{
    image = QImage(size.width, size.height, QImage::Format_Grayscale8);
    return cv::Mat(size.height, size.width, CV_8UC1, image.bits(), size_t(image.bytesPerLine()));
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

// round(v / 255) * 255 with halves away from zero, in single precision; the
// float quotient plus one half is exact in double, so truncating it is exact.
float quantise(float v)
{
    const float t = v / 255.0f;
    return static_cast<float>(static_cast<long long>(double(t) + (t >= 0 ? 0.5 : -0.5))) * 255.0f;
}

// Where quantise() steps, as float inputs: v / 255 rounds to at least 0.5
// from fromHalf on, to at least 1.5 from fromOneAndHalf on, and to at most
// -0.5 up to belowMinusHalf. Found by walking the floats next to 127.5, 382.5
// and -127.5, since the rounded quotient need not step exactly there.
struct QuantSteps
{
    float fromHalf;
    float fromOneAndHalf;
    float belowMinusHalf;
};

float firstFloatAtLeast(float guess, float level)
{
    float v = guess;
    while (v / 255.0f >= level)
        v = std::nextafter(v, -INFINITY);
    while (!(v / 255.0f >= level))
        v = std::nextafter(v, INFINITY);
    return v;
}

const QuantSteps kQuant = [] {
    QuantSteps s;
    s.fromHalf = firstFloatAtLeast(127.5f, 0.5f);
    s.fromOneAndHalf = firstFloatAtLeast(382.5f, 1.5f);
    // Largest v with v / 255 <= -0.5: just below the first one above it.
    float v = -127.5f;
    while (v / 255.0f <= -0.5f)
        v = std::nextafter(v, INFINITY);
    while (!(v / 255.0f <= -0.5f))
        v = std::nextafter(v, -INFINITY);
    s.belowMinusHalf = v;
    return s;
}();

// Jarvis, Judice and Ninke error diffusion in raster order, on floats, in
// place on an 8-bit matrix. Only pixels in [x0, x1] x [0, y1] are quantised
// to 0 or 255; their error (over 48) reaches the neighbours inside the image:
//            .  .  X  7  5
//            3  5  7  5  3
//            1  3  5  3  1
// The error is spread in double precision onto single-precision values.
// Error reaches two rows down at most, so three float rows hold every value
// still changing; a row goes back to 8 bits (rounded, clamped) once done.
void diffuse(cv::Mat& grey, int x0, int x1, int y1)
{
    static const int kWeights[3][5] = {{0, 0, 0, 7, 5}, {3, 5, 7, 5, 3}, {1, 3, 5, 3, 1}};
    // Rows in flight at once, each kLag pixels behind the one above: every
    // pixel still takes its error from the rows above, then from its own row,
    // in raster order (the row above stops reaching it kLag - 3 steps before
    // its own row starts), but the rows' dependency chains overlap.
    constexpr int kRowsInFlight = 4;
    constexpr int kLag = 5;
    constexpr int kRing = kRowsInFlight + 2;
    const int rows = grey.rows;
    const int cols = grey.cols;
    std::vector<float> ring(size_t(cols) * kRing);
    auto slot = [&](int y) { return ring.data() + size_t(y % kRing) * size_t(cols); };
    auto load = [&](int y) {
        const uchar* src = grey.ptr<uchar>(y);
        float* dst = slot(y);
        for (int x = 0; x < cols; ++x)
            dst[x] = float(src[x]);
    };
    auto store = [&](int y) {
        cv::Mat row(1, cols, CV_8UC1, grey.ptr<uchar>(y));
        cv::Mat(1, cols, CV_32FC1, slot(y)).convertTo(row, CV_8U);
    };
    auto add = [](float& target, double amount) { target = static_cast<float>(target + amount); };
    auto pixel = [&](int x, float* r0, float* r1, float* r2) {
        const float v = r0[x];
        // Values between the thresholds quantise to 0 or 255 without the
        // division; the rest (far outside 0..255) take the general rule.
        const float q = v > kQuant.belowMinusHalf && v < kQuant.fromOneAndHalf
                            ? (v >= kQuant.fromHalf ? 255.0f : 0.0f)
                            : quantise(v);
        r0[x] = q;
        const double e = double(v) - double(q);
        if (e == 0)
            return;
        if (x >= 2 && x + 2 < cols && r2) {
            // Interior: all twelve neighbours exist.
            float* const n1 = r1 + x - 2;
            float* const n2 = r2 + x - 2;
#if defined(__SSE2__)
            // The same operations two lanes at a time: each lane is
            // rounded exactly as the scalar code below rounds it.
            const __m128d ev = _mm_set1_pd(e);
            const __m128d d48 = _mm_set1_pd(48.0);
            const __m128d w13 = _mm_div_pd(_mm_mul_pd(ev, _mm_set_pd(3.0, 1.0)), d48);
            const __m128d w57 = _mm_div_pd(_mm_mul_pd(ev, _mm_set_pd(7.0, 5.0)), d48);
            // Lanes are (low, high): w13 = (e1, e3), w57 = (e5, e7).
            const __m128d w75 = _mm_shuffle_pd(w57, w57, 1);   // e7, e5
            const __m128d w35 = _mm_shuffle_pd(w13, w57, 1);   // e3, e5
            // Same row: x + 1 gets 7, x + 2 gets 5.
            const __m128 s0 = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(r0 + x + 1)));
            _mm_store_sd(reinterpret_cast<double*>(r0 + x + 1),
                         _mm_castps_pd(_mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(s0), w75))));
            // Next row: 3 5 7 5 | 3.
            const __m128 a = _mm_loadu_ps(n1);
            const __m128 lo = _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(a), w35));
            const __m128 hi = _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(a, a)), w75));
            _mm_storeu_ps(n1, _mm_movelh_ps(lo, hi));
            add(n1[4], _mm_cvtsd_f64(_mm_unpackhi_pd(w13, w13)));
            // Row after: 1 3 5 3 | 1.
            const __m128 b = _mm_loadu_ps(n2);
            const __m128 lo2 = _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(b), w13));
            const __m128d w53 = _mm_shuffle_pd(w57, w13, 2);   // e5, e3
            const __m128 hi2 = _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(b, b)), w53));
            _mm_storeu_ps(n2, _mm_movelh_ps(lo2, hi2));
            add(n2[4], _mm_cvtsd_f64(w13));
#else
            const double e1 = e * 1 / 48.0, e3 = e * 3 / 48.0, e5 = e * 5 / 48.0,
                         e7 = e * 7 / 48.0;
            add(r0[x + 1], e7);
            add(r0[x + 2], e5);
            add(n1[0], e3);
            add(n1[1], e5);
            add(n1[2], e7);
            add(n1[3], e5);
            add(n1[4], e3);
            add(n2[0], e1);
            add(n2[1], e3);
            add(n2[2], e5);
            add(n2[3], e3);
            add(n2[4], e1);
#endif
            return;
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
    };

    for (int y = 0; y < std::min(rows, kRing); ++y)
        load(y);
    int y = 0;
    while (y <= y1) {
        const int count = std::min(kRowsInFlight, y1 - y + 1);
        float* r[kRowsInFlight + 2];
        for (int k = 0; k < count + 2; ++k)
            r[k] = y + k < rows ? slot(y + k) : nullptr;
        const int lastStep = x1 + kLag * (count - 1);
        for (int step = x0; step <= lastStep; ++step) {
            for (int k = 0; k < count; ++k) {
                const int x = step - kLag * k;
                if (x >= x0 && x <= x1)
                    pixel(x, r[k], r[k + 1], r[k + 2]);
            }
        }
        for (int k = 0; k < count; ++k) {
            store(y + k);
            if (y + k + kRing < rows)
                load(y + k + kRing);
        }
        y += count;
    }
    // Rows below the quantised ones took error only.
    for (; y < rows; ++y)
        store(y);
}

void fullDither(cv::Mat& grey)
{
    diffuse(grey, 0, grey.cols - 1, grey.rows - 1);
}

// The two left and right columns and the two bottom rows take error but keep
// their grey value.
void innerDither(cv::Mat& grey)
{
    if (grey.rows < 3 || grey.cols < 5)
        return;
    diffuse(grey, 2, grey.cols - 3, grey.rows - 3);
}

// Edge pixels black, all others keep their grey value, into out (whose rows
// hold the blurred picture until then).
void cartoon(const cv::Mat& grey, cv::Mat& out, int blur, double low, double high, int aperture)
{
    cv::Mat edges;
    cv::GaussianBlur(grey, out, cv::Size(blur, blur), 0);
    cv::Canny(out, edges, low, high, aperture, false);
    for (int y = 0; y < grey.rows; ++y) {
        const uchar* g = grey.ptr<uchar>(y);
        const uchar* e = edges.ptr<uchar>(y);
        uchar* o = out.ptr<uchar>(y);
        for (int x = 0; x < grey.cols; ++x)
            o[x] = uchar(g[x] & ~e[x]);
    }
}

} // namespace

QImage QImageAPI::gray(QImage image, int light, int contrast, bool invert, bool dither)
{
    const cv::Mat grey = greyMat(image);
    if (grey.empty())
        return QImage();
    QImage result;
    cv::Mat out = greyTarget(grey.size(), result);
    // v * contrast / 100 + light, rounded and clamped to 0..255.
    grey.convertTo(out, CV_8U, contrast * 0.01, light);
    // Inversion and the raise of 246 and above to white in one table.
    uchar table[256];
    for (int v = 0; v < 256; ++v) {
        const int w = invert ? 255 - v : v;
        table[v] = uchar(w >= 246 ? 255 : w);
    }
    for (int y = 0; y < out.rows; ++y) {
        uchar* row = out.ptr<uchar>(y);
        for (int x = 0; x < out.cols; ++x)
            row[x] = table[row[x]];
    }
    if (dither)
        fullDither(out);
    return result;
}

QImage QImageAPI::black(QImage image, bool invert)
{
    const cv::Mat grey = greyMat(image);
    if (grey.empty())
        return QImage();
    QImage result;
    cv::Mat out = greyTarget(grey.size(), result);
    cv::threshold(grey, out, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    if (invert)
        ::invert(out);
    return result;
}

QImage QImageAPI::sketch(QImage image, bool invert, bool dither)
{
    const cv::Mat grey = greyMat(image);
    if (grey.empty())
        return QImage();
    // The negative 255 - g (exact in 8 bits) lives in the result's rows
    // until the dodge overwrites it.
    QImage result;
    cv::Mat out = greyTarget(grey.size(), result);
    cv::bitwise_not(grey, out);
    cv::Mat blurred;
    cv::GaussianBlur(out, blurred, cv::Size(11, 11), 0);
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
    for (int y = 0; y < grey.rows; ++y) {
        const uchar* g = grey.ptr<uchar>(y);
        const uchar* b = blurred.ptr<uchar>(y);
        uchar* o = out.ptr<uchar>(y);
        for (int x = 0; x < grey.cols; ++x)
            o[x] = dodge[size_t(b[x]) * 256 + g[x]];
    }
    blurred.release();
    if (dither)
        innerDither(out);
    if (invert)
        ::invert(out);
    return result;
}

QImage QImageAPI::woodcut(QImage image, int, int, bool invert)
{
    const cv::Mat grey = greyMat(image);
    if (grey.empty())
        return QImage();
    // The blurred picture lives in the result's rows until the threshold.
    QImage result;
    cv::Mat out = greyTarget(grey.size(), result);
    cv::GaussianBlur(grey, out, cv::Size(3, 3), 0);
    cv::Mat edges;
    cv::Canny(out, edges, 30, 100, 3, false);
    cv::threshold(edges, out, 150, 255, cv::THRESH_BINARY_INV);
    if (invert)
        ::invert(out);
    return result;
}

QImage QImageAPI::manhua(QImage image, bool invert, bool dither)
{
    const cv::Mat grey = greyMat(image);
    if (grey.empty())
        return QImage();
    QImage result;
    cv::Mat out = greyTarget(grey.size(), result);
    cartoon(grey, out, 3, 50, 150, 3);
    if (dither)
        innerDither(out);
    if (invert)
        ::invert(out);
    return result;
}

QImage QImageAPI::manhua2(QImage image, bool invert, bool dither)
{
    const cv::Mat grey = greyMat(image);
    if (grey.empty())
        return QImage();
    QImage result;
    cv::Mat out = greyTarget(grey.size(), result);
    cartoon(grey, out, 5, 30, 90, 5);
    if (dither)
        innerDither(out);
    if (invert)
        ::invert(out);
    return result;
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
