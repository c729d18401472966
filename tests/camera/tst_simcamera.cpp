// The simulated camera: its frame file, its console lines and what it shows.

#include <QFileInfo>
#include <QTest>
#include <QTextStream>

#include <opencv2/imgcodecs.hpp>

#include "common/testapp.h"
#include "tools/machine-sim/simcamera.h"
#include "tools/machine-sim/simoptions.h"

// Checks the simulated camera from three sides: the command line option that names its frame file,
// the console lines it takes, and the picture it writes. The console test runs once per table row
// on a new camera, so no row depends on another. The picture test reads the file back from disk
// and uses the camera's own model to find the pixel to look at.
class TestSimCamera : public QObject
{
    Q_OBJECT
private slots:
    void option();
    void consoleLines_data();
    void consoleLines();
    void frameFileAndModel();
};

void TestSimCamera::option()
{
    SimOptions o;
    QString message;
    QVERIFY(SimOptions::parse({"sim", "--camera", "/tmp/frame.png"}, o, &message));
    QCOMPARE(o.cameraFramePath, QStringLiteral("/tmp/frame.png"));
}

void TestSimCamera::consoleLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("taken");
    // A pose of -1 means no board. Refused lines expect it too, as they must leave a new camera
    // unchanged.
    QTest::addColumn<int>("pose");
    QTest::newRow("a pose") << "board 3" << true << 3;
    QTest::newRow("off") << "board off" << true << -1;
    QTest::newRow("pose out of range") << "board 99" << false << -1;
    QTest::newRow("not a number") << "board x" << false << -1;
    QTest::newRow("board size") << "board size 9 6 20" << true << -1;
    QTest::newRow("board size too small") << "board size 2 6 20" << false << -1;
    QTest::newRow("not the camera's") << "status" << false << -1;
    QTest::newRow("camera state") << "camera" << true << -1;
}

void TestSimCamera::consoleLines()
{
    QFETCH(QString, line);
    QFETCH(bool, taken);
    QFETCH(int, pose);
    SimCamera camera;
    QString text;
    QTextStream out(&text);
    QCOMPARE(camera.execute(line, out), taken);
    QCOMPARE(camera.boardPose(), pose);
    // A line that is taken must print an answer, and a refused one must print nothing.
    QCOMPARE(text.isEmpty(), !taken);
}

void TestSimCamera::frameFileAndModel()
{
    TestAppFolder app;
    SimCamera camera;
    camera.setFramePath(app.filePath("cam/frame.png"));
    camera.setBoardPose(0);  // written at once
    const cv::Mat frame = cv::imread(app.filePath("cam/frame.png").toStdString());
    QCOMPARE(frame.cols, 1280);
    QCOMPARE(frame.rows, 960);
    // Written by rename: no temporary file stays behind.
    QVERIFY(!QFileInfo::exists(app.filePath("cam/.frame.tmp.png")));
    const SimCameraModel& m = camera.model();
    const cv::Point2d centre = m.project(cv::Point3d(0, 0, 0));
    // 640, 480 is the middle of the 1280 x 960 frame. The limit of 200 also keeps the pixel read
    // below inside the picture.
    QVERIFY(std::abs(centre.x - 640) < 200 && std::abs(centre.y - 480) < 200);
    camera.setBoardPose(-1);
    const cv::Mat plain = cv::imread(app.filePath("cam/frame.png").toStdString());
    // The bare workpiece is one grey under the field's centre.
    const cv::Vec3b px = plain.at<cv::Vec3b>(int(centre.y), int(centre.x));
    // OpenCV stores blue first, so this compares the blue channel.
    QCOMPARE(int(px[0]), 185);
}

QTEST_MAIN(TestSimCamera)
#include "tst_simcamera.moc"
