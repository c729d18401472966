#pragma once

#include <QByteArray>

// Numbers in the machine's blocks: most significant byte first. A negative
// value goes as its two's complement (pass it cast to the unsigned type).
namespace BigEndian {

inline void append16(QByteArray& out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

inline void append32(QByteArray& out, quint32 v)
{
    out.append(char(v >> 24));
    out.append(char((v >> 16) & 0xFF));
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

inline QByteArray be32(quint32 v)
{
    QByteArray out;
    out.reserve(4);
    append32(out, v);
    return out;
}

} // namespace BigEndian
