/*
 * Drives the settings dialog through a real main window and checks which page is visible, which
 * button is checked and when a page gets built. Tests open it by the main window's slot, then
 * switch pages by clicking buttons or by calling openSettingWnd with a type. The dialog remembers
 * its current page and keeps the pages it has built, so each test starts with a new main window.
 */
#include <QtTest>
#include <QPushButton>

#include "common/uimain_fixture.h"
#include "ui/main/qwmainwindow.h"
#include "ui/settings/settingmain.h"

// The settings dialog inside the whole program: built hidden by the main
// window, opened by the settings button, pages built once on first use.
class TestSettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    void init() { f = std::make_unique<MainWindowFixture>(); }
    void cleanup() { f.reset(); }

    void firstOpening();
    void pagesBuiltOnce();
    void closeAndReopen_data();
    void closeAndReopen();
    void everyTypeOpens();
    void typeOutsideRange();

private:
    SettingMain* dialog() const { return f->child<SettingMain>("SettingMain"); }
    void openFromMainWindow()
    {
        // The slot is called directly instead of clicking the button. Showing a window takes a
        // while to reach the screen, so clicks and key presses have to wait until it is exposed.
        f->window->on_toolBtnSetting_clicked();
        QVERIFY(QTest::qWaitForWindowExposed(dialog()));
    }
    QPushButton* button(const char* name) const { return dialog()->findChild<QPushButton*>(QLatin1String(name)); }
    std::unique_ptr<MainWindowFixture> f;
};

void TestSettingsDialog::firstOpening()
{
    QVERIFY(dialog());
    QVERIFY(!dialog()->isVisible());
    // The common page exists before the first opening.
    QVERIFY(dialog()->page(SettingMain::WND_COMMON));
    // page() only looks a page up: it gives null for one that has not been opened yet and does not
    // build it.
    QVERIFY(!dialog()->page(SettingMain::WND_ABOUT));
    openFromMainWindow();
    QVERIFY(dialog()->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog()->windowModality(), Qt::WindowModal);
    QVERIFY(button("btnCommon")->isChecked());
    QVERIFY(dialog()->page(SettingMain::WND_COMMON)->isVisible());
    QStringList shown;
    // Being checkable sets the page buttons apart from the close and logo buttons, which are
    // visible too. The names are sorted because findChildren returns them in object order, not by
    // name.
    for (QPushButton* b : dialog()->findChildren<QPushButton*>())
        if (b->isVisible() && b->isCheckable())
            shown << b->objectName();
    shown.sort();
    QCOMPARE(shown, (QStringList{"btnAbout", "btnCommon"}));
    QVERIFY(button("btnWndClose")->isVisible());
    QVERIFY(button("btnLogo")->isVisible());
}

void TestSettingsDialog::pagesBuiltOnce()
{
    openFromMainWindow();
    QTest::mouseClick(button("btnAbout"), Qt::LeftButton);
    QWidget* about = dialog()->page(SettingMain::WND_ABOUT);
    QVERIFY(about);
    QCOMPARE(about->objectName(), QStringLiteral("SettingAboutWnd"));
    QVERIFY(about->isVisible());
    QVERIFY(button("btnAbout")->isChecked());
    QVERIFY(!button("btnCommon")->isChecked());
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(button("btnCommon"), Qt::LeftButton);
        QVERIFY(!about->isVisible());
        QVERIFY(dialog()->page(SettingMain::WND_COMMON)->isVisible());
        QTest::mouseClick(button("btnAbout"), Qt::LeftButton);
        QVERIFY(about->isVisible());
    }
    QCOMPARE(dialog()->page(SettingMain::WND_ABOUT), about);
    int pages = 0;
    // The pointer comparison above would miss a second page that was built and then forgotten, so
    // the container's children are counted as well. Layouts are children too but no widgets, hence
    // the filter; common and about make 2.
    const QObjectList children = dialog()->findChild<QWidget*>("widgetSetting")->children();
    for (QObject* o : children)
        pages += o->isWidgetType() ? 1 : 0;
    QCOMPARE(pages, 2);
}

