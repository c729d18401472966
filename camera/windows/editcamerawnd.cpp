/*
 * Lets the user find, open, close and adjust a camera, and shows its picture on the canvas.
 * Opening runs on a worker thread, whose answer comes back as a queued signal; the slot then turns
 * on the overlay, starts the capture thread and loads the sliders from the camera. The open state
 * is kept by CameraManager, and the controls shown here follow it. Slider changes go straight to
 * the manager, whether the user or updateCameraParam moved the slider.
 */
#include "camera/windows/editcamerawnd.h"
#include "ui_editcamerawnd.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QThread>

#include <opencv2/videoio.hpp>

#include "app/services/appproperties.h"
#include "app/widgets/messagebox.h"
#include "app/widgets/scrollbar.h"
#include "camera/cameramanager.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsview.h"

EditCameraWnd::EditCameraWnd(EditObjectView* editObject, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::EditCameraWnd)
    , m_pEditObject(editObject)
{
    ui->setupUi(this);
    // setUIVisible shows and hides these labels and sliders as one group.
    m_paramRows = {ui->labelExposure, ui->sliderExposure, ui->labelBrightness, ui->sliderBrightness,
                   ui->labelContrast, ui->sliderContrast, ui->labelSaturation, ui->sliderSaturation,
                   ui->labelGain,     ui->sliderGain};
    auto* bar = new ScrollBar(ui->scrollArea);
    ui->scrollArea->setVerticalScrollBar(bar);
    // Set after the bar was exchanged, since the policy belongs to the bar object and not to the
    // area.
    ui->scrollArea->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    ui->scrollArea->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    // The signal is emitted on the worker thread; the queued connection runs the slot on the GUI
    // thread, where widgets may be touched.
    connect(this, &EditCameraWnd::cameraOpenedSignal, this, &EditCameraWnd::cameraOpenedSlot, Qt::QueuedConnection);
    setUIVisible(false);
}

EditCameraWnd::~EditCameraWnd()
{
    delete ui;
}

QSize EditCameraWnd::sizeHint() const
{
    return QSize(100, 400);
}

void EditCameraWnd::keyPressEvent(QKeyEvent* event)
{
    // Keys go on to the main window; Esc does not close the page.
    event->ignore();
}

void EditCameraWnd::resizeEvent(QResizeEvent* event)
{
    const QScrollBar* bar = ui->scrollArea->verticalScrollBar();
    // The contents fill the width beside the bar: an area 300 px wide with a visible 10 px bar
    // gives 290, and 300 with the bar hidden.
    ui->scrollAreaWidgetContents->setFixedWidth(ui->scrollArea->width() - (bar->isVisible() ? bar->width() : 0));
    QDialog::resizeEvent(event);
}

void EditCameraWnd::showEvent(QShowEvent* event)
{
    // The camera may have been opened or closed while the page was hidden, so its state is read
    // again.
    setUIVisible(CameraManager::getInstance()->isCameraOpen());
    if (!m_pDocument)
        m_pDocument = AppProperty::objectOf<Document>(AppProperty::DocumentPtr);
    QDialog::showEvent(event);
}

void EditCameraWnd::setUIVisible(bool opened)
{
    ui->btnCalibrateCamera->setVisible(opened);
    ui->labelParam->setVisible(opened);
    ui->btnReset->setVisible(opened);
    for (QWidget* w : m_paramRows)
        w->setVisible(opened);
    ui->btnOpenCamera->setText(opened ? tr("关闭摄像头") : tr("打开摄像头"));
}

void EditCameraWnd::updateCameraParam()
{
    // Written back through the change handlers, clamped to each slider's range.
    CameraManager* cam = CameraManager::getInstance();
    // int() cuts off fractions, and a slider that already has the value sends nothing back.
    ui->sliderBrightness->setValue(int(cam->getCameraParam(cv::CAP_PROP_BRIGHTNESS)));
    ui->sliderContrast->setValue(int(cam->getCameraParam(cv::CAP_PROP_CONTRAST)));
    ui->sliderSaturation->setValue(int(cam->getCameraParam(cv::CAP_PROP_SATURATION)));
    ui->sliderExposure->setValue(int(cam->getCameraParam(cv::CAP_PROP_EXPOSURE)));
    ui->sliderGain->setValue(int(cam->getCameraParam(cv::CAP_PROP_GAIN)));
}

