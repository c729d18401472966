#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>

class SerialControl;

// Firmware upload through the link: deciphers a "*.bin" file (AES-128-CBC
// with the firmware key), reads its header, checks it against the connected
// machine, queues the image as PARAM_OTA_DATA blocks and reports progress.
// The editing facade owns one and forwards its calls.
//
// Plain file: L (u16 BE) | N (u32 BE) | header text (L, "min;cur;info") | image (N) | fill
class FirmwareUpload : public QObject
{
    Q_OBJECT
public:
    enum OtaResult {
        OtaQueued = 0,
        OtaNoFile = -1,        // missing or unreadable
        OtaMalformed = -2,     // no header, not three header fields, or no image
        OtaTruncated = -3,     // the image reaches past the end of the file
        OtaTooNew = -4,        // the file needs a newer machine firmware
        OtaUnknownMachine = -5 // the machine's firmware version has not been read
    };

    explicit FirmwareUpload(SerialControl* link, QObject* parent = nullptr);

    QVariantMap otaGetFirmwareInfo(QString strFilePath);
    // Checks the whole file before anything is sent; OtaQueued when queued.
    int otaExecute(QString strFilePath);
    // Queues the file's bytes unchanged.
    int ota(QString strFilePath);
    int getOtaProgress();
    int otaLastBlock() const { return m_iOtaLastBlock; }

    static QByteArray decipherFile(const QByteArray& file);
    // Negative, 0 or positive as version a is older, equal or newer than b,
    // comparing the numbers in the texts ("V1.10.2" after "V1.9").
    static int compareVersions(const QString& a, const QString& b);

private:
    SerialControl* m_pLink;
    int m_iOtaLastBlock = 0;
    int m_nOtaBlocks = 0;
};
