#pragma once

// The big drawing of the DXF benchmarks: tens of thousands of entities of
// every drawn kind, blocks inserted many times, megabytes of file text.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>

namespace BenchDxf {

inline void pair(QByteArray& out, int code, const QByteArray& value)
{
    out += QByteArray::number(code) + '\n' + value + '\n';
}

inline void pair(QByteArray& out, int code, double value) { pair(out, code, QByteArray::number(value, 'f', 4)); }

// The file text, at least megabytes long; entities counts what it holds.
inline QByteArray drawing(int megabytes, int& entities)
{
    QByteArray dxf;
    pair(dxf, 0, "SECTION");
    pair(dxf, 2, "BLOCKS");
    pair(dxf, 0, "BLOCK");
    pair(dxf, 8, "0");
    pair(dxf, 2, "MARK");
    pair(dxf, 70, "0");
    pair(dxf, 10, 0.0);
    pair(dxf, 20, 0.0);
    pair(dxf, 30, 0.0);
    for (int i = 0; i < 6; ++i) {
        pair(dxf, 0, "LINE");
        pair(dxf, 8, "0");
        pair(dxf, 10, i * 0.5);
        pair(dxf, 20, 0.0);
        pair(dxf, 11, i * 0.5 + 0.4);
        pair(dxf, 21, 0.4);
    }
    pair(dxf, 0, "CIRCLE");
    pair(dxf, 8, "0");
    pair(dxf, 10, 1.0);
    pair(dxf, 20, 1.0);
    pair(dxf, 40, 0.6);
    pair(dxf, 0, "ENDBLK");
    pair(dxf, 8, "0");
    pair(dxf, 0, "ENDSEC");
    pair(dxf, 0, "SECTION");
    pair(dxf, 2, "ENTITIES");
    int n = 0;
    while (dxf.size() < megabytes * 1024 * 1024) {
        const double x = (n * 37) % 90, y = (n * 53) % 90;
        switch (n % 8) {
        case 0:
        case 1:
            pair(dxf, 0, "LINE");
            pair(dxf, 8, "0");
            pair(dxf, 10, x);
            pair(dxf, 20, y);
            pair(dxf, 11, x + 3);
            pair(dxf, 21, y + 1);
            break;
        case 2:
            pair(dxf, 0, "ARC");
            pair(dxf, 8, "0");
            pair(dxf, 10, x);
            pair(dxf, 20, y);
            pair(dxf, 40, 1 + n % 5);
            pair(dxf, 50, double(n % 360));
            pair(dxf, 51, double((n * 7) % 360));
            break;
        case 3:
            pair(dxf, 0, "CIRCLE");
            pair(dxf, 8, "0");
            pair(dxf, 10, x);
            pair(dxf, 20, y);
            pair(dxf, 40, 0.5 + n % 3);
            break;
        case 4:
            pair(dxf, 0, "LWPOLYLINE");
            pair(dxf, 8, "0");
            pair(dxf, 90, "4");
            pair(dxf, 70, "1");
            pair(dxf, 10, x);
            pair(dxf, 20, y);
            pair(dxf, 42, 0.4);
            pair(dxf, 10, x + 4);
            pair(dxf, 20, y);
            pair(dxf, 10, x + 4);
            pair(dxf, 20, y + 3);
            pair(dxf, 42, -0.3);
            pair(dxf, 10, x);
            pair(dxf, 20, y + 3);
            break;
        case 5:
            pair(dxf, 0, "INSERT");
            pair(dxf, 8, "0");
            pair(dxf, 2, "MARK");
            pair(dxf, 10, x);
            pair(dxf, 20, y);
            pair(dxf, 50, double(n % 360));
            break;
        case 6:
            if (n % 64 == 6) {
                pair(dxf, 0, "SPLINE");
                pair(dxf, 8, "0");
                pair(dxf, 70, "8");
                pair(dxf, 71, "3");
                pair(dxf, 72, "8");
                pair(dxf, 73, "4");
                for (int k = 0; k < 8; ++k)
                    pair(dxf, 40, k < 4 ? 0.0 : 1.0);
                for (int k = 0; k < 4; ++k) {
                    pair(dxf, 10, x + k * 2);
                    pair(dxf, 20, y + (k % 2) * 3);
                    pair(dxf, 30, 0.0);
                }
            } else {
                pair(dxf, 0, "ELLIPSE");
                pair(dxf, 8, "0");
                pair(dxf, 10, x);
                pair(dxf, 20, y);
                pair(dxf, 11, 3.0);
                pair(dxf, 21, 1.0);
                pair(dxf, 40, 0.5);
                pair(dxf, 41, 0.0);
                // The full turn to the last digit: rounded to the four
                // places of the other values it would end past 2 pi and be
                // read as an arc of under a thousandth of a degree.
                pair(dxf, 42, QByteArray::number(2 * M_PI, 'g', 16));
            }
            break;
        default:
            if (n % 256 == 7) {
                pair(dxf, 0, "TEXT");
                pair(dxf, 8, "0");
                pair(dxf, 10, x);
                pair(dxf, 20, y);
                pair(dxf, 40, 2.0);
                pair(dxf, 1, "Serial 0042");
            } else {
                pair(dxf, 0, "POINT");
                pair(dxf, 8, "0");
                pair(dxf, 10, x);
                pair(dxf, 20, y);
            }
            break;
        }
        ++n;
    }
    pair(dxf, 0, "ENDSEC");
    pair(dxf, 0, "EOF");

    entities = n;
    return dxf;
}

// Writes the drawing to path and frees its text; false when the file could
// not be written. bytes is the file's size.
inline bool writeDrawing(const QString& path, int megabytes, int& entities, qint64& bytes)
{
    QByteArray dxf = drawing(megabytes, entities);
    bytes = dxf.size();
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(dxf) == dxf.size();
}

} // namespace BenchDxf
