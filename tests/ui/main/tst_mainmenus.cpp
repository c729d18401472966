/*
 * Checks the main window's menus and tool bars as they are built, where the pop-up menus appear,
 * and whether the main bar fits its width. Two helpers turn a bar or a menu into a list of
 * strings, so that content and order are compared in one step with the lists written in the tests.
 * The fitting test also takes the main window out of its top window to give it a free size, and
 * has to hand it back before the fixture ends.
 */
#include <QtTest>
#include <QMenu>
#include <QProxyStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QWidgetAction>

#include "app/startup.h"
#include "app/widgets/customstyle.h"
#include "common/core_gui.h"
#include "common/testpaths.h"
#include "common/uimain_fixture.h"
#include "ui/main/positionwnd.h"
#include "ui/main/qwmainwindow.h"

namespace {

// The bar's entries in order: action object names, "-" for a separator and
// the object name of a widget the bar holds ("" for an unnamed one).
QStringList barEntries(QToolBar* bar)
{
    QStringList entries;
    for (QAction* act : bar->actions()) {
        // Separators are sorted out first, because a bar has a widget for them too and they would
        // otherwise be listed by its name.
        if (act->isSeparator())
            entries << QStringLiteral("-");
        else if (auto* widgetAction = qobject_cast<QWidgetAction*>(act))
            entries << widgetAction->defaultWidget()->objectName();
        else if (QWidget* widget = bar->widgetForAction(act); widget && !qobject_cast<QToolButton*>(widget))
            entries << widget->objectName();
        else
            entries << act->objectName();
    }
    return entries;
}

// Uses the visible texts, where barEntries uses object names, so the lists compared with this hold
// the untranslated source texts.
QStringList menuEntries(QMenu* menu)
{
    QStringList entries;
    for (QAction* act : menu->actions())
        entries << (act->isSeparator() ? QStringLiteral("-") : act->text());
    return entries;
}

// The main window on its own at the size it has inside a 1280 x 800 top
// window (the 45-pixel strip above it); the offscreen screen is smaller, so
// the top window itself cannot be shown that large.
void showAlone(MainWindowFixture& f)
{
    f.top->show();
    f.window->initShow();
    // Without a parent the window is no longer owned by the top window, so the caller must set the
    // parent again. The change of parent also hides it, hence the show below.
    f.window->setParent(nullptr);
    f.window->resize(1280, 755);
    f.window->show();
    // A failure here returns from this helper alone; the calling test carries on and has to look
    // at the window itself.
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    QCoreApplication::processEvents();
}

} // namespace

class TestMainMenus : public QObject
{
    Q_OBJECT
private slots:
    void menus_data();
    void menus();
    void fileMenu();
    void toolBars();
    void menuPlacement_data();
    void menuPlacement();
    void mainBarFits_data();
    void mainBarFits();
};

// An empty title stands for a menu without one; of these menus only the alignment menu has a
// title.
void TestMainMenus::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("bigIcons"); // 24-pixel icons of its own style
    QTest::newRow("align") << "menuAlign" << "对齐"
                           << QStringList{"左对齐", "右对齐", "顶部对齐", "底部对齐", "垂直居中", "水平居中",
                                          "中心对齐", "-", "水平分布", "垂直分布"}
                           << true;
    QTest::newRow("shape") << "menuShape" << "" << QStringList{"直线", "矩形", "圆", "五边形", "六边形"} << true;
    QTest::newRow("rotate") << "menuRotate" << "" << QStringList{"左旋", "右旋"} << false;
    QTest::newRow("mirror") << "menuMirror" << "" << QStringList{"水平反转", "垂直反转"} << false;
    QTest::newRow("bar code") << "menuBarcode" << "" << QStringList{"二维码", "条形码"} << false;
    QTest::newRow("file") << "menuFile" << "" << QStringList{"新建", "打开", "-", "保存", "另存"} << false;
    QTest::newRow("stacking") << "menuZValue" << ""
                              << QStringList{"置为顶层", "下一层", "上一层", "置为底层"} << false;
    QTest::newRow("array") << "menuArray" << "" << QStringList{"环形阵列", "方形阵列", "材料测试阵列"} << false;
}

void TestMainMenus::menus()
{
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, entries);
    QFETCH(bool, bigIcons);
    MainWindowFixture f;
    // Looked up by object name, so renaming a menu in the program breaks its row here.
    auto* m = f.window->findChild<QMenu*>(menu);
    QVERIFY(m);
    QCOMPARE(m->parent(), f.window);
    QCOMPARE(m->title(), title);
    QCOMPARE(menuEntries(m), entries);
    // The commands belong to the window and not to the menu that shows them. Separators are left
    // out of that check.
    for (QAction* act : m->actions()) {
        QVERIFY(!act->isCheckable());
        if (!act->isSeparator())
            QCOMPARE(act->parent(), f.window);
    }
    // Each styled menu has a style of its own.
    auto* style = qobject_cast<CustomStyle*>(m->style());
    QCOMPARE(style != nullptr, bigIcons);
    if (style) {
        // A widget does not take ownership of the style it is given. With the menu as its parent
        // the style is deleted along with the menu.
        QCOMPARE(style->parent(), m);
        QCOMPARE(m->style()->pixelMetric(QStyle::PM_SmallIconSize), 24);
    }
}

