// The camera manager without windows: defaults, the overlay homography, the
// calibration file (read back by stock OpenCV), the machine's copy, the
// chessboard calibration against stock OpenCV on the simulated camera's
// pictures, and the camera itself through the simulated camera's frame file.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "app/services/appproperties.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "camera/calibrationfile.h"
#include "camera/cameramanager.h"
#include "common/camera_standin.h"
#include "common/smalldisk.h"
#include "common/testapp.h"
#include "common/testpaths.h"
#include "tools/machine-sim/simcamera.h"

namespace {

// Debian's Python, whose OpenCV package is the stock one.
QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

double leDouble(const QByteArray& b, int offset)
{
    // Works at any alignment and converts to the host's byte order. The caller must keep offset +
    // 8 within the array, as nothing is checked here.
    return qFromLittleEndian<double>(b.constData() + offset);
}

// Runs the stock-OpenCV helper; skips the caller when Python's OpenCV is missing.
bool runPython(const QStringList& args, QJsonObject& out)
{
    QProcess p;
    p.start(python(),
            QStringList{QString(BEAMDESK_SOURCE_DIR) + QStringLiteral("/tests/camera/cv_check.py")} + args);
    // A timeout, a failed start or a non-zero exit code all give false, with the helper's error
    // output in the test log. The skip itself is up to the caller, since this function only
    // reports.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return false;
    }
    out = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    // Output that is not a JSON object parses to an empty one, so it counts as a failure too.
    return !out.isEmpty();
}

bool pythonOpenCvAvailable()
{
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), QStringLiteral("import cv2")});
    // A failed import ends Python with a non-zero exit code. The exit status is asked as well
    // because the exit code means nothing after a crash.
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

// All tests share the one CameraManager instance, so whatever a test changes in it would leak into
// the next. init() and cleanup() therefore both close the camera and restore the defaults, and
// each test or data row gets a fresh folder and parameter store.
class TestCameraManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void defaultsAndHomography();
    void boardObjectPoints();
    void deviceRecord();
    void deviceRecordRead_data();
    void deviceRecordRead();
    void fileRoundTripReadByStockOpenCv();
    void malformedFile_data();
    void malformedFile();
    void failedWriteKeepsNewCalibration();
    void fullDiskKeepsEarlierFile_data();
    void fullDiskKeepsEarlierFile();
    void tracePlanes();
    void writeRefusesWhatTheReaderWould_data();
    void writeRefusesWhatTheReaderWould();
    void chessboardCalibrationMatchesStockOpenCv();
    void simulatedCameraOpensAndCorrects();
    void captureThread();

private:
    CameraManager* cam() { return CameraManager::getInstance(); }
    std::unique_ptr<TestAppFolder> m_folder;
    std::unique_ptr<ParamManage> m_params;
};

void TestCameraManager::init()
{
    // The folder comes first because the parameter store is pointed at its path. The manager is
    // reset last, with both in place.
    m_folder = std::make_unique<TestAppFolder>();
    m_params = std::make_unique<ParamManage>();
    m_params->setParamPath(m_folder->path());
    cam()->closeCamera();
    cam()->resetToDefaults();
}

void TestCameraManager::cleanup()
{
    cam()->closeCamera();
    cam()->resetToDefaults();
    // Dropped before the folder, so that the store never outlives the path it was given.
    m_params.reset();
    m_folder.reset();
}

void TestCameraManager::defaultsAndHomography()
{
    QVERIFY(!cam()->init());  // no file yet: the defaults stay
    // The corrected picture is 1.2 times the frame in each direction: 1280 x 1.2 = 1536 and 960 x
    // 1.2 = 1152.
    QCOMPARE(cam()->undistortMap1.cols, 1536);
    QCOMPARE(cam()->undistortMap1.rows, 1152);
    QCOMPARE(cam()->undistortMap1.type(), CV_32FC1);
    QCOMPARE(cam()->correctImageSize, 1020.0);
    QVERIFY(cam()->hasOverlay());
    std::vector<cv::Point2f> mapped;
    // The four low trace points must land on a square of side 450 in the middle of the 1020 x 1020
    // overlay: 285 + 450 = 735, and the centre (285 + 735) / 2 is 510.
    cv::perspectiveTransform(cam()->cameraLowPoints, mapped, cam()->overlayHomography);
    const cv::Point2f expected[4] = {{285, 285}, {735, 285}, {735, 735}, {285, 735}};
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(std::abs(mapped[size_t(i)].x - expected[i].x) < 1e-3, qPrintable(QString::number(mapped[size_t(i)].x)));
        QVERIFY2(std::abs(mapped[size_t(i)].y - expected[i].y) < 1e-3, qPrintable(QString::number(mapped[size_t(i)].y)));
    }
    // Three trace points: frames are still undistorted, but no overlay.
    cam()->cameraLowPoints.pop_back();
    // A homography has eight unknowns and each point pair gives two equations, so three points
    // cannot fix one. The lens correction does not use the trace points and has to survive.
    cam()->initCorrectParam();
    QVERIFY(!cam()->hasOverlay());
    QVERIFY(!cam()->undistortMap1.empty());
}

void TestCameraManager::boardObjectPoints()
{
    const auto& pts = cam()->boardObjectPoints;
    // 10 x 7 inner corners at a spacing of 15, with x running fastest. The last corner is
    // therefore at (9 x 15, 6 x 15) = (135, 90), all in the plane z = 0.
    QCOMPARE(int(pts.size()), 70);
    QCOMPARE(pts.front(), cv::Point3f(0, 0, 0));
    QCOMPARE(pts[1], cv::Point3f(15, 0, 0));
    QCOMPARE(pts.back(), cv::Point3f(135, 90, 0));
}

