#include "import_images.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

namespace ImportImages {

QImage uniformGrey(int w, int h, int v)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(QColor(v, v, v));
    return image;
}

QImage greyFromRows(const QVector<QVector<int>>& rows)
{
    QImage image(rows.isEmpty() ? 0 : rows.first().size(), rows.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            image.scanLine(y)[x] = static_cast<uchar>(rows[y][x]);
    return image;
}

QVector<QVector<int>> rowsOf(const QImage& grey)
{
    QVector<QVector<int>> rows;
    for (int y = 0; y < grey.height(); ++y) {
        QVector<int> row;
        for (int x = 0; x < grey.width(); ++x)
            row << grey.constScanLine(y)[x];
        rows << row;
    }
    return rows;
}

int countValue(const QImage& grey, int v)
{
    int n = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            n += grey.constScanLine(y)[x] == v;
    return n;
}

namespace {

// One PNG chunk: big-endian length, type, data, CRC-32 of type and data.
QByteArray chunk(const char* type, const QByteArray& data)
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

} // namespace

bool writeBlankPng(const QString& path, int w, int h)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(w), header.data());
    qToBigEndian<quint32>(quint32(h), header.data() + 4);
    header[8] = 1; // bit depth
    header[9] = 0; // grey
    // Every row: filter byte 0, then w bits of 0.
    const QByteArray row(1 + (w + 7) / 8, '\0');
    z_stream zs{};
    if (deflateInit(&zs, Z_BEST_SPEED) != Z_OK)
        return false;
    QByteArray idat;
    QByteArray buffer(1 << 16, '\0');
    for (int y = 0; y <= h; ++y) {
        const bool last = y == h;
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
    file.write(chunk("IHDR", header));
    file.write(chunk("IDAT", idat));
    file.write(chunk("IEND", QByteArray()));
    return file.error() == QFile::NoError;
}

} // namespace ImportImages
