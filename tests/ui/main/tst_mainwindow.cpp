/*
 * Drives the main window through its widgets, actions and the edit facade, then checks what the
 * user would see: docks, pages, bars, titles, message boxes and undo steps. Each test builds its
 * own MainWindowFixture, some with seeded settings, and reaches the document, the facade and the
 * window through it. Many tests call initShow() themselves instead of waiting for the timer that
 * follows the first show, because the document and the work area are laid out there. GlobalCfg and
 * CameraManager are shared instances outside the fixture, so tests that change them set the value
 * they need first. Where work may be queued, events are processed before the result is read.
 */
#include <QtTest>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QUndoStack>

#include <memory>

#include "app/appcontext.h"
#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/startup.h"
#include "camera/cameramanager.h"
#include "common/core_gui.h"
#include "common/smalldisk.h"
#include "common/testapp.h"
#include "common/testpaths.h"
#include "common/uimain_boxanswers.h"
#include "common/uimain_fixture.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
#include "objects/cobjbase.h"
#include "objects/selectbuffer.h"
#include "ui/main/mainframeless.h"
#include "ui/main/objeditwnd.h"
#include "ui/main/positionwnd.h"
#include "ui/main/qwmainwindow.h"
#include "ui/mark/markpagewnd.h"

namespace {

// Hands the path back so that the call can sit directly inside createImage(). The picture is twice
// as wide as high, 40 x 20, and filled because a new QImage holds undefined pixels.
QString writePng(const QString& path)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.save(path);
    return path;
}

// A document file with one text, written through the facade.
QString writeDocument(MainWindowFixture& f, const QString& name)
{
    // Objects take their size from the field.
    f.facade()->setLensSize(100);
    // The single text is what startupDocument() counts later: one object in the list means that a
    // saved file was opened, none means a new document.
    f.facade()->createText(QStringLiteral("saved"));
    const QString path = f.app.filePath(name);
    // A failed save gives an empty string, which callers check before they use the path; the
    // reason is logged here because it does not reach them.
    if (!f.facade()->saveFile(path, QString())) {
        qWarning() << GlobalCfg::getInstance()->m_strErrReason;
        return QString();
    }
    // Leaves the saved document for the untitled job, so a later initShow() has to open the file
    // itself and cannot pass on what is still loaded.
    f.facade()->newJobFile(f.app.filePath("jobs/&.bwf"));
    return path;
}

// Enters a value the way a user does, so the box's own commit signals run; setValue() would bypass
// the keyboard path. The number is typed with two decimals, 12.5 as "12.50".
void typeInto(QDoubleSpinBox* box, double value)
{
    // The order matters: selecting all makes the first key replace the old text rather than add to
    // it, and Return ends the edit so the box commits the value.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::number(value, 'f', 2));
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

// Qt Test runs the private slots in the order they are declared here, which is what keeps
// firstShow() ahead of the others. A slot with the suffix _data fills the table for the slot of
// the same name, which then runs once for each row, with a fresh fixture each time.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs first: the first show happens once per process.
    void firstShow();
    void docksAndTabs();
    void penButtons();
    void actionStates_data();
    void actionStates();
    void arrowKeys_data();
    void arrowKeys();
    void pageByKind_data();
    void pageByKind();
    void editPushesUndo();
    void penButtonIsOneUndoStep();
    void testJobClearsUndo();
    void editedTestJobReplaced_data();
    void editedTestJobReplaced();
    void workArea_data();
    void workArea();
    void lensChange();
    void closeAllShowsAgain();
    void resizeSizesBarsAndJogButtons_data();
    void resizeSizesBarsAndJogButtons();
    void pensKeptAfterLensChange();
    void startupDocument_data();
    void startupDocument();
    void startupDocumentLaidOutBeforeFirstFrame();
    void positionPanel();
    void positionPanelEmptyWithoutSelection_data();
    void positionPanelEmptyWithoutSelection();
    void sizeBoxesActOnlyOnChange();
    void pageFollowsRedo_data();
    void pageFollowsRedo();
    void oneRefreshPerSelectionChange_data();
    void oneRefreshPerSelectionChange();
    void settingNotStoredToldOnce();
    void settingNotWrittenAtStartSaysSo();
    void penFileRefusalsToldOnceEach_data();
    void penFileRefusalsToldOnceEach();
    void calibrationRefusalTold_data();
    void calibrationRefusalTold();
    void screenshot();
};

// Follows the window from construction over the first show to a second one, and checks that
// start-up work waits for the event loop and that first-show work is not repeated.
void TestMainWindow::firstShow()
{
    // The seeded name becomes the window title, and the version reaches its label with a V in
    // front: 2.5.1 reads V2.5.1.
    MainWindowFixture f({{"SYS/version", "2.5.1"}, {"SYS/name", "Laser desk"}});
    QCOMPARE(f.top->windowTitle(), QStringLiteral("Laser desk"));
    QCOMPARE(f.top->getTitleText(), QStringLiteral("新建未保存"));
    // isVisibleTo() tells whether a button would appear once the top window is shown; isVisible()
    // would be false for both buttons here, as nothing is on screen yet.
    QVERIFY(f.child<QWidget>("toolBtnOpen")->isVisibleTo(f.top.get()));
    QVERIFY(!f.child<QWidget>("toolBtnNew")->isVisibleTo(f.top.get()));

    f.top->show();
    QCOMPARE(f.child<QLabel>("labelVersion")->text(), QStringLiteral("V2.5.1"));
    // Must be read before the event loop runs again: the document appears only in the delayed
    // start-up step, which the next check waits for.
    QVERIFY(!f.doc()->isVisible());
    // initShow runs once the window is drawn (at most 500 ms later) and
    // opens the untitled document.
    QTRY_VERIFY_WITH_TIMEOUT(f.doc()->isVisible(), 3000);
    // The title is the file name without folder and extension, so jobs/&.bwf gives "&". It
    // replaces the unsaved caption checked above.
    QCOMPARE(f.top->getTitleText(), QStringLiteral("&"));
    QCOMPARE(f.window->curFile(), f.app.filePath("jobs/&.bwf"));

    // The changed text is a marker. If a second show ran the first-show setup again, the label
    // would be back at V2.5.1.
    f.child<QLabel>("labelVersion")->setText(QStringLiteral("changed"));
    f.top->hide();
    f.top->show();
    QCOMPARE(f.child<QLabel>("labelVersion")->text(), QStringLiteral("changed"));
}

