#include <QtTest>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QTabWidget>
#include <QUndoStack>

#include "app/services/appcontext.h"
#include "app/services/globalcfg.h"
#include "common/uimain_fixture.h"
#include "document/document.h"
#include "document/editobjectview.h"
#include "objects/selectbuffer.h"
#include "ui/main/objeditwnd.h"
#include "ui/main/qwmainwindow.h"
#include "ui/pages/editvectorwnd.h"

class TestVectorPage : public QObject
{
    Q_OBJECT
private slots:
    void broughtForwardOnlyWith3D_data();
    void broughtForwardOnlyWith3D();
    void sizeRowsHidden();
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
    MainWindowFixture f;
    f.top->show();
    f.window->initShow();
    GlobalCfg::getInstance()->m_bDevSupport3D = support3D;
    f.facade()->createLine();
    GlobalCfg::getInstance()->m_bDevSupport3D = false;
    QCoreApplication::processEvents();
    auto* page = f.child<EditVectorWnd>("EditVectorWnd");
    QCOMPARE(page->isVisible(), support3D);
    QCOMPARE(f.context->undoStack()->count(), 1); // the new line only
}

void TestVectorPage::sizeRowsHidden()
{
    MainWindowFixture f;
    f.top->show();
    f.window->initShow();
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
    QCOMPARE(f.context->undoStack()->count(), 1);
}

QTEST_MAIN(TestVectorPage)
#include "tst_vectorpage.moc"
