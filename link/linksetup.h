#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include "app/services/parammanage.h"

class SerialControl;

// The UTF-8 bytes of text cut to length, or filled up with zero bytes.
QByteArray stringToPaddedByteArray(const QString& text, int length);

// The connection type (2 USB serial, 3 network), kept equal in the setting
// "MAIN/connectType", here and in the link; and the machine's Wi-Fi access
// point. The editing facade owns one and forwards its operations of the same
// names here (its initParam to initParam).
class LinkSetup : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWifiFieldBytes = 50;

    // Takes the stored connection type (initParam).
    explicit LinkSetup(SerialControl* link, ParamManage* store = ParamManage::getParamManage(),
                       QObject* parent = nullptr);

    // Reads "MAIN/connectType" (3 stays 3, anything else is 2; the setting
    // itself is not rewritten) and sets the link.
    void initParam();
    void setConnectType(int connectType);
    int connectType() const { return m_nConnectType; }
    void setWifiAp(QString ssid, QString password);
    QStringList getWifiList() const { return QStringList(); }

private:
    SerialControl* m_pLink;
    ParamManage* m_pStore;
    int m_nConnectType = 2;
};
