#include "camera/windows/cameramain.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <opencv2/videoio.hpp>

#include "app/services/appproperties.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "camera/cameramanager.h"
#include "camera/windows/cameracalibratewnd.h"
#include "camera/windows/cameratracepointswnd.h"
#include "document/document.h"
#include "document/editobjectview.h"
#include "document/mygraphicsview.h"

namespace {
constexpr float kJogFeed = 1000;  // mm/min of the G-code jog
}

CameraMain::CameraMain(CameraTracePointsWnd::SaveCheck ensureDocumentSaved, QWidget* parent)
    : QDialog(parent)
    , m_ensureDocumentSaved(std::move(ensureDocumentSaved))
{
    buildForm();
    setAttribute(Qt::WA_StyledBackground);
    openCameraWnd(WND_CALIBRATE);
    btnCalibrate->setChecked(true);
}

QPushButton* CameraMain::jogButton(const char* name, const char* icon)
{
    auto* b = new QPushButton(this);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(30, 30);
    b->setIcon(QIcon(QLatin1String(icon)));
    b->setIconSize(QSize(24, 24));
    b->setCheckable(true);
    b->setAutoExclusive(true);
    b->setAutoDefault(false);
    return b;
}

void CameraMain::buildForm()
{
    setObjectName(QStringLiteral("CameraMain"));
    resize(920, 630);
    setWindowTitle(QStringLiteral("Dialog"));
    setProperty("type", QStringLiteral("objEditWnd"));
    setProperty("frametype", QStringLiteral("frameless"));

    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(2, 2, 2, 2);
    auto* scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    outer->addWidget(scrollArea, 0, 0);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* row = new QHBoxLayout(contents);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(2, 2, 2, 2);

    // Left column. All seven buttons share this dialog as parent, so they
    // form one exclusive group: the last one clicked stays checked.
    auto* left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout"));
    left->setSpacing(10);
    left->setContentsMargins(20, 0, 20, 0);
    auto* logo = new QPushButton(this);
    logo->setObjectName(QStringLiteral("btnLogo"));
    logo->setStyleSheet(QStringLiteral("QPushButton{\nborder: none;\n}"));
    logo->setIcon(QIcon(QStringLiteral(":/images/images/camera.png")));
    logo->setIconSize(QSize(96, 96));
    left->addWidget(logo);
    left->addSpacing(20);
    btnCalibrate = new QPushButton(tr("1.畸变校正"), this);
    btnLow = new QPushButton(tr("2.描点校正"), this);
    for (QPushButton* b : {btnCalibrate, btnLow}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setMinimumHeight(40);
        b->setAutoDefault(false);
        left->addWidget(b);
    }
    btnCalibrate->setObjectName(QStringLiteral("btnCalibrate"));
    btnLow->setObjectName(QStringLiteral("btnLow"));
    left->addStretch(1);
    auto* labelExposure = new QLabel(tr("曝光调整"), this);
    labelExposure->setObjectName(QStringLiteral("labelExposure"));
    labelExposure->setAlignment(Qt::AlignCenter);
    left->addWidget(labelExposure);
    sliderExposure = new QSlider(Qt::Horizontal, this);
    sliderExposure->setObjectName(QStringLiteral("sliderExposure"));
    sliderExposure->setRange(-10, 2);
    sliderExposure->setPageStep(1);
    sliderExposure->setValue(-2);
    left->addWidget(sliderExposure);
    auto* labelMove = new QLabel(tr("移动控制"), this);
    labelMove->setObjectName(QStringLiteral("labelMove"));
    labelMove->setAlignment(Qt::AlignCenter);
    left->addWidget(labelMove);
    auto* jogGrid = new QGridLayout;
    jogGrid->setObjectName(QStringLiteral("gridLayout"));
    QPushButton* back = jogButton("btnMoveBack", ":/images/images/move_back.png");
    QPushButton* moveLeft = jogButton("btnMoveLeft", ":/images/images/move_left.png");
    QPushButton* reset = jogButton("btnMoveReset", ":/images/images/reset.png");
    QPushButton* moveRight = jogButton("btnMoveRight", ":/images/images/move_right.png");
    QPushButton* front = jogButton("btnMoveFront", ":/images/images/move_front.png");
    jogGrid->addWidget(back, 0, 1);
    jogGrid->addWidget(moveLeft, 1, 0);
    jogGrid->addWidget(reset, 1, 1);
    jogGrid->addWidget(moveRight, 1, 2);
    jogGrid->addWidget(front, 2, 1);
    left->addLayout(jogGrid);
    auto* hMove = new QHBoxLayout;
    hMove->setObjectName(QStringLiteral("hLayoutMove"));
    left->addLayout(hMove);
    row->addLayout(left);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("type", QStringLiteral("vline"));
    row->addWidget(line);

    auto* right = new QVBoxLayout;
    right->setObjectName(QStringLiteral("verticalLayout_2"));
    right->setSpacing(0);
    auto* tipRow = new QHBoxLayout;
    tipRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    labelTip = new QLabel(tr("提示信息"), this);
    labelTip->setObjectName(QStringLiteral("labelTip"));
    labelTip->setWordWrap(true);
    tipRow->addWidget(labelTip, 1);
    btnWndClose = new QPushButton(this);
    btnWndClose->setObjectName(QStringLiteral("btnWndClose"));
    btnWndClose->setFixedSize(20, 20);
    btnWndClose->setProperty("type", QStringLiteral("CloseWnd"));
    btnWndClose->setAutoDefault(false);
    tipRow->addWidget(btnWndClose);
    right->addLayout(tipRow);
    auto* hline = new QLabel(this);
    hline->setObjectName(QStringLiteral("label"));
    hline->setProperty("type", QStringLiteral("labelHLine"));
    hline->setFrameShape(QFrame::HLine);
    right->addWidget(hline);
    widgetSetting = new QWidget(this);
    widgetSetting->setObjectName(QStringLiteral("widgetSetting"));
    widgetSetting->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* settingLayout = new QHBoxLayout(widgetSetting);
    settingLayout->setContentsMargins(0, 0, 0, 0);
    right->addWidget(widgetSetting, 1);
    row->addLayout(right, 1);
    scrollArea->setWidget(contents);

    connect(btnWndClose, &QPushButton::clicked, this, &CameraMain::on_btnWndClose_clicked);
    connect(btnCalibrate, &QPushButton::clicked, this, &CameraMain::on_btnCalibrate_clicked);
    connect(btnLow, &QPushButton::clicked, this, &CameraMain::on_btnLow_clicked);
    connect(sliderExposure, &QSlider::valueChanged, this, &CameraMain::on_sliderExposure_valueChanged);
    connect(moveLeft, &QPushButton::clicked, this, &CameraMain::on_btnMoveLeft_clicked);
    connect(moveRight, &QPushButton::clicked, this, &CameraMain::on_btnMoveRight_clicked);
    connect(front, &QPushButton::clicked, this, &CameraMain::on_btnMoveFront_clicked);
    connect(back, &QPushButton::clicked, this, &CameraMain::on_btnMoveBack_clicked);
    connect(reset, &QPushButton::clicked, this, &CameraMain::on_btnMoveReset_clicked);
}

