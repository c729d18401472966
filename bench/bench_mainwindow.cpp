// The main window: program start to the screen settled (empty, and with a
// large document on the command line), then in this process the select-all
// of that document and the refresh that follows it.
// Settled: the window, its docks and the canvas are on the screen and
// nothing more changes; the program's idle reporter tells when it last
// painted, and the figure is from the program's start to then.
// Usage: bench_mainwindow [objects] [runs] [copy-to]   (default 10000 objects,
// 5 starts; 0 runs: the in-process figures only; copy-to keeps a copy of the
// document, for profiling the program on it) The program started is the built
// build/app/beamdesk, copied into a temporary application folder of its own for
// every run. It starts on the offscreen platform (one 800 x 600 screen) and,
// where Debian's Xvfb is installed, again on an X display of 1600 x 1000 x 24
// (Xvfb, Qt's xcb platform). No window manager runs there, so the window asked
// to be maximised keeps its 1280 x 800: a canvas of 382 x 650 pixels, some
// twenty times the drawn pixels of the offscreen one (54 x 438).
// BEAMDESK_BENCH_BEFORE=<path of another build's beamdesk>: each start of this
// program is followed by one of that one, on the same screen, and its figures
// are printed beside (not judged), for a before-and-after in turn.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsScene>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/appcontext.h"
#include "app/services/appproperties.h"
#include "app/startup.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
#include "objects/groupmanage.h"
#include "objects/selectbuffer.h"
#include "ui/main/mainframeless.h"
#include "ui/main/qwmainwindow.h"

#include "benchdocument.h"
#include "benchprocess.h"
#include "benchscreen.h"
#include "benchverdict.h"

