/*
 * Moves parameter blocks between the machine and the program. A write builds its bytes with
 * ParamBlocks and hands them to SerialControl; a read asks the link for a block and decodes the
 * copy the link holds. For calibration, lens, laser and motor, the calls that take explicit values
 * follow the block with resetParam(false), while those that build it from the settings do not.
 * Answers arrive through the event loop, so a read made right after its request may still show an
 * earlier report; readErrorParamFresh is the one that waits.
 */
#include "document/facade/editobjectview.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include "app/services/devicetype.h"
#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "jobs/params/paramblocks.h"
#include "link/bigendian.h"
#include "link/serialcontrol.h"

namespace {

// A calibration value the 16-bit field cannot carry was clamped: say so
// instead of letting the machine take a wrapped correction.
void reportClamped(const QStringList& clamped)
{
    // An empty list means that no value was clamped, and the stored reason stays untouched.
    if (clamped.isEmpty())
        return;
    const QString text = QStringLiteral("calibration values out of range, clamped: ") + clamped.join(QStringLiteral(", "));
    GlobalCfg::setErrReason(text);
    qWarning().noquote() << text;
}

} // namespace

int EditObjectView::getLensizeByType(bool grbl)
{
    const ParamManage* store = ParamManage::getParamManage();
    // Both conditions are needed: with grbl true but a default device of another kind, the size
    // still comes from the key that lensKey derives from LensSize.
    if (grbl && store->readParam(QString::fromLatin1(SettingKeys::DefaultDevType)).toInt() == DevType::Gcode)
        return store->readParam(QString::fromLatin1(SettingKeys::GrblLensSize)).toInt();
    return store->readParam(ParamBlocks::lensKey(QString::fromLatin1(SettingKeys::LensSize))).toInt();
}

void EditObjectView::setCalibration()
{
    QStringList clamped;
    // The list is filled while the block is being built, so it can be reported only after this
    // call. The block goes out with the clamped values; clamping does not hold it back.
    m_pSerialControl->setParamData(SerialControl::PARAM_CALI,
                                   ParamBlocks::caliBlock(ParamBlocks::caliFromSettings(), &clamped));
    reportClamped(clamped);
}

void EditObjectView::calibration(double scaleX, double scaleY, double distorX, double distorY, double orthoX,
                                 double orthoY, double trapezoidX, double trapezoidY, double redScaleX,
                                 double redScaleY, double redOffsetX, double redOffsetY)
{
    QStringList clamped;
    // The braces are filled by position and all twelve values are doubles, so two swapped entries
    // would still compile and put a correction in the wrong field.
    const QByteArray block = ParamBlocks::caliBlockDirect({scaleX, scaleY, distorX, distorY, orthoX, orthoY, trapezoidX,
                                                           trapezoidY, redScaleX, redScaleY, redOffsetX, redOffsetY},
                                                          &clamped);
    m_pSerialControl->setParamData(SerialControl::PARAM_CALI, block);
    m_pSerialControl->resetParam(false);
    reportClamped(clamped);
}

void EditObjectView::setLensParam()
{
    m_pSerialControl->setParamData(SerialControl::PARAM_LENS, ParamBlocks::lensBlockFromSettings(false));
}

void EditObjectView::setLensParam(int size, bool swapXY, bool mirrorX, bool mirrorY)
{
    m_pSerialControl->setParamData(SerialControl::PARAM_LENS, ParamBlocks::lensBlock(size, swapXY, mirrorX, mirrorY));
    m_pSerialControl->resetParam(false);
}

void EditObjectView::setMotorLensParam()
{
    // Uses the same PARAM_LENS block as setLensParam, only built with true in place of false, so
    // the later of the two calls decides which lens data was handed over last.
    m_pSerialControl->setParamData(SerialControl::PARAM_LENS, ParamBlocks::lensBlockFromSettings(true));
}

