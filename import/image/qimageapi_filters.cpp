/*
 * Photo filters that take a QImage and return a new one, leaving the caller's pixels unchanged.
 * Pure colour changes run through mapPixels, which hands each pixel to a small function. Filters
 * that look at neighbours read from one image and write to another, so results never feed back
 * into their own input. Some build on others: edge detection and the metal effect start from
 * GreyScale, and contour extraction works on the output of Binaryzation. The edge-preserving
 * smoother instead works on one colour channel at a time in floating point.
 */
#include "qimageapi.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

int clampByte(int v)
{
    return std::min(255, std::max(0, v));
}

// Applies f(QRgb) -> QRgb to every pixel of a 32-bit ARGB copy.
template <typename F>
QImage mapPixels(const QImage& image, F f)
{
    // For an image already in ARGB32 this shares the caller's data; the non-const scanLine() below
    // then detaches it before the first write. A null image stays null and the loops do not run.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* px = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            px[x] = f(px[x]);
    }
    return out;
}

} // namespace

// Adds delta to red and green only, so a positive delta shifts the picture towards yellow. qRgb()
// sets alpha to 255, so transparency is dropped.
QImage QImageAPI::warnImage(const QImage& image, int delta)
{
    return mapPixels(image, [delta](QRgb c) {
        return qRgb(clampByte(qRed(c) + delta), clampByte(qGreen(c) + delta), qBlue(c));
    });
}

QImage QImageAPI::coolImage(const QImage& image, int delta)
{
    return mapPixels(image,
                     [delta](QRgb c) { return qRgb(qRed(c), qGreen(c), clampByte(qBlue(c) + delta)); });
}

QImage QImageAPI::GrayScaleImage(const QImage& image)
{
    return mapPixels(image, [](QRgb c) {
        // Plain mean, unlike the weighted GreyScale: (90, 120, 30) gives 80 here and 101 there.
        const int g = (qRed(c) + qGreen(c) + qBlue(c)) / 3;
        return qRgb(g, g, g);
    });
}

QImage QImageAPI::oldImage(const QImage& image)
{
    return mapPixels(image, [](QRgb c) {
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        // The red and green weights add up to more than 1, so bright pixels need the clamp: white
        // becomes (255, 255, 238).
        return qRgb(clampByte(int(0.393 * r + 0.769 * g + 0.189 * b)),
                    clampByte(int(0.349 * r + 0.686 * g + 0.168 * b)),
                    clampByte(int(0.272 * r + 0.534 * g + 0.131 * b)));
    });
}

QImage QImageAPI::LaplaceSharpen(const QImage& image)
{
    // The outer border keeps the source pixels.
    const QImage src = image.convertToFormat(QImage::Format_RGB888);
    // A separate copy, since the kernel must read unsharpened neighbours above and to the left.
    QImage out = src.copy();
    for (int y = 1; y < src.height() - 1; ++y) {
        const uchar* up = src.constScanLine(y - 1);
        const uchar* mid = src.constScanLine(y);
        const uchar* down = src.constScanLine(y + 1);
        uchar* o = out.scanLine(y);
        for (int x = 1; x < src.width() - 1; ++x) {
            for (int ch = 0; ch < 3; ++ch) {
                const int i = x * 3 + ch;
                // An offset of 3 bytes is the same channel one pixel away. The weights sum to 1,
                // so flat areas stay as they are; a value of 100 among four neighbours of 90
                // becomes 500 - 360 = 140.
                const int v = 5 * mid[i] - up[i] - down[i] - mid[i - 3] - mid[i + 3];
                o[i] = static_cast<uchar>(clampByte(v));
            }
        }
    }
    return out;
}

QImage QImageAPI::SobelEdge(const QImage& image)
{
    const QImage grey = GreyScale(image);
    const int w = grey.width();
    const int h = grey.height();
    // Magnitudes are stored first because scaling needs the largest one. Border entries stay 0 and
    // so come out white.
    std::vector<int> mag(size_t(w) * size_t(h), 0);
    int largest = 0;
    auto at = [&grey](int x, int y) { return qRed(grey.pixel(x, y)); };
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const int gx = (at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1))
                           - (at(x - 1, y - 1) + 2 * at(x - 1, y) + at(x - 1, y + 1));
            const int gy = (at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1))
                           - (at(x - 1, y - 1) + 2 * at(x, y - 1) + at(x + 1, y - 1));
            const int m = std::abs(gx) + std::abs(gy);
            mag[size_t(y) * size_t(w) + size_t(x)] = m;
            largest = std::max(largest, m);
        }
    }
    // Edges dark on white; without any gradient the result is all white.
    QImage out(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* o = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int m = mag[size_t(y) * size_t(w) + size_t(x)];
            // With a largest magnitude of 400, a pixel at 100 gives 255 - 63 = 192 and the
            // strongest edge gives 0. The test also avoids dividing by zero on a flat image.
            const int v = largest > 0 ? 255 - int(std::floor(255.0 * m / largest)) : 255;
            o[x * 3] = o[x * 3 + 1] = o[x * 3 + 2] = static_cast<uchar>(v);
        }
    }
    return out;
}

