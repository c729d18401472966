/*
 * Checks the laser source page from its controls to both of their targets, config.ini and the
 * binary laser block held by the simulated machine. page() starts a rig with seeded settings,
 * connects if asked and opens the form; the tests then work the controls and read back the file or
 * the block. Blocks are counted from the start of the rig, so the number passed to laser() is a
 * running total and depends on the order of the clicks. The last tests cover the commands that
 * switch the laser on and off.
 */
#include "tst_settings1_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "ui/settings/settinglaserform.h"

using namespace SettingsTest;

namespace {

// Most significant byte first, as the laser block has it: 20000 is 0x4E20 and gives 00 00 4E 20.
QByteArray be32(quint32 v)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((v >> shift) & 0xFF));
    return out;
}

} // namespace

// The laser source page against the simulated machine: what each control
// stores, the laser block (8) byte by byte, the kind's tab and test values,
// and the timed laser test.
class TestSettingsLaser : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { rig.reset(); }

    void freshSettings();
    void storedMopa();
    void storedYag();
    void typeOutsideRange();
    void chooseUv();
    void storedKeys_data();
    void storedKeys();
    void standbyPulseWidth();
    void switches();
    void moAlwaysOpen();
    void brandOutsideList();
    void laserTest();
    void hideSwitchesLaserOff();

private:
    SettingLaserForm* page(const QMap<QString, QVariant>& seed = {}, bool connect = true)
    {
        // The seed has to be there before the form is opened, as the controls are filled from the
        // settings. A failed connection gives null, so the caller's QVERIFY stops the test before
        // it touches a control.
        rig = std::make_unique<Rig>(seed);
        if (connect && !rig->connect())
            return nullptr;
        return rig->open<SettingLaserForm>(SettingMain::WND_LASER);
    }
    template <class T>
    T* w(const char* name)
    {
        // Searches below the laser page alone, so a control of the same name on another page
        // cannot be picked up.
        return rig->dialog()->page(SettingMain::WND_LASER)->findChild<T*>(QLatin1String(name));
    }
    QDoubleSpinBox* box(const char* name) { return w<QDoubleSpinBox>(name); }
    // Waits until n blocks have been sent in total, then returns the latest one the simulator
    // holds. On a timeout it returns a readable text, so that a comparison fails with that text
    // instead of with an older block.
    QByteArray laser(int n) { return rig->waitSets("PARAM_LASER", n) ? rig->sim.state().laser : QByteArray("timed out"); }
    RigHolder rig;
};

void TestSettingsLaser::freshSettings()
{
    QVERIFY(page({}, false));
    QVERIFY(w<QRadioButton>("rbtnCO2")->isChecked());
    QCOMPARE(w<QTabWidget>("tabLaserWidget")->currentWidget()->objectName(), QStringLiteral("tabCO2"));
    QVERIFY(!w<QTabWidget>("tabLaserWidget")->tabBar()->isVisible());
    for (const char* name : {"spinCO2MaxPower", "spinCO2MinFreq", "spinIPGMaxFreq", "spinUVMinFreq", "spinBlueMaxFreq",
                             "spinMoOpenDelay", "spinBluePreviewPower"})
        QCOMPARE(box(name)->value(), 0.0);
    // With no maximum frequency stored the test frequency has the range 0 to 0, which pins its
    // value to 0. With a maximum of 50, as in laserTest, CO2 starts at 10.
    QCOMPARE(box("spinLaserFreq")->minimum(), 0.0);
    QCOMPARE(box("spinLaserFreq")->maximum(), 0.0);
    QCOMPARE(box("spinLaserFreq")->value(), 0.0);
    QCOMPARE(box("spinLaserPower")->value(), 0.0);
    for (const char* name : {"rbtnYAG", "groupStandby", "groupFirstPulse", "groupBox_2", "groupBox_14", "groupBox_11",
                             "groupBoxPreview"})
        QVERIFY2(!w<QWidget>(name)->isVisible(), name);
    // Showing writes nothing.
    QVERIFY(!rig->config().contains("LASER/iLaserType"));
}

