/*
 * Drives the material test dialog inside a real main window. The fixture adds one rectangle,
 * selects it and opens the dialog through its action. A test then sets spin boxes, presses OK and
 * reads the outcome from the document's object list, the group registry and the undo stack. The
 * last test also sends the finished grid to a simulated machine and looks at the powers it burned
 * with. Groups live in a singleton outside the document, so the fixture clears them at both ends.
 */
#include <QtTest>
#include <QAction>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QUndoStack>

#include "app/services/linkkeys.h"
#include "common/document_facadefixture.h"
#include "common/uimain_fixture.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "link/serialcontrol.h"
#include "objects/cobjbase.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/groupmanage.h"
#include "objects/kindkeys.h"
#include "objects/selectbuffer.h"
#include "tools/machine-sim/machinesim.h"
#include "ui/main/mattestarraywnd.h"
#include "ui/main/qwmainwindow.h"

namespace {

struct Grid {
    Grid()
    {
        // Groups left by an earlier test would be counted by getAllGroup(), and gridLabelsAndUndo
        // expects exactly one.
        GroupManage::getInstance()->clear();
        f.top->show();
        f.top->initShow();
        QVERIFY(QTest::qWaitForWindowExposed(f.top.get()));
        CObjVector* obj = f.doc()->createObjVector();
        obj->AppendRectangle(10, 5, 0, 0);
        f.doc()->addObjItem(obj);
        src = obj;
        f.facade()->clearSelects();
        f.doc()->getSelectBuffer()->Append(obj);
        QCoreApplication::processEvents();
        // Adding the rectangle may have left undo steps. With the stack emptied here, count()
        // afterwards tells only what the dialog pushed: 1 for a grid, 0 when nothing was made.
        f.window->undoStack()->clear();
        QAction* act = f.window->findChild<QAction*>(QStringLiteral("actMATTestArray"));
        QVERIFY(act);
        act->trigger();
        // trigger() has returned while the dialog is still on screen, so the tests can go on
        // working its fields from here.
        dlg = f.child<MATTestArrayWnd>("MATTestArrayWnd");
        QVERIFY(dlg && dlg->isVisible());
    }
    // The body runs before the members are destroyed, so the groups are dropped while the fixture
    // and its document still exist.
    ~Grid() { GroupManage::getInstance()->clear(); }

    // The value goes through the spin box, which clamps it to its own range; a test that asks for
    // 25 columns gets 20.
    void set(const char* name, int v) { dlg->findChild<QSpinBox*>(QLatin1String(name))->setValue(v); }
    void ok() { dlg->findChild<QPushButton*>(QStringLiteral("btnOK"))->click(); }

    // The cells (objects with their own marking parameters), left to right
    // and top to bottom.
    QList<CObjBase*> cells() const
    {
        // A non-empty mark property is what tells a cell from the label and caption texts in the
        // same list.
        QList<CObjBase*> out;
        for (CObjBase* o : f.doc()->getObjList(1)) {
            if (!o->getMarkProperty().isEmpty())
                out.append(o);
        }
        // Y grows upwards, so the larger y comes first. Centres in one row may differ by rounding,
        // hence the fuzzy comparison before x decides. In a 3 x 3 grid, indexes 0 to 2 are the top
        // row and 3 to 5 the next one.
        std::sort(out.begin(), out.end(), [](CObjBase* a, CObjBase* b) {
            const QPointF pa = centre(a);
            const QPointF pb = centre(b);
            return qFuzzyCompare(pa.y(), pb.y()) ? pa.x() < pb.x() : pa.y() > pb.y();
        });
        return out;
    }
    QList<CObjText*> labels() const
    {
        QList<CObjText*> out;
        for (CObjBase* o : f.doc()->getObjList(1)) {
            if (auto* t = dynamic_cast<CObjText*>(o))
                out.append(t);
        }
        return out;
    }
    static QPointF centre(CObjBase* obj) { return FacadeFixture::centre(obj); }

    MainWindowFixture f;
    // Kept for comparing pointers: a finished grid takes this object out of the list, and undo
    // brings the same one back.
    CObjBase* src = nullptr;
    MATTestArrayWnd* dlg = nullptr;
};

// Picks every step-th cell of the sorted list. Step 1 walks along the first row, and a step of one
// row's length walks down the first column: with 4 columns and a count of 3 it reads cells 0, 4
// and 8. The caller checks the number of cells first, as at() needs a valid index.
QList<int> markValues(const QList<CObjBase*>& cells, const char* key, int step, int count)
{
    QList<int> out;
    for (int i = 0; i < count; ++i)
        out.append(cells.at(i * step)->getMarkProperty().value(QLatin1String(key)).toInt());
    return out;
}

} // namespace

