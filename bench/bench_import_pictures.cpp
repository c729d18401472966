// Large pictures inside the size limits on the three roads that decode them,
// measured as the longest the window's event loop waits (the largest gap
// between the ticks of a 5 ms timer) while each runs. Target on every road:
// the window never waits 100 ms.
// - import, as the user's "Image" command does (EditObjectView::createImage),
//   until the object is on the canvas;
// - document open (EditObjectView::openFile) of a document holding one
//   8000 x 8000 RGBA picture (a pattern, half of it transparent), its
//   stored copy inflated on open, with the resident and peak growth;
// - document save (EditObjectView::saveFile) of that document, its picture
//   encoded as a PNG;
// - the material library with two 8000 x 8000 pictures in a group: the start
//   (the panel built one second after construction), the panel shown, the
//   group expanded; with the growth of the resident memory beside each.
// The imported and library pictures are written at run time, a few hundred KB each, and decode to
// hundreds of MB: 8000 x 8000 RGBA (all transparent), 8000 x 8000 black RGB,
// 16000 x 4000 at 1 bit a pixel.
// Usage: bench_import_pictures [rounds]   (default 3 per picture and road)
// BENCH_GAPS=1 prints every wait of the window over 80 ms, with when it ended.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/services/appproperties.h"
#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "app/startup.h"
#include "app/services/parammanage.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "objects/cobjimage.h"
#include "ui/main/onesucaiwnd.h"
#include "ui/main/sucaiwnd.h"

#include "benchpictures.h"
#include "benchprocess.h"
#include "benchverdict.h"

namespace {

constexpr double kLongestWaitTargetMs = 100;
constexpr int kTickMs = 5;
// What a step leaves for the event loop counts too: ticks go on this long
// after it.
constexpr int kSettleMs = 300;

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

// Ticks of the window's event loop from start() on; the longest gap between
// two of them.
class WaitWatch
{
public:
    WaitWatch()
    {
        m_tick.setInterval(kTickMs);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { note(); });
    }
    void start()
    {
        m_longest = 0;
        m_since.start();
        m_all.start();
        m_tick.start();
    }
    void note()
    {
        const qint64 gap = m_since.restart();
        if (qEnvironmentVariableIsSet("BENCH_GAPS") && gap > 80)
            std::fprintf(stderr, "gap %lld ms ending at %lld ms\n", static_cast<long long>(gap),
                         static_cast<long long>(m_all.elapsed()));
        m_longest = std::max(m_longest, gap);
    }
    qint64 stop()
    {
        note();
        m_tick.stop();
        return m_longest;
    }

private:
    QTimer m_tick;
    QElapsedTimer m_since;
    QElapsedTimer m_all;
    qint64 m_longest = 0;
};

// One call from inside the running event loop, so that the call itself
// counts as a wait of the window.
Round callOnce(const std::function<bool()>& call)
{
    Round r;
    WaitWatch watch;
    bool done = false;
    QElapsedTimer total;
    QTimer::singleShot(0, [&] {
        total.start();
        watch.start();
        r.taken = call();
        r.totalMs = total.elapsed();
        watch.note();
        done = true;
    });
    BenchProcess::waitFor([&] { return done; }, 120000);
    BenchProcess::waitFor([] { return false; }, 4 * kTickMs);
    r.longestWaitMs = watch.stop();
    return r;
}

void printRound(const char* what, qint64 kb, int round, const Round& r, const char* after)
{
    std::printf("%-30s %6lld KB  round %d: window waits %5lld ms, %s after %5lld ms%s\n", what,
                static_cast<long long>(kb), round, static_cast<long long>(r.longestWaitMs), after,
                static_cast<long long>(r.totalMs), r.taken ? "" : " (REFUSED)");
    std::fflush(stdout);
}

void judge(BenchVerdict& verdict, const QByteArray& what, qint64 longest, bool allTaken)
{
    if (allTaken)
        verdict.below(what.constData(), double(longest), kLongestWaitTargetMs, "ms");
    else
        verdict.unmeasured(what.constData());
}

