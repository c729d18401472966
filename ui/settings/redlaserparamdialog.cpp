/*
 * Edits the two red-light preview settings directly in the parameter store. Each show centres the
 * dialog on the primary screen and reloads both controls, and each user edit is written back at
 * once. OK and close therefore do the same thing: they only end the run.
 */
#include "redlaserparamdialog.h"
#include "ui_redlaserparamdialog.h"

#include <QApplication>
#include <QScreen>

#include "app/services/appproperties.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"

RedLaserParamDialog::RedLaserParamDialog(QWidget* parent)
    : PopupDialog(parent)
    , ui(new Ui::RedLaserParamDialog)
    , m_pParamManage(AppProperty::objectOf<ParamManage>(AppProperty::ParamManagePtr))
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
}

RedLaserParamDialog::~RedLaserParamDialog()
{
    delete ui;
}

void RedLaserParamDialog::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->geometry();
        // Half of the space left over: a 400 pixel wide dialog on a 1920 pixel screen starts at x
        // = 760.
        move((desk.width() - width()) / 2, (desk.height() - height()) / 2);
    }
    ui->btnClose->setFixedHeight(ui->frame->height());
    if (m_pParamManage) {
        // Loading does not write back: setChecked() emits no clicked() and setValue() no
        // editingFinished(), the signals the storing slots are named for.
        ui->chkOnlyPreviewBox->setChecked(m_pParamManage->readParam(QLatin1String(SettingKeys::PreviewOutline)).toBool());
        ui->spinBox->setValue(m_pParamManage->readParam(QLatin1String(SettingKeys::PreviewSpeed)).toInt());
    }
    PopupDialog::showEvent(event);
}

void RedLaserParamDialog::on_chkOnlyPreviewBox_clicked()
{
    if (m_pParamManage)
        m_pParamManage->setParam(QLatin1String(SettingKeys::PreviewOutline), ui->chkOnlyPreviewBox->isChecked() ? 1 : 0);
}

void RedLaserParamDialog::on_spinBox_editingFinished()
{
    if (m_pParamManage)
        m_pParamManage->setParam(QLatin1String(SettingKeys::PreviewSpeed), ui->spinBox->value());
}

void RedLaserParamDialog::on_btnOK_clicked()
{
    finish();
}

void RedLaserParamDialog::on_btnClose_clicked()
{
    finish();
}
