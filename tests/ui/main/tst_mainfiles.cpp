/*
 * Drives the real main window through new, open, save, save as and close, through a document
 * arriving by signal, and through the creation of test jobs. After each command the tests compare
 * what must agree: the window's current path, the facade's, the title, the stored setting, the
 * changed flag, the undo history and the bytes on disk. Message boxes are answered from a timer
 * and file dialogs through a static hook. A command does not return while its box is open, so both
 * helpers must exist before the command is called.
 */
#include <QtTest>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QUndoStack>

#include <memory>

#include "app/appcontext.h"
#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "common/testapp.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "jobs/pens/penfiles.h"
#include "objects/cobj3d.h"
#include "objects/cobjbase.h"
#include "objects/groupmanage.h"
#include "ui/main/mainframeless.h"
#include "ui/main/qwmainwindow.h"

using Button = QMessageBox::StandardButton;
using Kind = QWMainWindow::FileDialogKind;
// Lets a list of buttons be a test data column. The macro has to stand outside the unnamed
// namespace and ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(QList<QMessageBox::StandardButton>)

namespace {

// The whole program over a temporary application folder, shown, with its
// start-up document (the untitled one) open.
struct FilesFixture {
    // The folder member is constructed before this body runs, so the program finds its temporary
    // folder when the context is built.
    FilesFixture()
    {
        context = std::make_unique<AppContext>();
        // The top window takes the context by reference, so the context has to exist first and has
        // to go last.
        top = std::make_unique<mainframeless>(*context);
        top->resize(1280, 800);
        window = top->mainWindow();
        top->show();
        // At once rather than from the top window's timer, which would open
        // the start-up document again in the middle of a test.
        top->initShow();
        facade()->setLensSize(100);
    }
    // The order matters: the hook goes first because it is static and would reach into the next
    // test, then the window, then the context the window refers to.
    ~FilesFixture()
    {
        QWMainWindow::setFileDialogHook({});
        top.reset();
        context.reset();
    }
    EditObjectView* facade() const { return context->editObject(); }
    Document* doc() const { return context->document(); }
    int objects() const { return doc()->getObjList(1).size(); }
    // Read from the parameter store at each call, so a test can check that the remembered path
    // follows the current file, or stays put when a command fails.
    QString setting() const { return context->paramManage()->readParam(QStringLiteral("FILE/strName")).toString(); }
    // The untitled document has a real path of its own. While it is current the window's title is
    // "&", the file name without its extension.
    QString untitled() const { return app.filePath("jobs/&.bwf"); }

    // An edit through the facade: one undo step, the document changed.
    void edit(const QString& text = QStringLiteral("edit")) { facade()->createText(text); }

    // A document with `count` texts at path, written by the facade while the
    // window's document stays as it is.
    QString writeDocument(const QString& name, int count = 1)
    {
        const QString path = app.filePath(name);
        // Takes over the one static hook and clears it at the end, so call this before making a
        // DialogAnswers, whose answers would otherwise be lost.
        QWMainWindow::setFileDialogHook([path](Kind, const QString&) { return path; });
        // New asks about unsaved changes, and nothing here answers a box, so the current document
        // must be unchanged when this is called.
        window->on_toolBtnNew_clicked();
        for (int i = 0; i < count; ++i)
            edit(QStringLiteral("saved %1").arg(i));
        // Saving makes path the current file. The New after it goes back to an empty untitled
        // document, and asks nothing because the texts have just been saved.
        const bool ok = window->saveFileAs();
        window->on_toolBtnNew_clicked();
        QWMainWindow::setFileDialogHook({});
        // An empty string reports a failed save; callers check for it before they use the path.
        return ok ? path : QString();
    }

    // Declared first and so destroyed last: the folder outlives the window and the context that
    // work in it.
    TestAppFolder app;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<mainframeless> top;
    // Borrowed from the top window, not owned; it is valid for as long as top is.
    QWMainWindow* window = nullptr;
};

// Answers the program's message boxes in turn, as a user would click, and
// keeps what each said. Escape stands for closing a box without a click.
class BoxAnswers : public QObject
{
public:
    // The timer ticks inside the event loop that the open box runs, which is how a box gets its
    // click while the calling test is still blocked. A test lists one answer for each box it
    // expects, in the order they appear.
    explicit BoxAnswers(QList<Button> answers)
        : m_answers(answers)
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswers::poll);
        m_timer.start(10);
    }
    // True as soon as the last answer is taken, which is before its button is clicked. The work
    // that follows the box may still be running then.
    bool allGiven() const { return m_answers.isEmpty(); }
    QStringList texts;

