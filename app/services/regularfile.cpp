#include "app/services/regularfile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString missing()
{
    return QCoreApplication::translate("RegularFile", "文件不存在");
}

QString unopenable()
{
    return QCoreApplication::translate("RegularFile", "无法打开文件");
}

QString notRegular()
{
    return QCoreApplication::translate("RegularFile", "不是普通文件");
}

} // namespace

QString RegularFile::problem(const QString& path)
{
    return problem(QFile::encodeName(path).toStdString());
}

QString RegularFile::problem(const std::string& nativeName)
{
    if (nativeName.empty())
        return missing();
    struct stat st {};
    if (::stat(nativeName.c_str(), &st) != 0)
        return errno == EACCES ? unopenable() : missing();
    if (!S_ISREG(st.st_mode))
        return notRegular();
    // Swapped for a pipe since the question above, the name still opens at
    // once without waiting for a writer; what was opened is asked again.
    const int fd = ::open(nativeName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? missing() : unopenable();
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular ? QString() : notRegular();
}
