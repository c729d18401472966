#include <QtTest>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

#include "app/services/globalcfg.h"
#include "common/uijourney_connect.h"
#include "common/uijourney_machine.h"
#include "common/uijourney_program.h"
#include "document/facade/editobjectview.h"
#include "link/serialcontrol.h"
#include "ui/main/devwnd.h"
#include "ui/main/mainframeless.h"
#include "ui/main/qwmainwindow.h"

// Scanning the network for the machine, connecting it from the scan dialog,
// and what the first device read leaves behind: the machine's lens in the
// settings and the work area, its model on the device panel, the marking
// controls ready.
class TestJourneyConnect : public QObject
{
    Q_OBJECT
private slots:
    void scanAndConnect();
};

void TestJourneyConnect::scanAndConnect()
{
    // A machine whose blocks differ from the program's defaults: a 150 mm
    // lens, X mirrored only, and a model the panel knows.
    QTemporaryDir machineFolder;
    const QString state = machineFolder.filePath("state.json");
    {
        QFile file(state);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"lens": "0096000100", "model": "K5 MINI PRO"})");
    }
    JourneyMachine machine;
    QVERIFY(machine.start({QStringLiteral("--state"), state}));

    JourneyProgram program;
    program.start([&](mainframeless& top) {
        QWMainWindow* window = top.mainWindow();
        auto* mark = window->findChild<QPushButton*>("btnMark");
        QVERIFY(!mark->isEnabled());

        QVERIFY(JourneyConnect::byNetwork(top, machine));
        auto* panel = top.findChild<devWnd*>("devWnd");
        QCOMPARE(panel->findChild<QLabel*>("labelDev")->text(), QStringLiteral("K5 mini Pro"));
        QCOMPARE(panel->findChild<QPushButton*>("connectBtn")->text(), QStringLiteral("Disconnect"));
        QCOMPARE(window->editObject()->getSerialControl()->getStatus(), 1);
        QTRY_VERIFY(mark->isEnabled());

        // The first read put the machine's lens into the settings and the
        // work area.
        QSettings ini(program.filePath("config.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value("LENSTYPE1_LENS/iLensSize").toInt(), 150);
        QCOMPARE(ini.value("LENSTYPE1_LENS/bMirrorX").toInt(), 1);
        QCOMPARE(ini.value("LENSTYPE1_LENS/bMirrorY").toInt(), 0);
        QCOMPARE(ini.value("LENSTYPE1_LENS/bXYSwap").toInt(), 0);
        QCOMPARE(ini.value("MAIN/connectType").toInt(), 3);
        QCOMPARE(GlobalCfg::getInstance()->m_nDevWidth, 150);

        // And the machine heard from the program over TCP.
        const QList<QJsonObject> log = machine.commandLog();
        QVERIFY(!log.isEmpty());
        for (const QJsonObject& entry : log)
            QCOMPARE(entry.value("transport").toString(), QStringLiteral("tcp"));

        QVERIFY(JourneyConnect::disconnect(top));
        QVERIFY(!mark->isEnabled());
    });
}

QTEST_MAIN(TestJourneyConnect)
#include "tst_journey2_connect.moc"
