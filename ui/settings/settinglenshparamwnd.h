#pragma once

#include "ui/settings/settingpage.h"

class EditObjectView;
class ParamManage;
class QDoubleSpinBox;
class QLabel;

namespace Ui {
class SettingLensHParamWnd;
}

// Page 5 of the settings dialog: the eight timing parameters every pen
// shares (frequency, pulse width, jump speed, five delays). It shows pen 0
// with the pulse width of the laser type's default pen file; "保存" writes
// the values into that file, into all 8 pens and, when the machine keeps
// mark parameters of its own, into its device block.
class SettingLensHParamWnd : public SettingPage
{
    Q_OBJECT
public:
    explicit SettingLensHParamWnd(QWidget* parent = nullptr);
    ~SettingLensHParamWnd() override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_btnSave_clicked();

private:
    struct Field
    {
        const char* key;
        QLabel* label;
        QDoubleSpinBox* spin;
        bool saved; // one of the eight shared values
    };

    Ui::SettingLensHParamWnd* ui;
    EditObjectView* m_pEditObject = nullptr;
    QList<Field> m_listFields;
};
