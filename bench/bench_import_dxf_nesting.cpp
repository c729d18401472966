// Chains of nested blocks (the model space inserts B0, B0 inserts B1, ...,
// the last block holds one LINE) against a plain DXF of LINEs of the same
// size: what the import of each costs, from the file to the answer the user
// sees (refused: blocks nested too deep), and the longest the window's
// event loop waits meanwhile. Target: per byte, a chain is refused in at
// most half the plain file's time (the refusal is found before the file is
// parsed) and at no more peak memory, and the window never waits more than
// 100 ms. Each file is imported in a process of its own, so that
// its peak is its own. A small file's import lasts a few tens of ms, which
// what ran just before on the machine can double: the chain and the lines
// are imported in turn, in more rounds the smaller the file, and the
// ratios decided on the median of the rounds' own (the window's wait on
// the slowest round). Exits 1 when a target is missed.
//
// Usage: bench_import_dxf_nesting [blocks ...]   (default 10000 100000 1000000)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "benchprocess.h"
#include "benchverdict.h"
#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "app/startup.h"
#include "app/widgets/waitdialog.h"
#include "import/dxf/dxfcfg.h"
#include "objects/cobjvector.h"
#include "objects/objkeys.h"

namespace {

constexpr qint64 kMaxStallMs = 100;

QByteArray chainDrawing(int blocks)
{
    QByteArray dxf = "0\nSECTION\n2\nBLOCKS\n";
    dxf.reserve(blocks * 80 + 256);
    for (int i = 0; i < blocks; ++i) {
        dxf += "0\nBLOCK\n8\n0\n2\nB" + QByteArray::number(i) + "\n70\n0\n10\n0\n20\n0\n0\nINSERT\n8\n0\n2\nB"
               + QByteArray::number(i + 1) + "\n10\n0\n20\n0\n0\nENDBLK\n";
    }
    dxf += "0\nBLOCK\n8\n0\n2\nB" + QByteArray::number(blocks)
           + "\n70\n0\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n5\n0\nENDBLK\n";
    dxf += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB0\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    return dxf;
}

// LINEs in the model space until the file holds at least bytes.
QByteArray linesDrawing(qint64 bytes)
{
    QByteArray dxf = "0\nSECTION\n2\nENTITIES\n";
    dxf.reserve(int(bytes) + 256);
    for (int n = 0; dxf.size() < bytes; ++n) {
        const QByteArray x = QByteArray::number((n * 37) % 90), y = QByteArray::number((n * 53) % 90);
        dxf += "0\nLINE\n8\n0\n10\n" + x + "\n20\n" + y + "\n11\n" + x + ".5\n21\n" + y + ".25\n";
    }
    dxf += "0\nENDSEC\n0\nEOF\n";
    return dxf;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// One import as the user's runs it (EditObjectView::importVectorFile): the
// object reads the file on the wait dialog's worker while this thread runs
// the dialog; then a refused object is deleted here, an accepted one takes
// its outline-only properties here. Prints ms, peak MB, stall ms, outcome.
int importOne(const QString& path)
{
    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);
    DxfCfg::getInstance()->m_fArcTolerance = 19.66f;
    auto* obj = new CObjVector;
    obj->setDevSize(100, 100);
    obj->setVirSize(65535, 65535);
    obj->setRealSize(1000.0f, 1000.0f);

    QElapsedTimer sinceTick;
    qint64 stall = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        stall = std::max(stall, sinceTick.restart());
    });
    QElapsedTimer t;
    t.start();
    bool ok = false;
    QString reason;
    {
        // The reason is captured on the worker, as the import task does.
        WaitDialog dialog(
            [&] {
                ErrReasonCapture capture;
                ok = obj->LoadFile(path, 0);
                reason = capture.reason();
            },
            0);
        sinceTick.start();
        tick.start();
        dialog.exec();
        tick.stop();
        stall = std::max(stall, sinceTick.elapsed());
    }
    QElapsedTimer after;
    after.start();
    if (ok) {
        QVariantMap outline;
        outline[ObjKey::FillMode] = 1;
        outline[ObjKey::FillType] = 1;
        obj->setProperty(outline, true);
    }
    delete obj;
    stall = std::max(stall, after.elapsed());
    const qint64 ms = t.elapsed();
    std::printf("%lld %ld %lld %s\n", static_cast<long long>(ms), BenchProcess::statusKiB("VmHWM:") / 1024,
                static_cast<long long>(stall), ok ? "imported" : qPrintable(reason.simplified()));
    return 0;
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Figures
{
    qint64 ms = -1;
    long peakMb = -1;
    qint64 stallMs = -1;
    QString outcome;
};

