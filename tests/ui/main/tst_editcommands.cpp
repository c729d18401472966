/*
 * Drives the main window's edit commands through their QActions and checks what they leave behind:
 * the document's objects, the undo stack, the selection, the groups and the page shown. A test
 * builds its own MainWindowFixture, usually shows it with start(), and fires a command by object
 * name through trigger(). A command that opens a modal dialog does not return until the dialog
 * closes, so the answer is armed beforehand and what the dialog said is compared afterwards. Where
 * a command needs something to work on, objects are made directly through the facade. Groups are
 * held by a single GroupManage instance, so the group counts expected here presuppose that none is
 * left from an earlier test.
 */
#include <QtTest>
#include <QAbstractButton>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QUndoStack>

#include "app/widgets/messagebox.h"
#include "common/core_gui.h"
#include "common/meshfiles.h"
#include "common/testpaths.h"
#include "common/uimain_boxanswers.h"
#include "common/uimain_fixture.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjbase.h"
#include "objects/cobjtextbase.h"
#include "objects/groupmanage.h"
#include "objects/selectbuffer.h"
#include "ui/main/objeditwnd.h"
#include "ui/main/positionwnd.h"
#include "ui/main/qwmainwindow.h"

namespace {

// What the user saw in a text input or message box.
struct Asked {
    // Stays empty when no dialog came up, so comparing it with the expected wording also proves
    // that the dialog appeared.
    QString title;
    QString label;
};

// Answers the next text input: types `text` and presses OK, or cancels
// when `text` is null.
void answerInput(Asked& asked, const QString& text)
{
    // Call this before triggering the command. `asked` is captured by reference and must outlive
    // the callback, while `text` is copied.
    coreOnModal([&asked, text](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        QVERIFY(dialog);
        asked.title = dialog->windowTitle();
        asked.label = dialog->labelText();
        // Null and empty differ here: QString() cancels, while "" or "   " is typed in and
        // confirmed with OK.
        if (text.isNull()) {
            dialog->reject();
            return;
        }
        // Relies on the input dialog being in its multi-line mode, where the editor is a
        // QPlainTextEdit; the single-line mode has a QLineEdit instead.
        dialog->findChild<QPlainTextEdit*>()->setPlainText(text);
        dialog->accept();
    });
}

// Closes the next message box, keeping its title and text.
void answerBox(Asked& asked)
{
    coreOnModal([&asked](QWidget* modal) {
        // The box is read through the object names of its labels. A label that is not found leaves
        // its field empty, and the caller's comparison then fails.
        if (auto* title = modal->findChild<QLabel*>(QStringLiteral("lblTitle")))
            asked.title = title->text();
        if (auto* text = modal->findChild<QLabel*>(QStringLiteral("lblText")))
            asked.label = text->text();
        qobject_cast<QDialog*>(modal)->accept();
    });
}

// The import commands' file question, answered with `path` ("" = cancelled).
struct FileAnswer {
    // Lives on the stack of the test for as long as the command may ask. The hook is static and
    // holds `this`, so the object must stay where it is, and a second FileAnswer would take the
    // place of the first.
    explicit FileAnswer(const QString& path)
    {
        // The path is copied into the hook; caption and filter are kept for the test to compare
        // once the command has run.
        QWMainWindow::setImportFileAsker([this, path](QWidget*, const QString& c, const QString& f) {
            caption = c;
            filter = f;
            return path;
        });
    }
    // Takes the hook away before the object it points to is gone, so a later import cannot write
    // into a dead FileAnswer.
    ~FileAnswer() { QWMainWindow::setImportFileAsker(nullptr); }
    QString caption;
    QString filter;
};

QString writePng(const QString& path)
{
    QImage image(40, 20, QImage::Format_RGB32);
    // A QImage made from a size has undefined pixels until it is filled.
    image.fill(Qt::black);
    image.save(path);
    return path;
}

struct Box {
    float x, y, w, h; // centre and size, device mm
};

// Measures whatever is selected at the moment of the call, so a test sets the selection first.
// With several objects selected, the box spans them together.
Box selectionBox(EditObjectView* facade)
{
    Box b{};
    facade->getObjectsPosSize(b.x, b.y, b.w, b.h);
    return b;
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs `addText_data` with `addText` by
// name, calling the test once per row. trigger() and start() are plain private methods and so are
// not run as tests.
class TestEditCommands : public QObject
{
    Q_OBJECT
private slots:
    void addText_data();
    void addText();
    void addBarcode_data();
    void addBarcode();
    void addShape_data();
    void addShape();
    void importFile_data();
    void importFile();
    void copyGroupUngroupDelete();
    void refusals_data();
    void refusals();
    void rotateAndMirror();
    void alignAndCenter();
    void zoomAndFit();
    void selectAndDragModes();
    void insertPanel();
    void libraryInsertsDrawing();
    void fillPage();
    void fileMenuNew();

private:
    // Finds the action by object name below the window, so renaming an action breaks the tests
    // that use it. When the command opens a modal dialog, this returns after the dialog has been
    // closed.
    void trigger(MainWindowFixture& f, const char* action)
    {
        QAction* act = f.window->findChild<QAction*>(QLatin1String(action));
        QVERIFY2(act, action);
        // QAction::trigger() does nothing on a disabled action, so without this the refusal
        // messages could not be reached.
        act->setEnabled(true); // commands check the selection themselves
        act->trigger();
    }
    void start(MainWindowFixture& f)
    {
        // The window is shown before initShow(), then waited for until it is exposed, so that
        // checks on visibility, geometry and mouse clicks work on a window that is really on
        // screen.
        f.top->show();
        f.window->initShow();
        QVERIFY(QTest::qWaitForWindowExposed(f.top.get()));
    }
};

void TestEditCommands::addText_data()
{
    QTest::addColumn<QString>("typed"); // null: cancelled
    QTest::addColumn<QString>("made");  // empty: nothing made
    // Outer spaces go, but the line break inside the next row's text stays. Text made of spaces
    // trims to nothing and counts as no text at all.
    QTest::newRow("trimmed") << " abc " << "abc";
    QTest::newRow("two lines") << "ab\ncd" << "ab\ncd";
    QTest::newRow("only spaces") << "   " << "";
    QTest::newRow("cancelled") << QString() << "";
}

void TestEditCommands::addText()
{
    QFETCH(QString, typed);
    QFETCH(QString, made);
    MainWindowFixture f;
    start(f);
    Asked asked;
    // Armed before trigger(), which would otherwise wait on an unanswered dialog.
    answerInput(asked, typed);
    trigger(f, "actText");
    QCOMPARE(asked.title, QStringLiteral("添加文字"));
    QCOMPARE(asked.label, QStringLiteral("请输入文本"));
    const QList<CObjBase*> objs = f.doc()->getObjList(1);
    // The fixture is new for each row, so the count can be given outright: one step for a text
    // made, none when the input was blank or cancelled.
    QCOMPARE(f.window->undoStack()->count(), made.isEmpty() ? 0 : 1);
    if (made.isEmpty()) {
        QVERIFY(objs.isEmpty());
        return;
    }
    QCOMPARE(objs.size(), 1);
    QCOMPARE(objs.first()->getType(), int(CObjBase::TYPE_TEXT));
    QCOMPARE(static_cast<CObjTextBase*>(objs.first())->getText(), made);
    // Selected, so its page comes up.
    QCOMPARE(f.facade()->getSelCount(), 1);
    // The page may change a little after the selection does, so this keeps processing events until
    // the name matches or the time runs out.
    QTRY_COMPARE(f.currentPage()->objectName(), QStringLiteral("EditTextWnd"));
    f.window->undoStack()->undo();
    QVERIFY(f.doc()->getObjList(1).isEmpty());
}

void TestEditCommands::addBarcode_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kind"); // 0: nothing made
    // Of these numbers the test tells apart 0, for nothing made, and 20, for a linear symbol. 58
    // is not compared itself; it stands for a matrix symbol by being neither.
    QTest::newRow("QR code") << "actQRCode" << "添加二维码" << " BeamDesk " << 58;
    QTest::newRow("Code 128") << "actBarcode" << "添加条码" << "12345" << 20;
    QTest::newRow("QR code, empty") << "actQRCode" << "添加二维码" << "  " << 0;
    QTest::newRow("Code 128, cancelled") << "actBarcode" << "添加条码" << QString() << 0;
}

void TestEditCommands::addBarcode()
{
    QFETCH(QString, entry);
    QFETCH(QString, title);
    QFETCH(QString, typed);
    QFETCH(int, kind);
    MainWindowFixture f;
    start(f);
    Asked asked;
    answerInput(asked, typed);
    // The byte array from toLatin1() lives until the end of this statement, so the pointer stays
    // valid while the command runs.
    trigger(f, entry.toLatin1().constData());
    QCOMPARE(asked.title, title);
    QCOMPARE(asked.label, QStringLiteral("请输入内容"));
    const QList<CObjBase*> objs = f.doc()->getObjList(1);
    if (kind == 0) {
        QVERIFY(objs.isEmpty());
        QCOMPARE(f.window->undoStack()->count(), 0);
        return;
    }
    QCOMPARE(objs.size(), 1);
    QCOMPARE(objs.first()->getType(), int(CObjBase::TYPE_BARCODE));
    auto* code = static_cast<CObjBarCode*>(objs.first());
    QCOMPARE(code->isOneBarcode(), kind == 20); // Code 128 is a linear symbol, QR a matrix
    // " BeamDesk " is expected back as "BeamDesk": the content is trimmed as the text command does
    // it.
    QCOMPARE(code->getText(), typed.trimmed());
    QCOMPARE(f.window->undoStack()->count(), 1);
    QTRY_COMPARE(f.currentPage()->objectName(), QStringLiteral("EditBarWnd"));
}

void TestEditCommands::addShape_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("corners"); // points of the outline, 0 to skip
    QTest::newRow("line") << "actLine" << int(CObjBase::TYPE_VECTOR) << 0;
    QTest::newRow("rectangle") << "actRect" << int(CObjBase::TYPE_RECT) << 0;
    // -1 leaves the type unchecked; the circle then has to show up as one object and one undo
    // step.
    QTest::newRow("circle") << "actCircle" << -1 << 0;
    QTest::newRow("pentagon") << "actPentagon" << int(CObjBase::TYPE_VECTOR) << 5;
    QTest::newRow("hexagon") << "actHexagon" << int(CObjBase::TYPE_VECTOR) << 6;
}

