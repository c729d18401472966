// Canvas repaint and rubber-band selection with many text objects.
// Usage: bench_canvas [objects] [repaints]   (default 10000 objects, 3
// repaints) Targets, meant on one core: every steady repaint and every repaint
// after the idle refresh under 30 ms, each of the two repaints after a zoom
// step and the repaint with everything selected under 20 ms, the rubber band
// under 100 ms.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <ctime>

#include <sys/resource.h>

#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "app/startup.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
#include "objects/cobjtext.h"
#include "objects/itempaintcache.h"
#include "objects/selectbuffer.h"

#include "benchdocument.h"
#include "benchprocess.h"
#include "benchverdict.h"

namespace {

using BenchProcess::processCpuMs;
using BenchProcess::statusKiB;
using BenchProcess::threadCpuMs;

// Page faults of this thread so far (fresh memory touched shows here).
long threadMinorFaults()
{
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    return ru.ru_minflt;
}

// Anonymous memory of the process held in huge pages, in KiB; -1 when it
// cannot be read. Without them each repaint walks far more page tables.
long anonHugeKiB()
{
    QFile f("/proc/self/smaps_rollup");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("AnonHugePages:"))
            return line.mid(14).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Startup::prepareProcess();   // as the application starts
    HugePages::endHeapAhead();   // and its start-up is over
    QApplication app(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 10000;
    const int repaints = argc > 2 ? atoi(argv[2]) : 3;
    BenchVerdict verdict;
    // The slowest sample of each target.
    double steadyMs = 0, zoomMs = 0, afterRefreshMs = 0;

    Document doc;
    BenchDocument::setUp(doc);
    MyGraphicsView* view = BenchDocument::showCanvas(doc);

    QElapsedTimer t;
    t.start();
    const int side = int(std::ceil(std::sqrt(double(count))));
    for (int i = 0; i < count; ++i) {
        CObjText* obj = doc.createObjText();
        QVariantMap map;
        map.insert("TextFontHeight", 0.5);
        map.insert("Text", QString::number(i));
        obj->setProperty(map, true);
        doc.addObjItem(obj);
        SelectBuffer* sel = doc.getSelectBuffer();
        float cx = 0, cy = 0;
        sel->GetCenterPos(cx, cy);
        sel->Offset(-48 + 96.0f * (i % side) / side - cx, 48 - 96.0f * (i / side) / side - cy);
    }
    doc.getSelectBuffer()->Clear();
    doc.getScene()->clearSelection();
    std::printf("built %d text objects in %lld ms\n", count, (long long)t.elapsed());

    // Each figure is one paint event of the viewport rendered into an image:
    // the path a screen repaint takes, zoom frame included.
    QWidget* vp = view->viewport();
    QImage img(vp->size(), QImage::Format_ARGB32_Premultiplied);
    double allCpu = 0; // of the last repaint, helper threads included
    auto repaint = [&](const char* what, const char* target) {
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuMs();
        const double all = processCpuMs();
        const long faults = threadMinorFaults();
        vp->render(&img);
        const double ms = wall.nsecsElapsed() / 1e6;
        std::printf("%-34s %6.1f ms (cpu %4.0f ms, %ld faults)%s\n", what, ms, threadCpuMs() - cpu,
                    threadMinorFaults() - faults, target);
        allCpu = processCpuMs() - all;
        return ms;
    };
    // The crisp drawings the zoom frame left for later, worked off from the
    // event loop as the application does, and the repaint that follows them.
    auto idleRefresh = [&]() {
        const int pending = ItemPaintCache::pendingRefreshes();
        t.restart();
        const double cpu = threadCpuMs();
        int rounds = 0;
        while (ItemPaintCache::pendingRefreshes() > 0) {
            QCoreApplication::processEvents();
            ++rounds;
        }
        QCoreApplication::processEvents();
        std::printf("%-34s %6lld ms (cpu %4.0f ms) %d items in %d event-loop rounds\n", "idle refresh",
                    (long long)t.elapsed(), threadCpuMs() - cpu, pending, rounds);
    };
    const char* kTarget = " (target < 30)";
    const char* kZoomTarget = " (target < 20)";

    // Once after a load every outline is rasterised into its cached image,
    // on the painting thread and one helper.
    repaint("first repaint after load", " (one-off: every outline rasterised once)");
    std::printf("%-34s %6.0f ms\n", "  its cpu, all threads", allCpu);
    idleRefresh();
    for (int round = 0; round < repaints; ++round)
        steadyMs = qMax(steadyMs, repaint("steady repaint", kTarget));

    // Wheel steps: each zoom frame shows the old drawings scaled.
    for (const double step : {1.1, 1.1, 1 / 1.1}) {
        view->scale(step, step);
        zoomMs = qMax(zoomMs,
                      repaint(step > 1 ? "first repaint after zoom in" : "first repaint after zoom out", kZoomTarget));
        zoomMs = qMax(zoomMs, repaint("second repaint, refresh pending", kZoomTarget));
        idleRefresh();
        afterRefreshMs = qMax(afterRefreshMs, repaint("repaint after the idle refresh", kTarget));
    }
    view->scale(1 / 1.1, 1 / 1.1);
    idleRefresh();

    // For comparison: the view rendered into a painter directly (exports,
    // thumbnails), where a stale drawing is redrawn at once, as every paint
    // did before the zoom frame.
    auto renderDirect = [&](const char* what) {
        QPainter p(&img);
        t.restart();
        const double cpu = threadCpuMs();
        view->render(&p);
        p.end();
        std::printf("%-34s %6lld ms (cpu %4.0f ms)\n", what, (long long)t.elapsed(), threadCpuMs() - cpu);
    };
    renderDirect("QGraphicsView::render");
    renderDirect("QGraphicsView::render");
    view->scale(1.1, 1.1);
    renderDirect("QGraphicsView::render, zoomed");
    renderDirect("QGraphicsView::render");
    view->scale(1 / 1.1, 1 / 1.1);
    renderDirect("QGraphicsView::render, zoomed out");
    // What the cache saves: every outline rasterised in the paint.
    ItemPaintCache::setEnabled(false);
    repaint("repaint without the cache", "");
    // The first paint above also set up Qt's conversion of every path, kept
    // in the path for the next draw.
    repaint("repaint without the cache, again", "");
    ItemPaintCache::setEnabled(true);
    repaint("first repaint with the cache again", "");
    steadyMs = qMax(steadyMs, repaint("steady repaint", kTarget));

    // Rubber band over the whole field.
    const QPoint a = view->mapFromScene(QPointF(-20, -20));
    const QPoint b = view->mapFromScene(QPointF(1020, 1020));
    t.restart();
    QMouseEvent press(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    QMouseEvent move(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
    const qint64 bandMs = t.elapsed();
    const int selected = int(doc.getScene()->selectedItems().size());
    std::printf("rubber band: %d selected in %lld ms (target < 100)\n", selected, (long long)bandMs);
    const double allSelectedMs = repaint("repaint with all selected", kZoomTarget);
    std::printf("memory VmRSS %ld KiB   VmHWM %ld KiB   in huge pages %ld KiB\n", statusKiB("VmRSS:"),
                statusKiB("VmHWM:"), anonHugeKiB());

    verdict.below("steady repaint, slowest", steadyMs, 30, "ms");
    verdict.below("repaint after a zoom step, slowest", zoomMs, 20, "ms");
    verdict.below("repaint after the idle refresh, slowest", afterRefreshMs, 30, "ms");
    if (selected == count)
        verdict.below("rubber band selecting all", double(bandMs), 100, "ms");
    else
        verdict.unmeasured("rubber band selecting all");
    verdict.below("repaint with all selected", allSelectedMs, 20, "ms");
    return verdict.exitCode();
}
