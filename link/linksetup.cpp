/*
 * Keeps the connection type in step between the settings, this object and the link, and packs the
 * Wi-Fi access data for the machine. The constructor already uses the link, so that must exist by
 * then; without a store the type starts as 2 and changes are not saved.
 */
#include "linksetup.h"

#include "app/services/settingkeys.h"
#include "link/serialcontrol.h"

QByteArray stringToPaddedByteArray(const QString& text, int length)
{
    QByteArray bytes = text.toUtf8().left(length);
    if (bytes.size() < length)
        bytes.append(QByteArray(length - bytes.size(), '\0'));
    return bytes;
}

LinkSetup::LinkSetup(SerialControl* link, ParamManage* store, QObject* parent)
    : QObject(parent)
    , m_pLink(link)
    , m_pStore(store)
{
    initParam();
}

void LinkSetup::initParam()
{
    const int stored = m_pStore ? m_pStore->readParam(SettingKeys::MainConnectType).toInt() : 0;
    m_nConnectType = ConnectType::fromSetting(stored);
    m_pLink->setCommniType(m_nConnectType);
}

void LinkSetup::setConnectType(int connectType)
{
    m_pLink->setCommniType(connectType);
    m_nConnectType = connectType;
    if (m_pStore)
        m_pStore->setParam(SettingKeys::MainConnectType, double(connectType));
}

void LinkSetup::setWifiAp(QString ssid, QString password)
{
    // The block is 100 bytes long whatever the texts: the name starts at byte 0, the password at
    // byte 50.
    const QByteArray block = stringToPaddedByteArray(ssid, kWifiFieldBytes)
                             + stringToPaddedByteArray(password, kWifiFieldBytes);
    m_pLink->setParamData(SerialControl::PARAM_WIFI_AP, block);
    m_pLink->resetParam(false);
}
