#pragma once

#include "ui/settings/motormeasuredialog.h"

// The line test of the extension axis: marks a line of known length with the
// axis; the length measured on the workpiece corrects the diameter (rotary
// kinds 1 and 3: measured / test) or the pulses per mm (linear kind 4:
// test / measured). The test runs in its own untitled document.
class MotorTest2Dialog : public MotorMeasureDialog
{
    Q_OBJECT
public:
    explicit MotorTest2Dialog(QWidget* parent = nullptr);

signals:
    void writeFactor(float factor);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void on_btnStartTest_clicked();
    void on_btnWrite_clicked();
    void on_btnClose_clicked();
    void jobWatch();

private:
    QDoubleSpinBox* m_pPower = nullptr;
    QDoubleSpinBox* m_pSpeed = nullptr;
    QDoubleSpinBox* m_pTestLen = nullptr;
    QDoubleSpinBox* m_pRealLen = nullptr;
    bool m_bBuilt = false;
    // The mark mode before the test set it to the extension axis, and
    // whether it is still owed back.
    int m_nModeBefore = 0;
    bool m_bModeOwed = false;
};