Figures runChild(const QString& self, const QString& path)
{
    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(self, {QStringLiteral("--one"), path});
    Figures f;
    if (!child.waitForFinished(600000))
        return f;
    const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split('\n').last();
    const QStringList parts = out.split(' ');
    if (parts.size() < 4)
        return f;
    f.ms = parts.at(0).toLongLong();
    f.peakMb = parts.at(1).toLong();
    f.stallMs = parts.at(2).toLongLong();
    f.outcome = parts.mid(3).join(' ');
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    Startup::prepareProcess();   // as the application starts
    HugePages::endHeapAhead();   // and its start-up is over
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--one"))
        return importOne(args.value(1));

    QList<int> counts;
    for (const QString& a : args)
        counts.append(a.toInt());
    if (counts.isEmpty())
        counts = {10000, 100000, 1000000};

    QTemporaryDir dir;
    const QString self = app.applicationFilePath();
    BenchVerdict verdict;
    std::printf("load average %s\n", BenchProcess::loadAverage().constData());
    for (int blocks : counts) {
        const QString chainPath = dir.filePath(QStringLiteral("chain.dxf"));
        const QString linesPath = dir.filePath(QStringLiteral("lines.dxf"));
        const QByteArray chain = chainDrawing(blocks);
        if (!writeFile(chainPath, chain) || !writeFile(linesPath, linesDrawing(chain.size())))
            return 2;
        const double mb = chain.size() / 1048576.0;
        const int rounds = mb < 2 ? 9 : mb < 20 ? 3 : 1;
        std::vector<double> timeRatios, peakRatios;
        qint64 chainStall = 0, linesStall = 0;
        bool measured = true;
        for (int r = 0; r < rounds && measured; ++r) {
            const Figures c = runChild(self, chainPath);
            const Figures l = runChild(self, linesPath);
            std::printf("%8d blocks, %6.1f MB, round %d of %d: chain %6lld ms, peak %5ld MB, window waits %4lld ms (%s)\n"
                        "                         lines %6lld ms, peak %5ld MB, window waits %4lld ms (%s)\n",
                        blocks, mb, r + 1, rounds, static_cast<long long>(c.ms), c.peakMb,
                        static_cast<long long>(c.stallMs), qPrintable(c.outcome), static_cast<long long>(l.ms),
                        l.peakMb, static_cast<long long>(l.stallMs), qPrintable(l.outcome));
            measured = c.ms >= 0 && l.ms >= 0;
            timeRatios.push_back(double(l.ms) / std::max<qint64>(1, c.ms));
            peakRatios.push_back(double(l.peakMb) / std::max<long>(1, c.peakMb));
            chainStall = std::max(chainStall, c.stallMs);
            linesStall = std::max(linesStall, l.stallMs);
        }
        char what[96];
        if (!measured) {
            std::snprintf(what, sizeof what, "%d blocks: the imports", blocks);
            verdict.unmeasured(what);
            continue;
        }
        // The chain within half the lines' time and within their peak.
        std::snprintf(what, sizeof what, "%d blocks: lines' time over the chain's", blocks);
        verdict.atLeast(what, medianOf(timeRatios), 2.0, "x");
        std::snprintf(what, sizeof what, "%d blocks: lines' peak over the chain's", blocks);
        verdict.atLeast(what, medianOf(peakRatios), 1.0, "x");
        std::snprintf(what, sizeof what, "%d blocks: window's longest wait, chain", blocks);
        verdict.below(what, double(chainStall), double(kMaxStallMs + 1), "ms");
        std::snprintf(what, sizeof what, "%d blocks: window's longest wait, lines", blocks);
        verdict.below(what, double(linesStall), double(kMaxStallMs + 1), "ms");
        std::fflush(stdout);
    }
    std::printf("load average %s\n", BenchProcess::loadAverage().constData());
    return verdict.exitCode();
}
