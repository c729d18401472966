#pragma once

// Pictures of a size no test could hold decoded, written row by row as they
// are deflated, so that each is a file of a few hundred KB: the picture
// benchmarks' and the image tests' large and damaged PNGs.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <zlib.h>

namespace BenchPictures {

// PNG colour types.
enum PngColour { PngGrey = 0, PngRgb = 2, PngGreyAlpha = 4, PngRgba = 6 };

// One PNG chunk: big-endian length, type, data, CRC-32 of type and data.
inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
                          crc.data());
    return out + crc;
}

// A w x h PNG of zero samples (black; transparent black with alpha) of the
// colour type and bit depth given. Only the first rowsWritten rows are in
// the file: fewer than h make a header that claims more than the file holds.
// False when it cannot be written.
inline bool writePng(const QString& path, int w, int h, PngColour colour, int bitDepth, int rowsWritten)
{
    const int channels = colour == PngRgba ? 4 : colour == PngRgb ? 3 : colour == PngGreyAlpha ? 2 : 1;
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(w), header.data());
    qToBigEndian<quint32>(quint32(h), header.data() + 4);
    header[8] = char(bitDepth);
    header[9] = char(colour);
    // Every row: filter byte 0, then the row's bits, all 0.
    const qint64 rowBits = qint64(w) * channels * bitDepth;
    const QByteArray row(int(1 + (rowBits + 7) / 8), '\0');
    z_stream zs{};
    if (deflateInit(&zs, Z_BEST_SPEED) != Z_OK)
        return false;
    QByteArray idat;
    QByteArray buffer(1 << 16, '\0');
    for (int y = 0; y <= rowsWritten; ++y) {
        const bool last = y == rowsWritten;
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        zs.avail_in = last ? 0 : uInt(row.size());
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer.data());
            zs.avail_out = uInt(buffer.size());
            deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(buffer.constData(), buffer.size() - int(zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("\x89PNG\r\n\x1a\n", 8);
    file.write(pngChunk("IHDR", header));
    file.write(pngChunk("IDAT", idat));
    file.write(pngChunk("IEND", QByteArray()));
    return file.error() == QFile::NoError;
}

} // namespace BenchPictures
