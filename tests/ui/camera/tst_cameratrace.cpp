// The whole camera road against the simulated machine and camera: the
// chessboard calibration, the marked test square, its four corners clicked in
// the trace-point window, and the overlay of the burned square over the
// document's square.

#include <QApplication>
#include <QDialogButtonBox>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>

#include <cerrno>
#include <cstring>

#include <opencv2/calib3d.hpp>

#include "app/services/appproperties.h"
#include "app/services/globalcfg.h"
#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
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
#include "link/linkids.h"
#include "link/serialcontrol.h"
#include "objects/cobjvector.h"
#include "tools/machine-sim/machinesim.h"
#include "tools/machine-sim/simcamera.h"
#include "ui/camera/nextbox.h"
#include "ui/main/qwmainwindow.h"
#include "ui/pages/objlistviewform.h"

namespace {

constexpr int kField = 340;  // mm, the simulated camera's workpiece

// Where a burned line lies across a band of the overlay: the darkness-weighted
// mean position, per row (vertical line) or column (horizontal line), over the
// middle of the edge (the labels sit outside the corners).
double linePosition(const QImage& overlay, bool vertical, int nominal, double* worst)
{
    const int from = 330, to = 690, reach = 15;
    double sum = 0;
    int n = 0;
    *worst = 0;
    for (int t = from; t <= to; ++t) {
        double w = 0, wp = 0;
        for (int d = -reach; d <= reach; ++d) {
            const int p = nominal + d;
            const QRgb px = vertical ? overlay.pixel(p, t) : overlay.pixel(t, p);
            if (qAlpha(px) < 255)
                continue;
            const double dark = std::max(0, 170 - qGray(px));
            w += dark;
            wp += dark * p;
        }
        if (w <= 0)
            continue;
        const double pos = wp / w;
        sum += pos;
        ++n;
        *worst = std::max(*worst, std::abs(pos - nominal));
    }
    return n ? sum / n : -1;
}

} // namespace

class TestCameraTrace : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void overlayLiesOverTheBurnedSquare();
    void videoComesWithoutCalibrationFile_data();
    void videoComesWithoutCalibrationFile();
    void saveNeedsFourPoints();
    void saveOnFullDiskTellsWhy_data();
    void saveOnFullDiskTellsWhy();
    void userDocumentOfferedForSaving();
    void saveAfterTestSquareAsksForName();
    void squareThatCannotStartKeepsTheDrawing_data();
    void squareThatCannotStartKeepsTheDrawing();
    void objectListFollowsTheTestSquare();

private:
    CameraManager* cam() { return CameraManager::getInstance(); }
    // The simulated machine connected, its field `field` mm square.
    bool connectMachine(int field = kField);
    bool connectAndOpen();
    int listRows() const;
    // The top window shown, its start-up work (a new document) done where
    // this show is the process's first.
    void showTopWindow();

    std::unique_ptr<MainWindowFixture> m_f;
    std::unique_ptr<MachineSim> m_machine;
    std::unique_ptr<SimCamera> m_camera;
};

void TestCameraTrace::init()
{
    cam()->closeCamera();
    cam()->resetToDefaults();
    m_f = std::make_unique<MainWindowFixture>();
    m_f->window->updateUIWithLensize(kField);
    m_machine = std::make_unique<MachineSim>();
    m_camera = std::make_unique<SimCamera>(m_machine.get());
    m_camera->setFramePath(m_f->app.filePath(QStringLiteral("simcamera/frame.png")));
    m_f->store()->setParam(QLatin1String(SettingKeys::CameraSimFrame), m_camera->framePath());
}

void TestCameraTrace::cleanup()
{
    QWMainWindow::setFileDialogHook({});
    if (auto* p = m_f->child<CameraMain>("CameraMain"))
        p->hide();
    cam()->closeCamera();
    m_f.reset();
    m_camera.reset();
    m_machine.reset();
    cam()->resetToDefaults();
}

