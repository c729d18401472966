// A 5 MB DXF (tens of thousands of entities of every drawn kind, blocks
// inserted many times) imported in under 1 s. Exits 1 when it is over.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

#include "import/dxfcfg.h"
#include "import/dxfhelper.h"
#include "import/dxfreader.h"

namespace {

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void pair(QByteArray& out, int code, const QByteArray& value)
{
    out += QByteArray::number(code) + '\n' + value + '\n';
}

void pair(QByteArray& out, int code, double value) { pair(out, code, QByteArray::number(value, 'f', 4)); }

} // namespace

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
    while (dxf.size() < 5 * 1024 * 1024) {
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
                pair(dxf, 42, 6.2831853);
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

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.dxf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(dxf) != dxf.size())
        return 2;
    f.close();

    // The cost of memory the process touches for the first time, which the
    // import pays for every byte it holds (page faults dominate on some
    // virtual machines).
    qint64 freshMsPer100Mb = 0;
    {
        QElapsedTimer f;
        f.start();
        std::vector<char> probe(100u << 20);
        for (size_t i = 0; i < probe.size(); i += 4096)
            probe[i] = char(i);
        freshMsPer100Mb = f.elapsed() + (probe[4096] == 1 ? 1 : 0);
    }

    // dxflib's parse with the block stores filled, alone.
    const long faultsBefore = minorFaults();
    QElapsedTimer t;
    t.start();
    {
        DxfReader reader(path, true, 655.35, 655.35, 655.35, nullptr);
    }
    const qint64 parseMs = t.elapsed();

    t.start();
    DxfHelper helper;
    const bool ok = helper.generateDxf(path, 655.35, 655.35, 655.35);
    const qint64 readMs = t.elapsed();
    const QList<DxfBlockPath> records = helper.generateDXFBlockPathList();
    const qint64 flipMs = t.elapsed() - readMs;
    const qint64 importMs = t.elapsed();
    const long importPeak = peakRssMb();
    // What CObjVector::loadDxf does with the records: one path per record,
    // adding the record's paths one by one.
    int elements = 0;
    QList<QPainterPath> combined;
    for (const DxfBlockPath& r : records) {
        QPainterPath all;
        for (const QPainterPath& p : r.paths)
            all.addPath(p);
        elements += all.elementCount();
        combined.append(all);
    }
    const qint64 combineMs = t.elapsed() - importMs;
    combined.clear();
    // The same with one allocation per record: copying the first path and
    // reserving keeps the capacity (addPath onto an empty path takes the
    // other path's storage and drops any reservation).
    t.start();
    for (const DxfBlockPath& r : records) {
        int total = 0;
        for (const QPainterPath& p : r.paths)
            total += p.elementCount();
        QPainterPath all = r.paths.value(0);
        all.reserve(total);
        for (int i = 1; i < r.paths.size(); ++i)
            all.addPath(r.paths.at(i));
        combined.append(all);
    }
    const qint64 combineReservedMs = t.elapsed();
    const qint64 ms = importMs + combineMs;
    const long peakMb = peakRssMb();
    const long faults = minorFaults() - faultsBefore;
    std::printf("dxf  %d KB, %d entities, %d records, %d elements: %lld ms, target 1000 ms%s\n"
                "     parse alone %lld ms; generateDxf %lld ms, flip %lld ms (peak %ld MB);\n"
                "     records joined as loadDxf joins them %lld ms, with one allocation each %lld ms (peak %ld MB)\n"
                "     fresh memory costs %lld ms per 100 MB here; %ld page faults from parse to join\n",
                int(dxf.size() / 1024), n, int(records.size()), elements, static_cast<long long>(ms),
                ok ? "" : " FAILED", static_cast<long long>(parseMs), static_cast<long long>(readMs),
                static_cast<long long>(flipMs), importPeak, static_cast<long long>(combineMs),
                static_cast<long long>(combineReservedMs), peakMb, static_cast<long long>(freshMsPer100Mb), faults);
    return ok && ms < 1000 ? 0 : 1;
}
