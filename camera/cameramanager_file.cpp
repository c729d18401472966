#include "camera/cameramanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QTextCodec>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/core.hpp>
#include <opencv2/core/persistence.hpp>

#include "app/services/appproperties.h"
#include "app/services/utils.h"

namespace {

constexpr int kDevRecordSize = 232;  // 29 little-endian doubles
constexpr uchar kDevRecordType = 0;  // record type in the extension-data block

// A calibration file is about 2 KB and three levels deep (the object, a
// matrix, its data). OpenCV's JSON reader holds the whole file and recurses
// once per level, so a file far beyond that is refused before it gets there.
constexpr qint64 kMaxFileBytes = 256 * 1024;
constexpr int kMaxNesting = 8;
// Frame sizes in pixels a camera delivers: 8K video is 7680 x 4320.
constexpr double kMinFrameSide = 16;
constexpr double kMaxFrameSide = 8192;
constexpr double kMaxFramePixels = 40e6;

// Why the file must not reach the JSON reader, or empty. A file that cannot
// be read here is left to the reader to report.
QString structureProblem(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    if (file.size() > kMaxFileBytes)
        return QStringLiteral("file of %1 bytes, at most %2").arg(file.size()).arg(kMaxFileBytes);
    const QByteArray text = file.readAll();
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxNesting)
                return QStringLiteral("nested deeper than %1 levels").arg(kMaxNesting);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return QString();
}