void TestEditCommands::addShape()
{
    QFETCH(QString, entry);
    QFETCH(int, kind);
    QFETCH(int, corners);
    MainWindowFixture f;
    start(f);
    // No answer is armed: the shape commands are expected to add their object without asking
    // anything.
    trigger(f, entry.toLatin1().constData());
    const QList<CObjBase*> objs = f.doc()->getObjList(1);
    QCOMPARE(objs.size(), 1);
    if (kind >= 0)
        QCOMPARE(objs.first()->getType(), kind);
    if (corners > 0) {
        // A regular polygon: as many corners as it is named after.
        const QPolygonF outline = objs.first()->getPathList().value(0).toFillPolygon();
        // The outline is closed, so its first point comes again at the end: a pentagon gives 6
        // points, less 1 makes 5. With no path at all, value(0) yields an empty one and the result
        // is -1, which fails the comparison instead of reading past the list.
        QCOMPARE(outline.size() - 1, corners);
    }
    QCOMPARE(f.window->undoStack()->count(), 1);
}

void TestEditCommands::importFile_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("filter");
    // "" cancels; "png" a picture, "stl" a cube model, "empty.stl" an empty
    // file under a model suffix, each written by the test.
    QTest::addColumn<QString>("file");
    // -1 means that nothing may be added. Both the cancelled and the unreadable rows use it; an
    // empty `file` tells them apart.
    QTest::addColumn<int>("kind");
    QTest::newRow("image") << "actImage" << "打开图片" << "*.bmp *.png *.jpg *.jpeg" << "png"
                           << int(CObjBase::TYPE_IMAGE);
    QTest::newRow("image, cancelled") << "actImage" << "打开图片" << "*.bmp *.png *.jpg *.jpeg" << "" << -1;
    QTest::newRow("drawing") << "actVector" << "打开文件" << "*.plt *.dxf *.svg" << "import/frame.plt"
                             << int(CObjBase::TYPE_VECTOR);
    QTest::newRow("drawing, cancelled") << "actVector" << "打开文件" << "*.plt *.dxf *.svg" << "" << -1;
    QTest::newRow("3D model") << "act3D" << "打开文件" << "*.stl *.obj *.glb" << "stl" << int(CObjBase::TYPE_3D);
    QTest::newRow("3D model, cancelled") << "act3D" << "打开文件" << "*.stl *.obj *.glb" << "" << -1;
    QTest::newRow("3D model, unreadable") << "act3D" << "打开文件" << "*.stl *.obj *.glb" << "empty.stl" << -1;
}

