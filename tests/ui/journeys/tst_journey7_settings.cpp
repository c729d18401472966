#include <QtTest>
#include <QAbstractSpinBox>
#include <QPushButton>
#include <QSettings>

#include "app/services/globalcfg.h"
#include "common/uijourney_connect.h"
#include "common/uijourney_machine.h"
#include "common/uijourney_program.h"
#include "common/uijourney_steps.h"
#include "ui/main/mainframeless.h"
#include "ui/main/qwmainwindow.h"
#include "ui/settings/settingmain.h"

namespace {

// The settings dialog with one of its pages in front. The lens and laser
// pages have no button of their own in the dialog's column; the dialog opens
// them by type.
QWidget* settingsPage(mainframeless& top, SettingMain::WND_TYPE type)
{
    SettingMain* settings = JourneyProgram::openSettings(top);
    if (!settings)
        return nullptr;
    settings->openSettingWnd(type);
    QWidget* page = settings->page(type);
    return page && QTest::qWaitFor([page] { return page->isVisible(); }, 3000) ? page : nullptr;
}

QJsonObject lastFields(const JourneyMachine& machine, const char* block)
{
    const QList<QJsonObject> sets = machine.commands(QStringLiteral("set"), QLatin1String(block));
    return sets.isEmpty() ? QJsonObject() : sets.last().value(QStringLiteral("fields")).toObject();
}

} // namespace

// The lens size and a laser parameter changed on their settings pages reach
// the machine as its lens and laser blocks; the machine keeps them, and a
// program that connects to it later reads them back into its settings.
class TestJourneySettings : public QObject
{
    Q_OBJECT
private slots:
    void lensAndLaser();
};

void TestJourneySettings::lensAndLaser()
{
    QTemporaryDir machineFolder;
    const QStringList options{QStringLiteral("--pty"), QStringLiteral("--state"), machineFolder.filePath("state.json")};
    {
        JourneyMachine machine;
        QVERIFY(machine.start(options));
        JourneyProgram program;
        program.start([&](mainframeless& top) {
            QVERIFY(JourneyConnect::byUsb(top, machine));
            const int lensSetsBefore = machine.commands("set", "PARAM_LENS").size();
            const int laserSetsBefore = machine.commands("set", "PARAM_LASER").size();

            QWidget* lens = settingsPage(top, SettingMain::WND_LENS);
            QVERIFY(lens);
            auto* lensSize = lens->findChild<QAbstractSpinBox*>("dspinLensSize");
            QVERIFY(lensSize && lensSize->isVisible());
            UserSteps::typeInto(lensSize, QStringLiteral("80"));
            QTRY_COMPARE(machine.commands("set", "PARAM_LENS").size(), lensSetsBefore + 1);
            QCOMPARE(lastFields(machine, "PARAM_LENS").value("size").toInt(), 80);
            QCOMPARE(GlobalCfg::getInstance()->m_nDevWidth, 80);

            QWidget* laser = settingsPage(top, SettingMain::WND_LASER);
            QVERIFY(laser);
            auto* minFreq = laser->findChild<QAbstractSpinBox*>("spinIPGMinFreq");
            QVERIFY(minFreq && minFreq->isVisible());
            UserSteps::typeInto(minFreq, QStringLiteral("20"));
            QTRY_COMPARE(machine.commands("set", "PARAM_LASER").size(), laserSetsBefore + 1);
            QCOMPARE(lastFields(machine, "PARAM_LASER").value("minFreq").toDouble(), 20000.0);
            JourneyProgram::closeSettings(top.mainWindow()->findChild<SettingMain*>("SettingMain"));
        });
        if (QTest::currentTestFailed())
            return;
    } // the machine keeps its blocks in its state file

    // Another computer, a fresh program, the same machine: the first device
    // read brings the changed lens and laser into its settings.
    JourneyMachine machine;
    QVERIFY(machine.start(options));
    JourneyProgram program;
    program.start([&](mainframeless& top) {
        QVERIFY(JourneyConnect::byUsb(top, machine));
        QSettings ini(program.filePath("config.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value("LENSTYPE1_LENS/iLensSize").toInt(), 80);
        QCOMPARE(ini.value("LASER/iIPGMinFreq").toInt(), 20);
        QCOMPARE(GlobalCfg::getInstance()->m_nDevWidth, 80);
    });
}

QTEST_MAIN(TestJourneySettings)
#include "tst_journey7_settings.moc"
