/*
 * Shows live raw frames while the window is visible, collects pictures in which the calibration
 * board was found, and computes the distortion correction from them. A timer drives the video;
 * each accepted capture adds one thumbnail row, and the row count decides whether there are enough
 * views to calibrate. The views and the result live in CameraManager: a run is taken from it,
 * computed behind a wait dialog and handed back, then the result goes to the machine if one is
 * connected.
 */
#include "camera/windows/cameracalibratewnd.h"
#include "ui_cameracalibratewnd.h"

#include <QCoreApplication>

#include <cmath>

#include "app/services/appproperties.h"
#include "app/widgets/messagebox.h"
#include "app/widgets/waitdialog.h"
#include "camera/cameramanager.h"
#include "document/facade/editobjectview.h"
#include "link/devfault.h"

namespace {
constexpr int kVideoMs = 200;
constexpr double kCalibrationFailed = 1000;  // what calibrateNormalCamera returns without a result
// The wait dialog stays up at least this long so that it does not flicker.
constexpr int kCalibrateWaitMs = 500;
} // namespace

CameraCalibrateWnd::CameraCalibrateWnd(QWidget* parent) : QWidget(parent), ui(new Ui::CameraCalibrateWnd)
{
    // The buttons' on_ slots are joined by name.
    ui->setupUi(this);
    ui->listWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->listWidget->setViewMode(QListView::ListMode);
    ui->listWidget->setResizeMode(QListView::Adjust);
    ui->listWidget->setContentsMargins(0, 0, 0, 0);
    ui->listWidget->setSpacing(0);
    ui->listWidget->setAcceptDrops(false);
    m_videoTimer.setInterval(kVideoMs);
    connect(&m_videoTimer, &QTimer::timeout, this, &CameraCalibrateWnd::updateVideo);
}

CameraCalibrateWnd::~CameraCalibrateWnd()
{
    delete ui;
}

void CameraCalibrateWnd::showEvent(QShowEvent* event)
{
    // Looked up on show and then cached; while it is null the lookup is repeated on the next show,
    // and the other methods skip what needs the machine.
    if (!m_pEditObject)
        m_pEditObject = AppProperty::objectOf<EditObjectView>(AppProperty::EditObjectPtr);
    m_videoTimer.start();
    // Thumbnails are squares 5 px narrower than the list, so a 200 px list gives 195 px; rows
    // added earlier keep their size.
    m_nThumbSide = ui->listWidget->width() - 5;
    QWidget::showEvent(event);
}

void CameraCalibrateWnd::hideEvent(QHideEvent* event)
{
    // Frames are polled only while the window is visible, which leaves the camera to its next
    // reader.
    m_videoTimer.stop();
    QWidget::hideEvent(event);
}

QString CameraCalibrateWnd::getCountText()
{
    return tr("已捕获") + QString::number(ui->listWidget->count());
}

void CameraCalibrateWnd::updateVideo()
{
    CameraManager* cam = CameraManager::getInstance();
    if (!cam->isCameraOpen())
        return;
    const QImage frame = cam->captureOneRawImage();
    if (frame.isNull()) {
        // A null frame with captureOk still set is skipped until the next tick; only a cleared
        // captureOk is reported as a lost camera.
        if (!cam->captureOk && m_pEditObject)
            emit m_pEditObject->devErrorChanged(DevFault::Program, DevFault::CameraLost);
        return;
    }
    ui->labelVideo->setPixmap(
        QPixmap::fromImage(frame.scaled(ui->labelVideo->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

void CameraCalibrateWnd::on_btnCapture_clicked()
{
    QImage image;
    // A picture without a recognised board gets no row, so the list holds only accepted views.
    if (!CameraManager::getInstance()->captureOneImageAndFindCorners(image)) {
        showInformation(nullptr, QObject::tr("提示"),
                        tr("校正板识别失败,请检查:") + "\n" + tr("1.保证图片中能看到完整的校正板") + "\n"
                            + tr("2.调整曝光值，避免图片中校正板过暗或者过亮") + "\n" + tr("3.旋转校正板倾斜一定角度")
                            + "\n" + tr("4.尝试移动校正板到其他位置"),
                        QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(
        image.scaled(m_nThumbSide, m_nThumbSide, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    label->setAlignment(Qt::AlignCenter);
    auto* item = new QListWidgetItem;
    ui->listWidget->addItem(item);
    ui->listWidget->setItemWidget(item, label);
    // The item has to be given the label's size; a row widget does not size its item by itself.
    item->setSizeHint(label->sizeHint());
    ui->listWidget->scrollToBottom();
    ui->labelCount->setText(getCountText());
}

void CameraCalibrateWnd::on_btnCalibrate_clicked()
{
    CameraManager* cam = CameraManager::getInstance();
    if (ui->listWidget->count() < cam->minCalibrateImages) {
        showInformation(nullptr, QObject::tr("提示"), QObject::tr("已捕获图片的数量不足"), QMessageBox::Ok,
                        QMessageBox::Ok);
        return;
    }
    // The calibration takes seconds, some tens with many pictures: it runs on
    // the wait dialog's worker over copies of the views, and the window keeps
    // answering. The result is stored here, on the GUI thread, like every
    // other change of the calibration.
    CameraManager::CalibrationRun run = cam->takeCalibrationRun();
    {
        // The worker fills run through the reference, so run is declared outside this block, which
        // ends the dialog before the result is applied.
        WaitDialog dialog([&run] { CameraManager::runCalibration(run); }, kCalibrateWaitMs, window());
        dialog.exec();
    }
    const double rms = cam->applyCalibration(run);
    if (rms >= kCalibrationFailed) {
        // No result (a degenerate set of pictures): nothing changed, nothing sent.
        showInformation(nullptr, QObject::tr("提示"), QObject::tr("畸变校正失败，请重新捕获图片"), QMessageBox::Ok,
                        QMessageBox::Ok);
        return;
    }
    QString text = QObject::tr("畸变校正完成") + "\n" + QObject::tr("误差为%1像素").arg(rms, 0, 'g', 6) + "\n";
    // An rms of 0.8 is reported as small, 1.4 as just acceptable and 2 or more as large; the
    // result has been applied in all three cases.
    if (rms < 1)
        text += QObject::tr("误差较小，请进行下一步[描点校正]");
    else if (rms < 2)
        text += QObject::tr("误差勉强可以接受，请进行下一步[描点校正]");
    else
        text += QObject::tr("误差较大，建议重新执行[畸变校正]，并增加捕获图片的数量") + "\n"
                + QObject::tr("虽然也可以进行下一步[描点校正]，但拍摄图片会存在偏差");
    // Sent even when the disk write failed: the machine's copy does not depend on lastWriteOk.
    if (m_pEditObject && !m_pEditObject->getCurConnectDev().isEmpty())
        m_pEditObject->setExtDataParam(0, cam->createCameraCalibrateDataToDev());
    else
        text += "\n" + QObject::tr("设备未连接,校正结果未写入设备");
    // Last, so that the disk's reason closes the box.
    if (!cam->lastWriteOk())
        text += "\n" + QObject::tr("畸变校正结果无法保存到磁盘，只保存在内存中") + "\n" + QObject::tr("错误原因") + "\n"
                + cam->lastWriteError();
    showInformation(nullptr, QObject::tr("提示"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void CameraCalibrateWnd::on_btnClear_clicked()
{
    ui->listWidget->clear();
    ui->labelCount->setText(getCountText());
    // The rows and the manager's found corners are cleared together; otherwise the row count
    // checked before calibrating would no longer match the stored views.
    CameraManager::getInstance()->clearFindCorners();
}