// Compares the built layout with a table of docks and a list of tab pages. The top window is shown
// first because isVisible() is false for every child of a hidden window.
void TestMainWindow::docksAndTabs()
{
    MainWindowFixture f;
    f.top->show();
    struct Dock {
        const char* name;
        QString caption;
        Qt::DockWidgetArea area;
        QDockWidget::DockWidgetFeatures features;
        bool shown;
        const char* content;
    };
    // The property dock is the one expected hidden, since nothing is selected yet, and the object
    // list is the one dock the user may close. The last column names the widget each dock must
    // hold.
    const Dock docks[] = {
        {"devDock", QStringLiteral("设备"), Qt::RightDockWidgetArea, QDockWidget::NoDockWidgetFeatures, true, "devWnd"},
        {"objEditDock", QStringLiteral("对象属性"), Qt::RightDockWidgetArea, QDockWidget::NoDockWidgetFeatures, false,
         "ObjEditWnd"},
        {"objListDock", QStringLiteral("对象列表"), Qt::LeftDockWidgetArea, QDockWidget::DockWidgetClosable, true,
         "ObjListViewForm"},
    };
    for (const Dock& d : docks) {
        QDockWidget* dock = f.dock(d.name);
        QVERIFY2(dock, d.name);
        QCOMPARE(dock->windowTitle(), d.caption);
        // allowedAreas() returns a set of flags, so the single area is wrapped in one: the dock
        // must accept that side and no other.
        QCOMPARE(dock->allowedAreas(), Qt::DockWidgetAreas(d.area));
        QCOMPARE(f.window->dockWidgetArea(dock), d.area);
        QCOMPARE(dock->features(), d.features);
        QCOMPARE(dock->isVisible(), d.shown);
        QCOMPARE(dock->widget()->objectName(), QLatin1String(d.content));
    }
    // The marking page and the pen table share the device panel.
    QWidget* devWnd = f.child<QWidget>("devWnd");
    QVERIFY(f.child<QWidget>("MarkPageWnd")->isVisible());
    QCOMPARE(f.child<QWidget>("MarkPageWnd")->parentWidget(), devWnd);
    QVERIFY(!f.child<QWidget>("EditParamTableDialog")->isVisibleTo(devWnd));
    // The window and the marking page publish their addresses as integer properties of the
    // application, so the pointers are turned into the same integer type for the comparison.
    QCOMPARE(qApp->property("mainwindow").toLongLong(), qlonglong(quintptr(f.window)));
    QCOMPARE(qApp->property("MarkPageWnd").toLongLong(), qlonglong(quintptr(f.child<QWidget>("MarkPageWnd"))));

    QTabWidget* tabs = f.window->objEditWnd()->tabWidget();
    const QStringList captions = {"文本", "条码", "图像", "3D", "矢量", "矩形", "摄像头", "填充"};
    const QStringList pages = {"EditTextWnd",    "EditBarWnd",     "EditImageWnd",  "Edit3DWnd",
                               "EditVectorWnd", "EditVecRectWnd", "EditCameraWnd", "EditTextFillWnd"};
    // Checked before the loop because captions and pages have eight entries each; a ninth tab
    // would index past their end.
    QCOMPARE(tabs->count(), 8);
    for (int i = 0; i < tabs->count(); ++i) {
        QCOMPARE(tabs->tabText(i), captions.at(i));
        QCOMPARE(tabs->widget(i)->objectName(), pages.at(i));
        // A page of the tab widget, not a dialog window of its own.
        QVERIFY2(!tabs->widget(i)->isWindow(), qPrintable(pages.at(i)));
        QVERIFY(tabs->isAncestorOf(tabs->widget(i)));
    }
    // With the tab bar hidden the user cannot switch pages by hand: the selection decides which
    // page is in front, as pageByKind() checks.
    QVERIFY(!tabs->tabBar()->isVisibleTo(tabs));
    QCOMPARE(f.window->objEditWnd()->minimumWidth(), 200);
    QCOMPARE(f.window->objEditWnd()->maximumWidth(), 360);
}

// Checks the row of pen buttons in the status bar. They form one exclusive group, so checking one
// releases the others, and the status bar owns that group.
void TestMainWindow::penButtons()
{
    MainWindowFixture f;
    const QList<QAbstractButton*> buttons = f.window->penButtons();
    QCOMPARE(buttons.size(), 8);
    QButtonGroup* group = buttons.first()->group();
    QVERIFY(group->exclusive());
    QCOMPARE(group->parent(), f.window->statusBar());
    for (int i = 0; i < 8; ++i) {
        QAbstractButton* button = buttons.at(i);
        // The group id equals the position in the list and serves as the pen number:
        // penButtonIsOneUndoStep() clicks button 3 and expects pen 3 on the objects.
        QCOMPARE(group->id(button), i);
        QVERIFY(button->isCheckable());
        QCOMPARE(button->property("type").toString(), QStringLiteral("penBtn"));
        QCOMPARE(button->iconSize(), QSize(25, 25));
    }
    // Leaves room for the 25 pixel icons with a margin around them; it is a lower bound, so a
    // style may ask for more.
    QVERIFY(f.window->statusBar()->minimumHeight() >= 40);
}

// The states expected of a window just built, with no initShow() and nothing selected. Actions
// that work on a selection, such as delete, copy and group, are therefore visible but disabled,
// while selecting, zooming and drawing a text are ready at once. An empty shortcut means that the
// action must have none.
void TestMainWindow::actionStates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("checked");
    QTest::newRow("fill") << "actFill" << "" << false << true << false;
    QTest::newRow("delete") << "actDelete" << "Del" << false << true << false;
    QTest::newRow("copy") << "actCopy" << "Ctrl+C" << false << true << false;
    QTest::newRow("group") << "actGroup" << "Ctrl+G" << false << true << false;
    QTest::newRow("ungroup") << "actUnGroup" << "Ctrl+U" << false << true << false;
    QTest::newRow("rotate") << "actRotate" << "" << false << true << false;
    QTest::newRow("location") << "actLocation" << "" << false << false << false;
    QTest::newRow("camera") << "actCamera" << "" << false << true << false;
    QTest::newRow("3d") << "act3D" << "" << false << false << false;
    QTest::newRow("quit") << "actQuit" << "" << false << false << false;
    QTest::newRow("draw") << "actDraw" << "" << false << false << false;
    QTest::newRow("select") << "actSelect" << "" << true << true << true;
    QTest::newRow("zoom in") << "actZoomIn" << "Ctrl+=" << true << true << false;
    QTest::newRow("zoom out") << "actZoomOut" << "Ctrl+-" << true << true << false;
    QTest::newRow("workspace") << "actViewWorkspace" << "" << true << true << false;
    QTest::newRow("text") << "actText" << "" << true << true << false;
}

void TestMainWindow::actionStates()
{
    QFETCH(QString, name);
    QFETCH(QString, shortcut);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    QFETCH(bool, checked);
    MainWindowFixture f;
    // The pattern asks for a capital or a digit after "act", so act3D counts as well. The number
    // is a lower bound: adding actions does not break the test, losing some does.
    QCOMPARE(f.window->findChildren<QAction*>(QRegularExpression("^act[A-Z0-9]")).size() >= 43, true);
    QAction* act = f.window->findChild<QAction*>(name);
    QVERIFY(act);
    // An empty string makes an empty key sequence, so the rows without a shortcut fail if an
    // action gets one.
    QCOMPARE(act->shortcut(), QKeySequence(shortcut));
    QCOMPARE(act->isEnabled(), enabled);
    QCOMPARE(act->isVisible(), visible);
    QCOMPARE(act->isChecked(), checked);
    // The stack's own undo and redo replace the form's in the main bar.
    auto* bar = f.child<QToolBar>("mainToolBar");
    // The form's own undo action must be gone from the bar, otherwise two undo buttons would stand
    // next to each other; the stack's pair takes the first two places.
    QVERIFY(!bar->actions().contains(f.window->findChild<QAction*>("actUndo")));
    QCOMPARE(bar->actions().at(0)->objectName(), QStringLiteral("actStackUndo"));
    QCOMPARE(bar->actions().at(1)->objectName(), QStringLiteral("actStackRedo"));
    QVERIFY(!f.window->positionWnd()->isEnabled());
}

