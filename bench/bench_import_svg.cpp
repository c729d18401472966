// A 5 MB SVG (tens of thousands of shapes) and a large PLT plot read in
// under 1 s each. Exits 1 when one is over.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

#include <sys/resource.h>

#include <cstdio>

#include "import/hpglscanner.h"
#include "import/plotter.h"
#include "import/svgcapturedevice.h"
#include "import/svgoutlinesource.h"
#include "import/svg2qpainterpath.h"

namespace {

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300mm\" height=\"200mm\" "
                     "viewBox=\"0 0 3000 2000\">\n";
    int n = 0;
    while (svg.size() < 5 * 1024 * 1024) {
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
    QList<QPainterPath> paths;
    float w = 0, h = 0;
    QElapsedTimer t;
    t.start();
    const bool ok = svg2QPainterPath(svg.data(), svg.size(), 254, paths, w, h);
    const qint64 svgMs = t.elapsed();
    const long svgPeak = peakRssMb();
    // The split, measured once more after the import (the heap is warm by
    // then, so the parts add up to less): our restyling pass, Qt Svg's parse,
    // Qt Svg's drawing into the capture engine.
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
    std::printf("svg  %d KB, %d shapes: %lld ms, target 1000 ms%s (peak %ld MB)\n"
                "     restyling %lld ms, Qt Svg parse %lld ms, Qt Svg drawing with capture %lld ms "
                "(warm heap)\n",
                int(svg.size() / 1024), int(paths.size()), static_cast<long long>(svgMs), ok ? "" : " FAILED",
                svgPeak, static_cast<long long>(prepareMs), static_cast<long long>(qtParseMs),
                static_cast<long long>(qtRenderMs));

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
    return ok && svgMs < 1000 && pltMs < 1000 ? 0 : 1;
}
