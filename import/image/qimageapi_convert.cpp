/*
 * Moves pixels between Qt images and OpenCV matrices, picking the route by pixel format in one
 * direction and by matrix type in the other. Greyscale and 32-bit images are wrapped without
 * copying, so such a matrix is valid only while the image's pixel data lives. Mono, indexed,
 * RGB888 and RGBA64 images yield matrices that own their pixels. Unhandled input gives a black
 * matrix one way and a null image the other.
 */
#include "qimageapi.h"

#include <opencv2/imgproc.hpp>

cv::Mat QImageAPI::QImage2cvMat(QImage image)
{
    // constBits(): no detach, so the matrix refers to the caller's pixels.
    uchar* bits = const_cast<uchar*>(image.constBits());
    // Qt pads the rows it allocates to a multiple of four bytes: a greyscale row 5 pixels wide
    // takes 8. Without the stride, later rows would be read from the wrong place.
    const size_t stride = static_cast<size_t>(image.bytesPerLine());
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        return cv::Mat(image.height(), image.width(), CV_8UC1, bits, stride);
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return cv::Mat(image.height(), image.width(), CV_8UC4, bits, stride);
    // pixel() resolves the bit order and the colour table, and the blue byte of the result serves
    // as the grey value.
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: {
        cv::Mat mat(image.height(), image.width(), CV_8UC1);
        for (int y = 0; y < image.height(); ++y) {
            uchar* row = mat.ptr<uchar>(y);
            for (int x = 0; x < image.width(); ++x)
                row[x] = static_cast<uchar>(qBlue(image.pixel(x, y)));
        }
        return mat;
    }
    case QImage::Format_Indexed8: {
        const QVector<QRgb> table = image.colorTable();
        cv::Mat mat(image.height(), image.width(), CV_8UC4);
        for (int y = 0; y < image.height(); ++y) {
            const uchar* src = image.constScanLine(y);
            cv::Vec4b* row = mat.ptr<cv::Vec4b>(y);
            for (int x = 0; x < image.width(); ++x) {
                // An index past the end of the table becomes black instead of reading outside it.
                const QRgb c = src[x] < table.size() ? table.at(src[x]) : 0;
                row[x] = cv::Vec4b(qBlue(c), qGreen(c), qRed(c), 255);
            }
        }
        return mat;
    }
    case QImage::Format_RGB888: {
        const cv::Mat rgb(image.height(), image.width(), CV_8UC3, bits, stride);
        cv::Mat bgr;
        cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
        return bgr;
    }
    case QImage::Format_RGBA64: {
        const cv::Mat rgba(image.height(), image.width(), CV_16UC4, bits, stride);
        cv::Mat bgra;
        cv::cvtColor(rgba, bgra, cv::COLOR_RGBA2BGRA);
        return bgra;
    }
    // A null image also lands here and gives a 0 x 0 matrix, for which empty() is true.
    default:
        return cv::Mat::zeros(image.height(), image.width(), CV_8UC1);
    }
}

QImage QImageAPI::cvMat2QImage(const cv::Mat& mat)
{
    if (mat.empty())
        return QImage();
    const size_t step = mat.step;
    switch (mat.type()) {
    case CV_8UC1: {
        QImage image(mat.cols, mat.rows, QImage::Format_Grayscale8);
        // Copied row by row because the two strides can differ.
        for (int y = 0; y < mat.rows; ++y)
            memcpy(image.scanLine(y), mat.ptr(y), static_cast<size_t>(mat.cols));
        return image;
    }
    case CV_8UC3:
        return QImage(mat.data, mat.cols, mat.rows, static_cast<int>(step), QImage::Format_RGB888)
            .rgbSwapped();
    case CV_8UC4:
        return QImage(mat.data, mat.cols, mat.rows, static_cast<int>(step), QImage::Format_ARGB32)
            .copy();
    case CV_16UC4: {
        cv::Mat rgba;
        cv::cvtColor(mat, rgba, cv::COLOR_BGRA2RGBA);
        // rgba dies at the end of this block, so the image must take its own copy of the pixels.
        return QImage(rgba.data, rgba.cols, rgba.rows, static_cast<int>(rgba.step),
                      QImage::Format_RGBA64)
            .copy();
    }
    default:
        return QImage();
    }
}
