/*
 * Checks small widgets one at a time by giving them input events, sizes or state changes and
 * reading back what they then show. Tests with several cases take their rows from the function of
 * the same name ending in _data, and each row builds its widgets anew, so no widget state passes
 * between rows. One application style, set before the first test, decides the scroll bar geometry
 * the clicks are aimed at. Where a widget has to swallow an event, a counter on its parent shows
 * whether the event travelled on.
 */
#include <QtTest>

#include <QListView>
#include <QStandardItemModel>
#include <QStyleOptionSlider>

#include "app/widgets/combobox.h"
#include "app/widgets/customstyle.h"
#include "app/widgets/dockwidget.h"
#include "app/widgets/mycheckbox.h"
#include "app/widgets/scrollarea.h"
#include "app/widgets/scrollbar.h"
#include "app/widgets/tabwidget.h"
#include "app/widgets/treeview.h"

namespace {

// Counts the events of one type that reach an object.
class EventCounter : public QObject
{
public:
    // Counting starts with construction. Qt drops the filter when either object is destroyed, so a
    // counter on the stack needs no clean-up.
    EventCounter(QObject* target, QEvent::Type type)
        : m_type(type)
    {
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        // False lets the event go on to the target, so counting does not change the behaviour
        // under test.
        return false;
    }

private:
    QEvent::Type m_type;
};

// Fills the style option from the bar's public getters, because QScrollBar's own initStyleOption
// is protected, and asks the style for the part's rectangle. The point is in the bar's
// coordinates, as the QTest mouse calls expect. Range, page step, position and size all shape the
// result, so set them before calling.
QPoint subControlCentre(ScrollBar& bar, QStyle::SubControl control)
{
    QStyleOptionSlider opt;
    opt.initFrom(&bar);
    opt.orientation = bar.orientation();
    opt.minimum = bar.minimum();
    opt.maximum = bar.maximum();
    opt.sliderPosition = bar.sliderPosition();
    opt.sliderValue = bar.value();
    opt.singleStep = bar.singleStep();
    opt.pageStep = bar.pageStep();
    opt.upsideDown = bar.invertedAppearance();
    opt.subControls = QStyle::SC_All;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &opt, control, &bar).center();
}

} // namespace

class TestSmallWidgets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tabWidthRule_data();
    void tabWidthRule();
    void scrollBarMovesOnlyByHandleAndArrows_data();
    void scrollBarMovesOnlyByHandleAndArrows();
    void scrollBarIgnoresTheWheel();
    void scrollBarAnnouncesRangeChanges();
    void scrollAreaUsesOwnBarsAndIgnoresKeys();
    void treeViewSwallowsKeys();
    void checkBoxTextFollowsState_data();
    void checkBoxTextFollowsState();
    void comboBoxPopupWidth_data();
    void comboBoxPopupWidth();
    void dockWidgetAnnouncesClose();
    void customStyleSmallIcons();
};

void TestSmallWidgets::initTestCase()
{
    // A fixed style puts arrows, trough and handle in known places; a desktop style without arrow
    // buttons would leave the line clicks nothing to hit.
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void TestSmallWidgets::tabWidthRule_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QList<int>>("widths");
    // After each resize: the sheet set, or empty when the sheet must stay.
    QTest::addColumn<QStringList>("sheets");

    // The tab width is the whole-pixel quotient: 400 / 3 gives 133 and sets a sheet, 401 / 3 gives
    // 133 again and must leave the sheet alone, 402 / 3 gives 134 and sets a new one. With no tabs
    // there is nothing to divide by, and the sheet stays.
    QTest::newRow("3 tabs: 400, 401, 402")
        << 3 << QList<int>{400, 401, 402}
        << QStringList{QStringLiteral("QTabBar::tab{width:133px;}"), QString(),
                       QStringLiteral("QTabBar::tab{width:134px;}")};
    QTest::newRow("no tabs") << 0 << QList<int>{400, 500} << QStringList{QString(), QString()};
    QTest::newRow("1 tab follows every width")
        << 1 << QList<int>{300, 301}
        << QStringList{QStringLiteral("QTabBar::tab{width:300px;}"), QStringLiteral("QTabBar::tab{width:301px;}")};
}

