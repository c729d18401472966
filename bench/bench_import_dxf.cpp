// A 5 MB DXF (tens of thousands of entities of every drawn kind, blocks
// inserted many times) imported in under 1 s: from the file to the vector
// object ready for the canvas. Exits 1 when it is over.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "benchprocess.h"
#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "import/dxfcfg.h"
#include "import/dxfreader.h"
#include "objects/cobjvector.h"
#include "objects/objkeys.h"

namespace {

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
    HugePages::useForHeap(argv);   // as the application starts
    QGuiApplication app(argc, argv);
    // Usage: bench_import_dxf [megabytes]   (default 5; other sizes show how memory grows)
    const int megabytes = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 5;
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

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.dxf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(dxf) != dxf.size())
        return 2;
    f.close();
    const int kb = int(dxf.size() / 1024);
    dxf.clear();
    dxf.squeeze();

    // What a user's import runs, first thing in the process so that no
    // earlier run leaves memory to reuse: the vector object reads the file
    // (EditObjectView::importVectorTask), then takes the outline-only
    // properties, which make its scene paths (importVectorFile).
    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);
    const long rssBefore = BenchProcess::statusKiB("VmRSS:");
    const long faultsBefore = minorFaults();
    CObjVector obj;
    obj.setDevSize(100, 100);
    obj.setVirSize(65535, 65535);
    obj.setRealSize(1000.0f, 1000.0f);
    QElapsedTimer t;
    t.start();
    const double cpu0 = BenchProcess::threadCpuMs();
    const bool ok = obj.LoadFile(path, 0);
    const qint64 loadMs = t.elapsed();
    const double loadCpu = BenchProcess::threadCpuMs() - cpu0;
    const long loadPeak = BenchProcess::statusKiB("VmHWM:");
    const long loadFaults = minorFaults() - faultsBefore;
    QVariantMap outline;
    outline[ObjKey::FillMode] = 1;
    outline[ObjKey::FillType] = 1;
    obj.setProperty(outline, true);
    const qint64 readyMs = t.elapsed();
    const double readyCpu = BenchProcess::threadCpuMs() - cpu0;
    const long readyPeak = BenchProcess::statusKiB("VmHWM:");
    // What placing the import on the field asks next (the selection's centre).
    t.start();
    NM_RECT box{};
    obj.GetBoundingBox(box);
    const qint64 boxMs = t.elapsed();
    int elements = 0;
    for (const QPainterPath& p : obj.m_listPath)
        elements += p.elementCount();

    // dxflib's parse with the block stores filled, alone.
    t.start();
    {
        DxfReader reader(path, true, 655.35, 655.35, 655.35, nullptr);
    }
    const qint64 parseMs = t.elapsed();

    // The cost of memory the process touches for the first time, which the
    // import pays for every byte it holds (page faults dominate on some
    // virtual machines).
    qint64 freshMsPer100Mb = 0;
    {
        QElapsedTimer probeTimer;
        probeTimer.start();
        std::vector<char> probe(100u << 20);
        for (size_t i = 0; i < probe.size(); i += 4096)
            probe[i] = char(i);
        freshMsPer100Mb = probeTimer.elapsed() + (probe[4096] == 1 ? 1 : 0);
    }

    // The same import again, into memory the process already holds: what
    // it costs where touching fresh memory is cheap. Large blocks are kept
    // in the heap from here on instead of being mapped and unmapped.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    {
        const size_t warm = size_t(readyPeak - rssBefore) * 1024 * 5 / 4;
        char* block = static_cast<char*>(std::malloc(warm));
        for (size_t i = 0; block && i < warm; i += 4096)
            block[i] = 1;
        std::free(block);
    }
    qint64 againMs = 0;
    double againCpu = 0;
    long againFaults = 0;
    {
        CObjVector again;
        again.setDevSize(100, 100);
        again.setVirSize(65535, 65535);
        again.setRealSize(1000.0f, 1000.0f);
        const long faults0 = minorFaults();
        t.start();
        const double cpu1 = BenchProcess::threadCpuMs();
        again.LoadFile(path, 0);
        again.setProperty(outline, true);
        againMs = t.elapsed();
        againCpu = BenchProcess::threadCpuMs() - cpu1;
        againFaults = minorFaults() - faults0;
    }

    std::printf("dxf  %d KB, %d entities, %d paths, %d elements (%lld MB of elements)%s\n"
                "     file read into the object (LoadFile) %lld ms wall, %.0f ms CPU; peak %ld MB (%ld MB before),"
                " %ld page faults\n"
                "     and ready for the canvas (scene paths) %lld ms wall, %.0f ms CPU, target 1000 ms; peak %ld MB\n"
                "     its bounding box %lld ms\n"
                "     dxflib parse with the block stores alone %lld ms; fresh memory costs %lld ms per 100 MB here\n",
                kb, n, int(obj.m_listPath.size()), elements, static_cast<long long>(qint64(elements) * 24 >> 20),
                ok ? "" : " FAILED", static_cast<long long>(loadMs), loadCpu, loadPeak / 1024, rssBefore / 1024,
                loadFaults, static_cast<long long>(readyMs), readyCpu, readyPeak / 1024, static_cast<long long>(boxMs),
                static_cast<long long>(parseMs), static_cast<long long>(freshMsPer100Mb));
    std::printf("     the same import into memory the process already holds: %lld ms wall, %.0f ms CPU,"
                " %ld page faults\n",
                static_cast<long long>(againMs), againCpu, againFaults);
    return ok && readyMs < 1000 ? 0 : 1;
}
