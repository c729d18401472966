#include <QtTest>

#include "app/services/settingkeys.h"
#include "common/document_facadefixture.h"
#include "common/objects_kindfield.h"
#include "jobs/penfiles.h"
#include "objects/cobjimageoutline.h"

// Jobs the facade must not send: settings the machine cannot be given and
// objects a builder refuses. Each is refused with its own reason and no
// records; a sound job of the same kind still builds.
class TestJobRefusal : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_f = new FacadeFixture; }
    void cleanup()
    {
        delete m_f;
        m_f = nullptr;
    }
    void refused_data();
    void refused();
    void nothingQueued_data();
    void nothingQueued();
    void testPatternMarks();

private:
    FacadeFixture* m_f = nullptr;
};

void TestJobRefusal::refused_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<double>("reliefPitch"); // 0: no relief object
    QTest::addColumn<double>("reliefDepth");
    QTest::addColumn<int>("error");          // 0: the job builds
    QTest::addColumn<QString>("reasonPart"); // in the reason of a refusal

    const QVariantMap axis0{{SettingKeys::MotorType, 4}, {"MOTOR/motor4PulseMM", 0}};
    const QVariantMap axis200{{SettingKeys::MotorType, 4}, {"MOTOR/motor4PulseMM", 200}};
    const int settings = EditObjectView::JOB_ERR_SETTINGS;
    const int notBuilt = EditObjectView::JOB_ERR_NOT_BUILT;
    QTest::newRow("extension axis, 0 pulses/mm") << 2 << axis0 << 0.0 << 0.0 << notBuilt << "扩展轴";
    QTest::newRow("extension axis, 200 pulses/mm") << 2 << axis200 << 0.0 << 0.0 << 0 << "";
    QTest::newRow("deep engraving, step 0")
        << 5 << QVariantMap{{SettingKeys::MotorStepDeep, 0.0}, {SettingKeys::MotorDeep, 1.0}} << 0.0 << 0.0
        << settings << "深度雕刻";
    QTest::newRow("deep engraving, step below 0")
        << 5 << QVariantMap{{SettingKeys::MotorStepDeep, -0.1}, {SettingKeys::MotorDeep, 1.0}} << 0.0 << 0.0
        << settings << "深度雕刻";
    QTest::newRow("deep engraving, step 0.1")
        << 5 << QVariantMap{{SettingKeys::MotorStepDeep, 0.1}, {SettingKeys::MotorDeep, 1.0}} << 0.0 << 0.0 << 0
        << "";
    // The builder's own reason, not the generic one.
    QTest::newRow("relief of 256 layers") << 0 << QVariantMap() << 0.5 << 128.0 << notBuilt << "浮雕层数超出范围";
    QTest::newRow("relief pitch below 0") << 0 << QVariantMap() << -0.1 << 10.0 << notBuilt << "浮雕层距";
}

void TestJobRefusal::refused()
{
    QFETCH(int, mode);
    QFETCH(QVariantMap, settings);
    QFETCH(double, reliefPitch);
    QFETCH(double, reliefDepth);
    QFETCH(int, error);
    QFETCH(QString, reasonPart);
    m_f->params.setParam(QLatin1String(SettingKeys::MarkMode), mode);
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        m_f->params.setParam(it.key(), it.value().toDouble());
    m_f->addRect(10, 10, 0, 0);
    if (reliefPitch != 0) {
        m_f->doc.addObjItem(greyRelief(2, 1, reliefPitch, reliefDepth));
    }
    m_f->doc.setSelMark(false);

    QSignalSpy errors(m_f->view, &EditObjectView::devErrorChanged);
    const MarkDataList list = m_f->view->buildMarkList();
    const QString reason = GlobalCfg::getInstance()->m_strErrReason;
    if (error == 0) {
        QVERIFY2(!list.isEmpty() && errors.isEmpty(), qPrintable(reason));
        return;
    }
    QVERIFY(list.isEmpty());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(1).toInt(), error);
    QVERIFY2(reason.contains(reasonPart), qPrintable(reason));
}