private:
    void poll()
    {
        // Other modal widgets fail the cast and are left alone, so they use up no answer.
        auto* box = qobject_cast<MessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || m_answers.isEmpty())
            return;
        // The text is copied before the click, since the box may be gone once it has been
        // answered.
        texts.append(box->findChild<QLabel*>(QStringLiteral("lblText"))->text());
        // Taken off the list before the click, so each box uses up exactly one answer whatever the
        // click sets off.
        const Button answer = m_answers.takeFirst();
        if (answer == QMessageBox::NoButton) {
            box->reject();
            return;
        }
        // Both standard button enumerations of Qt use the same values, so the answer can be cast
        // from one to the other.
        auto* buttons = box->findChild<QDialogButtonBox*>();
        if (QAbstractButton* button = buttons->button(QDialogButtonBox::StandardButton(int(answer)))) {
            button->click();
        } else {
            // The box is closed instead of blocking the run, and the mark makes an exact
            // comparison of the texts fail and show why.
            texts.last() += QStringLiteral(" [no such button]");
            box->reject();
        }
    }

    QList<Button> m_answers;
    QTimer m_timer;
};

// The file dialogs: each kind answers with its own path ("" for a cancel)
// and counts how often it was asked.
struct DialogAnswers {
    // The hook keeps a pointer to this object, so it must stay where it was made and live through
    // the command under test. Without an openName the open dialog counts as cancelled.
    DialogAnswers(const QString& saveName, const QString& openName = QString())
    {
        QWMainWindow::setFileDialogHook([this, saveName, openName](Kind kind, const QString& caption) {
            captions.append(caption);
            return kind == Kind::Save ? saveName : openName;
        });
    }
    // Clears the hook and does not bring back an earlier one, so two of these cannot be nested.
    ~DialogAnswers() { QWMainWindow::setFileDialogHook({}); }
    // One entry for each dialog asked for: the size counts them, and the text tells save, save as
    // and open apart.
    QStringList captions;
};

// Gives an empty array for a file that cannot be opened as well as for an empty one, so tests that
// must tell these apart also check that the file exists.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QTest calls a test once for each row of its _data partner. Each call builds a fixture of its
// own, so files and window state do not carry over from one row to the next.
class TestMainFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void saveCloseReopen();
    void saveName_data();
    void saveName();
    void askBeforeDiscard_data();
    void askBeforeDiscard();
    void untitledIsExactPath_data();
    void untitledIsExactPath();
    void failedOpenKeepsDocument_data();
    void failedOpenKeepsDocument();
    void lostModelIsReported_data();
    void lostModelIsReported();
    void outOfRangePenReplacedOnOpen();
    void failedSaveKeepsDocument_data();
    void failedSaveKeepsDocument();
    void receivedDocument_data();
    void receivedDocument();
    void testJobLeavesUserFile_data();
    void testJobLeavesUserFile();
    void refusedArrival_data();
    void refusedArrival();
    void keepsTheLastArrivals();
};

void TestMainFiles::initTestCase()
{
    // Closing the top window in a test must not end the test run.
    qApp->setQuitOnLastWindowClosed(false);
}

// Follows one drawing from its first save to its reopening. Two texts go into the first save and a
// third into the second, so the 3 objects found at the end show that the second save reached the
// file too.
void TestMainFiles::saveCloseReopen()
{
    FilesFixture f;
    QCOMPARE(f.window->curFile(), f.untitled());
    QVERIFY(!f.window->isDocChanged());
    f.edit(QStringLiteral("one"));
    f.edit(QStringLiteral("two"));
    QVERIFY(f.window->isDocChanged());

    const QString part = f.app.filePath("part.bwf");
    {
        // The name is typed without an extension and the file is expected as part.bwf. Saving an
        // untitled document has its own caption, which differs from that of save as.
        DialogAnswers dialogs(f.app.filePath("part"));
        QVERIFY(f.window->saveFile());
        QCOMPARE(dialogs.captions, QStringList{QStringLiteral("保存为")});
        QVERIFY(QFile::exists(part));
        QCOMPARE(f.window->curFile(), part);
        QCOMPARE(f.top->getTitleText(), QStringLiteral("part"));
        QCOMPARE(f.setting(), part);
        QVERIFY(!f.window->isDocChanged());
        // The history stays with the saved document.
        QCOMPARE(f.window->undoStack()->count(), 2);

        // Named now: a second save asks nothing.
        f.edit(QStringLiteral("three"));
        QVERIFY(f.window->saveFile());
        QCOMPARE(dialogs.captions.size(), 1);
    }

    // Unchanged since the save: closing asks nothing.
    {
        BoxAnswers boxes(QList<Button>{});
        QVERIFY(f.top->close());
        QVERIFY(boxes.texts.isEmpty());
    }
    // Closing hides the top window but leaves the context and the main window in place, so the
    // same fixture can go on.
    f.top->show();

    f.window->on_toolBtnNew_clicked();
    QCOMPARE(f.objects(), 0);
    f.edit();
    {
        // The answer No goes straight on to the open dialog. The single caption below shows that
        // no save dialog came in between.
        BoxAnswers boxes({QMessageBox::No});
        DialogAnswers dialogs(QString(), part);
        f.window->on_toolBtnOpen_clicked();
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("是否保存当前文件？")});
        QCOMPARE(dialogs.captions, QStringList{QStringLiteral("打开文件")});
    }
    QCOMPARE(f.objects(), 3);
    QCOMPARE(f.window->curFile(), part);
    QCOMPARE(f.top->getTitleText(), QStringLiteral("part"));
    QVERIFY(!f.window->isDocChanged());
    // Loading is not an undoable step: the three texts came from the file and the history starts
    // empty.
    QCOMPARE(f.window->undoStack()->count(), 0);
}

