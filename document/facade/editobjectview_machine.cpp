/*
 * Passes calls on to five helper objects for laser and motor tests, GRBL moves, link setup, device
 * scanning and firmware upload, and hands their results back unchanged. Three methods do more than
 * forward: a failed laserOn also leaves its reason in GlobalCfg, motorTestStart adds the job
 * runner's preview flag, and setConnectType informs two helpers. No state is kept here, so the
 * helpers must exist before the first call.
 */
#include "editobjectview.h"

#include "app/services/globalcfg.h"
#include "link/devscanner.h"
#include "link/firmwareupload.h"
#include "link/grblcontrols.h"
#include "link/linksetup.h"
#include "link/machinecontrols.h"

// The facade's machine actions: each is implemented once, in the class it
// forwards to.

OpResult EditObjectView::laserOn(float frequency, float power, long time)
{
    const OpResult result = m_pMachineControls->laserOn(frequency, power, time);
    // A success leaves the stored reason as it was, perhaps from an earlier action, so a caller
    // has to look at the returned result before it shows that reason.
    if (!result)
        GlobalCfg::setErrReason(result.reason);
    return result;
}

void EditObjectView::laserOff() { m_pMachineControls->laserOff(); }
// The caller gives only the speed; the preview flag is read from the job runner at the moment of
// the call, so the job runner has to exist as well.
void EditObjectView::motorTestStart(int speed) { m_pMachineControls->motorTestStart(speed, m_pJobRunner->m_bPreview); }
void EditObjectView::motorTestStop() { m_pMachineControls->motorTestStop(); }
void EditObjectView::motorTestRun(int speed, int pulses) { m_pMachineControls->motorTestRun(speed, pulses); }
int EditObjectView::getMotorCurPulse() { return m_pMachineControls->getMotorCurPulse(); }
void EditObjectView::motorZ(int speed, int pulses) { m_pMachineControls->motorZ(speed, pulses); }
void EditObjectView::motorZZero() { m_pMachineControls->motorZZero(); }
void EditObjectView::goToMotor3DDstZAxis() { m_pMachineControls->goToMotor3DDstZAxis(); }
void EditObjectView::motor1ReturnZero() { m_pMachineControls->motor1ReturnZero(); }
void EditObjectView::moveToXY(int x, int y, int third, int fourth) { m_pMachineControls->moveToXY(x, y, third, fourth); }
void EditObjectView::devReboot() { m_pMachineControls->devReboot(); }
bool EditObjectView::getParamZMM() { return m_pMachineControls->getParamZMM(); }

void EditObjectView::sendGrblCmd(QString text) { m_pGrblControls->sendGrblCmd(text); }
void EditObjectView::GRBLDevLaserOn(float power) { m_pGrblControls->GRBLDevLaserOn(power); }
void EditObjectView::GRBLDevLaserOff() { m_pGrblControls->GRBLDevLaserOff(); }
void EditObjectView::devMoveControl(float x, float y, float feed, float power)
{
    m_pGrblControls->devMoveControl(x, y, feed, power);
}
void EditObjectView::devMoveControlZ(float z, float feed, float power) { m_pGrblControls->devMoveControlZ(z, feed, power); }
void EditObjectView::devMoveControlReset() { m_pGrblControls->devMoveControlReset(); }

void EditObjectView::setConnectType(int connectType)
{
    // Both helpers must get the same type: changing only one would leave the link setup and the
    // scanner working for different kinds of connection.
    m_pLinkSetup->setConnectType(connectType);
    m_pDevScanner->setConnectType(connectType);
}

void EditObjectView::setWifiAp(QString ssid, QString password) { m_pLinkSetup->setWifiAp(ssid, password); }
QStringList EditObjectView::getWifiList() const { return m_pLinkSetup->getWifiList(); }

int EditObjectView::ota(QString strFilePath) { return m_pFirmwareUpload->ota(strFilePath); }
QVariantMap EditObjectView::otaGetFirmwareInfo(QString strFilePath) { return m_pFirmwareUpload->otaGetFirmwareInfo(strFilePath); }
int EditObjectView::otaExecute(QString strFilePath) { return m_pFirmwareUpload->otaExecute(strFilePath); }
int EditObjectView::getOtaProgress() { return m_pFirmwareUpload->getOtaProgress(); }