bool TestCameraTrace::connectMachine(int field)
{
    if (!m_machine->start(MachineSim::testOptions()))
        return false;
    // The first read after connecting takes the lens size from the machine.
    const char lens[5] = {char(field >> 8), char(field & 0xff), 0, 0, 0};
    m_machine->state().lens = QByteArray(lens, 5);
    m_f->store()->setParam(QLatin1String(LinkKeys::kTcpPort), double(m_machine->tcpPort()));
    SerialControl* link = m_f->facade()->getSerialControl();
    link->setCommniType(SerialControl::COMMNI_TCP);
    m_f->facade()->setCurDev(m_machine->name(), QStringLiteral("127.0.0.1"));
    return QTest::qWaitFor([link] { return link->getStatus() == 1; }, 5000) && m_f->waitMachineReady()
           && QTest::qWaitFor([field] { return GlobalCfg::getInstance()->m_nDevWidth == field; }, 5000);
}

void TestCameraTrace::showTopWindow()
{
    QSignalSpy started(m_f->top.get(), &mainframeless::initShown);
    m_f->top->show();
    // Only the first show of the process starts it, at the window's first paint.
    if (started.isEmpty())
        started.wait(1000);
}

int TestCameraTrace::listRows() const
{
    auto* list = m_f->top->findChild<ObjListViewForm*>();
    return list ? list->findChild<QTreeView*>(QStringLiteral("treeView"))->model()->rowCount() : -1;
}

bool TestCameraTrace::connectAndOpen()
{
    if (!connectMachine())
        return false;
    if (!m_camera->writeFrame())
        return false;
    auto* page = m_f->child<EditCameraWnd>("EditCameraWnd");
    page->show();
    page->findChild<QPushButton*>("btnRefresh")->click();
    page->findChild<QPushButton*>("btnOpenCamera")->click();
    return QTest::qWaitFor([this] { return cam()->isVideoThreadRun(); }, 5000);
}

void TestCameraTrace::overlayLiesOverTheBurnedSquare()
{
    QVERIFY(connectAndOpen());
    QCOMPARE(cam()->lensSizeMM, double(kField));
    m_f->window->popupCameraMain();
    auto* panel = m_f->child<CameraMain>("CameraMain");

    // 1. The distortion, from the chessboard in every pose.
    CameraCalibrateWnd* cw = panel->calibrateWnd();
    for (int i = 0; i < m_camera->poseCount(); ++i) {
        m_camera->setBoardPose(i);
        cw->findChild<QPushButton*>("btnCapture")->click();
    }
    QCOMPARE(cw->findChild<QListWidget*>("listWidget")->count(), m_camera->poseCount());
    NextBox calibrated;
    cw->findChild<QPushButton*>("btnCalibrate")->click();
    const QString text = calibrated.get();
    QVERIFY2(text.startsWith(QStringLiteral("畸变校正完成")) && !text.contains(QStringLiteral("设备未连接")),
             qPrintable(text));
    m_camera->setBoardPose(-1);

    // 2. The test square, marked by the machine.
    panel->findChild<QPushButton*>("btnLow")->click();
    CameraTracePointsWnd* tw = panel->tracePointsWnd();
    QSignalSpy finished(m_machine.get(), &MachineSim::jobFinished);
    tw->findChild<QPushButton*>("btnMark")->click();
    QVERIFY(cam()->rectTestCreated);
    QVERIFY(QTest::qWaitFor([&] { return finished.count() > 0; }, 30000));

    // 3. Zoomed in three wheel steps (to 1:1), the corners clicked where the
    // camera shows them, in the order top-left, top-right, bottom-right,
    // bottom-left of the field.
    for (int i = 0; i < 3; ++i) {
        QWheelEvent wheel(QPointF(100, 100), tw->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tw, &wheel);
    }
    QVERIFY(std::abs(tw->zoom() - 1.0f) < 1e-5f);
    auto* label = tw->findChild<QLabel*>("labelVideo");
    QTRY_COMPARE(label->size(), QSize(1536, 1152));
    const cv::Mat k = cam()->cameraMatrix.clone();
    cv::Mat enlarged = k.clone();
    enlarged.at<double>(0, 2) += (1536 - 1280) * 0.5;
    enlarged.at<double>(1, 2) += (1152 - 960) * 0.5;
    const double s = cam()->rectTestSizeMM / 2;
    const cv::Point3d corners[4] = {{-s, s, 0}, {s, s, 0}, {s, -s, 0}, {-s, -s, 0}};
    for (const cv::Point3d& c : corners) {
        std::vector<cv::Point2d> seen{m_camera->model().project(c)}, undistorted;
        cv::undistortPoints(seen, undistorted, k, cam()->cameraDistCoeffs, cv::noArray(), enlarged);
        const QPoint click(qRound(undistorted[0].x * tw->zoom()), qRound(undistorted[0].y * tw->zoom()));
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, click);
    }
    QCOMPARE(tw->points().size(), 4);
    coreGrab(panel, QStringLiteral("camera-trace-points"));

    // 4. Saved: file and machine.
    NextBox saved;
    tw->findChild<QPushButton*>("btnSave")->click();
    QCOMPARE(saved.get(), QStringLiteral("保存成功"));
    // The machine keeps the 232-byte copy as its record of type 0.
    const QByteArray record = cam()->createCameraCalibrateDataToDev();
    QCOMPARE(record.size(), 232);
    QVERIFY(QTest::qWaitFor([&] { return m_machine->state().extRecords.value(0).mid(12) == record; }, 5000));

    // 5. The overlay of the burned square lies over the document's square:
    // 150 mm centred on the 340 mm field is 285 .. 735 overlay pixels, and
    // 0.5 mm is 1.5 pixels.
    const QImage overlay = cam()->captureAndCorrectOneNormalImage(true).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(overlay.size(), QSize(3 * kField, 3 * kField));
    const struct {
        bool vertical;
        int nominal;
        const char* edge;
    } edges[] = {{false, 285, "top"}, {false, 735, "bottom"}, {true, 285, "left"}, {true, 735, "right"}};
    for (const auto& e : edges) {
        double worst = 0;
        const double pos = linePosition(overlay, e.vertical, e.nominal, &worst);
        qInfo("%s edge at %.2f px (nominal %d), worst %.2f px", e.edge, pos, e.nominal, worst);
        QVERIFY2(std::abs(pos - e.nominal) <= 1.5 && worst <= 1.5,
                 qPrintable(QString("%1 edge at %2 (nominal %3), worst %4 px").arg(e.edge).arg(pos).arg(e.nominal).arg(worst)));
    }

    // Hiding the window clears the test job from the document.
    panel->hide();
    QVERIFY(cam()->isVideoThreadRun());
}

