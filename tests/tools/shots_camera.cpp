// Pictures of the camera windows with the simulated camera's picture: the
// distortion step with the chessboard, the trace-point step on the marked
// test square, and the camera page with the calibrated overlay on the canvas.
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

#include <opencv2/calib3d.hpp>

#include "app/appcontext.h"
#include "app/services/globalcfg.h"
#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "camera/cameramanager.h"
#include "camera/windows/cameracalibratewnd.h"
#include "camera/windows/cameramain.h"
#include "camera/windows/cameratracepointswnd.h"
#include "camera/windows/editcamerawnd.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "link/serialcontrol.h"
#include "tests/tools/shots.h"
#include "tools/machine-sim/machinesim.h"
#include "tools/machine-sim/simcamera.h"
#include "ui/main/mainframeless.h"
#include "ui/main/objeditwnd.h"
#include "ui/main/qwmainwindow.h"

namespace {

constexpr int kField = 340;  // mm, what the simulated camera looks at

// Closes the next message box (the panel itself is modal too).
void closeNextBox()
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        auto* box = qobject_cast<MessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        box->close();
        poll->deleteLater();
    });
    poll->start(20);
}

int cameraScene(Shots::Session& s)
{
    QWMainWindow* main = s.window->mainWindow();
    EditObjectView* edit = s.context->editObject();
    MachineSim machine;
    if (!machine.start(MachineSim::testOptions()))
        return 1;
    SimCamera camera(&machine);
    camera.setFramePath(s.workDir + QStringLiteral("/simcamera/frame.png"));
    s.context->paramManage()->setParam(QLatin1String(SettingKeys::CameraSimFrame), camera.framePath());
    s.context->paramManage()->setParam(QLatin1String(LinkKeys::kTcpPort), double(machine.tcpPort()));
    // The machine's first read applies its field size whenever it ends (its
    // retries take a few seconds, and the scene goes on meanwhile): the
    // machine has the scene's field, and the scene waits for the read.
    const char lens[5] = {char(kField >> 8), char(kField & 0xff), 0, 0, 0};
    machine.state().lens = QByteArray(lens, 5);
    bool machineReady = false;
    const QMetaObject::Connection ready = QObject::connect(
        main, &QWMainWindow::connectStatusChangedUI, [&machineReady](char status) { machineReady = status == 1; });
    edit->getSerialControl()->setCommniType(SerialControl::COMMNI_TCP);
    edit->setCurDev(machine.name(), QStringLiteral("127.0.0.1"));
    for (int i = 0; i < 300 && !machineReady; ++i)
        s.wait(50);
    QObject::disconnect(ready);
    if (!machineReady)
        std::fprintf(stderr, "camera scene: the machine's first read did not end\n");
    main->updateUIWithLensize(kField);
    camera.writeFrame();

    auto* page = main->findChild<EditCameraWnd*>(QStringLiteral("EditCameraWnd"));
    main->objEditWnd()->tabWidget()->setCurrentWidget(page);
    page->findChild<QPushButton*>(QStringLiteral("btnRefresh"))->click();
    page->findChild<QPushButton*>(QStringLiteral("btnOpenCamera"))->click();
    CameraManager* cam = CameraManager::getInstance();
    for (int i = 0; i < 100 && !cam->isVideoThreadRun(); ++i)
        s.wait(50);
    if (!cam->isVideoThreadRun())
        return 1;

    int failures = 0;
    main->popupCameraMain();
    auto* panel = main->findChild<CameraMain*>(QStringLiteral("CameraMain"));
    panel->resize(1100, 700);
    CameraCalibrateWnd* cw = panel->calibrateWnd();
    for (int i = 0; i < camera.poseCount(); ++i) {
        camera.setBoardPose(i);
        cw->findChild<QPushButton*>(QStringLiteral("btnCapture"))->click();
    }
    camera.setBoardPose(4);
    s.wait(600);
    failures += s.grab(panel, QStringLiteral("camera-distortion")) ? 0 : 1;
    closeNextBox();
    cw->findChild<QPushButton*>(QStringLiteral("btnCalibrate"))->click();
    camera.setBoardPose(-1);

    panel->findChild<QPushButton*>(QStringLiteral("btnLow"))->click();
    CameraTracePointsWnd* tw = panel->tracePointsWnd();
    edit->clear();  // the scenes before left their objects
    bool done = false;
    QObject::connect(&machine, &MachineSim::jobFinished, [&done] { done = true; });
    tw->findChild<QPushButton*>(QStringLiteral("btnMark"))->click();
    for (int i = 0; i < 400 && !done; ++i)
        s.wait(50);
    if (!done)
        std::fprintf(stderr, "camera scene: the test square was not marked\n");
    s.wait(600);
    // The user's four clicks on the square's corners.
    const cv::Mat k = cam->cameraMatrix.clone();
    cv::Mat enlarged = k.clone();
    enlarged.at<double>(0, 2) += cam->cameraFrameWidth * 0.1;
    enlarged.at<double>(1, 2) += cam->cameraFrameHeight * 0.1;
    const double h = cam->rectTestSizeMM / 2;
    const cv::Point3d corners[4] = {{-h, h, 0}, {h, h, 0}, {h, -h, 0}, {-h, -h, 0}};
    for (const cv::Point3d& c : corners) {
        std::vector<cv::Point2d> seen{camera.model().project(c)}, flat;
        cv::undistortPoints(seen, flat, k, cam->cameraDistCoeffs, cv::noArray(), enlarged);
        tw->TracePointSlot(qRound(flat[0].x * tw->zoom()), qRound(flat[0].y * tw->zoom()));
    }
    s.wait(300);
    failures += s.grab(panel, QStringLiteral("camera-tracepoints")) ? 0 : 1;
    closeNextBox();
    tw->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    panel->hide();

    // The overlay under the document's square, on the canvas.
    edit->createCameraRectTest(int(cam->rectTestSizeMM), 5000, 50, 100);
    s.wait(800);
    failures += s.grab(s.window, QStringLiteral("camera-overlay")) ? 0 : 1;
    // The page itself, open, as it stands in its tab.
    page->resize(348, 718);
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->layout()->activate();
    failures += s.grab(page, QStringLiteral("camera-page")) ? 0 : 1;

    page->closeCamera();
    edit->clear();
    s.wait(100);
    return failures;
}

const bool registered = Shots::add("camera", cameraScene);

} // namespace