void TestCameraManager::deviceRecord()
{
    const QByteArray rec = cam()->createCameraCalibrateDataToDev();
    // 29 doubles of 8 bytes: four low points as x, y pairs (64 bytes), the 3 x 3 matrix row by row
    // (72) and twelve coefficients (96). The matrix starts at offset 64 and the coefficients at
    // 136; offsets 56, 128 and 224 are the last value of each part.
    QCOMPARE(rec.size(), 232);
    QCOMPARE(leDouble(rec, 0), 345.0);
    QCOMPARE(leDouble(rec, 8), 78.0);
    QCOMPARE(leDouble(rec, 56), 564.0);
    QCOMPARE(leDouble(rec, 64), 397.5518074415427);
    QCOMPARE(leDouble(rec, 128), 1.0);
    QCOMPARE(leDouble(rec, 136), 0.30987842576779995);
    QCOMPARE(leDouble(rec, 224), -0.00011770166681201116);
    // The bytes themselves: little-endian IEEE doubles, no header.
    QCOMPARE(rec.left(16).toHex(), QByteArray("0000000000907540" "0000000000805340"));

    cam()->cameraLowPoints.pop_back();
    // Nothing is padded: a missing point takes its 16 bytes away and moves all that follows, 232 -
    // 16 = 216. Without the matrix another 72 bytes go, which leaves 48 for three points and 96
    // for the coefficients.
    QCOMPARE(cam()->createCameraCalibrateDataToDev().size(), 216);
    cam()->cameraMatrix = cv::Mat();
    QCOMPARE(cam()->createCameraCalibrateDataToDev().size(), 48 + 96);
}

void TestCameraManager::deviceRecordRead_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("taken");
    QTest::newRow("full record") << 0 << 232 << true;
    QTest::newRow("longer record, first 232 bytes") << 0 << 240 << true;
    // The length that a calibration with only three low points produces, see deviceRecord(). The
    // offsets no longer fit, so it must be refused as a whole.
    QTest::newRow("short record") << 0 << 216 << false;
    QTest::newRow("other type") << 1 << 232 << false;
}

void TestCameraManager::deviceRecordRead()
{
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(bool, taken);
    // A record of other values: points shifted by 10, matrix and coefficients scaled.
    cam()->cameraLowPoints = {{355, 88}, {841, 86}, {844, 568}, {360, 574}};
    // Values that differ from the defaults, so that the checks below can tell a record that was
    // taken from one that was ignored.
    cam()->cameraMatrix *= 1.5;
    cam()->cameraDistCoeffs *= 0.5;
    QByteArray rec = cam()->createCameraCalibrateDataToDev();
    // Cloned because copies of a cv::Mat share their data. A plain copy could change together with
    // the manager's matrix.
    const cv::Mat matrix = cam()->cameraMatrix.clone();
    const cv::Mat coeffs = cam()->cameraDistCoeffs.clone();
    // Cuts the 232 bytes to 216 for the short record and fills up to 240 with a non-zero byte for
    // the longer one. For 232 it changes nothing.
    rec = rec.left(size).leftJustified(size, '\x7f');
    cam()->resetToDefaults();
    cam()->updateDevCameraCalibrateToFile({{uchar(type), rec}});
    const QString file = QString::fromStdString(cam()->getCameraCalibrateFile());
    // An accepted record is also stored, so the presence of the file shows whether it was taken.
    // The folder is new for each row and starts without one.
    QCOMPARE(QFile::exists(file), taken);
    const cv::Point2f first = taken ? cv::Point2f(355, 88) : cv::Point2f(345, 78);
    QCOMPARE(cam()->cameraLowPoints.size(), size_t(4));
    QCOMPARE(cam()->cameraLowPoints[0], first);
    // The record carries one set of points, and the manager uses it for all three planes.
    QCOMPARE(cam()->cameraHightPoints[0], first);
    QCOMPARE(cam()->cameraFindPoints[0], first);
    QCOMPARE(cv::norm(cam()->cameraMatrix, matrix, cv::NORM_INF) == 0, taken);
    QCOMPARE(cv::norm(cam()->cameraDistCoeffs, coeffs, cv::NORM_INF) == 0, taken);
}

