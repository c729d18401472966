// Save and open of a large mixed document, and undo/redo of a big move.
// Usage: bench_document [objects]   (default 10000; text, rectangles, bar codes)
// BEAMDESK_BENCH_KEEP=<path> keeps a copy of the saved file.
// Targets: save and open (until the canvas answers) under 1000 ms each, the
// undo and the redo of the move under 50 ms each.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cstdio>
#include <ctime>

#include "app/services/hugepages.h"
#include "app/startup.h"
#include "document/model/bwfreader.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/undo/objundocommand.h"
#include "objects/groupmanage.h"
#include "objects/selectbuffer.h"

#include "benchdocument.h"
#include "benchprocess.h"
#include "benchverdict.h"

namespace {

using BenchDocument::fill;
using BenchDocument::setUp;
using BenchProcess::statusKiB;
using BenchProcess::threadCpuMs;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Startup::prepareProcess();   // as the application starts
    HugePages::endHeapAhead();   // and its start-up is over
    QApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.bwf");

    Document doc;
    setUp(doc);
    QElapsedTimer t;
    t.start();
    fill(doc, count);
    std::printf("build   %6d objects   %7lld ms\n", count, t.elapsed());

    t.restart();
    double cpu = threadCpuMs();
    const bool saved = doc.save(path, {});
    const qint64 saveMs = t.elapsed();
    std::printf("save    %6d objects   %7lld ms (cpu %.0f ms)   %s  %lld KiB\n", count, saveMs,
                threadCpuMs() - cpu, saved ? "written" : "NOT WRITTEN", QFile(path).size() / 1024);
    BenchVerdict verdict;
    if (saved)
        verdict.below("save", double(saveMs), 1000, "ms");
    else
        verdict.unmeasured("save");

    // A copy of the file for inspection (or as a fuzzing seed).
    const QByteArray keep = qgetenv("BEAMDESK_BENCH_KEEP");
    if (!keep.isEmpty()) {
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(path, QString::fromLocal8Bit(keep));
    }

    // The file alone: reading and checking every record, no objects made.
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        BwfContent content;
        t.restart();
        const double cpuParse = threadCpuMs();
        const bool ok = BwfReader::read(bytes, content);
        std::printf("parse   %6d records   %7lld ms (cpu %.0f ms)   %s\n", content.objects.size(), t.elapsed(),
                    threadCpuMs() - cpuParse, ok ? "read" : "NOT READ");
    }

    Document back;
    setUp(back);
    QVariantMap header;
    t.restart();
    cpu = threadCpuMs();
    const bool opened = back.open(path, header);
    const qint64 openMs = t.elapsed();
    // Until the canvas can answer: the events the open left queued (the
    // scene's index update among them) and a first look-up in that index.
    QCoreApplication::processEvents();
    back.getScene()->items(QRectF(back.getScene()->sceneRect().center(), QSizeF(1, 1)));
    const qint64 readyMs = t.elapsed();
    const double openCpu = threadCpuMs() - cpu;
    std::printf("open    %6d objects   %7lld ms, ready %lld ms (cpu %.0f ms)   %s\n", back.getObjList(0).size(),
                openMs, readyMs, openCpu, opened ? "read" : "NOT READ");
    if (opened)
        verdict.below("open, until the canvas answers", double(readyMs), 1000, "ms");
    else
        verdict.unmeasured("open, until the canvas answers");

    // A move of 1000 selected objects, undone and redone.
    back.m_pSelectBuffer->Clear();
    const QList<CObjBase*> objs = back.getObjList(0);
    for (int i = 0; i < qMin(1000, objs.size()); ++i)
        back.m_pSelectBuffer->Append(objs.at(i));
    float cx = 0, cy = 0;
    back.m_pSelectBuffer->GetCenterPos(cx, cy);
    back.m_pSelectBuffer->Offset(5, 5);
    QUndoStack stack;
    auto* cmd = new ObjUndoCommand(&back, nullptr, nullptr);
    cmd->setCmdObjData({{"CmdType", 3}, {"MoveOldPos", QPointF(cx, cy)}, {"MoveNewPos", QPointF(cx + 5, cy + 5)}});
    stack.push(cmd);
    t.restart();
    stack.undo();
    const qint64 undoMs = t.elapsed();
    t.restart();
    stack.redo();
    const qint64 redoMs = t.elapsed();
    std::printf("undo    %6d moved     %7lld ms   redo %lld ms\n", back.m_pSelectBuffer->GetCount(), undoMs, redoMs);
    verdict.below("undo of a move of 1000 objects", double(undoMs), 50, "ms");
    verdict.below("redo of a move of 1000 objects", double(redoMs), 50, "ms");
    std::printf("memory  VmRSS %ld KiB   VmHWM %ld KiB\n", statusKiB("VmRSS:"), statusKiB("VmHWM:"));
    GroupManage::getInstance()->clear();
    return verdict.exitCode();
}
