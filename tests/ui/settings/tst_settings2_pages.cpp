// The machine settings pages of the laser test, the axes, the marking
// parameters, the field calibration's stored points and the measuring
// dialogs, driven by object name against the simulated machine: the keys
// they store and the blocks the machine receives.
#include <QtTest>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QComboBox>

#include "app/services/globalcfg.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "common/core_gui.h"
#include "common/document_facadefixture.h"
#include "jobs/params/paramblocks.h"
#include "jobs/pens/penfiles.h"
#include "ui/settings/customdeepmarkset.h"
#include "ui/settings/motortest2dialog.h"
#include "ui/settings/motortestdialog.h"
#include "ui/settings/motortestzdialog.h"
#include "ui/settings/settingcaliwnd.h"
#include "ui/settings/settinglaserwnd.h"
#include "ui/settings/settinglenshparamwnd.h"
#include "ui/settings/settingmotor2wnd.h"
#include "ui/settings/settingmotorwnd.h"
#include "ui/mark/markpagewnd.h"

namespace {

// Stands in for the marking page: starts what the settings pages ask for
// in the stored mark mode.
class MarkPageStandIn : public MarkPageWnd
{
    Q_OBJECT
public:
    // View and store are borrowed and have to outlive this object, which the tests get by
    // declaring the fixture first.
    MarkPageStandIn(EditObjectView* v, ParamManage* p) : MarkPageWnd(v, nullptr), view(v), store(p) {}
    EditObjectView* view;
    ParamManage* store;
    // Counts the refresh requests, so a test can tell that the page was kept up to date while the
    // mode changed.
    int updates = 0;
    QList<int> modes;
public slots:
    void updateShow() override { ++updates; }
    void on_btnMark_clicked() override
    {
        // Read at the click and not earlier: the caller stores a temporary mode just before it
        // asks for the mark, and that is the one to use.
        const int mode = store->readParam(QLatin1String(SettingKeys::MarkMode)).toInt();
        // Noted before the start, so the list shows what was asked for whether or not the marking
        // runs.
        modes.append(mode);
        view->startMark(mode);
    }
};

// A FacadeFixture with a simulated machine connected to it. The constructor cannot fail a test
// itself, so it leaves the outcome in `started`, to be verified first by tests that need the link.
// From then on stored keys are read through `params` and received commands through the machine's
// log.
struct SimFixture : FacadeFixture
{
    SimFixture()
    {
        // The connection is tried only when the machine is up.
        started = sim.start(MachineSim::testOptions()) && connectTo(sim);
        // The first reads after connecting are done: answered, nothing queued.
        SerialControl* link = view->getSerialControl();
        // Waits up to 3 s for both conditions: nothing still awaiting an answer, and the hardware
        // info marked as read. Clearing the log earlier would let late start-up commands slip into
        // a test's counts.
        started = started && QTest::qWaitFor([link] {
            return link->getCurWaitSendData() == 0
                   && link->readParamDataMap(SerialControl::PARAM_HW_INFO).value("bReadFlag").toBool();
        }, 3000);
        sim.clearCommandLog();
    }
    // Fields of the newest command of that name, empty when none came.
    QJsonObject last(const QString& name)
    {
        (void)QTest::qWaitFor([&] { return !sim.commandsNamed(name).isEmpty(); }, 3000);
        // The wait above ends as soon as one command of that name exists, even an older one. For a
        // value expected to change, poll newest() with QTRY_COMPARE instead.
        const QList<QJsonObject> all = sim.commandsNamed(name);
        return all.isEmpty() ? QJsonObject() : all.last().value("fields").toObject();
    }
    // Fields of the newest command of that name so far.
    QJsonObject newest(const QString& name) const
    {
        // Does not wait, which makes it fit for QTRY macros that evaluate it again and again;
        // before the first command the empty object gives 0 for numeric fields.
        const QList<QJsonObject> all = sim.commandsNamed(name);
        return all.isEmpty() ? QJsonObject() : all.last().value("fields").toObject();
    }
    // The number at this moment. To show that nothing more is sent, a test has to let some time
    // pass before it asks.
    int count(const QString& name) const { return sim.commandsNamed(name).size(); }
    // The flag lives in a process-wide singleton and would otherwise carry over into the tests
    // that follow.
    ~SimFixture() { GlobalCfg::getInstance()->m_bDevSupportMarkParam = false; }
    // The advanced parameters page's machine: laser kind 1, the pens as the
    // default pen file gives them; keepsMarkParams, the machine keeps mark
    // parameters of its own (until the fixture goes).
    void markParamRig(bool keepsMarkParams)
    {
        params.setParam(QLatin1String(SettingKeys::LaserType), 1);
        // Call the rig before the page under test is built, so that the page finds the flag, the
        // laser kind and the pens in place.
        GlobalCfg::getInstance()->m_bDevSupportMarkParam = keepsMarkParams;
        for (int pen = 0; pen < 8; ++pen)
            view->setPenParam(pen, PenFiles::defaults());
    }
    // Numbers and switches alike come back as double: a stored true reads as 1, and so does an
    // integer 1.
    double key(const QString& k) const { return params.readParam(k).toDouble(); }