bool finitePoints(const std::vector<cv::Point2f>& points)
{
    return std::all_of(points.begin(), points.end(),
                       [](const cv::Point2f& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

void writePoints(cv::FileStorage& fs, const char* key, const std::vector<cv::Point2f>& points)
{
    // A flat array x0, y0, x1, y1, ... of single-precision numbers.
    fs << key << "[";
    for (const cv::Point2f& p : points)
        fs << p.x << p.y;
    fs << "]";
}

bool readPoints(const cv::FileNode& node, std::vector<cv::Point2f>& points)
{
    points.clear();
    if (node.empty() || node.isNone())
        return true;
    if (!node.isSeq())
        return false;
    std::vector<float> values;
    for (cv::FileNodeIterator it = node.begin(); it != node.end(); ++it) {
        if (!(*it).isReal() && !(*it).isInt())
            return false;
        values.push_back(float(*it));
    }
    if (values.size() % 2 != 0)
        return false;
    for (size_t i = 0; i + 1 < values.size(); i += 2)
        points.emplace_back(values[i], values[i + 1]);
    return true;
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

} // namespace

std::string CameraManager::getCameraCalibrateFile()
{
    const QString dir = QCoreApplication::instance()
                            ? QCoreApplication::instance()->property(AppProperty::ClientParamPath).toString()
                            : QString();
    return Utils::chineseQStringToStdString(dir + QStringLiteral("CameraCalibrate.json"));
}

bool CameraManager::readCameraCalibrateFromFile()
{
    const std::string path = getCameraCalibrateFile();
    // Everything is read into locals first: a file with unusable values
    // changes nothing, so start-up and connecting go on with what is in force.
    int debug = 0, bw = 10, bh = 7, lowMM = 0, highMM = 0, findMM = 0;
    float square = 0;
    double fw = 0, fh = 0;
    std::vector<cv::Point2f> low, high, find;
    cv::Mat matrix, coeffs;
    QString problem;
    // No file yet is the usual case before the first calibration; asked to
    // open it anyway, the library writes an error line of its own.
    if (!QFile::exists(QTextCodec::codecForLocale()->toUnicode(path.c_str()))) {
        qDebug() << "read CameraCalibrateFile error" << QString::fromStdString(path);
        return false;
    }
    const QString structure = structureProblem(QTextCodec::codecForLocale()->toUnicode(path.c_str()));
    if (!structure.isEmpty()) {
        qDebug() << "read CameraCalibrateFile error" << QString::fromStdString(path) << structure;
        return false;
    }
    try {
        cv::FileStorage fs(path, cv::FileStorage::READ | cv::FileStorage::FORMAT_JSON);
        if (!fs.isOpened()) {
            qDebug() << "read CameraCalibrateFile error" << QString::fromStdString(path);
            return false;
        }
        fs["cameraDebug"] >> debug;
        if (!fs["boardWidth"].empty())
            fs["boardWidth"] >> bw;
        if (!fs["boardHeight"].empty())
            fs["boardHeight"] >> bh;
        fs["squareSize"] >> square;
        fs["cameraFrameWidth"] >> fw;
        fs["cameraFrameHeight"] >> fh;
        fs["cameraLowMM"] >> lowMM;
        fs["cameraHighMM"] >> highMM;
        fs["cameraFindMM"] >> findMM;
        if (!readPoints(fs["cameraLowPoints"], low) || !readPoints(fs["cameraHightPoints"], high)
            || !readPoints(fs["cameraFindPoints"], find))
            problem = QStringLiteral("a point list is not an even count of numbers");
        fs["cameraMatrix"] >> matrix;
        fs["cameraDistCoeffs"] >> coeffs;
    } catch (const cv::Exception& e) {
        qDebug() << "read CameraCalibrateFile error" << QString::fromStdString(path) << e.what();
        return false;
    }
    if (problem.isEmpty() && (bw < 2 || bh < 2 || bw > 100 || bh > 100))
        problem = QStringLiteral("board of %1 x %2 corners").arg(bw).arg(bh);
    if (problem.isEmpty() && !(square > 0 && std::isfinite(square)))
        problem = QStringLiteral("square size %1").arg(square);
    if (problem.isEmpty()
        && !(fw >= kMinFrameSide && fh >= kMinFrameSide && fw <= kMaxFrameSide && fh <= kMaxFrameSide
             && fw * fh <= kMaxFramePixels))
        problem = QStringLiteral("frame size %1 x %2").arg(fw).arg(fh);
    if (problem.isEmpty() && !(finitePoints(low) && finitePoints(high) && finitePoints(find)))
        problem = QStringLiteral("a trace point is not a finite number");
    if (problem.isEmpty() && low.size() != 4)
        problem = QStringLiteral("%1 low-plane trace points, 4 expected").arg(low.size());
    if (problem.isEmpty() && (matrix.rows != 3 || matrix.cols != 3 || matrix.type() != CV_64F))
        problem = QStringLiteral("camera matrix is not 3 x 3 doubles");
    if (problem.isEmpty() && (coeffs.total() != 12 || coeffs.type() != CV_64F))
        problem = QStringLiteral("distortion coefficients are not 12 doubles");
    if (problem.isEmpty() && !(cv::checkRange(matrix) && cv::checkRange(coeffs)))
        problem = QStringLiteral("a matrix element is not a finite number");
    if (!problem.isEmpty()) {
        qDebug() << "read CameraCalibrateFile error" << QString::fromStdString(path) << problem;
        return false;
    }
    cameraDebug = debug != 0;
    boardWidth = bw;
    boardHeight = bh;
    squareSize = square;
    initObjs();
    cameraFrameWidth = fw;
    cameraFrameHeight = fh;
    cameraLowMM = lowMM;
    cameraHighMM = highMM;
    cameraFindMM = findMM;
    cameraLowPoints = low;
    cameraHightPoints = high;
    cameraFindPoints = find;
    cameraMatrix = matrix;
    cameraDistCoeffs = coeffs.reshape(1, 12);
    return true;
}

bool CameraManager::writeCameraCalibrateToFile()
{
    const std::string path = getCameraCalibrateFile();
    try {
        cv::FileStorage fs(path, cv::FileStorage::WRITE | cv::FileStorage::FORMAT_JSON);
        if (!fs.isOpened()) {
            qDebug() << "write CameraCalibrateFile error" << QString::fromStdString(path);
            m_bLastWriteOk = false;
            return false;
        }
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
        fs.release();
    } catch (const cv::Exception& e) {
        qDebug() << "write CameraCalibrateFile error" << QString::fromStdString(path) << e.what();
        m_bLastWriteOk = false;
        return false;
    }
    m_bLastWriteOk = true;
    return true;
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

void CameraManager::updateDevCameraCalibrateToFile(QMap<uchar, QByteArray> extData)
{
    const auto it = extData.constFind(kDevRecordType);
    if (it == extData.constEnd() || it->size() < kDevRecordSize)
        return;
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
    writeCameraCalibrateToFile();
}