void TestEditCommands::importFile()
{
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(QString, filter);
    QFETCH(QString, file);
    QFETCH(int, kind);
    MainWindowFixture f;
    start(f);
    // The keywords are turned into files in the fixture's own folder; other non-empty names are
    // taken relative to the test data folder, and an empty one stays empty to act as a cancelled
    // question.
    QString path = file;
    if (file == "png") {
        path = writePng(f.app.filePath("dot.png"));
    } else if (file == "stl" || file == "empty.stl") {
        path = f.app.filePath(file == "stl" ? "cube.stl" : file);
        // "empty.stl" is written with no bytes, so the file exists and has a model suffix but
        // holds no model to read.
        const QByteArray bytes = file == "stl" ? MeshFiles::binaryStl(MeshFiles::cube(10)) : QByteArray();
        QVERIFY(MeshFiles::write(path, bytes));
    } else if (!file.isEmpty()) {
        path = QString::fromUtf8(BEAMDESK_TEST_DATA) + QLatin1Char('/') + file;
    }
    // Both helpers must be in place before the command runs, and they stay until the end of the
    // test because the message box may come later than trigger() returns.
    FileAnswer answer(path);
    // A file that cannot be read is told in a box; it is closed here.
    BoxAnswers boxes;
    trigger(f, action.toLatin1().constData());
    QCoreApplication::processEvents();
    // Compared for the cancelled rows too: the question must have been asked even when its answer
    // is empty.
    QCOMPARE(answer.caption, caption);
    QCOMPARE(answer.filter, filter);
    const QList<CObjBase*> objs = f.doc()->getObjList(1);
    if (kind < 0) {
        QVERIFY(objs.isEmpty());
        QCOMPARE(f.window->undoStack()->count(), 0);
        QVERIFY(!f.window->isDocChanged());
        // Cancelled, nothing is said; unreadable, the user is told why.
        if (file.isEmpty())
            QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));
        else
            QTRY_VERIFY2(!boxes.texts.isEmpty() && boxes.texts.first().startsWith(QStringLiteral("打开文件失败")),
                         qPrintable(boxes.texts.join('|')));
        return;
    }
    // A drawing may bring in several objects, so the count is left open and the first one's type
    // is checked.
    QVERIFY(!objs.isEmpty());
    QCOMPARE(objs.first()->getType(), kind);
    QVERIFY(f.window->undoStack()->count() >= 1);
}

