#include <QtTest>
#include <QDialogButtonBox>
#include <QAction>
#include <QDockWidget>
#include <QPushButton>
#include <QUndoStack>

#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "common/uimain_fixture.h"
#include "common/uimain_loopbackscanner.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/canvas/mygraphicsview.h"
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
    void newObjectInSight_data();
    void newObjectInSight();
};

namespace {

void addScreenRows()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280 x 800") << QSize(1280, 800);
    QTest::newRow("1600 x 1000") << QSize(1600, 1000);
}

// The window at the size of a user's screen. Its first show in a process
// maximizes it, to the whole offscreen screen here.
void showAt(MainWindowFixture& f, const QSize& size)
{
    f.top->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.top.get()));
    f.top->setWindowState(Qt::WindowNoState);
    f.top->resize(size);
    f.top->initShow();
    QTRY_COMPARE(f.top->size(), size);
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
    showAt(f, size);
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

void TestMainWindowScreens::newObjectInSight_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("atCentre"); // the field centre stays in sight
    // A rectangle opens its page in the properties dock beside the canvas,
    // which then covers the field centre.
    QTest::newRow("rectangle, 1280 x 800") << QSize(1280, 800) << "actRect" << false;
    QTest::newRow("rectangle, 1600 x 1000") << QSize(1600, 1000) << "actRect" << false;
    // A circle has no page: nothing covers the centre, and there it stays.
    QTest::newRow("circle, 1600 x 1000") << QSize(1600, 1000) << "actCircle" << true;
}

// A new object lies wholly in the canvas area in sight, not under a dock; an
// undo takes it away and a redo brings it back to the same place.
void TestMainWindowScreens::newObjectInSight()
{
    QFETCH(QSize, size);
    QFETCH(QString, action);
    QFETCH(bool, atCentre);
    MainWindowFixture f;
    showAt(f, size);

    f.top->findChild<QAction*>(action)->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(f.doc()->getObjList(0).size(), 1);
    QCOMPARE(f.window->undoStack()->count(), 1);
    float x = 0, y = 0, w = 0, h = 0;
    f.facade()->getObjectsPosSize(x, y, w, h);
    if (atCentre)
        QVERIFY(qAbs(x) < 0.01f && qAbs(y) < 0.01f);

    // Device mm to the canvas's scene: 0..1000 over the 100 mm field, Y down.
    MyGraphicsView* view = f.doc()->getView();
    const auto onScreen = [&](float cx, float cy) {
        const QRectF scene(QPointF((cx - w / 2 + 50) * 10, (50 - cy - h / 2) * 10), QSizeF(w * 10, h * 10));
        const QRect local = view->mapFromScene(scene).boundingRect();
        return QRect(view->viewport()->mapTo(f.top.get(), local.topLeft()), local.size());
    };
    const QRect canvas(view->viewport()->mapTo(f.top.get(), QPoint(0, 0)), view->viewport()->size());
    const QRect box = onScreen(x, y);
    QVERIFY2(canvas.contains(box), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5,%6 %7x%8")
                                                  .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                                                  .arg(canvas.x()).arg(canvas.y()).arg(canvas.width())
                                                  .arg(canvas.height())));
    for (const char* name : {"objEditDock", "devDock", "objListDock"}) {
        QDockWidget* dock = f.dock(name);
        if (dock->isVisible())
            QVERIFY2(!QRect(dock->mapTo(f.top.get(), QPoint(0, 0)), dock->size()).intersects(box), name);
    }
    if (!atCentre)
        QVERIFY(f.dock("objEditDock")->isVisible());

    f.window->undoStack()->undo();
    QVERIFY(f.doc()->getObjList(0).isEmpty());
    f.window->undoStack()->redo();
    QCOMPARE(f.doc()->getObjList(0).size(), 1);
    f.facade()->selectAll();
    float x2 = 0, y2 = 0;
    f.facade()->getObjectsPosSize(x2, y2, w, h);
    QCOMPARE(x2, x);
    QCOMPARE(y2, y);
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