class TestMatTest : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void ramps_data();
    void ramps();
    void gridLabelsAndUndo();
    void tooSmallMakesNothing_data();
    void tooSmallMakesNothing();
    void gridMarksEveryPower();
};

void TestMatTest::defaults()
{
    Grid g;
    QCOMPARE(g.dlg->windowModality(), Qt::WindowModal);
    // Opens at the size of its fields, none cut off.
    auto* area = g.dlg->findChild<QScrollArea*>(QStringLiteral("scrollArea"));
    // The layout may settle only after some events have run, so the height is polled rather than
    // read once.
    QTRY_VERIFY(area->viewport()->height() >= area->widget()->sizeHint().height());
    QVERIFY(area->viewport()->width() >= area->widget()->sizeHint().width());
    QTRY_VERIFY(!area->horizontalScrollBar()->isVisible());
    QTRY_VERIFY(!area->verticalScrollBar()->isVisible());
    QCOMPARE(g.dlg->getPowerMax(), 100);
    QCOMPARE(g.dlg->getPowerMin(), 10);
    QCOMPARE(g.dlg->getSpeedMax(), 80);
    QCOMPARE(g.dlg->getSpeedMin(), 10);
    QCOMPARE(g.dlg->getColumnNum(), 3);
    QCOMPARE(g.dlg->getRowNum(), 3);
    QCOMPARE(g.dlg->getColumnSpace(), 1.0);
    QCOMPARE(g.dlg->getRowSpace(), 1.0);
    // Ranges: power may be 0, speed not.
    g.set("spinSpeedMin", 0);
    // The 0 was raised to the spin box's minimum of 1.
    QCOMPARE(g.dlg->getSpeedMin(), 1);
    g.set("spinPowerMin", 0);
    QCOMPARE(g.dlg->getPowerMin(), 0);
    g.set("spinColumnNum", 25);
    QCOMPARE(g.dlg->getColumnNum(), 20);
}

void TestMatTest::ramps_data()
{
    // Both ends of a ramp are included, so n cells make n - 1 steps. Power 10 to 100 over 3
    // columns steps by 45, giving 10, 55, 100; speed 10 to 80 over 3 rows steps by 35, giving 10,
    // 45, 80.
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("powerMin");
    QTest::addColumn<int>("powerMax");
    QTest::addColumn<QList<int>>("powers");
    QTest::addColumn<QList<int>>("speeds");
    // Three rows of speed 10 .. 80 throughout.
    QTest::newRow("defaults") << 3 << 10 << 100 << QList<int>{10, 55, 100} << QList<int>{10, 45, 80};
    // 100 / 3 is cut to 33, which gives 0, 33, 66. The last cell still gets the full 100 and not
    // 99.
    QTest::newRow("4 columns, whole-number steps") << 4 << 0 << 100 << QList<int>{0, 33, 66, 100}
                                                   << QList<int>{10, 45, 80};
    // A minimum above the maximum is accepted and the ramp runs down: (10 - 90) / 2 = -40 a
    // column.
    QTest::newRow("falling") << 3 << 90 << 10 << QList<int>{90, 50, 10} << QList<int>{10, 45, 80};
}

void TestMatTest::ramps()
{
    QFETCH(int, columns);
    QFETCH(int, powerMin);
    QFETCH(int, powerMax);
    QFETCH(QList<int>, powers);
    QFETCH(QList<int>, speeds);
    Grid g;
    g.set("spinColumnNum", columns);
    g.set("spinPowerMin", powerMin);
    g.set("spinPowerMax", powerMax);
    g.ok();
    QVERIFY(g.dlg->isHidden());
    const QList<CObjBase*> cells = g.cells();
    // The row count is left at its default, hence the 3.
    QCOMPARE(cells.size(), columns * 3);
    // Power along the first row, speed down the first column.
    QCOMPARE(markValues(cells, "power", 1, columns), powers);
    QCOMPARE(markValues(cells, "markSpeed", columns, 3), speeds);
    QVERIFY(cells.first()->getMarkProperty().value(QStringLiteral("isSpeedPercent")).toBool());
}

