#include <QtTest>
#include <QDoubleSpinBox>
#include <QGraphicsScene>
#include <QLabel>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextEdit>
#include <QTabWidget>
#include <QUndoStack>

#include "app/services/globalcfg.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/facade/editobjectview.h"
#include "document/facade/undokeys.h"
#include "objects/cobjbase.h"
#include "objects/kindkeys.h"
#include "objects/selectbuffer.h"
#include "ui/main/objeditwnd.h"
#include "ui/main/qwmainwindow.h"
#include "ui/pages/edittextwnd.h"
#include "ui/pages/editvecrectwnd.h"
#include "ui/pages/objlistviewform.h"
#include "ui/pages/pagefixture.h"

namespace {

const char* const kCorners[] = {"dspinTLRadius", "dspinTRRadius", "dspinBRRadius", "dspinBLRadius"};

struct RectPageFixture : PageFixture {
    EditVecRectWnd* page() const { return child<EditVecRectWnd>("EditVecRectWnd"); }
    QDoubleSpinBox* box(const char* name) const { return page()->findChild<QDoubleSpinBox*>(name); }
    // A rectangle of the given size in mm, selected, with no undo steps.
    void makeRect(double width, double height, double tl = 0) const
    {
        facade()->createRect();
        facade()->setVectorPropery({{KindKey::VectorRectWidth, width},
                                    {KindKey::VectorRectHeight, height},
                                    {KindKey::VectorRectTLRadius, tl}},
                                   CObjBase::TYPE_RECT);
        undo()->clear();
    }
    // Two rectangles apart on the canvas with no undo steps: a of 40 x 20 mm
    // with a top-left radius of 2, b of 30 x 20 with 6; b is selected.
    std::pair<CObjBase*, CObjBase*> makeTwoRects() const
    {
        makeRect(40, 20, 2);
        CObjBase* a = selected(1);
        makeRect(30, 20, 6);
        CObjBase* b = selected(1);
        b->Offset(0, 30, true);
        undo()->clear();
        return {a, b};
    }
    // Selects this object alone in one step, as a click on the canvas does
    // (the selection is never empty in between).
    void pick(CObjBase* obj) const
    {
        QPainterPath area;
        area.addRect(obj->sceneBoundingRect().adjusted(-1, -1, 1, 1));
        doc()->getScene()->setSelectionArea(area, Qt::ContainsItemBoundingRect);
        QCoreApplication::processEvents();
    }
    // A click on the object's row of the object list: the list asks the
    // main window for it.
    void pickFromList(CObjBase* obj) const
    {
        emit child<ObjListViewForm>("ObjListViewForm")->editObj(qulonglong(quintptr(obj)));
        QCoreApplication::processEvents();
    }
    // The page brought to the front as the user meets it.
    void showPage() const
    {
        QTabWidget* tabs = window->objEditWnd()->tabWidget();
        tabs->setCurrentIndex(0);
        tabs->setCurrentWidget(page());
        page()->hide();
        page()->show();
        QCoreApplication::processEvents();
    }
};


} // namespace

class TestRectPage : public QObject
{
    Q_OBJECT
private slots:
    void radiusRange_data();
    void radiusRange();
    void clampedRadiusKeptUntilEdited();
    void twoObjectsOneStep();
    void otherKindKeepsPage();
    void followsObject_data();
    void followsObject();
    void valueTypedGoesToRectShown();
    void pageLeftInFront_data();
    void pageLeftInFront();
    void escapeKeepsPage();
};

void TestRectPage::radiusRange_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("bound");
    QTest::newRow("40 x 10") << 40.0 << 10.0 << 5.0;
    QTest::newRow("10 x 40") << 10.0 << 40.0 << 5.0;
    QTest::newRow("30 x 30") << 30.0 << 30.0 << 15.0;
    // The hidden width box holds at least 1 mm.
    QTest::newRow("0.5 wide") << 0.5 << 10.0 << 0.5;
}

