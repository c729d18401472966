// Creating many objects at once: a rectangular array of a text and a paste
// (the facade's copy) of a whole document, each with its undo step pushed the
// way the main window pushes it, on the application context.
// Undo and redo of each are timed too, once the event loop has run (the
// scene settles its new items there, before a user can ask for the undo).
// Usage: bench_create_many [rows] [objects] [undo]   (default a 100 x 100 array,
// 10000 objects; undo 0 leaves undo and redo out)
// Targets: each creation, undo and redo under 300 ms.
#include <QApplication>
#include <QGraphicsItem>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cstdio>

#include "app/appcontext.h"
#include "app/services/appproperties.h"
#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "app/startup.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/undo/objundocommand.h"
#include "objects/cobjbase.h"
#include "objects/cobjvector.h"
#include "objects/groupmanage.h"
#include "objects/selectbuffer.h"

#include "benchprocess.h"
#include "benchverdict.h"

namespace {

using BenchProcess::threadCpuMs;

constexpr double kTargetMs = 300.0;

// The main window's two undo slots: one command per map, a list as one macro.
void connectUndo(AppContext& context)
{
    Document* doc = context.document();
    EditObjectView* view = context.editObject();
    QUndoStack* stack = context.undoStack();
    QObject::connect(view, &EditObjectView::cmdObjSignal, stack, [=](QVariantMap map) {
        auto* command = new ObjUndoCommand(doc, view);
        command->setCmdObjData(map);
        stack->push(command);
    });
    QObject::connect(view, &EditObjectView::cmdObjListSignal, stack, [=](QList<QVariantMap> maps) {
        if (maps.isEmpty())
            return;
        stack->beginMacro(QString());
        for (const QVariantMap& map : maps) {
            auto* command = new ObjUndoCommand(doc, view);
            command->setCmdObjData(map);
            stack->push(command);
        }
        stack->endMacro();
    });
}

void setUp(Document& doc)
{
    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);
    doc.setRealSize(1000, 1000, 10000, 10000);
    doc.setDevSize(100, 100);
    doc.setVirSize(65535, 65535);
}

// What the next new object gets: the topmost item's z + 1, read from the
// scene's own stacking order.
qreal nextZ(Document& doc)
{
    const QList<QGraphicsItem*> items = doc.getScene()->items(Qt::DescendingOrder);
    return items.isEmpty() ? 0.0 : items.first()->zValue() + 1.0;
}

void report(const char* what, int made, qint64 ms, double cpuMs, qreal z, BenchVerdict& verdict)
{
    std::printf("%-28s %6d objects   %6lld ms (cpu %4.0f ms)   next z %g\n", what, made, ms, cpuMs, double(z));
    verdict.below(what, double(ms), kTargetMs, "ms");
}

void undoRedo(const char* what, QUndoStack* stack, BenchVerdict& verdict)
{
    QElapsedTimer t;
    t.start();
    // The window's event loop runs before the user can ask for the undo:
    // the scene polishes and indexes its new items there (until then each
    // removal searches its list of items still to polish).
    QCoreApplication::processEvents();
    std::printf("%-28s %27lld ms\n", "  scene settles", t.elapsed());
    t.restart();
    double cpu = threadCpuMs();
    stack->undo();
    qint64 ms = t.elapsed();
    std::printf("%-28s %20lld ms (cpu %4.0f ms)\n", "  undo", ms, threadCpuMs() - cpu);
    verdict.below(qPrintable(QStringLiteral("%1, undo").arg(QLatin1String(what))), double(ms), kTargetMs, "ms");
    t.restart();
    cpu = threadCpuMs();
    stack->redo();
    ms = t.elapsed();
    std::printf("%-28s %20lld ms (cpu %4.0f ms)\n", "  redo", ms, threadCpuMs() - cpu);
    verdict.below(qPrintable(QStringLiteral("%1, redo").arg(QLatin1String(what))), double(ms), kTargetMs, "ms");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Startup::prepareProcess();   // as the application starts
    HugePages::endHeapAhead();   // and its start-up is over
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100;
    const int count = argc > 2 ? QByteArray(argv[2]).toInt() : 10000;
    const bool timeUndo = argc <= 3 || QByteArray(argv[3]).toInt() != 0;

    QTemporaryDir folder;
    app.setProperty(AppProperty::ClientParamPath, folder.path() + QLatin1Char('/'));
    AppContext context;
    Document& doc = *context.document();
    EditObjectView* view = context.editObject();
    QUndoStack* stack = context.undoStack();
    setUp(doc);
    connectUndo(context);
    BenchVerdict verdict;
    QElapsedTimer t;

    // A rows x rows array of one text, as from the array dialog.
    {
        view->createText(QStringLiteral("BeamDesk"));
        t.start();
        const double cpu = threadCpuMs();
        view->cloneObjByRectArray(rows, 1.0f, rows, 1.0f);
        const qint64 ms = t.elapsed();
        report("array text", rows * rows - 1, ms, threadCpuMs() - cpu, nextZ(doc), verdict);
        if (timeUndo)
            undoRedo("array text", stack, verdict);
    }

    // A paste of a whole document of rectangles, all of them selected.
    {
        doc.clear();
        stack->clear();
        GroupManage::getInstance()->clear();
        QList<CObjBase*> all;
        {
            // Made and selected in one go: the set-up is not what is timed.
            Document::Batch making(&doc);
            for (int i = 0; i < count; ++i) {
                CObjVector* v = doc.createObjVector();
                v->AppendRectangle(0.6f, 0.4f, float(i % 100) - 49.5f, float(i / 100 % 100) - 49.5f);
                v->setType(CObjBase::TYPE_RECT);
                doc.addObjItem(v);
                all.append(v);
            }
            doc.m_pSelectBuffer->Clear();
            for (CObjBase* obj : qAsConst(all))
                doc.m_pSelectBuffer->Append(obj);
        }
        t.restart();
        const double cpu = threadCpuMs();
        view->copy(doc.m_pSelectBuffer->GetObjList());
        const qint64 ms = t.elapsed();
        report("paste rectangles", count, ms, threadCpuMs() - cpu, nextZ(doc), verdict);
        if (timeUndo)
            undoRedo("paste rectangles", stack, verdict);
    }
    return verdict.exitCode();
}