void TestEditCommands::copyGroupUngroupDelete()
{
    MainWindowFixture f;
    start(f);
    QUndoStack* stack = f.window->undoStack();
    f.facade()->createText(QStringLiteral("a"));
    f.facade()->createRect();
    f.facade()->selectAll();
    // Measured before copying, as the reference for how far the copies widen the box.
    const Box before = selectionBox(f.facade());
    int steps = stack->count();

    // Copies 5 mm right of and above their sources, one undo step.
    trigger(f, "actCopy");
    QCOMPARE(f.doc()->getObjList(1).size(), 4);
    QCOMPARE(stack->count(), ++steps);
    f.facade()->selectAll();
    const Box all = selectionBox(f.facade());
    // Copies shifted by 5 mm stretch the common box by 5 mm each way. The difference is taken in
    // hundredths and rounded, so 4.9999 still gives 500.
    QCOMPARE(qRound((all.w - before.w) * 100), 500);
    QCOMPARE(qRound((all.h - before.h) * 100), 500);

    trigger(f, "actGroup");
    QCOMPARE(GroupManage::getInstance()->getAllGroup().size(), 1);
    QCOMPARE(stack->count(), ++steps);
    trigger(f, "actUnGroup");
    QCOMPARE(GroupManage::getInstance()->getAllGroup().size(), 0);
    QCOMPARE(stack->count(), ++steps);
    // QUndoStack::count() keeps counting an undone command until a new one is pushed, which
    // discards it.
    stack->undo(); // grouped again
    QCOMPARE(GroupManage::getInstance()->getAllGroup().size(), 1);
    // Allows for that: if the count is 3 after ungrouping, it is still 3 after the undo. Deleting
    // drops the undone ungroup and adds one step, making 3 again, which is `steps` lowered to 2
    // and then raised.
    --steps;

    // Deleting the grouped selection is one step: dissolution and removal.
    f.facade()->selectAll();
    trigger(f, "actDelete");
    QVERIFY(f.doc()->getObjList(1).isEmpty());
    QCOMPARE(GroupManage::getInstance()->getAllGroup().size(), 0);
    QCOMPARE(stack->count(), ++steps);
    // A single undo has to bring back both the four objects and their group.
    stack->undo();
    QCOMPARE(f.doc()->getObjList(1).size(), 4);
    QCOMPARE(GroupManage::getInstance()->getAllGroup().size(), 1);

    // Nothing selected: delete records nothing.
    f.doc()->getSelectBuffer()->Clear();
    const int now = stack->count();
    trigger(f, "actDelete");
    QCOMPARE(stack->count(), now);
    QCOMPARE(f.doc()->getObjList(1).size(), 4);
}