void TestMainWindow::arrowKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    // Steps: plain 1, Ctrl 5, Shift 10 (device mm, Y up).
    QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::NoModifier) << 0.0 << 1.0;
    QTest::newRow("down") << int(Qt::Key_Down) << int(Qt::NoModifier) << 0.0 << -1.0;
    QTest::newRow("ctrl right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << 5.0 << 0.0;
    QTest::newRow("ctrl down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << 0.0 << -5.0;
    QTest::newRow("shift left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << -10.0 << 0.0;
    QTest::newRow("shift up") << int(Qt::Key_Up) << int(Qt::ShiftModifier) << 0.0 << 10.0;
}

// Creates one text, presses a key on the main window and compares the position before and after,
// so only the distance counts and not where the text was placed.
void TestMainWindow::arrowKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(double, dx);
    QFETCH(double, dy);
    // The three steps are seeded rather than left to defaults, because the expected distances in
    // the table are these very numbers.
    MainWindowFixture f({{"SYS/KeyMoveObjStep", 1}, {"SYS/CtrlKeyMoveObjStep", 5}, {"SYS/ShiftKeyMoveObjStep", 10}});
    f.top->show();
    f.window->initShow();
    QVERIFY(QTest::qWaitForWindowExposed(f.top.get()));
    f.facade()->createText(QStringLiteral("move"));
    // getObjectsPosSize() fills all four values; width and height are needed for the call only and
    // are overwritten by the second one.
    float x0, y0, w, h;
    f.facade()->getObjectsPosSize(x0, y0, w, h);
    QTest::keyClick(f.window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    float x1, y1;
    f.facade()->getObjectsPosSize(x1, y1, w, h);
    // Rounding to hundredths takes out float noise: a move of 5.000002 becomes 500 / 100.0 = 5.0.
    // It also turns a tiny rest into an exact 0, which matters because a fuzzy comparison with
    // zero has no tolerance.
    QCOMPARE(qRound((x1 - x0) * 100) / 100.0, dx);
    QCOMPARE(qRound((y1 - y0) * 100) / 100.0, dy);
}

// Pairs each way of making an object with the type number the facade reports and the page that
// must open. The two vector rows make the same object and differ only in 3D support, which decides
// whether that object has a page at all.
void TestMainWindow::pageByKind_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<bool>("support3D");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("page"); // empty: the dock stays hidden
    QTest::newRow("text") << "text" << false << 4 << "EditTextWnd";
    QTest::newRow("bar code") << "barcode" << false << 9 << "EditBarWnd";
    QTest::newRow("image") << "image" << false << 8 << "EditImageWnd";
    QTest::newRow("rectangle") << "rectangle" << false << 1 << "EditVecRectWnd";
    QTest::newRow("vector, 2D machine") << "vector" << false << 0 << "";
    QTest::newRow("vector, 3D machine") << "vector" << true << 0 << "EditVectorWnd";
    QTest::newRow("line") << "line" << false << 2 << "";
}

// Makes one object, lets the window follow the new selection, and checks the dock, the page and
// the actions; then clears the selection and expects all of them back.
void TestMainWindow::pageByKind()
{
    QFETCH(QString, make);
    QFETCH(bool, support3D);
    QFETCH(int, kind);
    QFETCH(QString, page);
    MainWindowFixture f;
    f.top->show();
    f.window->initShow();
    // Has to be set before the object is made, since creating it selects it and that selection
    // picks the page.
    GlobalCfg::getInstance()->m_bDevSupport3D = support3D;
    if (make == "text")
        f.facade()->createText(QStringLiteral("abc"));
    else if (make == "barcode")
        f.facade()->createBarcode(QStringLiteral("abc"), 58);
    else if (make == "image")
        QVERIFY(f.facade()->createImage(writePng(f.app.filePath("dot.png"))));
    else if (make == "rectangle")
        f.facade()->createRect();
    else if (make == "vector")
        f.facade()->createLine(); // a path of one line
    else if (make == "line")
        f.doc()->addObjItem(reinterpret_cast<CObjBase*>(f.doc()->createLine()));
    // Reset before the events are processed, so the 3D vector row passes only if its page was
    // already chosen while the object was created and stays in front afterwards.
    GlobalCfg::getInstance()->m_bDevSupport3D = false;
    QCOMPARE(f.facade()->getObjType(), kind);
    QCoreApplication::processEvents();
    QDockWidget* dock = f.dock("objEditDock");
    // An empty page name in the row means that the object has nothing to edit there, so the dock
    // itself must stay away rather than show some other page.
    QCOMPARE(dock->isVisible(), !page.isEmpty());
    if (!page.isEmpty())
        QCOMPARE(f.currentPage()->objectName(), page);
    QVERIFY(f.window->findChild<QAction*>("actDelete")->isEnabled());
    // Fill and offset are offered for each kind in the table except 8, the image.
    QCOMPARE(f.window->findChild<QAction*>("actFill")->isEnabled(), kind != 8);
    QCOMPARE(f.window->findChild<QAction*>("actOffset")->isEnabled(), kind != 8);
    QVERIFY(f.window->positionWnd()->isEnabled());

    // Nothing selected hides the dock and disables the edit actions again.
    f.doc()->getSelectBuffer()->Clear();
    QCoreApplication::processEvents();
    QVERIFY(!dock->isVisible());
    QVERIFY(!f.window->findChild<QAction*>("actDelete")->isEnabled());
    QVERIFY(!f.window->positionWnd()->isEnabled());
}

// Follows one edit onto the undo stack and back: an empty command adds no step, creating a text
// adds one, and undo and redo take the object out and put it back.
void TestMainWindow::editPushesUndo()
{
    MainWindowFixture f;
    f.window->initShow();
    QUndoStack* stack = f.window->undoStack();
    // The window must use the context's stack and not one of its own; otherwise edits recorded on
    // one would not be undone by the other.
    QCOMPARE(stack, f.context->undoStack());
    QCOMPARE(stack->undoLimit(), 50);
    QVERIFY(!f.window->isDocChanged());

    // An empty list of commands is a valid call that records nothing and leaves the document
    // unchanged in the eyes of isDocChanged().
    f.window->cmdObjListSlot({});
    QCOMPARE(stack->count(), 0);
    QVERIFY(!f.window->isDocChanged());

    f.facade()->createText(QStringLiteral("one"));
    QCOMPARE(stack->count(), 1);
    // The changed flag has to follow the first real step, as the empty command before it left it
    // off.
    QVERIFY(f.window->isDocChanged());
    QCOMPARE(f.doc()->getObjList(1).size(), 1);
    stack->undo();
    QCOMPARE(f.doc()->getObjList(1).size(), 0);
    stack->redo();
    QCOMPARE(f.doc()->getObjList(1).size(), 1);
}

// A test job replaces the document; the facade tells the main window, which
// empties its undo stack.
void TestMainWindow::testJobClearsUndo()
{
    MainWindowFixture f;
    f.window->initShow();
    f.facade()->createText(QStringLiteral("one"));
    // Makes sure there is a step to lose, so that the count of 0 after the test job really shows a
    // cleared stack.
    QCOMPARE(f.window->undoStack()->count(), 1);
    QVERIFY(f.facade()->createRectTest(10, 20, 50, 500, true));
    QCOMPARE(f.window->undoStack()->count(), 0);
}

void TestMainWindow::editedTestJobReplaced_data()
{
    QTest::addColumn<QString>("next");
    QTest::newRow("lens test, which keeps the history") << "lens";
    QTest::newRow("document cleared (trace-point window left)") << "clear";
}

// The user moves the focus test's circle (a step that names it); then the
// circle is deleted outside the undo commands. No step may be left that
// names it: undo would reach a deleted object.
void TestMainWindow::editedTestJobReplaced()
{
    QFETCH(QString, next);
    MainWindowFixture f;
    f.window->initShow();
    QUndoStack* stack = f.window->undoStack();
    // Creating the test job adds no step of its own: the count of 1 after the move stands for the
    // move alone, which is the step that refers to the circle.
    QVERIFY(f.facade()->createAdjustFocusTest(30, 100, 1000, 10, true));
    f.facade()->selectAll();
    f.facade()->setObjectsPos(10, 5);
    QCOMPARE(stack->count(), 1);

    if (next == "lens")
        QVERIFY(f.facade()->createLensTest(30, 30, 50, 1000));
    else
        f.facade()->clear();
    // The path a user takes next; under valgrind or the address sanitizer
    // a step left over reads the deleted circle here.
    const QList<CObjBase*> objs = f.doc()->getObjList(1);
    stack->undo();
    // Undo and redo on an empty QUndoStack do nothing, so the list must equal the copy taken
    // before them, object for object.
    stack->redo();
    QCOMPARE(f.doc()->getObjList(1), objs);
    QCOMPARE(stack->count(), 0);
}

// Two objects get a pen by one click, and one undo takes it back from both. Were each object
// recorded on its own, the stack would grow by two and a single undo would leave one of them on
// pen 3.
void TestMainWindow::penButtonIsOneUndoStep()
{
    MainWindowFixture f;
    f.top->show();
    f.window->initShow();
    f.facade()->createText(QStringLiteral("a"));
    f.facade()->createText(QStringLiteral("b"));
    f.facade()->selectAll();
    QCOMPARE(f.facade()->getSelCount(), 2);
    QUndoStack* stack = f.window->undoStack();
    // Creating the two texts already put steps on the stack, so the click is measured against the
    // count at this point and not against zero.
    const int before = stack->count();

    QTest::mouseClick(f.window->penButtons().at(3), Qt::LeftButton);
    for (CObjBase* obj : f.doc()->getObjList(1))
        QCOMPARE(obj->m_nPenNumber, 3);
    QCOMPARE(stack->count(), before + 1);
    QVERIFY(f.window->penButtons().at(3)->isChecked());

    stack->undo();
    for (CObjBase* obj : f.doc()->getObjList(1))
        QCOMPARE(obj->m_nPenNumber, 0);

    // Selecting an object checks its pen's button.
    f.facade()->setObjectsPen(5);
    // Emptying the selection and adding one object makes a real change of selection, which is what
    // brings the button in step. Both objects carry pen 5 by now, while button 3 was the last one
    // clicked.
    f.doc()->getSelectBuffer()->Clear();
    f.doc()->getSelectBuffer()->Append(f.doc()->getObjList(1).first());
    // Waits instead of checking at once, because the window may follow the select buffer only when
    // its events run.
    QTRY_VERIFY(f.window->penButtons().at(5)->isChecked());
}

// Device type 1 takes the field size from GRBL/iLensSize, type 0 takes it from the key of its lens
// type, and type 2 gets 100. A size that is missing, zero or negative also becomes 100. The last
// row shows that type 1 does not fall back to the lens type's key: with 0 and 200 stored, the
// result is 100, not 200.
void TestMainWindow::workArea_data()
{
    QTest::addColumn<int>("devType");
    QTest::addColumn<int>("grblLens");
    QTest::addColumn<int>("lensType");
    QTest::addColumn<QVariant>("typedLens"); // "LENSTYPE<lensType>_LENS/iLensSize"
    QTest::addColumn<int>("lens");
    QTest::newRow("grbl 150") << 1 << 150 << 1 << QVariant(200) << 150;
    QTest::newRow("other machine") << 2 << 150 << 1 << QVariant(200) << 100;
    QTest::newRow("lens type 2") << 0 << 150 << 2 << QVariant(175) << 175;
    QTest::newRow("lens 0") << 0 << 150 << 1 << QVariant(0) << 100;
    QTest::newRow("lens negative") << 0 << 150 << 1 << QVariant(-40) << 100;
    QTest::newRow("lens missing") << 0 << 150 << 7 << QVariant() << 100;
    QTest::newRow("grbl lens 0") << 1 << 0 << 1 << QVariant(200) << 100;
}

// Seeds the settings of the row, runs the start-up layout and checks the sizes derived from the
// lens. The lens changes the device width and the resolution; the size on screen stays at 1000
// units whatever the lens.
void TestMainWindow::workArea()
{
    QFETCH(int, devType);
    QFETCH(int, grblLens);
    QFETCH(int, lensType);
    QFETCH(QVariant, typedLens);
    QFETCH(int, lens);
    QMap<QString, QVariant> seed{{"SYS/DefaultDevType", devType}, {"GRBL/iLensSize", grblLens},
                                 {"LENS/iLensType", lensType}};
    // An invalid variant leaves the key out altogether, so the "lens missing" row tests an absent
    // setting and not one stored as 0.
    if (typedLens.isValid())
        seed.insert(QStringLiteral("LENSTYPE%1_LENS/iLensSize").arg(lensType), typedLens);
    MainWindowFixture f(seed);
    f.window->initShow();

    const GlobalCfg* cfg = GlobalCfg::getInstance();
    QCOMPARE(cfg->m_nDevWidth, lens);
    QCOMPARE(cfg->m_nScreenRealWidth, 1000);
    // 65535 steps across the field, converted to steps per inch: a 100 mm field gives 65535 * 25.4
    // / 100 = 16645.89. The cast to float matches the type of the field, so both sides are rounded
    // alike.
    QCOMPARE(cfg->m_fDpi, float(65535 * 25.4 / lens));
    QVERIFY(qIsFinite(cfg->m_fDev2ScreenVirRatioX));
    QCOMPARE(f.doc()->m_fDevWidth, float(lens));
    // The scene is ten times the work area and shares its centre: -4500 + 10000 / 2 = 500, the
    // middle of 1000.
    QCOMPARE(f.doc()->getScene()->sceneRect(), QRectF(-4500, -4500, 10000, 10000));
    // The rectangle to fit is the work area plus 5 percent, half of it on each side: 1000 becomes
    // 1050, starting at -25.
    QCOMPARE(f.window->workAreaFitRect(), QRect(-25, -25, 1050, 1050));
}

// Unlike the start-up layout, a lens change scales the work area on screen with the field, at ten
// units per millimetre.
void TestMainWindow::lensChange()
{
    MainWindowFixture f;
    f.window->initShow();
    f.window->updateUIWithLensize(110);
    // 110 mm gives 1100 units, so the scene is 11000 wide and starts at 550 - 5500 = -4950. The
    // fit rectangle is 1100 * 1.05 = 1155 wide, and its margin of 27.5 is cut to 27.
    QCOMPARE(f.window->realWidth(), 1100.0f);
    QCOMPARE(f.doc()->getScene()->sceneRect(), QRectF(-4950, -4950, 11000, 11000));
    QCOMPARE(f.window->workAreaFitRect(), QRect(-27, -27, 1155, 1155));

    // A size that cannot be divided by stands for the 100 mm field.
    for (int bad : {0, -5}) {
        // The first bad size comes right after 110, so a call that was merely ignored would leave
        // the width at 1100 and fail here.
        f.window->updateUIWithLensize(bad);
        QCOMPARE(f.window->realWidth(), 1000.0f);
        QCOMPARE(GlobalCfg::getInstance()->m_nDevWidth, 100);
        QVERIFY(qIsFinite(GlobalCfg::getInstance()->m_fDpi));
    }
}

// The hidden "close all" action lays out the work area again, as the start does.
void TestMainWindow::closeAllShowsAgain()
{
    MainWindowFixture f;
    f.window->initShow();
    // Plants a field other than the default, so the 100 at the end can only come from a new
    // layout.
    GlobalCfg::getInstance()->Init(40, 40, 1000, 1000);
    f.doc()->hide();
    f.window->findChild<QAction*>("actCloseALL")->trigger();
    // Asks isHidden() and not isVisible(), because the top window is never shown in this test and
    // isVisible() would be false in any case.
    QVERIFY(!f.doc()->isHidden());
    QCOMPARE(GlobalCfg::getInstance()->m_nDevWidth, 100);
}

// The rows sit on both sides of the two limits. A width above 1280 enlarges the icons of the main
// bar; a height above 800 enlarges those of the left bar and the jog buttons. The two limits work
// apart, as the second and third rows show.
void TestMainWindow::resizeSizesBarsAndJogButtons_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("mainIcon");
    QTest::addColumn<int>("leftIcon");
    QTest::addColumn<int>("jog");
    QTest::newRow("1280 x 800") << QSize(1280, 800) << 16 << 16 << 36;
    QTest::newRow("1281 x 800") << QSize(1281, 800) << 24 << 16 << 36;
    QTest::newRow("1280 x 801") << QSize(1280, 801) << 16 << 24 << 56;
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 24 << 24 << 56;
}

