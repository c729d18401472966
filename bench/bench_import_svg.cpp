// A 5 MB SVG (tens of thousands of shapes) and a large PLT plot read in
// under 1 s each. The SVG is timed as a user imports it: the file read into a
// new vector object (the import's worker thread), then the object placed on
// the canvas. Exits non-zero when one is over.
// Usage: bench_import_svg [megabytes]   (default 5; the SVG's size, to see
// memory grow with it)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "app/startup.h"
#include "document/model/document.h"
#include "import/hpgl/hpglscanner.h"
#include "import/hpgl/plotter.h"
#include "import/svg/svgcapturedevice.h"
#include "import/svg/svgoutlinesource.h"
#include "import/svg/svg2qpainterpath.h"
#include "objects/cobjvector.h"
#include "objects/objkeys.h"

#include "benchverdict.h"

namespace {

// CPU time of the whole process: the import restyles on a second thread.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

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

QByteArray drawing(int megabytes)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300mm\" height=\"200mm\" "
                     "viewBox=\"0 0 3000 2000\">\n";
    int n = 0;
    while (svg.size() < megabytes * 1024 * 1024) {
        const int x = (n * 37) % 2900, y = (n * 53) % 1900;
        svg += QStringLiteral("<g transform=\"translate(%1,%2)\"><path d=\"M0 0 C10 20 30 20 40 0 "
                              "L40 40 Q20 60 0 40 Z\" fill=\"#%3\" stroke=\"black\"/>"
                              "<circle cx=\"20\" cy=\"20\" r=\"%4\"/></g>\n")
                   .arg(x)
                   .arg(y)
                   .arg(n % 4096, 3, 16, QChar('0'))
                   .arg(1 + n % 9)
                   .toUtf8();
        ++n;
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    Startup::prepareProcess();   // as the application starts
    HugePages::endHeapAhead();   // and its start-up is over
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 5;
    QTemporaryDir dir;
    const QString file = dir.filePath("drawing.svg");
    QByteArray svg = drawing(megabytes);
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(svg) != svg.size())
            return 2;
    }
    const int svgKb = int(svg.size() / 1024);
    svg.clear();
    svg.squeeze();

    // The import as the user starts it: EditObjectView::importVectorFile.
    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);
    Document doc;
    doc.setRealSize(1000, 1000, 10000, 10000);
    doc.setDevSize(100, 100);
    doc.setVirSize(65535, 65535);
    CObjVector* obj = doc.createObjVector();
    const long faultsBefore = minorFaults();
    QElapsedTimer t;
    t.start();
    double cpu = processCpuMs();
    const bool ok = obj->LoadFile(file, 0) && obj->m_listPath.size() == 1;
    const qint64 loadMs = t.elapsed();
    const double loadCpu = processCpuMs() - cpu;
    const long loadFaults = minorFaults() - faultsBefore;
    const long loadPeak = peakRssMb();
    const int elements = ok ? obj->m_listPath.first().elementCount() : 0;
    t.start();
    cpu = processCpuMs();
    {
        QVariantMap map;
        map[ObjKey::FillMode] = 1;
        map[ObjKey::FillType] = 1;
        obj->setProperty(map, true);
        doc.addObjItem(obj);
    }
    const qint64 placeMs = t.elapsed();
    const double placeCpu = processCpuMs() - cpu;
    const qint64 svgMs = loadMs + placeMs;
    std::printf("svg  %d KB, %d elements: %lld ms (cpu %.0f ms)%s (peak %ld MB)\n"
                "     read into the object %lld ms (cpu %.0f ms, %ld page faults, peak %ld MB), "
                "placed %lld ms (cpu %.0f ms)\n",
                svgKb, elements, static_cast<long long>(svgMs), loadCpu + placeCpu, ok ? "" : " FAILED",
                peakRssMb(), static_cast<long long>(loadMs), loadCpu, loadFaults, loadPeak,
                static_cast<long long>(placeMs), placeCpu);
    BenchVerdict verdict;
    if (ok)
        verdict.below("svg read and placed", double(svgMs), 1000, "ms");
    else
        verdict.unmeasured("svg read and placed");
    doc.clear();

    // The reader alone, and its split, measured once more (the heap is warm
    // by then, so the parts add up to less): our restyling pass, Qt Svg's
    // parse, Qt Svg's drawing into the capture engine.
    svg = drawing(megabytes);
    QList<QPainterPath> paths;
    float w = 0, h = 0;
    t.start();
    cpu = processCpuMs();
    const bool read = svg2QPainterPath(svg.data(), svg.size(), 254, paths, w, h);
    const qint64 readMs = t.elapsed();
    const double readCpu = processCpuMs() - cpu;
    const int shapes = paths.size();
    paths.clear();
    QByteArray outlines;
    QSizeF size;
    QRectF viewBox;
    t.start();
    SvgOutlineSource::prepare(svg, 254, outlines, size, viewBox);
    const qint64 prepareMs = t.elapsed();
    t.start();
    QSvgRenderer renderer;
    renderer.load(outlines);
    const qint64 qtParseMs = t.elapsed();
    t.start();
    {
        SvgCaptureDevice device;
        QPainter painter(&device);
        renderer.render(&painter, QRectF(QPointF(0, 0), size));
        painter.end();
    }
    const qint64 qtRenderMs = t.elapsed();
    std::printf("     svg2QPainterPath from memory, %d shapes: %lld ms (cpu %.0f ms)%s\n"
                "     restyling %lld ms, Qt Svg parse %lld ms, Qt Svg drawing with capture %lld ms "
                "(warm heap)\n",
                shapes, static_cast<long long>(readMs), readCpu, read ? "" : " FAILED",
                static_cast<long long>(prepareMs), static_cast<long long>(qtParseMs),
                static_cast<long long>(qtRenderMs));
    if (!read)
        verdict.unmeasured("svg2QPainterPath from memory");

    // 200000 sub-paths, every tenth one drawn again.
    std::string plt = "IN;";
    for (int i = 0; i < 200000; ++i) {
        const int k = i % 10 == 9 ? i - 5 : i;
        const int x = (k * 97) % 40000, y = (k * 61) % 40000;
        plt += "PU" + std::to_string(x) + "," + std::to_string(y) + ";PD" + std::to_string(x + 50)
               + "," + std::to_string(y) + "," + std::to_string(x + 50) + ","
               + std::to_string(y + 50) + ";";
    }
    t.start();
    Plotter plotter;
    plotter.initialize();
    {
        HPGLScanner scanner(&plotter);
        scanner.scanHPGLCode(plt);
    }
    const QPainterPath fitted = plotter.getAllPath(26214, 26214);
    const qint64 pltMs = t.elapsed();
    std::printf("plt  %d KB, %d elements: %lld ms (peak %ld MB)\n", int(plt.size() / 1024),
                fitted.elementCount(), static_cast<long long>(pltMs), peakRssMb());
    verdict.below("plt read and fitted", double(pltMs), 1000, "ms");

    // What a page of memory the process has not touched before costs here:
    // most of the time above on a machine where this is high.
    {
        QElapsedTimer f;
        f.start();
        std::vector<char> probe(100u << 20);
        for (size_t i = 0; i < probe.size(); i += 4096)
            probe[i] = char(i);
        std::printf("     fresh memory costs %lld ms per 100 MB here\n",
                    static_cast<long long>(f.elapsed() + (probe[4096] == 1 ? 1 : 0)));
    }
    return verdict.exitCode();
}