// The first column is what the user types, the second the file expected on disk and the third the
// title derived from it.
void TestMainFiles::saveName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("title");
    QTest::newRow("no extension") << "part" << "part.bwf" << "part";
    QTest::newRow("extension") << "part.bwf" << "part.bwf" << "part";
    // Capitals count as the extension, so nothing is appended, but the title drops the lower-case
    // form alone and keeps "part.BWF".
    QTest::newRow("extension in capitals") << "part.BWF" << "part.BWF" << "part.BWF";
    // The name does not end in .bwf, so one is appended, giving "part.bwf.txt.bwf". The title
    // loses both occurrences, which leaves "part.txt".
    QTest::newRow("other extension") << "part.bwf.txt" << "part.bwf.txt.bwf" << "part.txt";
}

void TestMainFiles::saveName()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, title);
    FilesFixture f;
    f.edit();
    DialogAnswers dialogs(f.app.filePath(typed));
    QVERIFY(f.window->saveFileAs());
    QCOMPARE(dialogs.captions, QStringList{QStringLiteral("另存为")});
    QCOMPARE(f.window->curFile(), f.app.filePath(stored));
    QVERIFY(QFile::exists(f.app.filePath(stored)));
    // Lists whatever begins with "part", so a second file left beside the stored one, for instance
    // under the name as typed, would fail here.
    QCOMPARE(QDir(f.app.path()).entryList({QStringLiteral("part*")}), QStringList{stored});
    QCOMPARE(f.top->getTitleText(), title);
}

// Three commands with five answers each make 15 rows. The command goes on after No, or after Yes
// with a name given; cancelling the question or the name, or closing the box, has to stop it.
void TestMainFiles::askBeforeDiscard_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<Button>>("answers");
    QTest::addColumn<QString>("saveName"); // typed in the save dialog, "" cancels
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("saved");
    // NoButton makes BoxAnswers reject the box, as Escape would, and must have the same effect as
    // Cancel.
    const QList<Button> yes{QMessageBox::Yes}, no{QMessageBox::No}, cancel{QMessageBox::Cancel},
        escape{QMessageBox::NoButton};
    for (const QString command : {"close", "new", "open"}) {
        const QByteArray c = command.toUtf8();
        QTest::newRow((c + ", yes, named").constData()) << command << yes << "kept" << true << true;
        QTest::newRow((c + ", yes, name cancelled").constData()) << command << yes << "" << false << false;
        QTest::newRow((c + ", no").constData()) << command << no << "" << true << false;
        QTest::newRow((c + ", cancel").constData()) << command << cancel << "" << false << false;
        QTest::newRow((c + ", box closed").constData()) << command << escape << "" << false << false;
    }
}

