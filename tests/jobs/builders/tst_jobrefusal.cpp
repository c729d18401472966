#include <QtTest>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "app/services/settingkeys.h"
#include "common/document_facadefixture.h"
#include "common/objects_kindfield.h"
#include "jobs/builders/jobinput.h"
#include "jobs/builders/jobrecordbound.h"
#include "jobs/pens/penfiles.h"
#include "objects/cobjimage.h"
#include "objects/cobjimageoutline.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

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
        JobRecordBound::setMaxRecordsForTest(-1);
        MarkDataList::setGrowthLimitForTest(-1);
        delete m_f;
        m_f = nullptr;
    }
    void refused_data();
    void refused();
    void nothingQueued_data();
    void nothingQueued();
    void testPatternMarks();
    void recordBound_data();
    void recordBound();
    void allocationFails_data();
    void allocationFails();

private:
    // A hatched square of 10 mm, its lines spacing mm apart.
    CObjVector* addHatch(double spacing);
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

CObjVector* TestJobRefusal::addHatch(double spacing)
{
    CObjVector* v = m_f->addRect(10, 10, 0, 0);
    QVariantMap map{{ObjKey::FillMode, 3}, {ObjKey::FillSpace, spacing}};
    v->setProperty(map, true);
    return v;
}

// A job is bounded by what the link can number, 65,536 blocks of 1,000
// records, and refused from the estimate before its records are made: a
// picture from its pixel grid at its DPI (the real bound: nothing of the
// picture is rendered, so the rows take no memory), a hatch from its lines
// (the bound set just at, or one record short of, the hatch's estimate).
void TestJobRefusal::recordBound_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("size"); // picture: side in mm at 2000 dpi; hatch: line spacing in mm
    QTest::addColumn<int>("boundOffset"); // hatch: the bound against its estimate
    QTest::addColumn<bool>("refused");

    // int(2000 x 102.8 / 25.4) = 8094: 8094² + the frame = 65,512,877 records;
    // 102.9 mm gives 8102², 65,642,445.
    QTest::newRow("picture just under") << "picture" << 102.8 << 0 << false;
    QTest::newRow("picture just over") << "picture" << 102.9 << 0 << true;
    QTest::newRow("picture 300 mm") << "picture" << 300.0 << 0 << true;
    QTest::newRow("hatch at the bound") << "hatch" << 0.05 << 0 << false;
    QTest::newRow("hatch one past the bound") << "hatch" << 0.05 << -1 << true;
}