void TestRectPage::radiusRange()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, bound);
    RectPageFixture f;
    f.makeRect(width, height);
    f.showPage();
    for (const char* name : kCorners) {
        QCOMPARE(f.box(name)->minimum(), -bound);
        QCOMPARE(f.box(name)->maximum(), bound);
        QVERIFY(f.box(name)->isVisible());
    }
    QVERIFY(!f.box("dspinWidth")->isVisible());
    // The 3D block sits between the corners and the bottom spacer.
    QVERIFY(f.box("dspin3DDotPitch"));
    QVERIFY(!f.box("dspinRadius")->isVisible());
    QCOMPARE(f.undo()->count(), 0);
}

void TestRectPage::clampedRadiusKeptUntilEdited()
{
    RectPageFixture f;
    f.makeRect(40, 10, 8);
    f.showPage();
    QDoubleSpinBox* tl = f.box("dspinTLRadius");
    QCOMPARE(tl->value(), 5.0);
    QSignalSpy sent(f.facade(), &EditObjectView::cmdObjSignal);
    // Losing the focus untouched writes nothing back over the 8 mm.
    emit tl->editingFinished();
    QCOMPARE(sent.count(), 0);
    QCOMPARE(f.selected(1)->getProperty().value(KindKey::VectorRectTLRadius).toDouble(), 8.0);
    typeInto(tl, QStringLiteral("-3"));
    QCOMPARE(f.selected(1)->getProperty().value(KindKey::VectorRectTLRadius).toDouble(), -3.0);
    QCOMPARE(f.undo()->count(), 1);
    // The same value again records nothing.
    typeInto(tl, QStringLiteral("-3"));
    QCOMPARE(f.undo()->count(), 1);
}

void TestRectPage::twoObjectsOneStep()
{
    RectPageFixture f;
    f.makeRect(40, 10);
    f.makeRect(20, 20);
    f.facade()->selectAll();
    f.undo()->clear();
    QCOMPARE(f.doc()->getSelectBuffer()->GetCount(), 2);
    f.showPage();
    float cx0 = 0, cy0 = 0;
    f.doc()->getSelectBuffer()->GetCenterPos(cx0, cy0);
    QSignalSpy sent(f.facade(), &EditObjectView::cmdObjSignal);
    typeInto(f.box("dspinBRRadius"), QStringLiteral("2"));
    QCOMPARE(sent.count(), 1);
    const QVariantMap map = sent.first().first().toMap();
    QCOMPARE(map.value(UndoKey::SetPropertyObjType).toInt(), int(CObjBase::TYPE_RECT));
    QCOMPARE(map.value(UndoKey::CommonObjList).toList().size(), 2);
    for (int i = 1; i <= 2; ++i)
        QCOMPARE(f.selected(i)->getProperty().value(KindKey::VectorRectBRRadius).toDouble(), 2.0);
    float cx1 = 0, cy1 = 0;
    f.doc()->getSelectBuffer()->GetCenterPos(cx1, cy1);
    QCOMPARE(cx1, cx0);
    QCOMPARE(cy1, cy0);
    QCOMPARE(f.undo()->count(), 1);
    f.undo()->undo();
    for (int i = 1; i <= 2; ++i)
        QCOMPARE(f.selected(i)->getProperty().value(KindKey::VectorRectBRRadius).toDouble(), 0.0);
}

void TestRectPage::otherKindKeepsPage()
{
    RectPageFixture f;
    f.makeRect(40, 10, 4);
    f.showPage();
    QCOMPARE(f.box("dspinTLRadius")->value(), 4.0);
    f.facade()->createText(QStringLiteral("AB"));
    f.showPage();
    QCOMPARE(f.box("dspinTLRadius")->value(), 4.0);
    f.doc()->getSelectBuffer()->Clear();
    f.showPage();
    QCOMPARE(f.box("dspinTLRadius")->value(), 4.0);
    // An edit with no rectangle selected changes nothing.
    QSignalSpy sent(f.facade(), &EditObjectView::cmdObjSignal);
    typeInto(f.box("dspinTLRadius"), QStringLiteral("1"));
    QCOMPARE(sent.count(), 0);
}

