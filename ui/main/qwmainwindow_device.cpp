// The main window's side of a machine connection: the first device read
// after the link comes up, the machine's blocks copied into the settings,
// and the one table of machine fault and status messages.
#include "qwmainwindow.h"
#include "ui_qwmainwindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDockWidget>
#include <QMessageBox>
#include <QSemaphore>
#include <QTabWidget>
#include <QTimer>

#include <cstring>

#include "app/services/devicetype.h"
#include "app/services/globalcfg.h"
#include "app/services/lasertype.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "camera/cameramanager.h"
#include "camera/windows/cameramain.h"
#include "camera/windows/editcamerawnd.h"
#include "document/facade/editobjectview.h"
#include "link/devfault.h"
#include "link/serialcontrol.h"
#include "ui/main/objeditwnd.h"
#include "ui/main/waitdialog2.h"
#include "ui/mark/markpagewnd.h"

namespace {

constexpr int kInitReadDelayMs = 500;
// Attempts 0..3 also need the function block; from the fifth on a machine
// without one still connects.
constexpr int kFuncBlockAttempts = 3;
constexpr int kMaxInitReadRetries = 9;
constexpr int kDefaultLensSize = 100;
constexpr quint32 kFunc3D = 0x80000000u;       // bit 31: the machine marks in 3D
constexpr quint32 kFuncDevMarkParam = 0x20000000u; // bit 29: the machine keeps mark parameters

// The safety faults of the machine's error word, in the order they are told.
struct FaultText {
    int bit;
    const char* text;
};
const FaultText kFaultTexts[] = {
    {1, QT_TRANSLATE_NOOP("QWMainWindow", "设备倾斜!")},
    {2, QT_TRANSLATE_NOOP("QWMainWindow", "安全门被打开!")},
    {4, QT_TRANSLATE_NOOP("QWMainWindow", "火焰故障!")},
    {8, QT_TRANSLATE_NOOP("QWMainWindow", "风扇故障!")},
};
constexpr int kSafetyFaultBits = 1 | 2 | 4 | 8;

// Models that report their safety faults at any time; others only while a
// job or preview runs.
const char* const kSafetyModels[] = {"K5 MINI", "K5 MINI PRO", "PX4 PRO", "K9"};

bool readFlag(const QVariantMap& map)
{
    return map.value(QStringLiteral("bReadFlag")).toBool();
}

QString key(const char* name)
{
    return QLatin1String(name);
}

// A 32-bit word whose bits are an IEEE-754 single-precision number.
double floatFromBits(const QVariant& word)
{
    const quint32 bits = quint32(word.toLongLong());
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return double(f);
}

// The machine's copy of the camera calibration did not reach the disk; the
// file keeps the calibration it held.
void tellCalibrationNotSaved()
{
    showInformation(nullptr, QObject::tr("提示"),
                    QObject::tr("设备中的相机校正无法保存到磁盘，本机的校正文件未更新") + QLatin1Char('\n')
                        + QObject::tr("错误原因") + QLatin1Char('\n')
                        + CameraManager::getInstance()->lastWriteError(),
                    QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace

// ---- link status and the first device read ---------------------------------

void QWMainWindow::onConnectStatusChanged(char state)
{
    // The marking page follows the link itself: usable as soon as the machine answers.
    m_pMarkPageWnd->setEnableUIButMarkParam(state == 1);
    m_pMarkPageWnd->updateShow();
    if (state == 1) {
        m_nInitReadDevCount = 0;
        emit initReadDevWhenConnSignal(nullptr);
        popupWaitDialog2();
        return;
    }
    if (state == 0) {
        // Nothing learned from this machine may carry over to the next one.
        GlobalCfg* cfg = GlobalCfg::getInstance();
        cfg->m_bDevSupport3D = false;
        cfg->m_bDevSupportMarkParam = false;
        ui->act3D->setVisible(false);
        if (ui->actCamera->isChecked()) {
            on_actCamera_triggered();
            ui->actCamera->setChecked(false);
        }
        emit connectStatusChangedUI(0);
    }
}

void QWMainWindow::onInitReadDevWhenConn(QSemaphore* connInitSemaphore)
{
    Q_UNUSED(connInitSemaphore);
    qDebug() << "onInitReadDevWhenConn begin" << m_nInitReadDevCount;
    // Each getter queues a request for its block; the answers are read later.
    m_pEditObject->getHwInfoParam();
    m_pEditObject->getLensParam();
    if (m_nInitReadDevCount <= kFuncBlockAttempts)
        m_pEditObject->getParamDataMap(SerialControl::PARAM_FUNC);
    m_pEditObject->getLaserParam();
    QTimer::singleShot(kInitReadDelayMs, this, &QWMainWindow::initReadDevAfterDelay);
}

void QWMainWindow::initReadDevAfterDelay()
{
    GlobalCfg* cfg = GlobalCfg::getInstance();
    const QVariantMap hwInfo = m_pEditObject->getHwInfoParam();
    const bool grbl = hwInfo.value(QStringLiteral("type")).toString() == QLatin1String("GRBL");
    const QString model = hwInfo.value(QStringLiteral("dev")).toString().toUpper();
    QVariantMap cali;
    QVariantMap motor;
    QVariantMap lens;
    QVariantMap laser;
    QVariantMap extData;
    QVariantMap devMarkParam;

    bool good = true;
    const auto need = [&good](const QVariantMap& map, const char* text) {
        if (good && !readFlag(map)) {
            qInfo() << text;
            good = false;
        }
    };
    need(hwInfo, "getHwInfoParam read false");
    if (good && !grbl) {
        cali = m_pEditObject->getCaliParam();
        need(cali, "getCaliParam read false");
        if (good) {
            motor = m_pEditObject->getMotorParam();
            need(motor, "getMotorParam read false");
        }
    }
    if (good) {
        lens = m_pEditObject->getLensParam();
        need(lens, "getLensParam read false");
    }
    if (good) {
        laser = m_pEditObject->getLaserParam();
        need(laser, "getLaserParam read false");
    }
    if (good && model == QLatin1String("K9")) {
        extData = m_pEditObject->getParamDataMap(SerialControl::PARAM_EXT_DATA);
        need(extData, "PARAM_EXT_DATA read false");
    }
    const QVariantMap func = m_pEditObject->getParamDataMap(SerialControl::PARAM_FUNC);
    const quint32 funcValue = quint32(func.value(QStringLiteral("value")).toLongLong());
    if (good && m_nInitReadDevCount <= kFuncBlockAttempts) {
        need(func, "PARAM_FUNC read false");
        if (good) {
            cfg->m_bDevSupportMarkParam = (funcValue & kFuncDevMarkParam) != 0;
            if (cfg->m_bDevSupportMarkParam) {
                devMarkParam = m_pEditObject->getDevMarkParam(false);
                need(devMarkParam, "getDevMarkParam read false");
            }
        }
    }

    if (!good) {
        if (m_nInitReadDevCount <= kMaxInitReadRetries && m_pEditObject->curDevConnected()) {
            ++m_nInitReadDevCount;
            onInitReadDevWhenConn(nullptr);
            return;
        }
        qInfo() << "bReadFlagAll false";
        qInfo() << "hwInfo" << hwInfo;
        qInfo() << "lensInfo" << m_pEditObject->getLensParam();
        qInfo() << "laserParam" << m_pEditObject->getLaserParam();
        qInfo() << "caliParam" << m_pEditObject->getCaliParam();
        qInfo() << "motorParam" << m_pEditObject->getMotorParam();
        m_pEditObject->disConnectCurDev();
        hideWaitDialog2();
        showInformation(nullptr, tr("提示"), tr("读取设备初始化信息失败"), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }

    qDebug() << "onInitReadDevWhenConn ok" << m_nInitReadDevCount << true;
    m_nInitReadDevCount = 0;

    uint lensSize = lens.value(QStringLiteral("size")).toUInt();
    if (lensSize == 0) {
        qDebug() << "lensize error" << 0;
        showInformation(nullptr, tr("提示"), tr("读取设备信息lensize错误") + QLatin1Char('\n') + tr("请联系厂家升级设备"),
                        QMessageBox::Ok, QMessageBox::Ok);
        lensSize = kDefaultLensSize;
    }

    int devType = DevType::Galvo;
    if (grbl) {
        qDebug() << "GRBL/iLensSize:" << lensSize;
        m_pParamManage->setParam(key(SettingKeys::GrblLensSize), QString::number(lensSize));
        m_pEditObject->getErrorStopInfoParam();
        m_pEditObject->getErrorParam(true);
        m_pEditObject->GRBLDevLaserOff();
        devType = DevType::Gcode;
    } else {
        const QString prefix = QString::fromLatin1(SettingKeys::LensTypePrefix)
                                   .arg(m_pParamManage->readParam(key(SettingKeys::LensType)).toInt());
        m_pParamManage->setParam(prefix + key(SettingKeys::LensSize), QString::number(lensSize));
        m_pParamManage->setParam(prefix + key(SettingKeys::LensXYSwap), double(lens.value(QStringLiteral("swapXY")).toInt()));
        m_pParamManage->setParam(prefix + key(SettingKeys::LensMirrorX), double(lens.value(QStringLiteral("reverseX")).toInt()));
        m_pParamManage->setParam(prefix + key(SettingKeys::LensMirrorY), double(lens.value(QStringLiteral("reverseY")).toInt()));
        refreshLENSDevParam(cali, motor);
    }
    m_mapPrevParam.insert(key(SettingKeys::DefaultDevType), m_pParamManage->readParam(key(SettingKeys::DefaultDevType)));
    m_pParamManage->setParam(key(SettingKeys::DefaultDevType), double(devType));
    refreshLaserParam(laser);

    cfg->m_bDevSupport3D = false;
    if (readFlag(func)) {
        cfg->m_bDevSupport3D = (funcValue & kFunc3D) != 0;
        if (funcValue & kFuncDevMarkParam) {
            qDebug() << "getDevMarkParam" << devMarkParam;
            if (devMarkParam.value(QStringLiteral("bWriteFlag")).toBool())
                m_pEditObject->setMarkParam(devMarkParam);
        }
    }
    qDebug() << "funcParam" << func << cfg->m_bDevSupport3D;
    ui->act3D->setVisible(cfg->m_bDevSupport3D);
    // The K9 keeps a copy of its camera calibration; the machine's copy
    // replaces the file, which the lens size below reads back.
    bool calibrationSaved = true;
    if (model == QLatin1String("K9"))
        calibrationSaved = CameraManager::getInstance()->updateDevCameraCalibrateToFile(m_pEditObject->analyseExtDataParam(extData));

    updateUIWithLensize(int(lensSize));
    emit connectStatusChangedUI(1);
    hideWaitDialog2();
    if (!calibrationSaved)
        tellCalibrationNotSaved();
}

// ---- device parameters into the settings -------------------------------------

void QWMainWindow::refreshLENSDevParam(QMap<QString, QVariant> cali, QMap<QString, QVariant> motor)
{
    const QString prefix = QString::fromLatin1(SettingKeys::LensTypePrefix)
                               .arg(m_pParamManage->readParam(key(SettingKeys::LensType)).toInt());
    if (readFlag(cali)) {
        static const struct {
            const char* setting;
            const char* block;
        } rows[] = {
            {SettingKeys::LensScaleX, "dScaleX"},         {SettingKeys::LensScaleY, "dScaleY"},
            {SettingKeys::LensDistorX, "dDistorX"},       {SettingKeys::LensDistorY, "dDistorY"},
            {SettingKeys::LensOrthoX, "dOrthoX"},         {SettingKeys::LensOrthoY, "dOrthoY"},
            {SettingKeys::LensTrapezoidX, "dTrapezoidX"}, {SettingKeys::LensTrapezoidY, "dTrapezoidY"},
            {SettingKeys::PreviewRedScaleX, "dRedScaleX"}, {SettingKeys::PreviewRedScaleY, "dRedScaleY"},
            {SettingKeys::PreviewRedOffsetX, "dRedOffsetX"}, {SettingKeys::PreviewRedOffsetY, "dRedOffsetY"},
        };
        for (const auto& row : rows)
            m_pParamManage->setParam(prefix + key(row.setting), cali.value(QLatin1String(row.block)).toDouble());
    } else {
        qDebug() << "getCaliParam bReadFlag false";
    }

    if (!readFlag(motor)) {
        qDebug() << "getMotorParam bReadFlag false";
        return;
    }
    const int m = m_pParamManage->readParam(key(SettingKeys::MotorType)).toInt();
    const auto number = [&motor](const char* name) { return double(motor.value(QLatin1String(name)).toInt()); };
    const auto motorKey = [](const char* pattern, int n) { return QString::fromLatin1(pattern).arg(n); };
    m_pParamManage->setParam(key(SettingKeys::MotorMode), number("mode"));
    // The machine's first motor goes to the keys of the chosen motor type,
    // its second to the Z motor's (2); with motor type 2 the second wins.
    const struct {
        const char* pattern;
        const char* first;
        const char* second;
    } motors[] = {
        {SettingKeys::MotorPerPulse, "motor1_perPulse", "motor2_perPulse"},
        {SettingKeys::MotorMinSpeed, "motor1_speed_min", "motor2_speed_min"},
        {SettingKeys::MotorMaxSpeed, "motor1_speed_max", "motor2_speed_max"},
        {SettingKeys::MotorStepTime, "motor1_stepTime", "motor2_stepTime"},
        {SettingKeys::MotorReverse, "motor1_reverse", "motor2_reverse"},
        {SettingKeys::MotorReturnSpeed, "motor1_speed_return", "motor2_speed_return"},
    };
    for (const auto& row : motors)
        m_pParamManage->setParam(motorKey(row.pattern, m), number(row.first));
    for (const auto& row : motors)
        m_pParamManage->setParam(motorKey(row.pattern, 2), number(row.second));
    // Motor type 4 is a linear axis: its word is pulses per mm, not a diameter.
    const QString firstKey = m == 4 ? motorKey(SettingKeys::MotorPulseMM, 4) : motorKey(SettingKeys::MotorDiameter, m);
    m_pParamManage->setParam(firstKey, floatFromBits(motor.value(QStringLiteral("motor1_diameter"))));
    m_pParamManage->setParam(motorKey(SettingKeys::MotorPulseMM, 2), floatFromBits(motor.value(QStringLiteral("motor2_diameter"))));
}

void QWMainWindow::refreshLaserParam(QMap<QString, QVariant> laser)
{
    if (!readFlag(laser)) {
        qDebug() << "refreshLaserParam bReadFlag false";
        return;
    }
    m_mapPrevParam.insert(key(SettingKeys::LaserType), m_pParamManage->readParam(key(SettingKeys::LaserType)));
    const auto number = [&laser](const char* name) { return laser.value(QLatin1String(name)).toInt(); };
    m_pParamManage->setParam(key(SettingKeys::LaserType), double(number("type")));
    m_pParamManage->setParam(key(SettingKeys::LaserMoAlwayOpen), double(number("moAlwaysOpen")));
    m_pParamManage->setParam(key(SettingKeys::LaserMoOpenDelay), double(number("moDelay")));
    m_pParamManage->setParam(key(SettingKeys::LaserPwmPolar), double(number("pwmReverse")));
    m_pParamManage->setParam(key(SettingKeys::LaserGatePolar), double(number("gateReverse")));
    m_pParamManage->setParam(key(SettingKeys::LaserInRedLaser), double(number("inRedLaser")));

    // The block carries frequencies in Hz and the power in tenths of a per
    // cent; the settings keep kHz and per cent (integer division truncates
    // toward zero).
    const int type = m_pParamManage->readParam(key(SettingKeys::LaserType)).toInt();
    QString kind;
    const char* pulseWidthKey = nullptr;
    switch (type) {
    case LaserType::CO2: kind = QStringLiteral("CO2"); break;
    case LaserType::Fiber: kind = QStringLiteral("IPG"); break;
    case LaserType::UV: kind = QStringLiteral("UV"); pulseWidthKey = SettingKeys::LaserUVEnablePulseWidth; break;
    case LaserType::FiberMopa: kind = QStringLiteral("IPG"); pulseWidthKey = SettingKeys::LaserMOPAEnablePulseWidth; break;
    case LaserType::YAG: kind = QStringLiteral("YAG"); break;
    case LaserType::BlueDiode: kind = QStringLiteral("Blue"); break;
    default: return;
    }
    m_pParamManage->setParam(QString::fromLatin1(SettingKeys::LaserMinFreq).arg(kind), double(number("minFreq") / 1000));
    m_pParamManage->setParam(QString::fromLatin1(SettingKeys::LaserMaxFreq).arg(kind), double(number("maxFreq") / 1000));
    m_pParamManage->setParam(QString::fromLatin1(SettingKeys::LaserMaxPower).arg(kind), double(number("maxPower") / 10));
    if (pulseWidthKey)
        m_pParamManage->setParam(key(pulseWidthKey), double(number("enablePulsewidth")));
}

// ---- camera action -------------------------------------------------------------

void QWMainWindow::on_actCamera_triggered()
{
    if (m_pEditCameraWnd->isVisible()) {
        updateTimeout();
        return;
    }
    ui->actCamera->setChecked(true);
    m_pDevDock->setMaximumWidth(m_pDevDock->width());
    m_pObjEditDock->show();
    m_pObjEditWnd->tabWidget()->setCurrentWidget(m_pEditCameraWnd);
    m_pEditCameraWnd->updateProperty();
}

// ---- machine fault and status messages -------------------------------------------

void QWMainWindow::devErrorChangedSlot(int type, int error)
{
    qWarning() << "devErrorChanged:" << type << error << m_bDevErrorShowing;
    if (m_bDevErrorShowing) {
        // A safety fault is never lost behind another box: it is told once
        // the open box closes.
        if (type == DevFault::Machine)
            m_nPendingFaultBits |= error & kSafetyFaultBits;
        // Neither is a program fault: a full queue stops its job at once,
        // and its box follows the open one. A lost camera is the exception:
        // every camera timer reports the same loss, and the camera is closed
        // by the first report.
        if (type == DevFault::Program && error != DevFault::CameraLost && !m_pendingProgramFaults.contains(error)) {
            if (error == DevFault::QueueFull)
                m_pEditObject->stopMark();
            m_pendingProgramFaults.append(error);
        }
        return;
    }
    m_bDevErrorShowing = true;
    handleDevError(type, error);
    while (m_nPendingFaultBits != 0 || !m_pendingProgramFaults.isEmpty()) {
        if (m_nPendingFaultBits != 0) {
            const int bits = m_nPendingFaultBits;
            m_nPendingFaultBits = 0;
            handleDevError(DevFault::Machine, bits);
        } else {
            handleDevError(DevFault::Program, m_pendingProgramFaults.takeFirst());
        }
    }
    m_bDevErrorShowing = false;
}

void QWMainWindow::paramFileRefusedSlot(const QString& reason)
{
    // The box runs an event loop of its own, where the next queued refusal
    // arrives (the start reads the pen file twice): it waits for the open
    // box, and a reason shown or waiting already is not told again.
    if ((m_bParamRefusalShowing && reason == m_strParamRefusalShowing) || m_pendingParamRefusals.contains(reason))
        return;
    if (m_bParamRefusalShowing) {
        m_pendingParamRefusals.append(reason);
        return;
    }
    m_bParamRefusalShowing = true;
    m_strParamRefusalShowing = reason;
    for (;;) {
        showInformation(nullptr, tr("提示"), m_strParamRefusalShowing, QMessageBox::Ok, QMessageBox::Ok);
        if (m_pendingParamRefusals.isEmpty())
            break;
        m_strParamRefusalShowing = m_pendingParamRefusals.takeFirst();
    }
    m_bParamRefusalShowing = false;
    m_strParamRefusalShowing.clear();
}

void QWMainWindow::handleDevError(int type, int error)
{
    const QString title = tr("提示");
    if (type == DevFault::Machine) {
        const QString model = m_pEditObject->getHwInfoParam().value(QStringLiteral("dev")).toString().toUpper();
        bool tells = m_pEditObject->isMarking() || m_pEditObject->isPreviewing();
        for (const char* name : kSafetyModels)
            tells = tells || model == QLatin1String(name);
        if (!tells)
            return;
        for (const FaultText& fault : kFaultTexts) {
            if (error & fault.bit)
                showInformation(nullptr, title, tr(fault.text), QMessageBox::Yes, QMessageBox::Yes);
        }
        return;
    }
    if (type != DevFault::Program)
        return;
    switch (error) {
    case DevFault::FileTransferGivenUp:
        showInformation(nullptr, title, QObject::tr("上传失败，请确认连接正常!"), QMessageBox::Ok, QMessageBox::Ok);
        break;
    case DevFault::QueueFull:
        // The job that filled the ring stops; the program and its document stay.
        m_pEditObject->stopMark();
        showInformation(nullptr, title, QObject::tr("文件过大，不支持") + QLatin1Char('\n') + QObject::tr("请联系厂家"),
                        QMessageBox::Ok, QMessageBox::Ok);
        break;
    case DevFault::Model3DParseFailed:
        m_pMarkPageWnd->on_btnMark_clicked();
        showInformation(nullptr, title, QObject::tr("3D文件格式不正确，解析失败!"), QMessageBox::Ok, QMessageBox::Ok);
        break;
    case DevFault::CameraLost:
        // Closed before the panel hides: hiding it restarts the capture of
        // an open camera, which would report the same loss again.
        CameraManager::getInstance()->closeCamera();
        m_pCameraMain->hide();
        m_pEditCameraWnd->setUIVisible(false);
        showInformation(nullptr, title, QObject::tr("摄像头错误，请检查摄像头连接是否正常!"), QMessageBox::Ok,
                        QMessageBox::Ok);
        break;
    case DevFault::ImportFailed: {
        QString text = QObject::tr("打开文件失败");
        const QString reason = GlobalCfg::getInstance()->m_strErrReason;
        if (!reason.isEmpty())
            text += QLatin1Char('\n') + QObject::tr("错误原因") + QLatin1Char('\n') + reason;
        showInformation(nullptr, title, text, QMessageBox::Ok, QMessageBox::Ok);
        break;
    }
    case DevFault::SettingsNotStored: {
        // At start the user changed nothing: the program's own write failed.
        const bool atStart = m_bSettingsNotStoredAtStart;
        m_bSettingsNotStoredAtStart = false;
        const QString what = atStart ? QObject::tr("启动时无法写入设置文件") : QObject::tr("设置无法保存到磁盘，更改未生效");
        showInformation(nullptr, title,
                        what + QLatin1Char('\n') + QObject::tr("错误原因") + QLatin1Char('\n')
                            + GlobalCfg::getInstance()->m_strErrReason,
                        QMessageBox::Ok, QMessageBox::Ok);
        break;
    }
    case DevFault::SerialOpenFailed:
        showInformation(nullptr, title,
                        tr("串口打开失败") + QLatin1Char('\n') + m_pEditObject->getSerialControl()->getCurDevName(),
                        QMessageBox::Ok, QMessageBox::Ok);
        break;
    default:
        break;
    }
}
