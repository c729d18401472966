// Time and peak memory of the hatch fill on the shapes users wait for.
// Usage: bench_hatchfill [case]   (no argument runs every case in order)
// cases: square10 text40 square100 square300 dxf
// A square as large as its field is the case that matters for the lenses
// in use (100 to 300 mm fields): its hatch should take under 100 ms.
#include <QElapsedTimer>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

#include "app/services/cpucores.h"
#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "app/startup.h"
#include "import/dxf/dxfcfg.h"
#include "objects/cobjbase.h"
#include "objects/cobjvector.h"
#include "objects/objkeys.h"

#include "benchdxf.h"
#include "benchprocess.h"
#include "benchverdict.h"

namespace {

class BenchObj : public CObjBase
{
public:
    BenchObj()
    {
        const GlobalCfg* cfg = GlobalCfg::getInstance();
        setDevSize(cfg->m_nDevWidth, cfg->m_nDevHeight);
        setVirSize(cfg->m_nScreenVirWidth, cfg->m_nScreenVirHeight);
        setRealSize(cfg->m_nScreenRealWidth, cfg->m_nScreenRealHeight);
    }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
    QRectF boundingRect() const override { return m_rectScene; }
};

// Virtual units per millimetre on the field currently set (65535 across it).
double virPerMm()
{
    const GlobalCfg* cfg = GlobalCfg::getInstance();
    return double(cfg->m_nScreenVirWidth) / cfg->m_nDevWidth;
}

void setField(int mm)
{
    GlobalCfg::getInstance()->Init(mm, mm, 1000, 1000);
}

long peakKiB()
{
    return BenchProcess::statusKiB("VmHWM:");
}

QList<QPainterPath> square(double mm)
{
    QPainterPath p;
    p.addRect(0, 0, mm * virPerMm(), mm * virPerMm());
    return {p};
}

QList<QPainterPath> glyphs(int count, double heightMm)
{
    QFont font("Liberation Sans");
    const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    if (id >= 0)
        font = QFont(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(1000);
    const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789&@%$";
    QList<QPainterPath> out;
    for (int i = 0; i < count; ++i) {
        QPainterPath g;
        g.addText(0, 0, font, QString(letters.at(i % letters.size())));
        const QRectF b = g.boundingRect();
        const double s = heightMm * virPerMm() / b.height();
        QTransform t;
        t.translate((i % 10) * 6 * virPerMm(), (i / 10) * 6 * virPerMm());
        t.scale(s, s);
        t.translate(-b.left(), -b.top());
        out.append(t.map(g));
    }
    return out;
}

// targetMs 0: no target for the case.
void run(BenchVerdict& verdict, const char* name, const QList<QPainterPath>& paths, double spaceMm, int repeats,
         double targetMs = 0)
{
    BenchObj o;
    QVariantMap m{{ObjKey::FillSpace, spaceMm}, {ObjKey::FillType, 2}};
    o.setProperty(m, false);
    qint64 best = -1;
    int segments = 0;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        o.createFill(paths, nullptr);
        const qint64 us = t.nsecsElapsed() / 1000;
        if (best < 0 || us < best)
            best = us;
    }
    for (const QPainterPath& p : qAsConst(o.m_listFillPath))
        segments += p.elementCount() / 2;
    std::printf("%-28s %8.1f ms %7d segments  peak %ld KiB\n", name, best / 1000.0, segments, peakKiB());
    if (targetMs > 0)
        verdict.below(name, best / 1000.0, targetMs, "ms");
}

// The outlines of the DXF benchmarks' 5 MB drawing (one path of millions of
// points beside thousands of small ones), hatched as a job asks for them.
void drawing(BenchVerdict& verdict)
{
    DxfCfg::getInstance()->m_fArcTolerance = 19.66f; // 0.03 mm on a 100 mm field
    DxfCfg::getInstance()->m_bHatchToPath = true;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.dxf"));
    int entities = 0;
    qint64 bytes = 0;
    CObjVector obj;
    obj.setDevSize(100, 100);
    obj.setVirSize(65535, 65535);
    obj.setRealSize(1000.0f, 1000.0f);
    if (!BenchDxf::writeDrawing(path, 5, entities, bytes) || !obj.LoadFile(path, 0)) {
        std::printf("5 MB DXF drawing: import FAILED\n");
        verdict.unmeasured("5 MB DXF drawing");
        return;
    }
    QVariantMap m{{ObjKey::FillMode, 3}, {ObjKey::FillSpace, 0.03}, {ObjKey::FillType, 2}};
    obj.setProperty(m, false);
    const QList<QPainterPath> paths = obj.getPathList();
    const long before = peakKiB();
    qint64 best = -1;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        obj.createFill(paths, nullptr);
        const qint64 us = t.nsecsElapsed() / 1000;
        if (best < 0 || us < best)
            best = us;
    }
    int segments = 0;
    for (const QPainterPath& p : qAsConst(obj.m_listFillPath))
        segments += p.elementCount() / 2;
    std::printf("%-28s %8.1f ms %7d segments  peak %ld KiB (%ld before the fill), %d paths, %d cores, load %s\n",
                "5 MB DXF drawing, 0.03 mm", best / 1000.0, segments, peakKiB(), before, int(paths.size()),
                CpuCores::usable(), BenchProcess::loadAverage().constData());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Startup::prepareProcess();   // as the application starts
    HugePages::endHeapAhead();   // and its start-up is over
    QGuiApplication app(argc, argv);
    setField(100);
    const QString which = argc > 1 ? QString(argv[1]) : QString();
    std::printf("%-28s %30s peak %ld KiB\n", "process before any fill", "", peakKiB());
    BenchVerdict verdict;

    if (which.isEmpty() || which == "square10")
        run(verdict, "10 mm square, 0.01 mm", square(10), 0.01, 5);
    if (which.isEmpty() || which == "text40")
        run(verdict, "40 glyphs 5 mm, 0.02 mm", glyphs(40, 5), 0.02, 5);
    if (which.isEmpty() || which == "square100")
        run(verdict, "100 mm square, 0.01 mm", square(100), 0.01, 3, 100);
    if (which.isEmpty() || which == "square300") {
        setField(300);
        run(verdict, "300 mm square, 0.01 mm", square(300), 0.01, 3, 100);
        setField(100);
    }
    if (which.isEmpty() || which == "dxf")
        drawing(verdict);
    return verdict.exitCode();
}
