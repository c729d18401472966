/*
 * Opens the array and offset dialogs by triggering the main window's actions, sets their numbers
 * and presses OK or Cancel. The outcome is then read from the document's object list, the group
 * list and the undo stack. Arrays supplies the shown main window, and its addRect() leaves one
 * selected rectangle and an empty undo stack, so counts refer to what the dialog did. Groups are
 * held in a singleton shared by the tests, so Arrays empties it at both ends. The array and offset
 * dialogs tested over several openings are the same object each time, which is why a pointer
 * fetched once is used again.
 */
#include <QtTest>
#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QUndoStack>

#include "common/document_facadefixture.h"
#include "common/import_images.h"
#include "common/uimain_fixture.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "objects/cobjbase.h"
#include "objects/cobjvector.h"
#include "objects/groupmanage.h"
#include "objects/selectbuffer.h"
#include "ui/main/circlearraywnd.h"
#include "ui/main/offsetwnd.h"
#include "ui/main/qwmainwindow.h"
#include "ui/main/rectarraywnd.h"

namespace {

// The member f is built before the constructor body runs, so the window exists when the body shows
// it. initShow() does the program's start at once.
struct Arrays {
    Arrays()
    {
        GroupManage::getInstance()->clear();
        f.top->show();
        f.top->initShow();
        QVERIFY(QTest::qWaitForWindowExposed(f.top.get()));
    }
    // The body of a destructor runs before the members go, so the groups are emptied while the
    // window and its document still exist.
    ~Arrays() { GroupManage::getInstance()->clear(); }

    // A w x h mm rectangle centred at (cx, cy), selected alone.
    CObjBase* addRect(float w, float h, float cx = 0, float cy = 0)
    {
        CObjVector* obj = f.doc()->createObjVector();
        obj->AppendRectangle(w, h, cx, cy);
        f.doc()->addObjItem(obj);
        f.facade()->clearSelects();
        f.doc()->getSelectBuffer()->Append(obj);
        QCoreApplication::processEvents();
        // Comes last, after pending events, so that nothing from adding and selecting the
        // rectangle remains to be counted.
        f.window->undoStack()->clear();
        return obj;
    }

    void trigger(const char* action)
    {
        QAction* act = f.window->findChild<QAction*>(QLatin1String(action));
        QVERIFY2(act, action);
        // trigger() does nothing on a disabled action. Enabling it first makes the test
        // independent of when the window last updated its actions.
        act->setEnabled(true);
        act->trigger();
        QCoreApplication::processEvents();
    }

    template <class T>
    T* w(QWidget* dialog, const char* name) const
    {
        return dialog->findChild<T*>(QLatin1String(name));
    }

    static QPointF centre(CObjBase* obj) { return FacadeFixture::centre(obj); }

    MainWindowFixture f;
};

} // namespace

class TestArrayDialogs : public QObject
{
    Q_OBJECT
private slots:
    void rectArrayThroughDialog();
    void rectArrayCancelKeepsValues();
    void circleArrayCentreAndSpace_data();
    void circleArrayCentreAndSpace();
    void circleArrayMakesCopies();
    void offsetDialog();
    void offsetOfImagesOnly();
};

// Two rows of three columns make six rectangles with the source among them, joined in one group
// and undone in one step.
void TestArrayDialogs::rectArrayThroughDialog()
{
    Arrays a;
    CObjBase* src = a.addRect(10, 5, 3, 4);
    a.trigger("actRectArray");
    auto* dlg = a.f.child<RectArrayWnd>("RectArrayWnd");
    QVERIFY(dlg && dlg->isVisible());
    QCOMPARE(dlg->windowModality(), Qt::WindowModal);
    // Defaults first: 3 x 3 with 1 mm gaps.
    QCOMPARE(a.w<QSpinBox>(dlg, "spinColumnNum")->value(), 3);
    QCOMPARE(a.w<QSpinBox>(dlg, "spinRowNum")->value(), 3);
    QCOMPARE(a.w<QDoubleSpinBox>(dlg, "spinColumnSpace")->value(), 1.0);
    QCOMPARE(a.w<QDoubleSpinBox>(dlg, "spinRowSpace")->value(), 1.0);
    a.w<QSpinBox>(dlg, "spinRowNum")->setValue(2);
    a.w<QPushButton>(dlg, "btnOK")->click();
    QVERIFY(dlg->isHidden());

    // Columns to the right by width + gap, rows downward by height + gap.
    const QList<CObjBase*> objs = a.f.doc()->getObjList(1);
    QCOMPARE(objs.size(), 6);
    // Positions are measured from the source and searched for, so the order in which the copies
    // were made does not matter.
    QList<QPointF> offsets;
    for (CObjBase* o : objs)
        offsets.append(Arrays::centre(o) - Arrays::centre(src));
    // The step across is 10 + 1 = 11 and the step down 5 + 1 = 6, negative because y grows upward.
    // The source itself answers for 0, 0.
    for (double dx : {0.0, 11.0, 22.0}) {
        for (double dy : {0.0, -6.0}) {
            const bool found = std::any_of(offsets.cbegin(), offsets.cend(), [&](const QPointF& p) {
                return qAbs(p.x() - dx) < 0.01 && qAbs(p.y() - dy) < 0.01;
            });
            QVERIFY2(found, qPrintable(QStringLiteral("no copy at %1, %2").arg(dx).arg(dy)));
        }
    }
    const QList<OneGroup> groups = GroupManage::getInstance()->getAllGroup();
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.first().m_listObj.size(), 6);
    // One undo step takes every copy and the group away.
    QCOMPARE(a.f.window->undoStack()->count(), 1);
    a.f.window->undoStack()->undo();
    // Compares pointers: what remains has to be the original object, not an equal copy.
    QCOMPARE(a.f.doc()->getObjList(1), QList<CObjBase*>{src});
    QVERIFY(GroupManage::getInstance()->getAllGroup().isEmpty());
}

