#include "motordeepsetdialog.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/appproperties.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "ui/mark/markparamrows.h"

namespace {

ParamManage* store()
{
    return AppProperty::objectOf<ParamManage>(AppProperty::ParamManagePtr);
}

} // namespace

MotorDeepSetDialog::MotorDeepSetDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MotorDeepSetDialog"));
    resize(420, 361);
    QFont font(MarkParamRows::fontFamily());
    font.setPointSize(14);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(MarkParamRows::titleBar(tr("深雕设置"), this, "lblTitle"));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(20, 20, 20, 0);
    grid->setVerticalSpacing(16);
    auto* lblDeep = new QLabel(tr("深度:"), this);
    lblDeep->setObjectName(QStringLiteral("lblDeep"));
    m_pDspinDeep = MarkParamRows::makeEditor(this, QStringLiteral("dspinDeep"), 0.10, 100.00, 2);
    m_pDspinDeep->setProperty("unit", QStringLiteral("mm"));
    auto* lblStep = new QLabel(tr("步进深度:"), this);
    lblStep->setObjectName(QStringLiteral("lblStepDeep"));
    m_pDspinStepDeep = MarkParamRows::makeEditor(this, QStringLiteral("dspinStepDeep"), -100.00, 100.00, 2);
    m_pDspinStepDeep->setProperty("unit", QStringLiteral("mm"));
    grid->addWidget(lblDeep, 0, 0);
    grid->addWidget(m_pDspinDeep, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("mm"), this), 0, 2);
    grid->addWidget(lblStep, 1, 0);
    grid->addWidget(m_pDspinStepDeep, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("mm"), this), 1, 2);
    layout->addLayout(grid);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    auto* btnOK = new QPushButton(tr("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setFocusPolicy(Qt::NoFocus);
    auto* btnCancel = new QPushButton(tr("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFocusPolicy(Qt::NoFocus);
    btnCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addSpacing(10);
    layout->addLayout(buttons);

    if (ParamManage* pm = store()) {
        m_pDspinDeep->setValue(double(pm->readParam(QLatin1String(SettingKeys::MotorDeep)).toFloat()));
        m_pDspinStepDeep->setValue(double(pm->readParam(QLatin1String(SettingKeys::MotorStepDeep)).toFloat()));
    }
    // With a parent this is a frameless panel inside the main window.
    setWindowFlags(Qt::FramelessWindowHint);

    connect(btnOK, &QPushButton::clicked, this, &MotorDeepSetDialog::on_btnOK_clicked);
    connect(btnCancel, &QPushButton::clicked, this, &MotorDeepSetDialog::on_btnCancel_clicked);
}

MotorDeepSetDialog::~MotorDeepSetDialog() = default;

void MotorDeepSetDialog::showEvent(QShowEvent* event)
{
    activateWindow();
    QDialog::showEvent(event);
}

void MotorDeepSetDialog::on_btnOK_clicked()
{
    // The layer count is depth / step: a step of 0 or less has none.
    if (!(m_pDspinStepDeep->value() > 0)) {
        showInformation(nullptr, tr("提示"), tr("步进深度必须大于0!"), QMessageBox::Ok, QMessageBox::Ok);
        activateWindow();
        return;
    }
    if (ParamManage* pm = store()) {
        pm->setParam(QLatin1String(SettingKeys::MotorDeep), m_pDspinDeep->value());
        pm->setParam(QLatin1String(SettingKeys::MotorStepDeep), m_pDspinStepDeep->value());
    }
    close();
}

void MotorDeepSetDialog::on_btnCancel_clicked()
{
    close();
}