void TestSmallWidgets::tabWidthRule()
{
    QFETCH(int, tabs);
    QFETCH(QList<int>, widths);
    QFETCH(QStringList, sheets);

    // A style sheet holding just a comment has no visual effect but serves as a marker: it is gone
    // as soon as the widget writes a sheet of its own.
    const QString untouched = QStringLiteral("/* untouched */");
    TabWidget tab;
    for (int i = 0; i < tabs; ++i)
        tab.addMyTab(new QWidget, QStringLiteral("tab %1").arg(i));
    tab.setStyleSheet(untouched);
    // Qt sends no resize event for an unchanged size, so the widget starts at half the first
    // width. With 3 tabs that is 200, or 66 a tab, and the step to 400 is a real change.
    tab.resize(widths.first() / 2, 200);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));

    for (int i = 0; i < widths.size(); ++i) {
        // The marker goes back before each resize, so a sheet set for the previous width cannot
        // pass for one set now.
        tab.setStyleSheet(untouched);
        tab.resize(widths.at(i), 200);
        // If the window did not take the width asked for, the test stops here and not at a
        // puzzling sheet.
        QCOMPARE(tab.width(), widths.at(i));
        QCOMPARE(tab.styleSheet(), sheets.at(i).isEmpty() ? untouched : sheets.at(i));
    }
}

void TestSmallWidgets::scrollBarMovesOnlyByHandleAndArrows_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("change");  // expected sign of the value change

    // The trough clicks start where the value has room to move, 0 for a page down and 80 for a
    // page up, so an unchanged value means the click was ignored and not that the bar stood at its
    // end.
    QTest::newRow("trough below the handle") << 0 << QStringLiteral("addPage") << 0;
    QTest::newRow("trough above the handle") << 80 << QStringLiteral("subPage") << 0;
    QTest::newRow("down arrow") << 0 << QStringLiteral("addLine") << 1;
    QTest::newRow("up arrow") << 80 << QStringLiteral("subLine") << -1;
    QTest::newRow("drag the handle") << 0 << QStringLiteral("drag") << 1;
}

void TestSmallWidgets::scrollBarMovesOnlyByHandleAndArrows()
{
    QFETCH(int, start);
    QFETCH(QString, gesture);
    QFETCH(int, change);

    QWidget window;
    auto* bar = new ScrollBar(&window);
    bar->setObjectName(QStringLiteral("bar"));
    bar->setOrientation(Qt::Vertical);
    bar->setGeometry(0, 0, 20, 300);
    bar->setRange(0, 100);
    // A page of 10 against a range of 100 keeps the handle short, which leaves trough to click on
    // and room for the drag of 100 pixels.
    bar->setPageStep(10);
    bar->setValue(start);
    window.resize(40, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    if (gesture == QLatin1String("drag")) {
        const QPoint handle = subControlCentre(*bar, QStyle::SC_ScrollBarSlider);
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, handle);
        // QScrollBar drags its handle only while the move event reports the left button as held,
        // so the event is built with that button in its state.
        QMouseEvent move(QEvent::MouseMove, handle + QPoint(0, 100), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, handle + QPoint(0, 100));
    } else {
        const QStyle::SubControl control = gesture == QLatin1String("addPage") ? QStyle::SC_ScrollBarAddPage
                                           : gesture == QLatin1String("subPage") ? QStyle::SC_ScrollBarSubPage
                                           : gesture == QLatin1String("addLine") ? QStyle::SC_ScrollBarAddLine
                                                                                 : QStyle::SC_ScrollBarSubLine;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, subControlCentre(*bar, control));
    }

    const int moved = bar->value() - start;
    // Just the direction is compared, because the distance covered depends on the style's trough
    // and handle lengths.
    QCOMPARE(moved > 0 ? 1 : moved < 0 ? -1 : 0, change);
    QCOMPARE(bar->sliderPosition(), bar->value());
}

