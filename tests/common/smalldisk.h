#pragma once

#include <QString>

// A small file system of a test's own, to see what the program does when the
// disk is full: the current test function (and data row) runs again in a
// child process with a private mount namespace, where a tmpfs is mounted on
// a fresh folder. The parent only waits for the child's verdict.
namespace SmallDisk {

// In the child: the folder the small disk is mounted on (no closing "/");
// empty in the parent.
QString path();

enum class Run { Passed, Failed, Unavailable };
// Runs the current test function and row in the child; its output goes to
// *output. Unavailable when no private tmpfs can be mounted here.
Run runChild(QString* output, const QString& size = QStringLiteral("512k"));

// What the test makes of a run. Continuous integration (CI=true in the
// environment) runs every full-disk test: there a disk that cannot be
// mounted fails the test. Elsewhere it is skipped, and says so on stderr
// (scripts/test.sh lists those lines at the end of the suite).
enum class Outcome { Pass, Fail, Skip };
Outcome outcome(Run run);
// The loud line of a skipped test, on stderr.
void announceSkip(const QString& output);
constexpr char kSkipBanner[] = "FULL-DISK TEST SKIPPED";

// Fills the file system of dir until `room` bytes are left (a multiple of
// the 4 KiB page).
bool fill(const QString& dir, qint64 room);
qint64 freeBytes(const QString& dir);

} // namespace SmallDisk

// At the top of a test function: in the parent, runs the function on the
// small disk and returns with the child's verdict; in the child, goes on.
#define SMALLDISK_RUN_IN_CHILD()                                                                                      \
    do {                                                                                                              \
        if (SmallDisk::path().isEmpty()) {                                                                            \
            QString smallDiskOutput_;                                                                                 \
            const SmallDisk::Run smallDiskRun_ = SmallDisk::runChild(&smallDiskOutput_);                              \
            const SmallDisk::Outcome smallDiskOutcome_ = SmallDisk::outcome(smallDiskRun_);                           \
            if (smallDiskOutcome_ == SmallDisk::Outcome::Skip) {                                                      \
                SmallDisk::announceSkip(smallDiskOutput_);                                                            \
                QSKIP("no private tmpfs can be mounted here");                                                        \
            }                                                                                                         \
            QVERIFY2(smallDiskOutcome_ == SmallDisk::Outcome::Pass,                                                   \
                     qPrintable(smallDiskRun_ == SmallDisk::Run::Unavailable                                          \
                                    ? QStringLiteral("CI=true: no private tmpfs can be mounted here: ")               \
                                          + smallDiskOutput_                                                          \
                                    : smallDiskOutput_));                                                             \
            return;                                                                                                   \
        }                                                                                                             \
    } while (false)