void TestMainWindow::resizeSizesBarsAndJogButtons()
{
    QFETCH(QSize, size);
    QFETCH(int, mainIcon);
    QFETCH(int, leftIcon);
    QFETCH(int, jog);
    MainWindowFixture f;
    auto* page = f.child<MarkPageWnd>("MarkPageWnd");
    QVERIFY(page);
    // As built, before any resize.
    auto* back = page->findChild<QToolButton*>(QStringLiteral("toolBtnMoveBack"));
    // The icons start at 32 pixels, a size no row expects: even where the buttons stay at 56, the
    // resize has to bring the icons to 28.
    QCOMPARE(back->minimumSize(), QSize(56, 56));
    QCOMPARE(back->iconSize(), QSize(32, 32));

    // The event is sent straight to the window, so a size larger than the screen can be tested
    // without really resizing anything.
    QResizeEvent resize(size, f.window->size());
    QApplication::sendEvent(f.window, &resize);
    QCOMPARE(f.window->findChild<QToolBar*>("mainToolBar")->iconSize(), QSize(mainIcon, mainIcon));
    QCOMPARE(f.window->findChild<QToolBar*>("leftToolBar")->iconSize(), QSize(leftIcon, leftIcon));
    for (const char* name : {"toolBtnMoveBack", "toolBtnMoveFront", "toolBtnMoveLeft", "toolBtnMoveRight",
                             "toolBtnMoveReset"}) {
        auto* button = page->findChild<QToolButton*>(QLatin1String(name));
        QCOMPARE(button->minimumSize(), QSize(jog, jog));
        // The icon is half the button's side: 36 gives 18 and 56 gives 28.
        QCOMPARE(button->iconSize(), QSize(jog / 2, jog / 2));
    }
}

