#include "paramtemplatefile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <unistd.h>

#include "app/services/atomicfile.h"
#include "jobs/penfiles.h"

namespace ParamTemplateFile {

namespace {

constexpr char kGroup[] = "PARAM";

QString numberText(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

const QStringList& keys()
{
    static const QStringList k{"power",         "freq",      "markSpeed",    "pulseWidth",   "jumpSpeed", "laserOnDelay",
                               "laserOffDelay", "jumpDelay", "polygonDelay", "markEndDelay", "markCount", "markPoint"};
    return k;
}

QString folderPath(const QString& laserFolder)
{
    return PenFiles::absolutePath(QStringLiteral("markParam/param/") + laserFolder);
}

bool isValidName(const QString& name)
{
    if (name.isEmpty() || name.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
        return false;
    if (name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString pathOf(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || name.isEmpty())
        return QString();
    const QString dir = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(dir + QLatin1Char('/') + name);
    // Only a plain file name directly in the folder.
    if (QFileInfo(path).absolutePath() != dir || QFileInfo(path).fileName() != name)
        return QString();
    return path;
}

QMap<QString, double> read(const QString& path, const QMap<QString, double>& defaults)
{
    QMap<QString, double> out = defaults;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return out;
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.beginGroup(QLatin1String(kGroup));
    for (auto it = out.begin(); it != out.end(); ++it) {
        if (settings.contains(it.key()))
            it.value() = double(settings.value(it.key()).toFloat());
    }
    return out;
}

bool write(const QString& path, const Values& values)
{
    if (path.isEmpty())
        return false;
    // The settings class would sort the keys; the file is written by hand
    // so that they stand in the documented order.
    QStringList written;
    QString text = QStringLiteral("[%1]\n").arg(QLatin1String(kGroup));
    for (const auto& kv : values) {
        text += kv.first + QLatin1Char('=') + numberText(kv.second) + QLatin1Char('\n');
        written.append(kv.first);
    }
    QString others;
    if (QFileInfo(path).isFile()) {
        QSettings old(path, QSettings::IniFormat);
        old.setIniCodec("UTF-8");
        for (const QString& group : old.childGroups()) {
            old.beginGroup(group);
            QString lines;
            for (const QString& key : old.childKeys()) {
                if (group == QLatin1String(kGroup) && written.contains(key))
                    continue;
                lines += key + QLatin1Char('=') + old.value(key).toString() + QLatin1Char('\n');
            }
            old.endGroup();
            if (group == QLatin1String(kGroup))
                text += lines;
            else if (!lines.isEmpty())
                others += QStringLiteral("\n[%1]\n").arg(group) + lines;
        }
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const bool ok = AtomicFile::write(path, (text + others).toUtf8());
    ::sync();
    return ok;
}

} // namespace ParamTemplateFile
