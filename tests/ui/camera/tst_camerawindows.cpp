// The camera page, the camera panel and the distortion calibration window in
// the whole program, with the simulated camera as the only camera.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <opencv2/videoio.hpp>

#include "app/services/appproperties.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/waitdialog.h"
#include "camera/cameramanager.h"
#include "camera/windows/cameracalibratewnd.h"
#include "camera/windows/cameramain.h"
#include "camera/windows/cameratracepointswnd.h"
#include "camera/windows/editcamerawnd.h"
#include "common/core_gui.h"
#include "common/smalldisk.h"
#include "common/uimain_boxanswers.h"
#include "common/uimain_fixture.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/canvas/mygraphicsview.h"
#include "link/serialcontrol.h"
#include "tools/machine-sim/simcamera.h"
#include "ui/camera/nextbox.h"
#include "ui/main/qwmainwindow.h"

class TestCameraWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pageListsOpensAndCloses();
    void pageWithoutCamera();
    void panelStepsAndCaptureThread();
    void distortionCalibration();
    void distortionCalibrationOnFullDisk();
    void distortionCalibrationBehindWaitDialog();
    void unpluggedCameraReported();
    void closingTheMainWindowReleasesTheCamera_data();
    void closingTheMainWindowReleasesTheCamera();
    void panelJogsTheMachine_data();
    void panelJogsTheMachine();

private:
    bool openFromPage();
    // The camera opened from the page, the panel shown and the board captured
    // in every pose of the simulated camera; null when the camera did not open.
    CameraCalibrateWnd* openPanelAndCaptureEveryPose();
    CameraManager* cam() { return CameraManager::getInstance(); }
    EditCameraWnd* page() { return m_f->child<EditCameraWnd>("EditCameraWnd"); }
    CameraMain* panel() { return m_f->child<CameraMain>("CameraMain"); }
    template <class T = QPushButton>
    T* pageChild(const char* name) { return page()->findChild<T*>(QLatin1String(name)); }

    std::unique_ptr<MainWindowFixture> m_f;
    std::unique_ptr<SimCamera> m_sim;
};

void TestCameraWindows::init()
{
    cam()->closeCamera();
    cam()->resetToDefaults();
    m_f = std::make_unique<MainWindowFixture>();
    m_sim = std::make_unique<SimCamera>();
    m_sim->setFramePath(m_f->app.filePath(QStringLiteral("simcamera/frame.png")));
    m_f->store()->setParam(QLatin1String(SettingKeys::CameraSimFrame), m_sim->framePath());
}

void TestCameraWindows::cleanup()
{
    if (m_f->top && panel())
        panel()->hide();
    cam()->closeCamera();
    m_f.reset();
    m_sim.reset();
    cam()->resetToDefaults();
}

bool TestCameraWindows::openFromPage()
{
    pageChild("btnRefresh")->click();
    if (pageChild<QComboBox>("cmbCamera")->count() != 1)
        return false;
    pageChild("btnOpenCamera")->click();
    return QTest::qWaitFor([this] { return cam()->isCameraOpen() && cam()->isVideoThreadRun(); }, 5000);
}

CameraCalibrateWnd* TestCameraWindows::openPanelAndCaptureEveryPose()
{
    if (!m_sim->writeFrame())
        return nullptr;
    page()->show();
    if (!openFromPage())
        return nullptr;
    m_f->window->popupCameraMain();
    CameraCalibrateWnd* w = panel()->calibrateWnd();
    for (int i = 0; i < m_sim->poseCount(); ++i) {
        m_sim->setBoardPose(i);
        w->findChild<QPushButton*>("btnCapture")->click();
    }
    return w;
}

