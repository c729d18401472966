// libFuzzer target: the camera calibration file reader on arbitrary file
// bytes. Findings besides crashes: a file taken whose values a calibration
// cannot have (a number off its range, a point or matrix element that is no
// finite number, matrices of another shape).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>

#include <opencv2/core.hpp>

#include "camera/calibrationfile.h"

namespace {

bool finite(const std::vector<cv::Point2f>& points)
{
    for (const cv::Point2f& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    // The reader refuses far larger files itself; these it must read.
    if (size > 300 * 1024)
        return 0;
    const QString path = dir.filePath(QStringLiteral("CameraCalibrate.json"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    CalibrationFile::Values v;
    QString problem;
    if (!CalibrationFile::read(QFile::encodeName(path).toStdString(), v, &problem)) {
        if (problem.isEmpty())
            std::abort();
        return 0;
    }
    const bool usable = v.boardWidth >= 2 && v.boardWidth <= 100 && v.boardHeight >= 2 && v.boardHeight <= 100
                        && std::isfinite(v.squareSizeMM) && v.squareSizeMM > 0 && v.squareSizeMM <= 1000
                        && v.frameWidthPx >= 16 && v.frameWidthPx <= 8192 && v.frameHeightPx >= 16
                        && v.frameHeightPx <= 8192 && std::abs(v.lowMM) <= 1000 && std::abs(v.highMM) <= 1000
                        && std::abs(v.findMM) <= 1000 && v.lowPoints.size() == 4 && finite(v.lowPoints)
                        && finite(v.highPoints) && finite(v.findPoints) && v.cameraMatrix.rows == 3
                        && v.cameraMatrix.cols == 3 && v.cameraMatrix.type() == CV_64F
                        && v.distCoeffs.rows == 12 && v.distCoeffs.cols == 1 && v.distCoeffs.type() == CV_64F
                        && cv::checkRange(v.cameraMatrix) && cv::checkRange(v.distCoeffs);
    if (!usable)
        std::abort();
    return 0;
}
