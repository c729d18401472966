#include "camera/windows/editcamerawnd.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QThread>

#include <opencv2/videoio.hpp>

#include "app/services/appproperties.h"
#include "app/widgets/combobox.h"
#include "app/widgets/messagebox.h"
#include "app/widgets/scrollbar.h"
#include "camera/cameramanager.h"
#include "document/document.h"
#include "document/mygraphicsview.h"

namespace {
// Message titles are translated as the other camera windows' messages are.
QString messageTitle()
{
    return QCoreApplication::translate("QObject", "提示");
}

QFont pageFont(bool bold = false)
{
    QFont f(QStringLiteral("微软雅黑"), 16);
    f.setBold(bold);
    return f;
}
} // namespace

EditCameraWnd::EditCameraWnd(EditObjectView* editObject, QWidget* parent) : QDialog(parent), m_pEditObject(editObject)
{
    buildForm();
    auto* bar = new ScrollBar(scrollArea);
    scrollArea->setVerticalScrollBar(bar);
    scrollArea->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    scrollArea->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &EditCameraWnd::cameraOpenedSignal, this, &EditCameraWnd::cameraOpenedSlot, Qt::QueuedConnection);
    connect(btnRefresh, &QPushButton::clicked, this, &EditCameraWnd::on_btnRefresh_clicked);
    connect(btnOpenCamera, &QPushButton::clicked, this, &EditCameraWnd::on_btnOpenCamera_clicked);
    connect(btnCalibrateCamera, &QPushButton::clicked, this, &EditCameraWnd::on_btnCalibrateCamera_clicked);
    connect(btnReset, &QPushButton::clicked, this, &EditCameraWnd::on_btnReset_clicked);
    connect(sliderExposure, &QSlider::valueChanged, this, &EditCameraWnd::on_sliderExposure_valueChanged);
    connect(sliderBrightness, &QSlider::valueChanged, this, &EditCameraWnd::on_sliderBrightness_valueChanged);
    connect(sliderContrast, &QSlider::valueChanged, this, &EditCameraWnd::on_sliderContrast_valueChanged);
    connect(sliderSaturation, &QSlider::valueChanged, this, &EditCameraWnd::on_sliderSaturation_valueChanged);
    connect(sliderGain, &QSlider::valueChanged, this, &EditCameraWnd::on_sliderGain_valueChanged);
    setUIVisible(false);
}