void TestEditCommands::refusals_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("text");
    // Each row selects one object fewer than its command needs: combining and grouping want two,
    // the others one.
    QTest::newRow("combine one") << "actCombine" << 1 << "请选择至少两个对象";
    QTest::newRow("group one") << "actGroup" << 1 << "请选择至少两个对象";
    QTest::newRow("ungroup none") << "actUnGroup" << 0 << "请选择至少一个对象";
    QTest::newRow("circle array none") << "actCircleArray" << 0 << "请选择至少一个对象";
    QTest::newRow("rect array none") << "actRectArray" << 0 << "请选择至少一个对象";
    QTest::newRow("material test none") << "actMATTestArray" << 0 << "请选择至少一个对象";
}

void TestEditCommands::refusals()
{
    QFETCH(QString, action);
    QFETCH(int, selected);
    QFETCH(QString, text);
    MainWindowFixture f;
    start(f);
    f.facade()->createText(QStringLiteral("a"));
    f.facade()->createText(QStringLiteral("b"));
    SelectBuffer* selection = f.doc()->getSelectBuffer();
    // Creating an object selects it, so the selection is cleared and then built up to exactly the
    // number the row asks for.
    selection->Clear();
    if (selected > 0)
        selection->Append(f.doc()->getObjList(1).first());
    // Taken after the two texts are made, so their own steps are not counted against the command.
    const int steps = f.window->undoStack()->count();

    Asked asked;
    answerBox(asked);
    trigger(f, action.toLatin1().constData());
    QCOMPARE(asked.title, QStringLiteral("提示"));
    QCOMPARE(asked.label, text);
    // A refused command must leave everything as it was: undo steps, objects, selection and
    // groups.
    QCOMPARE(f.window->undoStack()->count(), steps);
    QCOMPARE(f.doc()->getObjList(1).size(), 2);
    QCOMPARE(selection->GetCount(), selected);
    QVERIFY(GroupManage::getInstance()->getAllGroup().isEmpty());
}

