#pragma once

#include <QDialog>

class EditObjectView;
class ParamManage;
class QTimer;
class QWidget;

namespace Ui {
class CustomDeepMarkSet;
}

// Deep marking with a Z axis on a G-code machine: the Z move speed, the
// deep-engraving switch, depth and step, the start Z found by jogging the
// axis (its position read back once a second), and the solenoid valve's
// output delays. The three saves store their group under "MOTOR/" and have
// the main window save the document; only the Z read-out and the Z buttons
// talk to the machine.
class CustomDeepMarkSet : public QDialog
{
    Q_OBJECT
public:
    explicit CustomDeepMarkSet(QWidget* parent = nullptr);
    ~CustomDeepMarkSet() override;

    // Hides the dialog; the form has no button of that name.
    void on_btnCancel_clicked();

signals:
    void btnOKSingnal();

public slots:
    void updateZDisplay();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void on_chkDeepMode_clicked();
    void on_chkStartZ_clicked();
    void on_chkDelayOut_clicked();
    void on_dspinMoveSpeed_editingFinished();
    void on_toolBtnFoucsUp_clicked();
    void on_toolBtnFoucsDown_clicked();
    void on_toolBtnMoveReset_clicked();
    void on_btnDeepModeSave_clicked();
    void on_btnStartZSave_clicked();
    void on_btnDelayOutSave_clicked();
    void on_btnWndClose_clicked();

private:
    void applyDeepRule();
    void applyStartZRule();
    void applyDelayRule();
    void moveZ(float step);
    void followOnMarkPage();
    void saveDocument();
    void storeFlag(const char* key, bool on);
    void storeValue(const char* key, double value);

    Ui::CustomDeepMarkSet* ui;
    ParamManage* m_pParamManage = nullptr;
    EditObjectView* m_pEditObject = nullptr;
    QTimer* m_pTimer = nullptr;
    QList<QWidget*> m_listDeep;
    QList<QWidget*> m_listZControls;
    QList<QWidget*> m_listDelay;
};
