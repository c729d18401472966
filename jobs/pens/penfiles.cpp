#include "jobs/pens/penfiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

#include "app/services/appproperties.h"
#include "app/services/atomicfile.h"
#include "app/services/devicetype.h"
#include "app/services/lasertype.h"
#include "app/services/parammanage.h"
#include "app/services/regularfile.h"
#include "app/services/settingkeys.h"
#include "app/services/settingsfilecheck.h"
#include "jobs/pens/grblpreview.h"
#include "jobs/pens/penlimits.h"
#include "jobs/pens/penparamkeys.h"

namespace {

constexpr char PenGroup[] = "PARAM";

int intSetting(const char* key)
{
    return ParamManage::getParamManage()->readParam(QString::fromLatin1(key)).toInt();
}

// Written beside path and renamed over it only once complete, so a failed
// write never leaves a half-written pen file.
template <typename Fill>
bool writeAtomically(const QString& path, bool keepOld, Fill fill)
{
    return AtomicFile::writeSettings(path, keepOld, [&](QSettings& settings) {
        settings.beginGroup(QString::fromLatin1(PenGroup));
        fill(settings);
        settings.endGroup();
    });
}

// A single-precision real as text the settings class reads back as a number.
QString floatText(const QVariant& v)
{
    return QString::number(double(v.toFloat()), 'g', 9);
}

} // namespace

const QStringList& PenFiles::penKeys()
{
    static const QStringList keys{"power",       "freq",          "markSpeed",   "maxMarkSpeed", "pulseWidth",
                                  "jumpSpeed",   "laserOnDelay",  "laserOffDelay", "jumpDelay",  "polygonDelay",
                                  "markEndDelay", "markCount",    "markPoint"};
    return keys;
}

PenFiles::PenMap PenFiles::defaults()
{
    static const float values[13] = {100, 80, 1500, 6000, 10, 4000, 200, 350, 500, 100, 0, 1, 2};
    PenMap map;
    for (int i = 0; i < 13; ++i)
        map.insert(penKeys().at(i), values[i]);
    return map;
}

QString PenFiles::laserPrefix(int laserType)
{
    return LaserType::keyPrefix(laserType);
}

QString PenFiles::getLensStrByType()
{
    return laserPrefix(intSetting(SettingKeys::LaserType));
}

QString PenFiles::getParamPathByType(bool grbl)
{
    if (grbl && intSetting(SettingKeys::DefaultDevType) == DevType::Gcode)
        return QStringLiteral("markParam/param/grbl/default");
    switch (intSetting(SettingKeys::LaserType)) {
    case LaserType::CO2: return QStringLiteral("markParam/param/co2/default");
    case LaserType::Fiber:
    case LaserType::FiberMopa: return QStringLiteral("markParam/param/fiber/default");
    case LaserType::UV: return QStringLiteral("markParam/param/uv/default");
    case LaserType::BlueDiode: return QStringLiteral("markParam/param/blue/default");
    default: return QString();
    }
}

QString PenFiles::absolutePath(const QString& relative)
{
    if (relative.isEmpty() || QFileInfo(relative).isAbsolute())
        return relative;
    const QString base = QCoreApplication::instance()
                             ? QCoreApplication::instance()->property(AppProperty::ClientParamPath).toString()
                             : QString();
    return base.isEmpty() ? relative : base + relative;
}

