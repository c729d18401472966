// SVG reader: any bytes are read without crash or undefined behaviour; a
// failed read leaves the outputs as they were.
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "import/svg/svg2qpainterpath.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt Svg looks up fonts for text elements: it needs the application object.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QList<QPainterPath> paths{QPainterPath(QPointF(1, 2))};
    float w = -1;
    float h = -2;
    if (!svg2QPainterPath(bytes.data(), bytes.size(), 254, paths, w, h)) {
        if (paths.size() != 1 || w != -1 || h != -2)
            __builtin_trap();
    } else if (!(w >= 0) || !(h >= 0)) {
        __builtin_trap();
    }
    return 0;
}
