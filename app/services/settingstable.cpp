#include "settingstable.h"

#include <QCoreApplication>
#include <QHash>

#include <cmath>

#include "app/services/linkkeys.h"
#include "app/services/settingkeys.h"
#include "app/services/virtualfield.h"

namespace SettingsTable {

namespace {

using namespace SettingKeys;
using T = Type;
using S = Stored;

// Rows of one block are written in the order they stand here.
QVector<Setting> buildTable()
{
    return {
        // System, language and panel.
        {SysLang, T::Text, S::Never, {}, QStringLiteral("EN_US")},
        {SysLangChanged, T::Boolean, S::Never, {}, {}},
        {SysName, T::Text, S::Never, {}, {}},
        {SysVersion, T::Text, S::Never, {}, QStringLiteral(BEAMDESK_VERSION)}, // the build's version
        {FileOpenLastFile, T::Boolean, S::Never, {}, {}},
        {FileStrName, T::Text, S::Never, {}, {}},
        {SysMagic, T::Text, S::Never, {}, {}},
        {SysMagicCode, T::Text, S::Never, {}, QStringLiteral("wopa584")},
        {SysSuperAdmin, T::Text, S::Never, {}, QStringLiteral("KV-SUPER-ADMIN")},
        {SysEnableScanWiFi, T::Integer, S::IfAbsent, 0, {}},
        {SysKeyMoveObjStep, T::Real, S::IfAbsent, 5.0, {}},           // mm
        {SysCtrlKeyMoveObjStep, T::Real, S::IfAbsent, 1.0, {}},       // mm
        {SysShiftKeyMoveObjStep, T::Real, S::IfAbsent, 20.0, {}},     // mm
        {DefaultDevType, T::Integer, S::Never, {}, {}},
        {MainConnectType, T::Integer, S::IfAbsent, 2, {}},
        {DxfHatchToPath, T::Boolean, S::Never, {}, {}},
        {CameraSimFrame, T::Text, S::Never, {}, {}},

        // Motors. The block is written for the Z axis (2) and the motor
        // kinds 3 and 4; no key of motor 1 has a stored default. A roller
        // diameter of 0 is taken as 30 mm.
        {MotorType, T::Integer, S::BlockType, 1, {}},
        {MotorDiameter, T::Real, S::MotorBlock, 1.6, 30.0},           // mm
        {MotorPerPulse, T::Integer, S::MotorBlock, 10000, {}},        // pulses per revolution
        {MotorMaxSpeed, T::Integer, S::MotorBlock, 20000, {}},
        {MotorMinSpeed, T::Integer, S::MotorBlock, 10000, {}},
        {MotorStepTime, T::Integer, S::MotorBlock, 100, {}},
        {MotorReturnSpeed, T::Integer, S::MotorBlock, 20000, {}},
        {MotorPulseMM, T::Real, S::MotorBlock, 2000, {}},             // pulses per mm
        {MotorReverse, T::Boolean, S::Never, {}, {}},
        {MotorMode, T::Integer, S::Never, {}, {}},
        {MotorCurZAxis, T::Real, S::Never, {}, {}},                   // mm
        {MotorTray, T::Boolean, S::Never, {}, {}},
        {MotorStepDeep, T::Real, S::Never, {}, {}},                   // mm per layer
        {MotorDeep, T::Real, S::Never, {}, {}},                       // mm
        {MotorMovePerPulse, T::Real, S::Never, {}, {}},               // pulses per mm
        {MotorMoveDelay, T::Real, S::Never, {}, {}},
        {MotorCustomSpeed, T::Real, S::Never, {}, {}},                // mm/min
        {MotorCustomDeepEnable, T::Boolean, S::Never, {}, {}},
        {MotorCustomStartZEnable, T::Boolean, S::Never, {}, {}},
        {MotorCustomStartZ, T::Real, S::Never, {}, {}},               // mm
        {MotorCustomDelayOutEnable, T::Boolean, S::Never, {}, {}},
        {MotorCustomDelayOutOpen, T::Integer, S::Never, {}, {}},      // ms
        {MotorCustomDelayOutClose, T::Integer, S::Never, {}, {}},     // ms
        {CaliPos, T::Text, S::Never, {}, {}},
        {CaliMarkPower, T::Integer, S::Never, {}, {}},                // per cent

        // Lenses. The block is written for lens types 1 and 2; the switches
        // are stored as the integers 1 and 0, the X offset as the integer 0
        // (Y has no stored default).
        {LensType, T::Integer, S::BlockType, 1, {}},
        {LensMirrorX, T::Boolean, S::LensBlock, 1, {}},
        {LensMirrorY, T::Boolean, S::LensBlock, 1, {}},
        {LensXYSwap, T::Boolean, S::LensBlock, 0, {}},
        {LensDistorX, T::Real, S::LensBlock, 1.0, {}},
        {LensDistorY, T::Real, S::LensBlock, 1.0, {}},
        {LensOrthoX, T::Real, S::LensBlock, 1.0, {}},
        {LensOrthoY, T::Real, S::LensBlock, 1.0, {}},
        {LensScaleX, T::Real, S::LensBlock, 1.0, {}},
        {LensScaleY, T::Real, S::LensBlock, 1.0, {}},
        {LensTrapezoidX, T::Real, S::LensBlock, 1.0, {}},
        {LensTrapezoidY, T::Real, S::LensBlock, 1.0, {}},
        {LensSize, T::Integer, S::LensBlock, 100, 100},                // mm
        {LensMarkFreq, T::Integer, S::LensBlock, 90, {}},
        {LensMarkPower, T::Integer, S::LensBlock, 90, {}},
        {LensMarkSpeed, T::Integer, S::LensBlock, 900, {}},
        {LensRectSize, T::Integer, S::LensBlock, 100, {}},
        {LensOffsetX, T::Real, S::LensBlock, 0, {}},
        {PreviewRedOffsetX, T::Real, S::LensBlock, 0.0, {}},
        {PreviewRedOffsetY, T::Real, S::LensBlock, 0.0, {}},
        {PreviewRedScaleX, T::Real, S::LensBlock, 1.0, {}},
        {PreviewRedScaleY, T::Real, S::LensBlock, 1.0, {}},
        {LensOffsetY, T::Real, S::Never, {}, {}},

        // Laser source; "%1" is the source name (CO2, IPG, UV, YAG, Blue).
        {LaserType, T::Integer, S::Never, {}, {}},
        {LaserMoAlwayOpen, T::Integer, S::Never, {}, {}},
        {LaserMoOpenDelay, T::Integer, S::Never, {}, {}},
        {LaserPwmPolar, T::Boolean, S::Never, {}, {}},
        {LaserGatePolar, T::Boolean, S::Never, {}, {}},
        {LaserInRedLaser, T::Integer, S::Never, {}, {}},
        {LaserPreviewFreq, T::Integer, S::Never, {}, {}},             // kHz
        {LaserPreviewPower, T::Integer, S::Never, {}, {}},            // per cent
        {LaserMinFreq, T::Integer, S::Never, {}, {}},                 // kHz
        {LaserMaxFreq, T::Integer, S::Never, {}, {}},                 // kHz
        {LaserMaxPower, T::Integer, S::Never, {}, {}},                // per cent
        {LaserUVEnablePulseWidth, T::Boolean, S::Never, {}, {}},
        {LaserMOPAEnablePulseWidth, T::Boolean, S::Never, {}, {}},
        {LaserFirstPulseEnable, T::Boolean, S::Never, {}, {}},
        {LaserFirstPulseStartPower, T::Integer, S::Never, {}, {}},    // per cent
        {LaserFirstPowerAdd, T::Integer, S::Never, {}, {}},           // per cent
        {LaserStandbyEnable, T::Boolean, S::Never, {}, {}},
        {LaserStandbyFrq, T::Real, S::Never, {}, {}},                 // kHz
        {LaserStandbyPulseWidth, T::Integer, S::Never, {}, {}},       // tenths of a microsecond
        {LaserUVBrand, T::Integer, S::Never, {}, {}},
        {LaserYAGAnalogMode, T::Integer, S::Never, {}, {}},

        // Jobs, preview and the G-code device.
        {MarkMode, T::Integer, S::Never, {}, {}},
        {TmpMaxMarkSpeed, T::Real, S::Never, {}, {}},                 // mm/s, memory only
        {PreviewSpeed, T::Real, S::Never, {}, {}},
        {PreviewOutline, T::Boolean, S::Never, {}, {}},
        {PipelineEncoDiameter, T::Real, S::Never, {}, {}},            // mm
        {PipelineEncoPulse, T::Integer, S::Never, {}, {}},            // pulses per revolution
        {GrblLensSize, T::Integer, S::Never, {}, 100},                 // mm
        {GrblMoveStep, T::Integer, S::IfAbsent, 100, {}},

        // The link: the values the machine firmware is built with, taken
        // whenever the setting is absent, empty or not usable.
        {LinkKeys::kCmdKey, T::Text, S::Never, {}, QStringLiteral("21E930F64A661AD25C3CD74351F7E9E0")},
        {LinkKeys::kReplyKey, T::Text, S::Never, {}, QStringLiteral("DEB96B56AA2AEC069456C1D477705671")},
        {LinkKeys::kCmdIv, T::Text, S::Never, {}, QStringLiteral("F6B42E8CDBF234C97688F7649B0FD2E0")},
        {LinkKeys::kReplyIv, T::Text, S::Never, {}, QStringLiteral("66EDD40E540ED15A1E17EEC61325CF2B")},
        {LinkKeys::kFirmwareKey, T::Text, S::Never, {}, QStringLiteral("6A525E88639B400C6ADBF9454BFBCF55")},
        {LinkKeys::kFirmwareIv, T::Text, S::Never, {}, QStringLiteral("F930E45F30D23233F2911473AC78B97C")},
        {LinkKeys::kFileAesPass, T::Text, S::Never, {}, QStringLiteral("tulmeb")},
        {LinkKeys::kFileRc4Pass, T::Text, S::Never, {}, QStringLiteral("pwr71mqx2vn5tob")},
        {LinkKeys::kTcpPort, T::Integer, S::Never, {}, 8000},
        {LinkKeys::kApAddress, T::Text, S::Never, {}, QStringLiteral("192.168.4.1")},
        {LinkKeys::kOpensslProgram, T::Text, S::Never, {}, QStringLiteral("openssl")},
    };
}

} // namespace

const QVector<Setting>& all()
{
    static const QVector<Setting> table = buildTable();
    return table;
}

const Setting* find(const QString& key)
{
    for (const Setting& s : all()) {
        if (key == QLatin1String(s.key))
            return &s;
    }
    return nullptr;
}

QVariant fallback(const char* key)
{
    const Setting* s = find(QLatin1String(key));
    return s ? s->fallback : QVariant();
}

namespace {

// Each source's frequency range as its settings page allows it (kHz); the
// frequency record and the laser block carry whatever is given, so these
// are the last check before the machine.
struct SourceRange {
    const char* name;
    double maxMinFreq;
    double maxMaxFreq;
};
constexpr SourceRange kSources[] = {
    {"CO2", 300, 300}, {"IPG", 300, 2000}, {"UV", 500, 1000}, {"YAG", 500, 1000}, {"Blue", 300, 300},
};
constexpr double kMaxPowerPercent = 100;
// The red-light preview: 0-100 kHz and 0-100 %. A faulty value gives way to
// a faint pointer, 10 kHz at 5 %.
constexpr Limit kPreviewFreq{0, 100, 10};
constexpr Limit kPreviewPower{0, 100, 5};
// What one field of a block carries.
constexpr double kByteMax = 255;
constexpr double kU16Max = 65535;
constexpr double kU32Max = 4294967295.0;

// What a setting falls back to: the value its readers take when it is
// absent or unusable where the table gives one, else its stored default,
// else 0 (as a key never written reads).
double defaultOf(const char* key)
{
    const Setting* row = find(QLatin1String(key));
    if (!row)
        return 0;
    if (row->fallback.isValid())
        return row->fallback.toDouble();
    return row->value.isValid() ? row->value.toDouble() : 0;
}

Limit range(const char* key, double min, double max)
{
    return Limit{min, max, defaultOf(key)};
}

Limit flag(const char* key)
{
    Limit out = range(key, 0, 1);
    out.flag = true;
    return out;
}

// Each of keys with the limit make gives it.
template <typename Make, typename... Keys>
void insertEach(QHash<QString, Limit>& limits, Make make, Keys... keys)
{
    (limits.insert(QLatin1String(keys), make(keys)), ...);
}

QHash<QString, Limit> buildLimits()
{
    QHash<QString, Limit> limits;
    for (const SourceRange& src : kSources) {
        const QString name = QLatin1String(src.name);
        // An unusable minimum takes no minimum; an unusable maximum the
        // source's own maximum; an unusable power limit 100 %.
        limits.insert(QString::fromLatin1(LaserMinFreq).arg(name), Limit{0, src.maxMinFreq, 0});
        limits.insert(QString::fromLatin1(LaserMaxFreq).arg(name), Limit{0, src.maxMaxFreq, src.maxMaxFreq});
        limits.insert(QString::fromLatin1(LaserMaxPower).arg(name), Limit{0, kMaxPowerPercent, kMaxPowerPercent});
    }
    limits.insert(QLatin1String(LaserPreviewFreq), kPreviewFreq);
    limits.insert(QLatin1String(LaserPreviewPower), kPreviewPower);

    // The laser block's single bytes: the source kinds 0-5 (a file's 99
    // would lift the pens' frequency bound), the switches, and the MO delay
    // (ms) as far as its byte carries it.
    limits.insert(QLatin1String(LaserType), range(LaserType, 0, 5));
    limits.insert(QLatin1String(LaserMoOpenDelay), range(LaserMoOpenDelay, 0, kByteMax));
    insertEach(limits, flag, LaserMoAlwayOpen, LaserPwmPolar, LaserGatePolar, LaserInRedLaser, LaserUVEnablePulseWidth,
               LaserMOPAEnablePulseWidth);

    // Motors: the extension-axis kinds (1, 3, 4) and the Z axis (2) as
    // their pages allow; the speeds from 0, which the block sends for a
    // speed never set. Pulses per revolution of the Z axis and the moving
    // axis have no page: their field's width.
    limits.insert(QLatin1String(MotorType), range(MotorType, 1, 4));
    limits.insert(QLatin1String(MotorMode), range(MotorMode, 0, kByteMax));
    for (const char* motor : {"1", "2", "3", "4"}) {
        const bool z = qstrcmp(motor, "2") == 0;
        const auto put = [&limits, motor](const char* pattern, Limit limit) {
            limits.insert(QString::fromLatin1(pattern).arg(QLatin1String(motor)), limit);
        };
        put(MotorPerPulse, z ? range(MotorPerPulse, 0, kU32Max) : range(MotorPerPulse, 100, 100000));
        put(MotorMinSpeed, range(MotorMinSpeed, 0, 100000));
        put(MotorMaxSpeed, range(MotorMaxSpeed, 0, 100000));
        put(MotorReturnSpeed, range(MotorReturnSpeed, 0, 100000));
        put(MotorStepTime, range(MotorStepTime, 1, 10000)); // ms
        put(MotorReverse, flag(MotorReverse));
        // mm; 0 is "not set", taken as 30 mm here and on the machine.
        put(MotorDiameter, range(MotorDiameter, 0, 10000));
        put(MotorPulseMM, range(MotorPulseMM, z ? 1 : 10, 100000));
    }
    const QString move = QLatin1String(MotorMovePrefix);
    const auto moving = [&limits, &move](const char* pattern, Limit limit) {
        limits.insert(QString::fromLatin1(pattern).arg(move), limit);
    };
    moving(MotorPerPulse, Limit{0, kU32Max, 0});
    moving(MotorMinSpeed, Limit{0, kU32Max, 0});
    moving(MotorMaxSpeed, Limit{0, kU32Max, 0});
    moving(MotorReturnSpeed, Limit{0, kU32Max, 0});
    moving(MotorStepTime, Limit{0, kU16Max, 0});
    moving(MotorReverse, flag(MotorReverse));

    limits.insert(QLatin1String(LensType), range(LensType, 1, 2));
    // The G-code device's field: the preview's speeds are sent per unit of
    // it, as the lens block's size.
    limits.insert(QLatin1String(GrblLensSize), range(GrblLensSize, kLensSizeMinMm, kLensSizeMaxMm));
    return limits;
}

// Keys of one lens type, after its "LENSTYPE<n>_" prefix. The offsets'
// range depends on the size and scale as well (lensOffsetLimit).
QHash<QString, Limit> buildLensLimits()
{
    QHash<QString, Limit> limits;
    limits.insert(QLatin1String(LensSize), range(LensSize, kLensSizeMinMm, kLensSizeMaxMm));
    insertEach(limits, flag, LensXYSwap, LensMirrorX, LensMirrorY);
    insertEach(limits, [](const char* key) { return range(key, kScaleMin, kScaleMax); }, LensScaleX, LensScaleY);
    insertEach(limits, [](const char* key) { return range(key, 0.5, 1.5); }, LensDistorX, LensDistorY, LensOrthoX,
               LensOrthoY, LensTrapezoidX, LensTrapezoidY);
    insertEach(limits, [](const char* key) { return range(key, 0.1, 2.0); }, PreviewRedScaleX, PreviewRedScaleY);
    insertEach(limits, [](const char*) { return Limit{-kOffsetCapMm, kOffsetCapMm, 0}; }, PreviewRedOffsetX,
               PreviewRedOffsetY, LensOffsetX, LensOffsetY);
    return limits;
}

// "LENSTYPE<n>_" + rest: the lens type's number text and the rest; false
// for a key without that prefix.
bool splitLensKey(const QString& key, QStringRef* number, QStringRef* rest)
{
    static const QString prefix = QString::fromLatin1(LensTypePrefix).section(QLatin1Char('%'), 0, 0);
    if (!key.startsWith(prefix))
        return false;
    int i = prefix.size();
    while (i < key.size() && key.at(i).isDigit())
        ++i;
    if (i == prefix.size() || i >= key.size() || key.at(i) != QLatin1Char('_'))
        return false;
    *number = key.midRef(prefix.size(), i - prefix.size());
    *rest = key.midRef(i + 1);
    return true;
}

// The lens offsets are kept per laser kind as well: "<KIND>_LENS/fLenOffsetX".
QStringRef withoutLaserPrefix(const QStringRef& rest)
{
    const int underscore = rest.indexOf(QLatin1Char('_'));
    const int slash = rest.indexOf(QLatin1Char('/'));
    if (underscore <= 0 || (slash >= 0 && underscore > slash))
        return rest;
    const QStringRef tail = rest.mid(underscore + 1);
    return tail == QLatin1String(LensOffsetX) || tail == QLatin1String(LensOffsetY) ? tail : rest;
}

QString limitNumber(double v)
{
    return QString::number(v, 'g', 10);
}

QString limitTr(const char* text)
{
    return QCoreApplication::translate("SettingsTable", text);
}

} // namespace

const Limit* limitOf(const QString& key)
{
    static const QHash<QString, Limit> limits = buildLimits();
    const auto it = limits.constFind(key);
    if (it != limits.constEnd())
        return &it.value();
    QStringRef number, rest;
    if (!splitLensKey(key, &number, &rest))
        return nullptr;
    static const QHash<QString, Limit> lens = buildLensLimits();
    const auto lensIt = lens.constFind(withoutLaserPrefix(rest).toString());
    return lensIt == lens.constEnd() ? nullptr : &lensIt.value();
}

bool lensOffsetBase(const QString& key, QString* sizeKey, QString* scaleKey)
{
    QStringRef number, rest;
    if (!splitLensKey(key, &number, &rest))
        return false;
    const QStringRef bare = withoutLaserPrefix(rest);
    const bool x = bare == QLatin1String(PreviewRedOffsetX) || bare == QLatin1String(LensOffsetX);
    const bool y = bare == QLatin1String(PreviewRedOffsetY) || bare == QLatin1String(LensOffsetY);
    if (!x && !y)
        return false;
    const QString prefix = QString::fromLatin1(LensTypePrefix).arg(number);
    *sizeKey = prefix + QLatin1String(LensSize);
    *scaleKey = prefix + QLatin1String(x ? LensScaleX : LensScaleY);
    return true;
}

Limit lensOffsetLimit(double lensSizeMm, double scale)
{
    double limit = kOffsetCapMm;
    if (lensSizeMm > 0 && scale > 0) {
        const double unitsPerMm = scale * double(VirtualField::kSpan) / lensSizeMm;
        limit = qMin(kOffsetCapMm, std::floor(32767.0 / unitsPerMm * 100.0) / 100.0);
    }
    return Limit{-limit, limit, 0};
}

const char* laserSourceName(int laserType)
{
    switch (laserType) {
    case 0: return "CO2";
    case 1:
    case 3: return "IPG";
    case 2: return "UV";
    case 4: return "YAG";
    case 5: return "Blue";
    default: return nullptr;
    }
}

Checked checkedNumber(const QString& key, const QVariant& value)
{
    return checkedNumber(key, value, limitOf(key));
}

Checked checkedNumber(const QString& key, const QVariant& value, const Limit* limit)
{
    bool ok = false;
    double v = 0;
    switch (value.userType()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed();
        v = text.toDouble(&ok);
        // A switch written as a boolean.
        if (!ok && limit && limit->flag) {
            const bool on = text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            ok = on || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
            v = on ? 1 : 0;
        }
        break;
    }
    case QMetaType::UnknownType:
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        break;
    default:
        v = value.toDouble(&ok);
        break;
    }
    const double replacement = limit ? limit->replacement : 0;
    const QString shown = value.userType() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                                     : value.toString();
    Checked out;
    if (!ok || !std::isfinite(v)) {
        out.value = replacement;
        out.fault = limitTr("%1 = %2 不是数值，已改用 %3").arg(key, shown, limitNumber(replacement));
        return out;
    }
    if (limit && (v < limit->min || v > limit->max)) {
        out.value = replacement;
        out.fault = limitTr("%1 = %2 超出范围（%3 至 %4），已改用 %5")
                        .arg(key, shown, limitNumber(limit->min), limitNumber(limit->max), limitNumber(replacement));
        return out;
    }
    out.value = v;
    return out;
}

} // namespace SettingsTable