void TestCameraWindows::pageListsOpensAndCloses()
{
    QVERIFY(m_sim->writeFrame());
    page()->show();
    QVERIFY(pageChild("btnCalibrateCamera")->isHidden());
    QCOMPARE(pageChild("btnOpenCamera")->text(), QStringLiteral("打开摄像头"));
    QVERIFY(openFromPage());
    QCOMPARE(pageChild<QComboBox>("cmbCamera")->itemText(0), QStringLiteral("Camera 1"));
    QCOMPARE(pageChild<QComboBox>("cmbCamera")->itemData(0).toInt(), 0);
    QTRY_COMPARE(pageChild("btnOpenCamera")->text(), QStringLiteral("关闭摄像头"));
    QVERIFY(!pageChild("btnCalibrateCamera")->isHidden());
    QVERIFY(!pageChild<QSlider>("sliderGain")->isHidden());
    MyGraphicsView* view = m_f->doc()->getView();
    QVERIFY(view->isVideoVisable());
    // The canvas gets the overlay frames of the capture thread.
    QTRY_VERIFY_WITH_TIMEOUT(!view->videoImage().isNull(), 5000);
    const int side = int(3 * cam()->lensSizeMM);  // 3 px per mm of the field
    QCOMPARE(view->videoImage().size(), QSize(side, side));

    // Sliders drive the camera's properties.
    pageChild<QSlider>("sliderContrast")->setValue(40);
    QCOMPARE(cam()->getCameraParam(cv::CAP_PROP_CONTRAST), 40.0);
    pageChild("btnReset")->click();
    QCOMPARE(pageChild<QSlider>("sliderContrast")->value(), 32);
    QCOMPARE(pageChild<QSlider>("sliderSaturation")->value(), 64);

    // Esc neither closes nor hides the page.
    QTest::keyClick(page(), Qt::Key_Escape);
    QVERIFY(!page()->isHidden());

    // A lost link closes the camera; a link that comes up does nothing.
    emit m_f->window->connectStatusChangedUI(1);
    QVERIFY(cam()->isCameraOpen());
    emit m_f->window->connectStatusChangedUI(0);
    QVERIFY(!cam()->isCameraOpen());
    QVERIFY(!view->isVideoVisable());
    QCOMPARE(pageChild("btnOpenCamera")->text(), QStringLiteral("打开摄像头"));
    QVERIFY(pageChild("btnCalibrateCamera")->isHidden());

    // Open again and close with the button, without looking at the list.
    pageChild("btnOpenCamera")->click();
    QVERIFY(QTest::qWaitFor([this] { return cam()->isVideoThreadRun(); }, 5000));
    pageChild<QComboBox>("cmbCamera")->clear();
    pageChild("btnOpenCamera")->click();
    QVERIFY(!cam()->isCameraOpen());
    QVERIFY(!cam()->isVideoThreadRun());
}

void TestCameraWindows::pageWithoutCamera()
{
    page()->show();
    NextBox box;
    pageChild("btnRefresh")->click();
    QCOMPARE(box.get(), QStringLiteral("未发现可用摄像头,请确认:\n设备摄像头已连接电脑\n摄像头未被其他应用占用"));
    QCOMPARE(pageChild<QComboBox>("cmbCamera")->count(), 0);
    pageChild("btnOpenCamera")->click();  // nothing listed: nothing happens
    QVERIFY(!cam()->isCameraOpen());

    // Listed, but gone by the time it is opened.
    QVERIFY(m_sim->writeFrame());
    pageChild("btnRefresh")->click();
    QFile::remove(m_sim->framePath());
    NextBox failed;
    pageChild("btnOpenCamera")->click();
    QCOMPARE(failed.get(), QStringLiteral("打开摄像头失败,请确认:\n设备摄像头已连接电脑\n摄像头未被其他应用占用"));
    QVERIFY(pageChild("btnCalibrateCamera")->isHidden());
}