bool CameraMain::openCameraWnd(CameraMain::WND_TYPE type)
{
    if (m_type == WND_CALIBRATE && m_pCalibrateWnd)
        m_pCalibrateWnd->hide();
    else if (m_type == WND_TRACE_POINTS && m_pTracePointsWnd)
        m_pTracePointsWnd->hide();
    if (type == WND_TRACE_POINTS) {
        if (!m_pTracePointsWnd) {
            m_pTracePointsWnd = new CameraTracePointsWnd(m_ensureDocumentSaved, widgetSetting);
            widgetSetting->layout()->addWidget(m_pTracePointsWnd);
        }
        m_pTracePointsWnd->show();
        labelTip->setText(
            tr("雕刻一个矩形，并单击图片中矩形4个角描点，描点顺序必须为：左上(1),右上(2),右下(3),左下(4)"));
    } else if (type == WND_CALIBRATE) {
        if (!m_pCalibrateWnd) {
            m_pCalibrateWnd = new CameraCalibrateWnd(widgetSetting);
            widgetSetting->layout()->addWidget(m_pCalibrateWnd);
        }
        m_pCalibrateWnd->show();
        labelTip->setText(tr("把校正板摆放在不同位置并拍照，至少6张，最好15张以上"));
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
    cam->rectTestCreated = false;
    cam->stopVideoThread();
    sliderExposure->setValue(int(cam->getCameraParam(cv::CAP_PROP_EXPOSURE)));
    QDialog::showEvent(event);
}

void CameraMain::hideEvent(QHideEvent* event)
{
    CameraManager* cam = CameraManager::getInstance();
    if (cam->isCameraOpen()) {
        setVideoVisible(true);
        cam->startVideoThread();
    }
    QDialog::hideEvent(event);
}