    // Being a member, the machine is destroyed before the base fixture with its view and link.
    MachineSim sim;
    bool started = false;
};

// Finds a widget by its object name and type. When either does not match, the result is null and
// the name goes to the test log, so a renamed widget can be recognised there.
template <class T>
T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QLatin1String(name));
    if (!c)
        qWarning("no child %s", name);
    return c;
}

// Stands for a user's entry. setValue alone does not emit editingFinished, the signal that ends an
// edit, so it is emitted by hand. The box still applies its own range and decimals to the value.
void typeInto(QDoubleSpinBox* box, double value)
{
    box->setFocus();
    box->setValue(value);
    emit box->editingFinished();
}

// Runs action on the program's message box once it shows (a window-modal
// dialog under it does not count).
void onMessageBox(const std::function<void(QWidget*)>& action)
{
    // Arm this before the click that opens the box. The timer also fires inside a modal box's own
    // event loop, so it can act while the click has not yet returned. It keeps polling until a box
    // appears, and what the action refers to must live that long.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, action]() {
        auto* box = qobject_cast<MessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the action runs, so that an event loop entered by the action cannot
        // trigger it a second time.
        poll->stop();
        poll->deleteLater();
        action(box);
    });
    poll->start(10);
}

// Joins all labels without separators, so callers look for a part of the text or for any text at
// all, not for an exact match.
QString boxText(QWidget* box)
{
    QString text;
    for (QLabel* l : box->findChildren<QLabel*>())
        text += l->text();
    return text;
}

} // namespace

// Each test has a fixture of its own, operates a page or dialog through its widgets, and then
// looks at two ends: the stored keys and the commands in the machine's log. Arrivals are polled
// with a time limit, while the absence of a command is checked after a fixed wait.
class TestSettings2Pages : public QObject
{
    Q_OBJECT
private slots:
    void laserTestOnAndOff();
    void laserOffWhenLinkLost();
    void laserFrequencyBounded();
    void powerCorrection_data();
    void powerCorrection();
    void extensionAxisKinds();
    void extensionAxisEditsSendBlock();
    void pulseMeasurement();
    void lineMeasurementFactor_data();
    void lineMeasurementFactor();
    void lineTestRestoresMarkMode();
    void zAxisPage();
    void zDistanceMeasurement();
    void markParamsSaved();
    void markParamsUnwritableFile();
    void markParamsRefused();
    void caliPointsSavedAndLoaded();
    void caliJogsMoveTheBeam();
    void deepMarkZReadOut();
};

void TestSettings2Pages::laserTestOnAndOff()
{
    SimFixture f;
    QVERIFY(f.started);
    SettingLaserWnd page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Power is sent in tenths of a percent and frequency in Hz: 35 becomes 350, and 30 kHz becomes
    // 30000.
    typeInto(child<QDoubleSpinBox>(page, "spinLaserPower"), 35);
    typeInto(child<QDoubleSpinBox>(page, "spinLaserFreq"), 30);
    typeInto(child<QDoubleSpinBox>(page, "spinTestTime"), 0);
    QTest::mouseClick(child<QPushButton>(page, "btnOpenLaser"), Qt::LeftButton);
    const QJsonObject on = f.last("CONTROL_LASER_ON");
    QCOMPARE(on.value("freqHz").toInt(), 30000);
    QCOMPARE(on.value("powerTenths").toInt(), 350);
    QCOMPARE(on.value("timeMs").toInt(), -1); // no limit
    // With no time limit the laser stays on until something switches it off, so no off command may
    // have come yet.
    QCOMPARE(f.count("CONTROL_LASER_OFF"), 0);
    // Leaving the page switches the continuous emission off.
    page.hide();
    QTRY_COMPARE(f.count("CONTROL_LASER_OFF"), 1);
    // Nothing owed any more: showing and hiding again sends nothing.
    page.show();
    page.hide();
    // Absence cannot be polled for, so a second off command gets 300 ms to turn up before the
    // count is compared.
    QTest::qWait(300);
    QCOMPARE(f.count("CONTROL_LASER_OFF"), 1);
}

