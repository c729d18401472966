#include "app/widgets/mainwindowservices.h"
#include "ui/settings/customdeepmarkset.h"

#include <QCheckBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/services/appproperties.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "document/editobjectview.h"
#include "link/serialcontrol.h"
#include "ui/mark/markpagewnd.h"
#include "ui/settings/settingsform.h"

namespace {
constexpr int kReadOutMs = 1000;

QCheckBox* switchBox(QWidget* parent, const char* name)
{
    auto* c = new QCheckBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setProperty("type", QStringLiteral("switch"));
    c->setFont(SettingsForm::pageFont(16, true));
    return c;
}

QPushButton* saveButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QToolButton* zButton(QWidget* parent, const char* name, const QString& text, const QString& icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setIcon(QIcon(icon));
    b->setIconSize(QSize(26, 26));
    b->setMinimumSize(56, 56);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setProperty("type", QStringLiteral("align"));
    return b;
}
} // namespace

CustomDeepMarkSet::CustomDeepMarkSet(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomDeepMarkSet"));
    resize(523, 692);
    setProperty("type", QStringLiteral("objEditWnd"));
    setProperty("frametype", QStringLiteral("frameless"));
    setAttribute(Qt::WA_StyledBackground);

    auto* outer = new QGridLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(2, 2, 2, 2);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll, 0, 0);
    auto* contents = new QWidget(scroll);
    auto* hbox = new QHBoxLayout(contents);
    hbox->setSpacing(6);
    hbox->setContentsMargins(6, 6, 6, 6);
    auto* col = new QVBoxLayout;
    hbox->addLayout(col);
    scroll->setWidget(contents);

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    auto* close = new QPushButton(contents);
    close->setObjectName(QStringLiteral("btnWndClose"));
    close->setFixedSize(20, 20);
    close->setProperty("type", QStringLiteral("CloseWnd"));
    close->setAutoDefault(false);
    closeRow->addWidget(close);
    col->addLayout(closeRow);

    auto* speedRow = new QHBoxLayout;
    speedRow->addWidget(SettingsForm::label(contents, "labelMoveSpeed", tr("Z轴移动速度(mm/min):")));
    m_pMoveSpeed = SettingsForm::number(contents, "dspinMoveSpeed", 1, 100000, 2, 1000);
    speedRow->addWidget(m_pMoveSpeed);
    col->addLayout(speedRow);

    auto group = [&](const char* name, const QString& title) {
        auto* g = new QGroupBox(title, contents);
        g->setObjectName(QLatin1String(name));
        g->setFont(SettingsForm::pageFont(16, true));
        col->addWidget(g);
        auto* grid = new QGridLayout(g);
        return std::make_pair(g, grid);
    };
    auto rowOf = [](QGridLayout* grid, QWidget* a, QWidget* b) {
        const int r = grid->rowCount();
        grid->addWidget(a, r, 0);
        if (b)
            grid->addWidget(b, r, 1);
    };

    auto [deepBox, deepGrid] = group("groupBox", tr("深雕模式"));
    m_pDeepMode = switchBox(deepBox, "chkDeepMode");
    rowOf(deepGrid, SettingsForm::label(deepBox, "labelDeepModeChk", tr("开启深雕模式:")), m_pDeepMode);
    QLabel* deepLabel = SettingsForm::label(deepBox, "labelDeep", tr("深度(mm):"));
    m_pDeep = SettingsForm::number(deepBox, "dspinDeep", -3000, 3000, 2, 0);
    rowOf(deepGrid, deepLabel, m_pDeep);
    QLabel* stepDeepLabel = SettingsForm::label(deepBox, "labelStepDeep", tr("步进深度(mm):"));
    m_pStepDeep = SettingsForm::number(deepBox, "dspinStepDeep", -3000, 3000, 2, 0);
    rowOf(deepGrid, stepDeepLabel, m_pStepDeep);
    rowOf(deepGrid, saveButton(deepBox, "btnDeepModeSave", tr("保存")), nullptr);
    m_listDeep = {deepLabel, m_pDeep, stepDeepLabel, m_pStepDeep};

    auto [zBox, zGrid] = group("groupBox_2", tr("起始Z坐标"));
    m_pStartZ = switchBox(zBox, "chkStartZ");
    rowOf(zGrid, SettingsForm::label(zBox, "labelStartZChk", tr("开启起始Z坐标:")), m_pStartZ);
    QLabel* startZLabel = SettingsForm::label(zBox, "labelStartZ", tr("起始Z坐标(mm):"));
    m_pStartZValue = SettingsForm::number(zBox, "dspinStartZ", -3000, 3000, 2, 0);
    m_pStartZValue->setEnabled(false);
    rowOf(zGrid, startZLabel, m_pStartZValue);
    QLabel* curZLabel = SettingsForm::label(zBox, "labelCurZ", tr("当前Z坐标(mm):"));
    m_pCurZ = SettingsForm::number(zBox, "dspinCurZ", -3000, 3000, 2, 0);
    m_pCurZ->setEnabled(false);
    rowOf(zGrid, curZLabel, m_pCurZ);
    QLabel* zControl = SettingsForm::label(
        zBox, "labelZControl", tr("点击[上升][下降]等按钮移动当前Z坐标") + QLatin1Char('\n') + tr("保存时把当前Z坐标设置为起始Z坐标"));
    zControl->setWordWrap(true);
    zGrid->addWidget(zControl, zGrid->rowCount(), 0, 1, 2);
    QLabel* moveStepLabel = SettingsForm::label(zBox, "labelMoveStep", tr("移动步进(mm):"));
    m_pMoveStep = SettingsForm::number(zBox, "dspinMoveStep", -3000, 3000, 2, 20);
    m_pMoveStep->setEnabled(false);
    rowOf(zGrid, moveStepLabel, m_pMoveStep);
    auto* zButtons = new QHBoxLayout;
    QToolButton* up = zButton(zBox, "toolBtnFoucsUp", tr("上升"), QStringLiteral(":/images/images/foucs_up.png"));
    QToolButton* reset = zButton(zBox, "toolBtnMoveReset", tr("复位"), QStringLiteral(":/images/images/reset.png"));
    QToolButton* down = zButton(zBox, "toolBtnFoucsDown", tr("下降"), QStringLiteral(":/images/images/foucs_down.png"));
    zButtons->addWidget(up);
    zButtons->addWidget(reset);
    zButtons->addWidget(down);
    m_pConnect = SettingsForm::label(zBox, "labelConnect", tr("请连接设备后移动Z坐标"));
    zButtons->addWidget(m_pConnect);
    zButtons->addStretch();
    zGrid->addLayout(zButtons, zGrid->rowCount(), 0, 1, 2);
    rowOf(zGrid, saveButton(zBox, "btnStartZSave", tr("保存")), nullptr);
    m_listZControls = {startZLabel, curZLabel, zControl, moveStepLabel, m_pMoveStep, up, reset, down};

    auto [delayBox, delayGrid] = group("groupBox_3", tr("电磁阀输出延时"));
    m_pDelayOut = switchBox(delayBox, "chkDelayOut");
    rowOf(delayGrid, SettingsForm::label(delayBox, "labelDelayOut", tr("开启电磁阀输出延时:")), m_pDelayOut);
    QLabel* openLabel = SettingsForm::label(
        delayBox, "labelDelayOutOpen", tr("输出开延时(ms):") + QLatin1Char('\n') + tr("正数延时开,负数提前开"));
    m_pDelayOpen = SettingsForm::number(delayBox, "dspinDelayOutOpen", -32767, 32767, 0, 0);
    rowOf(delayGrid, openLabel, m_pDelayOpen);
    QLabel* closeLabel = SettingsForm::label(
        delayBox, "labelDelayOutClose", tr("输出关延时(ms):") + QLatin1Char('\n') + tr("正数延时关,不支持负数"));
    m_pDelayClose = SettingsForm::number(delayBox, "dspinDelayOutClose", 0, 65535, 0, 0);
    rowOf(delayGrid, closeLabel, m_pDelayClose);
    rowOf(delayGrid, saveButton(delayBox, "btnDelayOutSave", tr("保存")), nullptr);
    m_listDelay = {openLabel, m_pDelayOpen, closeLabel, m_pDelayClose};
    col->addStretch();

    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kReadOutMs);
    connect(m_pTimer, &QTimer::timeout, this, &CustomDeepMarkSet::updateZDisplay);
    // Long captions wrap instead of pushing the fields out of the dialog.
    for (QLabel* l : contents->findChildren<QLabel*>())
        l->setWordWrap(true);
    for (QDoubleSpinBox* s : contents->findChildren<QDoubleSpinBox*>())
        s->setMaximumWidth(160);
    QMetaObject::connectSlotsByName(this);
}