void TestCameraManager::fileRoundTripReadByStockOpenCv()
{
    cam()->cameraDebug = true;
    // 345.125 is exact in binary and 78.3 is not. The second value comes back equal only if the
    // file holds enough digits for a float.
    cam()->cameraLowPoints[0] = cv::Point2f(345.125f, 78.3f);
    QVERIFY(cam()->writeCameraCalibrateToFile());
    cam()->resetToDefaults();
    // The reset before this makes sure that the values checked below come from the file and not
    // from memory.
    QVERIFY(cam()->init());
    QVERIFY(cam()->cameraDebug);  // kept through every later write
    QCOMPARE(cam()->cameraLowPoints[0], cv::Point2f(345.125f, 78.3f));
    QCOMPARE(cam()->cameraMatrix.at<double>(0, 0), 397.5518074415427);
    QCOMPARE(cam()->cameraDistCoeffs.at<double>(11, 0), -0.00011770166681201116);

    // Only the checks that follow need Python. The manager's own round trip has been checked by
    // this point.
    if (!pythonOpenCvAvailable())
        QSKIP("python3 with OpenCV (python3-opencv) is not installed");
    QJsonObject o;
    QVERIFY(runPython({QStringLiteral("read"), QString::fromStdString(cam()->getCameraCalibrateFile())}, o));
    const QStringList order = {"cameraDebug", "boardWidth", "boardHeight", "squareSize", "cameraFrameWidth",
                               "cameraFrameHeight", "cameraLowMM", "cameraHighMM", "cameraFindMM",
                               "cameraLowPoints", "cameraHightPoints", "cameraFindPoints", "cameraMatrix",
                               "cameraDistCoeffs", "cameraRMS"};
    QStringList got;
    // QJsonObject sorts its keys, so the order in the file would be lost. The helper sends it in a
    // list of its own.
    for (const QJsonValue& v : o.value("__order__").toArray())
        got << v.toString();
    QCOMPARE(got, order);
    QCOMPARE(o.value("cameraDebug").toInt(), 1);
    QCOMPARE(o.value("boardWidth").toInt(), 10);
    QCOMPARE(o.value("boardHeight").toInt(), 7);
    QCOMPARE(o.value("squareSize").toDouble(), 15.0);
    QCOMPARE(o.value("cameraFrameWidth").toDouble(), 1280.0);
    QCOMPARE(o.value("cameraFindMM").toInt(), 9);
    QCOMPARE(o.value("cameraRMS").toDouble(), 100.0);
    const QJsonArray high = o.value("cameraHightPoints").toArray();
    // Points are stored flat as x, y, x, y, so four points make eight numbers and index 7 is the y
    // of the last one.
    QCOMPARE(high.size(), 8);
    QCOMPARE(high.at(7).toDouble(), 564.0);
    // Parsed as a double, the text is not exactly 78.3f, so it is narrowed to a float before the
    // comparison.
    QCOMPARE(float(o.value("cameraLowPoints").toArray().at(1).toDouble()), 78.3f);
    const QJsonArray m = o.value("cameraMatrix").toArray();
    QCOMPARE(m.size(), 3);
    QCOMPARE(m.at(1).toArray().at(2).toDouble(), 464.3894350213519);
    const QJsonArray d = o.value("cameraDistCoeffs").toArray();
    QCOMPARE(d.size(), 12);
    QCOMPARE(d.at(5).toArray().at(0).toDouble(), 0.5213486771378552);
}

