#include "app/services/atomicfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStorageInfo>
#include <QStringList>
#include <QTemporaryFile>

#include <fcntl.h>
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
        return failWith(reason, QStringLiteral("cannot flush the folder of %1: %2").arg(path, systemError()));
    const bool ok = ::fsync(fd) == 0;
    const QString why = ok ? QString() : systemError();
    ::close(fd);
    return ok || failWith(reason, QStringLiteral("cannot flush the folder of %1: %2").arg(path, why));
}

} // namespace

bool AtomicFile::flushToDisk(const QString& path, QString* reason)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failWith(reason, QStringLiteral("cannot flush %1: %2").arg(path, systemError()));
    const bool ok = ::fdatasync(fd) == 0;
    const QString why = ok ? QString() : systemError();
    ::close(fd);
    if (!ok)
        return failWith(reason, QStringLiteral("cannot flush %1: %2").arg(path, why));
    return flushFolder(path, reason);
}

bool AtomicFile::write(const QString& path, const std::function<bool(QIODevice&)>& produce, QString* reason)
{
    if (path.isEmpty())
        return failWith(reason, QStringLiteral("no file name"));
    const QFileInfo before(path);
    const QDateTime timeBefore = before.exists() ? before.lastModified() : QDateTime();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failWith(reason, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    // The first error the writes met, read before the cancel, which puts
    // a text of its own in its place.
    auto cancel = [&](const QString& fallback) {
        const QString why = writeError(path, &file, fallback);
        file.cancelWriting();
        return failWith(reason, QStringLiteral("cannot write %1: %2").arg(path, why));
    };
    if (!produce(file))
        return cancel(QStringLiteral("the content could not be made"));
    // commit() does not notice when the last flush of its buffer fails (a
    // full disk): the rename would then replace the file with a short one.
    const qint64 expected = file.pos();
    if (!file.flush())
        return cancel(QStringLiteral("the last bytes did not reach the disk"));
    if (file.size() != expected)
        return cancel(QStringLiteral("%1 of %2 bytes written").arg(file.size()).arg(expected));
    // A reader that caches by size and time (QSettings) must see the change
    // even when both sizes match and the clock has not moved on.
    if (timeBefore.isValid()) {
        const QDateTime now = QDateTime::currentDateTime();
        file.setFileTime(now > timeBefore ? now : timeBefore.addMSecs(1), QFileDevice::FileModificationTime);
    }
    // commit() puts the data on the disk before the rename; the rename
    // itself lives in the folder.
    if (!file.commit())
        return failWith(reason, QStringLiteral("cannot write %1: %2").arg(path, writeError(path, &file, QString())));
    return flushFolder(path, reason);
}

bool AtomicFile::write(const QString& path, const QByteArray& bytes, QString* reason)
{
    return write(path, [&bytes](QIODevice& device) { return device.write(bytes) == bytes.size(); }, reason);
}

bool AtomicFile::writeSettings(const QString& path, bool keepOld, const std::function<void(QSettings&)>& fill,
                               QString* reason)
{
    if (path.isEmpty())
        return failWith(reason, QStringLiteral("no file name"));
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return failWith(reason, QStringLiteral("cannot create the folder of %1").arg(path));

    // The settings class writes through a buffer whose failure it does not
    // report either: it writes a scratch copy, which is read back and
    // compared, and only those bytes go to path.
    QTemporaryFile scratch(info.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!scratch.open())
        return failWith(reason, QStringLiteral("cannot write %1: %2").arg(path, scratch.errorString()));
    if (keepOld) {
        QFile old(path);
        if (old.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = old.readAll();
            if (scratch.write(bytes) != bytes.size() || !scratch.flush())
                return failWith(reason, QStringLiteral("cannot write %1: %2")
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
            return failWith(reason, QStringLiteral("cannot write %1: %2")
                                        .arg(path, writeError(path, nullptr, QStringLiteral("access refused"))));
        QFile back(scratch.fileName());
        if (!back.open(QIODevice::ReadOnly))
            return failWith(reason, QStringLiteral("cannot write %1: %2").arg(path, back.errorString()));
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
                return failWith(reason, QStringLiteral("cannot write %1: %2").arg(path, why));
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
            return failWith(reason, QStringLiteral("cannot write %1: %2")
                                        .arg(path, writeError(path, nullptr,
                                                              QStringLiteral("the settings did not reach the disk"))));
    }
    return write(path, content, reason);
}
