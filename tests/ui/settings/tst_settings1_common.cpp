/*
 * Runs the common settings page against a simulated machine and checks both ends: the text that
 * reaches config.ini and the fault word that reaches the machine. A test sets the simulator's
 * state first, then connects, then opens the page, because rows and ticks follow what the machine
 * reported. After a click it waits for the command to arrive before it reads the simulator. The
 * language tests build the page directly, and a counter stands in for the restart. Rig and restart
 * hook are shared and cleared after each test.
 */
#include "tst_settings1_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>

#include "import/dxf/dxfcfg.h"
#include "ui/settings/settingcommonwnd.h"

using namespace SettingsTest;

// The common settings page against the simulated machine: what each control
// stores in config.ini, the fault-check word the machine receives, which
// rows each machine model shows, and the language restart.
class TestSettingsCommon : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // The hook is static and outlives the page, and languageRestart gives it a lambda that
        // refers to a local counter. Clearing it here, also after a failed test, keeps a later
        // test from calling into a dead stack frame.
        SettingCommonWnd::setRestartHook({});
        rig.reset();
    }

    void notConnected();
    void rowsPerModel_data();
    void rowsPerModel();
    void faultWord();
    void hiddenSwitchesKeepMachineBits();
    void faultChecksOffWarning();
    void storedKeys();
    void keyStepZeroWritesNothing();
    void languages();
    void languageRestart_data();
    void languageRestart();

private:
    SettingCommonWnd* page() { return rig->open<SettingCommonWnd>(SettingMain::WND_COMMON); }
    template <class T>
    T* w(const char* name)
    {
        return rig->dialog()->findChild<T*>(QLatin1String(name));
    }
    bool shown(const char* name) { return w<QWidget>(name)->isVisible(); }
    RigHolder rig;
};

void TestSettingsCommon::notConnected()
{
    page();
    for (const char* name : {"labelPreview", "dspinPreviewPower", "labelErrorStop", "chkSlope", "chkCoverOpen",
                             "chkFireCheckOpen", "chkFanCheckOpen", "labelGRBLLens", "dspinGRBLLens",
                             "labelFaultChecksOff"})
        QVERIFY2(!shown(name), name);
    for (const char* name : {"cmbLang", "chkOpenLastFile", "chkEnableScanWiFi", "dspinKeyArrow",
                             "dspinKeyArrowShfit", "dspinKeyArrowCtrl", "chkDXFHatchToPath"})
        QVERIFY2(shown(name), name);
}

void TestSettingsCommon::rowsPerModel_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("cover");
    QTest::addColumn<bool>("flameAndFan");
    QTest::newRow("K5 MINI") << "K5 MINI" << false << false;
    QTest::newRow("K9") << "K9" << true << true;
    QTest::newRow("K5 MINI PRO") << "K5 MINI PRO" << true << false;
    QTest::newRow("PX4 PRO") << "PX4 PRO" << true << false;
    QTest::newRow("lower-case k9 counts as K9") << "k9" << true << true;
    QTest::newRow("any other") << "M1" << true << false;
}

void TestSettingsCommon::rowsPerModel()
{
    QFETCH(QString, model);
    QFETCH(bool, cover);
    QFETCH(bool, flameAndFan);
    // The model has to be in place before connecting, since the page picks its rows from the
    // hardware info the machine reports.
    rig->sim.state().model = model;
    QVERIFY(rig->connect());
    page();
    QVERIFY(shown("dspinPreviewPower"));
    QVERIFY(shown("labelErrorStop"));
    QVERIFY(shown("chkSlope"));
    QCOMPARE(shown("chkCoverOpen"), cover);
    QCOMPARE(shown("labelCoverOpen"), cover);
    QCOMPARE(shown("chkFireCheckOpen"), flameAndFan);
    QCOMPARE(shown("chkFanCheckOpen"), flameAndFan);
}

