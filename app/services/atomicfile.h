#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
class QSettings;

// Files replaced in one step: written beside the target and renamed over it
// only once every byte is known to be on the disk, so a failed write (a full
// disk, a lost medium) leaves the earlier file as it was. The rename and the
// folder are flushed too; nothing waits for other files' writes. Through a
// symbolic link the file it names is replaced and the link stays; a new
// file gets 0666 less the umask, an existing one keeps its mode and group.
// The content goes into a file without a name (O_TMPFILE) that is named
// only once it is whole and on the disk, and at once renamed over the
// target: a write cut off (the program killed) leaves nothing behind but
// in that instant. Where the file system has no such files the temporary
// is named from the start; either way a write removes what dead writers
// left in its folder, and the start does so for the folders the program
// writes to.
class AtomicFile
{
public:
    // The steps of a write, in order: the temporary made, the content in
    // it, on the disk, named (unnamed temporaries only), renamed over the
    // target.
    enum class Step { Opened, Written, Synced, Named, Replaced };
    // For tests: called at each step (a test ends the program there).
    static void setStepHook(std::function<void(Step)> hook);
    // For tests: false makes writes use named temporaries, as on a file
    // system without unnamed ones.
    static void setUnnamedTemporaries(bool allowed);

    // `produce` writes the whole content into the device and says whether it
    // could. False with a reason (also when produce fails); path unchanged.
    static bool write(const QString& path, const std::function<bool(QIODevice&)>& produce, QString* reason = nullptr);
    static bool write(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

    // An INI file (UTF-8): `fill` edits a settings object over the earlier
    // content (keepOld) or over an empty file; the result is read back and
    // compared before it replaces path.
    // Puts one file that was written another way (the settings class, an
    // outside tool) on the disk: its data, then its folder's entry, so a
    // rename or a new name survives a power cut. Waits for that file
    // alone, never for the rest of the machine's pending writes.
    static bool flushToDisk(const QString& path, QString* reason = nullptr);

    // The file a write to path replaces: path with its links followed (the
    // last may name a file yet to be made). Empty with the reason for a
    // loop of links.
    static QString targetOf(const QString& path, QString* reason = nullptr);

    // This program's temporaries in folder whose writer no longer runs:
    // ".beamdesk-<pid>-XXXXXX..." (earlier builds: "<name>.beamdesk-...";
    // a kill during a write leaves them),
    // and, for the names in keptNames, the settings class's stale locks and
    // the scratch files earlier builds left with them. Never another file,
    // never one a running writer holds. Run at start, before any write.
    // Returns the paths removed.
    static QStringList removeStaleTemporaries(const QString& folder, const QStringList& keptNames = {});

    static bool writeSettings(const QString& path, bool keepOld, const std::function<void(QSettings&)>& fill,
                              QString* reason = nullptr);
};