void importPictures(BenchVerdict& verdict, EditObjectView& view, Document& doc, const QTemporaryDir& dir,
                    int rounds)
{
    const Picture pictures[] = {
        {"8000 x 8000 RGBA", 8000, 8000, BenchPictures::PngRgba, 8},
        {"8000 x 8000 black RGB", 8000, 8000, BenchPictures::PngRgb, 8},
        {"16000 x 4000 1-bit", 16000, 4000, BenchPictures::PngGrey, 1},
    };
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
            const Round r = callOnce([&] { return view.createImage(path); });
            doc.clear();
            allTaken = allTaken && r.taken;
            longest = std::max(longest, r.longestWaitMs);
            printRound(p.name, kb, i + 1, r, "on the canvas");
        }
        judge(verdict, QByteArray("window's longest wait, ") + p.name, longest, allTaken);
    }
}

// The peak resident figure (VmHWM) starts again from the current one.
bool resetPeakResident()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// A document of one 8000 x 8000 RGBA picture, stored whole: the object is
// given the decoded picture, as a document saved by an earlier version
// holds it.
bool writePictureDocument(Document& doc, const QString& path)
{
    QImage picture(8000, 8000, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgba(x & 0xff, y & 0xff, (x ^ y) & 0xff, (x / 500 + y / 500) % 2 ? 255 : 0);
    }
    CObjImage* image = doc.createObjImage();
    image->setImage(picture, true);
    image->createImage();
    doc.addObjItem(image);
    const bool saved = doc.save(path, QVariantMap());
    doc.clear();
    return saved;
}

void openDocument(BenchVerdict& verdict, EditObjectView& view, Document& doc, const QTemporaryDir& dir, int rounds)
{
    const char* what = "document, 8000 x 8000 RGBA";
    const QString path = dir.filePath(QStringLiteral("picture.bwf"));
    if (!writePictureDocument(doc, path)) {
        verdict.unmeasured(what);
        return;
    }
    const qint64 kb = QFileInfo(path).size() / 1024;
    qint64 longest = -1;
    bool allOpened = true;
    for (int i = 0; i < rounds; ++i) {
        const long rssBefore = BenchProcess::statusKiB("VmRSS:");
        const bool peakReset = resetPeakResident();
        const Round r = callOnce([&] { return view.openFile(path) == OpenResult::Opened; });
        const long rssAfter = BenchProcess::statusKiB("VmRSS:");
        const long peak = BenchProcess::statusKiB("VmHWM:");
        doc.clear();
        allOpened = allOpened && r.taken;
        longest = std::max(longest, r.longestWaitMs);
        printRound(what, kb, i + 1, r, "open");
        std::printf("%-30s resident memory %+ld MB, peak %+ld MB%s\n", "", (rssAfter - rssBefore) / 1024,
                    (peak - rssBefore) / 1024, peakReset ? "" : " (peak of the whole run)");
    }
    judge(verdict, QByteArray("window's longest wait, open ") + what, longest, allOpened);
}

// The same document saved as the window saves it (EditObjectView::saveFile:
// the save command and the save after each job of an untitled document),
// its picture encoded as a PNG.
void saveDocument(BenchVerdict& verdict, EditObjectView& view, Document& doc, const QTemporaryDir& dir, int rounds)
{
    const char* what = "save, 8000 x 8000 RGBA";
    const QString source = dir.filePath(QStringLiteral("picture.bwf"));
    const QString path = dir.filePath(QStringLiteral("saved.bwf"));
    if (view.openFile(source) != OpenResult::Opened) {
        verdict.unmeasured(what);
        return;
    }
    qint64 longest = -1;
    bool allSaved = true;
    for (int i = 0; i < rounds; ++i) {
        const Round r = callOnce([&] { return view.saveFile(path, QString()); });
        allSaved = allSaved && r.taken;
        longest = std::max(longest, r.longestWaitMs);
        printRound(what, QFileInfo(path).size() / 1024, i + 1, r, "saved");
    }
    doc.clear();
    judge(verdict, QByteArray("window's longest wait, ") + what, longest, allSaved);
}

// Every picture button of the panel has its picture: a thumbnail or an icon.
bool picturesShown(const QWidget& panel)
{
    const QList<QPushButton*> buttons = panel.findChildren<QPushButton*>();
    int pictures = 0;
    for (const QPushButton* b : buttons) {
        if (!b->property("filePath").isValid() || b->property("bVectorFile").toBool())
            continue;
        ++pictures;
        if (b->icon().isNull() && !b->styleSheet().contains(QLatin1String("url(")))
            return false;
    }
    return pictures > 0;
}

