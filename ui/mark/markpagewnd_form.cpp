#include "ui/mark/markpagewnd.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/widgets/combobox.h"
#include "ui/mark/markpageform.h"
#include "ui/mark/markparamrows.h"
#include "ui/mark/penswatches.h"

// The marking page's widgets, top to bottom in one scrolled column.

namespace MarkPageTexts {

QString mode(int index)
{
    static const char* const texts[kModeCount] = {
        QT_TRANSLATE_NOOP("MarkPageWnd", "单次标刻"),     QT_TRANSLATE_NOOP("MarkPageWnd", "重复标刻"),
        QT_TRANSLATE_NOOP("MarkPageWnd", "扩展轴标刻"),   QT_TRANSLATE_NOOP("MarkPageWnd", "飞行标刻"),
        QT_TRANSLATE_NOOP("MarkPageWnd", "一维移动标刻"), QT_TRANSLATE_NOOP("MarkPageWnd", "深雕标刻"),
        QT_TRANSLATE_NOOP("MarkPageWnd", "旋转飞行标刻"),
    };
    return index >= 0 && index < kModeCount ? QCoreApplication::translate("MarkPageWnd", texts[index]) : QString();
}

} // namespace MarkPageTexts

namespace {

template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* label(const QString& text, QWidget* parent, const char* name)
{
    return named(new QLabel(text, parent), name);
}

// A label whose text may be longer than the page is wide (a job's failure
// reason): it wraps instead of widening the page, and a word too long for a
// line is cut, never scrolled to; the whole text is its tool tip.
QLabel* wrappingLabel(const QString& text, QWidget* parent, const char* name)
{
    QLabel* l = label(text, parent, name);
    l->setWordWrap(true);
    l->setMinimumWidth(1);
    return l;
}

QLabel* hLine(QWidget* parent, const char* name)
{
    QLabel* line = label(QString(), parent, name);
    line->setProperty("type", QStringLiteral("labelHLine"));
    line->setFixedHeight(1);
    line->setFrameShape(QFrame::HLine);
    return line;
}

QToolButton* toolButton(const QString& text, const QString& icon, QWidget* parent, const char* name,
                        Qt::ToolButtonStyle style)
{
    auto* button = named(new QToolButton(parent), name);
    button->setText(text);
    if (!icon.isEmpty())
        button->setIcon(QIcon(icon));
    button->setToolButtonStyle(style);
    button->setProperty("type", QStringLiteral("align"));
    return button;
}

QPushButton* solidButton(const QString& text, QWidget* parent, const char* name)
{
    auto* button = named(new QPushButton(text, parent), name);
    button->setProperty("type", QStringLiteral("solidbtn"));
    button->setMinimumHeight(40);
    button->setMaximumHeight(70);
    return button;
}

QDoubleSpinBox* percentEditor(QWidget* parent, const char* name, double minimum, const QString& title)
{
    QDoubleSpinBox* spin = MarkParamRows::makeEditor(parent, QLatin1String(name), minimum, 100, 0);
    spin->setProperty("unit", QStringLiteral("%"));
    spin->setProperty("title", title);
    return spin;
}

QSpinBox* intEditor(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* spin = named(new QSpinBox(parent), name);
    spin->setRange(minimum, maximum);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setContextMenuPolicy(Qt::NoContextMenu);
    spin->setInputMethodHints(Qt::ImhDigitsOnly);
    spin->setProperty("type", QStringLiteral("markParamWidth"));
    return spin;
}

} // namespace

