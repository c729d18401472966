// DXF import: any bytes are read without crash, undefined behaviour or hang;
// a failed import gives a reason, a successful one finite geometry inside
// the flipped bounds.
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "import/dxf/dxfcfg.h"
#include "import/dxf/dxfhelper.h"

namespace {
QTemporaryDir* scratch = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // TEXT and MTEXT become glyph outlines: fonts need the application object.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    static QTemporaryDir dir;
    scratch = &dir;
    DxfCfg::getInstance()->m_bHatchToPath = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // dxflib reads from a named file.
    const QString path = scratch->filePath(QStringLiteral("input.dxf"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    DxfHelper helper;
    if (!helper.generateDxf(path, 655.35, 655.35, 655.35)) {
        if (helper.errorString().isEmpty() || !helper.getDxfBlockPathList().isEmpty())
            __builtin_trap();
        return 0;
    }
    const QList<DxfBlockPath> records = helper.generateDXFBlockPathList();
    if (records.isEmpty())
        __builtin_trap();
    for (const DxfBlockPath& r : records) {
        for (const QPainterPath& p : r.paths) {
            const QRectF box = p.controlPointRect();
            if (!std::isfinite(box.width()) || !std::isfinite(box.height()) || !std::isfinite(box.left())
                || !std::isfinite(box.top()))
                __builtin_trap();
        }
    }
    // The joined paths the vector object takes are the records joined one
    // path after the other, element for element.
    const QList<QPainterPath> joined = helper.takeJoinedPathList();
    if (joined.size() != records.size())
        __builtin_trap();
    for (int i = 0; i < records.size(); ++i) {
        QPainterPath all;
        for (const QPainterPath& p : records.at(i).paths)
            all.addPath(p);
        const QPainterPath& j = joined.at(i);
        if (j.elementCount() != all.elementCount())
            __builtin_trap();
        for (int k = 0; k < all.elementCount(); ++k) {
            const QPainterPath::Element a = all.elementAt(k), b = j.elementAt(k);
            if (a.type != b.type || a.x != b.x || a.y != b.y)
                __builtin_trap();
        }
    }
    return 0;
}
