/*
 * Exercises the object list panel in the dock of the real main window. The tests put objects into
 * the document, have the panel rebuild its rows with updateProperty(), read the rows through model
 * roles and click in the tree's viewport, then compare the outcome with the document's select
 * buffer. Rows are a snapshot: a change made to the document directly shows only after a rebuild,
 * so the order change, updateProperty(), read matters throughout. Check marks stand for the
 * selection, and the group registry is a singleton that the fixture clears at both ends.
 */
#include <QtTest>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>

#include "app/widgets/objtreeviewdelegate.h"
#include "common/uimain_fixture.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "objects/cobjbase.h"
#include "objects/cobjdatetext.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/groupmanage.h"
#include "objects/selectbuffer.h"
#include "ui/main/qwmainwindow.h"
#include "ui/pages/objlistviewform.h"

namespace {

// The whole program with the object list in its dock.
struct ObjList {
    ObjList()
    {
        GroupManage::getInstance()->clear();
        f.top->show();
        f.top->initShow();
        QVERIFY(QTest::qWaitForWindowExposed(f.top.get()));
        form = f.child<ObjListViewForm>("ObjListViewForm");
        QVERIFY(form);
        // Clicks are aimed with visualRect(), which needs the tree to be on screen and laid out.
        QTRY_VERIFY(form->isVisible());
        tree = form->findChild<QTreeView*>(QStringLiteral("treeView"));
    }
    ~ObjList() { GroupManage::getInstance()->clear(); }

    // A 10 x 5 mm rectangle outline on `pen`, added on top of the others.
    CObjBase* addShape(int pen = 0)
    {
        CObjVector* obj = f.doc()->createObjVector();
        obj->AppendRectangle(10, 5, 0, 0);
        obj->m_nPenNumber = pen;
        add(obj);
        return obj;
    }
    void add(CObjBase* obj)
    {
        // The number of objects already there becomes the z value, so it must be read before the
        // object is added. The first object gets 0, the second 1, and the latest is therefore the
        // topmost and takes row 0 after a rebuild.
        obj->setZValue(f.doc()->getObjList(0).size());
        f.doc()->addObjItem(obj);
    }

    void select(const QList<CObjBase*>& objs)
    {
        // Goes straight to the select buffer, past the panel and its click rules, so a test can
        // start from any selection. Pending events are run at the end, before the test looks at
        // the outcome.
        f.facade()->clearSelects();
        for (CObjBase* o : objs)
            f.doc()->getSelectBuffer()->Append(o);
        QCoreApplication::processEvents();
    }

    QList<CObjBase*> selected() const { return f.doc()->getSelectBuffer()->GetObjList(); }

    int rows() const { return tree->model()->rowCount(); }
    QModelIndex row(int r) const { return tree->model()->index(r, 0); }
    CObjBase* rowObj(int r) const
    {
        // The row carries its object as a number, the pointer's value, and it is cast back here
        // without a look at the document. It stays what it was at the last rebuild, so it may be
        // followed only while that object exists. A row outside the model gives an empty map and
        // thus a null pointer.
        const QVariantMap map = row(r).data(ObjTreeViewDelegate::ItemMapRole).toMap();
        return reinterpret_cast<CObjBase*>(quintptr(map.value(QStringLiteral("lObj")).toULongLong()));
    }
    bool checked(int r) const { return row(r).data(Qt::CheckStateRole).toInt() == Qt::Checked; }

    // A click in the row's middle, away from the edit square at its right end.
    void click(int r, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The rectangle is in viewport coordinates, which is why the click goes to the viewport
        // and not to the tree.
        const QRect rect = tree->visualRect(row(r));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, mods, QPoint(rect.left() + 20, rect.center().y()));
        QCoreApplication::processEvents();
    }

    QToolButton* button(const char* name) const { return form->findChild<QToolButton*>(QLatin1String(name)); }

    MainWindowFixture f;
    ObjListViewForm* form = nullptr;
    QTreeView* tree = nullptr;
};

} // namespace