void EditCameraWnd::setVideoVisible(bool on)
{
    // Read on the first show; an open before any show (the page in a hidden
    // tab) still finds the canvas.
    if (!m_pDocument)
        m_pDocument = AppProperty::objectOf<Document>(AppProperty::DocumentPtr);
    if (!m_pDocument || !m_pDocument->getView())
        return;
    m_pDocument->getView()->setVideoVisable(on);
    // The repaint takes the last picture off the canvas, as no further frame will do it.
    if (!on)
        m_pDocument->getView()->viewport()->update();
}

void EditCameraWnd::closeCamera()
{
    CameraManager::getInstance()->closeCamera();
    setVideoVisible(false);
    setUIVisible(false);
}

void EditCameraWnd::onConnectStatusChanged(char status)
{
    // The link has no effect on the camera until the open button has set this flag; from then on
    // status 0 closes an open camera.
    if (!m_bFollowLink)
        return;
    if (status == 0 && CameraManager::getInstance()->isCameraOpen())
        closeCamera();
}

void EditCameraWnd::on_btnRefresh_clicked()
{
    ui->cmbCamera->clear();
    const int n = CameraManager::getInstance()->getCameraCount();
    // The text counts from 1 while the item data keeps the index from 0 that openCamera takes:
    // "Camera 1" carries 0.
    for (int i = 0; i < n; ++i)
        ui->cmbCamera->addItem(QStringLiteral("Camera %1").arg(i + 1), i);
    if (ui->cmbCamera->count() == 0)
    {
        const QString text =
            tr("未发现可用摄像头,请确认:") + "\n" + tr("设备摄像头已连接电脑") + "\n" + tr("摄像头未被其他应用占用");
        showInformation(nullptr, QObject::tr("提示"), text, QMessageBox::Ok, QMessageBox::Ok);
    }
}

void EditCameraWnd::on_btnOpenCamera_clicked()
{
    m_bFollowLink = true;
    if (CameraManager::getInstance()->isCameraOpen()) {
        closeCamera();
        return;
    }
    // An empty list has the current index -1, so nothing is opened before a refresh has found a
    // camera.
    if (ui->cmbCamera->currentIndex() < 0)
        return;
    const int index = ui->cmbCamera->currentData().toInt();
    if (index < 0)
        return;
    emit cameraOpenStarted();
    // Opening can block, so it runs off the GUI thread. The index is copied into the lambda, and a
    // later change of the selection does not affect this open.
    QThread* worker = QThread::create([this, index] {
        bool ok = false;
        try {
            ok = CameraManager::getInstance()->openCamera(index);
        } catch (...) {
            ok = false;  // the page needs one answer for every open
        }
        emit cameraOpenedSignal(ok);
    });
    // The thread object has no parent, so it deletes itself once it has finished.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::InheritPriority);
}

void EditCameraWnd::cameraOpenedSlot(bool openResult)
{
    if (openResult) {
        setVideoVisible(true);
        CameraManager::getInstance()->startVideoThread();
        updateCameraParam();
        setUIVisible(true);
    } else {
        const QString text =
            tr("打开摄像头失败,请确认:") + "\n" + tr("设备摄像头已连接电脑") + "\n" + tr("摄像头未被其他应用占用");
        showInformation(nullptr, QObject::tr("提示"), text, QMessageBox::Ok, QMessageBox::Ok);
    }
    // Emitted after success and failure alike, so that each cameraOpenStarted gets its
    // counterpart.
    emit cameraOpenFinished();
}

void EditCameraWnd::on_btnCalibrateCamera_clicked()
{
    // The page does not open the calibration panel itself; the receiver of the signal decides what
    // happens.
    emit calibrationRequested();
}

void EditCameraWnd::on_sliderBrightness_valueChanged(int value)
{
    CameraManager::getInstance()->setCameraParam(cv::CAP_PROP_BRIGHTNESS, value);
}

void EditCameraWnd::on_sliderContrast_valueChanged(int value)
{
    CameraManager::getInstance()->setCameraParam(cv::CAP_PROP_CONTRAST, value);
}

void EditCameraWnd::on_sliderSaturation_valueChanged(int value)
{
    CameraManager::getInstance()->setCameraParam(cv::CAP_PROP_SATURATION, value);
}

void EditCameraWnd::on_btnReset_clicked()
{
    // The reset comes first, because updateCameraParam reads the values back from the manager to
    // place the sliders.
    CameraManager::getInstance()->resetCameraParam();
    updateCameraParam();
}

void EditCameraWnd::on_sliderExposure_valueChanged(int value)
{
    CameraManager::getInstance()->setCameraParam(cv::CAP_PROP_EXPOSURE, value);
}

void EditCameraWnd::on_sliderGain_valueChanged(int value)
{
    CameraManager::getInstance()->setCameraParam(cv::CAP_PROP_GAIN, value);
}