QImage QImageAPI::GreyScale(QImage image)
{
    return mapPixels(image, [](QRgb c) {
        // Integer weights in thousandths; adding 500 rounds to nearest, and white stays exactly
        // 255.
        const int g = (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c) + 500) / 1000;
        return qRgb(g, g, g);
    });
}

QImage QImageAPI::Binaryzation(const QImage& image)
{
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB888);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* px = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uchar* o = out.scanLine(y);
        for (int x = 0; x < src.width(); ++x) {
            // The weights sum to 32 and 4128 is 129 * 32, so a grey of 128 turns black and 129
            // turns white.
            const int g = 11 * qRed(px[x]) + 16 * qGreen(px[x]) + 5 * qBlue(px[x]);
            const uchar v = g < 4128 ? 0 : 255;
            o[x * 3] = o[x * 3 + 1] = o[x * 3 + 2] = v;
        }
    }
    return out;
}

// Hollows out black areas: a black pixel whose eight neighbours are all black turns white, the
// other visited black pixels stay. A solid 3 x 3 block on white keeps its eight outer pixels and
// loses its centre.
QImage QImageAPI::ContourExtraction(const QImage& image)
{
    const QImage bin = Binaryzation(image);
    const int w = bin.width();
    const int h = bin.height();
    QImage out(bin.size(), QImage::Format_RGB888);
    out.fill(Qt::white);
    // Outside the image reads as black.
    auto black = [&bin, w, h](int x, int y) {
        // The bounds tests must come first, as they keep constScanLine() from being called with a
        // row outside the image. One byte is enough because Binaryzation writes the same value to
        // all three channels.
        return x < 0 || y < 0 || x >= w || y >= h || bin.constScanLine(y)[x * 3] == 0;
    };
    for (int y = 1; y < h - 1; ++y) {
        uchar* o = out.scanLine(y);
        for (int x = 1; x < w; ++x) {
            if (!black(x, y))
                continue;
            bool inner = true;
            for (int dy = -1; dy <= 1 && inner; ++dy)
                for (int dx = -1; dx <= 1 && inner; ++dx)
                    if ((dx || dy) && !black(x + dx, y + dy))
                        inner = false;
            const uchar v = inner ? 255 : 0;
            o[x * 3] = o[x * 3 + 1] = o[x * 3 + 2] = v;
        }
    }
    return out;
}

QImage QImageAPI::Horizontal(const QImage& image)
{
    // Both flags are spelled out because Qt's defaults flip top to bottom.
    return image.mirrored(true, false);
}

QImage QImageAPI::Vertical(const QImage& image)
{
    return image.mirrored(false, true);
}

// Blends the picture half and half with a darkened grey version of itself. For an opaque (200,
// 150, 100), darkening gives (100, 50, 0), grey 59, and the mix is about (129, 104, 79).
QImage QImageAPI::Metal(QImage image)
{
    QImage base = image.convertToFormat(QImage::Format_ARGB32);
    const QImage overlay = GreyScale(Brightness(-100, image));
    QPainter painter(&base);
    painter.setOpacity(0.5);
    painter.drawImage(0, 0, overlay);
    // Ends painting explicitly, as the painter would otherwise still be active on base when it is
    // returned.
    painter.end();
    return base;
}

QImage QImageAPI::Brightness(int delta, QImage image)
{
    return mapPixels(image, [delta](QRgb c) {
        return qRgb(clampByte(qRed(c) + delta), clampByte(qGreen(c) + delta),
                    clampByte(qBlue(c) + delta));
    });
}

// Replaces the alpha of every pixel rather than scaling it. ARGB32 is not premultiplied, so the
// colours survive even at alpha 0.
QImage QImageAPI::transparencyImg(int alpha, QImage image)
{
    const int a = clampByte(alpha);
    return mapPixels(image, [a](QRgb c) { return qRgba(qRed(c), qGreen(c), qBlue(c), a); });
}

QImage QImageAPI::StaurationImg(const QImage& image, int percent)
{
    // Puts percent on the same scale as S below, where 128 is full saturation.
    const double inc = percent / 100.0 * 128;
    return mapPixels(image, [inc](QRgb c) {
        int r = qRed(c), g = qGreen(c), b = qBlue(c);
        const int mx = RgbMax(r, g, b);
        const int mn = RgbMin(r, g, b);
        // Grey has no saturation to change, and this exit also keeps d from being 0 for black and
        // white.
        if (mx == mn)
            return qRgb(r, g, b);
        const int L = (mx + mn) / 2;
        const int d = mx + mn < 256 ? mx + mn : 510 - mx - mn;
        const int S = 128 * (mx - mn) / d;
        int k;
        if (inc >= 0) {
            // D is the larger of S and 128 - inc, which limits the gain for pixels that are
            // already saturated. At 50 percent, (200, 150, 100) has L = 150 and S = 60, so D = 64,
            // k = 128 and the result is (250, 150, 50).
            int D = static_cast<int>(inc + S >= 128 ? S : 128 - inc);
            D = std::max(D, 1); // a grey-ish pixel under a large increase
            k = 16384 / D - 128;
        } else {
            // A negative k pulls the channels towards L; at -100 percent k is -128 and all three
            // become L.
            k = static_cast<int>(inc);
        }
        auto adjust = [k, L](int v) { return clampByte(v + ((k * (v - L)) >> 7)); };
        return qRgb(adjust(r), adjust(g), adjust(b));
    });
}

