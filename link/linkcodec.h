#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>

// The byte format of the machine link, shared by SerialControl and the
// simulated machine: CRC-16/CCITT-FALSE, key and IV assembly, the payload
// cipher (AES-128-CBC) and both frame kinds.
//
// Command frame (to the machine):  A1 | len(2, BE, whole frame) | cipher | 66 88 | CRC(2, BE)
// Reply frame (from the machine):  B1 | len(2, BE, whole frame) | cipher | CRC(2, BE)
// The CRC covers every byte before it.
class LinkCodec
{
public:
    enum Direction { ToMachine = 0, FromMachine = 1 };
    enum Variant { SerialVariant = 0, NetworkVariant = 1 };

    static constexpr int kMinCommandFrame = 23;  // one cipher block
    static constexpr int kMinReplyFrame = 21;
    static constexpr int kMaxFrame = 8192;       // largest frame either side sends
    static constexpr int kKeyLen = 16;

    // Bytes from a list of values (QByteArray has no list constructor in Qt 5;
    // QByteArray{a, b} would mean "a copies of b").
    static QByteArray bytes(std::initializer_list<int> values);

    static quint16 crc16(const uchar* data, quint16 len);
    static quint16 crc16(const QByteArray& data);
    // CRC-7 of MMC/SD cards (poly 0x09), continued from crc; result in the low 7 bits.
    static uchar crc7Update(uchar crc, const uchar* data, uint len);

    // Key of one direction. The network variant patches five bytes from the
    // last 12 characters of a device name longer than 12 characters.
    static QByteArray key(Direction dir, Variant variant, const QString& devName);
    static QByteArray iv(Direction dir);
    // Firmware file key and IV.
    static QByteArray firmwareKey();
    static QByteArray firmwareIv();

    // AES-128-CBC with PKCS#7 padding.
    static QByteArray encipher(Direction dir, Variant variant, const QString& devName, const QByteArray& payload);
    // AES-128-CBC; the padding stays in the result.
    static QByteArray decipher(Direction dir, Variant variant, const QString& devName, const QByteArray& cipher);
    // Strips PKCS#7 padding when it is well formed; otherwise returns the text unchanged.
    static QByteArray stripPkcs7(const QByteArray& text);

    static QByteArray buildCommandFrame(Variant variant, const QString& devName, const QByteArray& payload);
    static QByteArray buildReplyFrame(Variant variant, const QString& devName, const QByteArray& payload);

    // Checks start byte, length, trailer (commands) and CRC of one whole frame.
    static bool isValidCommandFrame(const QByteArray& frame);
    static bool isValidReplyFrame(const QByteArray& frame);
    // The deciphered payload of a checked frame (padding kept), or a null array.
    static QByteArray commandPayload(Variant variant, const QString& devName, const QByteArray& frame);
    static QByteArray replyPayload(Variant variant, const QString& devName, const QByteArray& frame);

    // A 16-byte pattern from a hex setting, or from the settings table's
    // default when the setting is missing or not 32 hex digits.
    static QByteArray pattern(const char* settingKey);
    // A text setting, or its default when missing or empty.
    static QString textSetting(const char* settingKey);
    // An integer setting, or its default when missing or not positive.
    static int intSetting(const char* settingKey);

private:
    static QByteArray buildFrame(uchar start, bool trailer, const QByteArray& cipher);
};
