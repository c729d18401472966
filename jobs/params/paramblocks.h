#pragma once

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

// Payloads of the machine's parameter blocks, both directions. Every
// multi-byte number is high byte first, except the length of an extension
// data record. Writers that read settings use the current "config.ini"
// through ParamManage; the others are pure.
class ParamBlocks
{
public:
    // Calibration values as the user sees them (reals, offsets in mm).
    struct CaliValues
    {
        double scaleX = 0, scaleY = 0;
        double distorX = 0, distorY = 0;
        double orthoX = 0, orthoY = 0;
        double trapezoidX = 0, trapezoidY = 0;
        double redScaleX = 0, redScaleY = 0;
        double redOffsetX = 0, redOffsetY = 0; // mm
        float lensOffsetX = 0, lensOffsetY = 0; // mm
        int lensSize = 0;                       // mm, field size
    };

    // Prefixed key of the current lens type ("LENSTYPE<n>_" + key).
    static QString lensKey(const QString& key);
    // The galvo offset key of the current lens type and laser kind
    // ("LENSTYPE<n>_" + laser offset prefix + key), read into the
    // calibration block.
    static QString lensOffsetKey(const QString& key);
    static CaliValues caliFromSettings();

    // The 28-byte calibration block. Fields the 16-bit signed range cannot
    // carry are clamped (never wrapped); their names go to clamped.
    static QByteArray caliBlock(const CaliValues& v, QStringList* clamped = nullptr);
    // The 24-byte block of the twelve direct values (no field-unit
    // conversion of the offsets; truncated toward zero).
    static QByteArray caliBlockDirect(const QList<double>& twelve, QStringList* clamped = nullptr);
    // lensSize: field size of the cached lens block (0 before its report).
    static QVariantMap decodeCali(const QByteArray& data, int lensSize);

    static QByteArray lensBlock(int size, bool swapXY, bool mirrorX, bool mirrorY);
    static QByteArray lensBlockFromSettings(bool motorLens);
    static QVariantMap decodeLens(const QByteArray& data);
    static int lensSizeOf(const QByteArray& data);

    static QByteArray laserBlockFromSettings();
    // Fields a short report lacks keep their value in previous. The length
    // rules count the report's two leading bytes (class and PARAM).
    static QVariantMap decodeLaser(const QByteArray& data, const QVariantMap& previous = QVariantMap());

    static QByteArray motorBlockFromSettings();
    static QByteArray motorMoveBlockFromSettings(); // 35 bytes
    static QByteArray motorBlockFromMap(const QVariantMap& map);
    static QVariantMap decodeMotor(const QByteArray& data);

    // Status and information reports.
    static QVariantMap decodeHwInfo(const QByteArray& data);
    static QString devDisplay(const QString& dev);
    static QVariantMap decodeWifiAp(const QByteArray& data);
    static QVariantMap decodeError(const QByteArray& data);
    static QVariantMap decodeXyz(const QByteArray& data); // whole mm
    static QVariantMap decodeZ(const QByteArray& data);
    static QVariantMap decodeFunc(const QByteArray& data);
    // Big-endian unsigned from the first up to 4 bytes; missing low bytes 0.
    static quint32 rawValue(const QByteArray& data);
    // Decodes one block by its PARAM; flag is the cache's read flag.
    static QVariantMap decodeBlock(uchar param, const QByteArray& data, bool flag, int lensSize);

    static QByteArray hwInfoBlock(const QString& text, bool* ok);
    // The model name in UTF-8, zero-filled to 20 bytes; empty when it does
    // not fit.
    static constexpr int kDevInfoBytes = 20;
    static QByteArray devInfoBlock(const QString& name);
    static QByteArray devIdBlock(const QString& id);
    static QByteArray wifiApBlock(const QString& ssid, const QString& passwd);

    // Extension data records ("magi" header, little-endian length).
    static QByteArray extDataRecord(uchar type, const QByteArray& payload);
    static QMap<uchar, QByteArray> analyseExtData(const QVariantMap& rawMap);

    // Device-kept mark parameters: 36 bytes out, marker 0x55 + 36 back.
    static QByteArray devMarkParamBlock(const QVariantMap& param);
    static QVariantMap decodeDevMarkParam(const QVariantMap& rawMap);
    static uchar devMarkParamBlockId(bool select) { return uchar(42 - (select ? 1 : 0)); }
};
