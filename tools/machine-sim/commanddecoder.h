#pragma once

#include <QByteArray>
#include <QJsonObject>

// Turns one command payload into a readable JSON object for the command log:
// its class, the PARAM or CONTROL name and the fields its layout carries.
// Large blocks are summarised (index, record count, the first records,
// and every laser parameter record with its position);
// the Wi-Fi password is never written out.
class CommandDecoder
{
public:
    static QJsonObject decode(const QByteArray& payload);
    static QString paramName(int id);
    static QString controlName(int id);
};
