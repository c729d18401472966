/*
 * Converts lens geometry and calibration between the stored settings and the machine's blocks of
 * signed 16-bit fields. Settings are looked up under the current lens type, and the lens offsets
 * under the current laser type as well, so the same call gives other values once either selection
 * changes. Factors travel in ten-thousandths. Offsets are scaled by the field size, which is why
 * decoding a calibration report needs the size from a lens report first.
 */
#include "jobs/params/paramblocks.h"

#include <cmath>

#include "app/services/lasertype.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/services/virtualfield.h"

namespace {

QVariant setting(const QString& key)
{
    return ParamManage::getParamManage()->readParam(key);
}

// One signed 16-bit field, high byte first. Out-of-range values would wrap
// on the machine into a wildly wrong correction, so they are clamped.
void appendS16(QByteArray& out, double value, const char* name, QStringList* clamped)
{
    // The cast drops the fraction, so a caller that wants rounding does it beforehand. A scale of
    // 3.5 arrives here as 35000, is sent as 32767 and has its name added to the list. A value that
    // is not finite also goes out as 32767, whatever its sign.
    qint64 v = qint64(value);
    if (!std::isfinite(value) || value > 32767.0 || value < -32768.0) {
        v = (std::isfinite(value) && value < 0) ? -32768 : 32767;
        if (clamped)
            clamped->append(QString::fromLatin1(name));
    }
    const quint16 u = quint16(qint16(v));
    out.append(char(u >> 8));
    out.append(char(u & 0xFF));
}

// Halves go up for negative numbers too: 2.5 gives 3 and -2.5 gives -2.
double roundHalfUp(double v)
{
    return std::floor(v + 0.5);
}

// Gives 0 unless both bytes are there, so the decoders can read a short report without checking
// its length.
qint16 s16At(const QByteArray& data, int offset)
{
    if (offset + 1 >= data.size())
        return 0;
    return qint16(quint16((uchar(data.at(offset)) << 8) | uchar(data.at(offset + 1))));
}

// The byte is read as signed: 1 to 127 is on, while 0 and 0x80 to 0xFF are off, as is a byte the
// report lacks.
bool switchOn(const QByteArray& data, int offset)
{
    return offset < data.size() && qint8(data.at(offset)) > 0;
}

} // namespace

QString ParamBlocks::lensKey(const QString& key)
{
    const int type = setting(QString::fromLatin1(SettingKeys::LensType)).toInt();
    return QString::fromLatin1(SettingKeys::LensTypePrefix).arg(type) + key;
}

// Nests two prefixes, lens type outside and laser type inside, so each pair of lens and laser has
// its own offset.
QString ParamBlocks::lensOffsetKey(const QString& key)
{
    const int laser = setting(QString::fromLatin1(SettingKeys::LaserType)).toInt();
    return lensKey(LaserType::offsetPrefix(laser) + key);
}

// Reads the selections anew for each value, so they must not change during the call. The values
// stay in the units of the settings; caliBlock does the scaling.
ParamBlocks::CaliValues ParamBlocks::caliFromSettings()
{
    auto real = [](const char* key) { return setting(lensKey(QString::fromLatin1(key))).toDouble(); };
    CaliValues v;
    v.scaleX = real(SettingKeys::LensScaleX);
    v.scaleY = real(SettingKeys::LensScaleY);
    v.distorX = real(SettingKeys::LensDistorX);
    v.distorY = real(SettingKeys::LensDistorY);
    v.orthoX = real(SettingKeys::LensOrthoX);
    v.orthoY = real(SettingKeys::LensOrthoY);
    v.trapezoidX = real(SettingKeys::LensTrapezoidX);
    v.trapezoidY = real(SettingKeys::LensTrapezoidY);
    v.redScaleX = real(SettingKeys::PreviewRedScaleX);
    v.redScaleY = real(SettingKeys::PreviewRedScaleY);
    v.redOffsetX = real(SettingKeys::PreviewRedOffsetX);
    v.redOffsetY = real(SettingKeys::PreviewRedOffsetY);
    v.lensOffsetX = float(setting(lensOffsetKey(QString::fromLatin1(SettingKeys::LensOffsetX))).toDouble());
    v.lensOffsetY = float(setting(lensOffsetKey(QString::fromLatin1(SettingKeys::LensOffsetY))).toDouble());
    v.lensSize = setting(lensKey(QString::fromLatin1(SettingKeys::LensSize))).toInt();
    return v;
}

// Fourteen fields, 28 bytes, in the order decodeCali expects. Scales are sent whole, while
// distortion, orthogonality and trapezoid go as their distance from 1: a scale of 1.0 is 10000, a
// distortion of 1.02 is 200. Names of clamped fields are added to the list if one is given.
QByteArray ParamBlocks::caliBlock(const CaliValues& v, QStringList* clamped)
{
    QByteArray out;
    out.reserve(28);
    auto field = [&](double value, const char* name) { appendS16(out, roundHalfUp(value), name, clamped); };
    field(v.scaleX * 10000, "scaleX");
    field(v.scaleY * 10000, "scaleY");
    field((v.distorX - 1) * 10000, "distorX");
    field((v.distorY - 1) * 10000, "distorY");
    field((v.orthoX - 1) * 10000, "orthoX");
    field((v.orthoY - 1) * 10000, "orthoY");
    field((v.trapezoidX - 1) * 10000, "trapezoidX");
    field((v.trapezoidY - 1) * 10000, "trapezoidY");
    field(v.redScaleX * 10000, "redScaleX");
    field(v.redScaleY * 10000, "redScaleY");
    // Offsets travel in field units: 65535 span the field, times the scale.
    const qint16 size = qint16(v.lensSize);
    const double kx = size != 0 ? v.scaleX * double(VirtualField::kSpan) / size : 0.0;
    const double ky = size != 0 ? v.scaleY * double(VirtualField::kSpan) / size : 0.0;
    field(v.redOffsetX * kx, "redOffsetX");
    field(v.redOffsetY * ky, "redOffsetY");
    field(double(v.lensOffsetX) * kx, "lensOffsetX");
    field(double(v.lensOffsetY) * ky, "lensOffsetY");
    return out;
}

