/*
 * Turns machine operations into serial commands: an operation packs its numbers big-endian into a
 * byte array and hands it, with a command code, to the link. Two methods go the other way: they
 * request a parameter, then read what the link's cache holds. The Z move to a stored target ties
 * both together: it refreshes the position, waits on a timer, turns the remaining millimetres into
 * pulses and clears the target.
 */
#include "machinecontrols.h"

#include <QDebug>
#include <QTimer>

#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "link/bigendian.h"
#include "link/serialcontrol.h"

MachineControls::MachineControls(SerialControl* link, QObject* parent)
    : QObject(parent)
    , m_pLink(link)
{
}

OpResult MachineControls::laserOn(float frequency, float power, long time)
{
    // Multiplied in single precision, truncated toward zero.
    const float hz = frequency * 1000.0f;
    // The negated comparison also refuses NaN, which fails every ordered comparison. 70 kHz gives
    // 70000 and is refused; 20 kHz gives 20000 and passes.
    if (!(hz >= 0.0f) || hz > 65535.0f) {
        const QString reason = tr("激光频率 %1 kHz 超出范围（0 至 %2 kHz），激光未开启")
                                   .arg(double(frequency))
                                   .arg(double(kMaxLaserKHz));
        qWarning().noquote() << reason;
        return OpResult::failure(reason);
    }
    QByteArray data;
    BigEndian::append16(data, quint16(qint64(hz)));
    // Power travels in tenths: 50 becomes 500, sent as bytes 01 F4.
    BigEndian::append16(data, quint16(qint64(power * 10.0f)));
    BigEndian::append32(data, time == 0 ? 0xFFFFFFFFu : quint32(time)); // 0 and -1: no time limit
    m_pLink->setControlCmd(SerialControl::CONTROL_LASER_ON, data);
    return OpResult::success();
}

void MachineControls::laserOff()
{
    m_pLink->setControlCmd(SerialControl::CONTROL_LASER_OFF, QByteArray());
}

void MachineControls::motorTestStart(int speed, bool& previewing)
{
    // The stop must enter the queue ahead of the test start. Clearing the caller's flag keeps a
    // second call from stopping again.
    if (previewing) {
        m_pLink->setControlCmd(SerialControl::CONTROL_STOP_PREVIEW);
        previewing = false;
    }
    QByteArray data;
    BigEndian::append32(data, quint32(speed));
    m_pLink->setControlCmd(SerialControl::CONTROL_MOTOR_TEST_START, data);
}

void MachineControls::motorTestStop()
{
    m_pLink->setControlCmd(SerialControl::CONTROL_MOTOR_TEST_STOP);
}

void MachineControls::motorTestRun(int speed, int pulses)
{
    QByteArray data;
    BigEndian::append32(data, quint32(speed));
    BigEndian::append32(data, quint32(pulses)); // two's complement: negative is backward
    m_pLink->setControlCmd(SerialControl::CONTROL_MOTOR_TEST_RUN, data);
}

int MachineControls::getMotorCurPulse()
{
    m_pLink->getParamData(SerialControl::PARAM_MOTOR_PULSE);
    return SerialControl::dataToInt(m_pLink->readParamData(SerialControl::PARAM_MOTOR_PULSE));
}

void MachineControls::motorZ(int speed, int pulses)
{
    QByteArray data;
    BigEndian::append32(data, quint32(speed));
    BigEndian::append32(data, quint32(pulses)); // positive is up
    m_pLink->setControlCmd(SerialControl::CONTROL_Z_MOVE, data);
}

void MachineControls::motorZZero()
{
    m_pLink->setControlCmd(SerialControl::CONTROL_Z_ZERO);
}

bool MachineControls::getParamZMM()
{
    // Runs on the GUI thread only: the link's cache has no lock of its own.
    m_pLink->getParamData(SerialControl::PARAM_Z_MM);
    const QVariantMap map = m_pLink->readParamDataMap(SerialControl::PARAM_Z_MM);
    ParamManage* pm = ParamManage::getParamManage();
    // bReadFlag tells a real answer from an empty map, whose missing z would read as 0 and pass
    // for a position.
    if (!map.value(QStringLiteral("bReadFlag")).toBool() || !pm)
        return false;
    const double perMm = double(pm->getMotor2PulseMM());
    if (perMm == 0.0)
        return false;
    // With 100 pulses per mm, a reading of 250 is stored as 2.5 mm.
    GlobalCfg::getInstance()->setMotorCurZAxis(map.value(QStringLiteral("z")).toInt() / perMm);
    return true;
}

void MachineControls::goToMotor3DDstZAxis()
{
    ParamManage* pm = ParamManage::getParamManage();
    // A target of exactly 0 stands for "no move pending".
    if (!pm || GlobalCfg::getInstance()->motor3DDstZ() == 0.0)
        return;
    // Puts a read in the queue now, so that its answer can be in the cache when the lambda reads
    // it after the delay.
    getParamZMM();
    // With this object as context, the call is dropped if the object is destroyed before the timer
    // fires.
    QTimer::singleShot(kZMoveDelayMs, this, [this] {
        ParamManage* pm = ParamManage::getParamManage();
        if (!pm)
            return;
        getParamZMM();
        int speed = pm->readParam(QString::fromLatin1(SettingKeys::MotorReturnSpeed).arg(2)).toInt();
        if (speed <= 0)
            speed = kDefaultZSpeed;
        GlobalCfg& cfg = *GlobalCfg::getInstance();
        const double perMm = double(pm->getMotor2PulseMM());
        // Target 5 mm, current 2 mm and 100 pulses per mm give 300 pulses up; a target below the
        // current position gives a negative count.
        const int pulses = int(perMm * (cfg.motor3DDstZ() - cfg.motorCurZAxis()));
        motorZ(speed, pulses);
        getParamZMM();
        // Back to "no move pending", so a repeated call stops at the first check.
        cfg.setMotor3DDstZ(0);
    });
}

void MachineControls::motor1ReturnZero()
{
    // An empty std::function throws when called, hence the test.
    if (m_motorParamSender)
        m_motorParamSender();
    m_pLink->setControlCmd(SerialControl::CONTROL_MOTOR1_ZERO);
}

void MachineControls::moveToXY(int x, int y, int third, int fourth)
{
    qDebug() << "void EditObjectView::moveToXY(int, int, int, int)" << x << y;
    QByteArray data;
    BigEndian::append32(data, quint32(x));
    BigEndian::append32(data, quint32(y));
    BigEndian::append16(data, quint16(third));
    BigEndian::append16(data, quint16(fourth));
    m_pLink->setControlCmd(SerialControl::CONTROL_MOVE_XY, data);
}

void MachineControls::devReboot()
{
    m_pLink->setControlCmd(SerialControl::CONTROL_REBOOT);
}