// Decodes what the link already holds and sends no request; getParamDataMap is the variant that
// asks first.
QVariantMap EditObjectView::readParamMap(uchar param)
{
    // These blocks are returned undecoded, with the bytes under "value". getDevMarkParam relies on
    // that, as it runs its own decoder over the map.
    if (param == SerialControl::PARAM_EXT_DATA || param == SerialControl::PARAM_DEV_MARK_PARAM_1
        || param == SerialControl::PARAM_DEV_MARK_PARAM_0) {
        QVariantMap raw;
        raw.insert(QStringLiteral("bReadFlag"), m_pSerialControl->isParamReceived(param));
        raw.insert(QStringLiteral("value"), m_pSerialControl->readParamData(param));
        return raw;
    }
    const QVariantMap cached = m_pSerialControl->readParamDataMap(param);
    const bool flag = cached.value(QStringLiteral("bReadFlag")).toBool();
    const QByteArray data = cached.value(QStringLiteral("data")).toByteArray();
    // Calibration is decoded with the lens size found in the link's copy of the lens block. That
    // block is not requested here, so read the lens first if its copy may be out of date. Other
    // blocks get 0.
    int lensSize = 0;
    if (param == SerialControl::PARAM_CALI)
        lensSize = ParamBlocks::lensSizeOf(
            m_pSerialControl->readParamDataMap(SerialControl::PARAM_LENS).value(QStringLiteral("data")).toByteArray());
    return ParamBlocks::decodeBlock(param, data, flag, lensSize);
}

QVariantMap EditObjectView::getParamDataMap(uchar param)
{
    // There is no wait between request and decoding, so the map can describe the report before
    // this one; its read flag and values belong to whatever copy the link has now.
    m_pSerialControl->getParamData(param);
    return readParamMap(param);
}

QVariantMap EditObjectView::getCaliParam() { return getParamDataMap(SerialControl::PARAM_CALI); }
QVariantMap EditObjectView::getLensParam() { return getParamDataMap(SerialControl::PARAM_LENS); }
QVariantMap EditObjectView::getLaserParam() { return getParamDataMap(SerialControl::PARAM_LASER); }
QVariantMap EditObjectView::getMotorParam() { return getParamDataMap(SerialControl::PARAM_MOTOR); }
QVariantMap EditObjectView::getHwInfoParam() { return getParamDataMap(SerialControl::PARAM_HW_INFO); }
QVariantMap EditObjectView::getWifiApInfoParam() { return getParamDataMap(SerialControl::PARAM_WIFI_AP); }
QVariantMap EditObjectView::getErrorStopInfoParam() { return getParamDataMap(SerialControl::PARAM_ERROR_STOP); }

void EditObjectView::setLaserParam()
{
    m_pSerialControl->setParamData(SerialControl::PARAM_LASER, ParamBlocks::laserBlockFromSettings());
}

void EditObjectView::setLaserParam(uchar type, uchar moAlwaysOpen, uchar moDelay, uchar pwmReverse, uchar gateReverse,
                                   uchar inRedLaser)
{
    QByteArray block;
    // The order of this list is the layout of the block, one byte for each value, six in all. Type
    // 1 with the rest 0 gives 01 00 00 00 00 00.
    for (uchar b : {type, moAlwaysOpen, moDelay, pwmReverse, gateReverse, inRedLaser})
        block.append(char(b));
    m_pSerialControl->setParamData(SerialControl::PARAM_LASER, block);
    m_pSerialControl->resetParam(false);
}

void EditObjectView::setMotorParam()
{
    m_pSerialControl->setParamData(SerialControl::PARAM_MOTOR, ParamBlocks::motorBlockFromSettings());
}

void EditObjectView::setMotorMoveParam()
{
    // Shares the PARAM_MOTOR block id with setMotorParam and differs only in the builder that
    // fills it.
    m_pSerialControl->setParamData(SerialControl::PARAM_MOTOR, ParamBlocks::motorMoveBlockFromSettings());
}

void EditObjectView::setMotorParam(QVariantMap map)
{
    m_pSerialControl->setParamData(SerialControl::PARAM_MOTOR, ParamBlocks::motorBlockFromMap(map));
    m_pSerialControl->resetParam(false);
}

quint32 EditObjectView::getData(int param)
{
    // The id is cut to its low byte, so 257 would read block 1. The value comes from the link's
    // copy, without a request.
    return ParamBlocks::rawValue(m_pSerialControl->readParamData(uchar(param)));
}

int EditObjectView::getErrorParam(bool request)
{
    // With request false this only looks at the last report. With true it asks but does not wait,
    // so the new code may show up only in a later call. A result of 0 also covers a map without an
    // "error" entry.
    if (request)
        m_pSerialControl->getParamData(SerialControl::PARAM_ERROR);
    return readParamMap(SerialControl::PARAM_ERROR).value(QStringLiteral("error"), 0).toInt();
}

