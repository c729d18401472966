#include <QtTest>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "common/jobs_burncompare.h"
#include "common/uijourney_connect.h"
#include "common/uijourney_machine.h"
#include "common/uijourney_program.h"
#include "common/uijourney_steps.h"
#include "common/uimain_boxanswers.h"
#include "document/model/document.h"
#include "objects/cobjbase.h"
#include "objects/objkeys.h"
#include "ui/main/mainframeless.h"
#include "ui/main/qwmainwindow.h"
#include "ui/settings/settingmain.h"

namespace {

// Records the machine has taken of the running job ("records N/M").
int recordsDone(JourneyMachine& machine)
{
    const QString status = machine.status();
    const int at = status.indexOf(QLatin1String("records "));
    return at < 0 ? -1 : status.mid(at + 8).section(QLatin1Char('/'), 0, 0).toInt();
}

// Each object's property map (its own address left out), top first.
QList<QVariantMap> properties(QWMainWindow* window)
{
    QList<QVariantMap> list;
    for (CObjBase* obj : window->document()->getObjList(1)) {
        QVariantMap map = obj->getProperty();
        map.remove(QLatin1String(ObjKey::ObjectSelfPtr));
        list.append(map);
    }
    return list;
}

} // namespace

// The network link is cut while a job runs: the program says so, the job
// stops, the document stays as it was; connected again, the same job is
// marked to the end.
class TestJourneyLinkCut : public QObject
{
    Q_OBJECT
private slots:
    void cutMidJob();
};

void TestJourneyLinkCut::cutMidJob()
{
    JourneyMachine machine;
    // In real time, so that the job is still running when the link goes.
    QVERIFY(machine.start({QStringLiteral("--time-scale"), QStringLiteral("1")}));
    JourneyProgram program;
    program.start([&](mainframeless& top) {
        QWMainWindow* window = top.mainWindow();
        QVERIFY(JourneyConnect::byNetwork(top, machine));

        // A rectangle hatched densely enough to take a while.
        {
            UserSteps steps;
            steps.pickMenuEntry("actRect");
            QVERIFY(UserSteps::trigger(window, "actShape"));
            QTRY_VERIFY(steps.allDone());
        }
        QVERIFY(UserSteps::trigger(window, "actFill"));
        window->findChild<QCheckBox*>("chkEnableFill")->click();
        const QList<QVariantMap> before = properties(window);

        auto* mark = window->findChild<QPushButton*>("btnMark");
        auto* progress = window->findChild<QProgressBar*>("progressBar");
        QTRY_VERIFY(mark->isEnabled());
        QTest::mouseClick(mark, Qt::LeftButton);
        QCOMPARE(mark->text(), QStringLiteral("Stop marking"));
        QTRY_VERIFY_WITH_TIMEOUT(recordsDone(machine) > 0, 10000);

        BoxAnswers boxes(QMessageBox::Ok | QMessageBox::Yes);
        machine.console(QStringLiteral("disconnect"));
        QTRY_VERIFY_WITH_TIMEOUT(mark->text() == QStringLiteral("Start marking"), 10000);
        QVERIFY(progress->value() < 100);
        // Said on the page, with the reason.
        const QString said = window->findChild<QLabel*>("lblTime")->text();
        QVERIFY2(said.startsWith(QStringLiteral("Marking not finished: ")) && said.size() > 30, qPrintable(said));
        QCOMPARE(properties(window), before);
        // The device panel hears of the loss a moment after the page does.
        QTRY_VERIFY(!JourneyConnect::isConnected(top));
        // The job is over: the settings open again.
        SettingMain* settings = JourneyProgram::openSettings(top);
        QVERIFY(settings);
        JourneyProgram::closeSettings(settings);

        // Connected again (the link may have found the machine by itself
        // meanwhile), the same job runs to its end, fast now.
        machine.console(QStringLiteral("time-scale 0"));
        machine.console(QStringLiteral("clear-burn"));
        if (!JourneyConnect::isConnected(top))
            QVERIFY(JourneyConnect::byNetwork(top, machine));
        QTRY_VERIFY(mark->isEnabled());
        QTest::mouseClick(mark, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(progress->value(), 100, 20000);
        QTRY_COMPARE(mark->text(), QStringLiteral("Start marking"));
        QVERIFY(BurnCompare::markedCount(machine.burn()) > 10000);
        QCOMPARE(properties(window), before);
        QVERIFY(boxes.texts.isEmpty());
    });
}

QTEST_MAIN(TestJourneyLinkCut)
#include "tst_journey6_linkcut.moc"