// Once the pens were re-initialised for the current laser and device type,
// a later lens change keeps what the user set.
void TestMainWindow::pensKeptAfterLensChange()
{
    MainWindowFixture f;
    f.window->initShow();
    // This first lens change uses up the re-initialisation for the current laser and device type.
    // An edit made before it could be lost, so the speed is set only afterwards.
    f.window->updateUIWithLensize(110);
    // The whole parameter map is read, one entry replaced and the map written back, so the pen's
    // other values stay as they were.
    QVariantMap pen = f.doc()->getPenParam(0);
    pen.insert(QStringLiteral("markSpeed"), 1234);
    f.doc()->setPenParam(0, pen);

    f.window->updateUIWithLensize(120);
    QCOMPARE(f.doc()->getPenParam(0).value("markSpeed").toInt(), 1234);

    // A changed laser type re-initialises them again.
    f.store()->setParam(QStringLiteral("LASER/iLaserType"), 3.0);
    f.window->updateUIWithLensize(130);
    // Only asks that the user's value is gone; which speed the laser type brings is not this
    // test's concern.
    QVERIFY(f.doc()->getPenParam(0).value("markSpeed").toInt() != 1234);
}

// The order of precedence: a file from the command line beats the last file, and the last file is
// opened only if the setting asks for it and the file still exists. Otherwise a new document comes
// up.
void TestMainWindow::startupDocument_data()
{
    QTest::addColumn<bool>("argv");
    QTest::addColumn<bool>("openLast");
    QTest::addColumn<bool>("lastExists");
    QTest::addColumn<QString>("expected"); // "argv", "last" or "new"
    QTest::newRow("command line wins") << true << true << true << "argv";
    QTest::newRow("last file") << false << true << true << "last";
    QTest::newRow("last file deleted") << false << true << false << "new";
    QTest::newRow("last file not wanted") << false << false << true << "new";
}

// Writes two documents, sets the conditions of the row, runs the start and tells from the path,
// the title and the number of objects which one was opened.
void TestMainWindow::startupDocument()
{
    QFETCH(bool, argv);
    QFETCH(bool, openLast);
    QFETCH(bool, lastExists);
    QFETCH(QString, expected);
    MainWindowFixture f;
    const QString argvFile = writeDocument(f, QStringLiteral("given.bwf"));
    const QString lastFile = writeDocument(f, QStringLiteral("last one.bwf"));
    QVERIFY(!argvFile.isEmpty() && !lastFile.isEmpty());
    // The path stays in the settings while the file goes, which is the state after a user has
    // deleted the last document.
    if (!lastExists)
        QVERIFY(QFile::remove(lastFile));
    f.store()->setParam(QStringLiteral("FILE/openLastFile"), openLast ? 1.0 : 0.0);
    f.store()->setParam(QStringLiteral("FILE/strName"), lastFile);
    if (argv)
        GlobalCfg::getInstance()->m_strOpenFile = argvFile;

    f.window->initShow();
    // The start must use up the requested path; if it stayed, the next initShow() would open the
    // same file again over the user's work.
    QVERIFY(GlobalCfg::getInstance()->m_strOpenFile.isEmpty());
    if (expected == "argv") {
        QCOMPARE(f.window->curFile(), argvFile);
        // The title drops folder and extension but keeps spaces, as "last one.bwf" below shows.
        QCOMPARE(f.top->getTitleText(), QStringLiteral("given"));
    } else if (expected == "last") {
        QCOMPARE(f.window->curFile(), lastFile);
        QCOMPARE(f.top->getTitleText(), QStringLiteral("last one"));
    } else {
        QCOMPARE(f.window->curFile(), f.app.filePath("jobs/&.bwf"));
        QCOMPARE(f.top->getTitleText(), QStringLiteral("&"));
        QCOMPARE(f.doc()->getObjList(1).size(), 0);
    }
    // One object is the text that writeDocument() saved, so the content was loaded and not just
    // the name taken over.
    if (expected != "new")
        QCOMPARE(f.doc()->getObjList(1).size(), 1);
}