namespace {

// One pass of the bi-exponential smoother over n samples spaced by stride.
void beepsLine(double* v, int n, int stride, double decay, const double* weight,
               std::vector<double>& fwd, std::vector<double>& bwd)
{
    if (n <= 0)
        return;
    auto w = [weight](double diff) {
        // The cap keeps the index inside the 256-entry table, since differences are measured on
        // fractional values.
        const int i = std::min(255, static_cast<int>(std::floor(std::abs(diff))));
        return weight[i];
    };
    // Each output mixes the previous output with the current sample. Similar values get a large k
    // and are smoothed; across an edge k falls towards 0 and the filter restarts from x, which
    // keeps the edge sharp.
    fwd[0] = v[0];
    for (int i = 1; i < n; ++i) {
        const double x = v[size_t(i) * size_t(stride)];
        const double k = w(x - fwd[size_t(i - 1)]);
        fwd[size_t(i)] = k * fwd[size_t(i - 1)] + (1 - k) * x;
    }
    // The backward pass also needs the original samples, so v is not overwritten until both passes
    // are done.
    bwd[size_t(n - 1)] = v[size_t(n - 1) * size_t(stride)];
    for (int i = n - 2; i >= 0; --i) {
        const double x = v[size_t(i) * size_t(stride)];
        const double k = w(x - bwd[size_t(i + 1)]);
        bwd[size_t(i)] = k * bwd[size_t(i + 1)] + (1 - k) * x;
    }
    for (int i = 0; i < n; ++i) {
        double& x = v[size_t(i) * size_t(stride)];
        // Both passes contain the current sample, so part of it is taken out again. Constant input
        // c gives (2c - decay * c) / (2 - decay) = c.
        x = (fwd[size_t(i)] + bwd[size_t(i)] - decay * x) / (2 - decay);
    }
}

} // namespace

QImage QImageAPI::QImageD_RunBEEPSHorizontalVertical(const QImage& image, double decay,
                                                     double sigma)
{
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    const int w = src.width();
    const int h = src.height();
    if (w == 0 || h == 0)
        return src;
    double weight[256];
    // Table of smoothing strength by value difference. A sigma of 0 makes every weight 0, and the
    // colours then pass through unchanged.
    for (int i = 0; i < 256; ++i)
        weight[i] = sigma != 0 ? (1 - decay) * std::exp(-double(i) * i / (2 * sigma * sigma)) : 0;
    // Scratch space for the longer side, shared by the row and column passes.
    std::vector<double> fwd(size_t(std::max(w, h)));
    std::vector<double> bwd(fwd.size());
    std::vector<double> plane(size_t(w) * size_t(h));
    QImage out(w, h, QImage::Format_ARGB32);
    // Sets alpha to 255 for good; the loop below replaces only the colour bits, one channel at a
    // time.
    out.fill(Qt::white);
    for (int ch = 0; ch < 3; ++ch) {
        for (int y = 0; y < h; ++y) {
            const QRgb* px = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            for (int x = 0; x < w; ++x)
                plane[size_t(y) * size_t(w) + size_t(x)] = (px[x] >> (16 - 8 * ch)) & 0xFF;
        }
        // Rows first, then columns over the row results, with stride w stepping down a column.
        // Values stay fractional between the passes and are rounded once, when written to out.
        for (int y = 0; y < h; ++y)
            beepsLine(&plane[size_t(y) * size_t(w)], w, 1, decay, weight, fwd, bwd);
        for (int x = 0; x < w; ++x)
            beepsLine(&plane[size_t(x)], h, w, decay, weight, fwd, bwd);
        for (int y = 0; y < h; ++y) {
            QRgb* px = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const int v = clampByte(int(std::lround(plane[size_t(y) * size_t(w) + size_t(x)])));
                const int shift = 16 - 8 * ch;
                px[x] = (px[x] & ~(0xFFu << shift)) | (QRgb(v) << shift);
            }
        }
    }
    return out;
}

int QImageAPI::RgbMax(int r, int g, int b)
{
    return std::max(r, std::max(g, b));
}

int QImageAPI::RgbMin(int r, int g, int b)
{
    return std::min(r, std::min(g, b));
}

int QImageAPI::Bound(int low, int value, int high)
{
    // The upper limit is tested first, so high wins for a value above it even if low is greater
    // than high.
    return value > high ? high : value > low ? value : low;
}
