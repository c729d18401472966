/*
 * Reruns the current test function in a child process that has a small tmpfs mounted, and turns
 * the result into pass, fail or skip. runChild() hands the mount folder to the child in an
 * environment variable and path() reads it there, which is how the same test code tells child from
 * parent. outcome() maps the run to a verdict. fill() and freeBytes() bring a disk to an exact
 * amount of free space.
 */
#include "common/smalldisk.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/statvfs.h>

#include <cstdio>

namespace {

// Set in the child: the small disk's folder.
constexpr char kSmallDiskEnv[] = "BEAMDESK_SMALL_DISK";
// The shell's exit code when mount fails; runChild() reads it as Unavailable and other non-zero
// codes as Failed.
constexpr int kNotMounted = 77;

} // namespace

QString SmallDisk::path()
{
    return qEnvironmentVariable(kSmallDiskEnv);
}

SmallDisk::Run SmallDisk::runChild(QString* output, const QString& size)
{
    // Without a user and mount namespace of our own (no unshare, or the
    // host refuses it) there is nowhere to mount.
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}) != 0) {
        *output = QStringLiteral("unshare -rm is not available here");
        return Run::Unavailable;
    }
    // The mount point must outlive the child, so it is deleted only when this function returns.
    QTemporaryDir mount;
    if (!mount.isValid()) {
        *output = QStringLiteral("no folder to mount on");
        return Run::Failed;
    }
    QString test = QString::fromLatin1(QTest::currentTestFunction());
    const char* tag = QTest::currentDataTag();
    // QtTest takes function:row as an argument, so the child repeats this row alone.
    if (tag && *tag)
        test += QLatin1Char(':') + QString::fromUtf8(tag);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kSmallDiskEnv), mount.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // -r: root of a user namespace of its own, allowed to mount; -m: the
    // mount is seen by the child alone and goes with it.
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$0\" || exit %2; exec \"$@\"")
                     .arg(size)
                     .arg(kNotMounted),
                 mount.path(), QCoreApplication::applicationFilePath(), test});
    // Two minutes for the child's whole run; after that it is killed, and what it printed so far
    // still reaches *output.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        *output = QStringLiteral("the child did not finish: ") + QString::fromLocal8Bit(child.readAll());
        return Run::Failed;
    }
    *output = QString::fromLocal8Bit(child.readAll());
    // The exit code means nothing after a crash, so the exit status is tested with it.
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == kNotMounted)
        return Run::Unavailable;
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 ? Run::Passed : Run::Failed;
}

SmallDisk::Outcome SmallDisk::outcome(Run run)
{
    switch (run) {
    case Run::Passed: return Outcome::Pass;
    case Run::Failed: return Outcome::Fail;
    case Run::Unavailable: break;
    }
    return qEnvironmentVariable("CI") == QLatin1String("true") ? Outcome::Fail : Outcome::Skip;
}

void SmallDisk::announceSkip(const QString& output)
{
    QString test = QString::fromLatin1(QTest::currentTestFunction());
    const char* tag = QTest::currentDataTag();
    if (tag && *tag)
        test += QLatin1Char(':') + QString::fromUtf8(tag);
    std::fprintf(stderr, "*** %s: %s %s: no private tmpfs can be mounted here (CI=true makes this a failure): %s\n",
                 kSkipBanner, qPrintable(QCoreApplication::applicationName()), qPrintable(test),
                 qPrintable(output.trimmed()));
}

qint64 SmallDisk::freeBytes(const QString& dir)
{
    struct statvfs st;
    if (::statvfs(QFile::encodeName(dir).constData(), &st) != 0)
        return -1;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize.
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

bool SmallDisk::fill(const QString& dir, qint64 room)
{
    QFile filler(dir + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray chunk(4096, 'f');
    // A short or failed write is the sign that the disk is full.
    while (filler.write(chunk) == chunk.size()) {
    }
    // Trims the filler to whole pages, then by room more: 126976 bytes with room 8192 become
    // 118784. The free space is then measured, not assumed.
    return filler.resize(filler.size() - filler.size() % 4096 - room) && freeBytes(dir) == room;
}