void TestMainWindow::startupDocumentLaidOutBeforeFirstFrame()
{
    // The start-up document's text comes selected and its page opens in the
    // property dock: when the start-up work is done, before the window's
    // next frame, the docks and the canvas already have the sizes they keep.
    MainWindowFixture f;
    const QString path = writeDocument(f, QStringLiteral("given.bwf"));
    QVERIFY(!path.isEmpty());
    GlobalCfg::getInstance()->m_strOpenFile = path;
    // Room for the page's width on the offscreen platform's small screen.
    f.dock("objListDock")->hide();
    f.top->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.top.get()));
    // As the window's start timer does.
    f.top->initShow();
    // The emptied path shows that the direct call above did the start-up work, so the sizes read
    // next belong to the finished layout.
    QVERIFY(GlobalCfg::getInstance()->m_strOpenFile.isEmpty());
    QDockWidget* dock = f.dock("objEditDock");
    QWidget* canvas = f.doc()->getView()->viewport();
    QVERIFY(!dock->isHidden());
    // Both sizes are taken before the event loop runs again. A layout still pending would be
    // carried out during the wait below and show up as a difference.
    const QSize dockAtStart = dock->size();
    const QSize canvasAtStart = canvas->size();
    QTest::qWait(100);
    QCOMPARE(dock->size(), dockAtStart);
    QCOMPARE(canvas->size(), canvasAtStart);
}

// Types into the position and size boxes and follows each entry to the object and the undo stack,
// with the aspect lock on and then off.
void TestMainWindow::positionPanel()
{
    MainWindowFixture f;
    f.top->show();
    f.window->initShow();
    QVERIFY(QTest::qWaitForWindowExposed(f.top.get()));
    PositionWnd* panel = f.window->positionWnd();
    QCOMPARE(panel->objectName(), QStringLiteral("PositionWnd"));
    // The lookup by object name and the accessor must lead to the same button, so code that uses
    // either one sees the same lock state.
    QCOMPARE(f.child<QWidget>("btnLock"), static_cast<QWidget*>(panel->btnLock()));
    QVERIFY(panel->btnLock()->isChecked());
    QVERIFY(panel->chkSelMark()->isChecked());
    QCOMPARE(panel->dspinSysStep()->value(), 1.0);

    f.facade()->createRect(); // 30 x 30 mm on the 100 mm field
    float x, y, w, h;
    f.facade()->getObjectsPosSize(x, y, w, h);
    // The box keeps two decimals, so the object's float width is rounded to hundredths before the
    // comparison.
    QCOMPARE(panel->dspinWidth()->value(), double(qRound(w * 100)) / 100);
    QUndoStack* stack = f.window->undoStack();
    // A running count: each entry that changes the object must add exactly one step, hence the
    // ++steps in the comparisons below.
    int steps = stack->count();

    // The same X again records nothing; a new X moves the centre, Y kept.
    typeInto(panel->dspinPosX(), panel->dspinPosX()->value());
    QCOMPARE(stack->count(), steps);
    typeInto(panel->dspinPosX(), 12.5);
    float x2, y2;
    f.facade()->getObjectsPosSize(x2, y2, w, h);
    // Positions are compared as whole hundredths of a millimetre, 12.5 as 1250, which leaves float
    // noise out.
    QCOMPARE(qRound(x2 * 100), 1250);
    QCOMPARE(qRound(y2 * 100), qRound(y * 100));
    QCOMPARE(stack->count(), ++steps);

    // Lock on: both sides scale; lock off: only the typed one.
    const float h0 = h;
    // With the lock on, doubling the 30 mm width to 60 must take the height from 30 to 60 as well.
    typeInto(panel->dspinWidth(), 2 * w);
    f.facade()->getObjectsPosSize(x2, y2, w, h);
    // Compared to a tenth of a millimetre, since the height comes from a scale factor and not from
    // a typed number.
    QCOMPARE(qRound(h * 10), qRound(2 * h0 * 10));
    QCOMPARE(stack->count(), ++steps);
    panel->btnLock()->click();
    QVERIFY(!panel->btnLock()->isChecked());
    const float h1 = h;
    // Halves the width with the lock off; the height has to stay at the value that the locked
    // scaling gave it.
    typeInto(panel->dspinWidth(), w / 2);
    f.facade()->getObjectsPosSize(x2, y2, w, h);
    QCOMPARE(qRound(h * 10), qRound(h1 * 10));

    // Mark-selected-only follows the box.
    QTest::mouseClick(panel->chkSelMark(), Qt::LeftButton, {}, QPoint(5, panel->chkSelMark()->height() / 2));
    // The box was checked at the start, so one click has to switch the document's setting off.
    QVERIFY(!f.doc()->getSelMark());
}

// With nothing selected the position panel keeps no values of an object that
// is gone: neither after a new document nor after a deletion.
void TestMainWindow::positionPanelEmptyWithoutSelection_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("new document") << "new";
    QTest::newRow("deletion") << "delete";
}

// Puts known values into the panel, removes the object in one of two ways, and expects blank boxes
// until another object is made.
void TestMainWindow::positionPanelEmptyWithoutSelection()
{
    QFETCH(QString, how);
    MainWindowFixture f;
    f.top->show();
    f.window->initShow();
    QVERIFY(QTest::qWaitForWindowExposed(f.top.get()));
    PositionWnd* panel = f.window->positionWnd();
    const QList<QDoubleSpinBox*> boxes{panel->dspinPosX(), panel->dspinPosY(), panel->dspinWidth(),
                                       panel->dspinHeight()};
    f.facade()->createRect();
    // Moves the rectangle off the centre, so that values left over from it could not be mistaken
    // for those of the next rectangle, which appears at 0.00.
    f.facade()->setObjectsPos(12, -7);
    QCoreApplication::processEvents();
    QCOMPARE(panel->dspinPosX()->text(), QStringLiteral("12.00"));
    QCOMPARE(panel->dspinWidth()->text(), QStringLiteral("30.00"));
    if (how == QLatin1String("new")) {
        // This name hides the list of spin boxes for the length of the block only; the loop below
        // uses the list again. The object stands ready to answer No to a message box raised while
        // the new document replaces the edited one.
        BoxAnswers boxes(QMessageBox::No);
        f.window->on_toolBtnNew_clicked();
    } else {
        f.child<QAction>("actDelete")->trigger();
    }
    QCoreApplication::processEvents();
    QVERIFY(f.doc()->getObjList(0).isEmpty());
    QVERIFY(!panel->isEnabled());
    // Looks at the text and not at value(), because a spin box holds a number even while it shows
    // nothing. Trimming lets a blank made of spaces count as empty.
    for (QDoubleSpinBox* box : boxes)
        QVERIFY2(box->text().trimmed().isEmpty(), qPrintable(box->objectName() + ": " + box->text()));

    // The next object shows its own values again.
    f.facade()->createRect();
    QCOMPARE(panel->dspinPosX()->text(), QStringLiteral("0.00"));
    QCOMPARE(panel->dspinHeight()->text(), QStringLiteral("30.00"));
}

// Tabbing through the size boxes must not resize: a horizontal line shows
// height 1.00 (the box minimum) yet stays a line.
void TestMainWindow::sizeBoxesActOnlyOnChange()
{
    MainWindowFixture f;
    f.top->show();
    f.window->initShow();
    QVERIFY(QTest::qWaitForWindowExposed(f.top.get()));
    f.facade()->createLine();
    PositionWnd* panel = f.window->positionWnd();
    // The panel shows 1.0 while the object's height is 0, and that gap is what the test needs:
    // committing the shown value would stretch the line to 1 mm.
    QCOMPARE(panel->dspinHeight()->value(), 1.0);
    float x, y, w0, h0;
    f.facade()->getObjectsPosSize(x, y, w0, h0);
    QCOMPARE(h0, 0.0f);
    const int steps = f.window->undoStack()->count();

    // Tab takes the focus away, which ends the edit in a spin box although nothing was typed. The
    // panel must notice that the value is the same and leave the object alone.
    panel->dspinWidth()->setFocus();
    QTest::keyClick(panel->dspinWidth(), Qt::Key_Tab);
    panel->dspinHeight()->setFocus();
    QTest::keyClick(panel->dspinHeight(), Qt::Key_Tab);
    // No new step means no command was run at all, not even one that would scale by 1.
    QCOMPARE(f.window->undoStack()->count(), steps);
    float w, h;
    f.facade()->getObjectsPosSize(x, y, w, h);
    QCOMPARE(w, w0);
    QCOMPARE(h, 0.0f);

    // A typed width still resizes.
    typeInto(panel->dspinWidth(), 10);
    f.facade()->getObjectsPosSize(x, y, w, h);
    QCOMPARE(qRound(w * 100), 1000);
}