void TestMainFiles::askBeforeDiscard()
{
    QFETCH(QString, command);
    QFETCH(QList<Button>, answers);
    QFETCH(QString, saveName);
    QFETCH(bool, goesOn);
    QFETCH(bool, saved);
    FilesFixture f;
    // Written first, while the fixture's document is still unchanged. Its 3 texts set it apart
    // from the 2 objects being edited and the 0 of a new document, so a count tells which one is
    // open.
    const QString other = f.writeDocument(QStringLiteral("other.bwf"), 3);
    QVERIFY(!other.isEmpty());
    f.edit();
    // Drops the first edit's undo step but keeps its object. That leaves 2 objects with 1 step, so
    // the checks can tell the drawing and its history apart.
    f.window->undoStack()->clear();
    f.edit();
    QCOMPARE(f.objects(), 2);

    BoxAnswers boxes(answers);
    DialogAnswers dialogs(saveName.isEmpty() ? QString() : f.app.filePath(saveName), other);
    if (command == "close")
        f.top->close();
    else if (command == "new")
        f.window->on_toolBtnNew_clicked();
    else
        f.window->on_toolBtnOpen_clicked();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("是否保存当前文件？")});
    // The save dialog's "kept" becomes kept.bwf, and that file may exist in the rows where the
    // user said Yes and gave a name, and in no others.
    QCOMPARE(QFile::exists(f.app.filePath("kept.bwf")), saved);

    if (!goesOn) {
        // The document, its history and its changed flag are as they were.
        QVERIFY(f.top->isVisible());
        QCOMPARE(f.objects(), 2);
        QCOMPARE(f.window->undoStack()->count(), 1);
        QVERIFY(f.window->isDocChanged());
        QCOMPARE(f.window->curFile(), f.untitled());
        QCOMPARE(f.top->getTitleText(), QStringLiteral("&"));
        // The question comes before the open dialog, so a user who backs out is not asked for a
        // file.
        QVERIFY(!dialogs.captions.contains(QStringLiteral("打开文件")));
        return;
    }
    if (command == "close") {
        QVERIFY(!f.top->isVisible());
        return;
    }
    QVERIFY(!f.window->isDocChanged());
    if (command == "new") {
        QCOMPARE(f.objects(), 0);
        QCOMPARE(f.window->curFile(), f.untitled());
        QCOMPARE(f.window->undoStack()->count(), 0);
    } else {
        QCOMPARE(f.objects(), 3);
        QCOMPARE(f.window->curFile(), other);
    }
}

void TestMainFiles::untitledIsExactPath_data()
{
    QTest::addColumn<QString>("name"); // the document's file, "" for the untitled one
    QTest::addColumn<bool>("untitled");
    QTest::newRow("untitled") << "" << true;
    QTest::newRow("name with &") << "R&D.bwf" << false;
    QTest::newRow("& elsewhere") << "other/&.bwf" << false;
}

void TestMainFiles::untitledIsExactPath()
{
    QFETCH(QString, name);
    QFETCH(bool, untitled);
    FilesFixture f;
    QString path = f.untitled();
    if (!name.isEmpty()) {
        // The row "other/&.bwf" needs its folder made first. For "R&D.bwf" the folder is there
        // already, and mkpath succeeds on that too.
        QVERIFY(QDir().mkpath(QFileInfo(f.app.filePath(name)).path()));
        path = f.writeDocument(name);
        QVERIFY(!path.isEmpty());
        f.window->openFileSlot(path);
        QCOMPARE(f.window->curFile(), path);
    }
    // Taken before the edit, so any difference after the job's end means that the document was
    // stored. For the untitled one the file may not exist yet, which reads as empty.
    const QByteArray before = fileBytes(path);
    f.edit(QStringLiteral("after"));

    // A marking job ends: only the untitled document is stored.
    f.window->markEndSlot();
    QCOMPARE(fileBytes(path) != before, untitled);

    // Saving asks for a name only for the untitled document.
    DialogAnswers dialogs(f.app.filePath("named"));
    QVERIFY(f.window->saveFile());
    QCOMPARE(dialogs.captions.size(), untitled ? 1 : 0);
    QCOMPARE(f.window->curFile(), untitled ? f.app.filePath("named.bwf") : path);
}

// Each row names a target inside the application folder. The test creates three of them itself and
// leaves missing.bwf out.
void TestMainFiles::failedOpenKeepsDocument_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("missing file") << "missing.bwf";
    QTest::newRow("damaged file") << "damaged.bwf";
    QTest::newRow("folder") << "folder.bwf";
    QTest::newRow("1 KB of zeros") << "zeros.bwf";
}