void TestRectPage::followsObject_data()
{
    // The two rectangles of makeTwoRects. Steps: "canvas X" and "list X"
    // select X alone, "edit N" types N into the top-left corner, "undo" and
    // "redo" use the stack.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<double>("shown"); // the top-left corner afterwards
    QTest::addColumn<double>("width"); // the hidden width box afterwards
    QTest::newRow("edit, undo") << QStringList{"canvas a", "edit 3", "undo"} << 2.0 << 40.0;
    QTest::newRow("edit, undo, redo") << QStringList{"canvas a", "edit 3", "undo", "redo"} << 3.0 << 40.0;
    QTest::newRow("list, then canvas") << QStringList{"list b", "canvas a"} << 2.0 << 40.0;
    QTest::newRow("canvas, then list") << QStringList{"canvas a", "list b"} << 6.0 << 30.0;
    QTest::newRow("canvas, then canvas") << QStringList{"canvas b", "canvas a"} << 2.0 << 40.0;
    QTest::newRow("edit b, select a, undo") << QStringList{"canvas b", "edit 4", "canvas a", "undo"} << 2.0 << 40.0;
    QTest::newRow("edit b, undo, redo with b")
        << QStringList{"canvas b", "edit 4", "undo", "canvas a", "canvas b", "redo"} << 4.0 << 30.0;
}

// The page in front shows the object now first, whatever brought it there.
void TestRectPage::followsObject()
{
    QFETCH(QStringList, steps);
    QFETCH(double, shown);
    QFETCH(double, width);
    RectPageFixture f;
    const auto [a, b] = f.makeTwoRects();
    f.pick(b);
    f.showPage();
    QDoubleSpinBox* tl = f.box("dspinTLRadius");
    QCOMPARE(tl->value(), 6.0);

    for (const QString& step : steps) {
        const QString arg = step.section(QLatin1Char(' '), 1);
        if (step.startsWith("canvas"))
            f.pick(arg == "a" ? a : b);
        else if (step.startsWith("list"))
            f.pickFromList(arg == "a" ? a : b);
        else if (step.startsWith("edit"))
            typeInto(tl, arg);
        else if (step == "undo")
            f.undo()->undo();
        else if (step == "redo")
            f.undo()->redo();
        QCoreApplication::processEvents();
        QCOMPARE(f.currentPage(), f.page());
        QVERIFY(tl->isVisible());
        // Whatever the step, the page shows the first selected object.
        QCOMPARE(tl->value(), f.selected(1)->getProperty().value(KindKey::VectorRectTLRadius).toDouble());
    }
    QCOMPARE(tl->value(), shown);
    QCOMPARE(f.box("dspinWidth")->value(), width);
    // A refresh is no edit: leaving the field untouched writes nothing.
    const int steps0 = f.undo()->count();
    tl->setFocus();
    emit tl->editingFinished();
    QCOMPARE(f.undo()->count(), steps0);
}

// A value typed into the page is the user's for the rectangle the page
// shows, also when it is the value shown already.
void TestRectPage::valueTypedGoesToRectShown()
{
    RectPageFixture f;
    const auto [a, b] = f.makeTwoRects();
    f.pick(a);
    f.showPage();
    QDoubleSpinBox* tl = f.box("dspinTLRadius");
    QCOMPARE(tl->value(), 2.0);
    f.pick(b);
    QCOMPARE(f.window->objEditWnd()->tabWidget()->currentWidget(), f.page());
    QCOMPARE(tl->value(), 6.0);

    typeInto(tl, QStringLiteral("6"));
    QCOMPARE(b->getProperty().value(KindKey::VectorRectTLRadius).toDouble(), 6.0);
    QCOMPARE(a->getProperty().value(KindKey::VectorRectTLRadius).toDouble(), 2.0);
    typeInto(tl, QStringLiteral("3"));
    QCOMPARE(b->getProperty().value(KindKey::VectorRectTLRadius).toDouble(), 3.0);
    QCOMPARE(a->getProperty().value(KindKey::VectorRectTLRadius).toDouble(), 2.0);
    QCOMPARE(f.undo()->count(), 1);
    f.undo()->undo();
    QCOMPARE(b->getProperty().value(KindKey::VectorRectTLRadius).toDouble(), 6.0);
    QCOMPARE(tl->value(), 6.0);
    // Left without typing, the field writes nothing.
    tl->setFocus();
    emit tl->editingFinished();
    QCOMPARE(b->getProperty().value(KindKey::VectorRectTLRadius).toDouble(), 6.0);
    QCOMPARE(f.undo()->count(), 1);
}

