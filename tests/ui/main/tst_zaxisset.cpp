/*
 * Tests the Z axis dialog of the real main window against a simulated machine reached over local
 * TCP. ZFixture shows the window, finds the dialog and, in connect(), starts the simulator and
 * waits until the link is ready. A test then sets the pulses per mm, opens the dialog through the
 * window, clicks its buttons and reads the simulator's command log or Z position. The focus tests
 * also put a StartingMarkPage in place of the marking page by swapping an application property
 * that holds the page's address.
 */
#include <QtTest>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "app/appcontext.h"
#include "app/services/appproperties.h"
#include "app/services/globalcfg.h"
#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "app/widgets/messagebox.h"
#include "common/uimain_fixture.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "tools/machine-sim/machinesim.h"
#include "ui/main/commonzaxisset.h"
#include "ui/main/qwmainwindow.h"
#include "ui/mark/markpagewnd.h"

namespace {

// A marking page whose start button starts the job through the facade, as
// the real page does once its checks pass.
class StartingMarkPage : public MarkPageWnd
{
    Q_OBJECT
public:
    // With starts false a click is only counted and no job begins, which plays the refused case.
    explicit StartingMarkPage(EditObjectView* facade, bool starts = true)
        : MarkPageWnd(facade, nullptr), m_facade(facade), m_starts(starts) {}
    int clicks = 0;
public slots:
    void updateShow() override {}
    // One slot both starts and stops: the facade is asked whether a job is running, so a click
    // during a job ends it.
    void on_btnMark_clicked() override
    {
        ++clicks;
        if (!m_starts)
            return;
        if (m_facade->isJobRunning())
            m_facade->stopMark();
        else
            m_facade->startMark(1);
    }

private:
    // Not owned. The tests declare the page after the ZFixture, so the page is destroyed before
    // the facade.
    EditObjectView* m_facade;
    bool m_starts;
};

struct ZFixture {
    ZFixture()
    {
        f.top->show();
        f.top->initShow();
        dialog = f.child<CommonZAxisSet>("CommonZAxisSet");
    }
    // Gives false if the simulator can't start or the link is not ready within 8 seconds. Settings
    // made before this call may be overwritten by the first device read.
    bool connect()
    {
        QString why;
        // Port 0 means the simulator is not running yet; a later call keeps the one already
        // started.
        if (sim.tcpPort() == 0 && !sim.start(MachineSim::testOptions(), &why)) {
            qWarning() << why;
            return false;
        }
        // The port is known only after the start, and it has to be stored before setCurDev() picks
        // the device.
        f.store()->setParam(QLatin1String(LinkKeys::kTcpPort), double(sim.tcpPort()));
        // Created before the device is chosen, so no status signal is missed. The wait below looks
        // at the latest signal only, so an earlier 1 followed by another status does not count as
        // ready.
        QSignalSpy ready(f.window, &QWMainWindow::connectStatusChangedUI);
        f.askBlocksOnConnect();
        f.facade()->setConnectType(3);
        f.facade()->setCurDev(sim.name(), QStringLiteral("127.0.0.1"));
        // Ready once the first device read is done (it writes the Z motor's
        // pulses per mm; the tests set their own after it).
        return QTest::qWaitFor([&ready] { return !ready.isEmpty() && ready.last().at(0).value<char>() == 1; }, 8000);
    }
    // Finds a dialog child by object name and type. Both have to match, or the result is null.
    template <class T>
    T* w(const char* name) const
    {
        return dialog->findChild<T*>(QLatin1String(name));
    }
    // Gives (speed, pulses) for each Z move in the simulator's log, in log order. Tests clear the
    // log first so that only their own click is counted.
    QList<QPair<int, int>> zMoves() const
    {
        QList<QPair<int, int>> moves;
        for (const QJsonObject& e : sim.commandsNamed(QStringLiteral("CONTROL_Z_MOVE"))) {
            const QJsonObject fields = e.value("fields").toObject();
            moves.append({fields.value("speed").toInt(), fields.value("pulses").toInt()});
        }
        return moves;
    }

    MainWindowFixture f;
    // Declared after the window fixture, so the simulator is destroyed first.
    MachineSim sim;
    CommonZAxisSet* dialog = nullptr;
};

} // namespace

