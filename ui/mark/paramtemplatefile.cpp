#include "paramtemplatefile.h"

#include <QDir>
#include <QFileInfo>
#include <QDebug>
#include <QFile>
#include <QSettings>
#include <QTemporaryFile>


#include "app/services/atomicfile.h"
#include "app/services/regularfile.h"
#include "app/services/settingsfilecheck.h"
#include "jobs/pens/penfiles.h"
#include "jobs/pens/penlimits.h"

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

QMap<QString, double> read(const QString& path, const QMap<QString, double>& defaults, QString* refusal)
{
    QMap<QString, double> out = defaults;
    if (refusal)
        refusal->clear();
    // Only a regular file is opened: a pipe would hold the window until a
    // writer came. Anything else there gives the defaults, told.
    const RegularFile::Check file = RegularFile::check(path);
    if (file.missing())
        return out;
    if (!file.regular()) {
        const QString text = PenLimits::tr("参数文件 %1 未被读取（%2），使用默认参数。")
                                 .arg(QDir::toNativeSeparators(path), file.reason());
        qWarning().noquote() << text;
        if (refusal)
            *refusal = text;
        return out;
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.beginGroup(QLatin1String(kGroup));
    const int laserType = PenLimits::currentLaserType();
    QStringList refused;
    for (auto it = out.begin(); it != out.end(); ++it) {
        if (!settings.contains(it.key()))
            continue;
        const QVariant value = settings.value(it.key());
        if (refusal) {
            const QString why = PenLimits::check(it.key(), value, laserType);
            if (!why.isEmpty()) {
                refused << why;
                continue;
            }
        }
        double number = 0;
        if (refusal)
            PenLimits::numberOf(value, number); // checked above
        else
            number = value.toFloat();           // the dialog's editors clamp what they show
        it.value() = double(float(number));
    }
    if (refusal && !refused.isEmpty()) {
        *refusal = PenLimits::tr("参数文件 %1 中的数值超出范围，未使用:").arg(QDir::toNativeSeparators(path))
                   + QLatin1Char('\n') + refused.join(QLatin1Char('\n'));
        qWarning().noquote() << *refusal;
    }
    return out;
}

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// One line as the INI reader delimits it: from the first character that is
// not white space up to a line break outside quotes or a ";" that does not
// start the line; a backslash escapes the character after it (a line break
// too). A ";" at the start makes the line a comment, which is skipped.
// Returns false at the end of the data.
bool nextIniLine(const QByteArray& data, int& pos, int& lineStart, int& lineLen, int& equalsPos)
{
    const int n = data.size();
    bool inQuotes = false;
    equalsPos = -1;
    lineStart = pos;
    while (lineStart < n && isSpace(data.at(lineStart)))
        ++lineStart;
    int i = lineStart;
    while (i < n) {
        const char ch = data.at(i++);
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < n) {
                const char next = data.at(i++);
                if (i < n) {
                    const char after = data.at(i);
                    if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == ';') {
            if (i == lineStart + 1) {
                while (i < n && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < n && isSpace(data.at(i)))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    lineLen = i - lineStart;
    return lineLen > 0;
}

// The length of a line break at pos (\n, \r, \r\n or \n\r), 0 when none.
int breakLength(const QByteArray& data, int pos)
{
    if (pos >= data.size() || (data.at(pos) != '\n' && data.at(pos) != '\r'))
        return 0;
    if (pos + 1 < data.size()) {
        const char a = data.at(pos), b = data.at(pos + 1);
        if ((a == '\n' && b == '\r') || (a == '\r' && b == '\n'))
            return 2;
    }
    return 1;
}

// Every key and value the settings reader finds in the bytes.
bool parse(const QByteArray& bytes, QMap<QString, QVariant>& out, QSettings::Status& status)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/paramtemplate-XXXXXX"));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    file.close();
    QSettings settings(file.fileName(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    for (const QString& key : settings.allKeys())
        out.insert(key, settings.value(key));
    status = settings.status();
    return true;
}

} // namespace

bool rewrite(const QByteArray& old, const Values& values, QByteArray& out)
{
    out.clear();
    QByteArray lines;
    QList<QByteArray> written;
    for (const auto& kv : values) {
        lines += (kv.first + QLatin1Char('=') + numberText(kv.second) + QLatin1Char('\n')).toUtf8();
        written << kv.first.toUtf8();
    }
    const QByteArray header = QByteArrayLiteral("[") + kGroup + QByteArrayLiteral("]\n");
    if (old.isEmpty()) {
        out = header + lines;
        return true;
    }
    if (!SettingsFileCheck::checkBytes(old).ok || old.size() > SettingsFileCheck::kMaxParamFileBytes)
        return false;

    // The earlier bytes with the lines of the keys being written cut out of
    // the group, and the new lines put right after its first header; all
    // else is copied unchanged.
    QByteArray result;
    result.reserve(old.size() + lines.size() + header.size() + 1);
    int copied = 0;
    bool inGroup = false;
    bool placed = false;
    int pos = 0, lineStart = 0, lineLen = 0, equalsPos = -1;
    while (nextIniLine(old, pos, lineStart, lineLen, equalsPos)) {
        if (old.at(lineStart) == '[') {
            const int close = old.indexOf(']', lineStart);
            const int nameEnd = close == -1 || close >= lineStart + lineLen ? lineStart + lineLen : close;
            inGroup = old.mid(lineStart + 1, nameEnd - lineStart - 1).trimmed() == kGroup;
            if (inGroup && !placed) {
                // After the header's whole line (a comment may follow it).
                int end = pos;
                while (end < old.size() && old.at(end) != '\n' && old.at(end) != '\r')
                    ++end;
                const int br = breakLength(old, end);
                result += old.mid(copied, end + br - copied);
                if (br == 0)
                    result += '\n';
                result += lines;
                copied = end + br;
                pos = qMax(pos, copied);
                placed = true;
            }
            continue;
        }
        if (!inGroup || equalsPos < 0)
            continue;
        const QByteArray key = old.mid(lineStart, equalsPos - lineStart).trimmed();
        if (!written.contains(key))
            continue;
        result += old.mid(copied, lineStart - copied);
        copied = lineStart + lineLen + breakLength(old, lineStart + lineLen);
        pos = qMax(pos, copied);
    }
    result += old.mid(copied);
    if (!placed) {
        const char last = result.isEmpty() ? '\n' : result.at(result.size() - 1);
        if (last != '\n' && last != '\r')
            result += '\n';
        result += header + lines;
    }

    // Read back as the program reads it: every other key with its value as
    // before, the written keys with theirs, and nothing else.
    QMap<QString, QVariant> before, after;
    QSettings::Status statusBefore = QSettings::NoError, statusAfter = QSettings::NoError;
    if (!parse(old, before, statusBefore) || !parse(result, after, statusAfter))
        return false;
    if (statusAfter != QSettings::NoError && statusBefore == QSettings::NoError)
        return false;
    for (const auto& kv : values) {
        const QString full = QLatin1String(kGroup) + QLatin1Char('/') + kv.first;
        if (after.take(full).toString() != numberText(kv.second))
            return false;
        before.remove(full);
    }
    if (before != after)
        return false;
    out = result;
    return true;
}

bool write(const QString& path, const Values& values)
{
    if (path.isEmpty())
        return false;
    QByteArray old;
    if (QFileInfo(path).isFile()) {
        const OpResult readable = SettingsFileCheck::checkFile(path, SettingsFileCheck::kMaxParamFileBytes);
        QFile file(path);
        if (!readable.ok || !file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "template not rewritten:" << path << readable.reason;
            return false;
        }
        old = file.readAll();
    }
    QByteArray content;
    if (!rewrite(old, values, content)) {
        // Keys or values the rewrite cannot keep as they are: the file stays.
        qWarning().noquote() << "template not rewritten, its layout would change other keys:" << path;
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // On the disk, file and folder, once this returns true.
    return AtomicFile::write(path, content);
}

} // namespace ParamTemplateFile
