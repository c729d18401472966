#pragma once

#include <QByteArray>
#include <QtEndian>

// Numbers in the machine's answers and blocks, and in the program's commands:
// most significant byte first.
// A negative value goes as its two's complement (pass it cast to the
// unsigned type).
namespace SimBytes {

inline QByteArray be16(quint16 v)
{
    QByteArray b(2, 0);
    qToBigEndian<quint16>(v, b.data());
    return b;
}

inline QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian<quint32>(v, b.data());
    return b;
}

// The number at off in what the program sent; 0 where b is too short.
inline qint32 s32(const QByteArray& b, int off)
{
    return off >= 0 && b.size() >= off + 4 ? qFromBigEndian<qint32>(b.constData() + off) : 0;
}

inline quint16 u16(const QByteArray& b, int off)
{
    return off >= 0 && b.size() >= off + 2 ? qFromBigEndian<quint16>(b.constData() + off) : 0;
}

} // namespace SimBytes
