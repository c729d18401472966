#include <QtTest>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QPushButton>

#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "common/uimain_fixture.h"
#include "common/uimain_loopbackscanner.h"
#include "document/editobjectview.h"
#include "tools/machine-sim/machinesim.h"
#include "ui/main/devwnd.h"
#include "ui/main/qwmainwindow.h"
#include "ui/mark/markpagewnd.h"

// The main window at the sizes users have, 1280 x 800 and 1600 x 1000: how
// the docks beside the canvas take their room.
class TestMainWindowScreens : public QObject
{
    Q_OBJECT
private slots:
    void panelKeepsWidthOverConnects_data();
    void panelKeepsWidthOverConnects();
};

namespace {

void addScreenRows()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280 x 800") << QSize(1280, 800);
    QTest::newRow("1600 x 1000") << QSize(1600, 1000);
}

// Clicks the first button of every message box the program opens.
class BoxCloser : public QObject
{
public:
    BoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [] {
            auto* box = qobject_cast<MessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible())
                box->findChild<QDialogButtonBox*>()->buttons().first()->click();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

} // namespace

void TestMainWindowScreens::panelKeepsWidthOverConnects_data()
{
    addScreenRows();
}

// The device panel widens itself so that the marking page below it fits; it
// measures what the page's content needs, so connecting and disconnecting
// again and again leaves the panel, and the canvas beside it, as they were.
void TestMainWindowScreens::panelKeepsWidthOverConnects()
{
    QFETCH(QSize, size);
    MainWindowFixture f;
    f.top->resize(size);
    f.top->show();
    f.top->initShow();
    QCOMPARE(f.top->size(), size);
    useLoopbackScanner(f.facade(), [] { return QStringList{QStringLiteral("/nonexistent/tty0")}; });
    auto* panel = f.child<devWnd>("devWnd");
    auto* connectBtn = panel->findChild<QPushButton*>(QStringLiteral("connectBtn"));
    {
        // The panel hears of the connection from its first click on: a USB
        // scan that finds nothing.
        BoxCloser boxes;
        f.store()->setParam(QLatin1String(SettingKeys::SysEnableScanWiFi), 0.0);
        QTest::mouseClick(connectBtn, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isScanning(), 3000);
    }
    MachineSim sim;
    QString why;
    QVERIFY2(sim.start(MachineSim::testOptions(), &why), qPrintable(why));
    f.store()->setParam(QLatin1String(LinkKeys::kTcpPort), double(sim.tcpPort()));
    f.askBlocksOnConnect();
    // Past the start-up's own widening, 500 ms after the first show.
    QTest::qWait(700);

    QDockWidget* dock = f.dock("devDock");
    auto* page = f.child<MarkPageWnd>("MarkPageWnd");
    const int panelWidth = panel->width();
    const int dockLeft = dock->geometry().left();
    const int pageMinimum = page->minimumWidth();
    for (int i = 0; i < 5; ++i) {
        f.facade()->setConnectType(3);
        f.facade()->setCurDev(sim.name(), QStringLiteral("127.0.0.1"));
        QTRY_COMPARE_WITH_TIMEOUT(panel->status(), 1, 8000);
        QTest::qWait(700);
        QCOMPARE(panel->width(), panelWidth);
        QTest::mouseClick(connectBtn, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(panel->status(), 0, 3000);
        QTest::qWait(700);
        QCOMPARE(panel->width(), panelWidth);
        QCOMPARE(dock->geometry().left(), dockLeft);
        QCOMPARE(page->minimumWidth(), pageMinimum);
    }
}

// The offscreen screen is 800 x 600 device pixels; at a scale of 0.5 it is
// 1600 x 1200 logical pixels, room for both window sizes.
int main(int argc, char** argv)
{
    qputenv("QT_SCALE_FACTOR", "0.5");
    qputenv("QT_SCALE_FACTOR_ROUNDING_POLICY", "PassThrough");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMainWindowScreens test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindowscreens.moc"