void CustomDeepMarkSet::showEvent(QShowEvent* event)
{
    if (!m_pParamManage)
        m_pParamManage = AppProperty::objectOf<ParamManage>(AppProperty::ParamManagePtr);
    if (!m_pEditObject)
        m_pEditObject = AppProperty::objectOf<EditObjectView>(AppProperty::EditObjectPtr);
    if (m_pParamManage) {
        auto number = [this](const char* key) { return double(m_pParamManage->readParam(QLatin1String(key)).toFloat()); };
        auto flag = [this](const char* key) { return m_pParamManage->readParam(QLatin1String(key)).toBool(); };
        m_pMoveSpeed->setValue(number(SettingKeys::MotorCustomSpeed));
        m_pDeepMode->setChecked(flag(SettingKeys::MotorCustomDeepEnable));
        m_pDeep->setValue(number(SettingKeys::MotorDeep));
        m_pStepDeep->setValue(number(SettingKeys::MotorStepDeep));
        m_pStartZ->setChecked(flag(SettingKeys::MotorCustomStartZEnable));
        m_pStartZValue->setValue(number(SettingKeys::MotorCustomStartZ));
        m_pDelayOut->setChecked(flag(SettingKeys::MotorCustomDelayOutEnable));
        m_pDelayOpen->setValue(number(SettingKeys::MotorCustomDelayOutOpen));
        m_pDelayClose->setValue(number(SettingKeys::MotorCustomDelayOutClose));
    }
    applyDeepRule();
    applyStartZRule();
    applyDelayRule();
    QDialog::showEvent(event);
}

