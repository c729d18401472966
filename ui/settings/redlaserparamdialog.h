#pragma once

#include "ui/settings/popupdialog.h"

namespace Ui {
class RedLaserParamDialog;
}
class ParamManage;

// Red-light preview parameters, stored as soon as a control changes:
// whether the preview traces only the outline box, and its speed (mm/s).
class RedLaserParamDialog : public PopupDialog
{
    Q_OBJECT
public:
    explicit RedLaserParamDialog(QWidget* parent = nullptr);
    ~RedLaserParamDialog() override;

private slots:
    void on_chkOnlyPreviewBox_clicked();
    void on_spinBox_editingFinished();
    void on_btnOK_clicked();
    void on_btnClose_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::RedLaserParamDialog* ui;
    ParamManage* m_pParamManage = nullptr;
};