void TestSettingsLaser::storedMopa()
{
    QVERIFY(page({{"LASER/iLaserType", 3}, {"LASER/iIPGMinFreq", 1}, {"LASER/iIPGMaxFreq", 4000}}, false));
    QVERIFY(w<QRadioButton>("rbtnIPG")->isChecked());
    QVERIFY(w<QCheckBox>("chkMopaEnable")->isChecked());
    QVERIFY(w<QCheckBox>("chkMopaEnablePW")->isVisible());
    // The group around this box is hidden in the page, so isVisible would be false in any case.
    // isVisibleTo asks whether the box would show if the group did.
    QVERIFY(box("spinLaserPulseWidth")->isVisibleTo(w<QWidget>("groupBox_11")));
    QCOMPARE(box("spinLaserPulseWidth")->value(), 10.0);
    QCOMPARE(box("spinLaserFreq")->value(), 20.0);
    // The maximum beyond the box's range is clamped to 2000 on loading.
    QCOMPARE(box("spinLaserFreq")->maximum(), 2000.0);
    QCOMPARE(box("spinLaserPower")->value(), 100.0);
    // MOPA shares the fiber button and differs by its check box. Clicking the button again must
    // keep type 3, but it sets the test frequency to 10 instead of the 20 from loading.
    QTest::mouseClick(w<QRadioButton>("rbtnIPG"), Qt::LeftButton);
    QCOMPARE(box("spinLaserFreq")->value(), 10.0);
    QCOMPARE(rig->config().value("LASER/iLaserType"), QStringLiteral("3"));
}

void TestSettingsLaser::storedYag()
{
    QVERIFY(page({{"LASER/iLaserType", 4}}, false));
    QCOMPARE(w<QTabWidget>("tabLaserWidget")->currentWidget()->objectName(), QStringLiteral("tabYAG"));
    // The YAG button is hidden, so a stored type 4 can be recognised by its tab alone and no other
    // kind may look chosen.
    for (const char* name : {"rbtnCO2", "rbtnIPG", "rbtnUV", "rbtnBlue"})
        QVERIFY2(!w<QRadioButton>(name)->isChecked(), name);
}

void TestSettingsLaser::typeOutsideRange()
{
    // From config.ini a 9 is read as CO2, its default; one the store holds
    // all the same (set since) leaves the form as built.
    rig = std::make_unique<Rig>();
    rig->f.store()->setTmpParam(QStringLiteral("LASER/iLaserType"), 9);
    QVERIFY(rig->open<SettingLaserForm>(SettingMain::WND_LASER));
    // The button and the tab name different kinds because neither was set from the stored type:
    // both are what the form starts with.
    QVERIFY(w<QRadioButton>("rbtnCO2")->isChecked());
    QCOMPARE(w<QTabWidget>("tabLaserWidget")->currentWidget()->objectName(), QStringLiteral("tabIPG"));
}

void TestSettingsLaser::chooseUv()
{
    // The block is scaled from these values: frequencies in kHz become Hz (20 to 20000, 10 to
    // 10000, 60 to 60000) and powers become tenths (8 to 80, 5 to 50 = 0x0032). The delay of 44
    // goes into one byte as 0x2C.
    QVERIFY(page({{"LASER/iUVMinFreq", 10}, {"LASER/iUVMaxFreq", 60}, {"LASER/iUVMaxPower", 5},
                  {"LASER/bUVPwmPolar", 1}, {"LASER/iMoOpenDelay", 44}, {"LASER/iBluePreviewFreq", 20},
                  {"LASER/iBluePreviewPower", 8}, {"LASER/bUVEnablePulseWidth", 1}}));
    QTest::mouseClick(w<QRadioButton>("rbtnUV"), Qt::LeftButton);
    QCOMPARE(w<QTabWidget>("tabLaserWidget")->currentWidget()->objectName(), QStringLiteral("tabUV"));
    QCOMPARE(box("spinLaserFreq")->value(), 30.0);
    QCOMPARE(rig->config().value("LASER/iLaserType"), QStringLiteral("2"));
    // type, MO open, MO delay (44 ms), PWM, gate, red light,
    // preview Hz, preview tenths, min Hz, max Hz, power tenths, pulse switch.
    const QByteArray expected = QByteArray::fromHex("02002c010000") + be32(20000) + be32(80) + be32(10000)
                                + be32(60000) + QByteArray::fromHex("0032") + QByteArray::fromHex("01");
    QCOMPARE(laser(1).toHex(), expected.toHex());
    QCOMPARE(rig->sets("PARAM_LASER").first().value("length").toInt(), 25);
    // The UV maximum frequency bounds the test frequency.
    typeInto(box("spinUVMaxFreq"), "40");
    QCOMPARE(box("spinLaserFreq")->maximum(), 40.0);
    // The maximum frequency starts at byte 18: six single bytes, then preview frequency, preview
    // power and minimum frequency with four bytes each. 40 typed becomes 40000.
    QCOMPARE(laser(2).mid(18, 4).toHex(), be32(40000).toHex());
}