void TestMainFiles::failedOpenKeepsDocument()
{
    QFETCH(QString, target);
    FilesFixture f;
    {
        // The inner scope ends before anything is opened, which closes both files and writes out
        // their buffered bytes.
        QFile damaged(f.app.filePath("damaged.bwf"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a document at all");
        QFile zeros(f.app.filePath("zeros.bwf"));
        QVERIFY(zeros.open(QIODevice::WriteOnly));
        zeros.write(QByteArray(1024, '\0'));
    }
    QVERIFY(QDir().mkpath(f.app.filePath("folder.bwf")));
    // Sets up a state in which any loss shows: 2 texts from the file and 1 edit give 3 objects, 1
    // undo step and the changed flag.
    const QString mine = f.writeDocument(QStringLiteral("mine.bwf"), 2);
    f.window->openFileSlot(mine);
    f.edit();
    // Groups are kept in a manager that is reached globally and not through the document, so a
    // failed open could drop them while the objects survive. They are counted separately for that
    // reason.
    GroupManage::getInstance()->createGroup(f.doc()->getObjList(1).mid(0, 2));
    QCOMPARE(GroupManage::getInstance()->getAllGroup().size(), 1);

    BoxAnswers boxes({QMessageBox::Yes});
    f.window->openFileSlot(f.app.filePath(target));
    // One box means that the error was the whole conversation: openFileSlot did not ask to save
    // the changed document first.
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("文件打开错误!\n")), qPrintable(boxes.texts.first()));
    // Longer than the heading alone, so a reason has to follow it.
    QVERIFY(boxes.texts.first().size() > QStringLiteral("文件打开错误!\n").size());

    QCOMPARE(f.objects(), 3);
    QCOMPARE(GroupManage::getInstance()->getAllGroup().size(), 1);
    QCOMPARE(f.window->curFile(), mine);
    // The facade has a current file of its own, which has to agree with the window's after the
    // failure.
    QCOMPARE(f.facade()->getCurFile(), mine);
    QCOMPARE(f.top->getTitleText(), QStringLiteral("mine"));
    QCOMPARE(f.setting(), mine);
    QVERIFY(f.window->isDocChanged());
    QCOMPARE(f.window->undoStack()->count(), 1);
}

// The second row makes sure that opening the file which is already current reads it again instead
// of being skipped.
void TestMainFiles::lostModelIsReported_data()
{
    QTest::addColumn<bool>("sameFile"); // opened again while it is the current file
    QTest::newRow("after a new document") << false;
    QTest::newRow("the current file again") << true;
}

void TestMainFiles::lostModelIsReported()
{
    QFETCH(bool, sameFile);
    FilesFixture f;
    // A 3D model whose file is gone by the time the document is saved: the
    // document holds its record without the model.
    const QString stl = f.app.filePath("gone.stl");
    {
        // A text STL with a single triangle, enough for LoadFile to succeed. The scope closes the
        // file before it is loaded.
        QFile model(stl);
        QVERIFY(model.open(QIODevice::WriteOnly));
        model.write("solid p\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                    "vertex 0 1 0\nendloop\nendfacet\nendsolid p\n");
    }
    CObj3D* model = f.doc()->createObj3D();
    QVERIFY(model->LoadFile(stl));
    f.doc()->addObjItem(model);
    // This text is the one object that can come back from the file, hence the count of 1 after
    // opening.
    f.edit();
    QVERIFY(QFile::remove(stl));
    const QString path = f.app.filePath("models.bwf");
    {
        DialogAnswers dialogs(path);
        QVERIFY(f.window->saveFileAs());
    }
    // In the sameFile row the extra text gives the open document more than the file holds, so the
    // count of 1 later proves that it was replaced.
    if (sameFile)
        f.edit();
    else
        f.window->on_toolBtnNew_clicked();

    BoxAnswers boxes({QMessageBox::Ok});
    f.window->openFileSlot(path);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("文件已打开,但有部分内容未能恢复:\n")),
             qPrintable(boxes.texts.first()));
    // The file replaced the document: it is the current one, with no history.
    QCOMPARE(f.objects(), 1);
    QCOMPARE(f.window->curFile(), path);
    QCOMPARE(f.top->getTitleText(), QStringLiteral("models"));
    QVERIFY(!f.window->isDocChanged());
    QCOMPARE(f.window->undoStack()->count(), 0);
}

// A pen whose frequency lies outside the CO2 range: opening the file says
// so once, takes the default pen's value and leaves the document changed;
// the file stays as it was until it is saved.
void TestMainFiles::outOfRangePenReplacedOnOpen()
{
    FilesFixture f;
    ParamManage* store = f.context->paramManage();
    // The limits are written to the test's own settings, so the outcome does not depend on their
    // defaults.
    store->setParam(QLatin1String(SettingKeys::LaserType), 0);
    store->setParam(QStringLiteral("LASER/iCO2MinFreq"), 5);
    store->setParam(QStringLiteral("LASER/iCO2MaxFreq"), 100);
    // The whole pen is read and written back with one value changed, so freq is the value to be
    // reported.
    QVariantMap pen = f.facade()->getPenParam(0);
    pen.insert(QStringLiteral("freq"), 3000.0);
    f.facade()->setPenParam(0, pen);
    f.edit();
    const QString path = f.app.filePath("hot.bwf");
    {
        DialogAnswers dialogs(path);
        QVERIFY(f.window->saveFileAs());
    }
    // Kept to show at the end that opening corrected the pen in memory and wrote nothing to the
    // file.
    const QByteArray saved = fileBytes(path);
    f.window->on_toolBtnNew_clicked();

    BoxAnswers boxes({QMessageBox::Ok});
    f.window->openFileSlot(path);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().contains(QStringLiteral("freq = 3000")), qPrintable(boxes.texts.first()));
    QCOMPARE(f.facade()->getPenParam(0).value(QStringLiteral("freq")).toDouble(),
             PenFiles::defaults().value(QStringLiteral("freq")).toDouble());
    QCOMPARE(f.window->curFile(), path);
    QVERIFY(f.window->isDocChanged());
    QCOMPARE(fileBytes(path), saved);
}

