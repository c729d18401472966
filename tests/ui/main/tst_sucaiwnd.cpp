/*
 * Sets up group folders on disk, lets the panel or its static conversion functions work on them,
 * and checks the resulting widgets, thumbnail files and document objects. A test that shows the
 * panel writes its files first and calls makePanel() afterwards, which returns only when the
 * delayed groups are there. From then on view() picks a group's small or large view and
 * thumbnails() reads its buttons in grid order, so expectations can be written as lists of file
 * names. The fixture holds the application folder and the document, the host window owns the
 * panel, and both are renewed for each test row. Pictures reach their buttons later than the
 * buttons themselves, so checks on icons wait instead of looking once.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTranslator>

#include <memory>

#include <sys/stat.h>

#include "common/core_gui.h"
#include "common/document_facadefixture.h"
#include "common/import_images.h"
#include "common/testpaths.h"
#include "ui/main/onesucaiwnd.h"
#include "ui/main/sucaiwnd.h"

// The material library on a temporary application folder: groups built from
// the folders, thumbnails rendered from the drawings, items inserted into the
// document through the facade, expanding and self-hiding.
class TestSucaiWnd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void starterSetFillsEveryGroup();
    // Qt Test finds the rows of a test by this _data suffix and runs init() and cleanup() around
    // each row, so no row sees the files or objects of another.
    void gridRowsAndOrder_data();
    void gridRowsAndOrder();
    void thumbnailPerWholeFileName();
    void oversizedDrawingCostsOnlyItsThumbnail();
    void oversizedPictureIsRefused();
    void pictureThumbnail_data();
    void pictureThumbnail();
    void clickInsertsIntoTheDocument_data();
    void clickInsertsIntoTheDocument();
    void expandAndCollapse();
    void hidesAfterLosingTheFocus();
    void englishCaptions();

private:
    // A shown host window holding the panel, once the panel built its groups.
    sucaiWnd* makePanel();
    // Ends with a slash, so a file name can be appended directly.
    QString groupDir(const QString& folder) const;
    // Copies the shipped starter set into the application folder; false when
    // a group has no files or a copy fails.
    bool copyStarterSet() const;
    // Null when no view matches; valid to call only after makePanel() has set m_panel.
    onesucaiWnd* view(const QString& folder, bool small) const;
    // Empty while the view has no buttons in its grid, which is how a large view looks before its
    // first expansion.
    static QList<QPushButton*> thumbnails(onesucaiWnd* view);
    static QString shipped(const QString& relPath);

    // Declared before the host, so that even plain member destruction, which runs in reverse
    // order, takes the widgets down before the document they work on.
    std::unique_ptr<FacadeFixture> m_f;
    std::unique_ptr<QWidget> m_host;
    // Not owned: a child of m_host, valid from makePanel() until cleanup().
    sucaiWnd* m_panel = nullptr;
};

namespace {

// The order matters: it is the expected order of the panel's column, and the caption lists in the
// tests are matched to it by index. Six folders with a small and a large view each give the 12
// views makePanel() waits for.
const QStringList kFolders = {QStringLiteral("jichu"), QStringLiteral("zhiwu"), QStringLiteral("dongwu"),
                              QStringLiteral("renwu"), QStringLiteral("tuxin"), QStringLiteral("wenzi")};

// Replaces a file that is already there. A failing QVERIFY in a helper leaves only the helper: the
// test is marked as failed, but its caller goes on. The file is closed on return, so the panel can
// read all bytes straight away.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The suffix of the path selects the format, so the same helper makes PNG and JPEG files. At 40 x
// 30 the picture is smaller than a 64 x 64 button and is expected to appear there unscaled.
void writePicture(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage pic(40, 30, QImage::Format_RGB32);
    pic.fill(Qt::white);
    {
        // The block ends the painter before the image is saved.
        QPainter p(&pic);
        p.setBrush(Qt::black);
        p.drawEllipse(QRect(5, 5, 30, 20));
    }
    QVERIFY(pic.save(path));
}

// Number of pixels a rendered thumbnail has drawn (not transparent).
int inkedPixels(const QImage& image)
{
    // A null image has no rows and gives 0, so a thumbnail file that is missing fails the checks
    // that ask for ink. In an image without an alpha channel every pixel would count.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) != 0;
    return n;
}

} // namespace

// A fresh fixture for every test and every data row: empty document, own application folder.
void TestSucaiWnd::init()
{
    m_f = std::make_unique<FacadeFixture>();
}

// The order matters: destroying the host destroys the panel with it while the facade and the
// application folder still exist. m_panel would dangle from there on, hence the null.
void TestSucaiWnd::cleanup()
{
    m_host.reset();
    m_panel = nullptr;
    m_f.reset();
}

QString TestSucaiWnd::shipped(const QString& relPath)
{
    return QString::fromLocal8Bit(BEAMDESK_SOURCE_DIR) + QStringLiteral("/resources/appfolder/sucai/") + relPath;
}

QString TestSucaiWnd::groupDir(const QString& folder) const
{
    // No slash is added after app.path(), so that path has to end with one.
    return m_f->app.path() + QStringLiteral("sucai/") + folder + QLatin1Char('/');
}

// QFile::copy() does not overwrite, so this returns false if a group folder already holds a file
// of the same name. Call it once per test, before other files are written.
bool TestSucaiWnd::copyStarterSet() const
{
    for (const QString& folder : kFolders) {
        // A source folder that does not exist also lists no files, so a wrong path shows up here
        // as false and not as an empty group.
        const QFileInfoList files = QDir(shipped(folder)).entryInfoList(QDir::Files);
        if (files.isEmpty() || !QDir().mkpath(groupDir(folder)))
            return false;
        for (const QFileInfo& info : files) {
            if (!QFile::copy(info.absoluteFilePath(), groupDir(folder) + info.fileName()))
                return false;
        }
    }
    return true;
}

// Returns null when a wait runs out, so callers put it in a QVERIFY. Files have to be in the group
// folders before the call, because the groups are built while it waits.
sucaiWnd* TestSucaiWnd::makePanel()
{
    m_host = std::make_unique<QWidget>();
    m_host->resize(700, 700);
    // A second widget that can take the focus, for the test of the panel hiding itself. It starts
    // at x = 400, clear of the panel, which ends at 330.
    auto* other = new QLineEdit(m_host.get());
    other->setObjectName(QStringLiteral("elsewhere"));
    other->setGeometry(400, 10, 200, 24);
    m_panel = new sucaiWnd(m_host.get());
    m_panel->setGeometry(0, 0, 330, 680);
    m_host->show();
    m_host->activateWindow();
    // Widgets get the keyboard focus only in an active window, and several tests depend on
    // hasFocus().
    if (!QTest::qWaitForWindowActive(m_host.get()))
        return nullptr;
    // The groups come one second after construction.
    if (!QTest::qWaitFor([this] { return m_panel->findChildren<onesucaiWnd*>().size() == 12; }, 3000))
        return nullptr;
    // Views added to a shown column show from the event loop.
    if (!QTest::qWaitFor([this] { return view(QStringLiteral("wenzi"), true)->isVisible(); }, 1000))
        return nullptr;
    QTest::qWait(50);  // and the column is laid out again
    return m_panel;
}

onesucaiWnd* TestSucaiWnd::view(const QString& folder, bool small) const
{
    // The search goes through all descendants, since small views sit inside the scroll area and
    // not directly under the panel.
    for (onesucaiWnd* v : m_panel->findChildren<onesucaiWnd*>()) {
        if (v->folder() == folder && v->isSmall() == small)
            return v;
    }
    return nullptr;
}

QList<QPushButton*> TestSucaiWnd::thumbnails(onesucaiWnd* view)
{
    // Grid order: row by row.
    QList<QPushButton*> out;
    auto* grid = view->findChild<QGridLayout*>(QStringLiteral("gridLayout"));
    if (!grid)
        return out;
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int col = 0; col < grid->columnCount(); ++col) {
            // Cells without an item are skipped, so a last row that is only partly filled adds no
            // null entries.
            if (QLayoutItem* item = grid->itemAtPosition(row, col))
                out.append(qobject_cast<QPushButton*>(item->widget()));
        }
    }
    return out;
}

// Goes through the panel as a user first meets it: order of the groups, captions, which button
// each small view offers, and a visible thumbnail for every shipped file.
void TestSucaiWnd::starterSetFillsEveryGroup()
{
    // The shipped starter set, as the application folder gets it.
    QVERIFY(copyStarterSet());
    QVERIFY(makePanel());

    // The column of small views, in the groups' order, each with its caption.
    auto* column = m_panel->findChild<QWidget*>(QStringLiteral("scrollAreaWidgetContents"));
    QVERIFY(column);
    QStringList order;
    // children() lists widgets in the order they were added, unlike a search by name, so this also
    // catches groups created in the wrong order. Comparing the whole list demands that each group
    // is there exactly once.
    for (QObject* child : column->children()) {
        if (auto* v = qobject_cast<onesucaiWnd*>(child))
            order << v->folder();
    }
    QCOMPARE(order, kFolders);
    const QStringList captions = {QStringLiteral("基础"), QStringLiteral("植物"), QStringLiteral("动物"),
                                  QStringLiteral("人物"), QStringLiteral("图案"), QStringLiteral("文字")};
    for (int i = 0; i < kFolders.size(); ++i) {
        onesucaiWnd* small = view(kFolders[i], true);
        QCOMPARE(small->findChild<QLabel*>(QStringLiteral("labelTitleSmall"))->text(), captions[i]);
        QVERIFY(!small->findChild<QPushButton*>(QStringLiteral("btnOut"))->isVisible());
        QVERIFY(small->findChild<QPushButton*>(QStringLiteral("btnIn"))->isVisible());
        const QList<QPushButton*> buttons = thumbnails(small);
        QVERIFY2(!buttons.isEmpty(), qPrintable(kFolders[i]));

        // Every drawing got a thumbnail with something drawn on it.
        for (QPushButton* b : buttons) {
            QCOMPARE(b->size(), QSize(64, 64));
            // The two kinds are shown differently. A picture becomes the button's icon, which
            // arrives later; a drawing is rendered to a thumbnail file, which is read back from
            // disk below.
            if (!b->property("bVectorFile").toBool()) {
                // Every picture shows, fitted into its button.
                QTRY_VERIFY2(!b->icon().isNull(), qPrintable(b->property("filePath").toString()));
                const QSize shown = b->icon().availableSizes().value(0);
                QVERIFY(shown.width() <= 64 && shown.height() <= 64);
                continue;
            }
            const QString name = QFileInfo(b->property("filePath").toString()).fileName();
            // The thumbnail file is 94 x 94 although the button is 64 x 64, so the file and the
            // button are checked against different sizes.
            const QImage thumb(onesucaiWnd::thumbnailPath(kFolders[i], name));
            QCOMPARE(thumb.size(), QSize(94, 94));
            QVERIFY2(inkedPixels(thumb) > 20, qPrintable(name));
        }
    }
    coreGrab(m_panel, QStringLiteral("sucaiwnd-zh"));
}

// smallOrder is what the small view shows, row by row; bigRows and bigCount describe the large
// view after expansion; drawings names the files expected to count as vector files.
void TestSucaiWnd::gridRowsAndOrder_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("smallOrder");
    QTest::addColumn<int>("bigRows");
    QTest::addColumn<int>("bigCount");
    QTest::addColumn<QStringList>("drawings");

    const QStringList nine = {"f1.png", "f2.png", "f3.png", "f4.png", "f5.png",
                              "f6.png", "f7.png", "f8.png", "f9.png"};
    // Names run in descending order and the small view stops at eight, so f1.png, the ninth, drops
    // out there. The large view shows all nine; the expected row counts fit four columns: 9 files
    // need 3 rows, 8 need 2, 3 need 1.
    QTest::newRow("nine files: two rows small, three large")
        << nine << QStringList{"f9.png", "f8.png", "f7.png", "f6.png", "f5.png", "f4.png", "f3.png", "f2.png"}
        << 3 << 9 << QStringList{};
    QTest::newRow("eight files: the large view fills two of three rows")
        << QStringList(nine.mid(0, 8))
        << QStringList{"f8.png", "f7.png", "f6.png", "f5.png", "f4.png", "f3.png", "f2.png", "f1.png"} << 2 << 8
        << QStringList{};
    // Sorted by character code the descending order would be c.jpg, a.png, B.plt, because capital
    // letters come before small ones. Ignoring case puts B.plt in the middle.
    QTest::newRow("descending, letter case ignored")
        << QStringList{"a.png", "B.plt", "c.jpg"} << QStringList{"c.jpg", "B.plt", "a.png"} << 1 << 3
        << QStringList{"B.plt"};
    QTest::newRow("upper-case suffix is a drawing")
        << QStringList{"logo.PLT"} << QStringList{"logo.PLT"} << 1 << 1 << QStringList{"logo.PLT"};
}

void TestSucaiWnd::gridRowsAndOrder()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, smallOrder);
    QFETCH(int, bigRows);
    QFETCH(int, bigCount);
    QFETCH(QStringList, drawings);

    // Real drawing data for the .plt files, so that the conversion has something to render and the
    // thumbnail files checked below come into being.
    QByteArray star;
    {
        QFile f(shipped(QStringLiteral("jichu/star.plt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        star = f.readAll();
    }
    for (const QString& name : files) {
        // The suffix is compared without regard to case, or logo.PLT would be written as a
        // picture.
        if (name.endsWith(QLatin1String("plt"), Qt::CaseInsensitive))
            writeFile(groupDir(QStringLiteral("tuxin")) + name, star);
        else
            writePicture(groupDir(QStringLiteral("tuxin")) + name);
    }
    QDir().mkpath(groupDir(QStringLiteral("tuxin")) + QStringLiteral("sub"));  // folders are no items
    QVERIFY(makePanel());

    onesucaiWnd* small = view(QStringLiteral("tuxin"), true);
    QStringList shown;
    for (QPushButton* b : thumbnails(small))
        shown << QFileInfo(b->property("filePath").toString()).fileName();
    QCOMPARE(shown, smallOrder);

    // The large view builds its grid on first expansion only.
    onesucaiWnd* big = view(QStringLiteral("tuxin"), false);
    QVERIFY(thumbnails(big).isEmpty());
    // The click is handled before mouseClick() returns, so the large grid can be read without
    // waiting.
    QTest::mouseClick(small->findChild<QPushButton*>(QStringLiteral("btnIn")), Qt::LeftButton);
    const QList<QPushButton*> all = thumbnails(big);
    QCOMPARE(all.size(), bigCount);
    QCOMPARE(big->findChild<QGridLayout*>(QStringLiteral("gridLayout"))->rowCount(), bigRows);

    for (QPushButton* b : all) {
        const QString name = QFileInfo(b->property("filePath").toString()).fileName();
        // The button carries the full path in the application folder, not just the name.
        QCOMPARE(b->property("filePath").toString(), groupDir(QStringLiteral("tuxin")) + name);
        const bool drawing = drawings.contains(name);
        QCOMPARE(b->property("bVectorFile").toBool(), drawing);
        if (drawing) {
            // A drawing's button takes its image from the thumbnail file through the style sheet,
            // so the file must exist and the sheet must name exactly that path.
            const QString thumb = onesucaiWnd::thumbnailPath(QStringLiteral("tuxin"), name);
            QVERIFY2(QFile::exists(thumb), qPrintable(thumb));
            QCOMPARE(b->styleSheet(), QStringLiteral("QPushButton{image: url(%1);border:0px;}").arg(thumb));
        } else {
            // A picture is decoded for its button on a helper, never by the
            // style sheet on the window's thread.
            QCOMPARE(b->styleSheet(), QStringLiteral("QPushButton{border:0px;}"));
            QTRY_VERIFY2(!b->icon().isNull(), qPrintable(name));
            // The 40 x 30 picture keeps its size: fitting into the button only shrinks.
            QCOMPARE(b->icon().availableSizes().value(0), QSize(40, 30));
        }
    }
}

void TestSucaiWnd::thumbnailPerWholeFileName()
{
    // Two drawings whose names agree up to the first dot, and a third that
    // agrees up to the last one: each keeps a thumbnail of its own.
    auto read = [](const QString& rel) {
        QFile f(shipped(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString dir = groupDir(QStringLiteral("jichu"));
    // Three different source drawings, so two names sharing one thumbnail file would show up as
    // equal images and not only as equal paths.
    writeFile(dir + QStringLiteral("a.b.plt"), read(QStringLiteral("jichu/star.plt")));
    writeFile(dir + QStringLiteral("a.c.plt"), read(QStringLiteral("jichu/frame_rect.plt")));
    writeFile(dir + QStringLiteral("a.plt"), read(QStringLiteral("jichu/heart.plt")));
    onesucaiWnd::convSucai(QStringLiteral("jichu"));

    QStringList thumbs;
    QList<QImage> images;
    for (const QString& name : {QStringLiteral("a.b.plt"), QStringLiteral("a.c.plt"), QStringLiteral("a.plt")}) {
        thumbs << onesucaiWnd::thumbnailPath(QStringLiteral("jichu"), name);
        images << QImage(thumbs.last());
        QVERIFY2(!images.last().isNull(), qPrintable(thumbs.last()));
    }
    // A set drops duplicates: only three different paths leave three entries.
    QCOMPARE(QSet<QString>(thumbs.begin(), thumbs.end()).size(), 3);
    QVERIFY(images[0] != images[1]);
    QVERIFY(images[0] != images[2]);
    QVERIFY(images[1] != images[2]);

    // A drawing without any pen move still gets its (empty) thumbnail; an
    // unreadable file none.
    writeFile(dir + QStringLiteral("empty.plt"), QByteArray("IN;SP1;"));
    writeFile(dir + QStringLiteral("locked.plt"), read(QStringLiteral("jichu/star.plt")));
    // Takes away every permission, so that opening the file fails for an ordinary user.
    QFile::setPermissions(dir + QStringLiteral("locked.plt"), QFileDevice::Permissions());
    // Some accounts, such as root, can read a file regardless of its permissions. There the file
    // is not unreadable at all, and the check on it is left out.
    const bool lockable = !QFile(dir + QStringLiteral("locked.plt")).open(QIODevice::ReadOnly);
    // This second run goes over a group whose first three drawings already have thumbnails.
    onesucaiWnd::convSucai(QStringLiteral("jichu"));
    const QImage empty(onesucaiWnd::thumbnailPath(QStringLiteral("jichu"), QStringLiteral("empty.plt")));
    QCOMPARE(empty.size(), QSize(94, 94));
    // The right size with nothing drawn tells an empty drawing from a failed one, which would have
    // no file.
    QCOMPARE(inkedPixels(empty), 0);
    if (lockable)
        QVERIFY(!QFile::exists(onesucaiWnd::thumbnailPath(QStringLiteral("jichu"), QStringLiteral("locked.plt"))));

    // A missing group folder is no error and makes no thumbnail folder.
    onesucaiWnd::convSucai(QStringLiteral("renwu"));
    QVERIFY(!QDir(onesucaiWnd::getSucaiConvRootDir() + QStringLiteral("renwu")).exists());
}

void TestSucaiWnd::oversizedDrawingCostsOnlyItsThumbnail()
{
    // A 1 GiB drawing: a real drawing at the start, then a hole (a sparse
    // file). Refused unread, as the import refuses it; the other drawing of
    // its group still gets its thumbnail, and the panel builds.
    QFile star(shipped(QStringLiteral("jichu/star.plt")));
    QVERIFY(star.open(QIODevice::ReadOnly));
    const QByteArray drawing = star.readAll();
    const QString dir = groupDir(QStringLiteral("jichu"));
    writeFile(dir + QStringLiteral("good.plt"), drawing);
    {
        QFile big(dir + QStringLiteral("big.plt"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QCOMPARE(big.write(drawing), qint64(drawing.size()));
        // Growing the file by resize() sets its length to 2^30 bytes without writing them, so the
        // test needs little disk space on a file system with sparse files.
        QVERIFY(big.resize(qint64(1) << 30));
    }
    // The panel has to come up within the limits of makePanel(), three seconds for the groups,
    // with the huge file in the folder.
    QVERIFY(makePanel());
    const QString good = onesucaiWnd::thumbnailPath(QStringLiteral("jichu"), QStringLiteral("good.plt"));
    QVERIFY(inkedPixels(QImage(good)) > 0);
    QVERIFY(!QFile::exists(onesucaiWnd::thumbnailPath(QStringLiteral("jichu"), QStringLiteral("big.plt"))));
    // Both files still get a button; only the thumbnail of the big one is missing.
    QCOMPARE(thumbnails(view(QStringLiteral("jichu"), true)).size(), 2);

    // The import says why.
    const int before = m_f->scene()->items().size();
    // The same file is now given directly to the import, past the panel, to see that it refuses it
    // as well.
    m_f->view->importVectorFile(dir + QStringLiteral("big.plt"), false);
    QCOMPARE(m_f->scene()->items().size(), before);
    // The reason is left in the global configuration object. The limit of 1024 MB is exactly the
    // size of this file, 2^30 bytes.
    QVERIFY2(GlobalCfg::getInstance()->m_strErrReason.contains(QStringLiteral("1024 MB")),
             qPrintable(GlobalCfg::getInstance()->m_strErrReason));
}

void TestSucaiWnd::oversizedPictureIsRefused()
{
    // A 20000 x 20000 picture: its button does not decode it for a thumbnail,
    // and a click says why nothing is inserted.
    const QString dir = groupDir(QStringLiteral("jichu"));
    QVERIFY(QDir().mkpath(dir));
    // 400 million pixels: about 50 MB at one bit each, but 1.6 GB once decoded to 32 bits per
    // pixel.
    QVERIFY(ImportImages::writeBlankPng(dir + QStringLiteral("huge.png"), 20000, 20000));
    writePicture(dir + QStringLiteral("small.png"));
    QVERIFY(makePanel());
    const QList<QPushButton*> buttons = thumbnails(view(QStringLiteral("jichu"), true));
    QCOMPARE(buttons.size(), 2);  // small.png, huge.png
    // The small picture still gets its icon, so the refused one does not hold up its neighbour.
    QTRY_VERIFY(!buttons.at(0)->icon().isNull());
    QPushButton* huge = buttons.at(1);
    QVERIFY2(!huge->styleSheet().contains(QStringLiteral("huge.png")), qPrintable(huge->styleSheet()));
    // The tool tip is waited for before the icon is looked at: an icon that had merely not arrived
    // yet would also be null and would prove nothing.
    QTRY_COMPARE(huge->toolTip(), QStringLiteral("huge.png"));
    QVERIFY(huge->icon().isNull());

    QList<QPair<int, int>> faults;
    // Collects each reported fault, so that the comparison below also catches a second report of
    // the same failure.
    connect(m_f->view, &EditObjectView::devErrorChanged, this,
            [&faults](int type, int code) { faults.append({type, code}); });
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(huge, Qt::LeftButton);
    // Decoding the whole picture before refusing it would use up this second; the size has to be
    // judged without that.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // Compared without waiting, so the fault must be reported while the click is being handled.
    QCOMPARE(faults, (QList<QPair<int, int>>{{DevFault::Program, DevFault::ImportFailed}}));
    QVERIFY2(GlobalCfg::getInstance()->m_strErrReason.startsWith(QStringLiteral("图片过大（20000 x 20000 像素）")),
             qPrintable(GlobalCfg::getInstance()->m_strErrReason));
    QCOMPARE(m_f->scene()->items().size(), 0);
}

void TestSucaiWnd::pictureThumbnail_data()
{
    // How the file is made: "png" / "jpg" w x h drawn, "blank" a deflated
    // 1-bit PNG of any size, "text" no picture, "fifo" a named pipe.
    QTest::addColumn<QString>("make");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("thumb");  // null: none, with a reason
    QTest::addColumn<QString>("reasonStart");

    QTest::newRow("smaller than the button, kept") << "png" << QSize(40, 30) << QSize(40, 30) << QString();
    // Fitting keeps the proportions: 64 / 400 = 0.16, and 100 x 0.16 = 16 rows. The tall row is
    // the same turned round, and the JPEG gives 600 x 64 / 800 = 48.
    QTest::newRow("wide, fitted") << "png" << QSize(400, 100) << QSize(64, 16) << QString();
    QTest::newRow("tall, fitted") << "png" << QSize(100, 400) << QSize(16, 64) << QString();
    QTest::newRow("JPEG, fitted") << "jpg" << QSize(800, 600) << QSize(64, 48) << QString();
    QTest::newRow("8000 x 8000, at the button's size") << "blank" << QSize(8000, 8000) << QSize(64, 64) << QString();
    // In proportion the height would be 2 x 64 / 16000 = 0.008, which rounds to no row at all; it
    // is held at 1 so that the result is not a null image.
    QTest::newRow("thin strip keeps a row") << "blank" << QSize(16000, 2) << QSize(64, 1) << QString();
    QTest::newRow("beyond what an insert takes")
        << "blank" << QSize(20000, 20000) << QSize() << QStringLiteral("图片过大（20000 x 20000 像素）");
    // With no reasonStart given, the wording is left open, but some reason must still be there.
    QTest::newRow("no picture") << "text" << QSize() << QSize() << QString();
    QTest::newRow("named pipe, not opened") << "fifo" << QSize() << QSize() << QString();
}

void TestSucaiWnd::pictureThumbnail()
{
    QFETCH(QString, make);
    QFETCH(QSize, size);
    QFETCH(QSize, thumb);
    QFETCH(QString, reasonStart);

    const QString dir = groupDir(QStringLiteral("jichu"));
    QVERIFY(QDir().mkpath(dir));
    // The text file and the pipe are named .png as well, so the name promises a picture that the
    // content does not hold.
    const QString path = dir + QStringLiteral("item.") + (make == QLatin1String("jpg") ? "jpg" : "png");
    if (make == QLatin1String("png") || make == QLatin1String("jpg")) {
        QImage pic(size, QImage::Format_RGB32);
        pic.fill(Qt::white);
        // The temporary painter ends with this statement, before the save. The black quarter marks
        // the corner that is sampled later; the sample only has to be darker than middle grey, as
        // JPEG and scaling do not keep exact colours.
        QPainter(&pic).fillRect(QRect(QPoint(0, 0), size / 2), Qt::black);
        QVERIFY(pic.save(path));
    } else if (make == QLatin1String("blank")) {
        QVERIFY(ImportImages::writeBlankPng(path, size.width(), size.height()));
    } else if (make == QLatin1String("text")) {
        writeFile(path, QByteArray("not a picture\n"));
    } else {
        // Opening a named pipe for reading normally blocks until someone opens it for writing.
        // Nobody does here, so code that opened it without looking at the file type first would
        // hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }

    QString why;
    QSize decoded;
    // 64 is the side of the square to fit into. The reason and the size that came out of the
    // reader are handed back through the two pointers.
    const QImage got = onesucaiWnd::pictureThumbnail(path, 64, &why, &decoded);
    // An invalid expected size stands for no thumbnail, so one comparison covers both outcomes.
    QCOMPARE(got.isNull(), !thumb.isValid());
    if (thumb.isValid()) {
        QCOMPARE(got.size(), thumb);
        // The reader was asked for the fitted size: no whole picture came out
        // of it (8-bit PNGs and JPEGs are scaled as they are read).
        QCOMPARE(decoded, thumb);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // The picture, not a blank: its top-left quarter is black.
        QCOMPARE(qGray(got.pixel(0, 0)) < 128, true);
    } else {
        QVERIFY2(!why.isEmpty(), "no reason given");
        QVERIFY2(why.startsWith(reasonStart), qPrintable(why));
    }
}

void TestSucaiWnd::clickInsertsIntoTheDocument_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("type");

    QTest::newRow("drawing") << QStringLiteral("star.plt") << int(CObjBase::TYPE_VECTOR);
    QTest::newRow("picture") << QStringLiteral("badge.png") << int(CObjBase::TYPE_IMAGE);
}

void TestSucaiWnd::clickInsertsIntoTheDocument()
{
    QFETCH(QString, file);
    QFETCH(int, type);

    // An object that is there beforehand shows that the click adds to the document and does not
    // replace its content.
    const CObjBase* existing = m_f->addRect(10, 10, 0, 0);
    QVERIFY(QDir().mkpath(groupDir(QStringLiteral("jichu"))));
    // QFile::copy() does not create folders, hence the mkpath() before it.
    QVERIFY(QFile::copy(shipped(QStringLiteral("jichu/") + file), groupDir(QStringLiteral("jichu")) + file));
    QVERIFY(makePanel());
    m_panel->show();
    m_panel->setFocus();
    // The panel must really have the focus before the click; the hiding checked at the end is set
    // off by losing it.
    QTRY_VERIFY(m_panel->hasFocus());

    const QList<QPushButton*> buttons = thumbnails(view(QStringLiteral("jichu"), true));
    QCOMPARE(buttons.size(), 1);
    QTest::mouseClick(buttons.first(), Qt::LeftButton);

    // Added to the document, which keeps what it had, with one undo map.
    QList<CObjBase*> objs;
    // The scene can hold items that are not document objects; the cast leaves those out of the
    // count.
    for (QGraphicsItem* item : m_f->scene()->items()) {
        if (auto* obj = dynamic_cast<CObjBase*>(item))
            objs.append(obj);
    }
    QCOMPARE(objs.size(), 2);
    // The casts only fit the pointer to the list's element type; the object is not changed through
    // them.
    QVERIFY(objs.contains(const_cast<CObjBase*>(existing)));
    objs.removeOne(const_cast<CObjBase*>(existing));
    QCOMPARE(objs.first()->getType(), type);
    // Counts the whole test so far, so addRect() must not have left an undo map of its own.
    QCOMPARE(m_f->maps.size(), 1);
    if (type == CObjBase::TYPE_VECTOR) {
        // A drawing inserted with a collapsed outline would pass the checks on count and type, so
        // its width is checked too.
        const NM_RECT box = FacadeFixture::box(objs.first());
        QVERIFY(box.fRight - box.fLeft > 1);
    }

    // The focus went to the thumbnail: the panel closes shortly after.
    QTRY_VERIFY_WITH_TIMEOUT(!m_panel->isVisible(), 2000);
}

void TestSucaiWnd::expandAndCollapse()
{
    writePicture(groupDir(QStringLiteral("dongwu")) + QStringLiteral("p.png"));
    QVERIFY(makePanel());
    m_panel->show();
    m_panel->setFocus();

    onesucaiWnd* small = view(QStringLiteral("dongwu"), true);
    onesucaiWnd* big = view(QStringLiteral("dongwu"), false);
    // Before the first click the large view exists but is hidden, and its own btnIn is hidden, as
    // it is already the expanded form.
    QVERIFY(!big->isVisible());
    QVERIFY(!big->findChild<QPushButton*>(QStringLiteral("btnIn"))->isVisible());
    QTest::mouseClick(small->findChild<QPushButton*>(QStringLiteral("btnIn")), Qt::LeftButton);

    // The large view covers the panel and holds the focus; the panel stays.
    QVERIFY(big->isVisible());
    // The geometry is in the parent's coordinates, so equality with the panel's rect() means that
    // the view fills the panel from corner to corner.
    QCOMPARE(big->geometry(), m_panel->rect());
    QTRY_VERIFY(big->hasFocus());
    QCOMPARE(big->findChild<QLabel*>(QStringLiteral("labelTitleBig"))->text(), QStringLiteral("动物"));
    // The panel hides with a delay after losing the focus, so a check made at once would pass even
    // with a hide on its way. The pause gives it time to happen.
    QTest::qWait(400);
    QVERIFY(m_panel->isVisible());
    coreGrab(m_panel, QStringLiteral("sucaiwnd-expanded"));

    // Collapsing gives the column and the focus back to the panel.
    QTest::mouseClick(big->findChild<QPushButton*>(QStringLiteral("btnOut")), Qt::LeftButton);
    QVERIFY(!big->isVisible());
    QVERIFY(small->isVisible());
    QTRY_VERIFY(m_panel->hasFocus());
    // The focus has moved once more, from the large view to the panel, so the delayed hide gets
    // its time again.
    QTest::qWait(400);
    QVERIFY(m_panel->isVisible());
}

void TestSucaiWnd::hidesAfterLosingTheFocus()
{
    QVERIFY(makePanel());
    m_panel->show();
    m_panel->setFocus();
    // Without this wait the focus might never have reached the panel, and there would be no loss
    // to react to.
    QTRY_VERIFY(m_panel->hasFocus());

    m_host->findChild<QLineEdit*>(QStringLiteral("elsewhere"))->setFocus();
    QVERIFY(m_panel->isVisible());  // not at once
    QTRY_VERIFY_WITH_TIMEOUT(!m_panel->isVisible(), 1000);

    // Focus back within the delay: the panel stays.
    m_panel->show();
    m_panel->setFocus();
    QTRY_VERIFY(m_panel->hasFocus());
    // No events are processed between these two calls, so the focus is back inside the panel long
    // before the delay can run out. It returns to a view in the panel, not to the panel itself,
    // and that must count as well.
    m_host->findChild<QLineEdit*>(QStringLiteral("elsewhere"))->setFocus();
    view(QStringLiteral("jichu"), true)->setFocus();
    QTest::qWait(400);
    QVERIFY(m_panel->isVisible());
}

void TestSucaiWnd::englishCaptions()
{
    QTranslator english;
    QVERIFY(english.load(QString::fromLocal8Bit(BEAMDESK_APP_DIR) + QStringLiteral("/language/EN_US/EN_US.qm")));
    // Installed before the panel is built, so that the captions are translated as the groups are
    // made.
    QCoreApplication::installTranslator(&english);
    coreInstallStyleSheet();
    QVERIFY(copyStarterSet());
    sucaiWnd* panel = makePanel();
    // Removed ahead of the check on the panel, because a failing QVERIFY returns from the
    // function. The captions read below must still be English afterwards.
    QCoreApplication::removeTranslator(&english);
    QVERIFY(panel);

    QStringList captions;
    for (const QString& folder : kFolders)
        captions << view(folder, true)->findChild<QLabel*>(QStringLiteral("labelTitleSmall"))->text();
    // In the order of kFolders, by which the captions were collected.
    QCOMPARE(captions, (QStringList{"Basic", "Plants", "Animals", "People", "Patterns", "Text"}));
    coreGrab(m_panel, QStringLiteral("sucaiwnd-en"));
    // Expands the first group, so that the second grab shows the large view with its English
    // caption.
    QTest::mouseClick(view(QStringLiteral("jichu"), true)->findChild<QPushButton*>(QStringLiteral("btnIn")),
                      Qt::LeftButton);
    coreGrab(m_panel, QStringLiteral("sucaiwnd-en-expanded"));
}

// Supplies main() with the application object that widgets need, and runs the private slots as
// tests.
QTEST_MAIN(TestSucaiWnd)
#include "tst_sucaiwnd.moc"