struct LibraryStep
{
    qint64 longestWaitMs = -1;
    qint64 totalMs = -1;
    long rssGrowthKiB = 0;
    bool done = false;
};

// Runs the event loop from step() until settled() holds, then kSettleMs more.
LibraryStep watchStep(const std::function<void()>& step, const std::function<bool()>& settled, int timeoutMs)
{
    LibraryStep s;
    const long rssBefore = BenchProcess::statusKiB("VmRSS:");
    WaitWatch watch;
    QElapsedTimer total;
    bool started = false;
    QTimer::singleShot(0, [&] {
        total.start();
        watch.start();
        step();
        watch.note();
        started = true;
    });
    BenchProcess::waitFor([&] { return started; }, 120000);
    s.done = BenchProcess::waitFor(settled, timeoutMs);
    s.totalMs = total.elapsed();
    BenchProcess::waitFor([] { return false; }, kSettleMs);
    s.longestWaitMs = watch.stop();
    s.rssGrowthKiB = BenchProcess::statusKiB("VmRSS:") - rssBefore;
    return s;
}

void library(BenchVerdict& verdict, int rounds)
{
    const QString group = onesucaiWnd::getSucaiRootDir() + QStringLiteral("jichu/");
    if (!QDir().mkpath(group)
        || !BenchPictures::writePng(group + QStringLiteral("a.png"), 8000, 8000, BenchPictures::PngRgba, 8, 8000)
        || !BenchPictures::writePng(group + QStringLiteral("b.png"), 8000, 8000, BenchPictures::PngRgb, 8, 8000)) {
        verdict.unmeasured("library");
        return;
    }
    const char* steps[] = {"library, start", "library, panel shown", "library, group expanded"};
    qint64 longest[3] = {-1, -1, -1};
    bool allDone = true;
    for (int i = 0; i < rounds; ++i) {
        QWidget host;
        host.resize(700, 700);
        host.show();
        sucaiWnd* panel = nullptr;
        // As the main window makes it: hidden, its groups built a second later.
        const LibraryStep start = watchStep(
            [&] {
                panel = new sucaiWnd(&host);
                panel->setGeometry(0, 0, 330, 680);
                panel->hide();
            },
            [&] { return panel && panel->findChildren<onesucaiWnd*>().size() == 12 && picturesShown(*panel); },
            60000);
        const LibraryStep shown = watchStep([&] { panel->show(); }, [] { return true; }, 0);
        onesucaiWnd* small = nullptr;
        onesucaiWnd* big = nullptr;
        for (onesucaiWnd* v : panel->findChildren<onesucaiWnd*>()) {
            if (v->folder() == QLatin1String("jichu"))
                (v->isSmall() ? small : big) = v;
        }
        QPushButton* in = small ? small->findChild<QPushButton*>(QStringLiteral("btnIn")) : nullptr;
        const LibraryStep expanded = watchStep(
            [&] {
                if (in)
                    in->click();
            },
            [&] { return big && picturesShown(*big); }, 60000);
        const LibraryStep* all[] = {&start, &shown, &expanded};
        for (int k = 0; k < 3; ++k) {
            allDone = allDone && all[k]->done;
            longest[k] = std::max(longest[k], all[k]->longestWaitMs);
            std::printf("%-30s round %d: window waits %5lld ms, settled after %5lld ms, resident memory %+ld MB%s\n",
                        steps[k], i + 1, static_cast<long long>(all[k]->longestWaitMs),
                        static_cast<long long>(all[k]->totalMs), all[k]->rssGrowthKiB / 1024,
                        all[k]->done ? "" : " (NOT SETTLED)");
        }
        std::fflush(stdout);
    }
    for (int k = 0; k < 3; ++k)
        judge(verdict, QByteArray("window's longest wait, ") + steps[k], longest[k], allDone);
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

    std::printf("load average %s, %d rounds a picture and road\n", BenchProcess::loadAverage().constData(), rounds);
    BenchVerdict verdict;
    importPictures(verdict, view, doc, dir, rounds);
    openDocument(verdict, view, doc, dir, rounds);
    saveDocument(verdict, view, doc, dir, rounds);
    library(verdict, rounds);
    std::printf("load average %s\n", BenchProcess::loadAverage().constData());
    return verdict.exitCode();
}