void TestCameraTrace::videoComesWithoutCalibrationFile_data()
{
    QTest::addColumn<bool>("traceFirst");
    QTest::newRow("calibration, then trace points") << false;
    QTest::newRow("trace points, calibration, trace points") << true;
}

// A first start: no calibration file, so the defaults are in force until the
// first distortion calibration writes one. Both steps show the camera's
// picture in either order, before and after that calibration.
void TestCameraTrace::videoComesWithoutCalibrationFile()
{
    QFETCH(bool, traceFirst);
    const QString file = QString::fromStdString(cam()->getCameraCalibrateFile());
    QVERIFY(!QFile::exists(file));
    QVERIFY(!cam()->init());
    QVERIFY(connectAndOpen());
    m_f->window->popupCameraMain();
    auto* panel = m_f->child<CameraMain>("CameraMain");
    CameraCalibrateWnd* cw = panel->calibrateWnd();
    // Shown means a frame newer than the moment asked.
    const auto framesCome = [](QLabel* label) {
        const qint64 before = label->pixmap(Qt::ReturnByValue).cacheKey();
        return QTest::qWaitFor([&] {
            const QPixmap now = label->pixmap(Qt::ReturnByValue);
            return !now.isNull() && now.cacheKey() != before;
        }, 5000);
    };
    // The undistorted frame, enlarged by 1.2, at the first zoom.
    const QSize tracePicture(int(1536 * 0.5787037f), int(1152 * 0.5787037f));
    const auto traceVideoComes = [&] {
        panel->findChild<QPushButton*>("btnLow")->click();
        auto* label = panel->tracePointsWnd()->findChild<QLabel*>("labelVideo");
        return framesCome(label) && label->pixmap(Qt::ReturnByValue).size() == tracePicture;
    };
    QVERIFY(framesCome(cw->findChild<QLabel*>("labelVideo")));
    if (traceFirst) {
        QVERIFY(traceVideoComes());
        panel->findChild<QPushButton*>("btnCalibrate")->click();
        QVERIFY(cw->isVisible());
    }
    for (int i = 0; i < m_camera->poseCount(); ++i) {
        m_camera->setBoardPose(i);
        cw->findChild<QPushButton*>("btnCapture")->click();
    }
    m_camera->setBoardPose(-1);
    NextBox calibrated;
    cw->findChild<QPushButton*>("btnCalibrate")->click();
    QVERIFY2(calibrated.get().startsWith(QStringLiteral("畸变校正完成")), qPrintable(*calibrated.text));
    QVERIFY(QFile::exists(file));
    QVERIFY(framesCome(cw->findChild<QLabel*>("labelVideo")));
    QVERIFY(traceVideoComes());
    QVERIFY(cam()->isCameraOpen());
    QCOMPARE(m_f->facade()->getSerialControl()->getStatus(), 1);
    // And again after the panel was closed and opened.
    panel->hide();
    m_f->window->popupCameraMain();
    auto* label = panel->tracePointsWnd()->findChild<QLabel*>("labelVideo");
    QVERIFY(framesCome(label));
}