void TestSettingsCommon::faultWord()
{
    rig->sim.state().model = QStringLiteral("K9");
    // One bit per check: tilt 1, cover 2, flame 4, fan 8. So 5 = 1 + 4 ticks tilt and flame, and
    // switching the fan on must send 5 + 8 = 13.
    rig->sim.state().errorStop = 5;
    QVERIFY(rig->connect());
    page();
    QVERIFY(w<QCheckBox>("chkSlope")->isChecked());
    QVERIFY(!w<QCheckBox>("chkCoverOpen")->isChecked());
    QVERIFY(w<QCheckBox>("chkFireCheckOpen")->isChecked());
    QVERIFY(!w<QCheckBox>("chkFanCheckOpen")->isChecked());
    rig->sim.clearCommandLog();
    w<QCheckBox>("chkFanCheckOpen")->click();
    QVERIFY(rig->waitSets("PARAM_ERROR_STOP", 1));
    QCOMPARE(rig->sets("PARAM_ERROR_STOP").size(), 1);
    QCOMPARE(rig->sets("PARAM_ERROR_STOP").first().value("length").toInt(), 4);
    QCOMPARE(rig->sim.state().errorStop, quint32(13));
    // The word lives on the machine only.
    for (const QString& key : rig->config().keys())
        QVERIFY2(!key.contains("error", Qt::CaseInsensitive), qPrintable(key));
}

void TestSettingsCommon::hiddenSwitchesKeepMachineBits()
{
    // A K9 leaves its flame and fan switches on; the next machine, a
    // K5 MINI, has cover and flame checks on but shows only tilt.
    rig->sim.state().model = QStringLiteral("K9");
    // 15 has all four checks on. The 6 set for the second machine is cover 2 + flame 4, so
    // clicking tilt must give 6 + 1 = 7; a fan bit left over from the hidden switch would make it
    // 15.
    rig->sim.state().errorStop = 15;
    QVERIFY(rig->connect());
    SettingCommonWnd* p = page();
    rig->sim.state().model = QStringLiteral("K5 MINI");
    rig->sim.state().errorStop = 6;
    // The model changes under an open connection, so hardware info and fault word have to be asked
    // for again. The answers come in later; the wait below polls the program's own copy until it
    // names the new model, or the page could still be laid out for the K9.
    rig->f.facade()->getSerialControl()->resetParam(false);
    rig->f.facade()->getHwInfoParam();
    QVERIFY(rig->refreshFaults());
    QVERIFY(QTest::qWaitFor([this] {
        return rig->f.facade()->readParamMap(SerialControl::PARAM_HW_INFO).value("dev").toString() == "K5 MINI";
    }));
    Rig::reshow(p);
    QVERIFY(!shown("chkCoverOpen"));
    QVERIFY(!w<QCheckBox>("chkSlope")->isChecked());
    rig->sim.clearCommandLog();
    w<QCheckBox>("chkSlope")->click();
    QVERIFY(rig->waitSets("PARAM_ERROR_STOP", 1));
    // Tilt from the switch; cover and flame as the machine had them; no
    // stale fan bit.
    QCOMPARE(rig->sim.state().errorStop, quint32(7));
}

void TestSettingsCommon::faultChecksOffWarning()
{
    rig->sim.state().model = QStringLiteral("PX4 PRO");
    // Tilt is the one check that is on, so a single click brings the word from 1 to 0, the state
    // in which the warning must appear.
    rig->sim.state().errorStop = 1;
    QVERIFY(rig->connect());
    SettingCommonWnd* p = page();
    QVERIFY(!shown("labelFaultChecksOff"));
    w<QCheckBox>("chkSlope")->click();
    QVERIFY(rig->waitSets("PARAM_ERROR_STOP", 1));
    QCOMPARE(rig->sim.state().errorStop, quint32(0));
    QVERIFY(shown("labelFaultChecksOff"));
    QVERIFY(rig->refreshFaults());
    Rig::reshow(p);
    QVERIFY(shown("labelFaultChecksOff"));
}

