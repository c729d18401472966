// The 5 MB DXF of the import benchmark on the canvas: from the start of the
// import to the first painted frame, steady repaints, repaints after a wheel
// step, and the peak memory of the whole process per MB of DXF. Then, with
// the process bound to one core, the import to the first frame as it runs
// there against the same file read whole, all on one thread (and read in
// eight pieces, the threads taking turns on the core).
// Usage: bench_canvas_dxf [megabytes] [repaints] [one-core runs]   (default 5 MB, 3 repaints, 3 runs)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sched.h>

#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "document/document.h"
#include "document/mygraphicsscene.h"
#include "document/mygraphicsview.h"
#include "import/dxfcfg.h"
#include "import/dxfreader.h"
#include "objects/cobjvector.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

#include "benchdocument.h"
#include "benchdxf.h"
#include "benchprocess.h"

using BenchProcess::processCpuMs;
using BenchProcess::statusKiB;
using BenchProcess::threadCpuMs;

namespace {

// What the facade's vector import runs (importVectorTask, then
// importVectorFile): the drawing as an outline, centred on the field.
bool importDrawing(Document& doc, const QString& path)
{
    CObjVector* obj = doc.createObjVector();
    if (!obj->LoadFile(path, 0))
        return false;
    QVariantMap outline;
    outline[ObjKey::FillMode] = 1;
    outline[ObjKey::FillType] = 1;
    obj->setProperty(outline, true);
    doc.addObjItem(obj);
    SelectBuffer* sb = doc.getSelectBuffer();
    float cx = 0, cy = 0;
    sb->GetCenterPos(cx, cy);
    sb->Offset(-cx, -cy);
    return true;
}

// Import to the first painted frame on a fresh canvas, ms; -1 on failure.
qint64 importToFirstFrame(const QString& path)
{
    Document doc;
    BenchDocument::setUp(doc);
    MyGraphicsView* view = BenchDocument::showCanvas(doc);
    QImage img(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view->viewport()->render(&img);
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    if (!importDrawing(doc, path))
        return -1;
    view->viewport()->render(&img);
    return t.elapsed();
}

qint64 median(QList<qint64> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.at(ms.size() / 2);
}

QByteArray spread(QList<qint64> ms)
{
    std::sort(ms.begin(), ms.end());
    return QStringLiteral("min/median/max %1/%2/%3 ms").arg(ms.first()).arg(ms.at(ms.size() / 2)).arg(ms.last())
        .toLatin1();
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    HugePages::useForHeap(argv); // as the application starts
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const int repaints = argc > 2 ? qMax(1, atoi(argv[2])) : 3;
    const int oneCoreRuns = argc > 3 ? qMax(0, atoi(argv[3])) : 3;
    DxfCfg::getInstance()->m_fArcTolerance = 19.66f; // 0.03 mm on a 100 mm field
    DxfCfg::getInstance()->m_bHatchToPath = true;

    int entities = 0;
    qint64 bytes = 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.dxf"));
    if (!BenchDxf::writeDrawing(path, megabytes, entities, bytes))
        return 2;
    const double dxfMb = bytes / (1024.0 * 1024.0);

    Document doc;
    BenchDocument::setUp(doc);
    MyGraphicsView* view = BenchDocument::showCanvas(doc);
    QWidget* vp = view->viewport();
    QImage img(vp->size(), QImage::Format_ARGB32_Premultiplied);
    vp->render(&img); // the empty canvas, as the window shows it before the import
    QCoreApplication::processEvents();

    std::printf("dxf %.1f MB, %d entities; load average %s\n", dxfMb, entities,
                BenchProcess::loadAverage().constData());

    // The process before the drawing (libraries, fonts, the empty canvas):
    // what the figure per MB of DXF holds besides the drawing.
    const long before = statusKiB("VmRSS:");

    // The import, then the first frame of the canvas.
    QElapsedTimer t;
    t.start();
    double cpu = threadCpuMs();
    // All threads too: the helpers make most of the drawing, some of it
    // while the file is still read.
    const double allCpu = processCpuMs();
    if (!importDrawing(doc, path)) {
        std::printf("import FAILED\n");
        return 1;
    }
    const qint64 importMs = t.elapsed();
    const double importCpu = threadCpuMs() - cpu;
    const double importAll = processCpuMs() - allCpu;
    vp->render(&img);
    const qint64 firstMs = t.elapsed();
    const double firstCpu = threadCpuMs() - cpu;
    const double firstAll = processCpuMs() - allCpu;
    std::printf("%-40s %6lld ms (cpu %5.0f ms, all threads %5.0f ms)\n", "import", (long long)importMs, importCpu,
                importAll);
    std::printf("%-40s %6lld ms (cpu %5.0f ms, all threads %5.0f ms)   target < 1000\n",
                "import to the first painted frame", (long long)firstMs, firstCpu, firstAll);

    auto repaint = [&](const char* what, const char* target) {
        t.restart();
        const double c = threadCpuMs();
        const double all = processCpuMs();
        vp->render(&img);
        std::printf("%-40s %6lld ms (cpu %5.0f ms, all threads %5.0f ms)   %s\n", what, (long long)t.elapsed(),
                    threadCpuMs() - c, processCpuMs() - all, target);
    };
    // With the drawing selected (as after the import) and without.
    for (int i = 0; i < repaints; ++i)
        repaint("steady repaint, selected", "target < 30");
    doc.getSelectBuffer()->Clear();
    doc.getScene()->clearSelection();
    for (int i = 0; i < repaints; ++i)
        repaint("steady repaint", "target < 30");
    for (const double step : {1.1, 1.1, 1 / 1.1, 1 / 1.1, 1 / 1.1}) {
        view->scale(step, step);
        repaint(step > 1 ? "repaint after a zoom step in" : "repaint after a zoom step out", "target < 100");
        repaint("steady repaint", "target < 30");
    }
    // Zoomed in on a corner of the drawing.
    view->scale(8, 8);
    view->centerOn(QPointF(100, 100));
    repaint("repaint zoomed in 8x", "target < 100");
    repaint("steady repaint", "target < 30");
    view->scale(1 / 8.0, 1 / 8.0);
    repaint("repaint zoomed back out", "target < 100");
    // Until nothing is pending (at most a second).
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);
    repaint("steady repaint", "target < 30");
    // Zoomed in after the drawing was shown for a while, as a user looks
    // before turning the wheel: the canvas may use the time.
    view->scale(1.1, 1.1);
    repaint("repaint after a zoom step in", "target < 100");
    BenchProcess::waitFor([] { return false; }, 1000);
    view->scale(2, 2);
    repaint("repaint zoomed in 2x, 1 s after the last", "target < 100");

    const long hwm = statusKiB("VmHWM:");
    std::printf("memory VmRSS %ld KiB, peak VmHWM %ld KiB: %.1f MB per MB of DXF   target < 25\n",
                statusKiB("VmRSS:"), hwm, hwm / 1024.0 / dxfMb);
    std::printf("  of which before the import %ld KiB (%.1f MB per MB), since %.1f MB per MB\n", before,
                before / 1024.0 / dxfMb, (hwm - before) / 1024.0 / dxfMb);
    if (oneCoreRuns == 0)
        return 0;

    // Bound to the core this thread is on; threads started from here on
    // inherit it. Each way in turn, so that the machine's load falls on all.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    if (sched_setaffinity(0, sizeof(one), &one) != 0) {
        std::printf("cannot bind to one core\n");
        return 1;
    }
    QList<qint64> bound, whole, eight;
    for (int i = 0; i < oneCoreRuns; ++i) {
        DxfReader::setPieceReading(0);
        bound.append(importToFirstFrame(path));
        DxfReader::setPieceReading(1);
        whole.append(importToFirstFrame(path));
        DxfReader::setPieceReading(8);
        eight.append(importToFirstFrame(path));
    }
    DxfReader::setPieceReading(0);
    const qint64 boundMed = median(bound), wholeMed = median(whole);
    std::printf("bound to one core, import to the first frame:\n");
    std::printf("  as it runs there                      %s\n", spread(bound).constData());
    std::printf("  read whole, one thread                %s\n", spread(whole).constData());
    std::printf("  read in eight pieces                  %s\n", spread(eight).constData());
    std::printf("  as it runs against read whole (medians) %lld / %lld ms  (target: no slower, within 5 %%)  %s  load %s\n",
                boundMed, wholeMed, boundMed <= wholeMed * 105 / 100 ? "ok" : "SLOWER",
                BenchProcess::loadAverage().constData());
    return 0;
}
