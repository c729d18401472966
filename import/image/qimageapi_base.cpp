/*
 * Prepares pictures for the effects: it loads or converts an image to a grey base, and offers
 * resizing, trimming, blanking by resolution and simple tone changes. Both ways to a grey base,
 * from a file and from memory, first turn transparent pixels white and then share the steps that
 * limit the size, convert to grey and crop. OpenCV errors and lack of memory on those ways end in
 * a null image, which callers have to check for. The other operations work on QImage rows directly
 * and share no state.
 */
#include "qimageapi.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextCodec>
#include <QtDebug>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <new>

#include "app/services/opencvio.h"
#include "app/services/regularfile.h"

namespace {

// Longest side of an image object's grey base, in pixels.
constexpr int kMaxGreySide = 6000;

// Transparent pixels white, then the colour channels alone.
cv::Mat whiteBehindTransparent(const cv::Mat& bgra)
{
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    // Only an alpha of exactly 0 turns white. Partly transparent pixels keep their full stored
    // colour, without blending.
    for (int y = 0; y < bgra.rows; ++y) {
        const cv::Vec4b* src = bgra.ptr<cv::Vec4b>(y);
        cv::Vec3b* dst = bgr.ptr<cv::Vec3b>(y);
        for (int x = 0; x < bgra.cols; ++x)
            if (src[x][3] == 0)
                dst[x] = cv::Vec3b(255, 255, 255);
    }
    return bgr;
}

// Size limit, grey conversion and the optional crop, shared by the file and
// the in-memory grey base.
QImage greyBase(const cv::Mat& colour, bool crop)
{
    cv::Mat src = colour;
    if (src.rows > kMaxGreySide || src.cols > kMaxGreySide) {
        // The smaller of the two factors keeps both sides within the limit and the proportions
        // intact: 12000 x 3000 gives min(0.5, 2) = 0.5 and so 6000 x 1500.
        const float s = std::min(float(kMaxGreySide) / src.rows, float(kMaxGreySide) / src.cols);
        cv::Mat shrunk;
        QImageAPI::safeCvResize(src, shrunk, s, s);
        src = shrunk;
    }
    cv::Mat grey;
    if (src.channels() == 3)
        cv::cvtColor(src, grey, cv::COLOR_BGR2GRAY);
    else if (src.channels() == 4)
        cv::cvtColor(src, grey, cv::COLOR_BGRA2GRAY);
    else
        grey = src;
    if (crop) {
        // The union of everything darker than white, not only one shape.
        cv::Mat mask;
        // Inverted threshold: values up to 254 become 255 in the mask and only pure white becomes
        // 0, so even the faintest grey counts as content.
        cv::threshold(grey, mask, 254, 255, cv::THRESH_BINARY_INV);
        std::vector<cv::Point> content;
        cv::findNonZero(mask, content);
        // A picture that is white throughout has no content to cut to and keeps its size.
        if (!content.empty()) {
            cv::Rect r = cv::boundingRect(content);
            // The intersection keeps the margin inside the picture. Content starting at x = 2 and
            // 20 wide grows to x = -3 and 30 wide, then is cut to x = 0 and 27 wide.
            r = cv::Rect(r.x - 5, r.y - 5, r.width + 10, r.height + 10)
                & cv::Rect(0, 0, grey.cols, grey.rows);
            // This is a view of the larger matrix, not a copy: its rows keep the old step and need
            // not follow each other in memory.
            grey = grey(r);
        }
    }
    return QImageAPI::cvMat2QImage(grey);
}

} // namespace

QImage QImageAPI::gray(QString path, bool crop)
{
    return gray(path, crop, pngHasAlpha(path));
}

