// PLT/HPGL reader: any text is read without crash, undefined behaviour or
// hang, and a non-empty result always fits the requested box; a file the
// import refuses as cut short draws nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "import/hpgl/hpglscanner.h"
#include "import/hpgl/plotter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Plotter plotter;
    plotter.initialize();
    {
        HPGLScanner scanner(&plotter);
        scanner.scanHPGLCode(text);
    }
    const QPainterPath path = plotter.getAllPath(26214, 26214);
    if (!path.isEmpty()) {
        const QRectF r = path.controlPointRect();
        const double slack = 1.0;
        if (r.width() > 26214 + slack || r.height() > 26214 + slack
            || std::abs(r.center().x() - 13107) > slack || std::abs(r.center().y() - 13107) > slack)
            __builtin_trap();
    }
    QString cutShort;
    const QPainterPath imported =
        hpglDrawing(QByteArray(reinterpret_cast<const char*>(data), int(size)), 26214, 26214, &cutShort);
    if (!cutShort.isEmpty() && !imported.isEmpty())
        __builtin_trap();
    return 0;
}
