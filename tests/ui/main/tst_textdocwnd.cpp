/*
 * Runs plain-text editor windows inside an MDI area and checks the actions that create, open and
 * arrange them, plus a save action that copies an image object in the scene. Before each test,
 * init() builds a new main window with its area, dock and actions and joins them through
 * TextDocActions::bind(); cleanup() takes it all down again. The file dialog is replaced by a
 * function that logs its question in m_asked and takes its reply from m_answers, so a test queues
 * paths before it triggers the open action. Results are read from the area, the status bar, the
 * dock and the fixture's scene.
 */
#include <QtTest>

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTranslator>

#include <memory>

#include "common/core_gui.h"
#include "common/document_facadefixture.h"
#include "common/testpaths.h"
#include "objects/cobjimage.h"
#include "ui/main/qformdoc.h"
#include "ui/main/textdocactions.h"

// The plain-text document windows and the main window's document actions,
// on a main window of their own with a real document.
class TestTextDocWnd : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so the three
    // imageCopy() rows do not share a scene.
    void init();
    void cleanup();

    void loadFromFile();
    void missingFileLeavesTheWindowAsItWas();
    void openFillsAnEmptyWindowFirst();
    void statusBarFollowsTheActiveDocument();
    void viewModeSwitchesCascadeAndTile();
    void cascadeTogglesTheObjectList();
    void imageCopy_data();
    void imageCopy();
    void englishTexts();

private:
    QString writeText(const QString& name, const QString& text) const;
    // Lists the scene's CObjBase items with the topmost first, so first() is the object drawn
    // above the others.
    QList<CObjBase*> objects() const;

    // Declared before m_window so that it is destroyed after it: TextDocActions is given a pointer
    // to the fixture's document.
    std::unique_ptr<FacadeFixture> m_f;
    std::unique_ptr<QMainWindow> m_window;
    // The area, the dock and the actions are children of m_window. These pointers are valid only
    // from init() until cleanup() resets the window.
    QMdiArea* m_area = nullptr;
    QDockWidget* m_dock = nullptr;
    TextDocActions* m_docs = nullptr;
    QAction* m_new = nullptr;
    QAction* m_open = nullptr;
    QAction* m_viewMode = nullptr;
    QAction* m_cascade = nullptr;
    QAction* m_tile = nullptr;
    QAction* m_save = nullptr;
    QStringList m_answers;  // what the open dialog answers, in turn
    QStringList m_asked;    // caption | folder | filter of every dialog
};