void TestCameraManager::malformedFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("read");
    // A word the reason of a refusal holds; empty: not looked at.
    QTest::addColumn<QString>("reasonHolds");
    // Qt calls a data function before init(), when m_folder is not set, so the sample is written
    // into a folder of its own. Taking it from the real writer keeps the rows in step with the
    // file format.
    const QByteArray good = [] {
        TestAppFolder tmp;
        CameraManager::getInstance()->resetToDefaults();
        CameraManager::getInstance()->writeCameraCalibrateToFile();
        QFile f(tmp.filePath("CameraCalibrate.json"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QVERIFY(good.contains("cameraLowPoints"));
    // Each broken row is the good file with one text exchanged, at every place where it occurs. A
    // text that is not found ends the program: the row would otherwise test the unchanged file and
    // prove nothing.
    auto replaced = [&](const QByteArray& from, const QByteArray& to) {
        QByteArray b = good;
        if (!b.contains(from))
            qFatal("the calibration file holds no %s", from.constData());
        return b.replace(from, to);
    };
    QTest::newRow("the defaults") << good << true << QString();
    QTest::newRow("garbage") << QByteArray("\x01\xff{{{not json") << false << QString();
    QTest::newRow("empty") << QByteArray() << false << QString();
    // Two more numbers turn 8 into 10, a whole number of points but one too many. The next row has
    // 9, which cannot be split into pairs.
    QTest::newRow("five low points") << replaced("\"cameraLowPoints\": [", "\"cameraLowPoints\": [ 1., 2.,") << false << QString();
    QTest::newRow("odd count") << replaced("\"cameraLowPoints\": [", "\"cameraLowPoints\": [ 1.,") << false << QString();
    QTest::newRow("no matrix") << replaced("\"cameraMatrix\"", "\"otherMatrix\"") << false << QString();
    QTest::newRow("no square size") << replaced("\"squareSize\"", "\"otherSize\"") << false << QString();
    QTest::newRow("no board size: 10 x 7") << replaced("\"boardWidth\"", "\"bw\"").replace("\"boardHeight\"", "\"bh\"")
                                           << true << QString();
    // Only the matrix has three columns; the coefficients have one and stay as they are.
    QTest::newRow("matrix 3 x 2") << replaced("\"cols\": 3,", "\"cols\": 2,") << false << QString();

    // Refused before OpenCV reads them: its reader recurses once per level.
    const QByteArray deep = QByteArray(70000, '[') + QByteArray(70000, ']');
    // The brackets add 140000 bytes, which is below the reader's limit of 262144, so it is the
    // depth that must be refused and not the size.
    QTest::newRow("nested 70000 deep") << replaced("\"cameraDebug\"", "\"deep\": " + deep + ", \"cameraDebug\"")
                                       << false << QString();
    // Blanks keep the content valid, so only the length is wrong: 300 x 1024 = 307200 bytes
    // against 262144.
    QTest::newRow("larger than a calibration file")
        << replaced("\"cameraDebug\"", QByteArray(300 * 1024, ' ') + "\"cameraDebug\"") << false << QString();
    // The 2000 characters cut from the middle are 1000 opening and 1000 closing brackets. Within
    // quotes they are plain text, so a depth count has to skip strings, or it would refuse a good
    // file.
    QTest::newRow("brackets inside a string") << replaced("\"cameraDebug\"", "\"note\": \"" + deep.mid(69000, 2000) + "\", \"cameraDebug\"")
                                              << true << QString();

    // Numbers that are no numbers, and frames no camera gives.
    QTest::newRow("square size inf") << replaced("\"squareSize\": 15.0", "\"squareSize\": 1e999") << false << QString();
    // .Nan is the spelling of OpenCV's own storage. NaN compares false with any bound, so a check
    // that only asks whether a value is too large or too small would let it pass.
    QTest::newRow("square size NaN") << replaced("\"squareSize\": 15.0", "\"squareSize\": .Nan") << false << QString();
    // 1e999 is beyond the range of a double and becomes infinity when read.
    QTest::newRow("trace point inf") << replaced("345.0,", "1e999,") << false << QString();
    QTest::newRow("trace point NaN") << replaced("345.0,", ".Nan,") << false << QString();
    QTest::newRow("matrix element NaN") << replaced("3.9755180744154268e+02", ".Nan") << false << QString();
    QTest::newRow("coefficient -inf") << replaced("3.0987842576779995e-01", "-1e999") << false << QString();
    // Both numbers are finite, but one float map of that size alone takes 16384 x 16384 x 4 bytes,
    // which is 1 GiB.
    QTest::newRow("frame 16384 x 16384")
        << replaced("\"cameraFrameWidth\": 1280.0", "\"cameraFrameWidth\": 16384.")
               .replace("\"cameraFrameHeight\": 960.0", "\"cameraFrameHeight\": 16384.")
        << false << QString();
    // Every number by its type and a range a calibration can have: OpenCV
    // itself reads a text as 3.4e38 and a real as an integer.
    QTest::newRow("square size as text") << replaced("\"squareSize\": 15.0", "\"squareSize\": \"15\"") << false << QString();
    QTest::newRow("square size 1e30") << replaced("\"squareSize\": 15.0", "\"squareSize\": 1e30") << false << QString();
    QTest::newRow("square size negative") << replaced("\"squareSize\": 15.0", "\"squareSize\": -15.") << false << QString();
    // A whole number is accepted where a real is expected. The opposite case, a board width of
    // 10.5, is refused because the fraction would be lost.
    QTest::newRow("square size an integer") << replaced("\"squareSize\": 15.0", "\"squareSize\": 15") << true << QString();
    QTest::newRow("board width as text") << replaced("\"boardWidth\": 10", "\"boardWidth\": \"10\"") << false << QString();
    QTest::newRow("board width 10.5") << replaced("\"boardWidth\": 10", "\"boardWidth\": 10.5") << false << QString();
    QTest::newRow("debug as text") << replaced("\"cameraDebug\": 0", "\"cameraDebug\": \"0\"") << false << QString();
    QTest::newRow("frame width as text")
        << replaced("\"cameraFrameWidth\": 1280.0", "\"cameraFrameWidth\": \"1280\"") << false << QString();
    QTest::newRow("low plane as text") << replaced("\"cameraLowMM\": 1", "\"cameraLowMM\": \"1\"") << false << QString();
    QTest::newRow("low plane 1e9 mm") << replaced("\"cameraLowMM\": 1", "\"cameraLowMM\": 1000000000") << false << QString();
    // Heights may be negative, unlike the size of a square.
    QTest::newRow("high plane -25 mm") << replaced("\"cameraHighMM\": 25", "\"cameraHighMM\": -25") << true << QString();
    QTest::newRow("trace point as text") << replaced("345.0,", "\"345\",") << false << QString();
    QTest::newRow("trace point a frame away") << replaced("345.0,", "1e7,") << false << QString();
    QTest::newRow("focal length negative")
        << replaced("3.9755180744154268e+02", "-3.9755180744154268e+02") << false << QString();
    // Only the exponent changes, from 645.6 to 645602 pixels, far outside any frame that is
    // accepted.
    QTest::newRow("principal point off the frame") << replaced("6.4560221896423275e+02", "6.4560221896423275e+05") << false << QString();
    QTest::newRow("coefficient 1e300") << replaced("3.0987842576779995e-01", "1e300") << false << QString();
    QTest::newRow("frame 1920 x 1080") << replaced("\"cameraFrameWidth\": 1280.0", "\"cameraFrameWidth\": 1920.")
                                              .replace("\"cameraFrameHeight\": 960.0", "\"cameraFrameHeight\": 1080.")
                                       << true << QString();
    // Matrices: their sizes checked before OpenCV sizes a buffer by them.
    const QByteArray matrixCols = "\"rows\": 3,\n        \"cols\": 3,";
    // The same key twice. A check that looks at one entry while the matrix is built from the other
    // would let the bad one through.
    QTest::newRow("second cols a list")
        << replaced(matrixCols, "\"rows\": 3,\n        \"cols\": 3,\n        \"cols\": [ 1, 2 ],") << false
        << "cameraMatrix";
    QTest::newRow("cols a list") << replaced(matrixCols, "\"rows\": 3,\n        \"cols\": [ 3, 3 ],") << false
                                 << "cameraMatrix";
    // As doubles this would need 200000 x 200000 x 8 bytes, or 320 GB, so the sizes must be
    // refused before memory is asked for.
    QTest::newRow("matrix 200000 x 200000")
        << replaced(matrixCols, "\"rows\": 200000,\n        \"cols\": 200000,") << false << "cameraMatrix";
    // The first matrix element is part of the text searched for, so the data key of the
    // coefficients keeps its name.
    QTest::newRow("matrix without its data") << replaced("\"data\": [ 3.9755180744154268e+02", "\"other\": [ 3.9755180744154268e+02")
                                             << false << "cameraMatrix";
    QTest::newRow("coefficients 12 x 2") << replaced("\"rows\": 12,\n        \"cols\": 1,", "\"rows\": 12,\n        \"cols\": 2,")
                                         << false << "cameraDistCoeffs";
    // Still twelve numbers in one line, so the direction does not matter. The 12 x 2 row above is
    // refused because its sizes call for 24.
    QTest::newRow("coefficients as a row") << replaced("\"rows\": 12,\n        \"cols\": 1,", "\"rows\": 1,\n        \"cols\": 12,")
                                           << true << QString();
}

void TestCameraManager::malformedFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, read);
    QFETCH(QString, reasonHolds);
    QFile f(m_folder->filePath("CameraCalibrate.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // init() only answers yes or no, so the reason is asked of the reader directly. Rows without
    // an expected word leave this out.
    if (!reasonHolds.isEmpty()) {
        CalibrationFile::Values v;
        QString problem;
        QVERIFY(!CalibrationFile::read(QFile::encodeName(f.fileName()).toStdString(), v, &problem));
        QVERIFY2(problem.contains(reasonHolds), qPrintable(problem));
    }
    // Something to lose: a calibration in memory that a bad file must not touch.
    cam()->cameraLowPoints[0] = cv::Point2f(1, 2);
    cam()->boardWidth = 9;
    // The two values set above are not the defaults: after a refusal they must still be there, and
    // after a good read the file's own must have replaced them.
    QCOMPARE(cam()->init(), read);
    QCOMPARE(cam()->cameraLowPoints[0] == cv::Point2f(1, 2), !read);
    QCOMPARE(cam()->boardWidth, read ? 10 : 9);
    // A refused file does not rebuild the board points for the width of 9, which would give 9 x 7
    // = 63. The 70 from the reset stay.
    QCOMPARE(int(cam()->boardObjectPoints.size()), read ? 70 : 70);
    // Holds for refused files too: the values in memory still give a working overlay.
    QVERIFY(cam()->hasOverlay());
}

void TestCameraManager::failedWriteKeepsNewCalibration()
{
    // The calibration file's place is taken by a folder: neither written nor read.
    QVERIFY(QDir(m_folder->path()).mkdir("CameraCalibrate.json"));
    const QList<QPointF> pts = {{300, 100}, {800, 100}, {800, 600}, {300, 600}};
    // False stands for the failed write only. The new points are in use all the same, as the
    // checks below show.
    QVERIFY(!cam()->setTracePoints(1, 1, pts));
    QVERIFY(!cam()->lastWriteOk());
    QCOMPARE(cam()->cameraLowPoints[2], cv::Point2f(800, 600));
    std::vector<cv::Point2f> mapped;
    cv::perspectiveTransform(cam()->cameraLowPoints, mapped, cam()->overlayHomography);
    // The third point must land on (735, 735), so the homography was computed anew from the points
    // that could not be saved.
    QVERIFY(std::abs(mapped[2].x - 735) < 1e-3);
}

void TestCameraManager::fullDiskKeepsEarlierFile_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<int>("room");      // bytes left on the disk
    QTest::addColumn<int>("findPoints"); // points of the third plane: the size of the new file
    for (const char* caller : {"write", "trace points", "machine's copy"})
        QTest::addRow("%s, disk full", caller) << caller << 0 << 4;
    // More than the page that is left: the first 4 KiB would fit. (The
    // machine's copy sets four points of its own.)
    for (const char* caller : {"write", "trace points"})
        QTest::addRow("%s, 12 KB into 4 KiB", caller) << caller << 4096 << 800;
}

// A calibration file that cannot be written whole is not written at all: the
// earlier one stays byte for byte, the write says so, and the disk's reason
// is there for the window to show.
void TestCameraManager::fullDiskKeepsEarlierFile()
{
    QFETCH(QString, caller);
    QFETCH(int, room);
    QFETCH(int, findPoints);
    SMALLDISK_RUN_IN_CHILD();
    const QString disk = SmallDisk::path();
    // Sends the calibration file to the small disk. The path is compared before anything is
    // written, since a full disk would otherwise have no effect on the file under test.
    QCoreApplication::instance()->setProperty(AppProperty::ClientParamPath, disk + QLatin1Char('/'));
    const QString file = QString::fromStdString(cam()->getCameraCalibrateFile());
    QCOMPARE(file, disk + QStringLiteral("/CameraCalibrate.json"));
    // An earlier file has to exist before the disk is filled, or there would be nothing for the
    // failed write to damage.
    QVERIFY(cam()->writeCameraCalibrateToFile());
    QFile earlierFile(file);
    QVERIFY(earlierFile.open(QIODevice::ReadOnly));
    const QByteArray earlier = earlierFile.readAll();
    earlierFile.close();
    QVERIFY(earlier.contains("cameraLowPoints"));
    QVERIFY(SmallDisk::fill(disk, room));

    const QList<QPointF> pts = {{300, 100}, {800, 100}, {800, 600}, {300, 600}};
    // The number of points sets the length of the new file: 4 keep it small, while 800 make it
    // longer than the 4096 bytes left.
    cam()->cameraFindPoints.assign(size_t(findPoints), cv::Point2f(1234.5f, 678.25f));
    bool written = true;
    if (caller == "write") {
        written = cam()->writeCameraCalibrateToFile();
    } else if (caller == "trace points") {
        written = cam()->setTracePoints(1, 1, pts);
        // Not read back from the earlier file: the new points stay in use.
        QCOMPARE(cam()->cameraLowPoints[2], cv::Point2f(800, 600));
    } else {
        cam()->cameraLowPoints = {{300, 100}, {800, 100}, {800, 600}, {300, 600}};
        const QByteArray record = cam()->createCameraCalibrateDataToDev();
        // Overwritten after the record was made, so that the points found below can only have come
        // from the record.
        cam()->cameraLowPoints = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
        written = cam()->updateDevCameraCalibrateToFile({{0, record}});
        QCOMPARE(cam()->cameraLowPoints[2], cv::Point2f(800, 600));
    }
    QVERIFY(!written);
    QVERIFY(!cam()->lastWriteOk());
    const QString reason = cam()->lastWriteError();
    // The reason must hold both the system's own text for a full disk and the path of the file.
    QVERIFY2(reason.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))) && reason.contains(file),
             qPrintable(reason));
    QVERIFY(earlierFile.open(QIODevice::ReadOnly));
    QCOMPARE(earlierFile.readAll(), earlier);
    earlierFile.close();
    QStringList left = QDir(disk).entryList(QDir::Files);
    left.sort();
    // Nothing but the earlier file and the one that fills the disk: a failed write must clear away
    // whatever it had begun.
    QCOMPARE(left, (QStringList{"CameraCalibrate.json", "filler"}));

    // Room again: the next write replaces the file and clears the reason.
    QVERIFY(QFile::remove(disk + QStringLiteral("/filler")));
    QVERIFY(cam()->writeCameraCalibrateToFile());
    QVERIFY(cam()->lastWriteOk());
    QVERIFY(cam()->lastWriteError().isEmpty());
    cam()->resetToDefaults();
    // Read after a reset, so the points counted below come from the file that has just been
    // written.
    QVERIFY(cam()->readCameraCalibrateFromFile());
    QCOMPARE(cam()->cameraFindPoints.size(), size_t(caller == "machine's copy" ? 4 : findPoints));
}

