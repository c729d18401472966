#include "app/services/atomicfile.h"

#include "app/services/regularfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSettings>
#include <QStorageInfo>
#include <QStringList>
#include <QSysInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// What a file system without room may still show free: less than a block.
constexpr qint64 kNoRoomBytes = 4096;

bool failWith(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

// Why a write to path stopped, in the system's words. A write the disk
// takes only in part leaves no error of its own behind (Qt does not ask
// again for the rest), and the settings class keeps its reason to itself:
// a disk without room is then told by its free space. Read while the
// partial file is still there.
QString writeError(const QString& path, const QFileDevice* file, const QString& fallback)
{
    if (file && file->error() == QFileDevice::ResourceError)
        return file->errorString();
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    if (disk.isValid() && disk.isReady() && disk.bytesAvailable() < kNoRoomBytes)
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    if (file && file->error() != QFileDevice::NoError)
        return file->errorString();
    return fallback;
}

// Every key of `written` is in `read` with an equal value, and no other.
bool sameSettings(const QSettings& written, const QSettings& read)
{
    QStringList a = written.allKeys();
    QStringList b = read.allKeys();
    a.sort();
    b.sort();
    if (a != b)
        return false;
    for (const QString& key : qAsConst(a)) {
        if (written.value(key) != read.value(key))
            return false;
    }
    return true;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The folder's entries (a rename, a new file) on the disk.
bool flushFolder(const QString& path, QString* reason)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return failWith(reason,
                        QCoreApplication::translate("AtomicFile", "无法将 %1 所在的文件夹写入磁盘：%2").arg(path, systemError()));
    const bool ok = ::fsync(fd) == 0;
    const QString why = ok ? QString() : systemError();
    ::close(fd);
    return ok || failWith(reason, QCoreApplication::translate("AtomicFile", "无法将 %1 所在的文件夹写入磁盘：%2").arg(path, why));
}

// ".beamdesk-<pid>-XXXXXX": this program's temporaries beside a file it
// replaces, named so that a later start can tell its own left-overs (and
// whether their writer still runs) from any other file. The target's name
// is not in it: any name the file system allows (255 bytes) must save.
constexpr char kTempTag[] = ".beamdesk-";
constexpr int kMaxLinkDepth = 40; // the kernel's own limit for one path

QString temporaryTemplate(const QString& folder)
{
    return folder + QLatin1Char('/') + QLatin1String(kTempTag) + QString::number(QCoreApplication::applicationPid())
           + QStringLiteral("-XXXXXX");
}

// The template with its six closing X made letters.
QString candidateName(const QString& templ)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QString candidate = templ;
    for (int i = candidate.size() - 6; i < candidate.size(); ++i)
        candidate[i] = QLatin1Char(letters[QRandomGenerator::global()->bounded(52)]);
    return candidate;
}