void TestSettingsDialog::closeAndReopen_data()
{
    QTest::addColumn<QString>("closer");   // "button", or the widget that has the focus for Escape
    QTest::addColumn<bool>("aboutPage");   // the about page current when closing, else the common page
    QTest::newRow("close button") << "button" << true;
    QTest::newRow("Escape") << "SettingMain" << true;
    QTest::newRow("Escape in a field") << "dspinKeyArrow" << false;
}

// The close button and Escape hide the dialog; reopened, it shows the page
// that was current.
void TestSettingsDialog::closeAndReopen()
{
    QFETCH(QString, closer);
    QFETCH(bool, aboutPage);
    openFromMainWindow();
    if (aboutPage)
        QTest::mouseClick(button("btnAbout"), Qt::LeftButton);
    if (closer == QLatin1String("button")) {
        QTest::mouseClick(button("btnWndClose"), Qt::LeftButton);
    } else {
        // The focus matters: a spin box sees Escape before the dialog does and must let it
        // through, so the key goes once to the dialog and once to a field.
        QWidget* target = closer == dialog()->objectName() ? dialog() : dialog()->findChild<QWidget*>(closer);
        QVERIFY(target);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
    }
    QVERIFY(!dialog()->isVisible());
    const SettingMain::WND_TYPE current = aboutPage ? SettingMain::WND_ABOUT : SettingMain::WND_COMMON;
    const SettingMain::WND_TYPE other = aboutPage ? SettingMain::WND_COMMON : SettingMain::WND_ABOUT;
    openFromMainWindow();
    QCOMPARE(dialog()->currentType(), current);
    QVERIFY(dialog()->page(current)->isVisible());
    // In the field case the about page was never opened, so there may be no other page to look at.
    if (dialog()->page(other))
        QVERIFY(!dialog()->page(other)->isVisible());
}

void TestSettingsDialog::everyTypeOpens()
{
    openFromMainWindow();
    // Indexed by the page type, so the names must stand in the order of WND_TYPE, with one for
    // each type below WND_COUNT; at() asserts beyond the end of the list.
    const QStringList names = {"SettingCommonWnd", "SettingAboutWnd",      "SettingLaserForm", "SettingLaserWnd",
                               "SettingLensWnd",   "SettingLensHParamWnd", "SettingMotorWnd",  "SettingMotor2Wnd",
                               "SettingFocusDepthWnd", "SettingCaliWnd"};
    for (int type = 0; type < SettingMain::WND_COUNT; ++type) {
        QVERIFY(dialog()->openSettingWnd(SettingMain::WND_TYPE(type)));
        QWidget* page = dialog()->page(SettingMain::WND_TYPE(type));
        QVERIFY(page);
        QCOMPARE(page->objectName(), names.at(type));
        QVERIFY(page->isVisible());
        // Pages pile up as the outer loop goes on, so each round checks that the earlier ones are
        // hidden; those not built yet are null and skipped.
        for (int other = 0; other < SettingMain::WND_COUNT; ++other)
            if (other != type && dialog()->page(SettingMain::WND_TYPE(other)))
                QVERIFY(!dialog()->page(SettingMain::WND_TYPE(other))->isVisible());
    }
    // Opening a hidden page keeps the offered buttons as they were.
    QVERIFY(!button("btnLens")->isVisible());
    QVERIFY(!button("btnFocusDepth")->isVisible());
}

void TestSettingsDialog::typeOutsideRange()
{
    openFromMainWindow();
    // 12 lies beyond the last page type. The call still reports success, hides the current page
    // and records 12 as the current type, with no page to show; opening a valid type afterwards
    // must bring the dialog back.
    QVERIFY(dialog()->openSettingWnd(SettingMain::WND_TYPE(12)));
    QVERIFY(!dialog()->page(SettingMain::WND_COMMON)->isVisible());
    QCOMPARE(int(dialog()->currentType()), 12);
    QVERIFY(dialog()->openSettingWnd(SettingMain::WND_COMMON));
    QVERIFY(dialog()->page(SettingMain::WND_COMMON)->isVisible());
}

QTEST_MAIN(TestSettingsDialog)
#include "tst_settings1_dialog.moc"
