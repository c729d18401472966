/*
 * Switches between two calibration steps that share one exposure slider and one set of jog
 * buttons. Showing the dialog takes the camera over from the canvas, and hiding it hands the
 * camera back if it is still open. The step windows are created on first use and then only hidden,
 * so their captures and points survive both switching and closing. Jogs and resets go to the
 * machine through an edit object that is looked up when first needed.
 */
#include "camera/windows/cameramain.h"
#include "ui_cameramain.h"

#include <QHBoxLayout>

#include <opencv2/videoio.hpp>

#include "app/services/appproperties.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "camera/cameramanager.h"
#include "camera/windows/cameracalibratewnd.h"
#include "camera/windows/cameratracepointswnd.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/canvas/mygraphicsview.h"

namespace {
constexpr float kJogFeed = 1000;  // mm/min of the G-code jog
}

CameraMain::CameraMain(CameraTracePointsWnd::SaveCheck ensureDocumentSaved, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::CameraMain)
    , m_ensureDocumentSaved(std::move(ensureDocumentSaved))
{
    // btnCalibrate, btnLow and the five jog buttons share one parent, so
    // they form one exclusive group: the last one clicked stays checked.
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    // The layout has to exist before openCameraWnd runs, which adds the step windows through
    // widgetSetting->layout().
    auto* settingLayout = new QHBoxLayout(ui->widgetSetting);
    settingLayout->setContentsMargins(0, 0, 0, 0);
    openCameraWnd(WND_CALIBRATE);
    ui->btnCalibrate->setChecked(true);
}

CameraMain::~CameraMain()
{
    // Frees only the struct of pointers; the widgets are children and go with the QDialog base.
    delete ui;
}

bool CameraMain::openCameraWnd(CameraMain::WND_TYPE type)
{
    // The old step is hidden first, which stops its video timer, so the two steps do not read the
    // camera at the same time. On the constructor's call there is no window yet and nothing is
    // hidden.
    if (m_type == WND_CALIBRATE && m_pCalibrateWnd)
        m_pCalibrateWnd->hide();
    else if (m_type == WND_TRACE_POINTS && m_pTracePointsWnd)
        m_pTracePointsWnd->hide();
    if (type == WND_TRACE_POINTS) {
        if (!m_pTracePointsWnd) {
            m_pTracePointsWnd = new CameraTracePointsWnd(m_ensureDocumentSaved, ui->widgetSetting);
            ui->widgetSetting->layout()->addWidget(m_pTracePointsWnd);
        }
        m_pTracePointsWnd->show();
        ui->labelTip->setText(
            tr("雕刻一个矩形，并单击图片中矩形4个角描点，描点顺序必须为：左上(1),右上(2),右下(3),左下(4)"));
    } else if (type == WND_CALIBRATE) {
        if (!m_pCalibrateWnd) {
            m_pCalibrateWnd = new CameraCalibrateWnd(ui->widgetSetting);
            ui->widgetSetting->layout()->addWidget(m_pCalibrateWnd);
        }
        m_pCalibrateWnd->show();
        ui->labelTip->setText(tr("把校正板摆放在不同位置并拍照，至少6张，最好15张以上"));
    }
    m_type = type;
    return true;
}

void CameraMain::on_btnWndClose_clicked()
{
    hide();
}

void CameraMain::on_btnCalibrate_clicked()
{
    openCameraWnd(WND_CALIBRATE);
}

void CameraMain::on_btnLow_clicked()
{
    openCameraWnd(WND_TRACE_POINTS);
}

void CameraMain::on_sliderExposure_valueChanged(int value)
{
    CameraManager::getInstance()->setCameraParam(cv::CAP_PROP_EXPOSURE, value);
}

void CameraMain::jog(float dx, float dy)
{
    if (!m_pEditObject)
        m_pEditObject = AppProperty::objectOf<EditObjectView>(AppProperty::EditObjectPtr);
    if (!m_pParamManage)
        m_pParamManage = AppProperty::objectOf<ParamManage>(AppProperty::ParamManagePtr);
    if (!m_pEditObject || !m_pParamManage)
        return;
    // dx and dy are directions of -1, 0 or 1. With a stored step of 5 the left button sends (-5,
    // 0); a value that is not a number becomes a step of 0.
    const float step = float(m_pParamManage->readParam(QLatin1String(SettingKeys::GrblMoveStep)).toDouble());
    m_pEditObject->devMoveControl(dx * step, dy * step, kJogFeed, m_pEditObject->getPreviewPower());
}

void CameraMain::on_btnMoveLeft_clicked()
{
    jog(-1, 0);
}

void CameraMain::on_btnMoveRight_clicked()
{
    jog(1, 0);
}

void CameraMain::on_btnMoveFront_clicked()
{
    jog(0, -1);
}

void CameraMain::on_btnMoveBack_clicked()
{
    jog(0, 1);
}

void CameraMain::on_btnMoveReset_clicked()
{
    if (!m_pEditObject)
        m_pEditObject = AppProperty::objectOf<EditObjectView>(AppProperty::EditObjectPtr);
    if (m_pEditObject)
        m_pEditObject->devMoveControlReset();
}

void CameraMain::setVideoVisible(bool on)
{
    // Without a document or its view there is no overlay to switch, and the call does nothing.
    if (m_pDocument && m_pDocument->getView())
        m_pDocument->getView()->setVideoVisable(on);
}

void CameraMain::showEvent(QShowEvent* event)
{
    if (!m_pEditObject)
        m_pEditObject = AppProperty::objectOf<EditObjectView>(AppProperty::EditObjectPtr);
    if (!m_pDocument)
        m_pDocument = AppProperty::objectOf<Document>(AppProperty::DocumentPtr);
    if (!m_pParamManage)
        m_pParamManage = AppProperty::objectOf<ParamManage>(AppProperty::ParamManagePtr);
    CameraManager* cam = CameraManager::getInstance();
    setVideoVisible(false);
    // Makes the first preview or mark of this opening build the test square again.
    cam->rectTestCreated = false;
    cam->stopVideoThread();
    // Moving the slider runs its change handler, so a differing value goes back to the camera,
    // limited to the slider's range; an unchanged one sends nothing.
    ui->sliderExposure->setValue(int(cam->getCameraParam(cv::CAP_PROP_EXPOSURE)));
    QDialog::showEvent(event);
}

void CameraMain::hideEvent(QHideEvent* event)
{
    CameraManager* cam = CameraManager::getInstance();
    // If the camera was closed meanwhile, the overlay stays off and the thread stopped.
    if (cam->isCameraOpen()) {
        setVideoVisible(true);
        cam->startVideoThread();
    }
    QDialog::hideEvent(event);
}
