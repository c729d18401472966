#include "ui/mark/motordeepsetdialog.h"
#include "ui_motordeepsetdialog.h"

#include <QDoubleSpinBox>

#include "app/services/appproperties.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"

namespace {

ParamManage* store()
{
    return AppProperty::objectOf<ParamManage>(AppProperty::ParamManagePtr);
}

} // namespace

MotorDeepSetDialog::MotorDeepSetDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::MotorDeepSetDialog)
{
    // The buttons' and fields' on_ slots are joined by name.
    ui->setupUi(this);
    if (ParamManage* pm = store()) {
        ui->dspinDeep->setValue(double(pm->readParam(QLatin1String(SettingKeys::MotorDeep)).toFloat()));
        ui->dspinStepDeep->setValue(double(pm->readParam(QLatin1String(SettingKeys::MotorStepDeep)).toFloat()));
    }
    // With a parent this is a frameless panel inside the main window.
    setWindowFlags(Qt::FramelessWindowHint);
}

MotorDeepSetDialog::~MotorDeepSetDialog()
{
    delete ui;
}

void MotorDeepSetDialog::showEvent(QShowEvent* event)
{
    activateWindow();
    QDialog::showEvent(event);
}

void MotorDeepSetDialog::on_btnOK_clicked()
{
    // The layer count is depth / step: a step of 0 or less has none.
    if (!(ui->dspinStepDeep->value() > 0)) {
        showInformation(nullptr, tr("提示"), tr("步进深度必须大于0!"), QMessageBox::Ok, QMessageBox::Ok);
        activateWindow();
        return;
    }
    if (ParamManage* pm = store()) {
        pm->setParam(QLatin1String(SettingKeys::MotorDeep), ui->dspinDeep->value());
        pm->setParam(QLatin1String(SettingKeys::MotorStepDeep), ui->dspinStepDeep->value());
    }
    close();
}

void MotorDeepSetDialog::on_btnCancel_clicked()
{
    close();
}