void TestCameraWindows::panelStepsAndCaptureThread()
{
    QVERIFY(m_sim->writeFrame());
    page()->show();
    QVERIFY(openFromPage());
    QTRY_VERIFY(!pageChild("btnCalibrateCamera")->isHidden());
    cam()->setCameraParam(cv::CAP_PROP_EXPOSURE, -5);
    pageChild("btnCalibrateCamera")->click();
    CameraMain* p = panel();
    QVERIFY(p->isVisible());
    QVERIFY(!cam()->isVideoThreadRun());
    QVERIFY(!m_f->doc()->getView()->isVideoVisable());
    QCOMPARE(p->findChild<QSlider*>("sliderExposure")->value(), -5);
    QVERIFY(p->findChild<QPushButton*>("btnCalibrate")->isChecked());
    QCOMPARE(p->findChild<QLabel*>("labelTip")->text(),
             QStringLiteral("把校正板摆放在不同位置并拍照，至少6张，最好15张以上"));
    CameraCalibrateWnd* calibrate = p->calibrateWnd();
    QVERIFY(calibrate && calibrate->isVisible());
    QVERIFY(!p->tracePointsWnd());

    p->findChild<QPushButton*>("btnLow")->click();
    CameraTracePointsWnd* trace = p->tracePointsWnd();
    QVERIFY(trace && trace->isVisible());
    p->findChild<QPushButton*>("btnLow")->click();
    QCOMPARE(p->tracePointsWnd(), trace);
    QCOMPARE(p->findChildren<CameraTracePointsWnd*>().size(), 1);
    QVERIFY(!calibrate->isVisible());
    // The trace-point window shows the undistorted frame.
    QTRY_VERIFY(!trace->findChild<QLabel*>("labelVideo")->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(trace->findChild<QLabel*>("labelVideo")->size(), QSize(int(1536 * 0.5787037f), int(1152 * 0.5787037f)));
    p->findChild<QPushButton*>("btnCalibrate")->click();
    QCOMPARE(p->calibrateWnd(), calibrate);
    QVERIFY(calibrate->isVisible() && !trace->isVisible());

    // Esc hides the panel; with the camera open, thread and overlay run again.
    QTest::keyClick(p, Qt::Key_Escape);
    QVERIFY(!p->isVisible());
    QVERIFY(cam()->isVideoThreadRun());
    QVERIFY(m_f->doc()->getView()->isVideoVisable());

    // Closed camera: showing and hiding the panel starts nothing.
    page()->closeCamera();
    m_f->window->popupCameraMain();
    QCOMPARE(p->findChild<QSlider*>("sliderExposure")->value(), 0);
    p->findChild<QPushButton*>("btnWndClose")->click();
    QVERIFY(!p->isVisible());
    QVERIFY(!cam()->isVideoThreadRun());
    QVERIFY(!m_f->doc()->getView()->isVideoVisable());
}

void TestCameraWindows::distortionCalibration()
{
    QVERIFY(m_sim->writeFrame());
    page()->show();
    QVERIFY(openFromPage());
    m_f->window->popupCameraMain();
    CameraCalibrateWnd* w = panel()->calibrateWnd();
    auto* capture = w->findChild<QPushButton*>("btnCapture");
    auto* calibrate = w->findChild<QPushButton*>("btnCalibrate");
    auto* list = w->findChild<QListWidget*>("listWidget");
    auto* count = w->findChild<QLabel*>("labelCount");
    QTRY_VERIFY(!w->findChild<QLabel*>("labelVideo")->pixmap(Qt::ReturnByValue).isNull());

    // No board in view.
    NextBox notFound;
    capture->click();
    QVERIFY(notFound.get().startsWith(QStringLiteral("校正板识别失败,请检查:\n1.保证图片中能看到完整的校正板")));
    QCOMPARE(list->count(), 0);

    for (int i = 0; i < 5; ++i) {
        m_sim->setBoardPose(i);
        capture->click();
    }
    QCOMPARE(list->count(), 5);
    QCOMPARE(count->text(), QStringLiteral("已捕获5"));
    NextBox tooFew;
    calibrate->click();
    QCOMPARE(tooFew.get(), QStringLiteral("已捕获图片的数量不足"));
    QCOMPARE(cam()->cameraRMS, 100.0);

    for (int i = 5; i < m_sim->poseCount(); ++i) {
        m_sim->setBoardPose(i);
        capture->click();
    }
    QCOMPARE(list->count(), m_sim->poseCount());
    NextBox result;
    calibrate->click();
    const QString text = result.get();
    QVERIFY2(text.startsWith(QStringLiteral("畸变校正完成\n误差为")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("误差较小，请进行下一步[描点校正]")), qPrintable(text));
    // No machine connected: said so, and nothing claims the machine has it.
    QVERIFY2(text.endsWith(QStringLiteral("设备未连接,校正结果未写入设备")), qPrintable(text));
    QVERIFY(cam()->cameraRMS < 1);
    QVERIFY(QFile::exists(QString::fromStdString(cam()->getCameraCalibrateFile())));
    QCOMPARE(cam()->findCornersCount(), m_sim->poseCount());

    w->findChild<QPushButton*>("btnClear")->click();
    QCOMPARE(list->count(), 0);
    QCOMPARE(count->text(), QStringLiteral("已捕获0"));
    QCOMPARE(cam()->findCornersCount(), 0);
    coreGrab(panel(), QStringLiteral("camera-panel"));
}

// A calibration on a full disk: the result box says it was not saved, with
// the disk's reason; the earlier file stays and the new result is in use.
void TestCameraWindows::distortionCalibrationOnFullDisk()
{
    SMALLDISK_RUN_IN_CHILD();
    CameraCalibrateWnd* w = openPanelAndCaptureEveryPose();
    QVERIFY(w);
    QCOMPARE(w->findChild<QListWidget*>("listWidget")->count(), m_sim->poseCount());

    const QString disk = SmallDisk::path();
    QCoreApplication::instance()->setProperty(AppProperty::ClientParamPath, disk + QLatin1Char('/'));
    const QString file = disk + QStringLiteral("/CameraCalibrate.json");
    QVERIFY(cam()->writeCameraCalibrateToFile());
    const auto bytes = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray earlier = bytes();
    QVERIFY(!earlier.isEmpty());
    QVERIFY(SmallDisk::fill(disk, 0));

    NextBox result;
    w->findChild<QPushButton*>("btnCalibrate")->click();
    const QString text = result.get();
    QVERIFY2(text.startsWith(QStringLiteral("畸变校正完成\n误差为")), qPrintable(text));
    const QString tail = QStringLiteral("设备未连接,校正结果未写入设备\n畸变校正结果无法保存到磁盘，只保存在内存中\n错误原因\n"
                                        "无法写入 ")
                         + file;
    QVERIFY2(text.contains(tail), qPrintable(text));
    QVERIFY2(text.endsWith(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(text));
    QCOMPARE(bytes(), earlier);
    QVERIFY(cam()->cameraRMS < 1);
}

// The calibration runs on the wait dialog's worker: the dialog shows while it
// runs, the window goes on answering (its video keeps coming), and the result
// box follows with the calibration stored.
void TestCameraWindows::distortionCalibrationBehindWaitDialog()
{
    CameraCalibrateWnd* w = openPanelAndCaptureEveryPose();
    QVERIFY(w);
    m_sim->setBoardPose(-1);
    auto* video = w->findChild<QLabel*>("labelVideo");
    QTRY_VERIFY(!video->pixmap(Qt::ReturnByValue).isNull());

    // Looked at from the GUI thread's own loop while the step runs.
    bool dialogSeen = false;
    QElapsedTimer running;
    qint64 runningMs = 0;
    QSet<qint64> framesWhileRunning;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        auto* wait = qobject_cast<WaitDialog*>(QApplication::activeModalWidget());
        if (!wait || !wait->isVisible() || wait->isTaskFinished())
            return;
        if (!dialogSeen)
            running.start();
        dialogSeen = true;
        runningMs = running.elapsed();
        framesWhileRunning.insert(video->pixmap(Qt::ReturnByValue).cacheKey());
    });
    watch.start(10);
    NextBox result;
    w->findChild<QPushButton*>("btnCalibrate")->click();
    const QString text = result.get();
    watch.stop();
    QVERIFY(dialogSeen);
    // The video timer (200 ms) ticked while the worker calibrated.
    if (runningMs > 600)
        QVERIFY2(framesWhileRunning.size() >= 2,
                 qPrintable(QString("%1 frames in %2 ms").arg(framesWhileRunning.size()).arg(runningMs)));
    QVERIFY2(text.startsWith(QStringLiteral("畸变校正完成\n误差为")), qPrintable(text));
    QVERIFY(cam()->cameraRMS < 1);
    QVERIFY(QFile::exists(QString::fromStdString(cam()->getCameraCalibrateFile())));
    QVERIFY(!qobject_cast<WaitDialog*>(QApplication::activeModalWidget()));
}