void TestSmallWidgets::scrollBarIgnoresTheWheel()
{
    QWidget window;
    auto* bar = new ScrollBar(&window);
    bar->setRange(0, 100);
    bar->setValue(50);
    bar->resize(20, 200);
    EventCounter parentWheel(&window, QEvent::Wheel);

    // One notch of a common wheel: 15 degrees in eighths of a degree is 120. The value starts at
    // 50, so it could move either way.
    QWheelEvent wheel(QPointF(10, 100), QPointF(10, 100), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
    QCOMPARE(bar->value(), 50);
    // Qt offers a wheel event that a widget ignores to its parent; a count of 0 shows that the bar
    // accepted it.
    QCOMPARE(parentWheel.count, 0);
}

void TestSmallWidgets::scrollBarAnnouncesRangeChanges()
{
    ScrollBar bar;
    QSignalSpy changed(&bar, &ScrollBar::barChanged);
    // A new slider ranges from 0 to 99, so this is a real change of range.
    bar.setRange(0, 100);
    QCOMPARE(changed.count(), 1);
    bar.setValue(30);
    bar.setPageStep(20);
    // Still 1: neither a new value nor a new page step counts as a change of range.
    QCOMPARE(changed.count(), 1);
    bar.setMaximum(200);
    QCOMPARE(changed.count(), 2);
}

void TestSmallWidgets::scrollAreaUsesOwnBarsAndIgnoresKeys()
{
    ScrollArea area;
    QVERIFY(qobject_cast<ScrollBar*>(area.verticalScrollBar()));
    QVERIFY(qobject_cast<ScrollBar*>(area.horizontalScrollBar()));

    auto* content = new QWidget;
    content->setFixedSize(200, 2000);
    area.setWidget(content);
    area.resize(200, 200);
    // A hidden widget gets its resize event when it is shown, so the spy must be in place before
    // show(). The window system may add further resizes, hence at least one.
    QSignalSpy resized(&area, &ScrollArea::resizeSig);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QVERIFY(resized.count() >= 1);

    QTest::keyClick(&area, Qt::Key_PageDown);
    QTest::keyClick(&area, Qt::Key_Down);
    // Content of 2000 pixels in a view of 200 gives the bar plenty of room, so a value of 0 means
    // that the keys did nothing.
    QCOMPARE(area.verticalScrollBar()->value(), 0);
}

void TestSmallWidgets::treeViewSwallowsKeys()
{
    QWidget window;
    auto* view = new TreeView(&window);
    QStandardItemModel model;
    for (int i = 0; i < 3; ++i)
        model.appendRow(new QStandardItem(QStringLiteral("row %1").arg(i)));
    view->setModel(&model);
    view->setCurrentIndex(model.index(0, 0));
    EventCounter parentKeys(&window, QEvent::KeyPress);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::keyClick(view, Qt::Key_Down);
    // A plain tree view would move to row 1 here. The parent's count then tells a swallowed key
    // from one that was ignored and passed up.
    QCOMPARE(view->currentIndex().row(), 0);
    QCOMPARE(parentKeys.count, 0);
}

void TestSmallWidgets::checkBoxTextFollowsState_data()
{
    QTest::addColumn<Qt::CheckState>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("checked") << Qt::Checked << QStringLiteral("开");
    QTest::newRow("unchecked") << Qt::Unchecked << QStringLiteral("关");
    // A state that was given no text must empty the label and not keep the text of the state
    // before.
    QTest::newRow("state without a text") << Qt::PartiallyChecked << QString();
}

void TestSmallWidgets::checkBoxTextFollowsState()
{
    QFETCH(Qt::CheckState, state);
    QFETCH(QString, text);

    MyCheckBox box;
    box.setTristate(true);
    box.setStatusText(Qt::Unchecked, QStringLiteral("关"));
    // The text shows at once when it is set for the state the box is already in.
    QCOMPARE(box.text(), QStringLiteral("关"));
    box.setStatusText(Qt::Checked, QStringLiteral("开"));
    if (state == Qt::Unchecked)
        box.setCheckState(Qt::Checked);  // so that the state really changes
    box.setCheckState(state);
    QCOMPARE(box.text(), text);
}

void TestSmallWidgets::comboBoxPopupWidth_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("boxWidth");
    QTest::addColumn<bool>("widerThanBox");

    QTest::newRow("short items keep the box width") << QStringList{QStringLiteral("1"), QStringLiteral("2")} << 200
                                                   << false;
    QTest::newRow("long item widens")
        << QStringList{QStringLiteral("1"), QString(60, QLatin1Char('W'))} << 120 << true;
}

void TestSmallWidgets::comboBoxPopupWidth()
{
    QFETCH(QStringList, items);
    QFETCH(int, boxWidth);
    QFETCH(bool, widerThanBox);

    ComboBox box;
    QVERIFY(qobject_cast<QListView*>(box.view()));
    box.addItems(items);
    box.resize(boxWidth, 30);
    box.adjustItemWidth();
    // The expected width is the longest item's character count times the font's point size, not a
    // measured text width: 60 characters at 10 points give 600, well over the box's 120. This
    // needs a font sized in points, since pointSize() is -1 for one sized in pixels.
    if (widerThanBox)
        QCOMPARE(box.view()->width(), 60 * box.font().pointSize());
    else
        QCOMPARE(box.view()->width(), boxWidth);
}

void TestSmallWidgets::dockWidgetAnnouncesClose()
{
    DockWidget dock;
    QSignalSpy closed(&dock, &DockWidget::closed);
    dock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dock));
    dock.close();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!dock.isVisible());
}

void TestSmallWidgets::customStyleSmallIcons()
{
    CustomStyle style;
    QCOMPARE(style.pixelMetric(QStyle::PM_SmallIconSize), 24);
    // The large icon size must still be the application style's; just the small one is replaced.
    QCOMPARE(style.pixelMetric(QStyle::PM_LargeIconSize), QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize));
}

QTEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