class TestZAxisSet : public QObject
{
    Q_OBJECT
private slots:
    void originButtons();
    void followsTheLink();
    void moves_data();
    void moves();
    void returnToZero_data();
    void returnToZero();
    void returnToZeroNeedsAFreshRead();
    void focusTestRefused();
    void focusTestAsksBeforeReplacingWork();
    void focusTestRunsAndRestores();
};

void TestZAxisSet::originButtons()
{
    ZFixture z;
    z.f.window->popupCommonZAxisSet(false);
    QVERIFY(z.dialog->isVisible());
    QVERIFY(!z.w<QWidget>("btnStartZSave")->isVisible());
    QVERIFY(!z.w<QWidget>("toolBtnAdjustFocus")->isVisible());
    // Hidden first, so that the second call really shows the dialog again with the other argument.
    z.dialog->hide();
    z.f.window->popupCommonZAxisSet(true);
    QVERIFY(z.w<QWidget>("btnStartZSave")->isVisible());
    QVERIFY(z.w<QWidget>("toolBtnAdjustFocus")->isVisible());
    QVERIFY(!z.w<QWidget>("chkMotorTray")->isVisible());
}

void TestZAxisSet::followsTheLink()
{
    ZFixture z;
    z.f.window->popupCommonZAxisSet(true);
    QVERIFY(z.w<QLabel>("labelConnect")->isVisible());
    // The dialog can be opened without a machine, but its controls stay disabled and the label is
    // shown instead.
    QVERIFY(!z.w<QWidget>("toolBtnFoucsUp")->isEnabled());
    QVERIFY(!z.w<QWidget>("btnStartZSave")->isEnabled());
    // Connecting while the dialog is open enables it, without showing it again.
    QVERIFY(z.connect());
    QTRY_VERIFY_WITH_TIMEOUT(z.w<QWidget>("toolBtnFoucsUp")->isEnabled(), 2000);
    QVERIFY(!z.w<QLabel>("labelConnect")->isVisible());
    // Stays disabled even when connected: this box only displays the position.
    QVERIFY(!z.w<QWidget>("dspinCurZ")->isEnabled());
    // The read-out follows the machine's Z.
    z.f.store()->setParam(QStringLiteral("MOTOR/motor2PulseMM"), 2000.0);
    // The simulator counts in pulses: 5000 at 2000 per mm has to read 2.5 mm.
    z.sim.executor().tracer().setZ(5000);
    QTRY_COMPARE_WITH_TIMEOUT(z.w<QDoubleSpinBox>("dspinCurZ")->value(), 2.5, 3000);
    z.f.facade()->disConnectCurDev();
    QTRY_VERIFY_WITH_TIMEOUT(!z.w<QWidget>("toolBtnFoucsUp")->isEnabled(), 2000);
    QVERIFY(z.w<QLabel>("labelConnect")->isVisible());
}

void TestZAxisSet::moves_data()
{
    // Expected pulses are distance times perMm, negated for down, with the fraction cut off. So
    // 0.01 mm at 333 per mm is 3.33 and becomes 3, and -1.5 mm down at 2000 per mm is -(-3000), or
    // 3000 up.
    QTest::addColumn<double>("perMm");
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("pulses");
    QTest::newRow("up 20 mm") << 2000.0 << 20.0 << true << 40000;
    QTest::newRow("down 20 mm") << 2000.0 << 20.0 << false << -40000;
    QTest::newRow("3.33 pulses cut to 3") << 333.0 << 0.01 << true << 3;
    QTest::newRow("a distance of 0 still moves 0") << 2000.0 << 0.0 << true << 0;
    QTest::newRow("negative distance reverses") << 2000.0 << -1.5 << false << 3000;
}

