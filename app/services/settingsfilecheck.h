#pragma once

#include <QCoreApplication>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "app/services/opresult.h"
#include "app/services/regularfile.h"

// Settings and parameter files as this program writes them: UTF-8 text (a
// UTF-8 byte-order mark is allowed), no NUL bytes, and no larger than a
// limit. The INI reader would take any other file (UTF-16, a binary, a
// 100 MB file) as a few garbage keys or read it for minutes, and the next
// write would replace what the user had with that; start-up sets such a
// file aside before anything reads it, and the template rewrite leaves it
// alone.
class SettingsFileCheck
{
    Q_DECLARE_TR_FUNCTIONS(SettingsFileCheck)
public:
    // "config.ini": a real one holds a few hundred keys, some tens of KB.
    static constexpr qint64 kMaxConfigBytes = 1024 * 1024;
    // Pen files and parameter templates: a dozen keys.
    static constexpr qint64 kMaxParamFileBytes = 64 * 1024;

    // Why a file is not one this program wrote, as facts; the words are made
    // by text() in the language installed when it is called, so a check
    // made before the translator is installed is still told in the user's
    // language.
    struct Unreadable {
        enum Kind { None, ZeroBytes, NotUtf8, NotRegularFile, TooLarge, CannotOpen };
        Kind kind = None;
        qint64 sizeBytes = 0; // TooLarge: the file's size
        qint64 maxBytes = 0;  // TooLarge: the limit
        QString systemError;  // CannotOpen: the system's words
        RegularFile::Check file; // NotRegularFile: what the name is instead (a folder, a pipe, a loop of links)
        bool readable() const { return kind == None; }
        QString text() const;
    };
    static Unreadable inspectBytes(const QByteArray& bytes);
    // A missing file passes (it is written from scratch).
    static Unreadable inspectFile(const QString& path, qint64 maxBytes);
    static OpResult checkBytes(const QByteArray& bytes);
    static OpResult checkFile(const QString& path, qint64 maxBytes);

    // What a start tells the user about config.ini, once: the file set
    // aside, a file that cannot be written, the values it holds that were
    // out of range.
    struct SetAside {
        QString path;        // the refused file, as it was named
        Unreadable reason;   // readable(): nothing was set aside
        bool setAside = false; // renamed to newPath
        QString newPath;
        // Read, but it cannot be written: changes last until the program
        // closes. The file named is notWritablePath.
        bool notWritable = false;
        QString notWritablePath;
        // One line per value replaced for this run (ParamManage::replacedValues).
        QStringList valuesReplaced;
        bool isEmpty() const { return reason.readable() && !notWritable && valuesReplaced.isEmpty(); }
        // For the user, in the language installed when it is called; empty
        // when there is nothing to tell.
        QString message() const;
    };
    // A settings file that inspectFile refuses is renamed, unchanged, to
    // "<name>.unreadable-<yyyyMMdd-HHmmss>" beside it, so that the program
    // starts from its defaults and the user's file is kept. The outcome is
    // also remembered for takeNotice().
    static SetAside setAsideIfUnreadable(const QString& path, qint64 maxBytes);
    // The last file set aside, once; empty when none was.
    static SetAside takeNotice();
};