void TestCameraManager::writeRefusesWhatTheReaderWould_data()
{
    // Points of the third plane, which make the size of the new file.
    QTest::addColumn<int>("findPoints");
    QTest::newRow("over 1 MB") << 20000;
    // Beyond the reader's 262144 bytes by a little: refused as well.
    QTest::newRow("about 300 KB") << 5000;
}

// The writer writes nothing its reader would refuse at the next start: a
// calibration beyond the reader's size bound keeps the earlier file, with
// the reason, and leaves no temporary.
void TestCameraManager::writeRefusesWhatTheReaderWould()
{
    QFETCH(int, findPoints);
    const QString file = QString::fromStdString(cam()->getCameraCalibrateFile());
    // Written with the default points, which fit. This is the file that the refused write must
    // leave alone.
    QVERIFY(cam()->writeCameraCalibrateToFile());
    QFile earlierFile(file);
    QVERIFY(earlierFile.open(QIODevice::ReadOnly));
    const QByteArray earlier = earlierFile.readAll();
    earlierFile.close();

    cam()->cameraFindPoints.assign(size_t(findPoints), cv::Point2f(1234.5f, 678.25f));
    QVERIFY(!cam()->writeCameraCalibrateToFile());
    QVERIFY(!cam()->lastWriteOk());
    const QString reason = cam()->lastWriteError();
    // The bound appears as a number in the reason, so a change of the limit or of the wording has
    // to be made here too.
    QVERIFY2(reason.contains(file) && reason.contains(QStringLiteral("at most 262144")), qPrintable(reason));
    QVERIFY(earlierFile.open(QIODevice::ReadOnly));
    QCOMPARE(earlierFile.readAll(), earlier);
    earlierFile.close();
    // The pattern also matches names that continue after .json, so a temporary file left beside
    // the real one would show up.
    const QStringList left = QDir(QFileInfo(file).absolutePath()).entryList({"CameraCalibrate.json*"}, QDir::Files);
    QCOMPARE(left, QStringList{"CameraCalibrate.json"});

    // What fits is written and read back.
    cam()->cameraFindPoints.assign(4000, cv::Point2f(1234.5f, 678.25f));
    QVERIFY(cam()->writeCameraCalibrateToFile());
    QVERIFY(QFileInfo(file).size() <= 262144);
    cam()->resetToDefaults();
    QVERIFY(cam()->readCameraCalibrateFromFile());
    QCOMPARE(cam()->cameraFindPoints.size(), size_t(4000));
}

