#pragma once

#include "ui/settings/popupdialog.h"

namespace Ui {
class RealSizeDialog;
}

// The size of the marked test square beside the size the user measured on
// the workpiece (mm); the lens page turns the two into a scale factor.
class RealSizeDialog : public PopupDialog
{
    Q_OBJECT
public:
    explicit RealSizeDialog(QWidget* parent = nullptr);
    ~RealSizeDialog() override;

    void setDstSize(float size);
    float value() const;
    bool isChanged() const { return m_bChanged; }

private slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();

private:
    Ui::RealSizeDialog* ui;
    bool m_bChanged = false;
};