void TestCameraWindows::unpluggedCameraReported()
{
    QVERIFY(m_sim->writeFrame());
    page()->show();
    QVERIFY(openFromPage());
    m_f->window->popupCameraMain();
    QVERIFY(panel()->isVisible());
    QSignalSpy errors(m_f->facade(), &EditObjectView::devErrorChanged);
    BoxAnswers boxes;
    QFile::remove(m_sim->framePath());
    // The calibration window's timer reports the camera error; the main
    // window closes the camera, the panel and the page, and says so once:
    // the canvas overlay and the other timers have nothing left to report.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 5000);
    QCOMPARE(boxes.texts.first(), QStringLiteral("摄像头错误，请检查摄像头连接是否正常!"));
    QVERIFY(errors.count() > 0);
    QCOMPARE(errors.first().at(0).toInt(), 2);
    QCOMPARE(errors.first().at(1).toInt(), 4);
    QTest::qWait(1500);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(!panel()->isVisible());
    QVERIFY(!cam()->isCameraOpen());
    QVERIFY(!cam()->isVideoThreadRun());
    QCOMPARE(pageChild("btnOpenCamera")->text(), QStringLiteral("打开摄像头"));
    QVERIFY(pageChild("btnCalibrateCamera")->isHidden());
    QVERIFY(pageChild<QSlider>("sliderGain")->isHidden());
}