void TestCameraManager::tracePlanes()
{
    const QList<QPointF> pts = {{300, 100}, {800, 100}, {800, 600}, {300, 600}};
    QVERIFY(cam()->setTracePoints(2, 25, pts));
    QCOMPARE(cam()->cameraHightPoints[1], cv::Point2f(800, 100));
    // Still the default: setting the second plane must not touch the first.
    QCOMPARE(cam()->cameraLowPoints[1], cv::Point2f(831, 76));
    const QString file = QString::fromStdString(cam()->getCameraCalibrateFile());
    QVERIFY(QFile::exists(file));
    // Removed so that the next two calls show by its presence whether they write the file.
    QFile::remove(file);
    // The third plane reports success without writing. A later write for another plane stores its
    // points, as the manager writes all planes together.
    QVERIFY(cam()->setTracePoints(3, 10, pts));
    QVERIFY(!QFile::exists(file));
    QVERIFY(cam()->setTracePoints(1, 1, pts));
    QCOMPARE(cam()->cameraLowPoints[1], cv::Point2f(800, 100));
    QCOMPARE(cam()->cameraLowMM, 1);
    QVERIFY(QFile::exists(file));
}

void TestCameraManager::chessboardCalibrationMatchesStockOpenCv()
{
    SimCamera sim;
    const QString dir = m_folder->filePath("views");
    QDir().mkpath(dir);
    // Five views are not enough; the sixth makes it calibrate.
    for (int i = 0; i < sim.poseCount(); ++i) {
        sim.setBoardPose(i);
        cv::Mat view = sim.render();
        // Saved before the manager gets the picture, so the helper later reads it as it was
        // rendered. PNG loses nothing, and the two-digit number keeps the files in the order of
        // the poses.
        cv::imwrite(QString("%1/view%2.png").arg(dir).arg(i, 2, 10, QChar('0')).toStdString(), view);
        QVERIFY2(cam()->findImageCorners(view, true), qPrintable(QString("view %1").arg(i)));
        // After view 4 there are five. The call returns 1000 as its sign for too few views and
        // must keep those collected, since the loop goes on adding to them.
        if (i == 4)
            QCOMPARE(cam()->calibrateNormalCamera(), 1000.0);
    }
    const double rms = cam()->calibrateNormalCamera();
    QVERIFY2(rms < 0.5, qPrintable(QString::number(rms)));
    QCOMPARE(cam()->cameraRMS, rms);
    // These two share their data with the manager's matrices. The comparison after the reset
    // relies on resetToDefaults() giving the manager new matrices; written in place, the defaults
    // would show up in k as well.
    const cv::Mat k = cam()->cameraMatrix;
    const cv::Mat d = cam()->cameraDistCoeffs;
    // The model with rational and thin-prism terms but no tilt, which is twelve numbers in OpenCV.
    QCOMPARE(d.rows, 12);

    // Close to the model the views were rendered with: focal lengths within
    // 1 % and the same undistorted picture within half a pixel. The principal
    // point trades off against the thin-prism terms, so it is only near.
    const SimCameraModel& model = sim.model();
    for (int i = 0; i < 2; ++i) {
        // The diagonal holds the two focal lengths and column 2 the principal point, so i = 0
        // checks the x direction and i = 1 the y direction.
        QVERIFY(std::abs(k.at<double>(i, i) / model.cameraMatrix.at<double>(i, i) - 1) < 0.01);
        QVERIFY2(std::abs(k.at<double>(i, 2) - model.cameraMatrix.at<double>(i, 2)) < 50,
                 qPrintable(QString("%1 %2").arg(k.at<double>(i, 2)).arg(k.at<double>(i, i))));
    }
    // Compared where the boards were seen: at every detected corner.
    std::vector<cv::Point2f> pixels;
    for (const auto& view : cam()->imagePointsList)
        pixels.insert(pixels.end(), view.begin(), view.end());
    std::vector<cv::Point2f> byModel, byCalibration;
    // Both calls project with the model's matrix as the last argument. The results are then in the
    // same pixel units, and only the difference in lens correction remains.
    cv::undistortPoints(pixels, byModel, model.cameraMatrix, model.distCoeffs, cv::noArray(), model.cameraMatrix);
    cv::undistortPoints(pixels, byCalibration, k, d, cv::noArray(), model.cameraMatrix);
    // Up to a homography (the pose absorbs a small turn of the rays), which
    // the trace points fix anyway.
    const cv::Mat h = cv::findHomography(byCalibration, byModel, 0);
    std::vector<cv::Point2f> matched;
    cv::perspectiveTransform(byCalibration, matched, h);
    double worst = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        worst = std::max(worst, double(cv::norm(byModel[i] - matched[i])));
    QVERIFY2(worst < 0.5, qPrintable(QString::number(worst)));

    // Stored, and the file read back holds it.
    cam()->resetToDefaults();
    QVERIFY(cam()->init());
    // The norm must be exactly zero, so the text in the file has to give back every double bit for
    // bit. The test never calls the writer: calibrateNormalCamera() has stored its result itself.
    QCOMPARE(cv::norm(cam()->cameraMatrix, k, cv::NORM_INF), 0.0);

    if (!pythonOpenCvAvailable())
        QSKIP("python3 with OpenCV (python3-opencv) is not installed");
    QJsonObject o;
    // Board columns, rows and square size, the same as the manager's defaults, followed by the
    // folder with the saved views.
    QVERIFY(runPython({"calibrate", "10", "7", "15", dir}, o));
    QCOMPARE(o.value("views").toInt(), sim.poseCount());
    QVERIFY2(std::abs(o.value("rms").toDouble() - rms) < 1e-6 * rms,
             qPrintable(QString("%1 %2").arg(o.value("rms").toDouble(), 0, 'g', 12).arg(rms, 0, 'g', 12)));
    const QJsonArray pm = o.value("matrix").toArray();
    for (int i = 0; i < 9; ++i) {
        // The helper sends the matrix row by row: i = 5 is row 1, column 2, the y of the principal
        // point.
        const double mine = k.at<double>(i / 3, i % 3);
        // The tolerance is relative for large elements, about 0.0004 at 400, and stays at 1e-6 for
        // those below 1, because a purely relative one would be zero for the zeros.
        QVERIFY2(std::abs(pm.at(i).toDouble() - mine) <= 1e-6 * std::max(1.0, std::abs(mine)),
                 qPrintable(QString("%1: %2 %3").arg(i).arg(pm.at(i).toDouble(), 0, 'g', 12).arg(mine, 0, 'g', 12)));
    }
    const QJsonArray pd = o.value("coeffs").toArray();
    QCOMPARE(pd.size(), 12);
    // Ten times looser than for the matrix. For coefficients below 1 this is an absolute tolerance
    // of 1e-5.
    for (int i = 0; i < 12; ++i)
        QVERIFY(std::abs(pd.at(i).toDouble() - d.at<double>(i, 0)) <= 1e-5 * std::max(1.0, std::abs(d.at<double>(i, 0))));
}