void TestJobRefusal::recordBound()
{
    QFETCH(QString, kind);
    QFETCH(double, size);
    QFETCH(int, boundOffset);
    QFETCH(bool, refused);
    m_f->params.setParam(QLatin1String(SettingKeys::MarkMode), 0);
    QTemporaryDir dir;
    CObjBase* obj = nullptr;
    JobRecordBound::Estimate estimate;
    QString basis;
    if (kind == "picture") {
        QImage black(8, 8, QImage::Format_RGB32);
        black.fill(Qt::black);
        const QString path = dir.filePath("black.png");
        QVERIFY(black.save(path));
        auto* img = new CObjImage;
        putOnField(img);
        QVERIFY(img->LoadImageFile(path.toUtf8().constData(), 0));
        m_f->doc.addObjItem(img);
        QVariantMap map{{ObjKey::ObjectWidth, float(size)}, {ObjKey::ObjectHeight, float(size)},
                        {KindKey::ImageUserDpiX, 2000}, {KindKey::ImageUserDpiY, 2000}};
        img->setProperty(map, true);
        obj = img;
        estimate = JobRecordBound::pictureEstimate(obj);
        const QSize grid = img->markPixelGrid();
        QCOMPARE(grid.width(), int(2000 * size / 25.4));
        basis = QString("%1 × %2 像素").arg(grid.width()).arg(grid.height());
        QVERIFY(estimate.records > qint64(grid.width()) * grid.height());
        QCOMPARE(JobRecordBound::fits(0, estimate), !refused);
        if (!refused)
            return; // the estimate only: building it would take a gigabyte
        // Nothing rendered: the object's data is not made at all.
        const JobInput in = JobInput::take(obj, JobInput::Mark);
        QVERIFY(in.mark.image.isNull());
        QVERIFY(!in.failure.isEmpty());
    } else {
        obj = addHatch(size);
        estimate = JobRecordBound::estimate(JobInput::take(obj, JobInput::Mark));
        basis = "路径点";
        JobRecordBound::setMaxRecordsForTest(estimate.records + boundOffset);
    }
    m_f->doc.setSelMark(false);

    QSignalSpy errors(m_f->view, &EditObjectView::devErrorChanged);
    QElapsedTimer clock;
    clock.start();
    const MarkDataList list = m_f->view->buildMarkList();
    const QString reason = GlobalCfg::getInstance()->m_strErrReason;
    if (!refused) {
        QVERIFY2(!list.isEmpty() && errors.isEmpty(), qPrintable(reason));
        // The estimate holds what was made.
        QVERIFY2(list.size() <= estimate.records, qPrintable(QString::number(list.size())));
        return;
    }
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY2(list.isEmpty(), qPrintable(QString("%1 records, estimate %2").arg(list.size()).arg(estimate.records)));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(1).toInt(), int(EditObjectView::JOB_ERR_NOT_BUILT));
    const QString expected = QString("对象“%1”约需 %2 条加工记录（")
                                 .arg(JobRecordBound::objectName(obj))
                                 .arg(estimate.records);
    QVERIFY2(reason.startsWith(expected), qPrintable(reason));
    QVERIFY2(reason.contains(basis), qPrintable(reason));
    QVERIFY2(reason.contains(QString("超过连接可编号的 %1 条（65536 块，每块 1000 条），任务未发送")
                                 .arg(JobRecordBound::maxRecords())),
             qPrintable(reason));
}

// Memory that runs out while a job's records are made (the list's growth
// made to fail at 500 records) refuses the job naming the object, both when
// the job is built in place and when Start builds it on its worker; nothing
// reaches the machine and the program goes on.
void TestJobRefusal::allocationFails_data()
{
    QTest::addColumn<bool>("start");
    QTest::newRow("built in place") << false;
    QTest::newRow("Start, on the worker") << true;
}

void TestJobRefusal::allocationFails()
{
    QFETCH(bool, start);
    MachineSim sim;
    if (start)
        QVERIFY(m_f->startAndConnect(sim, true));
    m_f->params.setParam(QLatin1String(SettingKeys::MarkMode), 0);
    const CObjVector* hatch = addHatch(0.02); // some 1,500 records
    m_f->doc.setSelMark(false);
    m_f->sel()->Clear();
    QSignalSpy errors(m_f->view, &EditObjectView::devErrorChanged);
    MarkDataList::setGrowthLimitForTest(500);
    if (start) {
        QCOMPARE(m_f->view->startMark(0), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 5000);
    } else {
        QVERIFY(m_f->view->buildMarkList().isEmpty());
    }
    MarkDataList::setGrowthLimitForTest(-1);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(1).toInt(), int(EditObjectView::JOB_ERR_NOT_BUILT));
    const QString reason = GlobalCfg::getInstance()->m_strErrReason;
    QCOMPARE(reason, QString("内存不足，无法生成对象“%1”的加工数据，任务未发送").arg(hatch->getObjectName()));
    if (start) {
        QTest::qWait(300);
        QCOMPARE(sim.executor().recordsReceived(), 0);
        QCOMPARE(sim.executor().jobsCompleted(), 0);
    }
    // The same job builds once memory is there.
    QVERIFY(!m_f->view->buildMarkList().isEmpty());
}

QTEST_MAIN(TestJobRefusal)
#include "tst_jobrefusal.moc"