void MarkPageWnd::buildForm()
{
    setObjectName(QStringLiteral("MarkPageWnd"));
    // A panel inside the device panel, not a window of its own.
    setWindowFlags(Qt::FramelessWindowHint);
    setProperty("type", QStringLiteral("markPageWnd"));
    setMinimumWidth(225);
    setMaximumWidth(412);
    setFont(QFont(MarkParamRows::fontFamily()));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    ui->scrollArea = named(new QScrollArea(this), "scrollArea");
    ui->scrollArea->setWidgetResizable(true);
    ui->scrollArea->setFrameShape(QFrame::NoFrame);
    ui->scrollAreaWidgetContents = named(new QWidget, "scrollAreaWidgetContents");
    QWidget* c = ui->scrollAreaWidgetContents;
    // Into the scroll area while still empty: moved there when filled, every
    // widget on it would be styled a second time.
    ui->scrollArea->setWidget(c);
    auto* column = new QVBoxLayout(c);
    column->setSpacing(8);

    // Move row.
    auto* moveRow = new QHBoxLayout;
    ui->labelMove = label(tr("移动控制"), c, "labelMove");
    ui->lblMoveStep = label(tr("步长"), c, "lblMoveStep");
    ui->lblMoveStep->setProperty("type", QStringLiteral("positionLabel"));
    ui->spinMoveStep = MarkParamRows::makeEditor(c, QStringLiteral("spinMoveStep"), 0, 10000, 2);
    ui->spinMoveStep->setSingleStep(10);
    ui->spinMoveStep->setValue(10);
    ui->spinMoveStep->setMaximumWidth(45);
    ui->lblMoveStepUnit = label(QStringLiteral("mm"), c, "lblMoveStepUnit");
    ui->lblMoveStepUnit->setProperty("type", QStringLiteral("positionLabel"));
    moveRow->addWidget(ui->labelMove);
    moveRow->addStretch(1);
    moveRow->addWidget(ui->lblMoveStep);
    moveRow->addWidget(ui->spinMoveStep);
    moveRow->addWidget(ui->lblMoveStepUnit);
    column->addLayout(moveRow);

    // Position row; its spacers shrink to nothing while it is hidden.
    auto* posRow = new QHBoxLayout;
    ui->lblMoveCurPos = label(tr("当前位置"), c, "lblMoveCurPos");
    ui->lblMoveCurPos->setProperty("type", QStringLiteral("positionLabel"));
    ui->lblMoveCurPosValue = label(QStringLiteral("X:0  Y:0  Z:0"), c, "lblMoveCurPosValue");
    ui->lblMoveCurPosValue->setProperty("type", QStringLiteral("positionLabel"));
    ui->spacerPosLeft = new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum);
    ui->spacerPosRight = new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum);
    posRow->addItem(ui->spacerPosLeft);
    posRow->addWidget(ui->lblMoveCurPos);
    posRow->addWidget(ui->lblMoveCurPosValue);
    posRow->addItem(ui->spacerPosRight);
    column->addLayout(posRow);

    // Jog group.
    ui->groupBoxMove = named(new QGroupBox(c), "groupBoxMove");
    ui->groupBoxMove->setProperty("type", QStringLiteral("none"));
    auto* jog = new QVBoxLayout(ui->groupBoxMove);
    QWidget* g = ui->groupBoxMove;
    ui->toolBtnMoveBack = toolButton(tr("后"), QStringLiteral(":/images/images/move_back.png"), g, "toolBtnMoveBack", Qt::ToolButtonTextUnderIcon);
    ui->toolBtnMoveLeft = toolButton(tr("左"), QStringLiteral(":/images/images/move_left.png"), g, "toolBtnMoveLeft", Qt::ToolButtonTextBesideIcon);
    ui->toolBtnMoveReset = toolButton(tr("复位"), QStringLiteral(":/images/images/reset.png"), g, "toolBtnMoveReset", Qt::ToolButtonTextUnderIcon);
    ui->toolBtnMoveRight = toolButton(tr("右"), QStringLiteral(":/images/images/move_right.png"), g, "toolBtnMoveRight", Qt::ToolButtonTextBesideIcon);
    ui->toolBtnMoveRight->setLayoutDirection(Qt::RightToLeft);
    ui->toolBtnMoveFront = toolButton(tr("前"), QStringLiteral(":/images/images/move_front.png"), g, "toolBtnMoveFront", Qt::ToolButtonTextUnderIcon);
    // As built; the main window's resize handling sets them for its height.
    for (QToolButton* b : {ui->toolBtnMoveBack, ui->toolBtnMoveLeft, ui->toolBtnMoveReset, ui->toolBtnMoveRight,
                           ui->toolBtnMoveFront}) {
        b->setMinimumSize(56, 56);
        b->setIconSize(QSize(32, 32));
    }
    auto* row1 = new QHBoxLayout;
    row1->addStretch(1);
    row1->addWidget(ui->toolBtnMoveBack);
    row1->addStretch(1);
    auto* row2 = new QHBoxLayout;
    row2->addStretch(1);
    row2->addWidget(ui->toolBtnMoveLeft);
    row2->addWidget(ui->toolBtnMoveReset);
    row2->addWidget(ui->toolBtnMoveRight);
    row2->addStretch(1);
    auto* row3 = new QHBoxLayout;
    row3->addStretch(1);
    row3->addWidget(ui->toolBtnMoveFront);
    row3->addStretch(1);
    auto* row4 = new QHBoxLayout;
    ui->btnLaserOn = named(new QPushButton(tr("点火"), g), "btnLaserOn");
    ui->btnLaserOff = named(new QPushButton(tr("关火"), g), "btnLaserOff");
    ui->btnLaserOn->setMaximumHeight(45);
    ui->btnLaserOff->setMaximumHeight(45);
    row4->addWidget(ui->btnLaserOn);
    row4->addWidget(ui->btnLaserOff);
    for (QHBoxLayout* r : {row1, row2, row3, row4})
        jog->addLayout(r);
    column->addWidget(ui->groupBoxMove);
    ui->labelHLineMove = hLine(c, "labelHLineMove");
    column->addWidget(ui->labelHLineMove);

    // Focus row: shown by nothing, no behaviour.
    ui->labelFoucs = label(tr("对焦"), c, "labelFoucs");
    column->addWidget(ui->labelFoucs);
    ui->groupBoxFoucs = named(new QGroupBox(c), "groupBoxFoucs");
    ui->groupBoxFoucs->setProperty("type", QStringLiteral("none"));
    auto* focus = new QHBoxLayout(ui->groupBoxFoucs);
    QWidget* f = ui->groupBoxFoucs;
    ui->toolBtnFoucsAuto = toolButton(tr("自动"), QString(), f, "toolBtnFoucsAuto", Qt::ToolButtonTextOnly);
    ui->toolBtnFoucsDown = toolButton(tr("下降"), QString(), f, "toolBtnFoucsDown", Qt::ToolButtonTextOnly);
    ui->toolBtnFoucsUp = toolButton(tr("上升"), QString(), f, "toolBtnFoucsUp", Qt::ToolButtonTextOnly);
    ui->btnPreview_2 = solidButton(tr("边框预览"), f, "btnPreview_2");
    for (QWidget* w : {static_cast<QWidget*>(ui->toolBtnFoucsAuto), static_cast<QWidget*>(ui->toolBtnFoucsDown),
                       static_cast<QWidget*>(ui->toolBtnFoucsUp), static_cast<QWidget*>(ui->btnPreview_2)})
        focus->addWidget(w);
    column->addWidget(ui->groupBoxFoucs);

    // Parameter group (hidden when built).
    ui->groupBox = named(new QGroupBox(c), "groupBox");
    ui->groupBox->setProperty("type", QStringLiteral("none"));
    ui->groupBox->setMinimumHeight(100);
    auto* grid = new QGridLayout(ui->groupBox);
    QWidget* p = ui->groupBox;
    ui->lblTypeName = label(tr("类型:"), p, "lblTypeName");
    ui->lblType = label(tr("光纤"), p, "lblType");
    ui->btnChanged = named(new QPushButton(tr("切换"), p), "btnChanged");
    ui->cmbPen = named(new ComboBox(p), "cmbPen");
    PenSwatches::fill(ui->cmbPen);
    ui->cmbPen->setProperty("type", QStringLiteral("markParamWidth"));
    ui->btnHighParam = named(new QPushButton(tr("高级参数"), p), "btnHighParam");
    ui->btnHighParam->setFocusPolicy(Qt::NoFocus);
    ui->cmbMode = named(new ComboBox(p), "cmbMode");
    ui->cmbMode->setProperty("type", QStringLiteral("markParamWidth"));
    ui->btnParamTemplate = named(new QPushButton(tr("模板管理"), p), "btnParamTemplate");
    ui->btnParamTemplate->setFocusPolicy(Qt::NoFocus);
    ui->dspinSpeed = percentEditor(p, "dspinSpeed", 1, tr("速度"));
    ui->dspinSpeed->setValue(50);
    ui->dspinPower = percentEditor(p, "dspinPower", 0, tr("功率"));
    ui->lblMotor1Diameter = label(tr("直径:"), p, "lblMotor1Diameter");
    ui->dspinMotor1Diameter = MarkParamRows::makeEditor(p, QStringLiteral("dspinMotor1Diameter"), 1.0, 100.0, 1);
    ui->dspinMotor1Diameter->setProperty("unit", QStringLiteral("mm"));
    ui->dspinMotor1Diameter->setProperty("title", tr("直径"));
    ui->lblMotor1DiameterUnit = label(QStringLiteral("mm"), p, "lblMotor1DiameterUnit");
    ui->btnRetutnZero = named(new QPushButton(tr("回零"), p), "btnRetutnZero");
    grid->addWidget(ui->lblTypeName, 0, 0);
    grid->addWidget(ui->lblType, 0, 1);
    grid->addWidget(ui->btnChanged, 0, 2);
    grid->addWidget(label(tr("图层:"), p, "label_5"), 1, 0);
    grid->addWidget(ui->cmbPen, 1, 1);
    grid->addWidget(ui->btnHighParam, 1, 2);
    grid->addWidget(label(tr("模板:"), p, "label"), 2, 0);
    grid->addWidget(ui->cmbMode, 2, 1);
    grid->addWidget(ui->btnParamTemplate, 2, 2);
    grid->addWidget(label(tr("速度:"), p, "label_2"), 3, 0);
    grid->addWidget(ui->dspinSpeed, 3, 1);
    grid->addWidget(label(QStringLiteral("%"), p, "label_6"), 3, 2);
    grid->addWidget(label(tr("功率:"), p, "label_3"), 4, 0);
    grid->addWidget(ui->dspinPower, 4, 1);
    grid->addWidget(label(QStringLiteral("%"), p, "label_7"), 4, 2);
    grid->addWidget(ui->lblMotor1Diameter, 5, 0);
    grid->addWidget(ui->dspinMotor1Diameter, 5, 1);
    grid->addWidget(ui->lblMotor1DiameterUnit, 5, 2);
    grid->addWidget(ui->btnRetutnZero, 6, 2);
    column->addWidget(ui->groupBox);
    ui->labelHLineFoucs = hLine(c, "labelHLineFoucs");
    column->addWidget(ui->labelHLineFoucs);

    // Print control.
    ui->label_8 = label(tr("打印控制"), c, "label_8");
    column->addWidget(ui->label_8);
    auto* modeRow = new QHBoxLayout;
    ui->lblMarkMode = label(tr("打印方式:"), c, "lblMarkMode");
    ui->cmbMarkMode = named(new ComboBox(c), "cmbMarkMode");
    for (int i = 0; i < MarkPageTexts::kModeCount; ++i)
        ui->cmbMarkMode->addItem(MarkPageTexts::mode(i));
    modeRow->addWidget(ui->lblMarkMode);
    modeRow->addWidget(ui->cmbMarkMode, 1);
    column->addLayout(modeRow);

    ui->labelPower = label(tr("激光功率") + QStringLiteral("(%):0"), c, "labelPower");
    ui->sliderPower = named(new QSlider(Qt::Horizontal, c), "sliderPower");
    ui->sliderPower->setRange(0, 100);
    ui->labelSpeed = label(tr("运动速度") + QStringLiteral("(%):1"), c, "labelSpeed");
    ui->sliderSpeed = named(new QSlider(Qt::Horizontal, c), "sliderSpeed");
    ui->sliderSpeed->setRange(1, 100);
    ui->sliderSpeed->setValue(1);
    for (QWidget* w : {static_cast<QWidget*>(ui->labelPower), static_cast<QWidget*>(ui->sliderPower),
                       static_cast<QWidget*>(ui->labelSpeed), static_cast<QWidget*>(ui->sliderSpeed)})
        column->addWidget(w);

    auto* editors = new QGridLayout;
    ui->lblMarkPoint = label(tr("点数值:"), c, "lblMarkPoint");
    ui->spinMarkPoint = intEditor(c, "spinMarkPoint", 1, 100000);
    ui->lblRepeatCount = label(tr("标刻次数:"), c, "lblRepeatCount");
    ui->spinRepeatCount = intEditor(c, "spinRepeatCount", 1, 100000);
    ui->spinRepeatCount->setValue(1);
    ui->lblDPI = label(QStringLiteral("DPI:"), c, "lblDPI");
    ui->spinDPI = intEditor(c, "spinDPI", 50, 500);
    ui->lblPulseWidth = label(tr("脉冲宽度:"), c, "lblPulseWidth");
    ui->spinPulseWidth = MarkParamRows::makeEditor(c, QStringLiteral("spinPulseWidth"), 0, 100000, 1);
    ui->spinPulseWidth->setProperty("unit", QStringLiteral("ns"));
    editors->addWidget(ui->lblMarkPoint, 0, 0);
    editors->addWidget(ui->spinMarkPoint, 0, 1);
    editors->addWidget(ui->lblRepeatCount, 1, 0);
    editors->addWidget(ui->spinRepeatCount, 1, 1);
    editors->addWidget(ui->lblDPI, 2, 0);
    editors->addWidget(ui->spinDPI, 2, 1);
    editors->addWidget(ui->lblPulseWidth, 3, 0);
    editors->addWidget(ui->spinPulseWidth, 3, 1);
    column->addLayout(editors);

    ui->btnAdjustFocus = solidButton(tr("调焦"), c, "btnAdjustFocus");
    column->addWidget(ui->btnAdjustFocus);

    // Job buttons.
    ui->frame = named(new QFrame(c), "frame");
    ui->frame->setProperty("type", QStringLiteral("property"));
    auto* jobRow = new QHBoxLayout(ui->frame);
    jobRow->setContentsMargins(0, 0, 0, 0);
    ui->btnPreview = solidButton(tr("边框预览"), ui->frame, "btnPreview");
    ui->btnMark = solidButton(tr("开始标刻"), ui->frame, "btnMark");
    jobRow->addWidget(ui->btnPreview);
    jobRow->addWidget(ui->btnMark);
    column->addWidget(ui->frame);
    ui->btnPauseMark = solidButton(tr("停止"), c, "btnPauseMark");
    ui->btnPauseMark->setEnabled(false);
    column->addWidget(ui->btnPauseMark);

    ui->label_11 = hLine(c, "label_11");
    column->addWidget(ui->label_11);
    ui->lblTime = wrappingLabel(tr("标刻时间:"), c, "lblTime");
    column->addWidget(ui->lblTime);
    ui->lblRemainTime = wrappingLabel(QString(), c, "lblRemainTime");
    column->addWidget(ui->lblRemainTime);
    ui->progressBar = named(new QProgressBar(c), "progressBar");
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(0);
    column->addWidget(ui->progressBar);
    column->addStretch(1);

    outer->addWidget(ui->scrollArea);

    m_setMarkParamWidgets = {ui->labelPower,     ui->sliderPower,  ui->labelSpeed, ui->sliderSpeed,
                             ui->lblMarkPoint,   ui->spinMarkPoint, ui->lblRepeatCount, ui->spinRepeatCount,
                             ui->lblDPI,         ui->spinDPI,      ui->lblPulseWidth, ui->spinPulseWidth};
}

