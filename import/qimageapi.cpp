/*
 * Answers each call with a fixed empty result: a null QImage, an empty cv::Mat, a null QString,
 * false or 0. No function reads its arguments, keeps state or calls another, so calls may come in
 * any order and from several threads at once.
 */
#include "qimageapi.h"
// The matrix has no data, so empty() is true for it; the effect modes that test this return a null
// QImage before any OpenCV filter runs.
cv::Mat QImageAPI::QImage2cvMat(QImage) { return {}; }
QImage QImageAPI::cvMat2QImage(const cv::Mat&) { return {}; }
QImage QImageAPI::gray(QImage, int, int, bool, bool) { return {}; }
QImage QImageAPI::black(QImage, bool) { return {}; }
QImage QImageAPI::sketch(QImage, bool, bool) { return {}; }
QImage QImageAPI::woodcut(QImage, int, int, bool) { return {}; }
QImage QImageAPI::manhua(QImage, bool, bool) { return {}; }
QImage QImageAPI::manhua2(QImage, bool, bool) { return {}; }
QImage QImageAPI::grayFor3D(QImage, int, int, bool) { return {}; }
QImage QImageAPI::heibaifanz(QImage, int, int) { return {}; }
QImage QImageAPI::gray(QString, bool) { return {}; }
// greyMat() assigns this result over its input when the format is not Grayscale8, so the caller's
// image becomes null too.
QImage QImageAPI::gray(QImage, bool) { return {}; }
bool QImageAPI::pngHasAlpha(const QString&) { return false; }
// The destination matrix is left as it was, with its old size and contents.
void QImageAPI::safeCvResize(const cv::Mat&, cv::Mat&, double, double) {  }
QImage QImageAPI::handImage(QImage, bool) { return {}; }
QImage QImageAPI::SetBlankImgByDpi(const QImage&, int, int, int, int) { return {}; }
QImage QImageAPI::lightContrastImage(const QImage&, int, int) { return {}; }
// The image comes by non-const reference but is not changed; the result is a separate null image.
QImage QImageAPI::adjustBrightnessContrast(QImage&, int, int) { return {}; }
QImage QImageAPI::InverseColorImage(const QImage&) { return {}; }
QString QImageAPI::imgCheck(QString) { return {}; }
QImage QImageAPI::warnImage(const QImage&, int) { return {}; }
QImage QImageAPI::coolImage(const QImage&, int) { return {}; }
QImage QImageAPI::GrayScaleImage(const QImage&) { return {}; }
QImage QImageAPI::oldImage(const QImage&) { return {}; }
QImage QImageAPI::LaplaceSharpen(const QImage&) { return {}; }
QImage QImageAPI::SobelEdge(const QImage&) { return {}; }
QImage QImageAPI::GreyScale(QImage) { return {}; }
QImage QImageAPI::Binaryzation(const QImage&) { return {}; }
QImage QImageAPI::ContourExtraction(const QImage&) { return {}; }
QImage QImageAPI::Horizontal(const QImage&) { return {}; }
QImage QImageAPI::Vertical(const QImage&) { return {}; }
QImage QImageAPI::Metal(QImage) { return {}; }
QImage QImageAPI::Brightness(int, QImage) { return {}; }
QImage QImageAPI::transparencyImg(int, QImage) { return {}; }
QImage QImageAPI::StaurationImg(const QImage&, int) { return {}; }
QImage QImageAPI::QImageD_RunBEEPSHorizontalVertical(const QImage&, double, double) { return {}; }
int QImageAPI::RgbMax(int, int, int) { return 0; }
int QImageAPI::RgbMin(int, int, int) { return 0; }
// Gives 0 even where the three arguments are all above it, as with 5, 10 and 20.
int QImageAPI::Bound(int, int, int) { return 0; }