// A new name from the template, made and opened here with 0666 so that the
// umask decides a new file's mode as for any other file.
int createTemporary(const QString& templ, QString* name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = candidateName(templ);
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            *name = candidate;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

bool& unnamedAllowed()
{
    static bool allowed = true;
    return allowed;
}

std::function<void(AtomicFile::Step)>& stepHook()
{
    static std::function<void(AtomicFile::Step)> hook;
    return hook;
}

void reached(AtomicFile::Step step)
{
    if (stepHook())
        stepHook()(step);
}

// A file in folder that has no name (O_TMPFILE) and so cannot outlive a
// killed writer; it is named only once complete, through /proc/self/fd
// (a process may link a file it holds open). -1 with errno; a system or
// file system without such files says EOPNOTSUPP (EISDIR from a kernel
// that does not know the flag).
int createUnnamed(const QString& folder)
{
#ifdef O_TMPFILE
    if (unnamedAllowed() && ::access("/proc/self/fd", X_OK) == 0)
        return ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#endif
    errno = EOPNOTSUPP;
    return -1;
}

bool noUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

// The unnamed file fd under a new name from the template.
bool nameUnnamed(int fd, const QString& templ, QString* name)
{
    const QByteArray proc = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = candidateName(templ);
        if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, QFile::encodeName(candidate).constData(),
                     AT_SYMLINK_FOLLOW)
            == 0) {
            *name = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

// A process of that id runs here (one of ours or not: it is left alone).
bool processRuns(qint64 pid)
{
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// A lock file (the settings class's) whose holder is gone.
bool staleLock(const QString& lockPath)
{
    qint64 pid = 0;
    QString host;
    QString app;
    QLockFile lock(lockPath);
    if (!lock.getLockInfo(&pid, &host, &app))
        return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return false;
    // The settings class names the writer by its executable.
    const bool ours = app == QCoreApplication::applicationName()
                      || app == QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return ours && !processRuns(pid);
}

// Ours: the tag, the writer's id, six letters and whatever the settings
// class adds (".lock", its own temporary); earlier builds put the target's
// name in front.
const QRegularExpression& temporaryName()
{
    static const QRegularExpression ours(QStringLiteral("^(.*)\\.beamdesk-(\\d+)-[A-Za-z]{6}(\\..*)?$"));
    return ours;
}

// This program's temporaries in folder whose writer is gone; with keepOwn
// this process's stay too (another of its writes may be under way). Read
// straight from the folder: a document folder may hold thousands of files.
QStringList removeDeadTemporaries(const QString& folder, bool keepOwn)
{
    QStringList removed;
    const QByteArray dirName = QFile::encodeName(folder);
    DIR* dir = ::opendir(dirName.constData());
    if (!dir)
        return removed;
    const int dirFd = ::dirfd(dir);
    const qint64 self = QCoreApplication::applicationPid();
    while (const dirent* entry = ::readdir(dir)) {
        if (!std::strstr(entry->d_name, kTempTag))
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        const QRegularExpressionMatch m = temporaryName().match(name);
        if (!m.hasMatch())
            continue;
        const qint64 pid = m.captured(2).toLongLong();
        if ((keepOwn && pid == self) || processRuns(pid))
            continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0)
            removed << folder + QLatin1Char('/') + name;
    }
    ::closedir(dir);
    return removed;
}

// The reason when no file can be made in the folder a write goes to: that
// folder named, since through a link it is not the one the user gave.
QString folderRefused(const QString& path, const QString& folder, const QString& why)
{
    return QCoreApplication::translate("AtomicFile", "无法写入 %1：无法在文件夹 %2 中创建文件：%3")
        .arg(path, QDir::toNativeSeparators(folder), why);
}

} // namespace

void AtomicFile::setStepHook(std::function<void(Step)> hook)
{
    stepHook() = std::move(hook);
}

void AtomicFile::setUnnamedTemporaries(bool allowed)
{
    unnamedAllowed() = allowed;
}

QStringList AtomicFile::removeStaleTemporaries(const QString& folder, const QStringList& keptNames)
{
    // Nothing of this run writes yet: a temporary under its id is a
    // dead writer's whose id came round again.
    QStringList removed = removeDeadTemporaries(folder, false);
    QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Earlier builds named a settings file's scratch "<name>.XXXXXX" and the
    // settings class locked it as "<name>.XXXXXX.lock": taken only with a
    // lock this program wrote, whose holder is gone.
    for (const QString& kept : keptNames) {
        const QRegularExpression earlier(QStringLiteral("^%1\\.[A-Za-z]{6}\\.lock$")
                                             .arg(QRegularExpression::escape(kept)));
        for (const QString& name : names) {
            if (!earlier.match(name).hasMatch() || !staleLock(dir.filePath(name)))
                continue;
            const QString scratch = name.left(name.size() - 5);
            for (const QString& gone : {scratch, scratch + QStringLiteral(".check"), name}) {
                if (dir.exists(gone) && dir.remove(gone))
                    removed << dir.filePath(gone);
            }
        }
        const QString ownLock = kept + QStringLiteral(".lock");
        if (dir.exists(ownLock) && staleLock(dir.filePath(ownLock)) && dir.remove(ownLock))
            removed << dir.filePath(ownLock);
    }
    return removed;
}

bool AtomicFile::flushToDisk(const QString& path, QString* reason)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failWith(reason, QCoreApplication::translate("AtomicFile", "无法将 %1 写入磁盘：%2").arg(path, systemError()));
    const bool ok = ::fdatasync(fd) == 0;
    const QString why = ok ? QString() : systemError();
    ::close(fd);
    if (!ok)
        return failWith(reason, QCoreApplication::translate("AtomicFile", "无法将 %1 写入磁盘：%2").arg(path, why));
    return flushFolder(path, reason);
}

