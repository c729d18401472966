/*
 * Checks the tree row delegate and the symbol cell delegate mostly without a view, by passing them
 * hand-made style options, mouse events and images. Mouse tests look at the return value of
 * editorEvent, the emitted signals and the clicked role in the model. Paint tests draw on a white
 * image and inspect its pixels. One test sends a click through a real TreeView, so that the view
 * supplies the geometry and the event.
 */
#include <QtTest>

#include <QPainter>
#include <QStandardItemModel>

#include "app/widgets/objtreeviewdelegate.h"
#include "app/widgets/symboldelegate.h"
#include "app/widgets/treeview.h"
#include "common/core_gui.h"

namespace {

// Qt::UserRole is 256, so these are roles 257 and 258. They must match the numbers the delegate
// uses.
constexpr int kMapRole = Qt::UserRole + 1;
constexpr int kClickedRole = Qt::UserRole + 2;

// The item has no owner until appendRow hands it to a model, which then deletes it.
QStandardItem* rowItem(const QVariantMap& map, const QString& name = QStringLiteral("T-1"))
{
    auto* item = new QStandardItem(name);
    item->setData(map, kMapRole);
    return item;
}

// Leaves out the selected and mouse-over states, so rows are drawn in their plain enabled look.
QStyleOptionViewItem rowOption(const QRect& rect)
{
    QStyleOptionViewItem opt;
    opt.rect = rect;
    opt.state = QStyle::State_Enabled;
    return opt;
}

bool hasColouredPixel(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Asks for a clear surplus of red, so white, black and grey all give 0 and do not
            // count. Pure red gives 255, and a smoothed edge half way to white, about (255, 128,
            // 128), still gives 127.
            if (c.red() - qMax(c.green(), c.blue()) > 80)
                return true;
        }
    return false;
}

} // namespace

class TestDelegates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rowButtonAreas_data();
    void rowButtonAreas();
    void clickInAView();
    void penColourOfTheName_data();
    void penColourOfTheName();
    void expandButtonFollowsItsState();
    void leavesOtherOverrideCursorsAlone();
    void symbolCellColours_data();
    void symbolCellColours();
    void symbolInvalidIndexPaintsNothing();
};

// Runs once before the other tests, so that they all draw with Fusion and not with the style of
// the desktop they happen to run on.
void TestDelegates::initTestCase()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    coreInstallStyleSheet();
}

void TestDelegates::rowButtonAreas_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QRect>("row");
    QTest::addColumn<int>("eventType");
    QTest::addColumn<QPoint>("pos");
    // The value editorEvent returns: true means the delegate has consumed the event.
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QString>("signal");  // "edit", "expand on", "expand off" or empty
    QTest::addColumn<bool>("clicked");    // role 258 after the event

    // The map decides the kind of row: those with iLayer expect the expand signal, those without
    // it the edit signal.
    const QVariantMap object{{QStringLiteral("bObjEdit"), true}};
    const QVariantMap hiddenEdit{{QStringLiteral("bObjEdit"), false}};
    const QVariantMap collapsed{{QStringLiteral("iLayer"), 1}, {QStringLiteral("bExpand"), false}};
    const QVariantMap expanded{{QStringLiteral("iLayer"), 2}, {QStringLiteral("bExpand"), true}};
    const QRect row(0, 0, 300, 50);  // x2 = 299: the button spans 254..298, y 2..46
    const int release = QEvent::MouseButtonRelease;

    QTest::newRow("release on the edit button") << object << row << release << QPoint(280, 25) << true
                                                << "edit" << true;
    // The click area does not depend on bObjEdit: with the flag false, a release there still
    // reports an edit.
    QTest::newRow("release where no button is drawn") << hiddenEdit << row << release << QPoint(280, 25) << true
                                                      << "edit" << true;
    QTest::newRow("button's left edge") << object << row << release << QPoint(254, 25) << true << "edit" << true;
    // 299 is the right edge of the row, one pixel past the button's last column 298.
    QTest::newRow("row's last pixel is outside") << object << row << release << QPoint(299, 25) << false
                                                 << QString() << false;
    QTest::newRow("release on the name") << object << row << release << QPoint(100, 25) << false << QString()
                                         << false;
    // A press is consumed but emits nothing; the signal waits for the release.
    QTest::newRow("press only") << object << row << int(QEvent::MouseButtonPress) << QPoint(280, 25) << true
                                << QString() << false;
    QTest::newRow("hover") << object << row << int(QEvent::MouseMove) << QPoint(280, 25) << true << QString()
                           << false;
    // The row ends at x 129. With the same distances from the right edge the button spans 84..128,
    // so x 90 hits it although the row itself starts at 100.
    QTest::newRow("narrow row: button reaches left of it")
        << object << QRect(100, 0, 30, 50) << release << QPoint(90, 25) << true << "edit" << true;
    // The signal carries the state to change to, not the current one: bExpand false sends true,
    // and the next row sends false.
    QTest::newRow("collapsed layer expands") << collapsed << row << release << QPoint(280, 25) << true
                                             << "expand on" << true;
    QTest::newRow("expanded layer collapses") << expanded << row << release << QPoint(280, 25) << true
                                              << "expand off" << true;
    QTest::newRow("layer: release on the name") << collapsed << row << release << QPoint(100, 25) << false
                                                << QString() << false;
}