void CustomDeepMarkSet::hideEvent(QHideEvent* event)
{
    m_pTimer->stop();
    QDialog::hideEvent(event);
}

void CustomDeepMarkSet::applyDeepRule()
{
    for (QWidget* w : m_listDeep)
        w->setEnabled(m_pDeepMode->isChecked());
}

void CustomDeepMarkSet::applyDelayRule()
{
    for (QWidget* w : m_listDelay)
        w->setEnabled(m_pDelayOut->isChecked());
}

void CustomDeepMarkSet::applyStartZRule()
{
    const bool checked = m_pStartZ->isChecked();
    const bool connected = m_pEditObject && !m_pEditObject->getCurConnectDev().isEmpty();
    m_pConnect->setVisible(checked && !connected);
    m_pConnect->setEnabled(checked);
    for (QWidget* w : m_listZControls)
        w->setEnabled(checked && connected);
    if (checked && connected)
        m_pTimer->start();
    else
        m_pTimer->stop();
}

void CustomDeepMarkSet::on_chkDeepMode_clicked()
{
    applyDeepRule();
}

void CustomDeepMarkSet::on_chkStartZ_clicked()
{
    applyStartZRule();
}

void CustomDeepMarkSet::on_chkDelayOut_clicked()
{
    applyDelayRule();
}

void CustomDeepMarkSet::updateZDisplay()
{
    qDebug() << "updateZDisplay";
    if (!m_pEditObject)
        return;
    const QVariantMap xyz = m_pEditObject->getParamDataMap(SerialControl::PARAM_XYZ);
    if (xyz.value(QStringLiteral("bReadFlag")).toBool())
        m_pCurZ->setValue(double(xyz.value(QStringLiteral("z")).toFloat()));
}

void CustomDeepMarkSet::on_dspinMoveSpeed_editingFinished()
{
    storeValue(SettingKeys::MotorCustomSpeed, m_pMoveSpeed->value());
}

void CustomDeepMarkSet::followOnMarkPage()
{
    if (auto* markPage = AppProperty::objectOf<MarkPageWnd>(AppProperty::MarkPageWndPtr))
        markPage->startXYZTimer();
}

void CustomDeepMarkSet::moveZ(float step)
{
    if (!m_pEditObject)
        return;
    m_pEditObject->devMoveControlZ(step, float(m_pMoveSpeed->value()), m_pEditObject->getPreviewPower());
    followOnMarkPage();
}

void CustomDeepMarkSet::on_toolBtnFoucsUp_clicked()
{
    moveZ(float(m_pMoveStep->value()));
}

void CustomDeepMarkSet::on_toolBtnFoucsDown_clicked()
{
    moveZ(-float(m_pMoveStep->value()));
}

void CustomDeepMarkSet::on_toolBtnMoveReset_clicked()
{
    if (!m_pEditObject)
        return;
    m_pEditObject->devMoveControlReset();
    followOnMarkPage();
}

void CustomDeepMarkSet::storeFlag(const char* key, bool on)
{
    storeValue(key, on ? 1 : 0);
}

void CustomDeepMarkSet::storeValue(const char* key, double value)
{
    if (m_pParamManage)
        m_pParamManage->setParam(QLatin1String(key), value);
}

void CustomDeepMarkSet::saveDocument()
{
    if (MainWindowServices* mw = MainWindowServices::published())
        mw->saveFile();
}

void CustomDeepMarkSet::on_btnDeepModeSave_clicked()
{
    storeFlag(SettingKeys::MotorCustomDeepEnable, m_pDeepMode->isChecked());
    storeValue(SettingKeys::MotorDeep, m_pDeep->value());
    storeValue(SettingKeys::MotorStepDeep, m_pStepDeep->value());
    saveDocument();
}

void CustomDeepMarkSet::on_btnStartZSave_clicked()
{
    // The start Z is the position last read from the machine.
    storeFlag(SettingKeys::MotorCustomStartZEnable, m_pStartZ->isChecked());
    storeValue(SettingKeys::MotorCustomStartZ, m_pCurZ->value());
    saveDocument();
}

void CustomDeepMarkSet::on_btnDelayOutSave_clicked()
{
    storeFlag(SettingKeys::MotorCustomDelayOutEnable, m_pDelayOut->isChecked());
    storeValue(SettingKeys::MotorCustomDelayOutOpen, m_pDelayOpen->value());
    storeValue(SettingKeys::MotorCustomDelayOutClose, m_pDelayClose->value());
    saveDocument();
}

void CustomDeepMarkSet::on_btnWndClose_clicked()
{
    hide();
}

void CustomDeepMarkSet::on_btnCancel_clicked()
{
    hide();
}