namespace {

using BenchProcess::threadCpuMs;

bool makeDocument(const QString& path, int count)
{
    Document doc;
    BenchDocument::setUp(doc);
    BenchDocument::fill(doc, count);
    const bool saved = doc.save(path, {});
    GroupManage::getInstance()->clear();
    return saved;
}

// Time from starting the program until its screen last changed before it
// settled, as it reports it, on screen (offscreen with none); -1 when it
// does not report.
qint64 startToIdle(const QString& program, const QStringList& args, const BenchScreen* screen)
{
    QTemporaryDir appDir;
    const QString exe = appDir.filePath(QStringLiteral("beamdesk"));
    if (!QFile::copy(program, exe))
        return -1;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (screen)
        screen->apply(env);
    env.insert(QStringLiteral("BEAMDESK_REPORT_IDLE"), QStringLiteral("1"));
    env.remove(QStringLiteral("BEAMDESK_CLOSE_AFTER_MS"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    process.start(exe, args);
    qint64 idleMs = -1;
    QByteArray out;
    while (idleMs < 0 && t.elapsed() < 30000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(50);
        out += process.readAllStandardOutput();
        if (!out.contains("beamdesk idle\n"))
            continue;
        // "beamdesk settled <ms>": the monotonic clock QElapsedTimer reads.
        const int at = out.indexOf("beamdesk settled ");
        bool ok = false;
        const qint64 settled = at < 0 ? 0 : out.mid(at + 17, out.indexOf('\n', at) - at - 17).toLongLong(&ok);
        idleMs = ok ? settled - t.msecsSinceReference() : -1;
        break;
    }
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return idleMs;
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

// The starts' median and slowest; a start that did not report counts as
// unmeasured.
struct Starts
{
    qint64 median = -1;
    qint64 slowest = -1;
    bool allReported = true;
};

// The program this benchmark judges, and the one started in turn with it.
QString thisProgram()
{
    return QStringLiteral(BEAMDESK_APP_DIR "/beamdesk");
}

QString beforeProgram()
{
    return qEnvironmentVariable("BEAMDESK_BENCH_BEFORE");
}

Starts summarise(const char* what, const char* whose, const QList<qint64>& times, const BenchScreen* screen)
{
    QStringList shown;
    Starts s;
    for (qint64 ms : times) {
        shown.append(QString::number(ms));
        s.slowest = qMax(s.slowest, ms);
        s.allReported = s.allReported && ms >= 0;
    }
    s.median = median(times);
    std::printf("start %-9s to settled  %-19s%s median %6lld ms  slowest %6lld ms  "
                "(starts %s)  load %s\n",
                what, screen ? qPrintable(screen->label()) : "offscreen 800 x 600", whose, static_cast<long long>(s.median),
                static_cast<long long>(s.slowest), qPrintable(shown.join(QLatin1Char(' '))),
                BenchProcess::loadAverage().constData());
    return s;
}

Starts printStart(const char* what, const QStringList& args, int runs, const BenchScreen* screen = nullptr)
{
    const QString before = beforeProgram();
    QList<qint64> times;
    QList<qint64> beforeTimes;
    for (int i = 0; i < runs; ++i) {
        times.append(startToIdle(thisProgram(), args, screen));
        if (!before.isEmpty())
            beforeTimes.append(startToIdle(before, args, screen));
    }
    if (!before.isEmpty())
        summarise(what, " before", beforeTimes, screen);
    return summarise(what, before.isEmpty() ? "" : " this  ", times, screen);
}

void judge(BenchVerdict& verdict, const QString& what, const Starts& s, qint64 medianMs, qint64 slowestMs)
{
    const QByteArray name = what.toUtf8();
    if (!s.allReported) {
        verdict.unmeasured(name.constData());
        return;
    }
    if (medianMs > 0)
        verdict.below((name + ", median").constData(), double(s.median), double(medianMs), "ms");
    verdict.below((name + ", slowest").constData(), double(s.slowest), double(slowestMs), "ms");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Startup::prepareProcess();   // as the application starts
    QApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int runs = argc > 2 ? qMax(0, QByteArray(argv[2]).toInt()) : 5;
    BenchVerdict verdict;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.bwf"));
    if (!makeDocument(path, count)) {
        std::printf("the %d-object document could not be saved\n", count);
        return 1;
    }
    if (argc > 3) {
        QFile::remove(QString::fromLocal8Bit(argv[3]));
        QFile::copy(path, QString::fromLocal8Bit(argv[3]));
    }

    // (1) The program as a user starts it.
    // Targets: every empty start settled under 1 s; the large document's
    // starts under 2 s, their median at most 1.5 s.
    if (runs > 0) {
        const QString many = QStringLiteral("%1 obj").arg(count);
        judge(verdict, QStringLiteral("start empty, offscreen"), printStart("empty", {}, runs), 0, 1000);
        judge(verdict, QStringLiteral("start %1, offscreen").arg(many), printStart(qPrintable(many), {path}, runs),
              1501, 2000);
        const BenchScreen screen(1600, 1000);
        if (screen.isUp()) {
            judge(verdict, QStringLiteral("start empty, X 1600 x 1000"), printStart("empty", {}, runs, &screen), 0,
                  1000);
            judge(verdict, QStringLiteral("start %1, X 1600 x 1000").arg(many),
                  printStart(qPrintable(many), {path}, runs, &screen), 1501, 2000);
        } else {
            std::printf("no X screen of 1600 x 1000 (Xvfb, from Debian's xvfb, not found or not starting)\n");
            verdict.unmeasured("starts on an X screen of 1600 x 1000");
        }
    }

    // (2) Here: the engine and the top window over an application folder of
    // their own, the document opened the way the command line opens it.
    QTemporaryDir appDir;
    app.setProperty(AppProperty::ClientParamPath, appDir.path() + QLatin1Char('/'));
    QDir::setCurrent(appDir.path());
    auto context = std::make_unique<AppContext>();
    auto top = std::make_unique<mainframeless>(*context);
    top->resize(1280, 800);
    top->show();
    top->initShow();
    QWMainWindow* window = top->mainWindow();
    BenchProcess::waitFor([] { return !QAbstractEventDispatcher::instance()->hasPendingEvents(); }, 5000);

    QElapsedTimer t;
    t.start();
    window->openFileSlot(path);
    BenchProcess::waitFor([] { return !QAbstractEventDispatcher::instance()->hasPendingEvents(); }, 10000);
    std::printf("open in window %6d objects  %6lld ms\n", context->document()->getObjList(0).size(), t.elapsed());

    // Every refresh the selection starts: the window's slots on these
    // signals were connected first, so these run right after each of them.
    QGraphicsScene* scene = context->document()->getScene();
    const int selectedAfterOpen = context->document()->getSelectBuffer()->GetCount();
    // From nothing selected, as after a click on an empty spot.
    scene->clearSelection();
    BenchProcess::waitFor([] { return !QAbstractEventDispatcher::instance()->hasPendingEvents(); }, 10000);
    std::printf("selected after open %d, after clearing %d\n", selectedAfterOpen,
                context->document()->getSelectBuffer()->GetCount());
    qint64 lastRefreshMs = -1;
    qint64 refreshBeforePaintMs = -1;   // the selection's own refresh, before the canvas is drawn
    bool painted = false;
    int refreshes = 0;
    QStringList steps;   // what ended when, for the print below
    auto mark = [&](const char* what) {
        lastRefreshMs = t.elapsed();
        if (!painted)
            refreshBeforePaintMs = lastRefreshMs;
        ++refreshes;
        steps.append(QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(lastRefreshMs));
    };
    const QList<QMetaObject::Connection> marks{
        QObject::connect(scene, &QGraphicsScene::selectionChanged, [&] { mark("selectionChanged"); }),
        QObject::connect(scene, &QGraphicsScene::changed, [&] { mark("changed"); }),
        QObject::connect(context->document(), &Document::selChanged, [&] { mark("selChanged"); })};

    // Paints of the canvas in between, by when they began.
    struct PaintWatch : QObject {
        std::function<void()> seen;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                seen();
            return false;
        }
    } paintWatch;
    paintWatch.seen = [&] {
        painted = true;
        steps.append(QStringLiteral("paint from %1").arg(t.elapsed()));
    };
    context->document()->getView()->viewport()->installEventFilter(&paintWatch);

    t.restart();
    const double cpu = threadCpuMs();
    context->editObject()->selectAll();
    steps.append(QStringLiteral("selectAll returned %1").arg(t.elapsed()));
    const qint64 selectMs = t.elapsed();
    BenchProcess::waitFor([] { return !QAbstractEventDispatcher::instance()->hasPendingEvents(); }, 60000);
    const qint64 drainedMs = t.elapsed();
    const int selected = context->document()->getSelectBuffer()->GetCount();
    std::printf("select all %6d objects  refresh done %4lld ms (select %lld "
                "ms)  load %s\n",
                selected, refreshBeforePaintMs, selectMs, BenchProcess::loadAverage().constData());
    if (refreshBeforePaintMs >= 0)
        verdict.below("select all, refresh done", double(refreshBeforePaintMs), 100, "ms");
    else
        verdict.unmeasured("select all, refresh done");
    std::printf("  with the canvas drawn and refreshed again: %lld ms (%d refreshes, queue empty %lld ms, cpu %.0f ms)\n",
                lastRefreshMs, refreshes, drainedMs, threadCpuMs() - cpu);

    std::printf("  refreshes ended at (ms): %s\n", qPrintable(steps.join(QStringLiteral(", "))));

    // Emptying the document with everything selected, as a new document does.
    for (const QMetaObject::Connection& c : marks)
        QObject::disconnect(c);
    int selChanges = 0;
    QObject::connect(context->document(), &Document::selChanged, [&] { ++selChanges; });
    t.restart();
    context->editObject()->clear();
    const qint64 clearMs = t.elapsed();
    BenchProcess::waitFor([] { return !QAbstractEventDispatcher::instance()->hasPendingEvents(); }, 60000);
    std::printf("clear with %d selected  %6lld ms (queue empty %lld ms, %d selection changes)  load %s\n", selected,
                clearMs, t.elapsed(), selChanges, BenchProcess::loadAverage().constData());

    top.reset();
    context.reset();
    GroupManage::getInstance()->clear();
    if (selected != count)
        verdict.unmeasured("select all: not every object selected");
    return verdict.exitCode();
}
