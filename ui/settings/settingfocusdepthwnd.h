#pragma once

#include "ui/settings/settingpage.h"

class EditObjectView;
class MarkPageWnd;
class ParamManage;

namespace Ui {
class SettingFocusDepthWnd;
}

// Page 8 of the settings dialog: the focus depth test. The facade builds the
// test drawing ("other/FocusDepthTest.dxf", numbered lines across the field)
// with the chosen power and speed in a document of its own, and the marking
// page marks or previews it.
class SettingFocusDepthWnd : public SettingPage
{
    Q_OBJECT
public:
    explicit SettingFocusDepthWnd(QWidget* parent = nullptr);
    ~SettingFocusDepthWnd() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void on_btnStart_clicked();
    void on_btnPreview_clicked();
    void on_dspinSpeed_editingFinished();
    void on_dspinPower_editingFinished();

private:
    void run(void (MarkPageWnd::*start)());

    Ui::SettingFocusDepthWnd* ui;
    EditObjectView* m_pEditObject = nullptr;
    QList<QWidget*> m_listControls;
    bool m_bBuilt = false;
};