void TestCameraManager::simulatedCameraOpensAndCorrects()
{
    SimCamera sim;
    sim.setFramePath(m_folder->filePath("camera/frame.png"));
    // This parameter makes the manager take the simulated frame file for a camera. It has to be
    // set before the cameras are counted or opened.
    m_params->setParam(QLatin1String(SettingKeys::CameraSimFrame), sim.framePath());
    QCOMPARE(cam()->getCameraCount(), 0);  // nothing written yet: no camera
    QVERIFY(!cam()->openCamera(0));
    QVERIFY(!cam()->captureOk);
    QVERIFY(sim.writeFrame());
    QCOMPARE(cam()->getCameraCount(), 1);
    cam()->cameraFrameWidth = 640;  // asked for; the camera delivers its own size
    QVERIFY(cam()->openCamera(0));
    QVERIFY(cam()->isCameraOpen());
    // Opening overwrites the size asked for with the one the camera gives, so 640 becomes 1280.
    QCOMPARE(cam()->cameraFrameWidth, 1280.0);
    QCOMPARE(cam()->cameraFrameHeight, 960.0);
    QVERIFY(cam()->resetCameraParam());
    QCOMPARE(cam()->getCameraParam(cv::CAP_PROP_CONTRAST), 32.0);
    // Needed after opening, as the correction maps depend on the frame size that openCamera() has
    // just set.
    cam()->initCorrectParam();
    const QImage raw = cam()->captureOneRawImage();
    QCOMPARE(raw.size(), QSize(1280, 960));
    // Without the overlay the result is the whole undistorted picture, 1.2 times the frame. With
    // it, the picture is warped to the 1020 square and gets an alpha channel, so that places the
    // camera does not see stay transparent.
    const QImage undistorted = cam()->captureAndCorrectOneNormalImage(false);
    QCOMPARE(undistorted.size(), QSize(1536, 1152));
    QCOMPARE(undistorted.format(), QImage::Format_RGB888);
    const QImage overlay = cam()->captureAndCorrectOneNormalImage(true);
    QCOMPARE(overlay.size(), QSize(1020, 1020));
    QCOMPARE(overlay.format(), QImage::Format_ARGB32);
    // The default trace points put the camera's view somewhere in the middle
    // of the field; far corners of the overlay are outside it.
    QCOMPARE(qAlpha(overlay.pixel(1, 1)), 0);
    QCOMPARE(qAlpha(overlay.pixel(510, 510)), 255);

    // The frame file goes away: the read fails as an unplugged camera's would.
    QFile::remove(sim.framePath());
    // The camera still counts as open here. The failure shows in the null picture and in
    // captureOk, which callers have to check after each capture.
    QVERIFY(cam()->captureOneRawImage().isNull());
    QVERIFY(!cam()->captureOk);
    cam()->closeCamera();
    QVERIFY(!cam()->isCameraOpen());
}