void TestCameraTrace::saveNeedsFourPoints()
{
    QVERIFY(m_camera->writeFrame());
    auto* page = m_f->child<EditCameraWnd>("EditCameraWnd");
    page->show();
    page->findChild<QPushButton*>("btnRefresh")->click();
    page->findChild<QPushButton*>("btnOpenCamera")->click();
    QVERIFY(QTest::qWaitFor([this] { return cam()->isVideoThreadRun(); }, 5000));
    m_f->window->popupCameraMain();
    auto* panel = m_f->child<CameraMain>("CameraMain");
    panel->findChild<QPushButton*>("btnLow")->click();
    CameraTracePointsWnd* tw = panel->tracePointsWnd();
    auto* label = tw->findChild<QLabel*>("labelVideo");
    QTRY_VERIFY(!label->pixmap(Qt::ReturnByValue).isNull());
    QTest::mouseClick(label, Qt::RightButton, Qt::NoModifier, QPoint(100, 50));
    QCOMPARE(tw->points().size(), 0);
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    QCOMPARE(tw->points().first(), QPointF(double(100 / 0.5787037f), double(50 / 0.5787037f)));
    for (int i = 1; i < 5; ++i)
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(100 + 40 * i, 50 + 30 * i));
    NextBox tooMany;
    tw->findChild<QPushButton*>("btnSave")->click();
    QCOMPARE(tooMany.get(), QStringLiteral("描点个数不能大于4"));
    QApplication::setActiveWindow(panel);
    QVERIFY(QTest::qWaitForWindowActive(panel));
    QTest::keyClick(tw, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(tw->points().size(), 4);
    // Not connected: stored here, and the box says the machine lacks it.
    NextBox notConnected;
    tw->findChild<QPushButton*>("btnSave")->click();
    QCOMPARE(notConnected.get(), QStringLiteral("设备未连接,描点未写入设备"));
    QCOMPARE(cam()->cameraLowPoints[0], cv::Point2f(float(100 / 0.5787037f), float(50 / 0.5787037f)));
    for (int i = 0; i < 4; ++i)
        tw->findChild<QPushButton*>("btnTracePoints")->click();
    NextBox tooFew;
    tw->findChild<QPushButton*>("btnSave")->click();
    QCOMPARE(tooFew.get(), QStringLiteral("描点个数不能小于4"));
    tw->findChild<QPushButton*>("btnTracePoints")->click();  // none left: nothing
}

void TestCameraTrace::saveOnFullDiskTellsWhy_data()
{
    QTest::addColumn<bool>("connected");
    QTest::newRow("machine connected") << true;
    QTest::newRow("no machine") << false;
}

