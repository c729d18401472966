#pragma once

#include <QObject>

#include <functional>

class SerialControl;

// Direct controls of a galvo machine: laser test, motors, Z axis, a point
// of the field, reboot. Each only queues control commands on the link.
// The editing facade owns one and forwards its calls.
class MachineControls : public QObject
{
    Q_OBJECT
public:
    static constexpr float kMaxLaserKHz = 65.535f; // the frequency field carries Hz in 16 bits
    static constexpr int kZMoveDelayMs = 500;
    static constexpr int kDefaultZSpeed = 10000;

    explicit MachineControls(SerialControl* link, QObject* parent = nullptr);

    // false (and nothing queued) when the frequency does not fit the
    // machine's 16-bit Hz field: sending its low bits would fire the laser
    // at a different frequency.
    bool laserOn(float frequency, float power, long time);
    void laserOff();
    void motorTestStart(int speed);
    void motorTestStop();
    void motorTestRun(int speed, int pulses);
    int getMotorCurPulse();
    void motorZ(int speed, int pulses);
    void motorZZero();
    void goToMotor3DDstZAxis();
    void motor1ReturnZero();
    void moveToXY(int x, int y, int third, int fourth);
    void devReboot();
    bool getParamZMM();

    bool isPreview() const { return m_bPreview; }
    void setPreview(bool on) { m_bPreview = on; }
    // Sends the motor block before a return to zero (owned by the job side).
    void setMotorParamSender(std::function<void()> sender) { m_motorParamSender = std::move(sender); }

private:
    SerialControl* m_pLink;
    bool m_bPreview = false;
    std::function<void()> m_motorParamSender;
};