void TestCameraManager::captureThread()
{
    SimCamera sim;
    sim.setFramePath(m_folder->filePath("frame.png"));
    m_params->setParam(QLatin1String(SettingKeys::CameraSimFrame), sim.framePath());
    cam()->startVideoThread();  // closed camera: nothing
    QVERIFY(!cam()->isVideoThreadRun());
    QVERIFY(sim.writeFrame());
    QVERIFY(cam()->openCamera(0));
    // The thread delivers corrected pictures, so the maps must be ready before it starts.
    cam()->initCorrectParam();
    cam()->startVideoThread();
    QVERIFY(cam()->isVideoThreadRun());
    // Qt fails the test if this message does not come, so the line also proves that the second
    // start was noticed and turned away.
    QTest::ignoreMessage(QtDebugMsg, "videoThread is already running");
    cam()->startVideoThread();
    // Pictures arrive from the other thread at an unknown time, so the test polls for the first
    // one for up to five seconds.
    QVERIFY(QTest::qWaitFor([this] { return !cam()->getLatestCorrectImage().isNull(); }, 5000));
    CameraStandIn::frameLock().lock();
    // This thread holds the lock itself, so a getter that waited for it would never return. A null
    // picture can therefore also mean that the lock was taken, not just that no frame has come
    // yet.
    QVERIFY(cam()->getLatestCorrectImage().isNull());  // busy: at once, no wait
    CameraStandIn::frameLock().unlock();
    cam()->stopVideoThread();
    QVERIFY(!cam()->isVideoThreadRun());
    // Stopping the thread and closing the camera are separate steps: after the stop, the camera
    // stays open.
    QVERIFY(cam()->isCameraOpen());
    QVERIFY(!cam()->getLatestCorrectImage().isNull());  // survives the stop
    // The second call must do no harm, since init() and cleanup() also close a camera that may
    // never have been opened.
    cam()->closeCamera();
    cam()->closeCamera();  // closed: nothing to do
}

QTEST_MAIN(TestCameraManager)
#include "tst_cameramanager.moc"