void TestSettingsLaser::storedKeys_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");
    // Compared as text with the file, so the number format counts too: 7.5 must not be stored as
    // 7.50, nor 80 as 80.0.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("pushed");
    QTest::newRow("CO2 power") << "spinCO2MaxPower" << "80" << "LASER/iCO2MaxPower" << "80" << true;
    QTest::newRow("CO2 min") << "spinCO2MinFreq" << "5" << "LASER/iCO2MinFreq" << "5" << true;
    QTest::newRow("CO2 max") << "spinCO2MaxFreq" << "25" << "LASER/iCO2MaxFreq" << "25" << true;
    QTest::newRow("IPG min") << "spinIPGMinFreq" << "20" << "LASER/iIPGMinFreq" << "20" << true;
    QTest::newRow("IPG max") << "spinIPGMaxFreq" << "1500" << "LASER/iIPGMaxFreq" << "1500" << true;
    QTest::newRow("MO delay") << "spinMoOpenDelay" << "150" << "LASER/iMoOpenDelay" << "150" << true;
    QTest::newRow("UV min") << "spinUVMinFreq" << "15" << "LASER/iUVMinFreq" << "15" << true;
    QTest::newRow("UV max") << "spinUVMaxFreq" << "300" << "LASER/iUVMaxFreq" << "300" << true;
    QTest::newRow("YAG min") << "spinYAGMinFreq" << "1" << "LASER/iYAGMinFreq" << "1" << true;
    QTest::newRow("YAG max") << "spinYAGMaxFreq" << "50" << "LASER/iYAGMaxFreq" << "50" << true;
    QTest::newRow("blue power") << "spinBlueMaxPower" << "60" << "LASER/iBlueMaxPower" << "60" << true;
    QTest::newRow("blue min") << "spinBlueMinFreq" << "2" << "LASER/iBlueMinFreq" << "2" << true;
    QTest::newRow("blue max") << "spinBlueMaxFreq" << "40" << "LASER/iBlueMaxFreq" << "40" << true;
    QTest::newRow("blue preview freq") << "spinBluePreviewFreq" << "25" << "LASER/iBluePreviewFreq" << "25" << true;
    QTest::newRow("blue preview power") << "spinBluePreviewPower" << "7.5" << "LASER/iBluePreviewPower" << "7.5" << true;
    QTest::newRow("first pulse power") << "spinFirstPulseStartPower" << "30" << "LASER/iFirstPulseStartPower" << "30" << true;
    QTest::newRow("first pulse step") << "spinFirstPowerAdd" << "4" << "LASER/iFirstPowerAdd" << "4" << true;
    QTest::newRow("standby frequency") << "spinStandbyPeriod" << "2.5" << "LASER/fStandbyFrq" << "2.5" << true;
}

void TestSettingsLaser::storedKeys()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(bool, pushed);
    QVERIFY(page());
    QDoubleSpinBox* b = box(qPrintable(control));
    if (b->isVisible()) {
        typeInto(b, typed);
    } else {
        // Rows of hidden groups and other kinds' tabs: set as the user would
        // have typed.
        b->setValue(typed.toDouble());
        // setValue changes the number but does not emit editingFinished, the signal that stands
        // for the end of typing, so it is sent by hand.
        emit b->editingFinished();
    }
    QCOMPARE(rig->config().value(key), stored);
    if (pushed)
        QVERIFY(rig->waitSets("PARAM_LASER", 1));
}