void TestMainWindow::pageFollowsRedo_data()
{
    QTest::addColumn<QString>("first");  // made first; its page comes to the front
    QTest::addColumn<QString>("then");   // made next, then both undone and redone
    QTest::addColumn<bool>("rowsOn");    // the page in front takes edits for it
    QTest::newRow("rectangle, then a circle") << "rect" << "circle" << false;
    QTest::newRow("text, then a circle") << "text" << "circle" << false;
    QTest::newRow("rectangle, then a rectangle") << "rect" << "rect" << true;
}

// A redo moves the selection from the first object straight to the second,
// with no empty selection between that would hide the dock: the page left in
// front takes edits only when it has something of the selection to change.
void TestMainWindow::pageFollowsRedo()
{
    QFETCH(QString, first);
    QFETCH(QString, then);
    QFETCH(bool, rowsOn);
    MainWindowFixture f;
    f.top->show();
    f.window->initShow();
    QTest::qWait(50); // the top window's own start-up document comes first
    // 3D support changes which page a vector gets, as pageByKind() shows, so it is switched off
    // before the objects are made.
    GlobalCfg::getInstance()->m_bDevSupport3D = false;
    // Lets the events run after each object, so the page of the first is in front before the
    // second is created.
    const auto make = [&](const QString& what) {
        if (what == "rect")
            f.facade()->createRect();
        else if (what == "text")
            f.facade()->createText(QStringLiteral("abc"));
        else
            f.facade()->createRound();
        QCoreApplication::processEvents();
    };
    make(first);
    make(then);
    QUndoStack* stack = f.window->undoStack();
    QCOMPARE(stack->count(), 2);
    // Two undos take both objects away; the redos then bring them back one at a time.
    stack->undo();
    stack->undo();
    QCoreApplication::processEvents();
    stack->redo();
    QCoreApplication::processEvents();
    QWidget* page = f.currentPage();
    QVERIFY(f.dock("objEditDock")->isVisible());
    const QString pageName = page->objectName();
    // This is the state to compare with: the first object is back and the rows of its own page
    // take edits. The page's scroll area contents are examined because they are what gets switched
    // off while the page itself stays in view.
    QVERIFY(page->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->widget()->isEnabled());

    stack->redo();
    QCoreApplication::processEvents();
    QCOMPARE(f.facade()->getSelCount(), 1);
    QVERIFY(f.dock("objEditDock")->isVisible());
    // The page may not change in any row; what differs is only whether its rows are enabled. A
    // second rectangle can use the rectangle page, a circle cannot.
    QCOMPARE(f.currentPage()->objectName(), pageName);
    QCOMPARE(page->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->widget()->isEnabled(), rowsOn);
}

void TestMainWindow::oneRefreshPerSelectionChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("canvas selects an object") << "item";
    QTest::newRow("canvas clears the selection") << "scene clear";
    QTest::newRow("select all") << "all";
    QTest::newRow("clear the selection") << "clear";
    QTest::newRow("object list picks an object") << "list";
    QTest::newRow("create a text") << "create";
    QTest::newRow("undo a creation") << "undo";
    QTest::newRow("redo a creation") << "redo";
    QTest::newRow("array") << "array";
}

// Each change of the selection brings the window in step once, whether the
// scene or the document tells of it (both do).
void TestMainWindow::oneRefreshPerSelectionChange()
{
    QFETCH(QString, change);
    MainWindowFixture f;
    f.top->show();
    f.window->initShow();
    f.facade()->createText(QStringLiteral("a"));
    f.facade()->createText(QStringLiteral("b"));
    // Takes the last entry of the object list, whatever the variable's name suggests.
    CObjBase* first = f.doc()->getObjList(1).last();
    // These two rows select an object, so the selection is emptied first; otherwise picking one
    // that is already selected might change nothing.
    if (change == "item" || change == "list") {
        f.facade()->clearSelects();
    }
    QCoreApplication::processEvents();
    QUndoStack* stack = f.window->undoStack();
    // A redo needs something undone, so the creation of the second text is taken back before
    // counting starts.
    if (change == "redo")
        stack->undo();
    QCoreApplication::processEvents();

    // The counter is read after the queued events have run, so refreshes caused by the preparation
    // are not charged to the change under test.
    const int before = f.window->refreshCount();
    if (change == "item")
        first->setSelected(true);
    else if (change == "scene clear")
        f.doc()->getScene()->clearSelection();
    else if (change == "all")
        f.facade()->selectAll();
    else if (change == "clear")
        f.facade()->clearSelects();
    else if (change == "list")
        f.window->editObj(qulonglong(quintptr(first)));
    else if (change == "create")
        f.facade()->createText(QStringLiteral("c"));
    else if (change == "undo")
        stack->undo();
    else if (change == "redo")
        stack->redo();
    else if (change == "array")
        f.facade()->cloneObjByRectArray(3, 1, 3, 1);
    // No events are processed in between, so the refresh has to happen within the call that
    // changes the selection.
    QCOMPARE(f.window->refreshCount() - before, 1);
    // The window shows the selection as it now is.
    float x = 0, y = 0, w = 0, h = 0;
    f.facade()->getObjectsPosSize(x, y, w, h);
    // With nothing selected the boxes are blank, as positionPanelEmptyWithoutSelection() checks,
    // so the numbers are compared only when there is an object.
    if (f.facade()->getSelCount() > 0) {
        QVERIFY(qAbs(f.window->positionWnd()->dspinWidth()->value() - double(w)) < 0.01);
        QVERIFY(qAbs(f.window->positionWnd()->dspinPosX()->value() - double(x)) < 0.01);
    }
    // Delete follows the selection in both directions, so this holds for the rows that clear it
    // too.
    QCOMPARE(f.window->findChild<QAction*>("actDelete")->isEnabled(), f.facade()->getSelCount() > 0);
}

// Settings stored on a disk that refuses them: the user hears of it once,
// with the reason, not once for each key of a page.
void TestMainWindow::settingNotStoredToldOnce()
{
    MainWindowFixture f;
    f.top->show();
    f.top->initShow();
    QCoreApplication::processEvents();
    // Set up only after the start has finished, so it collects the boxes that come from the
    // changes below.
    BoxAnswers boxes;
    // A folder in place of the file makes writing fail regardless of the user's rights; a
    // read-only file would still be writable for an administrator.
    QFile::remove(f.app.filePath("config.ini"));
    QVERIFY(QDir(f.app.path()).mkpath("config.ini"));
    f.store()->setParam(QStringLiteral("SYS/fScale"), 2.5);
    f.store()->setParam(QStringLiteral("SYS/lang"), QStringLiteral("EN_US"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 3000);
    // The first wait ends as soon as one box has come; this one gives a second box the time to
    // appear before the count is checked again.
    QTest::qWait(200);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("设置无法保存到磁盘，更改未生效\n错误原因\n")),
             qPrintable(boxes.texts.first()));
    QVERIFY2(boxes.texts.first().contains(f.app.filePath("config.ini")), qPrintable(boxes.texts.first()));
}