void TestEditCommands::rotateAndMirror()
{
    MainWindowFixture f;
    start(f);
    f.facade()->createText(QStringLiteral("turn"));
    CObjBase* obj = f.doc()->getObjList(1).first();
    // The starting angle is read instead of assumed to be zero; the turns are judged by their
    // difference from it.
    const float angle0 = obj->m_fRotate;
    QDoubleSpinBox* step = f.window->positionWnd()->dspinSysStep();
    step->setValue(30);
    trigger(f, "actRotateRight");
    const float turned = obj->m_fRotate;
    // Shows that the object turned at all, without fixing which sign a turn to the right has.
    QVERIFY(qAbs(turned - angle0) > 1);
    // The step at the time of each command.
    step->setValue(10);
    trigger(f, "actRotateLeft");
    step->setValue(20);
    trigger(f, "actRotateLeft");
    // 30 to the right, then 10 and 20 to the left, cancel out. This would fail if a command kept
    // using an earlier step. Rounding to hundredths absorbs float error.
    QCOMPARE(qRound(obj->m_fRotate * 100), qRound(angle0 * 100));
    // One step for creating the text and three for the turns; the four mirrorings below bring it
    // to 8.
    QCOMPARE(f.window->undoStack()->count(), 4);

    // Mirroring twice about either axis gives the same box back.
    const Box box = selectionBox(f.facade());
    for (const char* entry : {"actMirrorH", "actMirrorH", "actMirrorV", "actMirrorV"})
        trigger(f, entry);
    const Box back = selectionBox(f.facade());
    QCOMPARE(qRound(back.x * 100), qRound(box.x * 100));
    QCOMPARE(qRound(back.w * 100), qRound(box.w * 100));
    QCOMPARE(f.window->undoStack()->count(), 8);
}

void TestEditCommands::alignAndCenter()
{
    MainWindowFixture f;
    start(f);
    f.facade()->createRect();
    // Moves the rectangle, which is selected because it was just made. Positioning must therefore
    // come before the next object is created.
    f.facade()->setObjectsPos(-20, 10);
    f.facade()->createText(QStringLiteral("x"));
    f.facade()->setObjectsPos(15, -5);
    f.facade()->selectAll();
    // Kept from before the alignment, because its left edge is where both objects should end up.
    const Box all = selectionBox(f.facade());

    trigger(f, "actAlignLeft");
    SelectBuffer* selection = f.doc()->getSelectBuffer();
    const QList<CObjBase*> objs = f.doc()->getObjList(1);
    float lefts[2];
    for (int i = 0; i < 2; ++i) {
        // The facade measures the whole selection, so the objects are selected one at a time to
        // get their separate boxes.
        selection->Clear();
        selection->Append(objs.at(i));
        const Box b = selectionBox(f.facade());
        // x is the centre, so the left edge is half a width back: centre 10 and width 4 give 8.
        lefts[i] = b.x - b.w / 2;
    }
    QCOMPARE(qRound(lefts[0] * 100), qRound((all.x - all.w / 2) * 100));
    QCOMPARE(qRound(lefts[1] * 100), qRound(lefts[0] * 100));

    // The selection's centre goes to the field centre.
    f.facade()->selectAll();
    trigger(f, "actCenter");
    const Box centred = selectionBox(f.facade());
    QCOMPARE(qRound(centred.x * 100), 0);
    QCOMPARE(qRound(centred.y * 100), 0);
    // The position field must follow the move as well, not just the object.
    QCOMPARE(f.window->positionWnd()->dspinPosX()->value(), 0.0);
}

