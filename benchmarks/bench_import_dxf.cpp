// A 5 MB DXF (tens of thousands of entities of every drawn kind, blocks
// inserted many times) imported in under 1 s. Exits 1 when it is over.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

#include "import/dxfcfg.h"
#include "import/dxfhelper.h"

namespace {

// On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes. It is the high-water
// mark of the whole process, the generated DXF buffer included.
long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Appends one DXF group, the code on one line and its value on the next. Flags and counts are
// passed as text such as "70" with "1", because the double overload would write them with
// decimals.
void pair(QByteArray& out, int code, const QByteArray& value)
{
    out += QByteArray::number(code) + '\n' + value + '\n';
}

// Fixed notation with four decimals: 0.4 becomes 0.4000, and 6.2831853 becomes 6.2832. Int
// arguments such as 1 + n % 5 also land here.
void pair(QByteArray& out, int code, double value) { pair(out, code, QByteArray::number(value, 'f', 4)); }

} // namespace

// Builds the drawing in memory, writes it to a temporary file and times the import. Returns 2 when
// that file cannot be written, and 1 when the import fails or is too slow.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    DxfCfg::getInstance()->m_fArcTolerance = 19.66f;   // 0.03 mm on a 100 mm field
    DxfCfg::getInstance()->m_bHatchToPath = true;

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
    // Six short slanted strokes side by side, the last from 2.5, 0 to 2.9, 0.4. With the circle
    // below, each INSERT of MARK stands for seven entities.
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
    // The size is tested between entities, so the last one is always complete and the text ends
    // slightly above 5 MB. The entity count n follows from the byte size.
    while (dxf.size() < 5 * 1024 * 1024) {
        // Scatters the entities over a 90 x 90 field without random numbers, so every run imports
        // the same file: n = 1 gives 37, 53 and n = 2 gives 74, 16.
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
            // An end angle below the start makes the arc pass through 0 degrees: n = 58 runs from
            // 58 to 46, a sweep of 348. Start and end never coincide for the n that reach this
            // case.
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
            // A bulge belongs to the vertex before it and bends the edge to the next one. It is
            // the tangent of a quarter of the arc's angle, so 0.4 is about 87 degrees
            // counterclockwise and -0.3 below about 67 clockwise.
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
            // One in eight of these turns is a spline (n = 6, 70, 134), the others are ellipses.
            if (n % 64 == 6) {
                pair(dxf, 0, "SPLINE");
                pair(dxf, 8, "0");
                pair(dxf, 70, "8");
                pair(dxf, 71, "3");
                // The knot count must be control points plus degree plus one: 4 + 3 + 1 = 8. Four
                // zeros and four ones make the curve start and end on its outer control points.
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
                // The major axis end is relative to the centre, so the half axes are about 3.16
                // and, at ratio 0.5, 1.58.
                pair(dxf, 11, 3.0);
                pair(dxf, 21, 1.0);
                pair(dxf, 40, 0.5);
                pair(dxf, 41, 0.0);
                pair(dxf, 42, 6.2831853);
            }
            break;
        default:
            // One in 32 of these turns is a text, the others are points.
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

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.dxf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(dxf) != dxf.size())
        return 2;
    // Closing flushes QFile's buffer before the importer opens the same path, and keeps the
    // writing out of the measured time.
    f.close();

    QElapsedTimer t;
    t.start();
    DxfHelper helper;
    const bool ok = helper.generateDxf(path, 655.35, 655.35, 655.35);
    const qint64 readMs = t.elapsed();
    const QList<DxfBlockPath> records = helper.generateDXFBlockPathList();
    const qint64 flipMs = t.elapsed() - readMs;
    // What the vector object does with the records: one path per record.
    int elements = 0;
    for (const DxfBlockPath& r : records) {
        QPainterPath all;
        // Without the reservation every addPath reallocates to the exact size.
        int total = 0;
        // Summing first costs one extra pass over the paths but lets the merged path be allocated
        // once.
        for (const QPainterPath& p : r.paths)
            total += p.elementCount();
        all.reserve(total);
        for (const QPainterPath& p : r.paths)
            all.addPath(p);
        elements += all.elementCount();
    }
    const qint64 ms = t.elapsed();
    std::printf("dxf  %d KB, %d entities, %d records, %d elements: %lld ms (read %lld, flip %lld)%s (peak %ld MB)\n",
                int(dxf.size() / 1024), n, int(records.size()), elements, static_cast<long long>(ms),
                static_cast<long long>(readMs), static_cast<long long>(flipMs), ok ? "" : " FAILED", peakRssMb());
    // The limit covers reading, flipping and merging together; exactly 1000 ms already fails.
    return ok && ms < 1000 ? 0 : 1;
}