// A start on a full disk: the program's own write of the settings failed,
// not a change of the user's, and the notice says so.
void TestMainWindow::settingNotWrittenAtStartSaysSo()
{
    SMALLDISK_RUN_IN_CHILD();
    // The application folder on the small disk.
    qputenv("TMPDIR", QFile::encodeName(SmallDisk::path()));
    // Built after TMPDIR has been set, since the fixture's temporary folder goes where that
    // variable points; the next check confirms it.
    MainWindowFixture f;
    QVERIFY(f.app.path().startsWith(SmallDisk::path()));
    // Filled after the fixture has created its folder and before the window starts, so the write
    // that fails is the one made during the start.
    QVERIFY(SmallDisk::fill(SmallDisk::path(), 0));
    // Has to exist before the window is shown here, because the notice comes from the start
    // itself.
    BoxAnswers boxes;
    f.top->show();
    f.top->initShow();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 3000);
    QTest::qWait(200);
    QCOMPARE(boxes.texts.size(), 1);
    // The opening words differ from those in settingNotStoredToldOnce(): there a user's change was
    // lost, here the start could not write.
    QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("启动时无法写入设置文件\n错误原因\n")),
             qPrintable(boxes.texts.first()));
    QVERIFY2(boxes.texts.first().contains(f.app.filePath("config.ini")), qPrintable(boxes.texts.first()));
}

// Each row lists the reasons in the order they are sent and the boxes expected. In the last row
// "a" comes back while "b" is still waiting and must not produce a third box.
void TestMainWindow::penFileRefusalsToldOnceEach_data()
{
    QTest::addColumn<QStringList>("refusals");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("one reason twice, as the start reads it") << QStringList{"a", "a"} << QStringList{"a"};
    QTest::newRow("two reasons, one after the other") << QStringList{"a", "b"} << QStringList{"a", "b"};
    QTest::newRow("the first again while the second waits") << QStringList{"a", "b", "a"} << QStringList{"a", "b"};
}

// Refusals queued before the window's loop runs arrive inside the first
// box's own loop: each reason is told once, boxes one after the other.
void TestMainWindow::penFileRefusalsToldOnceEach()
{
    QFETCH(QStringList, refusals);
    QFETCH(QStringList, told);
    MainWindowFixture f;
    f.top->show();
    f.top->initShow();
    QCoreApplication::processEvents();
    BoxAnswers boxes;
    // All refusals are sent before the event loop runs again, which is what makes them pile up
    // behind the first box.
    for (const QString& reason : refusals)
        emit f.facade()->paramFileRefused(reason);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), told.size(), 3000);
    // Waits past the expected number, so that a box too many would be in the list when it is
    // compared.
    QTest::qWait(300);
    QCOMPARE(boxes.texts, told);
}

// A camera calibration file the camera's start refuses (it starts again on
// a lens change) is told with the file and why, once; no file is the usual
// case before a first calibration and says nothing.
void TestMainWindow::calibrationRefusalTold_data()
{
    QTest::addColumn<QString>("damage"); // none, folder, frame
    QTest::addColumn<QString>("reason"); // a word the box holds; empty: no box
    QTest::newRow("no file") << "none" << QString();
    QTest::newRow("a folder") << "folder" << QStringLiteral("文件夹");
    QTest::newRow("a frame no camera gives") << "frame" << QStringLiteral("16384");
}

// Prepares the calibration path as the row says, changes the lens twice and checks that at most
// one box names the file and the reason.
void TestMainWindow::calibrationRefusalTold()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    MainWindowFixture f;
    f.top->show();
    f.top->initShow();
    QCoreApplication::processEvents();
    const QString path = f.app.filePath("CameraCalibrate.json");
    // Each row starts without the file; for the "none" row this is the whole preparation.
    QFile::remove(path);
    if (damage == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (damage == QLatin1String("frame")) {
        // Begins with a file the camera code wrote itself from its defaults, then swaps just the
        // two frame sizes. The rest stays as written, and the box has to mention the 16384 put in.
        CameraManager::getInstance()->resetToDefaults();
        QVERIFY(CameraManager::getInstance()->writeCameraCalibrateToFile());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        text.replace("\"cameraFrameWidth\": 1280.0", "\"cameraFrameWidth\": 16384.")
            .replace("\"cameraFrameHeight\": 960.0", "\"cameraFrameHeight\": 16384.");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    BoxAnswers boxes;
    // Each lens change starts the camera again and so reads the file again; the second call is
    // there to show that the same refusal is not told twice.
    f.window->updateUIWithLensize(100);
    f.window->updateUIWithLensize(100);
    QTest::qWait(300);
    if (reason.isEmpty()) {
        // Read after the wait above, so a late box would be caught as well.
        QCOMPARE(boxes.texts, QStringList());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 3000);
    QVERIFY2(boxes.texts.first().contains(QDir::toNativeSeparators(path)), qPrintable(boxes.texts.first()));
    QVERIFY2(boxes.texts.first().contains(reason), qPrintable(boxes.texts.first()));
    // The camera manager is shared by the whole process, so its values are put back for the tests
    // that follow.
    CameraManager::getInstance()->resetToDefaults();
}

// A picture of the main window in English with a text selected, for a person
// to look at (BEAMDESK_GRAB_DIR); the offscreen screen is smaller than
// 1280 x 800, so the main window is grabbed on its own at that size.
void TestMainWindow::screenshot()
{
    coreInstallStyleSheet();
    QTranslator english;
    // The translator is installed before the fixture exists, because the widgets take their texts
    // while they are built.
    QVERIFY(Startup::loadTranslation(english, QString::fromUtf8(BEAMDESK_APP_DIR), QStringLiteral("EN_US")));
    qApp->installTranslator(&english);
    {
        // The inner block ends the fixture before the translator and the style sheet are removed,
        // so the window does not have to react to either.
        MainWindowFixture f;
        // Guards the picture: if the translation had not reached the window, the test would stop
        // here and not save a grab in the wrong language.
        QCOMPARE(f.window->findChild<QAction*>("actDelete")->text(), QStringLiteral("Delete"));
        f.top->show();
        f.window->initShow();
        f.facade()->createText(QStringLiteral("BeamDesk"));
        QCoreApplication::processEvents();
        coreGrab(f.top.get(), QStringLiteral("mainframeless"));

        // Without a parent the main window becomes a window of its own and can take the full size.
        // Changing the parent hides a widget, hence the show() after the resize.
        f.window->setParent(nullptr);
        f.window->resize(1280, 755);
        f.window->show();
        QCoreApplication::processEvents();
        f.window->findChild<QAction*>("actViewWorkspace")->trigger();
        QCoreApplication::processEvents();
        coreGrab(f.window, QStringLiteral("mainwindow"));
        // Gives the window back to its frame before the fixture is destroyed, so that parent and
        // child are taken down together as in the other tests.
        f.window->setParent(f.top.get());
    }
    // Translator and style sheet belong to the application and would outlast this test; the
    // translator is also a local object about to go out of scope.
    qApp->removeTranslator(&english);
    qApp->setStyleSheet(QString());
}

// Supplies main() with the QApplication that widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