void TestZAxisSet::moves()
{
    QFETCH(double, perMm);
    QFETCH(double, distance);
    QFETCH(bool, up);
    QFETCH(int, pulses);
    ZFixture z;
    QVERIFY(z.connect());
    z.f.store()->setParam(QStringLiteral("MOTOR/motor2PulseMM"), perMm);
    z.f.window->popupCommonZAxisSet(false);
    z.w<QDoubleSpinBox>("dspinMoveStep")->setValue(distance);
    // The test leaves the speed alone, so this default is also what the command must carry below.
    QCOMPARE(z.w<QDoubleSpinBox>("dspinMoveSpeed")->value(), 20000.0);
    z.sim.clearCommandLog();
    QTest::mouseClick(z.w<QToolButton>(up ? "toolBtnFoucsUp" : "toolBtnFoucsDown"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(z.zMoves().size(), 1, 3000);
    QCOMPARE(z.zMoves().first(), qMakePair(20000, pulses));
}

void TestZAxisSet::returnToZero_data()
{
    // The way back is a relative move: from 2500 pulses it takes -2500. An empty list means that
    // no command may be sent at all.
    QTest::addColumn<int>("machineZ");
    QTest::addColumn<QList<int>>("moves");
    QTest::newRow("1.25 mm back by -2500 pulses") << 2500 << QList<int>{-2500};
    QTest::newRow("at zero nothing is sent") << 0 << QList<int>{};
}

void TestZAxisSet::returnToZero()
{
    QFETCH(int, machineZ);
    QFETCH(QList<int>, moves);
    ZFixture z;
    QVERIFY(z.connect());
    z.f.store()->setParam(QStringLiteral("MOTOR/motor2PulseMM"), 2000.0);
    z.f.window->popupCommonZAxisSet(true);
    z.sim.executor().tracer().setZ(machineZ);
    z.sim.clearCommandLog();
    QTest::mouseClick(z.w<QToolButton>("toolBtnMoveReset"), Qt::LeftButton);
    // A fixed wait, because the row at zero expects nothing and there is no event to poll for. It
    // also gives the move time to finish before the position is read.
    QTest::qWait(1200);
    QList<int> sent;
    for (const auto& m : z.zMoves())
        sent << m.second;
    QCOMPARE(sent, moves);
    QCOMPARE(z.sim.executor().tracer().zPulses(), 0);
}

void TestZAxisSet::returnToZeroNeedsAFreshRead()
{
    ZFixture z;
    QVERIFY(z.connect());
    z.f.store()->setParam(QStringLiteral("MOTOR/motor2PulseMM"), 2000.0);
    z.f.window->popupCommonZAxisSet(true);
    // Hidden so that the next popup is a fresh opening, which must not rely on a position kept
    // from before.
    z.dialog->hide();
    // A position read long ago; the machine stops answering before a new one.
    GlobalCfg::getInstance()->setMotorCurZAxis(7.0);
    // From here on the simulator gives no answers; -1 below turns them on again.
    z.sim.faults().silentAfter = 0;
    z.sim.clearCommandLog();
    z.f.window->popupCommonZAxisSet(true);
    QTest::mouseClick(z.w<QToolButton>("toolBtnMoveReset"), Qt::LeftButton);
    // At 2000 pulses per mm the old 7.0 mm would give a move of -14000. The click must send
    // nothing while the machine is silent, and the wait after it answers again catches a move that
    // was only held back.
    QTest::qWait(900);
    z.sim.faults().silentAfter = -1;
    QTest::qWait(300);
    QVERIFY(z.zMoves().isEmpty());
}

void TestZAxisSet::focusTestRefused()
{
    // A marking page that starts nothing (the machine refused the job): the
    // button must say so.
    ZFixture z;
    QVERIFY(z.connect());
    StartingMarkPage page(z.f.facade(), false);
    // Kept so that the real page can be put back. The property holds the page as an integer
    // address.
    const QVariant realPage = qApp->property(AppProperty::MarkPageWndPtr);
    qApp->setProperty(AppProperty::MarkPageWndPtr, qlonglong(quintptr(&page)));
    // A mode other than the 1 a focus test runs with, so the check for 4 below shows that the
    // user's value was put back.
    z.f.store()->setParam(QStringLiteral("MARK/markMode"), 4.0);
    z.f.window->popupCommonZAxisSet(true);
    QTest::mouseClick(z.w<QToolButton>("toolBtnAdjustFocus"), Qt::LeftButton);
    // Put back before the checks: a failing one returns at once, and the property would be left
    // with the address of a destroyed local page.
    qApp->setProperty(AppProperty::MarkPageWndPtr, realPage);
    QCOMPARE(page.clicks, 1);
    // The button keeps its start caption, since no job was seen to run.
    QCOMPARE(z.w<QToolButton>("toolBtnAdjustFocus")->text(), QString("调焦"));
    // No job seen running within the start time: the test ends by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!z.dialog->isFocusTestRunning(), 5000);
    QCOMPARE(z.f.store()->readParam("MARK/markMode").toInt(), 4);
    // The document holds the test pattern, under no name of the user's.
    QCOMPARE(z.f.doc()->getObjList(1).size(), 1);
    QVERIFY(z.f.window->isUntitled());
}

void TestZAxisSet::focusTestAsksBeforeReplacingWork()
{
    ZFixture z;
    QVERIFY(z.connect());
    z.f.facade()->setLensSize(100);
    z.f.facade()->createText(QStringLiteral("unsaved"));
    QTRY_VERIFY_WITH_TIMEOUT(z.f.window->isDocChanged(), 2000);
    z.f.window->popupCommonZAxisSet(true);
    QString asked;
    // Queued before the click because the message box is modal and mouseClick() does not return
    // until it closes. The lambda runs in the box's own event loop, reads the question and presses
    // Cancel.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MessageBox*>(QApplication::activeModalWidget()), 3000);
        auto* box = qobject_cast<MessageBox*>(QApplication::activeModalWidget());
        asked = box->findChild<QLabel*>("lblText")->text();
        box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    QTest::mouseClick(z.w<QToolButton>("toolBtnAdjustFocus"), Qt::LeftButton);
    // Stays empty if no box appeared, so this also proves that the question was asked.
    QCOMPARE(asked, QString("是否保存当前文件？"));
    // Cancelled: the user's work is still there.
    QCOMPARE(z.f.doc()->getObjList(1).size(), 1);
    QVERIFY(z.f.window->isDocChanged());
    QCOMPARE(z.w<QToolButton>("toolBtnAdjustFocus")->text(), QString("调焦"));
}

void TestZAxisSet::focusTestRunsAndRestores()
{
    ZFixture z;
    QVERIFY(z.connect());
    // Slow enough that the job still runs when it is stopped.
    z.sim.setTimeScale(0.05);
    StartingMarkPage page(z.f.facade());
    const QVariant realPage = qApp->property(AppProperty::MarkPageWndPtr);
    qApp->setProperty(AppProperty::MarkPageWndPtr, qlonglong(quintptr(&page)));
    // The user's mode is 0. It has to read 1 while the test runs and 0 again once it is stopped.
    z.f.store()->setParam(QStringLiteral("MARK/markMode"), 0.0);
    z.f.window->popupCommonZAxisSet(true);
    auto* button = z.w<QToolButton>("toolBtnAdjustFocus");
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(page.clicks, 1);
    // The caption changes only after the job is seen running, so it is polled.
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QString("停止"), 3000);
    QCOMPARE(z.f.store()->readParam("MARK/markMode").toInt(), 1);
    // Hidden and shown again, the dialog still offers to stop.
    z.dialog->hide();
    z.f.window->popupCommonZAxisSet(true);
    QCOMPARE(button->text(), QString("停止"));
    // Waits until the machine has received the start, so that the second click stops a job that is
    // really under way.
    QTRY_VERIFY_WITH_TIMEOUT(!z.sim.commandsNamed("CONTROL_START_MARK").isEmpty(), 5000);
    QTest::mouseClick(button, Qt::LeftButton);
    // Caption and mode are checked without waiting: both must be back as soon as the click
    // returns. The stop command has to travel to the simulator and is polled.
    QCOMPARE(button->text(), QString("调焦"));
    QCOMPARE(z.f.store()->readParam("MARK/markMode").toInt(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!z.sim.commandsNamed("CONTROL_STOP_MARK").isEmpty(), 3000);
    qApp->setProperty(AppProperty::MarkPageWndPtr, realPage);
}

QTEST_MAIN(TestZAxisSet)
#include "tst_zaxisset.moc"
