// Large pictures inside the size limits, imported as the user's "Image"
// command does (EditObjectView::createImage): the longest the window's event
// loop waits meanwhile, measured as the largest gap between the ticks of a
// 5 ms timer from the call until the object is on the canvas, and the time
// until then. Target: the window never waits 100 ms.
// The pictures are written at run time, a few hundred KB each, and decode to
// hundreds of MB: 8000 x 8000 RGBA (all transparent), 8000 x 8000 black RGB,
// 16000 x 4000 at 1 bit a pixel.
// Usage: bench_import_pictures [rounds]   (default 3 per picture)
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "app/services/appproperties.h"
#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "app/startup.h"
#include "app/services/parammanage.h"
#include "document/document.h"
#include "document/editobjectview.h"

#include "benchpictures.h"
#include "benchprocess.h"
#include "benchverdict.h"

namespace {

constexpr double kLongestWaitTargetMs = 100;
constexpr int kTickMs = 5;

struct Picture
{
    const char* name;
    int w, h;
    BenchPictures::PngColour colour;
    int bitDepth;
};

struct Round
{
    qint64 longestWaitMs = -1;
    qint64 totalMs = -1;
    bool taken = false;
};

// One import from inside the running event loop, so that the call itself
// counts as a wait of the window.
Round importOnce(EditObjectView& view, Document& doc, const QString& path)
{
    Round r;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(kTickMs);
    QObject::connect(&tick, &QTimer::timeout, [&] { r.longestWaitMs = std::max(r.longestWaitMs, sinceTick.restart()); });
    bool done = false;
    QElapsedTimer total;
    QTimer::singleShot(0, [&] {
        total.start();
        sinceTick.start();
        tick.start();
        r.taken = view.createImage(path);
        r.totalMs = total.elapsed();
        r.longestWaitMs = std::max(r.longestWaitMs, sinceTick.restart());
        done = true;
    });
    BenchProcess::waitFor([&] { return done; }, 120000);
    // A few ticks after the call: what it left for the event loop counts too.
    BenchProcess::waitFor([] { return false; }, 4 * kTickMs);
    tick.stop();
    doc.clear();
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    Startup::prepareProcess();   // as the application starts
    HugePages::endHeapAhead();   // and its start-up is over
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    app.setProperty(AppProperty::ClientParamPath, dir.path() + QLatin1Char('/'));
    ParamManage pm;
    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);
    Document doc;
    doc.setRealSize(1000, 1000, 10000, 10000);
    doc.setDevSize(100, 100);
    doc.setVirSize(65535, 65535);
    EditObjectView view(&doc, &pm);

    const Picture pictures[] = {
        {"8000 x 8000 RGBA", 8000, 8000, BenchPictures::PngRgba, 8},
        {"8000 x 8000 black RGB", 8000, 8000, BenchPictures::PngRgb, 8},
        {"16000 x 4000 1-bit", 16000, 4000, BenchPictures::PngGrey, 1},
    };
    std::printf("load average %s, %d rounds a picture\n", BenchProcess::loadAverage().constData(), rounds);
    BenchVerdict verdict;
    for (const Picture& p : pictures) {
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        if (!BenchPictures::writePng(path, p.w, p.h, p.colour, p.bitDepth, p.h)) {
            verdict.unmeasured(p.name);
            continue;
        }
        const qint64 kb = QFileInfo(path).size() / 1024;
        qint64 longest = -1;
        bool allTaken = true;
        for (int i = 0; i < rounds; ++i) {
            const Round r = importOnce(view, doc, path);
            allTaken = allTaken && r.taken;
            longest = std::max(longest, r.longestWaitMs);
            std::printf("%-22s %6lld KB  round %d: window waits %5lld ms, on the canvas after %5lld ms%s\n", p.name,
                        static_cast<long long>(kb), i + 1, static_cast<long long>(r.longestWaitMs),
                        static_cast<long long>(r.totalMs), r.taken ? "" : " (REFUSED)");
            std::fflush(stdout);
        }
        const QByteArray what = QByteArray("window's longest wait, ") + p.name;
        if (allTaken)
            verdict.below(what.constData(), double(longest), kLongestWaitTargetMs, "ms");
        else
            verdict.unmeasured(what.constData());
    }
    std::printf("load average %s\n", BenchProcess::loadAverage().constData());
    return verdict.exitCode();
}
