/*
 * Checks the vector property page inside a complete main window: whether it comes forward for a
 * new line, which rows it hides, and how one typed value reaches several selected objects. Each
 * test builds its own PageFixture, draws through the facade and then looks the page up by its
 * object name. The count of the undo stack shows what an action recorded, so a page that writes
 * when merely shown or refreshed would be noticed.
 */
#include <QtTest>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QTabWidget>
#include <QUndoStack>

#include "app/appcontext.h"
#include "app/services/globalcfg.h"
#include "common/uimain_fixture.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/facade/undokeys.h"
#include "objects/cobjbase.h"
#include "objects/selectbuffer.h"
#include "ui/main/objeditwnd.h"
#include "ui/main/qwmainwindow.h"
#include "ui/pages/editvectorwnd.h"
#include "ui/pages/pagefixture.h"

class TestVectorPage : public QObject
{
    Q_OBJECT
private slots:
    void broughtForwardOnlyWith3D_data();
    void broughtForwardOnlyWith3D();
    void sizeRowsHidden();
    void blockEditsEveryPath();
};

void TestVectorPage::broughtForwardOnlyWith3D_data()
{
    QTest::addColumn<bool>("support3D");
    QTest::newRow("3D machine") << true;
    QTest::newRow("plain machine") << false;
}

void TestVectorPage::broughtForwardOnlyWith3D()
{
    QFETCH(bool, support3D);
    PageFixture f;
    GlobalCfg::getInstance()->m_bDevSupport3D = support3D;
    f.facade()->createLine();
    // Back to false before the first check, because a failing QCOMPARE returns at once and would
    // leave the flag set for whatever runs next. It also precedes the event processing, so the
    // test relies on the flag being read during createLine().
    GlobalCfg::getInstance()->m_bDevSupport3D = false;
    QCoreApplication::processEvents();
    auto* page = f.child<EditVectorWnd>("EditVectorWnd");
    QCOMPARE(page->isVisible(), support3D);
    QCOMPARE(f.undo()->count(), 1); // the new line only
}

void TestVectorPage::sizeRowsHidden()
{
    PageFixture f;
    f.facade()->createLine();
    auto* page = f.child<EditVectorWnd>("EditVectorWnd");
    // Chosen by hand: the main window brings it forward only for a 3D machine.
    f.dock("objEditDock")->show();
    f.window->objEditWnd()->tabWidget()->setCurrentWidget(page);
    QCoreApplication::processEvents();
    QVERIFY(page->isVisible());
    for (const char* name : {"dspinWidth", "dspinHeight", "dspinRadius", "lblWidth", "lblHeight", "lblRadius"})
        QVERIFY2(!page->findChild<QWidget*>(name)->isVisible(), name);
    QCOMPARE(page->sizeHint(), QSize(100, 400));
    // Esc and Enter leave the page open; a refresh records nothing.
    QTest::keyClick(page, Qt::Key_Escape);
    QTest::keyClick(page, Qt::Key_Return);
    page->updateProperty();
    QVERIFY(page->isVisible());
    QCOMPARE(f.undo()->count(), 1);
}

void TestVectorPage::blockEditsEveryPath()
{
    PageFixture f;
    f.facade()->createRect();
    f.facade()->createLine();
    f.facade()->selectAll();
    QCOMPARE(f.doc()->getSelectBuffer()->GetCount(), 2);
    // Glass engraving with a pitch of 0.05 mm on both.
    f.facade()->setVectorPropery({{"3DType", 2}, {"3DDotPitch", 0.05}}, CObjBase::TYPE_VECTOR);
    QUndoStack* undo = f.undo();
    // Drops the steps left by drawing and presetting, so that the count of 1 at the end can come
    // only from the typed pitch.
    undo->clear();
    auto* page = f.child<EditVectorWnd>("EditVectorWnd");
    // Chosen by hand, after the main window's own choice.
    QTest::qWait(50);
    f.dock("objEditDock")->show();
    f.window->objEditWnd()->tabWidget()->setCurrentWidget(page);
    QVERIFY(page->isVisible());
    auto* pitch = page->findChild<QDoubleSpinBox*>("dspin3DDotPitch");
    QVERIFY(pitch);
    QVERIFY(pitch->isVisible());
    QCOMPARE(pitch->value(), 0.05);

    // Attached after the setup, so only signals caused by edits on the page are counted.
    QSignalSpy sent(f.facade(), &EditObjectView::cmdObjSignal);
    // Untouched, and the value already there: nothing.
    emit pitch->editingFinished();
    typeInto(pitch, QStringLiteral("0.05"));
    QCOMPARE(sent.count(), 0);
    typeInto(pitch, QStringLiteral("0.1"));
    QCOMPARE(sent.count(), 1);
    const QVariantMap map = sent.first().first().toMap();
    QCOMPARE(map.value(UndoKey::SetPropertyObjType).toInt(), int(CObjBase::TYPE_VECTOR));
    // Both objects travel in one command: two entries in the list, but a single signal and a
    // single undo step.
    QCOMPARE(map.value(UndoKey::CommonObjList).toList().size(), 2);
    QCOMPARE(undo->count(), 1);
}

QTEST_MAIN(TestVectorPage)
#include "tst_vectorpage.moc"