void TestMainMenus::fileMenu()
{
    MainWindowFixture f;
    QMenu* menu = f.window->getMenuFile();
    QCOMPARE(menu->objectName(), QStringLiteral("menuFile"));
    // The platform's first binding for each command. value(0) gives an empty sequence where the
    // platform has none, and the third entry is the separator, which has no shortcut.
    const QList<QKeySequence> keys = {QKeySequence::keyBindings(QKeySequence::New).value(0),
                                      QKeySequence::keyBindings(QKeySequence::Open).value(0), QKeySequence(),
                                      QKeySequence::keyBindings(QKeySequence::Save).value(0),
                                      QKeySequence::keyBindings(QKeySequence::SaveAs).value(0)};
    // Compared first, so that the index used in the loop is valid for both lists.
    QCOMPARE(menu->actions().size(), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        QCOMPARE(menu->actions().at(i)->shortcut(), keys.at(i));
        QVERIFY(menu->actions().at(i)->icon().isNull());
    }
    // The top window's open button pops it up.
    auto* open = f.child<QToolButton>("toolBtnOpen");
    QCOMPARE(open->menu(), menu);
}

void TestMainMenus::toolBars()
{
    MainWindowFixture f;
    auto* mainBar = f.child<QToolBar>("mainToolBar");
    // PositionWnd is an embedded panel among the actions. In the left bar the empty string marks a
    // widget without an object name.
    QCOMPARE(barEntries(mainBar),
             (QStringList{"actStackUndo", "actStackRedo", "-", "actDelete", "actCopy", "-", "actFill", "actOffset",
                          "actArray", "-", "actAlign", "actZValue", "actCombine", "actGroup", "actUnGroup",
                          "actCenter", "actRotate", "actMirror", "actLocation", "-", "PositionWnd", "-", "actCamera",
                          "actSave", "actCloseALL", "actViewMode", "actCascade", "actTile", "actQuit"}));
    auto* leftBar = f.child<QToolBar>("leftToolBar");
    QCOMPARE(barEntries(leftBar),
             (QStringList{"actImage", "actShape", "actText", "actDraw", "actVector", "actCode", "act3D", "actInsert",
                          "-", "actSelect", "actDrag", "-", "actZoom", "actTranslate", "actZoomIn", "actZoomOut",
                          "actViewAll", "actViewSelect", "actViewWorkspace", "-", "", "actObjList"}));
    auto* title = f.child<QToolBar>("titleToolBar");
    QCOMPARE(barEntries(title), (QStringList{"actSetting", "actDoc_New"}));
    // Asks whether the bar would show if the window did. The window has not been shown at this
    // point, so plain isVisible would be false for each bar.
    QVERIFY(!title->isVisibleTo(f.window));
    for (QToolBar* bar : {mainBar, leftBar, title})
        QVERIFY(!bar->isMovable());

    QCOMPARE(mainBar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(leftBar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    const QStringList iconOnly = {"actZoom", "actTranslate", "actZoomIn", "actZoomOut",
                                  "actViewAll", "actViewSelect", "actViewWorkspace"};
    for (QAction* act : leftBar->actions()) {
        auto* button = qobject_cast<QToolButton*>(leftBar->widgetForAction(act));
        // Separators and embedded widgets have no tool button and so no button style to compare.
        if (!button)
            continue;
        QCOMPARE(button->toolButtonStyle() == Qt::ToolButtonIconOnly, iconOnly.contains(act->objectName()));
    }
    // The object list's own toggle, checked while the dock shows.
    QAction* toggle = f.window->findChild<QAction*>("actObjList");
    QCOMPARE(toggle->text(), QStringLiteral("对象列表"));
    // The toggle follows the dock's visibility, so it is read after the top window has been shown.
    f.top->show();
    QVERIFY(toggle->isChecked());
}

// A menu opened from the left bar goes to the right of its button, one from the main bar below it.
void TestMainMenus::menuPlacement_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("menu");
    QTest::newRow("shape, right of its button") << "actShape" << "leftToolBar" << "menuShape";
    QTest::newRow("bar code, right of its button") << "actCode" << "leftToolBar" << "menuBarcode";
    QTest::newRow("align, below its button") << "actAlign" << "mainToolBar" << "menuAlign";
    QTest::newRow("stacking, below its button") << "actZValue" << "mainToolBar" << "menuZValue";
}

void TestMainMenus::menuPlacement()
{
    QFETCH(QString, action);
    QFETCH(QString, bar);
    QFETCH(QString, menu);
    MainWindowFixture f;
    f.top->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.top.get()));
    QAction* act = f.window->findChild<QAction*>(action);
    act->setEnabled(true); // the main bar's actions wait for a selection
    QWidget* button = f.child<QToolBar>(bar.toLatin1().constData())->widgetForAction(act);
    QVERIFY(button && button->isVisible());
    // There is a gap of 10 pixels either way. For a button 60 wide the left bar's menu starts 70
    // pixels to the right of the button's left edge, level with its top.
    const QPoint expected = bar == "leftToolBar" ? button->mapToGlobal(QPoint(button->width() + 10, 0))
                                                 : button->mapToGlobal(QPoint(0, button->height() + 10));

    QWidget* shown = nullptr;
    QPoint at;
    QTimer poll;
    // The menu runs its own event loop inside trigger, so this timer is the way to reach it. The
    // position is noted before the menu is closed.
    connect(&poll, &QTimer::timeout, [&]() {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            shown = popup;
            at = popup->pos();
            popup->close();
        }
    });
    // Started before the trigger, which returns once the menu is gone; started afterwards, the
    // poll would come too late to close it.
    poll.start(10);
    act->trigger(); // runs the menu until the poll closes it
    poll.stop();
    QVERIFY(shown);
    QCOMPARE(shown->objectName(), menu);
    QCOMPARE(at, expected);
}

