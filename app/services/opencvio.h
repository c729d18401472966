#pragma once

#include <QString>

#include <string>

#include <opencv2/core.hpp>

class CaptureDevice;

// Picture files and cameras through OpenCV, from the module that holds its
// image-file and video-capture parts, loaded on first use from beside the
// program. Without the module a read gives an empty matrix, a write false and
// no camera opens (each says so once in the log).
namespace OpenCvIo {

// cv::imread: empty when the file cannot be read (OpenCV's exceptions too),
// and at once when the name is no regular file (a pipe would never end).
cv::Mat imread(const std::string& name, int flags);
// cv::imwrite; OpenCV's exception text goes to error.
bool imwrite(const std::string& name, const cv::Mat& image, QString* error = nullptr);
// A camera through OpenCV's video capture (camera/videocapturedevice.h),
// owned by the caller; null without the module.
CaptureDevice* newVideoCapture();

} // namespace OpenCvIo
