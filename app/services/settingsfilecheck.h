#pragma once

#include <QCoreApplication>
#include <QByteArray>
#include <QString>

#include "app/services/opresult.h"

// Settings and parameter files as this program writes them: UTF-8 text (a
// UTF-8 byte-order mark is allowed), no zero bytes, and no larger than a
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

    static OpResult checkBytes(const QByteArray& bytes);
    // A missing file passes (it is written from scratch).
    static OpResult checkFile(const QString& path, qint64 maxBytes);

    struct SetAside {
        bool setAside = false;
        QString newPath; // where the refused file now is
        QString message; // for the user; empty when nothing was set aside
    };
    // A settings file that checkFile refuses is renamed, unchanged, to
    // "<name>.unreadable-<yyyyMMdd-HHmmss>" beside it, so that the program
    // starts from its defaults and the user's file is kept. The message is
    // also remembered for takeNotice().
    static SetAside setAsideIfUnreadable(const QString& path, qint64 maxBytes);
    // The message of the last file set aside, once; empty when none was.
    static QString takeNotice();
};