// Three ways for the write to fail: into a folder that does not exist, onto a folder, and into a
// folder that has since been removed.
void TestMainFiles::failedSaveKeepsDocument_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<QString>("typed"); // in the save dialog
    QTest::newRow("untitled, folder missing") << false << false << "missing/part";
    // The typed "folder" gains the extension and becomes folder.bwf, which the test has made as a
    // directory.
    QTest::newRow("named, save as onto a folder") << true << true << "folder";
    // A named document is saved without a dialog, so there is nothing to type.
    QTest::newRow("named, its folder removed") << true << false << "";
}

void TestMainFiles::failedSaveKeepsDocument()
{
    QFETCH(bool, named);
    QFETCH(bool, saveAs);
    QFETCH(QString, typed);
    FilesFixture f;
    QVERIFY(QDir().mkpath(f.app.filePath("folder.bwf")));
    QVERIFY(QDir().mkpath(f.app.filePath("sub")));
    QString path = f.untitled();
    QString title = QStringLiteral("&");
    // The document is opened from sub and the folder then deleted with the file in it, so the
    // drawing exists in memory alone when the save fails.
    if (named) {
        path = f.writeDocument(QStringLiteral("sub/mine.bwf"));
        f.window->openFileSlot(path);
        title = QStringLiteral("mine");
        QVERIFY(QDir(f.app.filePath("sub")).removeRecursively());
    }
    f.edit();

    BoxAnswers boxes({QMessageBox::Yes});
    DialogAnswers dialogs(typed.isEmpty() ? QString() : f.app.filePath(typed));
    QVERIFY(!(saveAs ? f.window->saveFileAs() : f.window->saveFile()));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("文件保存错误!\n")), qPrintable(boxes.texts.first()));

    QCOMPARE(f.window->curFile(), path);
    QCOMPARE(f.facade()->getCurFile(), path);
    QCOMPARE(f.top->getTitleText(), title);
    // The name that failed must not be remembered: the setting still holds the path from before
    // the attempt.
    QCOMPARE(f.setting(), path);
    QVERIFY(f.window->isDocChanged());
}

// The answers follow the order of the boxes: first whether to open the arrival, then, if the
// current document is changed, whether to save it. Data that cannot be unpacked brings a single
// notice with Ok.
void TestMainFiles::receivedDocument_data()
{
    QTest::addColumn<QString>("content"); // "document", "garbage" or "empty"
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QList<Button>>("answers");
    QTest::addColumn<bool>("opened");
    const QList<Button> ok{QMessageBox::Ok}, no{QMessageBox::No}, yes{QMessageBox::Yes};
    QTest::newRow("not opened") << "document" << false << no << false;
    QTest::newRow("opened") << "document" << false << yes << true;
    QTest::newRow("opened, changes not saved") << "document" << true << (yes + no) << true;
    QTest::newRow("opened, changes saved") << "document" << true << (yes + yes) << true;
    QTest::newRow("save question cancelled") << "document" << true << (yes + QList<Button>{QMessageBox::Cancel})
                                             << false;
    QTest::newRow("not a compressed document") << "garbage" << false << ok << false;
    QTest::newRow("nothing") << "empty" << true << ok << false;
}

