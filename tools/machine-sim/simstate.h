#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

// What the machine keeps across commands: its parameter blocks as the program
// wrote them, its identity and its Wi-Fi and fault settings. Blocks are kept
// in their wire layout (big-endian) and reported back unchanged, so a block
// read after a write returns the bytes written. Saved to a JSON file of its
// own when the machine is given one.
class SimState
{
public:
    SimState();

    // Wire-layout blocks.
    QByteArray cali;       // 28 bytes, 14 signed 16-bit fields
    QByteArray lens;       // 5 bytes: size (mm), swap, mirror X, mirror Y
    QByteArray laser;      // 25 bytes
    QByteArray motor;      // 47 bytes
    QByteArray mulCali;    // multi-point calibration data, kept raw
    QByteArray hwInfoSet;  // the last hardware-information write, kept raw

    // Hardware information text: id;version;model[;type]
    QString hwId;
    QString firmwareVersion;
    QString model;
    QString hwType;

    QString wifiSsid;
    QString wifiPassword;
    QString wifiConnected;
    QString wifiIp;

    quint32 errorBits = 0;  // 1 tilt, 2 cover open, 4 flame, 8 fan
    quint32 errorStop = 0;
    quint32 funcFlags = 0;
    QString devInfoName;
    QString devId;

    // Extension data: record type -> whole record (12-byte header + payload).
    QMap<int, QByteArray> extRecords;
    // Device-kept mark parameters: index 0 is block 42, index 1 block 41;
    // 36 bytes each when written, empty when not.
    QByteArray devMarkParam[2];

    QString hwInfoText() const;
    // A hardware-information write: its two texts become the id and the
    // version, the first two fields of the text reported afterwards.
    void writeHwInfo(const QByteArray& data);
    QByteArray extDataReport() const;
    QByteArray devMarkParamReport(int index) const;

    // Decoded views of the blocks the machine itself needs.
    int lensSizeMm() const;          // 0 when never set
    double motor2PulsePerMm() const; // from the bits of bytes 43-46; 0 when unset
    // Extension axis, pulses per millimetre of surface: pulses per revolution
    // over the roller's circumference (bytes 39-42 its diameter, 30 mm when
    // 0); with no pulses per revolution, bytes 39-42 are the pulses per mm
    // themselves. 0 when neither is set.
    double motor1PulsePerMm() const;
    double motor1MaxSpeed() const;   // pulses per second; 0 when unset

    QJsonObject toJson() const;
    void fromJson(const QJsonObject& json);
    bool save(const QString& path, QString* error = nullptr) const;
    bool load(const QString& path, QString* error = nullptr);
};
