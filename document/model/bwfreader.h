#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPair>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QVariantMap>

#include "document/model/bwfformat.h"

// One object record as stored: type, name and the fields of its type.
struct BwfObjectRecord
{
    qint32 nType = 0;
    QString strName;
    QVariantMap mapProperty;
    QList<QPainterPath> listPath; // virtual units, item-relative
    QPointF ptCenter;             // device millimetres
    QImage image;
    QTransform transformObj;
    QTransform transformImage;
    bool bAlpha = false;
    QString strModelName;
    QByteArray model;
};

// A whole document file, read and checked but not yet turned into objects.
struct BwfContent
{
    QVariantMap header; // a multi-map: keys may repeat
    bool bNames = false;
    bool bSaveTextPath = false;
    bool bRawImage = false;
    bool bVarRules = false;
    qint32 nObjCount = 0; // the name counter
    QVariantMap pens[BwfFormat::PenCount];
    QList<BwfObjectRecord> objects;
    QList<QStringList> groups;
    QList<QPair<QString, QVariantMap>> varRules;
};

// Reads a ".bwf" file held in memory. Every count and length is checked
// against the bytes that remain before anything is allocated for it, so a
// damaged or hostile file fails cleanly instead of exhausting memory.
class BwfReader
{
public:
    // The whole file. False with a reason when it is truncated or malformed;
    // `out` is then incomplete and must be dropped.
    static bool read(const QByteArray& data, BwfContent& out, QString* error = nullptr);
    // Only the header, counter and pens, and the object count after them.
    static bool readObjCount(const QByteArray& data, qint32& count, QString* error = nullptr);

    // The record's model name made safe as a file name in one folder:
    // without ':', '/', '\' and at most its last 255 bytes in UTF-8 (whole
    // characters).
    static QString modelFileName(const QString& path);

private:
    explicit BwfReader(const QByteArray& data);
    BwfReader(const BwfReader&) = delete;
    BwfReader& operator=(const BwfReader&) = delete;

    // Streams the value that starts at the read position and must end at
    // `end` (found by a walk), then moves the read position there.
    template <typename T>
    bool streamTo(qint64 end, T& value);

    bool readStart(BwfContent& out);
    bool readRecord(BwfContent& out, BwfObjectRecord& rec);

    bool fail(const QString& reason);
    qint64 remaining() const { return m_nSize - m_nPos; }
    bool need(qint64 n) const { return n >= 0 && n <= remaining(); }

    // Plain values, big-endian.
    bool readInt(qint32& v);
    bool readUInt(quint32& v);
    bool readBool(bool& v);
    bool readDouble(double& v);
    bool readPoint(QPointF& p);
    bool readTransform(QTransform& t);
    bool readString(QString& s);
    bool readByteArray(QByteArray& b);
    bool readPath(QPainterPath& path);
    // The n elements at bytes (then start index and fill rule) as a path;
    // false, nothing changed, where only QDataStream reads it right.
    static bool buildPath(const char* bytes, qint32 n, QPainterPath& path);
    // Why the n elements at bytes (then start index and fill rule) are not
    // a path the program can walk; empty when they are.
    static QString brokenPath(const char* bytes, qint32 n);
    // A map of plain values at pos, moving pos past it; false where only
    // QDataStream reads it right.
    bool parseMap(qint64& pos, QVariantMap& map, int depth) const;
    bool parseVariant(qint64& pos, QVariant& v, int depth) const;
    bool parseString(qint64& pos, QString& s) const;
    mutable QHash<uint, QString> m_interned; // by hash of the stored bytes
    bool readPathList(QList<QPainterPath>& list);
    bool readImage(QImage& image);
    bool readMap(QVariantMap& map);

    // Walks a serialised value from `pos` without building it; `pos` moves to
    // its end. False when it does not fit or is not a type a document holds.
    bool skipVariant(qint64& pos, int depth) const;
    bool skipString(qint64& pos) const;
    bool skipByteArray(qint64& pos) const;
    bool skipMapBody(qint64& pos, int depth) const;
    bool skipBytes(qint64& pos, qint64 n) const;
    bool peekUInt(qint64 pos, quint32& v) const;
    bool peekByte(qint64 pos, quint8& v) const;

    const QByteArray m_data; // shared, never changed
    QBuffer m_buffer;
    QDataStream m_stream;
    const char* m_pBytes;
    qint64 m_nSize;
    qint64 m_nPos = 0;
    QString m_strError;
};