void TestCameraWindows::closingTheMainWindowReleasesTheCamera_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("panelShown");
    QTest::newRow("main window closed") << "main" << false;
    QTest::newRow("top window closed") << "top" << false;
    // The panel's hide, on the way out, would start the thread again on an
    // open camera.
    QTest::newRow("top window closed, panel shown") << "top" << true;
    // A quit without a close (the restart for a new language).
    QTest::newRow("top window deleted") << "delete" << false;
}

void TestCameraWindows::closingTheMainWindowReleasesTheCamera()
{
    QFETCH(QString, how);
    QFETCH(bool, panelShown);
    QVERIFY(m_sim->writeFrame());
    page()->show();
    QVERIFY(openFromPage());
    QPointer<QThread> thread = cam()->videoThread;
    QVERIFY(thread && thread->isRunning());
    if (panelShown) {
        m_f->window->popupCameraMain();
        QVERIFY(panel()->isVisible());
    }
    if (how == QLatin1String("main"))
        QVERIFY(m_f->window->close());
    else if (how == QLatin1String("top"))
        QVERIFY(m_f->top->close());
    else
        m_f->top.reset();
    // Joined and deleted before anything of the program goes.
    QVERIFY(!cam()->videoThread);
    QVERIFY(!thread);
    QVERIFY(!cam()->isVideoThreadRun());
    QVERIFY(!cam()->isCameraOpen());
}

void TestCameraWindows::panelJogsTheMachine_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("move");
    QTest::newRow("left") << "btnMoveLeft" << "G1 X-5 Y0 F1000 S100\n";
    QTest::newRow("right") << "btnMoveRight" << "G1 X5 Y0 F1000 S100\n";
    QTest::newRow("front") << "btnMoveFront" << "G1 X0 Y-5 F1000 S100\n";
    QTest::newRow("back") << "btnMoveBack" << "G1 X0 Y5 F1000 S100\n";
}

void TestCameraWindows::panelJogsTheMachine()
{
    QFETCH(QString, button);
    QFETCH(QString, move);
    m_f->store()->setParam(QLatin1String(SettingKeys::GrblMoveStep), 5.0);
    m_f->store()->setParam(QLatin1String(SettingKeys::LaserPreviewPower), 10.0);
    m_f->window->popupCameraMain();
    SerialControl* link = m_f->facade()->getSerialControl();
    const int before = link->getCurWaitSendData();
    panel()->findChild<QPushButton*>(button)->click();
    // Nothing connected: the G-code lines wait in the link's ring.
    QStringList lines;
    for (int i = before; i < link->getCurWaitSendData(); ++i)
        lines << QString::fromLatin1(link->slotAt(link->readIndex() + i).cmd.mid(2));
    QCOMPARE(lines, (QStringList{"G21 G54\n", "G91\n", move, "G90\n", "M2\n"}));
    QVERIFY(panel()->findChild<QPushButton*>(button)->isChecked());
    QVERIFY(!panel()->findChild<QPushButton*>("btnCalibrate")->isChecked());
}

QTEST_MAIN(TestCameraWindows)
#include "tst_camerawindows.moc"