void MarkPageWnd::connectForm()
{
    connect(ui->btnMark, &QPushButton::clicked, this, &MarkPageWnd::on_btnMark_clicked);
    connect(ui->btnPreview, &QPushButton::clicked, this, &MarkPageWnd::on_btnPreview_clicked);
    connect(ui->btnPauseMark, &QPushButton::clicked, this, &MarkPageWnd::on_btnPauseMark_clicked);
    connect(ui->cmbMarkMode, QOverload<int>::of(&QComboBox::activated), this, &MarkPageWnd::on_cmbMarkMode_activated);
    connect(ui->btnRetutnZero, &QPushButton::clicked, this, &MarkPageWnd::on_btnRetutnZero_clicked);
    connect(ui->dspinMotor1Diameter, &QDoubleSpinBox::editingFinished, this,
            &MarkPageWnd::on_dspinMotor1Diameter_editingFinished);
    connect(ui->sliderPower, &QSlider::valueChanged, this, &MarkPageWnd::on_sliderPower_valueChanged);
    connect(ui->sliderSpeed, &QSlider::valueChanged, this, &MarkPageWnd::on_sliderSpeed_valueChanged);
    connect(ui->spinRepeatCount, &QSpinBox::editingFinished, this, &MarkPageWnd::on_spinRepeatCount_editingFinished);
    connect(ui->spinMarkPoint, &QSpinBox::editingFinished, this, &MarkPageWnd::on_spinMarkPoint_editingFinished);
    connect(ui->spinPulseWidth, &QDoubleSpinBox::editingFinished, this, &MarkPageWnd::on_spinPulseWidth_editingFinished);
    connect(ui->spinDPI, &QSpinBox::editingFinished, this, &MarkPageWnd::on_spinDPI_editingFinished);
    connect(ui->dspinPower, &QDoubleSpinBox::editingFinished, this, &MarkPageWnd::on_dspinPower_editingFinished);
    connect(ui->dspinSpeed, &QDoubleSpinBox::editingFinished, this, &MarkPageWnd::on_dspinSpeed_editingFinished);
    connect(ui->cmbPen, QOverload<int>::of(&QComboBox::activated), this, &MarkPageWnd::on_cmbPen_activated);
    connect(ui->cmbMode, QOverload<int>::of(&QComboBox::activated), this, &MarkPageWnd::on_cmbMode_activated);
    connect(ui->btnChanged, &QPushButton::clicked, this, &MarkPageWnd::on_btnChanged_clicked);
    connect(ui->btnHighParam, &QPushButton::clicked, this, &MarkPageWnd::on_btnHighParam_clicked);
    connect(ui->btnParamTemplate, &QPushButton::clicked, this, &MarkPageWnd::on_btnParamTemplate_clicked);
    connect(ui->toolBtnMoveLeft, &QToolButton::clicked, this, &MarkPageWnd::on_toolBtnMoveLeft_clicked);
    connect(ui->toolBtnMoveRight, &QToolButton::clicked, this, &MarkPageWnd::on_toolBtnMoveRight_clicked);
    connect(ui->toolBtnMoveFront, &QToolButton::clicked, this, &MarkPageWnd::on_toolBtnMoveFront_clicked);
    connect(ui->toolBtnMoveBack, &QToolButton::clicked, this, &MarkPageWnd::on_toolBtnMoveBack_clicked);
    connect(ui->toolBtnMoveReset, &QToolButton::clicked, this, &MarkPageWnd::on_toolBtnMoveReset_clicked);
    connect(ui->btnLaserOn, &QPushButton::clicked, this, &MarkPageWnd::on_btnLaserOn_clicked);
    connect(ui->btnLaserOff, &QPushButton::clicked, this, &MarkPageWnd::on_btnLaserOff_clicked);
    connect(ui->spinMoveStep, &QDoubleSpinBox::editingFinished, this, &MarkPageWnd::on_spinMoveStep_editingFinished);
    connect(ui->btnAdjustFocus, &QPushButton::clicked, this, &MarkPageWnd::on_btnAdjustFocus_clicked);
}