QVariant PenFiles::readValue(const QString& path, const QString& key, const QVariant& defaultValue, QString* refusal)
{
    // Only a regular file is opened: a pipe would hold the caller (the
    // window's thread at a job's start) until a writer came.
    const RegularFile::Check file = RegularFile::check(path);
    if (file.missing())
        return defaultValue;
    if (!file.regular()) {
        const QString text = PenLimits::tr("参数文件 %1 未被读取（%2），使用默认参数。")
                                 .arg(QDir::toNativeSeparators(path), file.reason());
        if (refusal)
            *refusal = text;
        else
            qWarning().noquote() << text;
        return defaultValue;
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.beginGroup(QString::fromLatin1(PenGroup));
    return settings.value(key, defaultValue);
}

QString PenFiles::unreadable(const QString& path)
{
    const RegularFile::Check file = RegularFile::check(path);
    if (file.missing())
        return QString();
    QString why;
    if (!file.regular()) {
        why = file.reason();
    } else {
        // Contents are the reader's to judge: only what keeps it from
        // reading the file at all counts here.
        const SettingsFileCheck::Unreadable found
            = SettingsFileCheck::inspectFile(path, SettingsFileCheck::kMaxParamFileBytes);
        if (found.kind == SettingsFileCheck::Unreadable::NotRegularFile
            || found.kind == SettingsFileCheck::Unreadable::CannotOpen
            || found.kind == SettingsFileCheck::Unreadable::TooLarge)
            why = found.text();
    }
    return why.isEmpty() ? QString()
                         : PenLimits::tr("参数文件 %1 无法读取（%2）").arg(QDir::toNativeSeparators(path), why);
}

PenFiles::PenMap PenFiles::readPen(const QString& path, QString* refusal)
{
    PenMap pen = defaults();
    // A loop of links is told like a folder, not taken for no file.
    if (RegularFile::check(path).missing())
        return pen;
    // A file that is there but holds no pen (empty, a binary, another kind
    // of file) is not taken silently for one whose keys are all absent.
    const auto notRead = [&](const QString& why) {
        const QString text
            = PenLimits::tr("参数文件 %1 未被读取（%2），使用默认参数。").arg(QDir::toNativeSeparators(path), why);
        qWarning().noquote() << text;
        if (refusal)
            *refusal = text;
        return pen;
    };
    if (QFileInfo(path).isFile() && QFileInfo(path).size() == 0)
        return notRead(PenLimits::tr("文件为空"));
    const SettingsFileCheck::Unreadable unreadable
        = SettingsFileCheck::inspectFile(path, SettingsFileCheck::kMaxParamFileBytes);
    if (!unreadable.readable())
        return notRead(unreadable.text());
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.beginGroup(QString::fromLatin1(PenGroup));
    const QStringList present = settings.childKeys();
    const auto holds = [&present](const QStringList& keys) {
        return std::any_of(keys.cbegin(), keys.cend(), [&present](const QString& key) { return present.contains(key); });
    };
    // The G-code device's file may hold its preview values alone.
    if (settings.status() != QSettings::NoError || !(holds(penKeys()) || holds(GrblPreview::previewKeys())))
        return notRead(PenLimits::tr("没有 [%1] 组的笔参数").arg(QLatin1String(PenGroup)));
    const int laserType = PenLimits::currentLaserType();
    QStringList refused;
    for (const QString& key : penKeys()) {
        if (!present.contains(key))
            continue;
        const QVariant value = settings.value(key);
        const QString why = PenLimits::check(key, value, laserType);
        if (!why.isEmpty()) {
            refused << PenLimits::tr("%1，已改用默认值 %2").arg(why, pen.value(key).toString());
            continue;
        }
        double number = 0;
        PenLimits::numberOf(value, number);
        pen.insert(key, float(number));
    }
    // The G-code file's preview values, on the field the store names now;
    // in that file the jump speed is the preview's too, bound by that field.
    const int lensMm = GrblPreview::lensMmFromSettings();
    QStringList previewChecked = GrblPreview::previewKeys();
    if (QFileInfo(path) == QFileInfo(GrblPreview::penFilePath()))
        previewChecked << QLatin1String(PenKey::JumpSpeed);
    for (const QString& key : qAsConst(previewChecked)) {
        // A pen key refused above is told once.
        if (!present.contains(key) || !PenLimits::check(key, settings.value(key), laserType).isEmpty())
            continue;
        const QString why = GrblPreview::fault(key, settings.value(key), lensMm);
        if (!why.isEmpty())
            refused << why;
    }
    if (!refused.isEmpty()) {
        const QString text = PenLimits::tr("参数文件 %1 中的数值超出范围，未使用:").arg(QDir::toNativeSeparators(path))
                             + QLatin1Char('\n') + refused.join(QLatin1Char('\n'));
        qWarning().noquote() << text;
        if (refusal)
            *refusal = text;
    }
    return pen;
}

bool PenFiles::writePen(const QString& path, const PenMap& pen)
{
    return writeAtomically(path, false, [&](QSettings& s) {
        for (const QString& key : penKeys())
            s.setValue(key, floatText(pen.value(key, 0.0f)));
    });
}

bool PenFiles::updateValues(const QString& path, const PenMap& values)
{
    return writeAtomically(path, true, [&](QSettings& s) {
        for (auto it = values.begin(); it != values.end(); ++it)
            s.setValue(it.key(), it.value());
    });
}