// Through the whole start, on the simulated machine: a relief without a
// dot pitch in every mode (the 3D road of modes 0 and 1 included) and pen
// values outside their ranges stop the job before a single block is
// queued, with a reason; a sound pen still marks.
void TestJobRefusal::nothingQueued_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariantMap>("pen"); // over the reader defaults of pen 1
    QTest::addColumn<bool>("relief");
    QTest::addColumn<double>("reliefPitch");
    QTest::addColumn<int>("error"); // 0: the job is marked
    QTest::addColumn<QString>("reasonPart");

    const int settings = EditObjectView::JOB_ERR_SETTINGS;
    const int notBuilt = EditObjectView::JOB_ERR_NOT_BUILT;
    for (int mode : {0, 1, 5}) {
        QTest::addRow("mode %d, relief pitch 0", mode) << mode << QVariantMap() << true << 0.0 << notBuilt << "浮雕层距";
        QTest::addRow("mode %d, relief pitch -0.1", mode)
            << mode << QVariantMap() << true << -0.1 << notBuilt << "浮雕层距";
    }
    QTest::newRow("power 250 %") << 0 << QVariantMap{{"power", 250.0}} << false << 0.0 << settings << "power = 250";
    QTest::newRow("power nan") << 0 << QVariantMap{{"power", qQNaN()}} << false << 0.0 << settings << "power";
    QTest::newRow("freq 1e308") << 0 << QVariantMap{{"freq", 1e308}} << false << 0.0 << settings << "freq";
    QTest::newRow("speed -1500") << 0 << QVariantMap{{"markSpeed", -1500.0}} << false << 0.0 << settings
                                 << "markSpeed";
    QTest::newRow("jump speed inf") << 1 << QVariantMap{{"jumpSpeed", qInf()}} << false << 0.0 << settings
                                    << "jumpSpeed";
    QTest::newRow("100000000 passes") << 0 << QVariantMap{{"markCount", 100000000}} << false << 0.0 << settings
                                      << "markCount";
    QTest::newRow("sound pen") << 0 << QVariantMap{{"power", 45.5}} << false << 0.0 << 0 << "";
}

void TestJobRefusal::nothingQueued()
{
    QFETCH(int, mode);
    QFETCH(QVariantMap, pen);
    QFETCH(bool, relief);
    QFETCH(double, reliefPitch);
    QFETCH(int, error);
    QFETCH(QString, reasonPart);
    MachineSim sim;
    QVERIFY(m_f->startAndConnect(sim, true));
    m_f->params.setParam(QLatin1String(SettingKeys::MarkMode), mode);
    m_f->params.setParam(QLatin1String(SettingKeys::MotorStepDeep), 0.1);
    m_f->params.setParam(QLatin1String(SettingKeys::MotorDeep), 0.1);
    QVariantMap map = PenFiles::defaults();
    for (auto it = pen.cbegin(); it != pen.cend(); ++it)
        map.insert(it.key(), it.value());
    m_f->view->setPenParam(0, map);
    m_f->addRect(10, 10, 0, 0);
    if (relief) {
        m_f->doc.addObjItem(greyRelief(8, 8, reliefPitch, 1.0));
    }
    m_f->doc.setSelMark(false);
    m_f->sel()->Clear();

    QSignalSpy errors(m_f->view, &EditObjectView::devErrorChanged);
    QCOMPARE(m_f->view->startMark(mode), 0);
    if (error == 0) {
        QTRY_VERIFY_WITH_TIMEOUT(sim.executor().jobsCompleted() == 1 || !errors.isEmpty(), 10000);
        QVERIFY2(errors.isEmpty(), qPrintable(GlobalCfg::getInstance()->m_strErrReason));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 5000);
    QCOMPARE(errors.at(0).at(1).toInt(), error);
    const QString reason = GlobalCfg::getInstance()->m_strErrReason;
    QVERIFY2(reason.contains(reasonPart), qPrintable(reason));
    // Time for anything queued to reach the machine.
    QTest::qWait(300);
    QCOMPARE(sim.executor().blocksReceived(), 0);
    QCOMPARE(sim.executor().recordsReceived(), 0);
    QCOMPARE(sim.executor().jobsCompleted(), 0);
}

// The program's own test square marks at 5000 kHz, above the laser kind's
// range: started through the test patterns' road, the check lets it through.
void TestJobRefusal::testPatternMarks()
{
    MachineSim sim;
    QVERIFY(m_f->startAndConnect(sim, true));
    m_f->params.setParam(QLatin1String(SettingKeys::MarkMode), 0);
    QVERIFY(m_f->view->createRectTest(30, 5000, 100, 1000));
    QSignalSpy errors(m_f->view, &EditObjectView::devErrorChanged);
    QCOMPARE(m_f->view->startTestPatternMark(0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(sim.executor().jobsCompleted() == 1 || !errors.isEmpty(), 10000);
    QVERIFY2(errors.isEmpty(), qPrintable(GlobalCfg::getInstance()->m_strErrReason));
}

QTEST_MAIN(TestJobRefusal)
#include "tst_jobrefusal.moc"
