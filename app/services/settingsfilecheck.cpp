/*
 * Decides whether a settings file is text this program can read, and moves it out of the way if
 * not. inspectFile() goes from the cheapest question to the dearest (kind of file, size, then
 * content through inspectBytes()) and stops at the first refusal. setAsideIfUnreadable() acts on
 * that answer by renaming the file, logs the outcome and leaves it in one process-wide notice,
 * which takeNotice() hands out once. Reasons travel as facts and become words only in text() and
 * message().
 */
#include "app/services/settingsfilecheck.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <cstring>
#include <utility>

namespace {

SettingsFileCheck::SetAside& notice()
{
    static SettingsFileCheck::SetAside last;
    return last;
}

SettingsFileCheck::Unreadable unreadable(SettingsFileCheck::Unreadable::Kind kind)
{
    SettingsFileCheck::Unreadable out;
    out.kind = kind;
    return out;
}

// The words are made here, so unlike an Unreadable the result stays in the language installed at
// this moment.
OpResult asResult(const SettingsFileCheck::Unreadable& why)
{
    return why.readable() ? OpResult::success() : OpResult::failure(why.text());
}

} // namespace

QString SettingsFileCheck::Unreadable::text() const
{
    switch (kind) {
    case None: return QString();
    case ZeroBytes: return SettingsFileCheck::tr("文件含有 NUL (0x00) 字节（不是 UTF-8 文本，例如 UTF-16）");
    case NotUtf8: return SettingsFileCheck::tr("文件不是 UTF-8 文本");
    // reason() is empty for a regular file, so general words stand in and the user is not shown a
    // blank reason.
    case NotRegularFile: return file.regular() ? SettingsFileCheck::tr("不是普通文件") : file.reason();
    case TooLarge: return SettingsFileCheck::tr("文件过大：%1 字节，最多 %2 字节").arg(sizeBytes).arg(maxBytes);
    case CannotOpen: return SettingsFileCheck::tr("无法读取：%1").arg(systemError);
    }
    return QString();
}

SettingsFileCheck::Unreadable SettingsFileCheck::inspectBytes(const QByteArray& bytes)
{
    // Asked first because NUL is valid UTF-8 and the decoder would let it pass: "a" in UTF-16 is
    // the bytes 61 00.
    if (bytes.contains('\0'))
        return unreadable(Unreadable::ZeroBytes);
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    // The decoded text is not needed, only the state. remainingChars catches a sequence cut off at
    // the end, such as a last byte C3 with nothing after it. Empty input passes.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return unreadable(Unreadable::NotUtf8);
    return Unreadable();
}

SettingsFileCheck::Unreadable SettingsFileCheck::inspectFile(const QString& path, qint64 maxBytes)
{
    // Asked without opening anything but a regular file: a pipe would hold
    // the caller until a writer came. A loop of links is refused, not
    // taken for a file yet to be written.
    const RegularFile::Check check = RegularFile::check(path);
    if (check.missing())
        return Unreadable();
    // Comes before the regular() test, which such a file fails as well: the system's own words say
    // more than "not a regular file".
    if (check.systemError != 0) {
        Unreadable out = unreadable(Unreadable::CannotOpen);
        out.systemError = QString::fromLocal8Bit(std::strerror(check.systemError));
        return out;
    }
    if (!check.regular()) {
        Unreadable out = unreadable(Unreadable::NotRegularFile);
        out.file = check;
        return out;
    }
    const QFileInfo info(path);
    // A file of exactly maxBytes passes: with a limit of 1048576, only 1048577 bytes and up are
    // refused.
    if (info.size() > maxBytes) {
        Unreadable out = unreadable(Unreadable::TooLarge);
        out.sizeBytes = info.size();
        out.maxBytes = maxBytes;
        return out;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Unreadable out = unreadable(Unreadable::CannotOpen);
        out.systemError = file.errorString();
        return out;
    }
    // The read is bounded as well, so a file that has grown since its size was taken cannot fill
    // the memory.
    return inspectBytes(file.read(maxBytes + 1));
}

OpResult SettingsFileCheck::checkBytes(const QByteArray& bytes)
{
    return asResult(inspectBytes(bytes));
}

OpResult SettingsFileCheck::checkFile(const QString& path, qint64 maxBytes)
{
    return asResult(inspectFile(path, maxBytes));
}

QString SettingsFileCheck::SetAside::message() const
{
    QStringList parts;
    if (!reason.readable()) {
        if (setAside)
            parts << SettingsFileCheck::tr("设置文件 %1 无法读取（%2），已原样保留为 %3，本次使用默认设置。")
                         .arg(QDir::toNativeSeparators(path), reason.text(), QDir::toNativeSeparators(newPath));
        else
            // Not even renamed: a folder that refuses the rename refuses the
            // settings writes' replacement of the file as well.
            parts << SettingsFileCheck::tr("设置文件 %1 无法读取（%2），且无法改名保留；本次使用默认设置。")
                         .arg(QDir::toNativeSeparators(path), reason.text());
    }
    if (notWritable)
        parts << SettingsFileCheck::tr("设置文件 %1 无法写入：本次运行中的设置更改在关闭程序后不会保留。")
                     .arg(QDir::toNativeSeparators(notWritablePath));
    if (!valuesReplaced.isEmpty())
        parts << SettingsFileCheck::tr("设置文件中的以下数值不可用，本次运行改用默认值（文件未改动）:") + QLatin1Char('\n')
                     + valuesReplaced.join(QLatin1Char('\n'));
    // Up to three paragraphs, parted by a blank line; with no parts the result is empty.
    return parts.join(QStringLiteral("\n\n"));
}

SettingsFileCheck::SetAside SettingsFileCheck::setAsideIfUnreadable(const QString& path, qint64 maxBytes)
{
    SetAside out;
    out.path = path;
    out.reason = inspectFile(path, maxBytes);
    // A readable or missing file leaves the notice as it was.
    if (out.reason.readable())
        return out;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".unreadable-") + stamp;
    // Two files set aside within one second would share a name, and QFile::rename does not
    // overwrite. The second gets "-2" after the stamp, the third "-3".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".unreadable-") + stamp + QStringLiteral("-%1").arg(n);
    out.setAside = QFile::rename(path, target);
    if (out.setAside)
        out.newPath = target;
    // Without noquote() the text would be put in quotes and the backslashes of a Windows path
    // doubled.
    qWarning().noquote() << out.message();
    notice() = out;
    return out;
}

SettingsFileCheck::SetAside SettingsFileCheck::takeNotice()
{
    SetAside last;
    // The swap leaves an empty notice behind, so a second call has nothing to tell.
    std::swap(last, notice());
    return last;
}
