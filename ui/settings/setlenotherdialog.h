#pragma once

#include <QString>

#include "ui/settings/popupdialog.h"

namespace Ui {
class SetLenOtherDialog;
}
class ParamManage;

// The galvo offsets in X and Y (mm) of the current lens type and laser kind,
// stored on OK under the keys the calibration block reads.
class SetLenOtherDialog : public PopupDialog
{
    Q_OBJECT
public:
    SetLenOtherDialog(ParamManage* store, QWidget* parent = nullptr);
    ~SetLenOtherDialog() override;

signals:
    // The offsets were stored (OK); the calibration block carries them.
    void offsetsStored();

private slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::SetLenOtherDialog* ui;
    ParamManage* m_pParamManage;
};
