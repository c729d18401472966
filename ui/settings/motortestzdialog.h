#pragma once

#include "ui/settings/motormeasuredialog.h"

// The Z distance test: moves the Z axis up or down by a test distance; the
// travel measured corrects the Z pulses per mm by test / measured.
class MotorTestZDialog : public MotorMeasureDialog
{
    Q_OBJECT
public:
    explicit MotorTestZDialog(QWidget* parent = nullptr);

    // Move speed, pulses per second.
    void setSpeed(double speed);

signals:
    void writeFactor(float factor);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_btnStartTest_clicked();
    void on_btnStartTestDown_clicked();
    void on_btnWrite_clicked();
    void on_btnClose_clicked();

private:
    void move(int sign);

    QDoubleSpinBox* m_pSpeed = nullptr;
    QDoubleSpinBox* m_pTestLen = nullptr;
    QDoubleSpinBox* m_pRealLen = nullptr;
};
