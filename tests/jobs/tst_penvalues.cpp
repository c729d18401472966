#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/services/settingkeys.h"
#include "common/document_facadefixture.h"
#include "common/testapp.h"
#include "common/testpaths.h"
#include "jobs/penfiles.h"
#include "objects/cobjvector.h"

// What reaches the laser of a document's pens and objects' own parameters:
// documents saved, opened again and marked on the simulated machine, the
// parameter records read back from the machine's command log.
class TestPenValues : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void completeMapsAsRecorded_data();
    void completeMapsAsRecorded();

private:
    // Saves the document, opens it again and marks it; the laser parameter
    // records of every data block as the machine got them, each
    // [opcode, 32-bit value].
    QJsonArray markReopened(int mode = 0);

    TestAppFolder* m_app = nullptr;
    FacadeFixture* m_f = nullptr;
    MachineSim* m_sim = nullptr;
};

namespace {

// A complete pen in the laser kinds' ranges, as a pen file gives it
// (single-precision reals).
QVariantMap completePen(float scale = 1.0f)
{
    return {{"power", 45.5f * scale},       {"freq", 30.0f * scale},       {"markSpeed", 1000.0f * scale},
            {"maxMarkSpeed", 6000.0f},      {"pulseWidth", 10.0f * scale}, {"jumpSpeed", 4000.0f * scale},
            {"laserOnDelay", 100.0f * scale}, {"laserOffDelay", 200.0f * scale}, {"jumpDelay", 300.0f * scale},
            {"polygonDelay", 50.0f * scale}, {"markEndDelay", 10.0f * scale}, {"markCount", 1.0f},
            {"markPoint", 5.0f * scale}};
}

QString recordedPath()
{
    return QString(BEAMDESK_TEST_DATA) + QStringLiteral("/jobs/penvalues-recorded.json");
}

} // namespace

void TestPenValues::init()
{
    m_app = new TestAppFolder;
    m_f = new FacadeFixture;
    m_sim = new MachineSim;
    QVERIFY(m_f->startAndConnect(*m_sim, true));
    m_f->params.setParam(QLatin1String(SettingKeys::MarkMode), 0);
    m_f->params.setTmpParam(QLatin1String(SettingKeys::TmpMaxMarkSpeed), 6000.0);
}

void TestPenValues::cleanup()
{
    delete m_f;
    m_f = nullptr;
    delete m_sim;
    m_sim = nullptr;
    delete m_app;
    m_app = nullptr;
}

QJsonArray TestPenValues::markReopened(int mode)
{
    const QString path = m_app->filePath(QStringLiteral("job.bwf"));
    if (!m_f->view->saveFile(path, QStringLiteral("00:00:01")))
        return {};
    m_f->doc.clear();
    m_f->view->openFile(path);
    m_f->doc.setSelMark(false);
    m_f->sel()->Clear();
    m_sim->clearCommandLog();
    QSignalSpy errors(m_f->view, &EditObjectView::devErrorChanged);
    const int jobsBefore = m_sim->executor().jobsCompleted();
    if (m_f->view->startMark(mode) != 0)
        return {};
    if (!QTest::qWaitFor([&] { return m_sim->executor().jobsCompleted() > jobsBefore || !errors.isEmpty(); },
                         10000)
        || !errors.isEmpty())
        return {};
    QJsonArray params;
    for (const QJsonObject& e : m_sim->commandsNamed(QStringLiteral("PARAM_MARK_DATA"))) {
        for (const QJsonValue& p : e.value(QLatin1String("fields")).toObject().value(QLatin1String("params")).toArray()) {
            const QJsonArray r = p.toArray();
            const qint32 value = qint32((quint32(r.at(2).toInt()) << 16) | quint32(r.at(3).toInt()));
            params.append(QJsonArray{r.at(1).toInt(), value});
        }
    }
    return params;
}

// Complete maps inside the ranges keep every record, its order and its
// value, as the program sent them before maps were read into typed values.
// BEAMDESK_RECORD=1 writes the file instead of comparing with it.
void TestPenValues::completeMapsAsRecorded_data()
{
    QTest::addColumn<int>("laserType");
    QTest::addColumn<QVariantMap>("pen0");
    QTest::addColumn<QVariantMap>("pen1");
    QTest::addColumn<QVariantList>("objects"); // per rectangle: [pen, own map]

    QVariantMap percent = completePen();
    percent.insert("isSpeedPercent", true);
    percent.insert("markSpeed", 50.0);
    QTest::newRow("pen map, CO2") << 0 << completePen() << completePen() << QVariantList{QVariantList{0, QVariantMap()}};
    QTest::newRow("own map over its pen")
        << 0 << completePen() << completePen()
        << QVariantList{QVariantList{0, QVariant(completePen(1.5f))}};
    QTest::newRow("pens alternating, fiber")
        << 1 << completePen() << completePen(2.0f)
        << QVariantList{QVariantList{0, QVariantMap()}, QVariantList{1, QVariantMap()}, QVariantList{0, QVariantMap()},
                        QVariantList{0, QVariantMap()}};
    QTest::newRow("same own map twice")
        << 0 << completePen() << completePen()
        << QVariantList{QVariantList{0, QVariant(completePen(1.5f))}, QVariantList{1, QVariant(completePen(1.5f))}};
    QTest::newRow("per-cent speed 50") << 0 << percent << completePen() << QVariantList{QVariantList{0, QVariantMap()}};
}

void TestPenValues::completeMapsAsRecorded()
{
    QFETCH(int, laserType);
    QFETCH(QVariantMap, pen0);
    QFETCH(QVariantMap, pen1);
    QFETCH(QVariantList, objects);
    m_f->params.setParam(QLatin1String(SettingKeys::LaserType), laserType);
    m_f->view->setPenParam(0, pen0);
    m_f->view->setPenParam(1, pen1);
    for (int i = 0; i < objects.size(); ++i) {
        const QVariantList o = objects.at(i).toList();
        CObjVector* obj = m_f->addRect(5, 5, -30 + 12 * i, 0);
        obj->m_nPenNumber = o.at(0).toInt();
        obj->setMarkProperty(o.at(1).toMap());
    }
    const QJsonArray params = markReopened();
    QVERIFY(!params.isEmpty());

    QFile file(recordedPath());
    QJsonObject recorded;
    if (file.open(QIODevice::ReadOnly))
        recorded = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    const QString row = QString::fromUtf8(QTest::currentDataTag());
    if (qEnvironmentVariableIntValue("BEAMDESK_RECORD") == 1) {
        recorded.insert(row, params);
        QDir().mkpath(QFileInfo(recordedPath()).path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(recorded).toJson(QJsonDocument::Indented));
        return;
    }
    QVERIFY2(recorded.contains(row), qPrintable(row));
    QCOMPARE(QJsonDocument(params).toJson(QJsonDocument::Compact),
             QJsonDocument(recorded.value(row).toArray()).toJson(QJsonDocument::Compact));
}

QTEST_MAIN(TestPenValues)
#include "tst_penvalues.moc"