void TestEditCommands::zoomAndFit()
{
    MainWindowFixture f;
    start(f);
    MyGraphicsView* view = f.doc()->getView();
    const qreal scale0 = view->transform().m11();
    trigger(f, "actZoomIn");
    // One zoom step is a factor of 1.1 on both axes: m11 is the horizontal scale, m22 the
    // vertical.
    QCOMPARE(view->transform().m11(), scale0 * 1.1);
    QCOMPARE(view->transform().m22(), scale0 * 1.1);
    trigger(f, "actZoomOut");
    // Zooming in and out again may differ from the start in the last digits, hence the fuzzy
    // comparison.
    QVERIFY(qFuzzyCompare(view->transform().m11(), scale0));

    // Fit to the selection with nothing selected leaves the view alone.
    const QTransform before = view->transform();
    trigger(f, "actViewSelect");
    QCOMPARE(view->transform(), before);

    // A small object far off: fitting to it brings it into view, larger.
    f.facade()->createRect();
    f.facade()->setObjectsPos(40, 40);
    f.facade()->setObjectsWH(2, 2, 0);
    trigger(f, "actViewSelect");
    // The object measures 2 by 2, so fitting to it has to enlarge the view well beyond its earlier
    // scale.
    QVERIFY(view->transform().m11() > before.m11() * 5);
    // The part of the scene now visible, found by mapping the corners of the viewport back into
    // scene coordinates.
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    QGraphicsItem* item = f.doc()->getScene()->selectedItems().value(0);
    QVERIFY(item);
    QVERIFY(shown.contains(item->sceneBoundingRect()));

    f.facade()->createText(QStringLiteral("far"));
    f.facade()->setObjectsPos(-40, -40);
    trigger(f, "actViewAll");
    const QRectF all = view->mapToScene(view->viewport()->rect()).boundingRect();
    // The items' bounds are drawn in by one scene unit on each side, so a fit that is slightly
    // short at the edge still passes.
    QVERIFY(all.contains(f.doc()->getScene()->itemsBoundingRect().adjusted(1, 1, -1, -1)));
    // Keeping the aspect ratio.
    QCOMPARE(view->transform().m11(), view->transform().m22());
}

void TestEditCommands::selectAndDragModes()
{
    MainWindowFixture f;
    MyGraphicsView* view = f.doc()->getView();
    QAction* select = f.window->findChild<QAction*>("actSelect");
    QAction* drag = f.window->findChild<QAction*>("actDrag");
    // Twice each: triggering the checked one again keeps it checked.
    for (QAction* act : {drag, drag, select, select, drag}) {
        act->trigger();
        QCOMPARE(select->isChecked(), act == select);
        QCOMPARE(drag->isChecked(), act == drag);
        QCOMPARE(view->dragMode(), act == select ? QGraphicsView::RubberBandDrag : QGraphicsView::ScrollHandDrag);
    }
}

void TestEditCommands::insertPanel()
{
    MainWindowFixture f;
    start(f);
    QWidget* panel = f.window->findChild<QWidget*>("sucaiWnd");
    QToolBar* bar = f.window->findChild<QToolBar*>("leftToolBar");
    trigger(f, "actInsert");
    QVERIFY(panel->isVisible());
    QVERIFY(panel->width() >= 306);
    QCOMPARE(panel->height(), bar->height());
    // QRect::right() is left + width - 1, so a bar at 0 that is 50 wide gives 49, and the panel
    // starts on the bar's last pixel column.
    QCOMPARE(panel->pos(), QPoint(bar->geometry().right(), bar->geometry().top()));
    // The same action closes the panel again.
    trigger(f, "actInsert");
    QVERIFY(!panel->isVisible());
}