// Cancel makes no copies and no undo step, but the numbers entered stay in the dialog for its next
// opening.
void TestArrayDialogs::rectArrayCancelKeepsValues()
{
    Arrays a;
    a.addRect(10, 5);
    a.trigger("actRectArray");
    auto* dlg = a.f.child<RectArrayWnd>("RectArrayWnd");
    a.w<QSpinBox>(dlg, "spinColumnNum")->setValue(5);
    a.w<QDoubleSpinBox>(dlg, "spinRowSpace")->setValue(2.5);
    a.w<QPushButton>(dlg, "btnCancel")->click();
    QVERIFY(dlg->isHidden());
    QCOMPARE(a.f.doc()->getObjList(1).size(), 1);
    QCOMPARE(a.f.window->undoStack()->count(), 0);
    a.trigger("actRectArray");
    QVERIFY(dlg->isVisible());
    QCOMPARE(dlg->getColumnNum(), 5);
    QCOMPARE(dlg->getRowSpace(), 2.5);
}

// The space is (end - start) / copies: 360 / 4 = 90, (90 - 90) / 4 = 0, -90 / 3 = -30 and (40 -
// 10) / 1 = 30. The sign gives the direction of turning.
void TestArrayDialogs::circleArrayCentreAndSpace_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<int>("copies");
    QTest::addColumn<double>("space");
    QTest::newRow("defaults") << 0.0 << 360.0 << 4 << 90.0;
    QTest::newRow("start = end") << 90.0 << 90.0 << 4 << 0.0;
    QTest::newRow("negative end") << 0.0 << -90.0 << 3 << -30.0;
    QTest::newRow("one copy") << 10.0 << 40.0 << 1 << 30.0;
}

void TestArrayDialogs::circleArrayCentreAndSpace()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(int, copies);
    QFETCH(double, space);
    Arrays a;
    // A centre with hundredths on both axes.
    a.addRect(10, 5, 12.34f, -5.67f);
    a.trigger("actCircleArray");
    auto* dlg = a.f.child<CircleArrayWnd>("CircleArrayWnd");
    QVERIFY(dlg && dlg->isVisible());
    QCOMPARE(dlg->windowModality(), Qt::WindowModal);
    // A spin box rounds its value to the decimals it shows; with fewer than two the centre would
    // lose its hundredths.
    QCOMPARE(a.w<QDoubleSpinBox>(dlg, "spinCenterX")->decimals(), 2);
    QCOMPARE(a.w<QDoubleSpinBox>(dlg, "spinCenterY")->decimals(), 2);
    // The rectangle is placed with float coordinates, and 12.34f is not exactly 12.34 as a double,
    // hence the tolerance.
    QVERIFY(qAbs(dlg->getCenterX() - 12.34) < 0.001);
    QVERIFY(qAbs(dlg->getCenterY() + 5.67) < 0.001);
    a.w<QDoubleSpinBox>(dlg, "spinStartAngle")->setValue(start);
    a.w<QDoubleSpinBox>(dlg, "spinEndAngle")->setValue(end);
    a.w<QSpinBox>(dlg, "spinObjNum")->setValue(copies);
    QCOMPARE(a.w<QDoubleSpinBox>(dlg, "spinSpaceAngle")->value(), space);
}