// Returns an error code reported after the call began, or one of two special values for a missing
// link and a missing answer. It watches the link's report counter and not the code, since a new
// report can carry the same code as the last one.
int EditObjectView::readErrorParamFresh(int timeoutMs)
{
    SerialControl* link = m_pSerialControl;
    if (link->getStatus() != 1)
        return ErrorParamNoLink;
    // Has to be read before the request: a count taken afterwards could already include the
    // answer, and the loop would then wait for the whole timeout.
    const int before = link->reportCount(SerialControl::PARAM_ERROR);
    if (!link->getParamData(SerialControl::PARAM_ERROR))
        return ErrorParamNoAnswer;
    // The answer arrives through the event loop; user input waits meanwhile,
    // so nothing can start or stop a job while the start is being decided.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    // Checked every 5 ms, so an answer or a lost link ends the wait early. Capturing by reference
    // is sound because the loop and the timer outlive exec().
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (link->reportCount(SerialControl::PARAM_ERROR) != before || link->getStatus() != 1)
            loop.quit();
    });
    // Sets the upper limit of the wait. With the loop as its context, the timeout is dropped if
    // the loop is destroyed first, as happens after an early answer.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The counter is tested before the link status, so a report that came in just before the link
    // dropped is still used.
    if (link->reportCount(SerialControl::PARAM_ERROR) == before)
        return link->getStatus() != 1 ? ErrorParamNoLink : ErrorParamNoAnswer;
    return readParamMap(SerialControl::PARAM_ERROR).value(QStringLiteral("error"), 0).toInt();
}

void EditObjectView::setErrorFlag(int flag)
{
    // The flag travels as four bytes, highest first: 1 is sent as 00 00 00 01. The request that
    // follows lets later reads see the machine's own answer.
    m_pSerialControl->setParamData(SerialControl::PARAM_ERROR_STOP, BigEndian::be32(quint32(flag)));
    m_pSerialControl->getParamData(SerialControl::PARAM_ERROR_STOP);
}

void EditObjectView::setHwInfo(QString text)
{
    bool ok = false;
    const QByteArray block = ParamBlocks::hwInfoBlock(text, &ok);
    if (ok)
        m_pSerialControl->setParamData(SerialControl::PARAM_HW_INFO, block);
}

QString EditObjectView::getHwInfo()
{
    return QString();
}

bool EditObjectView::setDevInfo(QString name)
{
    const QByteArray block = ParamBlocks::devInfoBlock(name);
    // An empty block means that the name could not be turned into one, and nothing is sent. True
    // says that the block was handed to the link, not that the machine took it.
    if (block.isEmpty())
        return false;
    m_pSerialControl->setParamData(SerialControl::PARAM_DEV_INFO, block);
    return true;
}

void EditObjectView::setDevID(QString id)
{
    m_pSerialControl->setParamData(SerialControl::PARAM_DEV_ID, ParamBlocks::devIdBlock(id));
}

void EditObjectView::setParamData(uchar param, QByteArray data)
{
    m_pSerialControl->setParamData(SerialControl::PARAM(param), data);
}

void EditObjectView::setExtDataParam(uchar type, QByteArray data)
{
    m_pSerialControl->setParamData(SerialControl::PARAM_EXT_DATA, ParamBlocks::extDataRecord(type, data));
}

QMap<uchar, QByteArray> EditObjectView::analyseExtDataParam(QVariantMap map)
{
    return ParamBlocks::analyseExtData(map);
}

void EditObjectView::setDevMarkParam(bool select, QVariantMap param)
{
    if (!GlobalCfg::getInstance()->m_bDevSupportMarkParam)
        return;
    m_pSerialControl->setParamData(SerialControl::PARAM(ParamBlocks::devMarkParamBlockId(select)),
                                   ParamBlocks::devMarkParamBlock(param));
}

QVariantMap EditObjectView::getDevMarkParam(bool select)
{
    // An unsupported device is not asked; the decoder runs on an empty map, so callers handle its
    // result in the same way.
    if (!GlobalCfg::getInstance()->m_bDevSupportMarkParam)
        return ParamBlocks::decodeDevMarkParam(QVariantMap());
    return ParamBlocks::decodeDevMarkParam(getParamDataMap(ParamBlocks::devMarkParamBlockId(select)));
}