QString AtomicFile::targetOf(const QString& path, QString* reason)
{
    if (path.isEmpty()) {
        failWith(reason, QCoreApplication::translate("AtomicFile", "没有文件名"));
        return QString();
    }
    QString current = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
        const QByteArray name = QFile::encodeName(current);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(name.constData(), link.data(), size_t(link.size()));
        if (n < 0) {
            failWith(reason, QCoreApplication::translate("AtomicFile", "无法跟随链接 %1：%2").arg(current, systemError()));
            return QString();
        }
        link.truncate(int(n));
        const QString next = QFile::decodeName(link);
        // A relative link is read from the folder the link is in.
        current = QDir::isAbsolutePath(next) ? next : QFileInfo(current).path() + QLatin1Char('/') + next;
    }
    failWith(reason, QCoreApplication::translate("AtomicFile", "无法跟随链接 %1：%2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(ELOOP))));
    return QString();
}

bool AtomicFile::write(const QString& path, const std::function<bool(QIODevice&)>& produce, QString* reason)
{
    if (path.isEmpty())
        return failWith(reason, QCoreApplication::translate("AtomicFile", "没有文件名"));
    // Through a link the file it names is replaced, the link stays.
    const QString target = targetOf(path, reason);
    if (target.isEmpty())
        return false;
    const QByteArray targetName = QFile::encodeName(target);
    struct stat before {};
    const bool existed = ::stat(targetName.constData(), &before) == 0;
    if (!existed && errno != ENOENT)
        return failWith(reason, QCoreApplication::translate("AtomicFile", "无法写入 %1：%2").arg(path, systemError()));
    if (existed && !S_ISREG(before.st_mode))
        return failWith(reason, QCoreApplication::translate("AtomicFile", "无法写入 %1：不是普通文件").arg(path));
    // A file the user made read-only stays as it is, even in a folder that
    // would let it be replaced.
    if (existed && ::access(targetName.constData(), W_OK) != 0)
        return failWith(reason, QCoreApplication::translate("AtomicFile", "无法写入 %1：%2").arg(path, systemError()));
    const QDateTime timeBefore = existed ? QFileInfo(target).lastModified() : QDateTime();

    const QString folder = QFileInfo(target).path();
    // What a cut-off write left here: a named temporary lives only in the
    // instant between naming and renaming, or for a whole write where the
    // file system has no unnamed files.
    for (const QString& gone : removeDeadTemporaries(folder, true))
        qWarning().noquote() << "removed a temporary file an earlier run left:" << gone;
    const QString templ = temporaryTemplate(folder);
    QString tempName; // empty while the file has no name
    int fd = createUnnamed(folder);
    const bool unnamed = fd >= 0;
    if (!unnamed && !noUnnamedFiles(errno))
        return failWith(reason, folderRefused(path, folder, systemError()));
    if (!unnamed) {
        fd = createTemporary(templ, &tempName);
        if (fd < 0)
            return failWith(reason, folderRefused(path, folder, systemError()));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (!tempName.isEmpty())
            ::unlink(QFile::encodeName(tempName).constData());
        return failWith(reason, QCoreApplication::translate("AtomicFile", "无法写入 %1：%2").arg(path, file.errorString()));
    }
    // A named temporary goes unless it was renamed over the target; an
    // unnamed one goes with its last descriptor.
    bool renamed = false;
    const auto removeTemporary = qScopeGuard([&] {
        file.close();
        if (!renamed && !tempName.isEmpty())
            ::unlink(QFile::encodeName(tempName).constData());
    });
    reached(Step::Opened);
    // The first error the writes met.
    auto cancel = [&](const QString& fallback) {
        return failWith(reason, QCoreApplication::translate("AtomicFile", "无法写入 %1：%2")
                                    .arg(path, writeError(target, &file, fallback)));
    };
    if (!produce(file))
        return cancel(QCoreApplication::translate("AtomicFile", "无法生成文件内容"));
    // A full disk may take a write in part without an error of its own:
    // the rename would then replace the file with a short one.
    const qint64 expected = file.pos();
    if (!file.flush())
        return cancel(QCoreApplication::translate("AtomicFile", "最后的数据未能写入磁盘"));
    if (file.size() != expected)
        return cancel(QCoreApplication::translate("AtomicFile", "%2 字节中只写入了 %1 字节").arg(file.size()).arg(expected));
    reached(Step::Written);
    // An existing file keeps its group (and owner, where this process may
    // give it) and then its mode bits; a new one has what the umask left of
    // 0666 since it was made.
    if (existed) {
        if (::fchown(fd, before.st_uid, before.st_gid) != 0 && ::fchown(fd, uid_t(-1), before.st_gid) != 0)
            qWarning().noquote() << "the group of" << target << "could not be kept:" << systemError();
        if (::fchmod(fd, before.st_mode & 07777) != 0)
            return cancel(systemError());
    }
    if (::fdatasync(fd) != 0)
        return cancel(systemError());
    // A reader that caches by size and time (QSettings) must see the change
    // even when both sizes match and the clock has not moved on.
    if (timeBefore.isValid()) {
        const QDateTime now = QDateTime::currentDateTime();
        file.setFileTime(now > timeBefore ? now : timeBefore.addMSecs(1), QFileDevice::FileModificationTime);
    }
    reached(Step::Synced);
    if (unnamed) {
        if (!nameUnnamed(fd, templ, &tempName))
            return failWith(reason, folderRefused(path, folder, systemError()));
        reached(Step::Named);
    }
    if (::rename(QFile::encodeName(tempName).constData(), targetName.constData()) != 0)
        return cancel(systemError());
    renamed = true;
    reached(Step::Replaced);
    // The rename lives in the folder.
    return flushFolder(target, reason);
}

bool AtomicFile::write(const QString& path, const QByteArray& bytes, QString* reason)
{
    return write(path, [&bytes](QIODevice& device) { return device.write(bytes) == bytes.size(); }, reason);
}

bool AtomicFile::writeSettings(const QString& path, bool keepOld, const std::function<void(QSettings&)>& fill,
                               QString* reason)
{
    if (path.isEmpty())
        return failWith(reason, QCoreApplication::translate("AtomicFile", "没有文件名"));
    // The scratch is made beside the file a link names, where the write goes.
    const QString target = targetOf(path, reason);
    if (target.isEmpty())
        return false;
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath()))
        return failWith(reason, QCoreApplication::translate("AtomicFile", "无法创建 %1 所在的文件夹").arg(path));

    // The settings class writes through a buffer whose failure it does not
    // report either: it writes a scratch copy, which is read back and
    // compared, and only those bytes go to path.
    QTemporaryFile scratch(temporaryTemplate(info.absolutePath()));
    if (!scratch.open())
        return failWith(reason,
                        QCoreApplication::translate("AtomicFile", "无法写入 %1：%2").arg(path, scratch.errorString()));
    QByteArray earlierBytes;
    bool hadEarlier = false;
    if (keepOld) {
        // A pipe or a folder under the name is neither read (a pipe would
        // wait for a writer) nor replaced.
        const RegularFile::Check earlier = RegularFile::check(target);
        if (!earlier.regular() && !earlier.missing())
            return failWith(reason,
                            QCoreApplication::translate("AtomicFile", "无法写入 %1：%2").arg(path, earlier.reason()));
        QFile old(target);
        if (earlier.regular() && old.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = old.readAll();
            earlierBytes = bytes;
            hadEarlier = true;
            if (scratch.write(bytes) != bytes.size() || !scratch.flush())
                return failWith(reason, QCoreApplication::translate("AtomicFile", "无法写入 %1：%2")
                                            .arg(path, writeError(path, &scratch, scratch.errorString())));
        }
    }
    scratch.close();

    QByteArray content;
    {
        QSettings written(scratch.fileName(), QSettings::IniFormat);
        written.setIniCodec("UTF-8");
        fill(written);
        written.sync();
        if (written.status() == QSettings::AccessError)
            return failWith(reason, QCoreApplication::translate("AtomicFile", "无法写入 %1：%2")
                                        .arg(path, writeError(path, nullptr,
                                                              QCoreApplication::translate("AtomicFile", "访问被拒绝"))));
        QFile back(scratch.fileName());
        if (!back.open(QIODevice::ReadOnly))
            return failWith(reason,
                            QCoreApplication::translate("AtomicFile", "无法写入 %1：%2").arg(path, back.errorString()));
        content = back.readAll();
        back.close();
        // Settings objects of one file name share what they hold: the check
        // reads the disk through a name of its own.
        const QString checkName = scratch.fileName() + QStringLiteral(".check");
        QFile::remove(checkName);
        if (!QFile::link(scratch.fileName(), checkName)) {
            QFile copy(checkName);
            if (!copy.open(QIODevice::WriteOnly) || copy.write(content) != content.size() || !copy.flush()) {
                const QString why = writeError(path, &copy, copy.errorString());
                copy.remove();
                return failWith(reason, QCoreApplication::translate("AtomicFile", "无法写入 %1：%2").arg(path, why));
            }
        }
        bool same = false;
        {
            QSettings read(checkName, QSettings::IniFormat);
            read.setIniCodec("UTF-8");
            same = sameSettings(written, read);
        }
        QFile::remove(checkName);
        if (!same)
            return failWith(reason, QCoreApplication::translate("AtomicFile", "无法写入 %1：%2")
                                        .arg(path, writeError(path, nullptr,
                                                              QCoreApplication::translate("AtomicFile", "设置未能写入磁盘"))));
    }
    // Nothing changed (every value was there already): the file, its time
    // and the disk are left alone.
    if (hadEarlier && content == earlierBytes)
        return true;
    return write(path, content, reason);
}
