/*
 * Runs the whole program three times on one JourneyProgram and changes its language through the
 * settings page, checking the visible texts, the question boxes, the exit code and config.ini.
 * Hooks stand in for the restart and the file dialog, so a restart request is counted and quits
 * the event loop. UserSteps answers the boxes, and its answers must be queued before the action
 * that opens them. Each later start depends on the language the one before it stored.
 */
#include <QtTest>
#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>

#include "common/uijourney_program.h"
#include "common/uijourney_steps.h"
#include "document/model/document.h"
#include "ui/main/mainframeless.h"
#include "ui/main/qwmainwindow.h"
#include "ui/settings/settingcommonwnd.h"
#include "ui/settings/settingmain.h"

namespace {

// Reads the ini file by path, apart from the program's own settings objects. A missing key gives
// an empty string.
QString setting(const JourneyProgram& program, const char* key)
{
    return QSettings(program.filePath("config.ini"), QSettings::IniFormat).value(QLatin1String(key)).toString();
}

// Opens the settings and moves the language box one entry up or down with
// the arrow keys, as a user picks the neighbouring language.
bool pickLanguage(mainframeless& top, Qt::Key arrow, const QString& code)
{
    SettingMain* settings = JourneyProgram::openSettings(top);
    if (!settings)
        return false;
    auto* page = settings->findChild<SettingCommonWnd*>();
    auto* box = settings->findChild<QComboBox*>("cmbLang");
    if (!page || !box || !box->isVisible())
        return false;
    const int target = page->languageCodes().indexOf(code);
    // indexOf gives -1 for an unlisted code, and Up on row 0 also works out to 0 - 1 = -1, so the
    // first test keeps those two from matching. From row 0, Down passes only if the code is at
    // index 1.
    if (target < 0 || target != box->currentIndex() + (arrow == Qt::Key_Down ? 1 : -1))
        return false;
    box->setFocus();
    // A key press also emits activated(), which a call to setCurrentIndex() would not.
    QTest::keyClick(box, arrow);
    return true;
}

} // namespace

// English to Chinese and back from the common settings page. Each change asks
// for a restart; the changed document is offered for saving before the
// program goes, and the next start speaks the chosen language.
class TestJourneyLanguage : public QObject
{
    Q_OBJECT
private slots:
    void switchAndBack();
};

void TestJourneyLanguage::switchAndBack()
{
    JourneyProgram program;
    int restarts = 0;
    SettingCommonWnd::setRestartHook([&restarts] {
        ++restarts;
        qApp->quit();
    });
    const QString saved = program.filePath("jobs/before-restart.bwf");
    QWMainWindow::setFileDialogHook([&](QWMainWindow::FileDialogKind, const QString&) { return saved; });

    QStringList boxes;
    int exitCode = program.start([&](mainframeless& top) {
        QWMainWindow* window = top.mainWindow();
        QCOMPARE(window->findChild<QAction*>("actText")->text(), QStringLiteral("Text"));
        {
            UserSteps steps;
            steps.typeAndConfirm(QStringLiteral("unsaved"));
            QVERIFY(UserSteps::trigger(window, "actText"));
            QTRY_VERIFY(steps.allDone());
        }
        // The second Yes below needs a changed document; without one the save question does not
        // come, as the next start shows.
        QVERIFY(window->isDocChanged());
        UserSteps steps;
        steps.answerBox(QMessageBox::Yes).answerBox(QMessageBox::Yes);
        QVERIFY(pickLanguage(top, Qt::Key_Down, QStringLiteral("ZH_CN")));
        QTRY_VERIFY(steps.allDone());
        boxes += steps.boxTexts;
        QTRY_COMPARE(restarts, 1);
    });
    // A failed check inside the lambda returns from the lambda only, so the test has to stop here
    // itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(exitCode, 0);
    QCOMPARE(boxes, (QStringList{QStringLiteral("The change takes effect after a restart. Restart now?"),
                                 QStringLiteral("Save the current document?")}));
    QCOMPARE(setting(program, "SYS/lang"), QStringLiteral("ZH_CN"));
    QVERIFY(QFile::exists(saved));

    boxes.clear();
    exitCode = program.start([&](mainframeless& top) {
        QWMainWindow* window = top.mainWindow();
        QCOMPARE(window->findChild<QAction*>("actText")->text(), QStringLiteral("文本"));
        QCOMPARE(window->findChild<QPushButton*>("btnMark")->text(), QStringLiteral("开始标刻"));
        // Nothing changed: only the restart question.
        UserSteps steps;
        steps.answerBox(QMessageBox::Yes);
        QVERIFY(pickLanguage(top, Qt::Key_Up, QStringLiteral("EN_US")));
        QTRY_VERIFY(steps.allDone());
        boxes += steps.boxTexts;
        // The count runs on from the first start, so 2 means one more request.
        QTRY_COMPARE(restarts, 2);
    });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(exitCode, 0);
    // The question is still in Chinese because the new language applies only from the next start.
    QCOMPARE(boxes, QStringList{QStringLiteral("需重启软件才生效,是否立即重启?")});
    QCOMPARE(setting(program, "SYS/lang"), QStringLiteral("EN_US"));

    exitCode = program.start([&](mainframeless& top) {
        QCOMPARE(top.mainWindow()->findChild<QAction*>("actText")->text(), QStringLiteral("Text"));
    });
    SettingCommonWnd::setRestartHook({});
    QWMainWindow::setFileDialogHook({});
    QCOMPARE(exitCode, 0);
}

QTEST_MAIN(TestJourneyLanguage)
#include "tst_journey8_language.moc"