void TestTextDocWnd::init()
{
    m_f = std::make_unique<FacadeFixture>();
    m_window = std::make_unique<QMainWindow>();
    m_area = new QMdiArea(m_window.get());
    m_area->setObjectName(QStringLiteral("mdiArea"));
    m_window->setCentralWidget(m_area);
    m_dock = new QDockWidget(QStringLiteral("list"), m_window.get());
    m_window->addDockWidget(Qt::RightDockWidgetArea, m_dock);
    auto action = [this](const char* name, bool checkable = false) {
        auto* a = new QAction(m_window.get());
        a->setObjectName(QLatin1String(name));
        a->setCheckable(checkable);
        return a;
    };
    m_new = action("actDoc_New");
    m_open = action("actDoc_Open");
    m_viewMode = action("actViewMode", true);
    m_cascade = action("actCascade");
    m_tile = action("actTile");
    m_save = action("actSave");

    m_docs = new TextDocActions(m_window.get(), m_area, &m_f->doc);
    // The four plain actions and the checkable one are passed by position, so their order here has
    // to match bind()'s parameters.
    m_docs->bind(m_new, m_open, m_viewMode, m_cascade, m_tile, m_save);
    m_docs->setObjectListDock(m_dock);
    m_answers.clear();
    m_asked.clear();
    // The lambda captures this and reads the two lists when the dialog is asked for, so a test can
    // fill m_answers after init(). An empty queue gives an empty path, which stands for a
    // cancelled dialog.
    m_docs->setOpenDialog([this](QWidget*, const QString& caption, const QString& dir, const QString& filter) {
        m_asked << caption + QLatin1Char('|') + dir + QLatin1Char('|') + filter;
        return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
    });
    m_window->resize(900, 600);
    m_window->show();
    // Which subwindow counts as active matters to several tests, so the window has to be active
    // first. If this check fails, Qt Test does not run the test function.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestTextDocWnd::cleanup()
{
    // The window goes first, while the document its actions were given still exists.
    m_window.reset();
    m_f.reset();
}

QString TestTextDocWnd::writeText(const QString& name, const QString& text) const
{
    const QString path = m_f->app.filePath(name);
    QFile file(path);
    // Text mode writes the platform's line ends, \r\n on Windows for example, while the tests
    // expect plain \n after loading. If the file can't be opened the result is an empty path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return QString();
    file.write(text.toUtf8());
    return path;
}

QList<CObjBase*> TestTextDocWnd::objects() const
{
    QList<CObjBase*> out;
    for (QGraphicsItem* item : m_f->scene()->items(Qt::DescendingOrder)) {
        // The scene can hold items of other classes. The cast gives null for those and they are
        // left out.
        if (auto* obj = dynamic_cast<CObjBase*>(item))
            out.append(obj);
    }
    return out;
}

void TestTextDocWnd::loadFromFile()
{
    QFormDoc doc;
    QCOMPARE(doc.windowTitle(), QStringLiteral("New Doc"));
    QVERIFY(!doc.isFileOpened());
    QVERIFY(doc.currentFileName().isEmpty());
    auto* edit = doc.findChild<QPlainTextEdit*>(QStringLiteral("plainTextEdit"));
    QVERIFY(edit);
    // Closing such a window deletes it. The one here lives on the stack, so it must go out of
    // scope without close() being called.
    QVERIFY(doc.testAttribute(Qt::WA_DeleteOnClose));

    // The Chinese line checks that the bytes are decoded as UTF-8, and the final \n that the end
    // of the text is kept.
    QString path = writeText(QStringLiteral("notes.txt"), QStringLiteral("first line\n第二行\n"));
    doc.loadFromFile(path);
    QCOMPARE(edit->toPlainText(), QStringLiteral("first line\n第二行\n"));
    QCOMPARE(doc.windowTitle(), QStringLiteral("notes.txt"));
    QCOMPARE(doc.currentFileName(), path);
    QVERIFY(doc.isFileOpened());
}

void TestTextDocWnd::missingFileLeavesTheWindowAsItWas()
{
    QFormDoc doc;
    auto* edit = doc.findChild<QPlainTextEdit*>(QStringLiteral("plainTextEdit"));
    // Typed text does not count as an opened file: isFileOpened() is still false further down
    // although the editor is not empty.
    edit->setPlainText(QStringLiteral("typed"));
    QString missing = m_f->app.filePath(QStringLiteral("absent.txt"));
    doc.loadFromFile(missing);
    QCOMPARE(edit->toPlainText(), QStringLiteral("typed"));
    QCOMPARE(doc.windowTitle(), QStringLiteral("New Doc"));
    QVERIFY(!doc.isFileOpened());
    QVERIFY(doc.currentFileName().isEmpty());
}

void TestTextDocWnd::openFillsAnEmptyWindowFirst()
{
    m_new->trigger();
    QCOMPARE(m_area->subWindowList().size(), 1);
    QVERIFY(m_area->subWindowList().first()->isVisible());

    // The dialog's question, and a cancelled one changes nothing.
    m_open->trigger();
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.first(), QStringLiteral("打开一个文件|") + QDir::currentPath()
                                  + QStringLiteral("|C程序文件(*.h *cpp);;文本文件(*.txt);;所有文件(*.*)"));
    QCOMPARE(m_area->subWindowList().size(), 1);

    // The empty active window takes the first file, a new one the second.
    const QString a = writeText(QStringLiteral("a.txt"), QStringLiteral("alpha"));
    const QString b = writeText(QStringLiteral("b.h"), QStringLiteral("beta"));
    // Taken from the front, one per dialog: the first trigger opens a, the second b.
    m_answers << a << b;
    m_open->trigger();
    QCOMPARE(m_area->subWindowList().size(), 1);
    auto* first = qobject_cast<QFormDoc*>(m_area->subWindowList().first()->widget());
    QCOMPARE(first->currentFileName(), a);
    m_open->trigger();
    QCOMPARE(m_area->subWindowList().size(), 2);
    // The newly opened window is expected to be the active one, which is how the test finds it.
    auto* second = qobject_cast<QFormDoc*>(m_area->activeSubWindow()->widget());
    QVERIFY(second != first);
    QCOMPARE(second->currentFileName(), b);
    QVERIFY(second->isVisible());

    // A missing file still opens a window, empty and free for the next file.
    m_answers << m_f->app.filePath(QStringLiteral("gone.txt"));
    m_open->trigger();
    QCOMPARE(m_area->subWindowList().size(), 3);
    auto* third = qobject_cast<QFormDoc*>(m_area->activeSubWindow()->widget());
    QVERIFY(!third->isFileOpened());
    // a.txt is already shown in the first window. It is loaded into the third as well, so an open
    // file is neither refused nor looked up.
    m_answers << a;
    m_open->trigger();
    QCOMPARE(m_area->subWindowList().size(), 3);
    QCOMPARE(third->currentFileName(), a);
    coreGrab(m_window.get(), QStringLiteral("textdocwnd"));
}

