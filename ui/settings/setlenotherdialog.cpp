/*
 * Edits the X and Y offsets of the current lens. Each show sets the allowed ranges and then loads
 * the stored offsets; OK stores both and announces it, while Cancel leaves the store untouched.
 * The store is passed in by the creator and not owned.
 */
#include "setlenotherdialog.h"
#include "ui_setlenotherdialog.h"

#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "jobs/params/paramblocks.h"
#include "ui/settings/lenslimits.h"

SetLenOtherDialog::SetLenOtherDialog(ParamManage* store, QWidget* parent)
    : PopupDialog(parent)
    , ui(new Ui::SetLenOtherDialog)
    , m_pParamManage(store)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
}

SetLenOtherDialog::~SetLenOtherDialog()
{
    delete ui;
}

void SetLenOtherDialog::showEvent(QShowEvent* event)
{
    if (m_pParamManage) {
        // Only offsets the calibration block's fields can carry are offered.
        LensLimits::limitOffset(ui->dspinOffsetX, LensLimits::offsetLimitX());
        LensLimits::limitOffset(ui->dspinOffsetY, LensLimits::offsetLimitY());
        // The ranges must be set before the values, because the box clamps to the range in force.
        // A stored offset beyond the limit is shown as the limit, and OK then stores that.
        ui->dspinOffsetX->setValue(
            float(m_pParamManage->readParam(ParamBlocks::lensOffsetKey(QLatin1String(SettingKeys::LensOffsetX))).toDouble()));
        ui->dspinOffsetY->setValue(
            float(m_pParamManage->readParam(ParamBlocks::lensOffsetKey(QLatin1String(SettingKeys::LensOffsetY))).toDouble()));
    }
    PopupDialog::showEvent(event);
}

void SetLenOtherDialog::on_btnOK_clicked()
{
    if (m_pParamManage) {
        m_pParamManage->setParam(ParamBlocks::lensOffsetKey(QLatin1String(SettingKeys::LensOffsetX)),
                                 ui->dspinOffsetX->value());
        m_pParamManage->setParam(ParamBlocks::lensOffsetKey(QLatin1String(SettingKeys::LensOffsetY)),
                                 ui->dspinOffsetY->value());
        // Emitted after both writes, so a receiver reads the new X and Y together. Without a store
        // nothing is emitted and OK only closes.
        emit offsetsStored();
    }
    finish();
}

void SetLenOtherDialog::on_btnCancel_clicked()
{
    finish();
}
