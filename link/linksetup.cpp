#include "linksetup.h"

#include "app/parammanage.h"
#include "link/serialcontrol.h"

namespace {
const QString kConnectTypeKey = QStringLiteral("MAIN/connectType");
}

QByteArray stringToPaddedByteArray(const QString& text, int length)
{
    QByteArray bytes = text.toUtf8().left(length);
    if (bytes.size() < length)
        bytes.append(QByteArray(length - bytes.size(), '\0'));
    return bytes;
}

LinkSetup::LinkSetup(SerialControl* link, QObject* parent)
    : QObject(parent)
    , m_pLink(link)
{
    int type = 2;
    if (ParamManage* pm = ParamManage::getParamManage())
        type = pm->readParam(kConnectTypeKey).toInt() == 3 ? 3 : 2;
    m_nConnectType = type;
    m_pLink->setCommniType(type);
}

void LinkSetup::setConnectType(int connectType)
{
    m_pLink->setCommniType(connectType);
    m_nConnectType = connectType;
    if (ParamManage* pm = ParamManage::getParamManage())
        pm->setParam(kConnectTypeKey, double(connectType));
}

void LinkSetup::setWifiAp(QString ssid, QString password)
{
    const QByteArray block = stringToPaddedByteArray(ssid, kWifiFieldBytes)
                             + stringToPaddedByteArray(password, kWifiFieldBytes);
    m_pLink->setParamData(SerialControl::PARAM_WIFI_AP, block);
    m_pLink->resetParam(false);
}
