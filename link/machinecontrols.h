#pragma once

#include <QObject>

#include <functional>

#include "app/services/opresult.h"

class SerialControl;

// Direct controls of a galvo machine: laser test, motors, Z axis, a point
// of the field, reboot. Each only queues control commands on the link; the
// one state they touch, the preview flag, is the caller's. The editing
// facade owns one and forwards its operations of the same names here.
class MachineControls : public QObject
{
    Q_OBJECT
public:
    static constexpr float kMaxLaserKHz = 65.535f; // the frequency field carries Hz in 16 bits
    static constexpr int kZMoveDelayMs = 500;
    static constexpr int kDefaultZSpeed = 10000;

    explicit MachineControls(SerialControl* link, QObject* parent = nullptr);

    // Refused (nothing queued) when the frequency does not fit the machine's
    // 16-bit Hz field: sending its low bits would fire the laser at a
    // different frequency.
    OpResult laserOn(float frequency, float power, long time);
    void laserOff();
    // A running red-light preview (previewing) is stopped first and the flag
    // cleared.
    void motorTestStart(int speed, bool& previewing);
    void motorTestStop();
    void motorTestRun(int speed, int pulses);
    int getMotorCurPulse();
    void motorZ(int speed, int pulses);
    void motorZZero();
    void goToMotor3DDstZAxis();
    void motor1ReturnZero();
    void moveToXY(int x, int y, int third, int fourth);
    void devReboot();
    // Queues a read of the Z position and takes the previous answer, when
    // there is one, into GlobalCfg's current Z (mm); false, nothing changed,
    // before the first answer or without Z pulses per mm.
    bool getParamZMM();

    // Queues the motor block before a return to zero; the facade hands in
    // its setMotorMoveParam.
    void setMotorParamSender(std::function<void()> sender) { m_motorParamSender = std::move(sender); }

private:
    SerialControl* m_pLink;
    std::function<void()> m_motorParamSender;
};