QImage QImageAPI::gray(QString path, bool crop, bool alpha)
{
    const QString why = RegularFile::problem(path);
    if (!why.isEmpty()) {
        qDebug().noquote() << "grey base not read:" << path << why;
        return QImage();
    }
    // The reader is given a byte string, so the name is converted to the locale's encoding first.
    const std::string name = QTextCodec::codecForLocale()->fromUnicode(path).toStdString();
    try {
        cv::Mat colour;
        if (alpha) {
            // Unchanged reading is what keeps the alpha channel. A file that does not give 8-bit
            // pixels with four channels, such as a 16-bit one, is read again as plain colour, and
            // its transparent pixels are then not turned white.
            const cv::Mat all = OpenCvIo::imread(name, cv::IMREAD_UNCHANGED);
            if (!all.empty() && all.type() == CV_8UC4)
                colour = whiteBehindTransparent(all);
            else
                colour = OpenCvIo::imread(name, cv::IMREAD_COLOR);
        } else {
            colour = OpenCvIo::imread(name, cv::IMREAD_COLOR);
        }
        if (colour.empty())
            return QImage();
        return greyBase(colour, crop);
    } catch (const cv::Exception& e) {
        // What a file holds is not ours to trust: no picture, not the end.
        qWarning().noquote() << "grey base of" << path << "failed:" << e.what();
    } catch (const std::bad_alloc&) {
        qWarning().noquote() << "grey base of" << path << "failed: out of memory";
    }
    // Both handlers above end here, so the caller sees a null image and the reason is only in the
    // log.
    return QImage();
}

QImage QImageAPI::gray(QImage image, bool crop)
{
    if (image.format() == QImage::Format_Grayscale8)
        return image;
    if (image.isNull())
        return QImage();
    // Formats without a direct 8-bit BGR(A) matrix go through 32-bit ARGB:
    // indexed and mono images, 16-bit, RGBA8888 (channel order) and the rest.
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888:
        break;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        // A colour table with transparency keeps it, so those pixels turn white.
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB32);
        break;
    default:
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB32);
        break;
    }
    // A conversion without the memory for its result is a null image.
    if (image.isNull())
        return QImage();
    try {
        // The matrix may refer to the rows of the image, so the image has to stay alive and
        // unchanged until the grey base is built.
        const cv::Mat mat = QImage2cvMat(image);
        if (mat.empty())
            return QImage();
        // RGB32 has four bytes a pixel as well, but the fourth is no alpha, hence the question to
        // the image itself. Without this step a transparent pixel of a premultiplied image, stored
        // as 0, would turn black and count as content in the crop.
        if (image.hasAlphaChannel() && mat.channels() == 4)
            return greyBase(whiteBehindTransparent(mat), crop);
        return greyBase(mat, crop);
    } catch (const cv::Exception& e) {
        qWarning().noquote() << "grey base failed:" << e.what();
    } catch (const std::bad_alloc&) {
        qWarning().noquote() << "grey base failed: out of memory";
    }
    return QImage();
}

bool QImageAPI::pngHasAlpha(const QString& path)
{
    // A pipe under the name would hold the open below until a writer comes.
    QFile file(path);
    if (!RegularFile::problem(path).isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qDebug() << "Failed to open file";
        return false;
    }
    const QByteArray magic = file.read(2);
    // Files that do not start like a PNG are answered with false, even if their format can hold
    // alpha.
    if (magic.size() != 2 || uchar(magic[0]) != 0x89 || uchar(magic[1]) != 0x50)
        return false;
    // The colour type byte of the IHDR chunk: 16 bytes in, then 9 further.
    if (!file.seek(16) || !file.seek(16 + 9)) {
        qDebug() << "Failed to seek in file";
        return false;
    }
    const QByteArray type = file.read(1);
    // Colour type 6 is true colour with alpha, which settles the answer without decoding. Other
    // types can still be transparent, through a palette for example, so the whole picture is
    // decoded below to find out.
    if (type.size() == 1 && uchar(type[0]) == 6)
        return true;
    file.close();
    return QImage(path).hasAlphaChannel();
}