// The angles and the number are left as the dialog offers them; only the centre is changed. The
// source lies at (10, 0), so a quarter turn about the origin leads to (0, 10).
void TestArrayDialogs::circleArrayMakesCopies()
{
    Arrays a;
    CObjBase* src = a.addRect(4, 2, 10, 0);
    a.trigger("actCircleArray");
    auto* dlg = a.f.child<CircleArrayWnd>("CircleArrayWnd");
    // Around the field centre: whatever was there before is replaced by the
    // selection's centre on every opening.
    a.w<QDoubleSpinBox>(dlg, "spinCenterX")->setValue(0);
    a.w<QDoubleSpinBox>(dlg, "spinCenterY")->setValue(0);
    a.w<QPushButton>(dlg, "btnOK")->click();
    QVERIFY(dlg->isHidden());
    const QList<CObjBase*> objs = a.f.doc()->getObjList(1);
    // The source and copies at 90, 180 and 270 degrees round (0, 0); the
    // copy at 0 degrees would lie on its source and is not made.
    QCOMPARE(objs.size(), 4);
    for (const QPointF expected : {QPointF(0, 10), QPointF(-10, 0), QPointF(0, -10)}) {
        const bool found = std::any_of(objs.cbegin(), objs.cend(), [&](CObjBase* o) {
            // The source is left out of the search, so a position has to be filled by a real copy.
            return o != src && QLineF(Arrays::centre(o), expected).length() < 0.05;
        });
        QVERIFY2(found, qPrintable(QStringLiteral("no copy at %1, %2").arg(expected.x()).arg(expected.y())));
    }
    QCOMPARE(a.f.window->undoStack()->count(), 1);

    // The next opening starts from the new selection's centre.
    a.addRect(2, 2, 7.25f, 3.5f);
    a.trigger("actCircleArray");
    QVERIFY(qAbs(dlg->getCenterX() - 7.25) < 0.001);
    QVERIFY(qAbs(dlg->getCenterY() - 3.5) < 0.001);
    a.w<QPushButton>(dlg, "btnCancel")->click();
    QVERIFY(dlg->isHidden());
    // Four from the first array and the rectangle just added; the cancelled dialog contributed
    // none.
    QCOMPARE(a.f.doc()->getObjList(1).size(), 5);
}

void TestArrayDialogs::offsetDialog()
{
    Arrays a;
    a.addRect(10, 5);
    a.trigger("actOffset");
    auto* dlg = a.f.child<offsetWnd>("offsetWnd");
    QVERIFY(dlg && dlg->isVisible());
    // Not being modal is what lets the command be pressed again while the dialog stays open, as
    // done further down.
    QVERIFY(!dlg->isModal());
    auto* spin = a.w<QDoubleSpinBox>(dlg, "spinOffset");
    auto* slider = a.w<QSlider>(dlg, "sliderOffset");
    QCOMPARE(dlg->getOffset(), 2.0);
    // The box stops at +-25.4, the slider at +-25; they follow each other.
    spin->setValue(30);
    // 30 is held at 25.4 and the slider, which knows whole numbers only, goes to 25. That move
    // must not write 25 back into the box.
    QCOMPARE(spin->value(), 25.4);
    QCOMPARE(slider->value(), 25);
    slider->setValue(-40);
    QCOMPARE(slider->value(), -25);
    QCOMPARE(spin->value(), -25.0);
    spin->setValue(-25.4);
    QCOMPARE(slider->value(), -25);
    spin->setValue(1.5);
    // The slider takes the whole part: 1.5 gives 1, where rounding would give 2. The box has to
    // keep its half all the same.
    QCOMPARE(slider->value(), 1);
    QCOMPARE(spin->value(), 1.5);

    // While open, each press of the command adds one more copy.
    a.trigger("actOffset");
    // The first trigger only opened the dialog; this second one made a copy beside the source. OK
    // then makes another before it closes, one undo step each.
    QCOMPARE(a.f.doc()->getObjList(1).size(), 2);
    QVERIFY(dlg->isVisible());
    a.w<QPushButton>(dlg, "btnOK")->click();
    QVERIFY(dlg->isHidden());
    QCOMPARE(a.f.doc()->getObjList(1).size(), 3);
    QCOMPARE(a.f.window->undoStack()->count(), 2);
    // Cancel makes nothing.
    a.trigger("actOffset");
    a.w<QPushButton>(dlg, "btnCancel")->click();
    QVERIFY(dlg->isHidden());
    QCOMPARE(a.f.doc()->getObjList(1).size(), 3);
    QCOMPARE(dlg->getOffset(), 1.5);
}

// An image and a bar code give the offset nothing to make. OK still closes the matter cleanly for
// the user: no new object, an empty selection and no empty undo step.
void TestArrayDialogs::offsetOfImagesOnly()
{
    Arrays a;
    const QString path = a.f.app.filePath("pic.png");
    QVERIFY(ImportImages::uniformGrey(20, 20, 0).save(path));
    QVERIFY(a.f.facade()->createImage(path));
    a.f.facade()->createBarcode(QStringLiteral("123"), 20);
    const QList<CObjBase*> objs = a.f.doc()->getObjList(1);
    QCOMPARE(objs.size(), 2);
    a.f.facade()->clearSelects();
    for (CObjBase* o : objs)
        a.f.doc()->getSelectBuffer()->Append(o);
    // Drops the steps from creating the two objects, so that the final 0 speaks for the offset
    // alone.
    a.f.window->undoStack()->clear();
    a.trigger("actOffset");
    auto* dlg = a.f.child<offsetWnd>("offsetWnd");
    a.w<QPushButton>(dlg, "btnOK")->click();
    QCOMPARE(a.f.doc()->getObjList(1).size(), 2);
    QCOMPARE(a.f.facade()->getSelCount(), 0);
    QCOMPARE(a.f.window->undoStack()->count(), 0);
}

QTEST_MAIN(TestArrayDialogs)
#include "tst_arraydialogs.moc"