void TestTextDocWnd::statusBarFollowsTheActiveDocument()
{
    const QString a = writeText(QStringLiteral("a.txt"), QStringLiteral("alpha"));
    const QString b = writeText(QStringLiteral("b.txt"), QStringLiteral("beta"));
    // Goes past the dialog. No empty window is waiting, so two files give two windows, and the
    // last one opened is active.
    m_docs->openDocumentFile(a);
    m_docs->openDocumentFile(b);
    QCOMPARE(m_area->subWindowList().size(), 2);
    QTRY_COMPARE(m_window->statusBar()->currentMessage(), b);
    // subWindowList() is in creation order by default, so first() is the window of a.txt whichever
    // window is active.
    m_area->setActiveSubWindow(m_area->subWindowList().first());
    QTRY_COMPARE(m_window->statusBar()->currentMessage(), a);

    m_area->closeAllSubWindows();
    // Closed subwindows may be deleted only once the event loop runs, so the list is polled rather
    // than checked at once.
    QTRY_VERIFY(m_area->subWindowList().isEmpty());
    QTRY_VERIFY(m_window->statusBar()->currentMessage().isEmpty());
}

void TestTextDocWnd::viewModeSwitchesCascadeAndTile()
{
    m_new->trigger();
    // setChecked() emits toggled() but not triggered(), so the mode has to follow the action's
    // checked state and not a click.
    m_viewMode->setChecked(true);
    QCOMPARE(m_area->viewMode(), QMdiArea::TabbedView);
    QVERIFY(m_area->tabsClosable());
    QVERIFY(!m_cascade->isEnabled());
    QVERIFY(!m_tile->isEnabled());

    m_viewMode->setChecked(false);
    QCOMPARE(m_area->viewMode(), QMdiArea::SubWindowView);
    QVERIFY(m_cascade->isEnabled());
    QVERIFY(m_tile->isEnabled());
}