void TestSettingsLaser::standbyPulseWidth()
{
    QVERIFY(page({{"LASER/iStandbyPulseWidth", 25}}, false));
    QCOMPARE(box("spinStandbyPulseWidth")->value(), 2.0);
    // The file holds ten times the shown value: 25 would be 2.5 and shows as 2. Setting 2 again
    // changes nothing in the box, so it is the signal on the next line that makes the page store 2
    // x 10 = 20 over the 25.
    box("spinStandbyPulseWidth")->setValue(2);
    emit box("spinStandbyPulseWidth")->editingFinished();
    QCOMPARE(rig->config().value("LASER/iStandbyPulseWidth"), QStringLiteral("20"));
}

void TestSettingsLaser::switches()
{
    QVERIFY(page({{"LASER/iLaserType", 1}}));
    w<QCheckBox>("chkInRed")->click();
    QCOMPARE(laser(1).at(5), char(1));
    w<QCheckBox>("chkMopaEnable")->click();
    QCOMPARE(rig->config().value("LASER/iLaserType"), QStringLiteral("3"));
    QCOMPARE(laser(2).at(0), char(3));
    QVERIFY(w<QCheckBox>("chkMopaEnablePW")->isVisible());
    w<QCheckBox>("chkMopaEnablePW")->click();
    QCOMPARE(laser(3).at(24), char(1));
    w<QCheckBox>("chkMopaEnable")->click();
    QCOMPARE(rig->config().value("LASER/iLaserType"), QStringLiteral("1"));
    QVERIFY(!w<QCheckBox>("chkMopaEnablePW")->isVisible());
    // Plain fiber carries no pulse-width switch.
    QCOMPARE(laser(4).at(24), char(0));

    QTest::mouseClick(w<QRadioButton>("rbtnUV"), Qt::LeftButton);
    w<QCheckBox>("chkUVPwmPolar")->click();
    w<QCheckBox>("chkUVGatePolar")->click();
    w<QCheckBox>("chkUVEnablePW")->click();
    // Four blocks have gone out so far; choosing UV sends the fifth and the three switches the
    // sixth to eighth. Its first bytes are type 2, MO open 0, delay 0, then PWM, gate and red
    // light at 1. The red light was switched on under fiber and carries over to UV.
    const QByteArray block = laser(8);
    QCOMPARE(block.left(6).toHex(), QByteArray("020000010101"));
    QCOMPARE(block.at(24), char(1));
    const QMap<QString, QString> ini = rig->config();
    QCOMPARE(ini.value("LASER/inRedLaser"), QStringLiteral("1"));
    QCOMPARE(ini.value("LASER/bMOPAEnablePulseWidth"), QStringLiteral("1"));
    QCOMPARE(ini.value("LASER/bUVPwmPolar"), QStringLiteral("1"));
    QCOMPARE(ini.value("LASER/bUVGatePolar"), QStringLiteral("1"));
    QCOMPARE(ini.value("LASER/bUVEnablePulseWidth"), QStringLiteral("1"));

    // Settings-only switches send nothing.
    auto* groupStandby = w<QGroupBox>("groupStandby");
    // setChecked emits toggled but not clicked, which is kept for the user, so both groups get
    // their clicked signal by hand.
    groupStandby->setChecked(true);
    emit groupStandby->clicked(true);
    auto* groupFirst = w<QGroupBox>("groupFirstPulse");
    groupFirst->setChecked(true);
    emit groupFirst->clicked(true);
    emit w<QComboBox>("cmbBrand")->activated(3);
    w<QRadioButton>("rbtnAnalog10")->click();
    // Gives a block sent by mistake time to arrive; without the wait the count of 8 could pass too
    // early.
    QTest::qWait(100);
    QCOMPARE(rig->sets("PARAM_LASER").size(), 8);
    const QMap<QString, QString> more = rig->config();
    QCOMPARE(more.value("LASER/iStandbyEnable"), QStringLiteral("1"));
    QCOMPARE(more.value("LASER/iFirstPulseEnable"), QStringLiteral("1"));
    QCOMPARE(more.value("LASER/iUVBrand"), QStringLiteral("3"));
    QCOMPARE(more.value("LASER/iYAGAnalogMode"), QStringLiteral("1"));
    w<QRadioButton>("rbtnAnalog5")->click();
    QCOMPARE(rig->config().value("LASER/iYAGAnalogMode"), QStringLiteral("0"));
}

