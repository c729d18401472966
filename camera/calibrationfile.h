#pragma once

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

#include <opencv2/core.hpp>

// "CameraCalibrate.json" (OpenCV's file storage in its JSON form), read once
// into typed values and checked there: every number for its JSON type, for
// being finite and for a range a calibration can have. A file that fails any
// check gives nothing, so what is in force stays.
class CalibrationFile
{
    Q_DECLARE_TR_FUNCTIONS(CalibrationFile)
public:
    // The largest file the reader takes, and so the largest the writer writes.
    static constexpr qint64 kMaxFileBytes = 256 * 1024;

    struct Values {
        bool debug = false;
        int boardWidth = 10; // inner corners along a chessboard row
        int boardHeight = 7; // inner corners along a column
        float squareSizeMM = 0;
        double frameWidthPx = 0;
        double frameHeightPx = 0;
        // Heights of the three trace planes.
        int lowMM = 0;
        int highMM = 0;
        int findMM = 0;
        // Pixels of the undistorted frame enlarged by 1.2.
        std::vector<cv::Point2f> lowPoints;
        std::vector<cv::Point2f> highPoints;
        std::vector<cv::Point2f> findPoints;
        cv::Mat cameraMatrix; // 3 x 3 doubles, in frame pixels
        cv::Mat distCoeffs;   // 12 x 1 doubles
    };

    // False with the reason (in the user's language) when the file is
    // missing, cannot be parsed or holds a value no calibration has; `out`
    // is then left as it was. The path is in the locale's 8-bit encoding,
    // as OpenCV takes it.
    static bool read(const std::string& path, Values& out, QString* problem);
};
