#include <QtTest>
#include <QAction>
#include <QPushButton>
#include <QSettings>

#include "app/services/globalcfg.h"
#include "common/uijourney_program.h"
#include "common/uijourney_steps.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "link/serialcontrol.h"
#include "ui/main/mainframeless.h"
#include "ui/main/qwmainwindow.h"

// The very first start of a freshly installed program: nothing but the
// language packs in its folder, an English system, no machine anywhere.
class TestJourneyFirstStart : public QObject
{
    Q_OBJECT
private slots:
    void firstStart();
};

void TestJourneyFirstStart::firstStart()
{
    JourneyProgram program;
    QVERIFY(program.isValid());
    QVERIFY(!QFile::exists(program.filePath("config.ini")));

    QStringList boxes;
    bool ran = false;
    const int exitCode = program.start([&](mainframeless& top) {
        ran = true;
        QWMainWindow* window = top.mainWindow();

        // The defaults are in the settings file before anything is changed.
        {
            QSettings ini(program.filePath("config.ini"), QSettings::IniFormat);
            QCOMPARE(ini.value("SYS/lang").toString(), QStringLiteral("EN_US"));
            QCOMPARE(ini.value("SYS/langChanged").toInt(), 1);
            QCOMPARE(ini.value("LENS/iLensType").toInt(), 1);
            QCOMPARE(ini.value("LENSTYPE1_LENS/iLensSize").toInt(), 100);
            QCOMPARE(ini.value("MAIN/connectType").toInt(), 2);
        }
        // An untitled document on a 100 mm field.
        QCOMPARE(window->curFile(), program.filePath("jobs/&.bwf"));
        QCOMPARE(top.getTitleText(), QStringLiteral("&"));
        QCOMPARE(window->document()->getObjList(1).size(), 0);
        QCOMPARE(GlobalCfg::getInstance()->m_nDevWidth, 100);

        // The window speaks English.
        QCOMPARE(window->findChild<QAction*>("actText")->text(), QStringLiteral("Text"));
        auto* mark = window->findChild<QPushButton*>("btnMark");
        QVERIFY(mark);
        QCOMPARE(mark->text(), QStringLiteral("Start marking"));

        // No machine: the link is down and the marking controls wait for it.
        SerialControl* link = window->editObject()->getSerialControl();
        QVERIFY(link->getStatus() != 1);
        QVERIFY(mark->isVisible());
        QVERIFY(!mark->isEnabled());
        QVERIFY(!window->findChild<QPushButton*>("btnPreview")->isEnabled());

        // Editing works without one.
        {
            UserSteps steps;
            steps.typeAndConfirm(QStringLiteral("first"));
            QVERIFY(UserSteps::trigger(window, "actText"));
            QTRY_VERIFY(steps.allDone());
        }
        QCOMPARE(window->document()->getObjList(1).size(), 1);
        QVERIFY(window->isDocChanged());

        // Quitting asks about the unsaved text; "No" leaves nothing behind.
        UserSteps steps;
        steps.answerBox(QMessageBox::No);
        QVERIFY(top.close());
        boxes += steps.boxTexts;
    });
    QVERIFY(ran);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(exitCode, 0);
    QCOMPARE(boxes, QStringList{QStringLiteral("Save the current document?")});
    // The log of the session is where the program keeps it.
    QCOMPARE(QDir(program.filePath("log")).entryList({QStringLiteral("*_log_*.txt")}).size(), 1);
}

QTEST_MAIN(TestJourneyFirstStart)
#include "tst_journey1_firststart.moc"