void TestMainFiles::receivedDocument()
{
    QFETCH(QString, content);
    QFETCH(bool, changed);
    QFETCH(QList<Button>, answers);
    QFETCH(bool, opened);
    FilesFixture f;
    const QString sent = f.writeDocument(QStringLiteral("sent.bwf"), 3);
    // A qCompress block starts with four bytes for the unpacked length. The garbage states 16
    // there and adds 7 letters, 11 bytes in all; the size is passed explicitly because the literal
    // begins with zero bytes. The "empty" row leaves the array as it is.
    QByteArray data;
    if (content == "document")
        data = qCompress(fileBytes(sent));
    else if (content == "garbage")
        data = QByteArray("\x00\x00\x00\x10garbage", 11);
    if (changed)
        f.edit();

    BoxAnswers boxes(answers);
    DialogAnswers dialogs(f.app.filePath("mine"));
    // As the machine link delivers it: queued to the main window.
    emit f.facade()->receiveParamFile(data);
    QTRY_VERIFY(boxes.allGiven());
    // The last answer is counted before its click has taken effect, so the opening or saving
    // behind it gets a moment to finish.
    QTest::qWait(50);

    QDir upload(f.app.filePath("uploadFile"));
    // The raw data is kept whatever it contains, under a time stamp that goes down to
    // milliseconds.
    const QStringList raw = upload.entryList({QStringLiteral("*.data")});
    QCOMPARE(raw.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d{3}\\.data$"))
                 .match(raw.first())
                 .hasMatch(),
             qPrintable(raw.first()));
    QCOMPARE(fileBytes(upload.filePath(raw.first())), data);
    // The unpacked document takes the raw file's name with .bwf in place of .data, so the two can
    // be matched.
    const QString received = upload.filePath(QFileInfo(raw.first()).completeBaseName() + QStringLiteral(".bwf"));
    QCOMPARE(QFile::exists(received), content == "document");
    if (content == "document") {
        QCOMPARE(fileBytes(received), fileBytes(sent));
        QCOMPARE(boxes.texts.first(), QStringLiteral("收到文件,是否要打开该文件？"));
        // The save question appears exactly when there were unsaved changes.
        QCOMPARE(boxes.texts.size() == 2, changed);
        if (changed)
            QCOMPARE(boxes.texts.at(1), QStringLiteral("是否保存当前文件？"));
    } else {
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("收到文件,但是解压文件内容失败")});
    }
    // The second answer is the one to the save question, and Yes there stores the old drawing
    // under the typed name "mine".
    QCOMPARE(QFile::exists(f.app.filePath("mine.bwf")), answers.size() == 2 && answers.at(1) == QMessageBox::Yes);

    if (opened) {
        // The opened document is the copy in the upload folder, and its 3 objects are those of the
        // sent file.
        QCOMPARE(f.window->curFile(), received);
        QCOMPARE(f.objects(), 3);
        QVERIFY(!f.window->isDocChanged());
    } else {
        QCOMPARE(f.window->curFile(), f.untitled());
        QCOMPARE(f.objects(), changed ? 1 : 0);
        QCOMPARE(f.window->isDocChanged(), changed);
    }
}

void TestMainFiles::testJobLeavesUserFile_data()
{
    QTest::addColumn<QString>("job");
    for (const char* job : {"lens", "rectangle", "focus depth", "axis line", "adjust focus", "camera"})
        QTest::newRow(job) << QString::fromLatin1(job);
}

// Whichever test job replaces the user's named drawing, the window shows the
// test as untitled: Save asks for a name, and the end of the test's mark
// stores nothing, neither over the user's file nor over the untitled one.
void TestMainFiles::testJobLeavesUserFile()
{
    QFETCH(QString, job);
    FilesFixture f;
    // Puts known content into the untitled file through the end of a marking job, so that a later
    // write over it can be noticed.
    f.edit(QStringLiteral("earlier job"));
    f.window->markEndSlot();
    const QByteArray earlier = fileBytes(f.untitled());
    QVERIFY(!earlier.isEmpty());
    const QString mine = f.app.filePath("mine.bwf");
    {
        // The same drawing gets a name here and keeps its one undo step, so the history that must
        // vanish later is not empty to begin with.
        DialogAnswers dialogs(mine);
        QVERIFY(f.window->saveFileAs());
    }
    const QByteArray saved = fileBytes(mine);
    QCOMPARE(f.window->undoStack()->count(), 1);

    // Discarding: the callers have offered to save the drawing first.
    EditObjectView* e = f.facade();
    bool made = false;
    if (job == "lens")
        made = e->createLensTest(30, 30, 50, 1000, true);
    else if (job == "rectangle")
        made = e->createRectTest(30, 5000, 100, 1000, true);
    else if (job == "focus depth")
        made = e->createFocusDepthTest(60, 800, true);
    else if (job == "axis line")
        made = e->createMotorLineTest(40, 3, 50, true);
    else if (job == "adjust focus")
        made = e->createAdjustFocusTest(30, 100, 1000, 10, true);
    else
        made = e->createCameraRectTest(40, 5000, 50, 100, true);
    QVERIFY(made);

    QCOMPARE(f.window->curFile(), f.untitled());
    QCOMPARE(f.top->getTitleText(), QStringLiteral("&"));
    QCOMPARE(f.setting(), f.untitled());
    // Replacing the drawing leaves nothing to save, so a test job brings up no save question of
    // its own.
    QVERIFY(!f.window->isDocChanged());
    // The drawing's objects are gone, and so is the history that named them.
    QCOMPARE(f.window->undoStack()->count(), 0);

    // The test job is shown under the untitled path, and the end of a mark normally stores the
    // untitled document. Here it must not, which the last comparison with the earlier bytes
    // checks.
    f.window->markEndSlot();
    {
        // The braces are needed: with parentheses this line would declare a function. The empty
        // name cancels the dialog, so saveFile has to return false.
        DialogAnswers dialogs{QString()};
        QVERIFY(!f.window->saveFile());
        QCOMPARE(dialogs.captions, QStringList{QStringLiteral("保存为")});
    }
    QCOMPARE(fileBytes(mine), saved);
    QCOMPARE(fileBytes(f.untitled()), earlier);
}

