#pragma once

#include <QTimer>

#include "app/widgets/cframelessdialog.h"

class EditObjectView;
class ParamManage;

namespace Ui {
class CommonZAxisSet;
}

// Moves the machine's motorised Z axis: up or down by a distance (mm) at a
// speed (pulses per second), back to its origin, makes the current height
// the origin, shows the height once a second and runs a focus test that
// marks a pattern repeatedly while the user moves the axis. Every machine
// command goes through the facade; pulses = mm x "MOTOR/motor2PulseMM".
class CommonZAxisSet : public CFramelessDialog
{
    Q_OBJECT
public:
    static constexpr int kReadOutMs = 1000;
    static constexpr int kZAnswerMs = 500;

    explicit CommonZAxisSet(QWidget* parent = nullptr);
    ~CommonZAxisSet() override;

    // Shows or hides together the set-origin and focus-test buttons.
    void showOriginBtn(bool show);
    bool isFocusTestRunning() const { return m_bFocusTest; }

public slots:
    void updateZDisplay();
    void on_btnWndClose_clicked();
    void on_toolBtnFoucsUp_clicked();
    void on_toolBtnFoucsDown_clicked();
    void on_toolBtnMoveReset_clicked();
    void on_btnStartZSave_clicked();
    void on_chkMotorTray_clicked();
    void on_toolBtnAdjustFocus_clicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool isConnected() const;
    // Enables the controls and runs the read-out by the link's state now.
    void applyLinkState();
    void moveBy(double mm);
    bool startFocusTest();
    // The focus test ended (stopped here or elsewhere): the mark mode it
    // replaced comes back and the button reads "调焦" again.
    void endFocusTest();

    Ui::CommonZAxisSet* ui;
    ParamManage* m_pParamManage = nullptr;
    EditObjectView* m_pEditObject = nullptr;
    QTimer m_timer;
    QTimer m_focusWatch;
    bool m_bFocusTest = false;
    int m_nFocusStartTicks = -1; // watch ticks since the start was asked for; -1 once running or idle
    int m_nPrevMarkMode = 0; // "MARK/markMode" before the focus test
};