// Takes the values as given and sends 24 bytes, without lens offsets. It differs from caliBlock in
// two ways: fractions are cut, not rounded (1.00006 gives 10000, not 10001), and the red offsets
// are multiplied by 10000, not by the field factor.
QByteArray ParamBlocks::caliBlockDirect(const QList<double>& twelve, QStringList* clamped)
{
    static const char* const names[12] = {"scaleX", "scaleY", "distorX", "distorY", "orthoX", "orthoY",
                                          "trapezoidX", "trapezoidY", "redScaleX", "redScaleY",
                                          "redOffsetX", "redOffsetY"};
    QByteArray out;
    for (int i = 0; i < 12; ++i) {
        double value = i < twelve.size() ? twelve.at(i) : 0.0;
        // The six factors sent as a distance from 1. A list too short to hold one yields 0 - 1,
        // sent as -10000, not as neutral.
        if (i >= 2 && i <= 7)
            value -= 1;
        appendS16(out, std::trunc(value * 10000), names[i], clamped);
    }
    return out;
}

// Undoes caliBlock, except for the lens offsets in the last four bytes, which are not read. The
// offsets are converted back with the scale from this same report, not the one in the settings.
QVariantMap ParamBlocks::decodeCali(const QByteArray& data, int lensSize)
{
    QVariantMap map;
    auto f = [&](int k) { return s16At(data, 2 * k) / 10000.0; };
    const double scaleX = f(0);
    const double scaleY = f(1);
    map.insert(QStringLiteral("dScaleX"), scaleX);
    map.insert(QStringLiteral("dScaleY"), scaleY);
    map.insert(QStringLiteral("dDistorX"), f(2) + 1);
    map.insert(QStringLiteral("dDistorY"), f(3) + 1);
    map.insert(QStringLiteral("dOrthoX"), f(4) + 1);
    map.insert(QStringLiteral("dOrthoY"), f(5) + 1);
    map.insert(QStringLiteral("dTrapezoidX"), f(6) + 1);
    map.insert(QStringLiteral("dTrapezoidY"), f(7) + 1);
    map.insert(QStringLiteral("dRedScaleX"), f(8));
    map.insert(QStringLiteral("dRedScaleY"), f(9));
    // Without a field size (no lens report yet) the offsets cannot be
    // converted back; they read 0 rather than infinity.
    const double kx = lensSize > 0 ? scaleX * double(VirtualField::kSpan) / lensSize : 0.0;
    const double ky = lensSize > 0 ? scaleY * double(VirtualField::kSpan) / lensSize : 0.0;
    // A reported scale of 0 makes the factor 0 as well, so the offset reads 0 here too.
    map.insert(QStringLiteral("dRedOffsetX"), kx != 0 ? s16At(data, 20) / kx : 0.0);
    map.insert(QStringLiteral("dRedOffsetY"), ky != 0 ? s16At(data, 22) / ky : 0.0);
    return map;
}

QByteArray ParamBlocks::lensBlock(int size, bool swapXY, bool mirrorX, bool mirrorY)
{
    const quint16 s = quint16(qint16(size));
    QByteArray out;
    out.append(char(s >> 8));
    out.append(char(s & 0xFF));
    out.append(char(swapXY ? 1 : 0));
    out.append(char(mirrorX ? 1 : 0));
    out.append(char(mirrorY ? 1 : 0));
    return out;
}

// With the three switches off, the motor lens gets swap 1, mirror X 0 and mirror Y 1.
QByteArray ParamBlocks::lensBlockFromSettings(bool motorLens)
{
    const int size = setting(lensKey(QString::fromLatin1(SettingKeys::LensSize))).toInt();
    const bool swap = setting(lensKey(QString::fromLatin1(SettingKeys::LensXYSwap))).toBool();
    const bool mirrorX = setting(lensKey(QString::fromLatin1(SettingKeys::LensMirrorX))).toBool();
    const bool mirrorY = setting(lensKey(QString::fromLatin1(SettingKeys::LensMirrorY))).toBool();
    // The motor head is mounted turned: swap and mirror Y are inverted.
    if (motorLens)
        return lensBlock(size, !swap, mirrorX, !mirrorY);
    return lensBlock(size, swap, mirrorX, mirrorY);
}

// The size is unsigned, so the sign s16At gives is taken off again: bytes 9C 40 read as 40000, not
// -25536. Missing data gives 0, which decodeCali treats as no field size.
int ParamBlocks::lensSizeOf(const QByteArray& data)
{
    return quint16(s16At(data, 0));
}

QVariantMap ParamBlocks::decodeLens(const QByteArray& data)
{
    QVariantMap map;
    map.insert(QStringLiteral("size"), lensSizeOf(data));
    map.insert(QStringLiteral("swapXY"), switchOn(data, 2));
    map.insert(QStringLiteral("reverseX"), switchOn(data, 3));
    map.insert(QStringLiteral("reverseY"), switchOn(data, 4));
    return map;
}