void TestMainFiles::refusedArrival_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message"); // how the box begins
    const QString tooLarge = QStringLiteral("收到文件,但是解压后超过 64 MB,已拒绝");
    // 65 MiB of zeros behind a length that claims 16 bytes: inflated only
    // as far as the bound.
    QByteArray lying = qCompress(QByteArray(65 * 1024 * 1024, '\0'), 9);
    // The first four bytes are the stated length. Overwriting them leaves the packed data whole,
    // so the row tests the bound on what is really unpacked and not on what is stated.
    lying.replace(0, 4, QByteArray("\x00\x00\x00\x10", 4));
    QTest::newRow("unpacks beyond the bound") << lying << tooLarge;
    // The opposite case: 0x20000000 is 536870912 bytes, or 512 MB, stated in front of data that
    // holds 8. The stated length is enough for the refusal; mid(4) removes the true one.
    QTest::newRow("states 512 MB") << (QByteArray("\x20\x00\x00\x00", 4) + qCompress(QByteArray(8, 'x')).mid(4))
                                   << tooLarge;
    // This row and the next unpack without trouble, so their refusal comes from looking at the
    // content.
    QTest::newRow("1 KB of zeros") << qCompress(QByteArray(1024, '\0'))
                                   << QStringLiteral("收到文件,但不是文档,已拒绝\n");
    QTest::newRow("text") << qCompress(QByteArray("just some words, not a document"))
                          << QStringLiteral("收到文件,但不是文档,已拒绝\n");
}

void TestMainFiles::refusedArrival()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    FilesFixture f;
    // The unsaved edit gives the refusal something to lose; the object count and the changed flag
    // are checked at the end.
    f.edit();
    BoxAnswers boxes({QMessageBox::Ok});
    emit f.facade()->receiveParamFile(data);
    QTRY_VERIFY(boxes.allGiven());
    QTest::qWait(50);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().startsWith(message), qPrintable(boxes.texts.first()));

    // The raw copy is kept, no document is written, the current one stays.
    QDir upload(f.app.filePath("uploadFile"));
    QCOMPARE(upload.entryList({QStringLiteral("*.data")}).size(), 1);
    QCOMPARE(upload.entryList({QStringLiteral("*.bwf")}).size(), 0);
    QCOMPARE(f.window->curFile(), f.untitled());
    QCOMPARE(f.objects(), 1);
    QVERIFY(f.window->isDocChanged());
}

void TestMainFiles::keepsTheLastArrivals()
{
    FilesFixture f;
    const QByteArray data = qCompress(fileBytes(f.writeDocument(QStringLiteral("sent.bwf"))));
    QDir upload(f.app.filePath("uploadFile"));
    // The folder is made here because notes.txt has to be in it before the first arrival.
    QVERIFY(upload.mkpath(QStringLiteral(".")));
    // Not an arrival: left alone.
    QFile other(upload.filePath(QStringLiteral("notes.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();

    QStringList first;
    // With 12 arrivals and 10 kept, the two oldest have to go.
    for (int i = 0; i < 12; ++i) {
        BoxAnswers boxes({QMessageBox::No});
        emit f.facade()->receiveParamFile(data);
        QTRY_VERIFY(boxes.allGiven());
        QTest::qWait(5); // a new time stamp for the next one
        // The list is read after the first and again after the second arrival, so it ends up with
        // the two names that must be missing later.
        if (i < 2)
            first = upload.entryList({QStringLiteral("*.data")}, QDir::Files, QDir::Name);
    }
    const QStringList raw = upload.entryList({QStringLiteral("*.data")}, QDir::Files, QDir::Name);
    QCOMPARE(raw.size(), 10);
    // Raw and unpacked files are limited alike, 10 of each, so neither kind crowds out the other.
    QCOMPARE(upload.entryList({QStringLiteral("*.bwf")}).size(), 10);
    for (const QString& old : first)
        QVERIFY2(!raw.contains(old), qPrintable(old));
    QVERIFY(upload.exists(QStringLiteral("notes.txt")));
}

QTEST_MAIN(TestMainFiles)
#include "tst_mainfiles.moc"
