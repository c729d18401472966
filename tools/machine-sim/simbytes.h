#pragma once

#include <QByteArray>
#include <QtEndian>

// Numbers in the machine's answers and blocks: most significant byte first.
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

} // namespace SimBytes