// With English texts at 1280 x 800 every visible command of the main bar and
// the position panel sit on the bar itself, none behind its overflow button;
// where there is room the captions show under the icons.
void TestMainMenus::mainBarFits_data()
{
    QTest::addColumn<QString>("language"); // "" for the source texts
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("captions");
    // At 1280 the buttons are expected to show icons alone in both languages; at 2400 there is
    // room for the captions as well.
    QTest::newRow("English, 1280") << "EN_US" << 1280 << false;
    QTest::newRow("Chinese, 1280") << "" << 1280 << false;
    QTest::newRow("English, wide") << "EN_US" << 2400 << true;
}

void TestMainMenus::mainBarFits()
{
    QFETCH(QString, language);
    QFETCH(int, width);
    QFETCH(bool, captions);
    // The style sheet affects the size of the buttons, so it is set before the window is built and
    // measured.
    coreInstallStyleSheet();
    // Declared outside the block below so that it outlives the window, and installed before the
    // window is built so that its texts are created in that language.
    QTranslator translator;
    if (!language.isEmpty()) {
        QVERIFY(Startup::loadTranslation(translator, QString::fromUtf8(BEAMDESK_APP_DIR), language));
        qApp->installTranslator(&translator);
    }
    {
        MainWindowFixture f;
        showAlone(f);
        f.window->resize(width, 755);
        QCoreApplication::processEvents();
        if (width == 1280)
            coreGrab(f.window, QStringLiteral("mainwindow-1280-") + (language.isEmpty() ? "zh" : language));
        auto* bar = f.window->findChild<QToolBar*>("mainToolBar");
        for (QAction* act : bar->actions()) {
            if (!act->isVisible() || act->isSeparator())
                continue;
            // Commands that do not fit are hidden behind the overflow button, so a visible widget
            // whose geometry lies inside the bar is one that fitted.
            QWidget* widget = bar->widgetForAction(act);
            const QString name = widget && widget->objectName().size() ? widget->objectName() : act->objectName();
            QVERIFY2(widget && widget->isVisible(), qPrintable(name));
            QVERIFY2(bar->rect().contains(widget->geometry()), qPrintable(name));
            if (auto* button = qobject_cast<QToolButton*>(widget)) {
                QCOMPARE(button->toolButtonStyle(),
                         captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
                // With icons alone the tool tip is what names a command, so it must match the
                // action's and not be empty.
                QCOMPARE(button->toolTip(), act->toolTip());
                QVERIFY(!button->toolTip().isEmpty());
            }
        }
        QWidget* panel = f.window->positionWnd();
        QVERIFY(panel->isVisible());
        QVERIFY(bar->rect().contains(panel->geometry()));
        // Not squeezed below what its boxes need.
        QVERIFY(panel->width() >= panel->minimumSizeHint().width());

        // Narrow again: the captions give way once more.
        f.window->resize(1280, 755);
        // The bar lays itself out again in response to the resize, so pending events are handled
        // before it is checked.
        QCoreApplication::processEvents();
        QVERIFY(f.window->positionWnd()->isVisible());
        // Hands the window back to the top window that showAlone took it from, before the fixture
        // is destroyed.
        f.window->setParent(f.top.get());
    }
    // The translator and the style sheet apply to the whole application and would otherwise carry
    // over into the next row. Where no translator was installed, removing it does nothing.
    qApp->removeTranslator(&translator);
    qApp->setStyleSheet(QString());
}

QTEST_MAIN(TestMainMenus)
#include "tst_mainmenus.moc"