// Trace points saved on a full disk: the earlier file stays as it was, and
// one box says the points were not saved, with the disk's reason.
void TestCameraTrace::saveOnFullDiskTellsWhy()
{
    QFETCH(bool, connected);
    SMALLDISK_RUN_IN_CHILD();
    if (connected)
        QVERIFY(connectAndOpen());
    else
        QVERIFY(m_camera->writeFrame());
    auto* page = m_f->child<EditCameraWnd>("EditCameraWnd");
    if (!connected) {
        page->show();
        page->findChild<QPushButton*>("btnRefresh")->click();
        page->findChild<QPushButton*>("btnOpenCamera")->click();
        QVERIFY(QTest::qWaitFor([this] { return cam()->isVideoThreadRun(); }, 5000));
    }
    m_f->window->popupCameraMain();
    auto* panel = m_f->child<CameraMain>("CameraMain");
    panel->findChild<QPushButton*>("btnLow")->click();
    CameraTracePointsWnd* tw = panel->tracePointsWnd();
    auto* label = tw->findChild<QLabel*>("labelVideo");
    QTRY_VERIFY(!label->pixmap(Qt::ReturnByValue).isNull());
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(100 + 300 * (i % 2), 50 + 250 * (i / 2)));
    QCOMPARE(tw->points().size(), 4);

    // The application folder on a disk that the earlier file has filled.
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

    BoxAnswers boxes;
    tw->findChild<QPushButton*>("btnSave")->click();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 5000);
    const QString text = boxes.texts.first();
    const QString head = QStringLiteral("描点无法保存到磁盘，只保存在内存中\n错误原因\n无法写入 ") + file;
    QVERIFY2(text.startsWith(connected ? head : QStringLiteral("设备未连接,描点未写入设备\n") + head), qPrintable(text));
    QVERIFY2(text.endsWith(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(text));
    QCOMPARE(bytes(), earlier);
    // In use until the program closes, and on the machine when there is one.
    QCOMPARE(cam()->cameraLowPoints[3], cv::Point2f(float(400 / 0.5787037f), float(300 / 0.5787037f)));
    if (connected) {
        const QByteArray record = cam()->createCameraCalibrateDataToDev();
        QVERIFY(QTest::qWaitFor([&] { return m_machine->state().extRecords.value(0).mid(12) == record; }, 5000));
    }
    QTest::qWait(300);
    QCOMPARE(boxes.texts.size(), 1);
}

void TestCameraTrace::userDocumentOfferedForSaving()
{
    QVERIFY(connectMachine());
    // A changed document of the user's.
    CObjVector* obj = m_f->doc()->createObjVector();
    obj->AppendRectangle(20, 20, 0, 0);
    m_f->doc()->addObjItem(obj);
    m_f->window->cmdObjSlot({{"CmdType", 0}, {"CommonObjList", QVariantList{qlonglong(quintptr(obj))}}});
    m_f->window->popupCameraMain();
    auto* panel = m_f->child<CameraMain>("CameraMain");
    panel->findChild<QPushButton*>("btnLow")->click();
    CameraTracePointsWnd* tw = panel->tracePointsWnd();

    NextBox cancel(QDialogButtonBox::Cancel);
    tw->findChild<QPushButton*>("btnMark")->click();
    QCOMPARE(cancel.get(), QStringLiteral("是否保存当前文件？"));
    QVERIFY(!cam()->rectTestCreated);
    QCOMPARE(m_f->doc()->getObjList(0), QList<CObjBase*>{obj});

    NextBox discard(QDialogButtonBox::No);
    tw->findChild<QPushButton*>("btnPreview")->click();
    QCOMPARE(discard.get(), QStringLiteral("是否保存当前文件？"));
    QVERIFY(cam()->rectTestCreated);
    QCOMPARE(m_f->doc()->getObjList(0).size(), 5);  // the square and its four numbers
    panel->hide();
    QVERIFY(m_f->doc()->getObjList(0).isEmpty());   // the test job leaves with the panel
}

