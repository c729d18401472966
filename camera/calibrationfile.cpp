#include "camera/calibrationfile.h"

#include <QFile>
#include <QStringList>
#include <QTextCodec>

#include <algorithm>
#include <cmath>
#include <limits>

#include <opencv2/core/persistence.hpp>

#include "app/services/regularfile.h"

namespace {

// A calibration file is about 2 KB and three levels deep (the object, a
// matrix, its data). OpenCV's JSON reader holds the whole file and recurses
// once per level, so a file far beyond that is refused before it gets there.
constexpr qint64 kMaxFileBytes = CalibrationFile::kMaxFileBytes;
constexpr int kMaxNesting = 8;
// Frame sizes in pixels a camera delivers: 8K video is 7680 x 4320.
constexpr double kMaxFramePixels = 40e6;
// Focal lengths in pixels: a wide lens on a small frame has some hundreds,
// a long one on 8K video some tens of thousands.
constexpr double kMaxFocalPx = 1e6;
// Distortion coefficients of the rational model stay within some tens even
// for a fisheye; beyond this the correction map is noise.
constexpr double kMaxDistCoeff = 1e4;

// One number of the file: its key, what a missing key reads as, its bounds
// (inclusive) and whether it must be written as an integer.
struct NumberRule {
    const char* key;
    double absent;
    double min;
    double max;
    bool integer;
};

constexpr double kIntMin = std::numeric_limits<int>::min();
constexpr double kIntMax = std::numeric_limits<int>::max();

enum Number { Debug, BoardWidth, BoardHeight, SquareSize, FrameWidth, FrameHeight, LowMM, HighMM, FindMM, NumberCount };

const NumberRule kNumbers[NumberCount] = {
    {"cameraDebug", 0, kIntMin, kIntMax, true}, // any value other than 0 is on
    {"boardWidth", 10, 2, 100, true},
    {"boardHeight", 7, 2, 100, true},
    // Millimetres: a printed board has squares of a few, a board for a
    // large field some tens.
    {"squareSize", 0, 0.01, 1000, false},
    {"cameraFrameWidth", 0, 16, 8192, false},
    {"cameraFrameHeight", 0, 16, 8192, false},
    // Millimetres of the Z axis, which travels some hundreds at most.
    {"cameraLowMM", 0, -1000, 1000, true},
    {"cameraHighMM", 0, -1000, 1000, true},
    {"cameraFindMM", 0, -1000, 1000, true},
};

// Why the file must not reach the JSON reader, or empty. A file that cannot
// be read here is left to the reader to report.
QString structureProblem(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    if (file.size() > kMaxFileBytes)
        return CalibrationFile::tr("文件大小 %1 字节，最多 %2 字节").arg(file.size()).arg(kMaxFileBytes);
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
                return CalibrationFile::tr("嵌套超过 %1 层").arg(kMaxNesting);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return QString();
}

// The number under rule's key, or why it is none a calibration can have.
// OpenCV reads a text, or a real where an integer is due, as some number
// without a word (a text as 3.4e38): the node's type is asked first.
QString readNumber(const cv::FileStorage& fs, const NumberRule& rule, double& out)
{
    const cv::FileNode node = fs[rule.key];
    if (node.empty() || node.isNone())
        out = rule.absent;
    else if (node.isInt())
        out = double(int(node));
    else if (node.isReal() && !rule.integer)
        out = node.real();
    else
        return (rule.integer ? CalibrationFile::tr("%1 不是整数") : CalibrationFile::tr("%1 不是数值"))
            .arg(QLatin1String(rule.key));
    if (!std::isfinite(out))
        return CalibrationFile::tr("%1 不是有限数值").arg(QLatin1String(rule.key));
    if (out < rule.min || out > rule.max)
        return CalibrationFile::tr("%1 的值 %2 超出 %3 至 %4")
            .arg(QLatin1String(rule.key))
            .arg(out)
            .arg(rule.min)
            .arg(rule.max);
    return QString();
}

// A flat array x0, y0, x1, y1, ... of numbers; a missing key is no points.
QString readPoints(const cv::FileStorage& fs, const char* key, std::vector<cv::Point2f>& points)
{
    points.clear();
    const cv::FileNode node = fs[key];
    if (node.empty() || node.isNone())
        return QString();
    if (!node.isSeq())
        return CalibrationFile::tr("%1 不是数值列表").arg(QLatin1String(key));
    std::vector<float> values;
    for (cv::FileNodeIterator it = node.begin(); it != node.end(); ++it) {
        if (!(*it).isReal() && !(*it).isInt())
            return CalibrationFile::tr("%1 不是数值列表").arg(QLatin1String(key));
        values.push_back(float(*it));
    }
    if (values.size() % 2 != 0)
        return CalibrationFile::tr("%1 的数值个数不是偶数").arg(QLatin1String(key));
    for (size_t i = 0; i + 1 < values.size(); i += 2)
        points.emplace_back(values[i], values[i + 1]);
    return QString();
}

// Trace points lie on the enlarged undistorted frame; a point found near
// its edge may lie a little outside, none a frame away.
QString pointsProblem(const char* key, const std::vector<cv::Point2f>& points, double frameW, double frameH)
{
    for (const cv::Point2f& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return CalibrationFile::tr("%1 中有点不是有限数值").arg(QLatin1String(key));
        if (p.x < -frameW || p.x > 2 * frameW || p.y < -frameH || p.y > 2 * frameH)
            return CalibrationFile::tr("%3 的点 %1, %2 在画面之外").arg(p.x).arg(p.y).arg(QLatin1String(key));
    }
    return QString();
}

// A matrix as OpenCV writes one: "type_id" "opencv-matrix", integer
// "rows" and "cols", "dt" "d" (doubles) and "data", rows x cols numbers,
// each key once. Checked before OpenCV reads it, which sizes its buffer
// from whatever it finds under "rows" and "cols" (a second "cols" that is
// a list made it ask for 48 GB). `fits` tells whether the shape is the
// one the key holds.
QString matrixNodeProblem(const cv::FileStorage& fs, const char* key, const char* shape, bool (*fits)(int, int))
{
    const QString name = QLatin1String(key);
    const cv::FileNode node = fs[key];
    if (node.empty() || node.isNone())
        return QString(); // no matrix: told with its shape below
    const QString notMatrix = CalibrationFile::tr("%1 不是 %2 个数值的矩阵").arg(name, QLatin1String(shape));
    if (!node.isMap())
        return notMatrix;
    int rows = -1;
    int cols = -1;
    cv::FileNode data;
    QStringList seen;
    for (cv::FileNodeIterator it = node.begin(); it != node.end(); ++it) {
        const cv::FileNode entry = *it;
        const QString field = QString::fromStdString(entry.name());
        if (seen.contains(field))
            return CalibrationFile::tr("%1 中 \"%2\" 出现两次").arg(name, field);
        seen.append(field);
        if (field == QLatin1String("type_id")) {
            if (!entry.isString() || entry.string() != "opencv-matrix")
                return notMatrix;
        } else if (field == QLatin1String("rows") || field == QLatin1String("cols")) {
            if (!entry.isInt())
                return CalibrationFile::tr("%1 的 \"%2\" 不是整数").arg(name, field);
            (field == QLatin1String("rows") ? rows : cols) = int(entry);
        } else if (field == QLatin1String("dt")) {
            if (!entry.isString() || entry.string() != "d")
                return CalibrationFile::tr("%1 的元素不是双精度数").arg(name);
        } else if (field == QLatin1String("data")) {
            data = entry;
        } else {
            return CalibrationFile::tr("%1 含有 \"%2\"，不是矩阵的字段").arg(name, field);
        }
    }
    // "type_id" may be left out, as OpenCV itself reads the matrix without it.
    if (rows < 0 || cols < 0 || !seen.contains(QLatin1String("dt")) || !seen.contains(QLatin1String("data")))
        return notMatrix;
    if (!fits(rows, cols))
        return CalibrationFile::tr("%1 为 %2 x %3，应为 %4").arg(name).arg(rows).arg(cols).arg(QLatin1String(shape));
    if (!data.isSeq() || data.size() != size_t(rows) * size_t(cols))
        return CalibrationFile::tr("%1 的数值个数不是 %2 x %3").arg(name).arg(rows).arg(cols);
    for (cv::FileNodeIterator it = data.begin(); it != data.end(); ++it) {
        if (!(*it).isReal() && !(*it).isInt())
            return CalibrationFile::tr("%1 含有不是数值的元素").arg(name);
    }
    return QString();
}

bool isCameraMatrixShape(int rows, int cols)
{
    return rows == 3 && cols == 3;
}

// Twelve coefficients, in whatever shape (they are taken as a column).
bool isCoefficientsShape(int rows, int cols)
{
    return rows >= 1 && cols >= 1 && qint64(rows) * qint64(cols) == 12;
}

QString matricesProblem(const cv::Mat& matrix, const cv::Mat& coeffs, double frameW, double frameH)
{
    if (matrix.rows != 3 || matrix.cols != 3 || matrix.type() != CV_64F)
        return CalibrationFile::tr("相机矩阵不是 3 x 3 个双精度数");
    if (coeffs.total() != 12 || coeffs.type() != CV_64F)
        return CalibrationFile::tr("畸变系数不是 12 个双精度数");
    if (!cv::checkRange(matrix) || !cv::checkRange(coeffs))
        return CalibrationFile::tr("矩阵中有元素不是有限数值");
    // Focal lengths and the principal point, in frame pixels.
    const double fx = matrix.at<double>(0, 0);
    const double fy = matrix.at<double>(1, 1);
    const double cx = matrix.at<double>(0, 2);
    const double cy = matrix.at<double>(1, 2);
    if (!(fx > 0 && fy > 0 && fx <= kMaxFocalPx && fy <= kMaxFocalPx))
        return CalibrationFile::tr("焦距 %1, %2 像素超出范围").arg(fx).arg(fy);
    if (!(cx >= 0 && cy >= 0 && cx <= frameW && cy <= frameH))
        return CalibrationFile::tr("主点 %1, %2 在 %3 x %4 的画面之外").arg(cx).arg(cy).arg(frameW).arg(frameH);
    if (!cv::checkRange(coeffs, true, nullptr, -kMaxDistCoeff, kMaxDistCoeff))
        return CalibrationFile::tr("有畸变系数超过 %1").arg(kMaxDistCoeff);
    return QString();
}

} // namespace