void TestMatTest::gridLabelsAndUndo()
{
    Grid g;
    g.ok();
    const QList<CObjBase*> cells = g.cells();
    QCOMPARE(cells.size(), 9);
    QVERIFY(!g.f.doc()->getObjList(1).contains(g.src));
    // 3 x 3 cells of 10 x 5 mm with 1 mm gaps: 32 x 17 mm.
    NM_RECT box{};
    // The union starts from the first cell, because starting from the zeroed box would pull the
    // origin into it. Top takes the larger value and bottom the smaller, as y grows upwards.
    for (int i = 0; i < cells.size(); ++i) {
        NM_RECT b;
        cells.at(i)->GetBoundingBox(b);
        if (i == 0) {
            box = b;
            continue;
        }
        box.fLeft = qMin(box.fLeft, b.fLeft);
        box.fRight = qMax(box.fRight, b.fRight);
        box.fTop = qMax(box.fTop, b.fTop);
        box.fBottom = qMin(box.fBottom, b.fBottom);
    }
    QVERIFY(qAbs(box.fRight - box.fLeft - 32) < 0.01);
    QVERIFY(qAbs(box.fTop - box.fBottom - 17) < 0.01);

    // Labels a fifth of the cell height, captions twice that.
    QMap<QString, double> heights;
    // Keyed by text, so the "10" that both ramps contain is one entry. A text that is missing
    // reads as 0.0 and fails the comparison.
    for (CObjText* t : g.labels())
        heights.insert(t->getText(), t->getProperty().value(QLatin1String(KindKey::TextFontHeight)).toDouble());
    for (const char* label : {"10", "55", "100", "45", "80"})
        QCOMPARE(heights.value(QLatin1String(label)), 1.0);
    for (const char* caption : {"Material Test", "Power(%)", "Speed(%)"})
        QCOMPARE(heights.value(QLatin1String(caption)), 2.0);

    // Cells, labels and captions: one group and one undo step.
    const QList<OneGroup> groups = GroupManage::getInstance()->getAllGroup();
    QCOMPARE(groups.size(), 1);
    // Equal sizes mean that no object of the document was left outside the group.
    QCOMPARE(groups.first().m_listObj.size(), g.f.doc()->getObjList(1).size());
    QCOMPARE(g.f.window->undoStack()->count(), 1);
    g.f.window->undoStack()->undo();
    QCOMPARE(g.f.doc()->getObjList(1), QList<CObjBase*>{g.src});
    QVERIFY(GroupManage::getInstance()->getAllGroup().isEmpty());
    g.f.window->undoStack()->redo();
    QCOMPARE(g.cells().size(), 9);
}

// With a single row or column, OK still closes the dialog, but the source stays in place and no
// undo step appears.
void TestMatTest::tooSmallMakesNothing_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::newRow("one row") << 1 << 3;
    QTest::newRow("one column") << 3 << 1;
}

void TestMatTest::tooSmallMakesNothing()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    Grid g;
    g.set("spinRowNum", rows);
    g.set("spinColumnNum", columns);
    g.ok();
    QVERIFY(g.dlg->isHidden());
    QCOMPARE(g.f.doc()->getObjList(1), QList<CObjBase*>{g.src});
    QCOMPARE(g.f.window->undoStack()->count(), 0);
}

void TestMatTest::gridMarksEveryPower()
{
    Grid g;
    g.ok();
    MachineSim sim;
    QString why;
    QVERIFY2(sim.start(MachineSim::testOptions(), &why), qPrintable(why));
    // The port is known only once the simulator runs, and it has to be in the store before the
    // device is chosen and the link connects.
    g.f.store()->setParam(QLatin1String(LinkKeys::kTcpPort), double(sim.tcpPort()));
    SerialControl* link = g.f.facade()->getSerialControl();
    link->setCommniType(SerialControl::COMMNI_TCP);
    g.f.facade()->setCurDev(sim.name(), QStringLiteral("127.0.0.1"));
    QTRY_COMPARE_WITH_TIMEOUT(link->getStatus(), 1, 3000);

    g.f.facade()->clearSelects();
    // The 0 returned here does not mean that the job is done; its end is awaited through the
    // simulator's job counter.
    QCOMPARE(g.f.facade()->startMark(0), 0);
    QTRY_COMPARE_WITH_TIMEOUT(sim.executor().jobsCompleted(), 1, 20000);
    // Each column burns at its own power (tenths of a percent), whatever
    // the pen of the source said.
    QSet<int> shades;
    // A set is enough, since many segments share a shade. 55 percent, for instance, must turn up
    // as 550.
    for (const BurnSegment& b : sim.executor().tracer().burns())
        shades.insert(b.shade);
    for (int power : {10, 55, 100})
        QVERIFY2(shades.contains(power * 10), qPrintable(QString::number(power)));
}

QTEST_MAIN(TestMatTest)
#include "tst_mattest.moc"