// The test square replaces the user's saved drawing; a save afterwards asks
// for a name instead of writing the square over the user's file.
void TestCameraTrace::saveAfterTestSquareAsksForName()
{
    const QString mine = m_f->app.filePath("mine.bwf");
    m_f->facade()->createText(QStringLiteral("MINE"));
    QWMainWindow::setFileDialogHook([mine](QWMainWindow::FileDialogKind, const QString&) { return mine; });
    QVERIFY(m_f->window->saveFileAs());
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray saved = bytes(mine);
    QVERIFY(!saved.isEmpty());
    QVERIFY(connectMachine());

    m_f->window->popupCameraMain();
    auto* panel = m_f->child<CameraMain>("CameraMain");
    panel->findChild<QPushButton*>("btnLow")->click();
    panel->tracePointsWnd()->findChild<QPushButton*>("btnPreview")->click(); // saved: nothing to ask
    QVERIFY(cam()->rectTestCreated);
    QCOMPARE(m_f->doc()->getObjList(0).size(), 5);

    QStringList asked;
    QWMainWindow::setFileDialogHook([&asked](QWMainWindow::FileDialogKind, const QString& caption) {
        asked.append(caption);
        return QString();
    });
    QVERIFY(!m_f->window->saveFile());
    QCOMPARE(asked, QStringList{QStringLiteral("保存为")});
    QCOMPARE(bytes(mine), saved);
}

// A test square that could not be marked does not take the user's drawing's
// place: the window says why, sends nothing, and the drawing is still there
// when the window closes.
void TestCameraTrace::squareThatCannotStartKeepsTheDrawing_data()
{
    QTest::addColumn<int>("field"); // mm of the machine's field; 0: no machine connected
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("reason");
    const QString noLink = QStringLiteral("设备未连接，测试未开始");
    // The 150 mm square and its numbers on a 120 mm field.
    const QString tooLarge = QStringLiteral("超出加工范围 120 x 120 mm，测试未开始");
    QTest::newRow("mark, no machine") << 0 << "btnMark" << noLink;
    QTest::newRow("preview, no machine") << 0 << "btnPreview" << noLink;
    QTest::newRow("mark, field smaller than the square") << 120 << "btnMark" << tooLarge;
    QTest::newRow("preview, field smaller than the square") << 120 << "btnPreview" << tooLarge;
}

void TestCameraTrace::squareThatCannotStartKeepsTheDrawing()
{
    QFETCH(int, field);
    QFETCH(QString, button);
    QFETCH(QString, reason);
    if (field > 0)
        QVERIFY(connectMachine(field));
    showTopWindow();
    CObjVector* obj = m_f->doc()->createObjVector();
    obj->AppendRectangle(20, 20, 0, 0);
    m_f->doc()->addObjItem(obj);
    m_f->window->cmdObjSlot({{"CmdType", 0}, {"CommonObjList", QVariantList{qlonglong(quintptr(obj))}}});
    QSignalSpy marks(m_f->facade(), &EditObjectView::sendMarkDataSig);
    QSignalSpy previews(m_f->facade(), &EditObjectView::sendPreviewSig);
    m_f->window->popupCameraMain();
    auto* panel = m_f->child<CameraMain>("CameraMain");
    panel->findChild<QPushButton*>("btnLow")->click();
    CameraTracePointsWnd* tw = panel->tracePointsWnd();

    NextBox told;
    tw->findChild<QPushButton*>(qPrintable(button))->click();
    const QString text = told.get();
    QVERIFY2(text.endsWith(reason), qPrintable(text));
    QVERIFY(!cam()->rectTestCreated);
    QCOMPARE(m_f->doc()->getObjList(0), QList<CObjBase*>{obj});
    QCOMPARE(marks.count() + previews.count(), 0);
    panel->hide();
    QCOMPARE(m_f->doc()->getObjList(0), QList<CObjBase*>{obj});
    QCOMPARE(listRows(), 1);
}

// The object list shows the test square while it is the document, and
// nothing once the closing window has taken it away.
void TestCameraTrace::objectListFollowsTheTestSquare()
{
    QVERIFY(connectMachine());
    showTopWindow();
    m_f->window->popupCameraMain();
    auto* panel = m_f->child<CameraMain>("CameraMain");
    panel->findChild<QPushButton*>("btnLow")->click();
    panel->tracePointsWnd()->findChild<QPushButton*>("btnPreview")->click();
    QVERIFY(cam()->rectTestCreated);
    QCOMPARE(m_f->doc()->getObjList(0).size(), 5);
    QCOMPARE(listRows(), 5);
    panel->hide();
    QVERIFY(m_f->doc()->getObjList(0).isEmpty());
    QCOMPARE(listRows(), 0);
    QVERIFY(!cam()->rectTestCreated);
}

QTEST_MAIN(TestCameraTrace)
#include "tst_cameratrace.moc"