void TestSettings2Pages::laserOffWhenLinkLost()
{
    SimFixture f;
    QVERIFY(f.started);
    SettingLaserWnd page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // No time limit, so the page still owes the off command when the link drops.
    typeInto(child<QDoubleSpinBox>(page, "spinTestTime"), 0);
    QTest::mouseClick(child<QPushButton>(page, "btnOpenLaser"), Qt::LeftButton);
    // Ensures that the machine has received the on command before the connection is cut; otherwise
    // there would be nothing to switch off.
    QVERIFY(!f.last("CONTROL_LASER_ON").isEmpty());
    SerialControl* link = f.view->getSerialControl();
    f.sim.disconnectClients();
    // The drop has to be seen first. Waiting for status 1 straight away could succeed on the old
    // connection.
    QTRY_COMPARE_WITH_TIMEOUT(link->getStatus(), 0, 5000);
    // Back on line, the first thing the page does is switch the laser off.
    QTRY_COMPARE_WITH_TIMEOUT(link->getStatus(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(f.count("CONTROL_LASER_OFF"), 1, 5000);
    // The debt was settled on reconnecting, so leaving the page must not send the command again.
    page.hide();
    QTest::qWait(300);
    QCOMPARE(f.count("CONTROL_LASER_OFF"), 1);
}

void TestSettings2Pages::laserFrequencyBounded()
{
    SimFixture f;
    SettingLaserWnd page;
    page.show();
    auto* freq = child<QDoubleSpinBox>(page, "spinLaserFreq");
    // The laser-on command carries at most 65.535 kHz.
    QCOMPARE(freq->maximum(), 65.0);
    // The box limits the entry itself, so 500 is held as 65, which is 65000 Hz and within 16 bits.
    freq->setValue(500);
    QCOMPARE(freq->value(), 65.0);
}

void TestSettings2Pages::powerCorrection_data()
{
    QTest::addColumn<int>("laserType");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("stored");
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("measured");
    QTest::addColumn<int>("result");
    // The new limit is stored * target / measured, cut to a whole number and held at 100 at most:
    // 80 * 5 / 4 = 100. The laser kind selects the key, and kinds 1 and 3 share one.
    QTest::newRow("raised to the top") << 1 << "LASER/iIPGMaxPower" << 80 << 5.0 << 4.0 << 100;
    QTest::newRow("lowered") << 1 << "LASER/iIPGMaxPower" << 80 << 4.0 << 5.0 << 64;
    // On paper this is 55. In floating point 3.3 / 3.0 falls just below 1.1, so 50 times that is
    // just below 55 and loses its fraction.
    QTest::newRow("truncated, not rounded") << 3 << "LASER/iIPGMaxPower" << 50 << 3.3 << 3.0 << 54;
    // 100 * 6 / 5 would be 120.
    QTest::newRow("limited to 100") << 0 << "LASER/iCO2MaxPower" << 100 << 6.0 << 5.0 << 100;
    QTest::newRow("never written stays 0") << 2 << "LASER/iUVMaxPower" << 0 << 6.0 << 5.0 << 0;
    QTest::newRow("YAG") << 4 << "LASER/iYAGMaxPower" << 60 << 5.0 << 6.0 << 50;
    QTest::newRow("blue") << 5 << "LASER/iBlueMaxPower" << 60 << 5.0 << 6.0 << 50;
}

void TestSettings2Pages::powerCorrection()
{
    QFETCH(int, laserType);
    QFETCH(QString, key);
    QFETCH(int, stored);
    QFETCH(double, target);
    QFETCH(double, measured);
    QFETCH(int, result);
    SimFixture f;
    QVERIFY(f.started);
    f.params.setParam(QLatin1String(SettingKeys::LaserType), laserType);
    // A 0 in the data row means that the key is left unwritten, so this row covers a missing
    // setting and not a stored zero.
    if (stored)
        f.params.setParam(key, stored);
    SettingLaserWnd page;
    page.show();
    typeInto(child<QDoubleSpinBox>(page, "spinTargetPower"), target);
    typeInto(child<QDoubleSpinBox>(page, "spinRealPower"), measured);
    QTest::mouseClick(child<QPushButton>(page, "btnPowerAdjust"), Qt::LeftButton);
    QCOMPARE(f.params.readParam(key).toInt(), result);
    const QJsonObject block = f.last("PARAM_LASER");
    QCOMPARE(block.value("type").toInt(), laserType);
    // The block carries tenths of a percent: a corrected limit of 64 is sent as 640.
    QCOMPARE(block.value("maxPower").toInt(), result * 10);
}

void TestSettings2Pages::extensionAxisKinds()
{
    SimFixture f;
    QVERIFY(f.started);
    // Both values are stored before the page is built, while the axis kind is left alone: the page
    // then opens on the rotary fields, and the linear value waits until its kind is chosen.
    f.params.setParam("MOTOR/motor1PerPulse", 3600);
    f.params.setParam("MOTOR/motor4PulseMM", 250.5);
    SettingMotorWnd page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(child<QDoubleSpinBox>(page, "dspinMotor1PerPulse")->value(), 3600.0);
    QVERIFY(child<QDoubleSpinBox>(page, "dspinMotor1PerPulse")->isVisible());
    QVERIFY(!child<QDoubleSpinBox>(page, "dspinMotor1PulseMM")->isVisible());

    QTest::mouseClick(child<QRadioButton>(page, "radioTypeSlide"), Qt::LeftButton);
    // The sliding axis is kind 4. Choosing it swaps pulses per turn for pulses per mm and hides
    // the diameter along with the pulse measurement, which belong to a turning axis.
    QCOMPARE(f.key("MOTOR/motorType"), 4.0);
    QVERIFY(child<QDoubleSpinBox>(page, "dspinMotor1PulseMM")->isVisible());
    QVERIFY(!child<QDoubleSpinBox>(page, "dspinMotor1PerPulse")->isVisible());
    QVERIFY(!child<QDoubleSpinBox>(page, "dspinMotor1Diameter")->isVisible());
    QVERIFY(!child<QPushButton>(page, "btnMotorTest")->isVisible());
    QCOMPARE(child<QPushButton>(page, "btnMotorTest2")->text(), QStringLiteral("毫米脉冲数测量"));
    // The value stored beforehand has to appear; an empty or default field would overwrite it at
    // the next edit.
    QCOMPARE(child<QDoubleSpinBox>(page, "dspinMotor1PulseMM")->value(), 250.5);
    // Kind 4 sends its pulses per mm where the diameter goes.
    QTRY_COMPARE(f.newest("PARAM_MOTOR").value("motor1_diameter").toDouble(), 250.5);

    QTest::mouseClick(child<QRadioButton>(page, "radioTypeRotate"), Qt::LeftButton);
    QCOMPARE(f.key("MOTOR/motorType"), 1.0);
    // Going through the other kind and back must not have changed the rotary value.
    QCOMPARE(child<QDoubleSpinBox>(page, "dspinMotor1PerPulse")->value(), 3600.0);
    // A second show does not swap the rows back.
    page.hide();
    page.show();
    // Checked after a hide and show because an exchange of the two rows done on every show would
    // undo itself the second time.
    QVERIFY(child<QDoubleSpinBox>(page, "dspinMotor1PerPulse")->isVisible());
    QVERIFY(!child<QDoubleSpinBox>(page, "dspinMotor1PulseMM")->isVisible());
}

void TestSettings2Pages::extensionAxisEditsSendBlock()
{
    SimFixture f;
    QVERIFY(f.started);
    SettingMotorWnd page;
    page.show();
    typeInto(child<QDoubleSpinBox>(page, "dspinMotor1PerPulse"), 12800);
    QCOMPARE(f.key("MOTOR/motor1PerPulse"), 12800.0);
    // Polled, because earlier blocks carrying the old value may already be in the log.
    QTRY_COMPARE(f.newest("PARAM_MOTOR").value("motor1_perPulse").toDouble(), 12800.0);
    typeInto(child<QDoubleSpinBox>(page, "dspinMotor1Diameter"), 100);
    // Leaving a field unchanged stores nothing new but sends the block again.
    QTest::qWait(500);
    // Counted after the wait above, so that blocks still on their way from the earlier edits are
    // not taken for the new one.
    const int before = f.count("PARAM_MOTOR");
    emit child<QDoubleSpinBox>(page, "dspinMotor1Diameter")->editingFinished();
    QTRY_COMPARE(f.count("PARAM_MOTOR"), before + 1);
    child<QCheckBox>(page, "chkMotor1Reverse")->click();
    QCOMPARE(f.key("MOTOR/motor1Reverse"), 1.0);
    QTRY_COMPARE(f.newest("PARAM_MOTOR").value("motor1_reverse").toInt(), 1);
    // Diameter 100 mm corrected by 1.02; beyond the range it stops at 10000.
    page.writeFactor(1.02f);
    // 1.02f lies slightly below 1.02, so an exact 102 also requires the product to be rounded
    // before it is stored.
    QCOMPARE(f.key("MOTOR/motor1Diameter"), 102.0);
    // Starts from the corrected 102, so the product would be 102000.
    page.writeFactor(1000.0f);
    QCOMPARE(f.key("MOTOR/motor1Diameter"), 10000.0);
}

void TestSettings2Pages::pulseMeasurement()
{
    SimFixture f;
    QVERIFY(f.started);
    SettingMotorWnd page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTest::mouseClick(child<QPushButton>(page, "btnMotorTest"), Qt::LeftButton);
    // The click returns with the dialog open, and the dialog is a child of the page, which is how
    // it can be found here.
    auto* dialog = page.findChild<MotorTestDialog*>();
    QVERIFY(dialog && dialog->isVisible());
    QSignalSpy written(dialog, &MotorTestDialog::writePulse);

    // Before any count has come back Write only tells so.
    QString told;
    // Set up ahead of the click, since the message box may hold the click until it is closed.
    onMessageBox([&](QWidget* box) { told = boxText(box); box->close(); });
    QTest::mouseClick(child<QPushButton>(*dialog, "btnWrite"), Qt::LeftButton);
    QTRY_VERIFY(!told.isEmpty());
    QCOMPARE(written.count(), 0);
    QVERIFY(dialog->isVisible());

    // Stepped forward 4 x 1000 pulses at 1000 pulses/s; the poll reads 4000.
    child<QDoubleSpinBox>(*dialog, "dspinMotorStepPulse")->setValue(1000);
    // Four separate steps rather than one of 4000, so the read-out has to add up what was moved.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(child<QPushButton>(*dialog, "btnForward"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(*dialog, "lblCurPulse")->text(), QStringLiteral("4000"), 5000);
    const QJsonObject step = f.last("CONTROL_MOTOR_TEST_RUN");
    QCOMPARE(step.value("speed").toInt(), 1000);
    QCOMPARE(step.value("pulses").toInt(), 1000);

    // A running test is stopped once when the dialog closes by Write.
    QTest::mouseClick(child<QPushButton>(*dialog, "btnStartTest"), Qt::LeftButton);
    // The running test must have reached the machine, or the stop expected below would prove
    // nothing.
    QVERIFY(!f.last("CONTROL_MOTOR_TEST_START").isEmpty());
    QTest::mouseClick(child<QPushButton>(*dialog, "btnWrite"), Qt::LeftButton);
    // Writing passes the count on by signal: the page stores 4000 as pulses per turn and sends the
    // block with it.
    QCOMPARE(written.count(), 1);
    QVERIFY(!dialog->isVisible());
    QTRY_COMPARE(f.count("CONTROL_MOTOR_TEST_STOP"), 1);
    QCOMPARE(f.key("MOTOR/motor1PerPulse"), 4000.0);
    QTRY_COMPARE(f.newest("PARAM_MOTOR").value("motor1_perPulse").toDouble(), 4000.0);
    // Writing and closing could each send a stop; the wait gives a second one time to show up.
    QTest::qWait(300);
    QCOMPARE(f.count("CONTROL_MOTOR_TEST_STOP"), 1);
}

void TestSettings2Pages::lineMeasurementFactor_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("factor");
    // A line of 51 mm instead of 50 means that the axis turns out more than assumed. A diameter
    // has to grow by 51 / 50 to correct that, while a number of pulses per mm has to shrink by 50
    // / 51, hence the inverse for kind 4.
    QTest::newRow("rotary: measured / test") << 1 << 51.0 / 50.0;
    QTest::newRow("linear: test / measured") << 4 << 50.0 / 51.0;
}

void TestSettings2Pages::lineMeasurementFactor()
{
    QFETCH(int, kind);
    QFETCH(double, factor);
    FacadeFixture f;
    // Stored before the dialog is built, as the kind decides which way round the factor is formed.
    f.params.setParam("MOTOR/motorType", kind);
    MotorTest2Dialog dialog;
    QSignalSpy spy(&dialog, &MotorTest2Dialog::writeFactor);
    dialog.show();
    // Equal lengths: nothing to correct, the dialog stays.
    QTest::mouseClick(child<QPushButton>(dialog, "btnWrite"), Qt::LeftButton);
    QCOMPARE(spy.count(), 0);
    QVERIFY(dialog.isVisible());
    // The test length stays at its initial 50, which the expected factors assume.
    child<QDoubleSpinBox>(dialog, "dspinRealLineLen")->setValue(51);
    QTest::mouseClick(child<QPushButton>(dialog, "btnWrite"), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    // The signal carries a float, so the expected value is narrowed likewise before the
    // comparison.
    QCOMPARE(spy.first().first().toFloat(), float(factor));
    QVERIFY(!dialog.isVisible());
}

void TestSettings2Pages::lineTestRestoresMarkMode()
{
    SimFixture f;
    QVERIFY(f.started);
    // The user's mode is 0, different from the 2 that the test line needs, so both the change and
    // the way back can be seen.
    f.params.setParam(QLatin1String(SettingKeys::MarkMode), 0);
    MarkPageStandIn markPage(f.view, &f.params);
    f.context->publish(AppProperty::MarkPageWndPtr, &markPage);
    MotorTest2Dialog dialog;
    dialog.show();
    QTest::mouseClick(child<QPushButton>(dialog, "btnStartTest"), Qt::LeftButton);
    // Marked with the extension axis, on the test line alone.
    QCOMPARE(markPage.modes, QList<int>{2});
    // Leaves the document with the test line as its single object.
    QCOMPARE(f.doc.getObjList(0).size(), 1);
    QVERIFY(f.view->getCurFile().isEmpty());
    // Afterwards the user's mode is back.
    QTRY_COMPARE_WITH_TIMEOUT(f.params.readParam(QLatin1String(SettingKeys::MarkMode)).toInt(), 0, 20000);
    QVERIFY(markPage.updates >= 2);
}

void TestSettings2Pages::zAxisPage()
{
    SimFixture f;
    QVERIFY(f.started);
    // The flag is global to the process, so it is set to a known state before the click toggles
    // the switch.
    GlobalCfg::getInstance()->m_b3DMotorTray = false;
    SettingMotor2Wnd page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(child<QDoubleSpinBox>(page, "dspinMotor1PulseMM")->value(), 2000.0); // stored default
    // The tray switch is stored and kept process-wide, never sent.
    child<QCheckBox>(page, "chkMotorTray")->click();
    QVERIFY(GlobalCfg::getInstance()->m_b3DMotorTray);
    QCOMPARE(f.key("MOTOR/motorTray"), 1.0);
    // The block would need a moment to arrive, so the count of 0 is taken after a wait.
    QTest::qWait(300);
    QCOMPARE(f.count("PARAM_MOTOR"), 0);
    typeInto(child<QDoubleSpinBox>(page, "dspinMotor1MinSpeed"), 5000);
    // The page's widgets are named after motor 1, but they edit the keys and block fields of motor
    // 2.
    QCOMPARE(f.key("MOTOR/motor2MinSpeed"), 5000.0);
    QTRY_COMPARE(f.newest("PARAM_MOTOR").value("motor2_speed_min").toDouble(), 5000.0);
    // 2000 pulses/mm corrected by 50/49.
    page.writeFactor(float(50.0 / 49.0));
    // 2000 * 50 / 49 = 2040.816, kept with two decimals.
    QCOMPARE(f.key("MOTOR/motor2PulseMM"), 2040.82);
    // The value is sent in single precision. Comparing it with 2040.82 as a double would fail on
    // the rounding, so the expected value takes the same path.
    QTRY_COMPARE(f.newest("PARAM_MOTOR").value("motor2_diameter").toDouble(), double(2040.82f));
    // SimFixture's destructor does not reset this flag, so it is put back here for the tests that
    // follow.
    GlobalCfg::getInstance()->m_b3DMotorTray = false;
}

void TestSettings2Pages::zDistanceMeasurement()
{
    SimFixture f;
    QVERIFY(f.started);
    SettingMotor2Wnd page;
    page.show();
    typeInto(child<QDoubleSpinBox>(page, "dspinMotor1ReturnSpeed"), 3000);
    QTest::mouseClick(child<QPushButton>(page, "btnMotorTest"), Qt::LeftButton);
    auto* dialog = page.findChild<MotorTestZDialog*>();
    QVERIFY(dialog && dialog->isVisible());
    // The return speed typed on the page becomes the dialog's speed and, further down, the speed
    // in the move command.
    QCOMPARE(child<QDoubleSpinBox>(*dialog, "dspinSpeed")->value(), 3000.0);
    child<QDoubleSpinBox>(*dialog, "dspinTestLineLen")->setValue(10);
    QTest::mouseClick(child<QPushButton>(*dialog, "btnStartTest"), Qt::LeftButton);
    // 10 mm at the default 2000 pulses per mm; the other button sends the same distance with the
    // sign reversed.
    QTRY_COMPARE(f.newest("CONTROL_Z_MOVE").value("pulses").toInt(), 20000);
    QTest::mouseClick(child<QPushButton>(*dialog, "btnStartTestDown"), Qt::LeftButton);
    QTRY_COMPARE(f.newest("CONTROL_Z_MOVE").value("pulses").toInt(), -20000);
    QTRY_COMPARE(f.newest("CONTROL_Z_MOVE").value("speed").toInt(), 3000);

    // A measured distance of 0 is refused.
    QSignalSpy spy(dialog, &MotorTestZDialog::writeFactor);
    // The measured length is the divisor of the correction, so 0 must end in a message, with no
    // signal and the stored value unchanged.
    child<QDoubleSpinBox>(*dialog, "dspinRealLineLen")->setValue(0);
    QString told;
    onMessageBox([&](QWidget* box) { told = boxText(box); box->close(); });
    QTest::mouseClick(child<QPushButton>(*dialog, "btnWrite"), Qt::LeftButton);
    QTRY_VERIFY(!told.isEmpty());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(f.key("MOTOR/motor2PulseMM"), 2000.0);
    // 9.8 mm measured: 2000 x 10 / 9.8.
    child<QDoubleSpinBox>(*dialog, "dspinRealLineLen")->setValue(9.8);
    QTest::mouseClick(child<QPushButton>(*dialog, "btnWrite"), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    // 2000 * 10 / 9.8 = 2040.816, stored with two decimals. The refused attempt before it must not
    // have entered into the result.
    QCOMPARE(f.key("MOTOR/motor2PulseMM"), 2040.82);
    // Hiding the page closes the dialog.
    QTest::mouseClick(child<QPushButton>(page, "btnMotorTest"), Qt::LeftButton);
    page.hide();
    QVERIFY(!dialog->isVisible());
}

void TestSettings2Pages::markParamsSaved()
{
    SimFixture f;
    QVERIFY(f.started);
    f.markParamRig(true);
    // Pen 0 gets a frequency and a power of its own, which shows below what saving evens out
    // across the pens and what it leaves alone.
    QVariantMap pen0 = f.view->getPenParam(0);
    pen0.insert("freq", 80.4);
    pen0.insert("power", 33);
    f.view->setPenParam(0, pen0);
    SettingLensHParamWnd page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(child<QPushButton>(page, "btnSave")->isEnabled());
    // The page takes its values from pen 0 and shows 80.4 as a whole 80. Saving writes back what
    // is shown, so 80 is what all eight pens hold afterwards.
    QCOMPARE(child<QDoubleSpinBox>(page, "dspinMarkFreq")->value(), 80.0);
    QCOMPARE(child<QDoubleSpinBox>(page, "dspinMarkPulseWidth")->value(), 10.0); // no pen file yet
    typeInto(child<QDoubleSpinBox>(page, "dspinJumpDelay"), 450);
    QTest::mouseClick(child<QPushButton>(page, "btnSave"), Qt::LeftButton);
    for (int pen = 0; pen < 8; ++pen) {
        const QVariantMap p = f.view->getPenParam(pen);
        QCOMPARE(p.value("freq").toDouble(), 80.0);
        QCOMPARE(p.value("jumpDelay").toDouble(), 450.0);
    }
    // Only the eight shared values: pen 0 keeps its power.
    QCOMPARE(f.view->getPenParam(0).value("power").toInt(), 33);
    // The same values must have reached the pen file. The third argument of readValue is the
    // fallback, and 0 differs from both expected numbers, so a missing entry cannot pass.
    const QString file = PenFiles::absolutePath(f.view->getParamPathByType(false));
    QCOMPARE(PenFiles::readValue(file, "jumpDelay", 0).toDouble(), 450.0);
    QCOMPARE(PenFiles::readValue(file, "freq", 0).toDouble(), 80.0);
    // Sent because the rig marked the machine as keeping mark parameters; the block may need a
    // moment to arrive.
    QVERIFY(!f.sim.commandsNamed("PARAM_DEV_MARK_PARAM_0").isEmpty()
            || QTest::qWaitFor([&] { return !f.sim.commandsNamed("PARAM_DEV_MARK_PARAM_0").isEmpty(); }, 3000));
}

void TestSettings2Pages::markParamsUnwritableFile()
{
    SimFixture f;
    QVERIFY(f.started);
    // This machine keeps no mark parameters of its own, which leaves the pens and the file as the
    // places to save to.
    f.markParamRig(false);
    // A folder where the pen file should be: it cannot be written.
    const QString file = PenFiles::absolutePath(f.view->getParamPathByType(false));
    QDir().mkpath(file);
    SettingLensHParamWnd page;
    page.show();
    typeInto(child<QDoubleSpinBox>(page, "dspinJumpDelay"), 321);
    QString told;
    // Armed before Save, because the message about the file appears in the course of that click.
    onMessageBox([&](QWidget* box) { told = boxText(box); box->close(); });
    QTest::mouseClick(child<QPushButton>(page, "btnSave"), Qt::LeftButton);
    QTRY_VERIFY(told.contains(QStringLiteral("参数文件写入失败")));
    // The pens are still updated.
    QCOMPARE(f.view->getPenParam(3).value("jumpDelay").toDouble(), 321.0);
}

// A value the machine must not get (a jump speed of 0) goes neither into
// the pens nor into the pen file nor to the machine.
void TestSettings2Pages::markParamsRefused()
{
    SimFixture f;
    QVERIFY(f.started);
    f.markParamRig(true);
    SettingLensHParamWnd page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // A valid change next to the refused one. If it turned up anywhere, the save would have been
    // carried out in part.
    typeInto(child<QDoubleSpinBox>(page, "dspinJumpDelay"), 450);
    typeInto(child<QDoubleSpinBox>(page, "dspinJumpSpeed"), 0);
    QSignalSpy refused(f.view, &EditObjectView::paramFileRefused);
    QTest::mouseClick(child<QPushButton>(page, "btnSave"), Qt::LeftButton);
    QCOMPARE(refused.count(), 1);
    // The reason names the offending parameter.
    QVERIFY(refused.at(0).at(0).toString().contains("jumpSpeed"));
    // 500 is what the rig's default pens hold, so the 450 has reached none of them.
    for (int pen = 0; pen < 8; ++pen)
        QCOMPARE(f.view->getPenParam(pen).value("jumpDelay").toDouble(), 500.0);
    const QString file = PenFiles::absolutePath(f.view->getParamPathByType(false));
    QVERIFY(PenFiles::readValue(file, "jumpDelay", 0).toDouble() != 450.0);
    QTest::qWait(500);
    // The rig has sending switched on, so the 0 comes from the refusal and not from a machine that
    // takes no such parameters.
    QCOMPARE(f.count("PARAM_DEV_MARK_PARAM_0"), 0);
}

void TestSettings2Pages::caliPointsSavedAndLoaded()
{
    FacadeFixture f;
    SettingCaliWnd page;
    page.show();
    QTest::mouseClick(child<QPushButton>(page, "btnSave"), Qt::LeftButton);
    // The points are saved in index order as "x,y;", with a semicolon after the last one too.
    const QString saved = f.params.readParam(QLatin1String(SettingKeys::CaliPos)).toString();
    QVERIFY(saved.startsWith(QStringLiteral("-50,50;0,50;50,50;")));
    QVERIFY(saved.contains(QStringLiteral("-32.5,32.5;")));
    QVERIFY(saved.endsWith(QStringLiteral("-15,-15;")));
    // Covers damaged text. The empty entry and "x" are passed over without using up a point, and
    // the third number of "3,4,9" is ignored, so the two usable entries become points 1 and 2.
    f.params.setParam(QLatin1String(SettingKeys::CaliPos), QStringLiteral("1,2;;x;3,4,9"));
    QTest::mouseClick(child<QPushButton>(page, "btnLoad"), Qt::LeftButton);
    QCOMPARE(page.controlPoints().at(0), QPointF(1, 2));
    QCOMPARE(page.controlPoints().at(1), QPointF(3, 4));
    // Points for which the text holds nothing are at their nominal place.
    QCOMPARE(page.controlPoints().at(2), page.nominalPoints().at(2));
    QCOMPARE(child<QTableWidget>(page, "tableWidget")->item(1, 1)->text(), QStringLiteral("(3, 4)"));
    // Powers: never written shows the minimum; above the range is written back bounded.
    f.params.setParam(QLatin1String(SettingKeys::LaserPreviewPower), 35);
    // Hiding and showing makes the page read the stored powers again; the 35 set just before is
    // above the box's range.
    page.hide();
    page.show();
    QCOMPARE(child<QSpinBox>(page, "spinPreviewPower")->value(), 20);
    QCOMPARE(child<QSpinBox>(page, "spinMarkPower")->value(), 1);
    // Ending the edit without a change is enough to replace the stored 35 with the 20 on display.
    emit child<QSpinBox>(page, "spinPreviewPower")->editingFinished();
    QCOMPARE(f.params.readParam(QLatin1String(SettingKeys::LaserPreviewPower)).toInt(), 20);
}

void TestSettings2Pages::caliJogsMoveTheBeam()
{
    SimFixture f;
    QVERIFY(f.started);
    f.params.setParam(QLatin1String(SettingKeys::LaserPreviewPower), 5);
    SettingCaliWnd page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Picks the fourth point, so that Next leads to the fifth, the centre.
    child<QComboBox>(page, "cmbPoint")->setCurrentIndex(3);
    QTest::mouseClick(child<QPushButton>(page, "btnNext"), Qt::LeftButton);
    // The centre: 50 x 655.35 truncated, at the preview power.
    QJsonObject move = f.last("CONTROL_MOVE_XY");
    // 50 * 655.35 = 32767.5; rounding instead of truncating would give 32768.
    QCOMPARE(move.value("x").toInt(), 32767);
    QCOMPARE(move.value("y").toInt(), 32767);
    QCOMPARE(move.value("third").toInt(), 5000);
    QCOMPARE(move.value("fourth").toInt(), 5);
    // Point 3 jogged up leaves the field: shown, not sent.
    child<QComboBox>(page, "cmbPoint")->setCurrentIndex(2);
    // Lets moves still on their way arrive, so that the count taken next is a firm base for the
    // comparisons below.
    QTest::qWait(300);
    const int before = f.count("CONTROL_MOVE_XY");
    QTest::mouseClick(child<QPushButton>(page, "btnUp"), Qt::LeftButton);
    // The jog from 50 to 50.5 is kept in the table although the beam cannot follow it.
    QCOMPARE(child<QTableWidget>(page, "tableWidget")->item(2, 1)->text(), QStringLiteral("(50, 50.5)"));
    QTest::qWait(300);
    QCOMPARE(f.count("CONTROL_MOVE_XY"), before);
    // Next at the last point does nothing.
    child<QComboBox>(page, "cmbPoint")->setCurrentIndex(16);
    QTest::mouseClick(child<QPushButton>(page, "btnNext"), Qt::LeftButton);
    QCOMPARE(child<QComboBox>(page, "cmbPoint")->currentIndex(), 16);
    QTest::qWait(300);
    // Neither choosing the last point in the list nor pressing Next there has sent a move.
    QCOMPARE(f.count("CONTROL_MOVE_XY"), before);
    // Reset sends the calibration block and moves to point 1 twice.
    QTest::mouseClick(child<QPushButton>(page, "btnClear"), Qt::LeftButton);
    QVERIFY(!f.last("PARAM_CALI").isEmpty());
    // Both moves have to be in before the newest one is read on the next line.
    QTRY_COMPARE_WITH_TIMEOUT(f.count("CONTROL_MOVE_XY"), before + 2, 5000);
    // Point 1 is at x = -50, and (-50 + 50) * 655.35 is 0.
    QCOMPARE(f.newest("CONTROL_MOVE_XY").value("x").toInt(), 0);
    QCOMPARE(page.controlPoints(), page.nominalPoints());
}

void TestSettings2Pages::deepMarkZReadOut()
{
    SimFixture f;
    QVERIFY(f.started);
    CustomDeepMarkSet dialog;
    dialog.show();
    auto* startZ = child<QCheckBox>(dialog, "chkStartZ");
    startZ->click();
    // With the link up the hint about the connection is hidden and the buttons for moving the axis
    // can be used.
    QVERIFY(!child<QLabel>(dialog, "labelConnect")->isVisible());
    QVERIFY(child<QToolButton>(dialog, "toolBtnFoucsUp")->isEnabled());
    // The Z axis moved 4000 pulses at 2000 pulses/mm: the read-out follows.
    f.view->setMotorParam();
    f.view->motorZ(1000, 4000);
    // 4000 / 2000 = 2 mm. The read-out comes from positions asked of the machine, so it needs some
    // time to catch up.
    QTRY_COMPARE_WITH_TIMEOUT(child<QDoubleSpinBox>(dialog, "dspinCurZ")->value(), 2.0, 5000);
    QTest::mouseClick(child<QPushButton>(dialog, "btnStartZSave"), Qt::LeftButton);
    // Saving takes over the position on display; the checkbox clicked earlier is held under a key
    // of its own.
    QCOMPARE(f.key(QLatin1String(SettingKeys::MotorCustomStartZ)), 2.0);
    QCOMPARE(f.key(QLatin1String(SettingKeys::MotorCustomStartZEnable)), 1.0);
    // Hidden, the position is no longer asked for.
    dialog.hide();
    // A request already under way when the dialog was hidden gets time to be logged before the
    // count is taken.
    QTest::qWait(300);
    const int asked = f.count("PARAM_XYZ");
    // Leaves a longer stretch in which a poll still running would raise the count.
    QTest::qWait(1500);
    QCOMPARE(f.count("PARAM_XYZ"), asked);
}

QTEST_MAIN(TestSettings2Pages)
#include "tst_settings2_pages.moc"