void QImageAPI::safeCvResize(const cv::Mat& src, cv::Mat& dst, double fx, double fy)
{
    const int type = src.type();
    // Other matrix types are handed back as an unscaled copy, so a caller must not rely on the new
    // size for them.
    if (src.empty() || (type != CV_8UC1 && type != CV_8UC3 && type != CV_8UC4)) {
        dst = src.clone();
        return;
    }
    // The size is rounded down but stays at least 1, so a thin picture does not vanish.
    const int cols = std::max(1, static_cast<int>(src.cols * fx));
    const int rows = std::max(1, static_cast<int>(src.rows * fy));
    // The step comes from the rounded size, not from the factor, so the samples spread over the
    // whole source: 10 columns at 0.25 give 2 columns, a step of 5 and source columns 0 and 5.
    const float stepX = float(src.cols) / cols;
    const float stepY = float(src.rows) / rows;
    const size_t bpp = src.elemSize();
    // Written to a matrix of its own and assigned at the end, so source and destination may be the
    // same object.
    cv::Mat out(rows, cols, type);
    // The source column for each target column is the same in every row, so it is worked out once.
    // The std::min keeps a rounded-up float product inside the row.
    std::vector<int> sx(static_cast<size_t>(cols));
    for (int j = 0; j < cols; ++j)
        sx[size_t(j)] = std::min(src.cols - 1, static_cast<int>(std::floor(j * stepX)));
    for (int i = 0; i < rows; ++i) {
        const int si = std::min(src.rows - 1, static_cast<int>(std::floor(i * stepY)));
        const uchar* s = src.ptr<uchar>(si);
        uchar* d = out.ptr<uchar>(i);
        for (int j = 0; j < cols; ++j)
            memcpy(d + size_t(j) * bpp, s + size_t(sx[size_t(j)]) * bpp, bpp);
    }
    dst = out;
}

QImage QImageAPI::handImage(QImage image, bool trim)
{
    if (image.isNull())
        return QImage();
    // With trim the last column and the last row are left out of the search, though the margin can
    // still bring them into the result.
    const int t = trim ? 1 : 0;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width() - t;
    const int h = argb.height() - t;
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // The whole 32-bit value is compared, alpha included, so a transparent white pixel
            // counts as content.
            if (row[x] != 0xFFFFFFFFu) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    // Nothing but opaque white was found, so there is nothing to cut to and the result is null.
    if (maxX < 0)
        return QImage();
    // One pixel of margin, kept inside the image.
    const int left = std::max(minX - 1, 0);
    const int top = std::max(minY - 1, 0);
    const int right = std::min(maxX + 1, image.width() - 1);
    const int bottom = std::min(maxY + 1, image.height() - 1);
    // The cut is taken from the original and so keeps its format. Both corner points belong to the
    // rectangle: left 2 and right 5 make it 4 pixels wide.
    return image.copy(QRect(QPoint(left, top), QPoint(right, bottom)));
}

QImage QImageAPI::SetBlankImgByDpi(const QImage& image, int devDpiX, int devDpiY, int userDpiX,
                                   int userDpiY)
{
    QImage src = image;
    // Pixels are copied below as whole bytes, which formats under 8 bits do not allow. Indexed
    // images are converted too, because their bytes are table entries and not colours.
    if (src.depth() < 8 || src.format() == QImage::Format_Indexed8)
        src = src.convertToFormat(QImage::Format_ARGB32);
    QImage result = src.copy();
    result.fill(Qt::white);
    // A resolution that is not positive is no grid at all.
    if (devDpiX <= 0 || devDpiY <= 0 || result.isNull())
        return result;
    // The user resolution is held between 10 and the device's, and the device's wins if it is
    // below 10. The step is therefore at least 1, so no column is listed twice and the loops below
    // come to an end.
    userDpiX = std::min(std::max(userDpiX, 10), devDpiX);
    userDpiY = std::min(std::max(userDpiY, 10), devDpiY);
    const float stepX = float(devDpiX) / userDpiX;
    const float stepY = float(devDpiY) / userDpiY;
    qDebug("img:%d %d devDpiX:%d devDpiY:%d userDpiX:%d userDpiY:%d xBlankNum:%f yBlankNum:%f",
           src.width(), src.height(), devDpiX, devDpiY, userDpiX, userDpiY, double(stepX),
           double(stepY));
    const int bpp = src.depth() / 8;
    std::vector<int> xs;
    for (int k = 0;; ++k) {
        // Each position is computed from the index, so rounding does not add up. Device 300 and
        // user 200 give a step of 1.5 and the columns 0, 1, 3, 4, 6.
        const int x = static_cast<int>(std::floor(k * stepX));
        if (x >= src.width())
            break;
        xs.push_back(x);
    }
    for (int m = 0;; ++m) {
        const int y = static_cast<int>(std::floor(m * stepY));
        if (y >= src.height())
            break;
        const uchar* s = src.constScanLine(y);
        uchar* d = result.scanLine(y);
        for (int x : xs)
            memcpy(d + x * bpp, s + x * bpp, size_t(bpp));
    }
    return result;
}