void TestTextDocWnd::cascadeTogglesTheObjectList()
{
    // Two windows are needed for the tile check at the end, which compares their rectangles.
    m_new->trigger();
    m_new->trigger();
    QVERIFY(m_dock->isVisible());
    m_cascade->trigger();
    QVERIFY(!m_dock->isVisible());
    m_cascade->trigger();
    QVERIFY(m_dock->isVisible());

    m_tile->trigger();
    QVERIFY(m_dock->isVisible());
    const QList<QMdiSubWindow*> subs = m_area->subWindowList();
    // Cascaded windows overlap, so separate rectangles show that tiling took place after the two
    // cascades.
    QVERIFY(!subs[0]->geometry().intersects(subs[1]->geometry()));
}

void TestTextDocWnd::imageCopy_data()
{
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<int>("rotation");

    QTest::newRow("no image: nothing happens") << false << 0;
    QTest::newRow("upright image") << true << 0;
    QTest::newRow("rotated image") << true << 30;
}

void TestTextDocWnd::imageCopy()
{
    QFETCH(bool, withImage);
    QFETCH(int, rotation);

    // An object that is not an image. Without an image the count stays at 1 after the save action;
    // with one it goes from 2 to 3, so the rectangle is never copied.
    m_f->addRect(10, 10, -20, 0);
    CObjBase* source = nullptr;
    if (withImage) {
        QImage pic(60, 40, QImage::Format_RGB32);
        pic.fill(Qt::black);
        const QString path = m_f->app.filePath(QStringLiteral("pic.png"));
        QVERIFY(pic.save(path));
        QVERIFY(m_f->view->createImage(path));
        // The newest object is expected on top and so first in the list; the type check below
        // confirms that it is the image.
        source = objects().first();
        QCOMPARE(source->getType(), int(CObjBase::TYPE_IMAGE));
        if (rotation) {
            float cx = 0;
            float cy = 0;
            source->GetCenterPos(cx, cy);
            source->Rotate(rotation, cx, cy, true);
        }
    }
    // Building the scene may have been recorded here too. Clearing both lists leaves only what the
    // save action adds.
    m_f->maps.clear();
    m_f->lists.clear();
    const int before = objects().size();

    m_save->trigger();

    const QList<CObjBase*> after = objects();
    QCOMPARE(after.size(), before + (withImage ? 1 : 0));
    QVERIFY(m_f->maps.isEmpty());  // no undo step
    QVERIFY(m_f->lists.isEmpty());
    if (!withImage)
        return;
    CObjBase* copy = nullptr;
    for (CObjBase* obj : after) {
        // The source is ruled out by its address and the rectangle by its type, which leaves the
        // new image.
        if (obj != source && obj->getType() == CObjBase::TYPE_IMAGE)
            copy = obj;
    }
    QVERIFY(copy);
    // The copy sits at the corner of the upright box around the source, not at the source's own
    // pos(). Turned by 30 degrees, a 60 by 40 rectangle has a box of about 72 by 64.6, so the two
    // points differ in the rotated row.
    QCOMPARE(copy->pos(), source->sceneBoundingRect().topLeft());
}

void TestTextDocWnd::englishTexts()
{
    QTranslator english;
    QVERIFY(english.load(QString::fromLocal8Bit(BEAMDESK_APP_DIR) + QStringLiteral("/language/EN_US/EN_US.qm")));
    // init() bound the actions before this translator existed, so English here means the texts are
    // looked up after that. It is removed before the checks, since a failing one returns at once.
    QCoreApplication::installTranslator(&english);
    m_open->trigger();
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.first(), QStringLiteral("Open a file|") + QDir::currentPath()
                                  + QStringLiteral("|C source files (*.h *cpp);;Text files (*.txt);;All files (*.*)"));

    QString path = writeText(QStringLiteral("readme.txt"), QStringLiteral("Marking notes\nSpeed 1000 mm/s\n"));
    m_docs->openDocumentFile(path);
    coreInstallStyleSheet();
    coreGrab(m_window.get(), QStringLiteral("textdocwnd-en"));
}

QTEST_MAIN(TestTextDocWnd)
#include "tst_textdocwnd.moc"
