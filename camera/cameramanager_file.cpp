#include "camera/cameramanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QtEndian>

#include <opencv2/core.hpp>
#include <opencv2/core/persistence.hpp>

#include "app/services/appproperties.h"
#include "app/services/atomicfile.h"
#include "app/services/regularfile.h"
#include "app/services/utils.h"
#include "camera/calibrationfile.h"

namespace {

constexpr int kDevRecordSize = 232;  // 29 little-endian doubles
constexpr uchar kDevRecordType = 0;  // record type in the extension-data block

void writePoints(cv::FileStorage& fs, const char* key, const std::vector<cv::Point2f>& points)
{
    // A flat array x0, y0, x1, y1, ... of single-precision numbers.
    fs << key << "[";
    for (const cv::Point2f& p : points)
        fs << p.x << p.y;
    fs << "]";
}

void appendDouble(QByteArray& out, double value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

double doubleAt(const QByteArray& data, int offset)
{
    return qFromLittleEndian<double>(data.constData() + offset);
}

QString calibrateFilePath()
{
    const QString dir = QCoreApplication::instance()
                            ? QCoreApplication::instance()->property(AppProperty::ClientParamPath).toString()
                            : QString();
    return dir + QStringLiteral("CameraCalibrate.json");
}

} // namespace

std::string CameraManager::getCameraCalibrateFile()
{
    return Utils::chineseQStringToStdString(calibrateFilePath());
}

bool CameraManager::readCameraCalibrateFromFile()
{
    const std::string path = getCameraCalibrateFile();
    // A file with unusable values changes nothing, so start-up and
    // connecting go on with what is in force.
    CalibrationFile::Values v;
    QString problem;
    m_strCalibrationRefusal.clear();
    if (!CalibrationFile::read(path, v, &problem)) {
        qDebug() << "read CameraCalibrateFile error" << QString::fromStdString(path) << problem;
        // No file yet is the usual case before the first calibration.
        const QString name = calibrateFilePath();
        if (!RegularFile::check(path).missing()) {
            const QString native = QDir::toNativeSeparators(name);
            m_strCalibrationRefusal = QCoreApplication::translate("CameraManager", "相机标定文件未被读取，继续使用当前的标定：")
                                      + QLatin1Char('\n')
                                      + (problem.contains(native) ? problem : RegularFile::naming(name, problem));
        }
        return false;
    }
    cameraDebug = v.debug;
    boardWidth = v.boardWidth;
    boardHeight = v.boardHeight;
    squareSize = v.squareSizeMM;
    initObjs();
    cameraFrameWidth = v.frameWidthPx;
    cameraFrameHeight = v.frameHeightPx;
    cameraLowMM = v.lowMM;
    cameraHighMM = v.highMM;
    cameraFindMM = v.findMM;
    cameraLowPoints = v.lowPoints;
    cameraHightPoints = v.highPoints;
    cameraFindPoints = v.findPoints;
    cameraMatrix = v.cameraMatrix;
    cameraDistCoeffs = v.distCoeffs;
    return true;
}

bool CameraManager::writeCameraCalibrateToFile()
{
    const QString path = calibrateFilePath();
    QByteArray json;
    try {
        // Made in memory and then put in the file's place in one step: a
        // full disk or a kill half-way leaves the earlier file whole, where
        // a file written in place would be cut and unreadable at the next
        // start, taking every calibration with it.
        cv::FileStorage fs(".json", cv::FileStorage::WRITE | cv::FileStorage::MEMORY | cv::FileStorage::FORMAT_JSON);
        fs << "cameraDebug" << int(cameraDebug ? 1 : 0);
        fs << "boardWidth" << boardWidth;
        fs << "boardHeight" << boardHeight;
        fs << "squareSize" << squareSize;
        fs << "cameraFrameWidth" << cameraFrameWidth;
        fs << "cameraFrameHeight" << cameraFrameHeight;
        fs << "cameraLowMM" << cameraLowMM;
        fs << "cameraHighMM" << cameraHighMM;
        fs << "cameraFindMM" << cameraFindMM;
        writePoints(fs, "cameraLowPoints", cameraLowPoints);
        writePoints(fs, "cameraHightPoints", cameraHightPoints);
        writePoints(fs, "cameraFindPoints", cameraFindPoints);
        fs << "cameraMatrix" << cameraMatrix;
        fs << "cameraDistCoeffs" << cameraDistCoeffs;
        fs << "cameraRMS" << cameraRMS;
        json = QByteArray::fromStdString(fs.releaseAndGetString());
    } catch (const cv::Exception& e) {
        m_strLastWriteError = QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(e.what()));
        qDebug() << "write CameraCalibrateFile error" << m_strLastWriteError;
        m_bLastWriteOk = false;
        return false;
    }
    QString reason;
    // Nothing the reader would refuse at the next start reaches the disk
    // (long point lists): the earlier file stays, with the reason.
    if (json.size() > CalibrationFile::kMaxFileBytes) {
        m_strLastWriteError = QStringLiteral("cannot write %1: the calibration takes %2 bytes, at most %3")
                                  .arg(path)
                                  .arg(json.size())
                                  .arg(CalibrationFile::kMaxFileBytes);
        qDebug() << "write CameraCalibrateFile error" << m_strLastWriteError;
        m_bLastWriteOk = false;
        return false;
    }
    m_bLastWriteOk = AtomicFile::write(path, json, &reason);
    m_strLastWriteError = m_bLastWriteOk ? QString() : reason;
    if (!m_bLastWriteOk)
        qDebug() << "write CameraCalibrateFile error" << reason;
    return m_bLastWriteOk;
}

QByteArray CameraManager::createCameraCalibrateDataToDev()
{
    QByteArray out;
    for (size_t i = 0; i < cameraLowPoints.size() && i < 4; ++i) {
        appendDouble(out, double(cameraLowPoints[i].x));
        appendDouble(out, double(cameraLowPoints[i].y));
    }
    // Only elements read from the matrices go out: a matrix of another shape
    // or type adds nothing, and the record is then too short for a reader.
    if (cameraMatrix.type() == CV_64F && cameraMatrix.total() == 9) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                appendDouble(out, cameraMatrix.at<double>(r, c));
    }
    if (cameraDistCoeffs.type() == CV_64F && cameraDistCoeffs.total() == 12) {
        const cv::Mat column = cameraDistCoeffs.reshape(1, 12);
        for (int i = 0; i < 12; ++i)
            appendDouble(out, column.at<double>(i, 0));
    }
    return out;
}

bool CameraManager::updateDevCameraCalibrateToFile(QMap<uchar, QByteArray> extData)
{
    const auto it = extData.constFind(kDevRecordType);
    if (it == extData.constEnd() || it->size() < kDevRecordSize)
        return true;
    const QByteArray& data = *it;
    std::vector<cv::Point2f> points;
    for (int i = 0; i < 4; ++i)
        points.emplace_back(float(doubleAt(data, i * 16)), float(doubleAt(data, i * 16 + 8)));
    cameraLowPoints = points;
    cameraHightPoints = points;
    cameraFindPoints = points;
    cv::Mat matrix(3, 3, CV_64F);
    for (int i = 0; i < 9; ++i)
        matrix.at<double>(i / 3, i % 3) = doubleAt(data, 64 + i * 8);
    cv::Mat coeffs(12, 1, CV_64F);
    for (int i = 0; i < 12; ++i)
        coeffs.at<double>(i, 0) = doubleAt(data, 136 + i * 8);
    cameraMatrix = matrix;
    cameraDistCoeffs = coeffs;
    return writeCameraCalibrateToFile();
}