class TestObjList : public QObject
{
    Q_OBJECT
private slots:
    void emptyDocument();
    void rowKinds();
    void groupRowClicks();
    void singleClickRules_data();
    void singleClickRules();
    void groupOnlyDocumentKeepsAll();
    void toggleClicks_data();
    void toggleClicks();
    void moveButtons();
    void editSquare();
    void snapshotUntilRebuild();
    void rebuildFollowsEveryChange();
    void escapeKeepsPanel();
};

void TestObjList::emptyDocument()
{
    ObjList l;
    l.form->updateProperty();
    QCOMPARE(l.rows(), 0);
    QVERIFY(!l.button("btnObjUp")->isEnabled());
    QVERIFY(!l.button("btnObjDown")->isEnabled());
    QCOMPARE(l.form->sizeHint(), QSize(200, 50));
}

void TestObjList::rowKinds()
{
    ObjList l;
    // A pen other than the default 0, so that the colour check below cannot pass by accident.
    CObjBase* shape = l.addShape(3);
    CObjText* text = l.f.doc()->createObjText();
    text->setText(QStringLiteral("AB"), true);
    l.add(text);
    CObjTextDateTime* date = l.f.doc()->createObjTextDate();
    l.add(date);
    l.form->updateProperty();
    // Topmost first.
    QCOMPARE(l.rows(), 3);
    // QCOMPARE wants both sides of one type, hence the cast to the base class.
    QCOMPARE(l.rowObj(0), static_cast<CObjBase*>(date));
    QCOMPARE(l.rowObj(1), static_cast<CObjBase*>(text));
    QCOMPARE(l.rowObj(2), shape);
    // A date text shows its check mark only.
    QVERIFY(l.row(0).data(Qt::DisplayRole).toString().isEmpty());
    QVERIFY(l.row(0).data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(l.row(1).data(Qt::DisplayRole).toString(), QStringLiteral("AB"));
    QVERIFY(!l.row(1).data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(l.row(2).data(Qt::DisplayRole).toString(), QStringLiteral("矢量形状"));
    // The text colour is the pen's; rows never get the tree's own selection.
    const QVariantMap map = l.row(2).data(ObjTreeViewDelegate::ItemMapRole).toMap();
    QCOMPARE(uint(map.value(QStringLiteral("lColor")).toLongLong()), CObjBase::getColorFormPen(3));
    QCOMPARE(map.value(QStringLiteral("bObjEdit")).toBool(), false);
    // The rows are not even enabled, yet they answer clicks, as the tests below show. What is
    // selected can be read from the check mark only.
    QVERIFY(!(l.tree->model()->flags(l.row(2)) & Qt::ItemIsEnabled));
}

void TestObjList::groupRowClicks()
{
    ObjList l;
    CObjBase* a = l.addShape();
    CObjBase* b = l.addShape();
    // Its pen differs from that of the other two members, so the colour of the group's row depends
    // on which member stands for it.
    CObjBase* c = l.addShape(2);
    // These two stay outside the group. With the group alone in the document, a second click would
    // find everything selected and keep it, as groupOnlyDocumentKeepsAll shows.
    l.addShape();
    l.addShape();
    l.select({a, b, c});
    l.f.facade()->objGroup();
    // Grouping starts from the selected members, so the selection is emptied to let the first
    // click begin with nothing selected.
    l.f.facade()->clearSelects();
    QCoreApplication::processEvents();
    l.form->updateProperty();
    // Five objects, three of them one group: three rows.
    QCOMPARE(l.rows(), 3);
    // The row is looked up by its caption, so the test does not depend on where the group lands
    // among the others.
    int groupRow = -1;
    for (int r = 0; r < l.rows(); ++r) {
        if (l.row(r).data(Qt::DisplayRole).toString() == QStringLiteral("组合"))
            groupRow = r;
    }
    QVERIFY(groupRow >= 0);
    // One member stands for the whole group: the row holds its pointer and shows its pen's colour.
    CObjBase* first = l.rowObj(groupRow);
    QVERIFY(first == a || first == b || first == c);
    QCOMPARE(uint(l.row(groupRow).data(ObjTreeViewDelegate::ItemMapRole).toMap().value("lColor").toLongLong()),
             CObjBase::getColorFormPen(first->m_nPenNumber));

    l.click(groupRow);
    QCOMPARE(l.selected().size(), 3);
    QVERIFY(a->isSelected() && b->isSelected() && c->isSelected());
    // The objects are selected at once, but the check mark may follow a little later, so it is
    // polled.
    QTRY_VERIFY(l.checked(groupRow));
    l.click(groupRow);
    // Three of the five objects were selected, so clicking a selected row clears the selection.
    QVERIFY(!a->isSelected() && !b->isSelected() && !c->isSelected());
    QCOMPARE(l.selected().size(), 0);
}

void TestObjList::singleClickRules_data()
{
    // The numbers are rows, 0 being the topmost of three objects. Whether all, some or none of
    // them are selected decides what a plain click does.
    QTest::addColumn<QList<int>>("before");   // selected objects, by row
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("all selected: keeps the clicked") << QList<int>{0, 1, 2} << 1 << QList<int>{1};
    QTest::newRow("some selected: a selected row clears") << QList<int>{0, 1} << 1 << QList<int>{};
    QTest::newRow("some selected: another row replaces") << QList<int>{0, 1} << 2 << QList<int>{2};
    QTest::newRow("nothing selected") << QList<int>{} << 0 << QList<int>{0};
}

void TestObjList::singleClickRules()
{
    QFETCH(QList<int>, before);
    QFETCH(int, clicked);
    QFETCH(QList<int>, after);
    ObjList l;
    for (int i = 0; i < 3; ++i)
        l.addShape();
    // Rows must exist before the row numbers can be turned into objects. A click changes the
    // selection but not the order, so the same numbers still hold afterwards.
    l.form->updateProperty();
    QList<CObjBase*> sel;
    for (int r : before)
        sel.append(l.rowObj(r));
    l.select(sel);
    l.click(clicked);
    QList<CObjBase*> expected;
    for (int r : after)
        expected.append(l.rowObj(r));
    for (int r = 0; r < 3; ++r)
        QCOMPARE(l.rowObj(r)->isSelected(), expected.contains(l.rowObj(r)));
}

void TestObjList::groupOnlyDocumentKeepsAll()
{
    ObjList l;
    QList<CObjBase*> objs{l.addShape(), l.addShape(), l.addShape()};
    l.select(objs);
    l.f.facade()->objGroup();
    l.f.facade()->clearSelects();
    l.form->updateProperty();
    QCOMPARE(l.rows(), 1);
    // The single row covers every object of the document, unlike in groupRowClicks, where two
    // objects stay outside the group.
    l.click(0);
    QCOMPARE(l.selected().size(), 3);
    // Everything is selected, so the second click counts as a fresh one.
    l.click(0);
    QCOMPARE(l.selected().size(), 3);
}

void TestObjList::toggleClicks_data()
{
    QTest::addColumn<bool>("multiButton");
    // The modifiers travel through the table as an int and are cast back at the click.
    QTest::addColumn<int>("mods");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("multiple-selection button") << true << int(Qt::NoModifier) << true;
    QTest::newRow("Shift") << false << int(Qt::ShiftModifier) << true;
    QTest::newRow("Control") << false << int(Qt::ControlModifier) << true;
    // Either key alone toggles, but both together act like a plain click.
    QTest::newRow("Shift and Control: single") << false << int(Qt::ShiftModifier | Qt::ControlModifier) << false;
}

void TestObjList::toggleClicks()
{
    QFETCH(bool, multiButton);
    QFETCH(int, mods);
    QFETCH(bool, toggles);
    ObjList l;
    for (int i = 0; i < 3; ++i)
        l.addShape();
    l.form->updateProperty();
    l.button("btnObjListMultiSel")->setChecked(multiButton);
    // One of three objects is selected, which sets the two modes apart: a toggle adds row 1 to row
    // 0, a plain click replaces row 0 by row 1.
    l.select({l.rowObj(0)});
    l.click(1, Qt::KeyboardModifiers(mods));
    QVERIFY(l.rowObj(1)->isSelected());
    QCOMPARE(l.rowObj(0)->isSelected(), toggles);
    // In single mode a second click follows the rules already covered by singleClickRules.
    if (!toggles)
        return;
    // And off again, the others kept.
    l.click(1, Qt::KeyboardModifiers(mods));
    QVERIFY(!l.rowObj(1)->isSelected());
    QVERIFY(l.rowObj(0)->isSelected());
}

void TestObjList::moveButtons()
{
    ObjList l;
    CObjBase* only = l.addShape();
    l.select({only});
    l.form->updateProperty();
    // A lone object counts as the topmost, so Up is off. Down stays on all the same, and pressing
    // it leaves the one row as it was.
    QVERIFY(!l.button("btnObjUp")->isEnabled());
    QVERIFY(l.button("btnObjDown")->isEnabled());
    l.button("btnObjDown")->click();
    QCOMPARE(l.rows(), 1);
    QCOMPARE(l.rowObj(0), only);

    CObjBase* top = l.addShape();
    l.select({top});
    l.form->updateProperty();
    QCOMPARE(l.rowObj(0), top);
    // Taken before the move, to show that moving an object in the list adds no undo step.
    const int steps = l.f.window->undoStack()->count();
    l.button("btnObjDown")->click();
    // Rebuilt by the panel itself: the moved object second and checked.
    QCOMPARE(l.rowObj(1), top);
    QVERIFY(l.checked(1));
    QVERIFY(!l.checked(0));
    QVERIFY(l.button("btnObjUp")->isEnabled());
    QVERIFY(!l.button("btnObjDown")->isEnabled());
    QCOMPARE(l.f.window->undoStack()->count(), steps);
    l.button("btnObjUp")->click();
    QCOMPARE(l.rowObj(0), top);

    l.button("btnAllSel")->click();
    QCoreApplication::processEvents();
    QCOMPARE(l.selected().size(), 2);
    // The buttons are brought up to date by a rebuild. With everything selected there is nothing
    // to move past, so both are off.
    l.form->updateProperty();
    QVERIFY(!l.button("btnObjUp")->isEnabled());
    QVERIFY(!l.button("btnObjDown")->isEnabled());
}

void TestObjList::editSquare()
{
    ObjList l;
    for (int i = 0; i < 3; ++i)
        l.addShape();
    l.form->updateProperty();
    // The two other rows are selected and the target is not, so a request that merely added to the
    // selection would be noticed.
    l.select({l.rowObj(0), l.rowObj(2)});
    CObjBase* target = l.rowObj(1);
    QSignalSpy asked(l.form, &ObjListViewForm::editObj);
    const QRect rect = l.tree->visualRect(l.row(1));
    // Ten pixels from the right end hits the edit square, while click() keeps to the left part of
    // the row.
    QTest::mouseClick(l.tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.right() - 10, rect.center().y()));
    QCOMPARE(asked.size(), 1);
    // The signal carries the object as a number, in the same form as the row does.
    QCOMPARE(asked.first().first().toULongLong(), qulonglong(quintptr(target)));
    // The row click runs first, the queued request after it: only that object.
    QTRY_COMPARE(l.selected(), QList<CObjBase*>{target});
}

void TestObjList::snapshotUntilRebuild()
{
    ObjList l;
    CObjText* text = l.f.doc()->createObjText();
    text->setText(QStringLiteral("old"), true);
    l.add(text);
    l.form->updateProperty();
    text->setText(QStringLiteral("new"), true);
    // The row holds a copy of the text taken at the rebuild, so the object's new text does not
    // show yet.
    QCOMPARE(l.row(0).data(Qt::DisplayRole).toString(), QStringLiteral("old"));
    l.form->updateProperty();
    QCOMPARE(l.row(0).data(Qt::DisplayRole).toString(), QStringLiteral("new"));

    // A row whose object has left the document does nothing when clicked.
    ObjListViewForm stale(l.f.facade());
    // A second panel on the same facade, filled while the text still exists and not rebuilt
    // afterwards. Its only row then points to an object that is no longer in the document.
    stale.updateProperty();
    l.select({text});
    const QList<QVariantMap> maps = l.f.facade()->delObjects();
    emit l.f.facade()->cmdObjListSignal(maps);
    CObjBase* other = l.addShape();
    // Another object is selected before the stale row is clicked, so that any effect on the
    // selection would show.
    l.select({other});
    auto* model = stale.findChild<QTreeView*>(QStringLiteral("treeView"))->model();
    // The row is still there, so neither the deletion nor the signal has rebuilt this panel.
    QCOMPARE(model->rowCount(), 1);
    QSignalSpy asked(&stale, &ObjListViewForm::editObj);
    // The slots are called by name, without a mouse event. invokeMethod() returns false when no
    // such slot exists, so renaming one fails here instead of passing unnoticed.
    QVERIFY(QMetaObject::invokeMethod(&stale, "on_treeView_clicked", Q_ARG(QModelIndex, model->index(0, 0))));
    QVERIFY(QMetaObject::invokeMethod(&stale, "itemEditClicked", Q_ARG(QModelIndex, model->index(0, 0))));
    QCoreApplication::processEvents();
    QCOMPARE(l.selected(), QList<CObjBase*>{other});
    QCOMPARE(asked.size(), 0);
}

void TestObjList::rebuildFollowsEveryChange()
{
    // A rebuild with the same rows as the last one only moves check marks;
    // whatever else changed in between still shows.
    ObjList l;
    CObjBase* a = l.addShape();
    CObjBase* b = l.addShape(1);
    CObjText* text = l.f.doc()->createObjText();
    text->setText(QStringLiteral("one"), true);
    l.add(text);
    l.select({a});
    l.form->updateProperty();
    QCOMPARE(l.rows(), 3);
    // The latest object is on top: the text in row 0, b in row 1 and a in row 2.
    QVERIFY(!l.checked(0) && !l.checked(1) && l.checked(2));

    l.select({b, text});
    l.form->updateProperty();
    QVERIFY(l.checked(0) && l.checked(1) && !l.checked(2));
    QCOMPARE(l.rowObj(0), static_cast<CObjBase*>(text));
    // The topmost object is among the selected ones, and that is enough to turn Up off.
    QVERIFY(!l.button("btnObjUp")->isEnabled());

    // Both values are changed directly on the objects, and the rows and their order stay the same.
    // A rebuild that compared only which objects are listed would miss them.
    b->m_nPenNumber = 4;
    text->setText(QStringLiteral("two"), true);
    l.form->updateProperty();
    QCOMPARE(uint(l.row(1).data(ObjTreeViewDelegate::ItemMapRole).toMap().value("lColor").toLongLong()),
             CObjBase::getColorFormPen(4));
    QCOMPARE(l.row(0).data(Qt::DisplayRole).toString(), QStringLiteral("two"));

    l.select({a});
    l.f.facade()->delObjects();
    QCoreApplication::processEvents();
    l.form->updateProperty();
    QCOMPARE(l.rows(), 2);
    QCOMPARE(l.rowObj(1), b);
    // The selected object went with the deletion, and its check mark must not pass to a row that
    // remains.
    QVERIFY(!l.checked(0) && !l.checked(1));
}

void TestObjList::escapeKeepsPanel()
{
    ObjList l;
    l.form->setFocus();
    // Escape hides an ordinary QDialog; a panel that sits in a dock has to stay.
    QTest::keyClick(l.form, Qt::Key_Escape);
    QVERIFY(l.form->isVisible());
}

QTEST_MAIN(TestObjList)
#include "tst_objlist.moc"