// The insert button opens the material library; a click on a drawing's
// thumbnail adds it to the document as one undo step.
void TestEditCommands::libraryInsertsDrawing()
{
    MainWindowFixture f;
    // The drawing is copied into the fixture's folder before the panel is opened, so that it is
    // there when the panel reads its folders. One file is enough, and sorting by name makes the
    // choice repeatable.
    const QString src = QString::fromLocal8Bit(BEAMDESK_SOURCE_DIR) + QStringLiteral("/resources/appfolder/sucai/jichu/");
    const QStringList drawings = QDir(src).entryList({QStringLiteral("*.plt")}, QDir::Files, QDir::Name);
    QVERIFY(!drawings.isEmpty());
    // The folder is appended without a separator, so the path given by the fixture has to end in
    // one.
    const QString dir = f.app.path() + QStringLiteral("sucai/jichu/");
    // QFile::copy() does not create folders, so the target must exist first.
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(QFile::copy(src + drawings.first(), dir + drawings.first()));
    start(f);
    trigger(f, "actInsert");
    QWidget* panel = f.window->findChild<QWidget*>("sucaiWnd");
    QVERIFY(panel->isVisible());

    // The panel reads its folders a moment after it is made.
    QPushButton* thumb = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        for (QPushButton* b : panel->findChildren<QPushButton*>()) {
            // Visible buttons alone count, as the mouse click below needs one on screen. The path
            // is matched by its end, because its leading folders depend on the fixture.
            if (b->isVisible() && b->property("filePath").toString().endsWith(drawings.first())) {
                thumb = b;
                return true;
            }
        }
        return false;
    }, 3000));
    // Counted just before the click, so the comparison covers the insertion alone.
    const int undoSteps = f.window->undoStack()->count();
    QTest::mouseClick(thumb, Qt::LeftButton);
    const QList<CObjBase*> objs = f.doc()->getObjList(1);
    QCOMPARE(objs.size(), 1);
    QCOMPARE(objs.first()->getType(), int(CObjBase::TYPE_VECTOR));
    QCOMPARE(f.window->undoStack()->count(), undoSteps + 1);
}

void TestEditCommands::fillPage()
{
    MainWindowFixture f;
    start(f);
    f.facade()->createText(QStringLiteral("t"));
    f.facade()->createRect();
    // Lets a page change caused by the new objects' selection finish first, so it cannot come in
    // after the fill page is opened.
    QCoreApplication::processEvents();
    trigger(f, "actFill");
    QVERIFY(f.dock("objEditDock")->isVisible());
    QCOMPARE(f.currentPage()->objectName(), QStringLiteral("EditTextFillWnd"));
    // A changed selection leaves the fill page in front.
    f.doc()->getSelectBuffer()->Append(f.doc()->getObjList(1).first());
    // Gives a delayed page change the chance to happen; without it the check could pass before
    // anything had a chance to replace the page.
    QCoreApplication::processEvents();
    QCOMPARE(f.currentPage()->objectName(), QStringLiteral("EditTextFillWnd"));
}

void TestEditCommands::fileMenuNew()
{
    MainWindowFixture f;
    start(f);
    // Fills what a new document has to reset: objects, undo steps, a group and the changed flag.
    f.facade()->createText(QStringLiteral("a"));
    f.facade()->createText(QStringLiteral("b"));
    f.facade()->selectAll();
    f.facade()->objGroup();
    QVERIFY(f.window->isDocChanged());

    // The file menu's "new" is the top window's new-document button.
    // Whether to save first is asked by the document handling.
    QAction* entry = f.window->getMenuFile()->actions().first();
    QCOMPARE(entry->text(), QStringLiteral("新建"));
    // Should it ask to save first, the answer is "No".
    coreOnModal(
        [](QWidget* modal) {
            if (auto* box = qobject_cast<MessageBox*>(modal)) {
                for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
                    // Looked up by its standard role instead of its caption, so the wording on the
                    // button does not matter.
                    if (box->standardButton(button) == QMessageBox::No) {
                        button->click();
                        return;
                    }
                }
            }
            // Reached for another kind of dialog or a box without a "No" button. Closing it keeps
            // the test from hanging.
            qobject_cast<QDialog*>(modal)->reject();
        },
        300);
    entry->trigger();
    // 350 ms is longer than the 300 given to the answer above, so it is no longer pending when the
    // test ends and cannot close a dialog of a later test.
    QTest::qWait(350); // the box answer gives up by then
    QVERIFY(f.doc()->getObjList(1).isEmpty());
    // Creating the new document must not itself be undoable, nor may the old steps survive it.
    QVERIFY(!f.window->undoStack()->canUndo());
    QVERIFY(GroupManage::getInstance()->getAllGroup().isEmpty());
    QVERIFY(!f.window->isDocChanged());
}

// The class is declared in a .cpp file, so its generated meta-object code is included at the end,
// after the full class definition; without it the build fails at link time.
QTEST_MAIN(TestEditCommands)
#include "tst_editcommands.moc"