void TestSettingsCommon::storedKeys()
{
    QVERIFY(rig->connect());
    page();
    w<QCheckBox>("chkOpenLastFile")->click();
    w<QCheckBox>("chkEnableScanWiFi")->click();
    typeInto(w<QDoubleSpinBox>("dspinKeyArrow"), "2.5");
    typeInto(w<QDoubleSpinBox>("dspinKeyArrowShfit"), "12");
    typeInto(w<QDoubleSpinBox>("dspinKeyArrowCtrl"), "0.25");
    typeInto(w<QDoubleSpinBox>("dspinPreviewPower"), "7");
    w<QCheckBox>("chkDXFHatchToPath")->click();
    // The import settings are a process-wide object, so the switch must show there and not just in
    // the file. The last click on it further down also leaves the object switched off for the
    // tests that follow.
    QVERIFY(DxfCfg::getInstance()->m_bHatchToPath);

    const QMap<QString, QString> ini = rig->config();
    QCOMPARE(ini.value("FILE/openLastFile"), QStringLiteral("1"));
    QCOMPARE(ini.value("SYS/EnableScanWiFi"), QStringLiteral("1"));
    QCOMPARE(ini.value("MAIN/connectType"), QStringLiteral("3"));
    QCOMPARE(ini.value("SYS/KeyMoveObjStep"), QStringLiteral("2.5"));
    QCOMPARE(ini.value("SYS/ShiftKeyMoveObjStep"), QStringLiteral("12"));
    QCOMPARE(ini.value("SYS/CtrlKeyMoveObjStep"), QStringLiteral("0.25"));
    QCOMPARE(ini.value("LASER/iBluePreviewPower"), QStringLiteral("7"));
    QCOMPARE(ini.value("DXF/hatchToPath"), QStringLiteral("1"));

    // Scanning off goes back to USB; the hatch switch off reaches the import.
    w<QCheckBox>("chkEnableScanWiFi")->click();
    w<QCheckBox>("chkDXFHatchToPath")->click();
    QVERIFY(!DxfCfg::getInstance()->m_bHatchToPath);
    QCOMPARE(rig->config().value("MAIN/connectType"), QStringLiteral("2"));
    QCOMPARE(rig->config().value("SYS/EnableScanWiFi"), QStringLiteral("0"));
}

void TestSettingsCommon::keyStepZeroWritesNothing()
{
    // make_unique would build the new rig before the assignment drops an old one; the reset keeps
    // two from existing at once.
    rig.reset();
    rig = std::make_unique<Rig>(QMap<QString, QVariant>{{"SYS/KeyMoveObjStep", 0}});
    page();
    // The box shows the stored 0 as 0.01. That adjustment is not an edit by the user, so the 0 in
    // the file must survive opening the page.
    QCOMPARE(w<QDoubleSpinBox>("dspinKeyArrow")->value(), 0.01);
    QCOMPARE(rig->config().value("SYS/KeyMoveObjStep"), QStringLiteral("0"));
}

