#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A document the machine sent: Qt's compressed byte-array form (a 4-byte
// big-endian length of the document, then a zlib stream), unpacked within a
// bound and checked to be a document before anything is written or opened.
class ReceivedDocument
{
public:
    enum Result {
        Unpacked,
        NotCompressed, // empty, damaged or not a zlib stream
        TooLarge,      // the document would be larger than kMaxBytes
        NotDocument,   // unpacked, but not a ".bwf" document
    };

    // Far beyond any document a machine keeps, far below what would
    // exhaust the program's memory.
    static constexpr qint64 kMaxBytes = qint64(64) * 1024 * 1024;

    // The document in `document`, or the reason in `why` (for the log).
    static Result unpack(const QByteArray& data, QByteArray& document, QString* why = nullptr);
};
