/*
 * Decides whether a name can be opened as a regular file, so that callers do not hang on a pipe or
 * read from a device. check sorts a name into regular, missing or refused, and reason puts the
 * result into words. problem and refusal return text that is empty for a good file, the latter
 * with the path in front, while orNothing filters a path on its way to a reader.
 */
#include "app/services/regularfile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Check = RegularFile::Check;

Check missing()
{
    return Check();
}

Check systemRefusal(int error)
{
    Check c;
    // ENOTDIR arises when a part of the path before the last is a file, as in "a.txt/b"; nothing
    // can exist there, so it counts as missing too.
    if (error == ENOENT || error == ENOTDIR)
        return c;
    c.state = RegularFile::State::Refused;
    c.systemError = error;
    return c;
}

// Called only once the mode is known not to be regular. A type not listed here keeps the default
// kind and gets the general wording.
Check notRegular(mode_t mode)
{
    Check c;
    c.state = RegularFile::State::Refused;
    if (S_ISDIR(mode))
        c.kind = Check::Folder;
    else if (S_ISFIFO(mode))
        c.kind = Check::Pipe;
    else if (S_ISCHR(mode) || S_ISBLK(mode))
        c.kind = Check::Device;
    else if (S_ISSOCK(mode))
        c.kind = Check::Socket;
    return c;
}

} // namespace

QString RegularFile::Check::reason() const
{
    if (state == State::Regular)
        return QString();
    if (state == State::Missing)
        return QCoreApplication::translate("RegularFile", "文件不存在");
    // The system's words (a loop of links, no permission, a name too long),
    // as the C library gives them in the user's locale.
    if (systemError != 0)
        return QCoreApplication::translate("RegularFile", "无法打开文件：%1")
            .arg(QString::fromLocal8Bit(std::strerror(systemError)));
    switch (kind) {
    case Folder: return QCoreApplication::translate("RegularFile", "不是普通文件（是文件夹）");
    case Pipe: return QCoreApplication::translate("RegularFile", "不是普通文件（是命名管道）");
    case Device: return QCoreApplication::translate("RegularFile", "不是普通文件（是设备）");
    case Socket: return QCoreApplication::translate("RegularFile", "不是普通文件（是套接字）");
    case Other: break;
    }
    return QCoreApplication::translate("RegularFile", "不是普通文件");
}

RegularFile::Check RegularFile::check(const QString& path)
{
    // A resource compiled into the program (":/..."), as Qt's file classes
    // name it: never a pipe or a device.
    if (path.startsWith(QLatin1Char(':'))) {
        const QFileInfo resource(path);
        Check c;
        if (resource.isFile())
            c.state = State::Regular;
        else if (resource.exists())
            c = notRegular(S_IFDIR);
        return c;
    }
    return check(QFile::encodeName(path).toStdString());
}

RegularFile::Check RegularFile::check(const std::string& nativeName)
{
    if (nativeName.empty())
        return missing();
    struct stat st {};
    // stat follows links: a link to a regular file passes, and one whose target is gone counts as
    // missing.
    if (::stat(nativeName.c_str(), &st) != 0)
        return systemRefusal(errno);
    if (!S_ISREG(st.st_mode))
        return notRegular(st.st_mode);
    // Swapped for a pipe since the question above, the name still opens at
    // once without waiting for a writer; what was opened is asked again.
    const int fd = ::open(nativeName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The open also finds what stat does not, such as a file without read permission.
    if (fd < 0)
        return systemRefusal(errno);
    const bool asked = ::fstat(fd, &st) == 0;
    ::close(fd);
    // If fstat itself fails, the answer of the first stat stands.
    if (asked && !S_ISREG(st.st_mode))
        return notRegular(st.st_mode);
    Check c;
    c.state = State::Regular;
    return c;
}

QString RegularFile::problem(const QString& path)
{
    return check(path).reason();
}

QString RegularFile::problem(const std::string& nativeName)
{
    return check(nativeName).reason();
}

// A missing file is a refusal here, unlike in orNothing.
QString RegularFile::refusal(const QString& path)
{
    const Check c = check(path);
    return c.regular() ? QString() : naming(path, c.reason());
}

QString RegularFile::naming(const QString& path, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

QString RegularFile::orNothing(const QString& path)
{
    const Check c = check(path);
    // A missing file keeps its path, as a settings file may simply not exist yet; only a refused
    // one is logged and swapped for an empty name.
    if (c.regular() || c.missing())
        return path;
    qWarning().noquote() << "not read:" << naming(path, c.reason());
    return QString();
}