void TestSettingsLaser::moAlwaysOpen()
{
    QVERIFY(page({{"LASER/iLaserType", 1}, {"LASER/iMoOpenDelay", 40}}));
    QVERIFY(box("spinMoOpenDelay")->isEnabled());
    // Two neighbouring bytes are checked below: the open flag turns to 01 while the delay byte
    // keeps 40 = 0x28, although its box is now disabled.
    w<QCheckBox>("chkMoAlwayOpen")->click();
    QVERIFY(!box("spinMoOpenDelay")->isEnabled());
    // The delay stays stored and still goes out.
    QCOMPARE(laser(1).mid(1, 2).toHex(), QByteArray("0128"));
    QCOMPARE(rig->config().value("LASER/iMoOpenDelay"), QStringLiteral("40"));
}

void TestSettingsLaser::brandOutsideList()
{
    QVERIFY(page({{"LASER/iUVBrand", 7}}, false));
    // The list has no entry for 7, so nothing is selected; the first brand must not appear as if
    // it were stored.
    QCOMPARE(w<QComboBox>("cmbBrand")->currentIndex(), -1);
}

void TestSettingsLaser::laserTest()
{
    QVERIFY(page({{"LASER/iLaserType", 0}, {"LASER/iCO2MaxFreq", 50}, {"LASER/iCO2MaxPower", 80}}));
    // The test group is hidden in the page; its controls still work.
    box("spinTestTime")->setValue(0.5);
    QCOMPARE(box("spinLaserPower")->value(), 80.0);
    QCOMPARE(box("spinLaserFreq")->value(), 10.0);
    QElapsedTimer clock;
    // Started before the click, so the measured time includes the whole run of the test timer and
    // cannot come out shorter than 500 ms.
    clock.start();
    w<QPushButton>("btnOpenLaser")->click();
    QVERIFY(rig->waitControl("CONTROL_LASER_ON"));
    const QJsonObject on = rig->sim.commandsNamed("CONTROL_LASER_ON").first();
    // The command is scaled like the block: 10 kHz goes out as 10000 Hz and a power of 80 as 800
    // tenths.
    QCOMPARE(on.value("fields").toObject().value("freqHz").toInt(), 10000);
    QCOMPARE(on.value("fields").toObject().value("powerTenths").toInt(), 800);
    // The time sent is -1 although 0.5 s is set: the program ends the test itself with a separate
    // off command.
    QCOMPARE(on.value("fields").toObject().value("timeMs").toInt(), -1);
    QVERIFY(rig->waitControl("CONTROL_LASER_OFF", 1, 3000));
    // The test timer switches the laser off 500 ms after the start.
    QVERIFY(clock.elapsed() >= 500);
    // A time of 0 leaves the laser on until it is switched off.
    rig->sim.clearCommandLog();
    box("spinTestTime")->setValue(0);
    w<QPushButton>("btnOpenLaser")->click();
    QVERIFY(rig->waitControl("CONTROL_LASER_ON"));
    // Longer than the 500 ms of the first run, so a timer that was still set to that time would
    // fire within the wait and be noticed.
    QTest::qWait(700);
    QCOMPARE(rig->sim.commandsNamed("CONTROL_LASER_OFF").size(), 0);
    w<QPushButton>("btnCloseLaser")->click();
    QVERIFY(rig->waitControl("CONTROL_LASER_OFF"));
}

void TestSettingsLaser::hideSwitchesLaserOff()
{
    QVERIFY(page());
    // An off command sent while connecting or opening must not satisfy the wait below. The laser
    // was not switched on in this test, so the command has to go out on leaving the page whether
    // or not a test is running.
    rig->sim.clearCommandLog();
    rig->dialog()->openSettingWnd(SettingMain::WND_COMMON);
    QVERIFY(rig->waitControl("CONTROL_LASER_OFF"));
}

QTEST_MAIN(TestSettingsLaser)
#include "tst_settings1_laser.moc"
