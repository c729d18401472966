#pragma once

#include "ui/settings/motormeasuredialog.h"

class QTimer;

// Pulses per revolution of the extension axis: the axis turns while the
// machine counts, the user stops it after exactly one revolution of the
// workpiece and writes the count. The count is polled every 200 ms while
// the dialog is shown.
class MotorTestDialog : public MotorMeasureDialog
{
    Q_OBJECT
public:
    explicit MotorTestDialog(QWidget* parent = nullptr);

    static constexpr long kMinPulse = 100;    // the page's field range
    static constexpr long kMaxPulse = 100000;

signals:
    void writePulse(long pulse);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void timeout();
    void on_btnStartTest_clicked();
    void on_btnWrite_clicked();
    void on_btnBackward_clicked();
    void on_btnForward_clicked();
    void on_btnClose_clicked();

private:
    bool isRunning() const;
    void stopIfRunning();

    QLabel* m_pCurPulse = nullptr;
    QDoubleSpinBox* m_pTestSpeed = nullptr;
    QDoubleSpinBox* m_pStepPulse = nullptr;
    QPushButton* m_pBtnStart = nullptr;
    QTimer* m_pTimer = nullptr;
    long m_nCurPulse = 0;
    bool m_bReported = false; // a count arrived since the dialog was shown
};