void EditCameraWnd::buildForm()
{
    setObjectName(QStringLiteral("EditCameraWnd"));
    resize(348, 718);
    setMinimumWidth(100);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Dialog"));
    QDialog::setProperty("type", QStringLiteral("objEditWnd"));

    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_5"));
    outer->setContentsMargins(2, 2, 2, 2);
    lblTitle = new QLabel(tr("摄像头"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(pageFont(true));
    lblTitle->setMinimumHeight(40);
    outer->addWidget(lblTitle, 0, 0, 1, 2);
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFont(QFont(QStringLiteral("微软雅黑")));
    scrollArea->setFrameShape(QFrame::StyledPanel);
    scrollArea->setWidgetResizable(true);
    outer->addWidget(scrollArea, 1, 0, 1, 2);

    scrollAreaWidgetContents = new QWidget;
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* grid = new QGridLayout(scrollAreaWidgetContents);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(9, 0, 9, 9);

    auto* hCamera = new QHBoxLayout;
    hCamera->setObjectName(QStringLiteral("hLayoutCamera"));
    auto* label = new QLabel(tr("摄像头列表"), scrollAreaWidgetContents);
    label->setObjectName(QStringLiteral("label"));
    label->setMinimumHeight(30);
    cmbCamera = new ComboBox(scrollAreaWidgetContents);
    cmbCamera->setObjectName(QStringLiteral("cmbCamera"));
    cmbCamera->setMinimumHeight(30);
    cmbCamera->QObject::setProperty("type", QStringLiteral("big"));
    btnRefresh = new QPushButton(QIcon(QStringLiteral(":/images/images/refresh.png")), tr("刷新"),
                                 scrollAreaWidgetContents);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setMinimumHeight(30);
    hCamera->addWidget(label, 1);
    hCamera->addWidget(cmbCamera, 2);
    hCamera->addWidget(btnRefresh, 1);
    grid->addLayout(hCamera, 0, 0);

    btnOpenCamera = new QPushButton(QIcon(QStringLiteral(":/images/images/camera2.png")), tr("打开摄像头"),
                                    scrollAreaWidgetContents);
    btnOpenCamera->setObjectName(QStringLiteral("btnOpenCamera"));
    btnOpenCamera->setMinimumHeight(40);
    grid->addWidget(btnOpenCamera, 1, 0);
    btnCalibrateCamera = new QPushButton(QIcon(QStringLiteral(":/images/images/foucs_auto.png")), tr("校正摄像头"),
                                         scrollAreaWidgetContents);
    btnCalibrateCamera->setObjectName(QStringLiteral("btnCalibrateCamera"));
    btnCalibrateCamera->setMinimumHeight(40);
    grid->addWidget(btnCalibrateCamera, 2, 0);
    auto* line = new QLabel(scrollAreaWidgetContents);
    line->setObjectName(QStringLiteral("labelHLine"));
    line->QObject::setProperty("type", QStringLiteral("labelHLine"));
    line->setFrameShape(QFrame::HLine);
    grid->addWidget(line, 3, 0);

    auto* hParam = new QHBoxLayout;
    hParam->setObjectName(QStringLiteral("hLayoutParam"));
    labelParam = new QLabel(tr("参数调整"), scrollAreaWidgetContents);
    labelParam->setObjectName(QStringLiteral("labelParam"));
    QFont bold = labelParam->font();
    bold.setBold(true);
    labelParam->setFont(bold);
    btnReset = new QPushButton(tr("恢复默认"), scrollAreaWidgetContents);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnReset->setMinimumHeight(30);
    hParam->addWidget(labelParam);
    hParam->addStretch();
    hParam->addWidget(btnReset);
    grid->addLayout(hParam, 4, 0);

    sliderExposure = addSlider("labelExposure", tr("曝光"), "sliderExposure", -10, 2, -2);
    sliderBrightness = addSlider("labelBrightness", tr("亮度"), "sliderBrightness", -64, 64, 0);
    sliderContrast = addSlider("labelContrast", tr("对比度"), "sliderContrast", 0, 64, 32);
    sliderSaturation = addSlider("labelSaturation", tr("饱和度"), "sliderSaturation", 0, 128, 64);
    sliderGain = addSlider("labelGain", tr("增益"), "sliderGain", 0, 100, 0);
    const int rows[] = {5, 7, 9, 11, 15};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(m_paramRows[2 * i], rows[i], 0);
        grid->addWidget(m_paramRows[2 * i + 1], rows[i] + 1, 0);
    }
    grid->setRowStretch(17, 1);
    scrollArea->setWidget(scrollAreaWidgetContents);
}

QSlider* EditCameraWnd::addSlider(const char* labelName, const QString& caption, const char* sliderName, int min,
                                  int max, int value)
{
    auto* label = new QLabel(caption, scrollAreaWidgetContents);
    label->setObjectName(QLatin1String(labelName));
    label->setMinimumHeight(30);
    label->setFont(QFont(QStringLiteral("微软雅黑")));
    auto* slider = new QSlider(Qt::Horizontal, scrollAreaWidgetContents);
    slider->setObjectName(QLatin1String(sliderName));
    slider->setRange(min, max);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setValue(value);
    m_paramRows << label << slider;
    return slider;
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
    const QScrollBar* bar = scrollArea->verticalScrollBar();
    scrollAreaWidgetContents->setFixedWidth(scrollArea->width() - (bar->isVisible() ? bar->width() : 0));
    QDialog::resizeEvent(event);
}

void EditCameraWnd::showEvent(QShowEvent* event)
{
    setUIVisible(CameraManager::getInstance()->isCameraOpen());
    if (!m_pDocument)
        m_pDocument = AppProperty::objectOf<Document>(AppProperty::DocumentPtr);
    QDialog::showEvent(event);
}

void EditCameraWnd::setUIVisible(bool opened)
{
    btnCalibrateCamera->setVisible(opened);
    labelParam->setVisible(opened);
    btnReset->setVisible(opened);
    for (QWidget* w : m_paramRows)
        w->setVisible(opened);
    btnOpenCamera->setText(opened ? tr("关闭摄像头") : tr("打开摄像头"));
}

void EditCameraWnd::updateCameraParam()
{
    // Written back through the change handlers, clamped to each slider's range.
    CameraManager* cam = CameraManager::getInstance();
    sliderBrightness->setValue(int(cam->getCameraParam(cv::CAP_PROP_BRIGHTNESS)));
    sliderContrast->setValue(int(cam->getCameraParam(cv::CAP_PROP_CONTRAST)));
    sliderSaturation->setValue(int(cam->getCameraParam(cv::CAP_PROP_SATURATION)));
    sliderExposure->setValue(int(cam->getCameraParam(cv::CAP_PROP_EXPOSURE)));
    sliderGain->setValue(int(cam->getCameraParam(cv::CAP_PROP_GAIN)));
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
    if (!m_bFollowLink)
        return;
    if (status == 0 && CameraManager::getInstance()->isCameraOpen())
        closeCamera();
}

void EditCameraWnd::on_btnRefresh_clicked()
{
    cmbCamera->clear();
    const int n = CameraManager::getInstance()->getCameraCount();
    for (int i = 0; i < n; ++i)
        cmbCamera->addItem(QStringLiteral("Camera %1").arg(i + 1), i);
    if (cmbCamera->count() == 0)
    {
        const QString text =
            tr("未发现可用摄像头,请确认:") + "\n" + tr("设备摄像头已连接电脑") + "\n" + tr("摄像头未被其他应用占用");
        showInformation(nullptr, messageTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
    }
}

void EditCameraWnd::on_btnOpenCamera_clicked()
{
    m_bFollowLink = true;
    if (CameraManager::getInstance()->isCameraOpen()) {
        closeCamera();
        return;
    }
    if (cmbCamera->currentIndex() < 0)
        return;
    const int index = cmbCamera->currentData().toInt();
    if (index < 0)
        return;
    emit cameraOpenStarted();
    QThread* worker = QThread::create([this, index] {
        bool ok = false;
        try {
            ok = CameraManager::getInstance()->openCamera(index);
        } catch (...) {
            ok = false;  // the page needs one answer for every open
        }
        emit cameraOpenedSignal(ok);
    });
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
        showInformation(nullptr, messageTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
    }
    emit cameraOpenFinished();
}

void EditCameraWnd::on_btnCalibrateCamera_clicked()
{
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
