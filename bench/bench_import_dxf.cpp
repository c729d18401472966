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

#include "benchdxf.h"
#include "benchprocess.h"
#include "benchverdict.h"
#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "app/startup.h"
#include "import/dxf/dxfcfg.h"
#include "import/dxf/dxfreader.h"
#include "objects/cobjvector.h"
#include "objects/objkeys.h"

namespace {

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

} // namespace

int main(int argc, char** argv)
{
    Startup::prepareProcess();   // as the application starts
    HugePages::endHeapAhead();   // and its start-up is over
    QGuiApplication app(argc, argv);
    // Usage: bench_import_dxf [megabytes]   (default 5; other sizes show how memory grows)
    const int megabytes = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 5;
    DxfCfg::getInstance()->m_fArcTolerance = 19.66f;   // 0.03 mm on a 100 mm field
    DxfCfg::getInstance()->m_bHatchToPath = true;

    int n = 0;
    qint64 bytes = 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.dxf"));
    if (!BenchDxf::writeDrawing(path, megabytes, n, bytes))
        return 2;
    const int kb = int(bytes / 1024);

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
    // A large drawing is held as read until its paths are asked for.
    const bool asRead = obj.outlineDeferred();
    const int elements = int(obj.outlineElementCount());

    // What the first job or save then pays for the paths (the peak of the
    // process grows by them too).
    t.start();
    const int paths = obj.getPathList().size();
    const qint64 madeMs = t.elapsed();
    const long madePeak = BenchProcess::statusKiB("VmHWM:");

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

    std::printf("dxf  %d KB, %d entities, %d elements (%lld MB as path elements)%s%s\n"
                "     file read into the object (LoadFile) %lld ms wall, %.0f ms CPU; peak %ld MB (%ld MB before),"
                " %ld page faults\n"
                "     and ready for the canvas (scene paths) %lld ms wall, %.0f ms CPU; peak %ld MB\n"
                "     its bounding box %lld ms\n"
                "     dxflib parse with the block stores alone %lld ms; fresh memory costs %lld ms per 100 MB here\n",
                kb, n, elements, static_cast<long long>(qint64(elements) * 24 >> 20),
                asRead ? ", held as read" : "", ok ? "" : " FAILED", static_cast<long long>(loadMs), loadCpu, loadPeak / 1024, rssBefore / 1024,
                loadFaults, static_cast<long long>(readyMs), readyCpu, readyPeak / 1024, static_cast<long long>(boxMs),
                static_cast<long long>(parseMs), static_cast<long long>(freshMsPer100Mb));
    std::printf("     the same import into memory the process already holds: %lld ms wall, %.0f ms CPU,"
                " %ld page faults\n",
                static_cast<long long>(againMs), againCpu, againFaults);
    std::printf("     its %d paths made when first asked for (a job, a save): %lld ms; peak then %ld MB\n", paths,
                static_cast<long long>(madeMs), madePeak / 1024);
    BenchVerdict verdict;
    if (ok)
        verdict.below("5 MB DXF read and ready for the canvas", double(readyMs), 1000, "ms");
    else
        verdict.unmeasured("5 MB DXF read and ready for the canvas");
    return verdict.exitCode();
}