QImage QImageAPI::lightContrastImage(const QImage& image, int percent, int level)
{
    if (image.isNull())
        return QImage();
    uchar table[256];
    for (int c = 0; c < 256; ++c) {
        // With percent 100 and level 150 a value stays as it is. With percent 150 and level 150,
        // 200 becomes 300 and is clamped to 255.
        const float v = static_cast<float>(c * percent * 0.01 - 150 + level);
        table[c] = static_cast<uchar>(std::clamp(static_cast<int>(v), 0, 255));
    }
    // Grey images stay in their one-byte format, while others come back as ARGB32.
    const bool grey = image.format() == QImage::Format_Grayscale8;
    QImage out = grey ? image.copy() : image.convertToFormat(QImage::Format_ARGB32);
    // Event handlers can run between two rows. The loop works only on its own image and the
    // finished table, so a change to the caller's image does not reach it.
    QCoreApplication* app = QCoreApplication::instance();
    for (int y = 0; y < out.height(); ++y) {
        uchar* row = out.scanLine(y);
        if (grey) {
            for (int x = 0; x < out.width(); ++x)
                row[x] = table[row[x]];
        } else {
            QRgb* px = reinterpret_cast<QRgb*>(row);
            for (int x = 0; x < out.width(); ++x)
                px[x] = qRgb(table[qRed(px[x])], table[qGreen(px[x])], table[qBlue(px[x])]);
        }
        // Long conversions keep the user interface responsive.
        if (app)
            QCoreApplication::processEvents();
    }
    return out;
}

QImage QImageAPI::adjustBrightnessContrast(QImage& image, int brightness, int contrast)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* px = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Contrast scales first, brightness is added after, and only the sum is clamped: 200
            // with contrast 50 and brightness -20 gives 300, then 280, then 255. Contrast 0 and
            // brightness 0 leave the colour alone.
            auto f = [&](int c) { return std::clamp(c * (contrast + 100) / 100 + brightness, 0, 255); };
            px[x] = qRgb(f(qRed(px[x])), f(qGreen(px[x])), f(qBlue(px[x])));
        }
    }
    return out;
}

QImage QImageAPI::InverseColorImage(const QImage& image)
{
    // A grey image is inverted byte by byte and keeps its format, without a detour through 32
    // bits.
    if (image.format() == QImage::Format_Grayscale8) {
        QImage out = image.copy();
        for (int y = 0; y < out.height(); ++y) {
            uchar* row = out.scanLine(y);
            for (int x = 0; x < out.width(); ++x)
                row[x] = static_cast<uchar>(255 - row[x]);
        }
        return out;
    }
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* px = reinterpret_cast<QRgb*>(out.scanLine(y));
        // qRgb() sets the alpha to 255, so the result is opaque: a fully transparent pixel stored
        // as 0 comes out as solid white.
        for (int x = 0; x < out.width(); ++x)
            px[x] = qRgb(255 - qRed(px[x]), 255 - qGreen(px[x]), 255 - qBlue(px[x]));
    }
    return out;
}

QString QImageAPI::imgCheck(QString)
{
    return QString();
}