bool CalibrationFile::read(const std::string& path, Values& out, QString* problem)
{
    auto fail = [problem](const QString& why) {
        if (problem)
            *problem = why;
        return false;
    };
    const QString name = QTextCodec::codecForLocale()->toUnicode(path.c_str());
    // No file yet is the usual case before the first calibration; asked to
    // open it anyway, the library writes an error line of its own. Only a
    // regular file is opened: a pipe would hold the start until a writer came.
    const RegularFile::Check file = RegularFile::check(path);
    if (file.missing())
        return fail(CalibrationFile::tr("文件不存在"));
    if (!file.regular())
        return fail(RegularFile::naming(name, file.reason()));
    const QString structure = structureProblem(name);
    if (!structure.isEmpty())
        return fail(structure);

    // Read into locals first: `out` changes only when everything passes.
    double numbers[NumberCount] = {};
    Values v;
    try {
        cv::FileStorage fs(path, cv::FileStorage::READ | cv::FileStorage::FORMAT_JSON);
        if (!fs.isOpened())
            return fail(CalibrationFile::tr("不是 OpenCV 存储格式的文件"));
        for (int i = 0; i < NumberCount; ++i) {
            const QString why = readNumber(fs, kNumbers[i], numbers[i]);
            if (!why.isEmpty())
                return fail(why);
        }
        for (const auto& list : {std::make_pair("cameraLowPoints", &v.lowPoints),
                                 std::make_pair("cameraHightPoints", &v.highPoints),
                                 std::make_pair("cameraFindPoints", &v.findPoints)}) {
            const QString why = readPoints(fs, list.first, *list.second);
            if (!why.isEmpty())
                return fail(why);
        }
        for (const QString& why : {matrixNodeProblem(fs, "cameraMatrix", "3 x 3", isCameraMatrixShape),
                                   matrixNodeProblem(fs, "cameraDistCoeffs", "12", isCoefficientsShape)}) {
            if (!why.isEmpty())
                return fail(why);
        }
        fs["cameraMatrix"] >> v.cameraMatrix;
        fs["cameraDistCoeffs"] >> v.distCoeffs;
    } catch (const cv::Exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }

    v.debug = numbers[Debug] != 0;
    v.boardWidth = int(numbers[BoardWidth]);
    v.boardHeight = int(numbers[BoardHeight]);
    v.squareSizeMM = float(numbers[SquareSize]);
    v.frameWidthPx = numbers[FrameWidth];
    v.frameHeightPx = numbers[FrameHeight];
    v.lowMM = int(numbers[LowMM]);
    v.highMM = int(numbers[HighMM]);
    v.findMM = int(numbers[FindMM]);
    if (v.frameWidthPx * v.frameHeightPx > kMaxFramePixels)
        return fail(CalibrationFile::tr("画面尺寸 %1 x %2 超出范围").arg(v.frameWidthPx).arg(v.frameHeightPx));
    for (const auto& list : {std::make_pair("cameraLowPoints", &v.lowPoints),
                             std::make_pair("cameraHightPoints", &v.highPoints),
                             std::make_pair("cameraFindPoints", &v.findPoints)}) {
        const QString why = pointsProblem(list.first, *list.second, v.frameWidthPx, v.frameHeightPx);
        if (!why.isEmpty())
            return fail(why);
    }
    if (v.lowPoints.size() != 4)
        return fail(CalibrationFile::tr("低平面有 %1 个跟踪点，应为 4 个").arg(v.lowPoints.size()));
    const QString matrices = matricesProblem(v.cameraMatrix, v.distCoeffs, v.frameWidthPx, v.frameHeightPx);
    if (!matrices.isEmpty())
        return fail(matrices);
    v.distCoeffs = v.distCoeffs.reshape(1, 12);
    out = v;
    return true;
}