void TestSettingsCommon::languages()
{
    // Writes one language folder with its lang.ini. A QVERIFY that fails in here leaves the lambda
    // and not the test, though the failure is still recorded.
    auto pack = [this](const QString& code, const QByteArray& ini) {
        QDir().mkpath(rig->f.app.filePath("language/" + code));
        QFile file(rig->f.app.filePath("language/" + code + "/lang.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
    };
    pack("ZH_CN", "[LANG]\nname=\\x7b80\\x4f53\\x4e2d\\x6587\nremark=\\x9ed8\\x8ba4\n");
    pack("en_US", "[LANG]\nname=English\nremark=\n");
    // Two entries must stay out of the list: abc, a folder with a three-letter name, and
    // FILE_NOT_DIR, a plain file. DE_DE has no lang.ini and is listed all the same.
    pack("abc", "[LANG]\nname=Short\n");
    QDir().mkpath(rig->f.app.filePath("language/DE_DE"));
    QFile(rig->f.app.filePath("language/FILE_NOT_DIR")).open(QIODevice::WriteOnly);

    rig->f.store()->setParam(QLatin1String("SYS/lang"), QStringLiteral("ZH_CN"));
    SettingCommonWnd zh;
    auto* combo = zh.findChild<QComboBox*>("cmbLang");
    // Name order ignoring case; a pack without lang.ini gives an empty text.
    QCOMPARE(zh.languageCodes(), (QStringList{"DE_DE", "en_US", "ZH_CN"}));
    QCOMPARE(combo->itemText(0), QString());
    QCOMPARE(combo->itemText(1), QStringLiteral("English"));
    // The remark is added in brackets while ZH_CN is the stored language; under en_US the same
    // entry shows its bare name.
    QCOMPARE(combo->itemText(2), QString::fromUtf8("简体中文(默认)"));
    QCOMPARE(combo->currentIndex(), 2);

    rig->f.store()->setParam(QLatin1String("SYS/lang"), QStringLiteral("en_US"));
    SettingCommonWnd en;
    combo = en.findChild<QComboBox*>("cmbLang");
    QCOMPARE(combo->itemText(2), QString::fromUtf8("简体中文"));
    QCOMPARE(combo->currentIndex(), 1);

    rig->f.store()->setParam(QLatin1String("SYS/lang"), QStringLiteral("FR_FR"));
    SettingCommonWnd none;
    QCOMPARE(none.findChild<QComboBox*>("cmbLang")->currentIndex(), -1);
}

void TestSettingsCommon::languageRestart_data()
{
    QTest::addColumn<bool>("changed");
    // The buttons to press in the order the boxes come up: first the restart question, then, after
    // a Yes with unsaved changes, the save question.
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<int>("restarts");
    using B = QMessageBox::StandardButton;
    QTest::newRow("no restart") << false << QList<B>{QMessageBox::No} << 0;
    QTest::newRow("restart, nothing to save") << false << QList<B>{QMessageBox::Yes} << 1;
    QTest::newRow("restart, changes discarded") << true << QList<B>{QMessageBox::Yes, QMessageBox::No} << 1;
    QTest::newRow("save question cancelled") << true << QList<B>{QMessageBox::Yes, QMessageBox::Cancel} << 0;
    // NoButton stands for closing the box without an answer, which has to act like Cancel: no
    // restart.
    QTest::newRow("save question closed") << true << QList<B>{QMessageBox::Yes, QMessageBox::NoButton} << 0;
}

void TestSettingsCommon::languageRestart()
{
    QFETCH(bool, changed);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(int, restarts);
    // The list is sorted by name, so EN_US gets index 0 and ZH_CN index 1, the one activated
    // below.
    QDir().mkpath(rig->f.app.filePath("language/EN_US"));
    QDir().mkpath(rig->f.app.filePath("language/ZH_CN"));
    rig->f.store()->setParam(QLatin1String("SYS/lang"), QStringLiteral("EN_US"));
    SettingCommonWnd page;
    int restarted = 0;
    SettingCommonWnd::setRestartHook([&restarted] { ++restarted; });
    if (changed) {
        rig->f.facade()->setLensSize(100);
        rig->f.facade()->createText(QStringLiteral("unsaved"));
        QVERIFY(rig->f.window->isDocChanged());
    }
    QStringList texts;
    // The answers must be lined up before the signal, because the boxes open and close inside the
    // emit and the checks follow directly.
    answerBoxes(answers, &texts);
    auto* combo = page.findChild<QComboBox*>("cmbLang");
    // Qt keeps activated for a choice made by the user and setCurrentIndex does not emit it, so
    // the signal is sent by hand.
    emit combo->activated(1);
    QCOMPARE(restarted, restarts);
    QCOMPARE(texts.value(0), QString::fromUtf8("需重启软件才生效,是否立即重启?"));
    if (changed)
        QCOMPARE(texts.value(1), QString::fromUtf8("是否保存当前文件？"));
    // The choice is stored whatever the answer.
    QCOMPARE(rig->config().value("SYS/lang"), QStringLiteral("ZH_CN"));
}

QTEST_MAIN(TestSettingsCommon)
#include "tst_settings1_common.moc"