void TestDelegates::rowButtonAreas()
{
    QFETCH(QVariantMap, map);
    QFETCH(QRect, row);
    QFETCH(int, eventType);
    QFETCH(QPoint, pos);
    QFETCH(bool, handled);
    QFETCH(QString, signal);
    QFETCH(bool, clicked);

    QStandardItemModel model;
    model.appendRow(rowItem(map));
    const QModelIndex index = model.index(0, 0);
    // Starting from true makes the rows that expect false meaningful: the event itself has to
    // clear the role.
    model.setData(index, true, kClickedRole);  // left over from an earlier click

    ObjTreeViewDelegate delegate;
    QSignalSpy edit(&delegate, &ObjTreeViewDelegate::itemEditClicked);
    QSignalSpy expand(&delegate, &ObjTreeViewDelegate::expandStateChanged);

    // The fourth argument lists the buttons still held down, which on a release no longer include
    // the left one.
    QMouseEvent event(QEvent::Type(eventType), pos, Qt::LeftButton,
                      eventType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCOMPARE(delegate.editorEvent(&event, &model, rowOption(row), index), handled);
    QCOMPARE(model.data(index, kClickedRole).toBool(), clicked);

    QCOMPARE(edit.count(), signal == QLatin1String("edit") ? 1 : 0);
    QCOMPARE(expand.count(), signal.startsWith(QLatin1String("expand")) ? 1 : 0);
    // Argument 0 of the edit signal is the index, while argument 1 of the expand signal is the new
    // state.
    if (edit.count())
        QCOMPARE(edit.at(0).at(0).toModelIndex(), index);
    if (expand.count())
        QCOMPARE(expand.at(0).at(1).toBool(), signal == QLatin1String("expand on"));
}

// Uses two rows and clicks the second, so that a delegate reporting a fixed or wrong index would
// be caught. The model is declared before the view and therefore outlives it.
void TestDelegates::clickInAView()
{
    QStandardItemModel model;
    model.appendRow(rowItem({{QStringLiteral("bObjEdit"), true}, {QStringLiteral("lColor"), 0xFF2366FFu}},
                            QStringLiteral("T-1")));
    model.appendRow(rowItem({{QStringLiteral("bObjEdit"), true}}, QStringLiteral("T-2")));
    TreeView view;
    view.setObjectName(QStringLiteral("treeObjList"));
    view.setHeaderHidden(true);
    view.setMouseTracking(true);
    // setItemDelegate does not take ownership, so the view is passed as the parent.
    auto* delegate = new ObjTreeViewDelegate(&view);
    view.setItemDelegate(delegate);
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    // Row rectangles are read only after the window is shown, when the view has its final size.
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QSignalSpy edit(delegate, &ObjTreeViewDelegate::itemEditClicked);
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
    // view. Five pixels in from the right edge lies within the button.
    const QRect second = view.visualRect(model.index(1, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(second.right() - 5, second.center().y()));
    QCOMPARE(edit.count(), 1);
    QCOMPARE(edit.at(0).at(0).toModelIndex().row(), 1);
    coreGrab(&view, QStringLiteral("objtreeview"));
}

void TestDelegates::penColourOfTheName_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<bool>("red");
    QTest::newRow("red pen") << QVariantMap{{QStringLiteral("lColor"), qulonglong(0xFFFF0000u)}} << true;
    // An alpha of 0 must not make the pen transparent, which would leave no red pixel at all.
    QTest::newRow("alpha ignored") << QVariantMap{{QStringLiteral("lColor"), qulonglong(0x00FF0000u)}} << true;
    QTest::newRow("no colour: black") << QVariantMap{} << false;
}

void TestDelegates::penColourOfTheName()
{
    QFETCH(QVariantMap, map);
    QFETCH(bool, red);

    QStandardItemModel model;
    // Wide letters leave plenty of pixels in the pen colour.
    model.appendRow(rowItem(map, QStringLiteral("WWWWWWWW")));
    ObjTreeViewDelegate delegate;
    QImage image(300, 50, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, rowOption(QRect(0, 0, 300, 50)), model.index(0, 0));
    // Painting has to end before the pixels of the image are read.
    painter.end();
    QCOMPARE(hasColouredPixel(image), red);
}

// Renders one collapsed and one expanded row and compares only the button area, so a difference
// elsewhere in the row cannot make the test pass.
void TestDelegates::expandButtonFollowsItsState()
{
    QStandardItemModel model;
    model.appendRow(rowItem({{QStringLiteral("iLayer"), 1}, {QStringLiteral("bExpand"), false}}));
    model.appendRow(rowItem({{QStringLiteral("iLayer"), 1}, {QStringLiteral("bExpand"), true}}));
    ObjTreeViewDelegate delegate;
    const QRect row(0, 0, 300, 50);
    auto render = [&](int r) {
        QImage image(row.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, rowOption(row), model.index(r, 0));
        painter.end();
        return image.copy(delegate.layerButtonRect(row, 3));
    };
    const QImage collapsed = render(0);
    const QImage expanded = render(1);
    QVERIFY(collapsed != expanded);
    QImage blank(collapsed.size(), collapsed.format());
    blank.fill(Qt::white);
    // The check above would also hold if only the expanded button were drawn, so the collapsed one
    // is compared with an empty area.
    QVERIFY(collapsed != blank);
}

// Override cursors form a stack, where each set needs exactly one restore. The wait cursor plays
// the part of one set by other code, which the delegate must leave in place.
void TestDelegates::leavesOtherOverrideCursorsAlone()
{
    QStandardItemModel model;
    model.appendRow(rowItem({{QStringLiteral("iLayer"), 1}}));
    const QModelIndex index = model.index(0, 0);
    const QStyleOptionViewItem opt = rowOption(QRect(0, 0, 300, 50));
    ObjTreeViewDelegate delegate;

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QMouseEvent overButton(QEvent::MouseMove, QPoint(280, 25), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    delegate.editorEvent(&overButton, &model, opt, index);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    QMouseEvent away(QEvent::MouseMove, QPoint(100, 25), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    delegate.editorEvent(&away, &model, opt, index);
    // The second move away finds no hand cursor of the delegate left. Another restore at this
    // point would remove the wait cursor.
    delegate.editorEvent(&away, &model, opt, index);
    // overrideCursor returns null when the stack is empty, so this comes before the shape is read.
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // After this single restore the stack must be empty, which shows that the hover left no extra
    // cursor behind.
    QGuiApplication::restoreOverrideCursor();
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestDelegates::symbolCellColours_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("outline");
    QTest::addColumn<QColor>("inside");

    // Selection colours both the outline and the inside, while the pointer alone changes only the
    // outline.
    QTest::newRow("selected") << int(QStyle::State_Selected) << QColor(0x2A, 0xC3, 0x8A) << QColor(0x2A, 0xC3, 0x8A);
    QTest::newRow("pointer over") << int(QStyle::State_MouseOver) << QColor(0x2A, 0xC3, 0x8A) << QColor(Qt::white);
    QTest::newRow("plain") << int(QStyle::State_None) << QColor(Qt::gray) << QColor(Qt::white);
}

void TestDelegates::symbolCellColours()
{
    QFETCH(int, state);
    QFETCH(QColor, outline);
    QFETCH(QColor, inside);

    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), 0xE9, Qt::UserRole + 1);
    SymbolDelegate delegate;
    // The image and the cell rectangle below use this same size, so the outline lies on the
    // image's outermost pixels.
    QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), model.index(0, 0)), QSize(83, 100));

    QImage image(83, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem opt;
    opt.rect = QRect(0, 0, 83, 100);
    opt.state = QStyle::State(state);
    QPainter painter(&image);
    delegate.paint(&painter, opt, model.index(0, 0));
    painter.end();

    // The first two points are the middle of the left and top edges, away from the corners. The
    // third lies just inside the bottom left corner, where the fill shows.
    QCOMPARE(image.pixelColor(0, 50), outline);
    QCOMPARE(image.pixelColor(41, 0), outline);
    QCOMPARE(image.pixelColor(3, 97), inside);
}

void TestDelegates::symbolInvalidIndexPaintsNothing()
{
    SymbolDelegate delegate;
    QImage image(83, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The two images share their pixels until the painter writes to the first one, which then gets
    // its own copy. The saved one therefore stays white.
    const QImage before = image;
    QStyleOptionViewItem opt;
    opt.rect = QRect(0, 0, 83, 100);
    // With a valid index this state would fill the cell with colour, so any painting would show
    // up.
    opt.state = QStyle::State_Selected;
    QPainter painter(&image);
    delegate.paint(&painter, opt, QModelIndex());
    painter.end();
    QCOMPARE(image, before);
}

// Creates a full QApplication, which the view, the style and the cursor tests need.
QTEST_MAIN(TestDelegates)
#include "tst_delegates.moc"