void TestRectPage::pageLeftInFront_data()
{
    QTest::addColumn<QString>("first");   // the object whose page comes to the front
    QTest::addColumn<QString>("then");    // selected next, with no page of its own
    QTest::addColumn<bool>("takesEdits"); // whether the page's setter changes it
    QTest::newRow("text page, vector path") << "text" << "path" << false;
    QTest::newRow("text page, line") << "text" << "line" << false;
    QTest::newRow("rectangle page, line") << "rect" << "line" << false;
    // A path takes the setter's map but has no corners: on a 2D machine,
    // where the 3D rows are hidden, nothing on the page changes it.
    QTest::newRow("rectangle page, vector path") << "rect" << "path" << false;
}

// A selection of a kind with no page leaves the previous page in front. It
// takes edits only while the selection holds something it changes;
// otherwise it is disabled, still showing what it showed.
void TestRectPage::pageLeftInFront()
{
    QFETCH(QString, first);
    QFETCH(QString, then);
    QFETCH(bool, takesEdits);
    RectPageFixture f;
    GlobalCfg::getInstance()->m_bDevSupport3D = false; // no vector page
    QWidget* page = nullptr;
    QDoubleSpinBox* field = nullptr;
    if (first == "text") {
        f.facade()->createText(QStringLiteral("KEEP"));
        page = f.child<EditTextWnd>("EditTextWnd");
        field = page->findChild<QDoubleSpinBox*>(QStringLiteral("dspinFontHigh"));
    } else {
        f.makeRect(40, 10, 3);
        f.showPage();
        page = f.page();
        field = f.box("dspinTLRadius");
    }
    CObjBase* own = f.selected(1);
    QCoreApplication::processEvents();
    QCOMPARE(f.currentPage(), page);
    QWidget* rows = page->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->widget();
    QVERIFY(rows->isEnabled());
    const double shown = field->value();

    if (then == "path")
        f.facade()->createLine(); // a vector path of one line
    else
        f.doc()->addObjItem(reinterpret_cast<CObjBase*>(f.doc()->createLine()));
    f.selected(1)->Offset(0, 30, true); // apart from the first on the canvas
    QCoreApplication::processEvents();
    QVERIFY(f.selected(1) != own);
    QCOMPARE(f.currentPage(), page);
    QCOMPARE(rows->isEnabled(), takesEdits);
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("lblTitle"))->isEnabled(), takesEdits);
    QCOMPARE(field->value(), shown);
    if (first == "text")
        QCOMPARE(page->findChild<QTextEdit*>(QStringLiteral("editMLineText"))->toPlainText(), QStringLiteral("KEEP"));

    // What the user types into a disabled page goes nowhere.
    if (!takesEdits) {
        f.undo()->clear();
        typeInto(field, QStringLiteral("1"));
        QCOMPARE(f.undo()->count(), 0);
        QCOMPARE(field->value(), shown);
    }

    // Its own kind selected again: the page takes edits.
    f.pick(own);
    QCOMPARE(f.currentPage(), page);
    QVERIFY(rows->isEnabled());
    QVERIFY(page->findChild<QLabel*>(QStringLiteral("lblTitle"))->isEnabled());
}

void TestRectPage::escapeKeepsPage()
{
    RectPageFixture f;
    f.makeRect(40, 10);
    f.showPage();
    QTest::keyClick(f.page(), Qt::Key_Escape);
    QTest::keyClick(f.page(), Qt::Key_Return);
    QVERIFY(f.page()->isVisible());
    QCOMPARE(f.undo()->count(), 0);
}

QTEST_MAIN(TestRectPage)
#include "tst_rectpage.moc"
