#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/services/settingkeys.h"
#include "common/document_facadefixture.h"
#include "common/testpaths.h"
#include "jobs/pens/penfiles.h"
#include "jobs/pens/penvalues.h"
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
    void openedAndMarked_data();
    void openedAndMarked();
    void testPatternRoad_data();
    void testPatternRoad();
    void limitBeyondItsSource_data();
    void limitBeyondItsSource();
    void keyInNoMap_data();
    void keyInNoMap();

private:
    struct Marked {
        QJsonArray params; // [opcode, 32-bit value] of every data block, in order
        int error = 0;     // devErrorChanged's code, 0 when the job ran
        QString reason;
    };
    // Saves the document and opens it again; reopen opens the file as the
    // main window does, all objects to be marked. mark marks the document:
    // what the machine got of it.
    bool saveAndOpen();
    void reopen(const QString& path);
    Marked mark(bool testPattern = false);
    QJsonArray markReopened();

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
}

bool TestPenValues::saveAndOpen()
{
    const QString path = m_f->app.filePath(QStringLiteral("job.bwf"));
    if (!m_f->view->saveFile(path, QStringLiteral("00:00:01")))
        return false;
    reopen(path);
    return true;
}

void TestPenValues::reopen(const QString& path)
{
    m_f->doc.clear();
    m_f->view->openFile(path);
    m_f->doc.setSelMark(false);
    m_f->sel()->Clear();
}

TestPenValues::Marked TestPenValues::mark(bool testPattern)
{
    Marked out;
    m_sim->clearCommandLog();
    QSignalSpy errors(m_f->view, &EditObjectView::devErrorChanged);
    const int jobsBefore = m_sim->executor().jobsCompleted();
    const int started = testPattern ? m_f->view->startTestPatternMark(0) : m_f->view->startMark(0);
    if (started != 0) {
        out.error = -1;
        return out;
    }
    (void)QTest::qWaitFor([&] { return m_sim->executor().jobsCompleted() > jobsBefore || !errors.isEmpty(); }, 10000);
    if (!errors.isEmpty()) {
        out.error = errors.first().at(1).toInt();
        out.reason = GlobalCfg::getInstance()->m_strErrReason;
        // Time for anything queued to reach the machine.
        QTest::qWait(200);
    }
    for (const QJsonObject& e : m_sim->commandsNamed(QStringLiteral("PARAM_MARK_DATA"))) {
        for (const QJsonValue& p : e.value(QLatin1String("fields")).toObject().value(QLatin1String("params")).toArray()) {
            const QJsonArray r = p.toArray();
            const qint32 value = qint32((quint32(r.at(2).toInt()) << 16) | quint32(r.at(3).toInt()));
            out.params.append(QJsonArray{r.at(1).toInt(), value});
        }
    }
    return out;
}

QJsonArray TestPenValues::markReopened()
{
    if (!saveAndOpen())
        return {};
    const Marked m = mark();
    return m.error == 0 ? m.params : QJsonArray();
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
        // One line a row.
        QStringList rows;
        for (auto it = recorded.constBegin(); it != recorded.constEnd(); ++it)
            rows << QStringLiteral("  \"%1\": %2").arg(it.key(), QString::fromUtf8(QJsonDocument(it.value().toArray()).toJson(QJsonDocument::Compact)));
        file.write(QStringLiteral("{\n%1\n}\n").arg(rows.join(QStringLiteral(",\n"))).toUtf8());
        return;
    }
    QVERIFY2(recorded.contains(row), qPrintable(row));
    QCOMPARE(QJsonDocument(params).toJson(QJsonDocument::Compact),
             QJsonDocument(recorded.value(row).toArray()).toJson(QJsonDocument::Compact));
}

namespace {

// The default pen files of the two laser kinds under test, and what their
// values give on a 100 mm field (655.35 virtual units per mm).
QVariantMap defaultPen(int laserType)
{
    return {{"power", 40},         {"freq", laserType == 0 ? 25 : 60}, {"markSpeed", 800}, {"maxMarkSpeed", 5000},
            {"pulseWidth", 20},    {"jumpSpeed", 3000},  {"laserOnDelay", 120}, {"laserOffDelay", 250},
            {"jumpDelay", 350},    {"polygonDelay", 60}, {"markEndDelay", 20},  {"markCount", 2},
            {"markPoint", 7}};
}

// Records by opcode, in the order they are sent.
const int kOps[12] = {5, 6, 8, 9, 7, 12, 14, 3, 10, 4, 11, 15};

using Wire = QMap<int, qint64>; // opcode -> value

Wire defaultWire(int laserType)
{
    return {{5, 524280}, {6, 20000}, {8, 120}, {9, 250}, {7, 1966050}, {12, 20},
            {14, 7},     {3, laserType == 0 ? 25000 : 60000}, {10, 350}, {4, 400}, {11, 60}, {15, 2}};
}
// completePen() and completePen(1.5f).
Wire penWire()
{
    return {{5, 655350}, {6, 10000}, {8, 100}, {9, 200}, {7, 2621400}, {12, 10},
            {14, 5},     {3, 30000}, {10, 300}, {4, 455}, {11, 50}, {15, 1}};
}
Wire ownWire()
{
    return {{5, 983025}, {6, 15000}, {8, 150}, {9, 300}, {7, 3932100}, {12, 15},
            {14, 8},     {3, 45000}, {10, 450}, {4, 682}, {11, 75}, {15, 1}};
}

// The 12 records as the machine's log gives them, in the order they are sent.
QByteArray wireText(const Wire& wire)
{
    QJsonArray out;
    for (int op : kOps)
        out.append(QJsonArray{op, double(wire.value(op))});
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

// CO2 5-100 kHz, fiber 20-200 kHz.
void setFreqRanges(ParamManage& store)
{
    store.setParam(QStringLiteral("LASER/iCO2MinFreq"), 5);
    store.setParam(QStringLiteral("LASER/iCO2MaxFreq"), 100);
    store.setParam(QStringLiteral("LASER/iIPGMinFreq"), 20);
    store.setParam(QStringLiteral("LASER/iIPGMaxFreq"), 200);
}

int opOf(const QString& key)
{
    static const QMap<QString, int> ops{{"markSpeed", 5}, {"pulseWidth", 6},   {"laserOnDelay", 8},
                                        {"laserOffDelay", 9}, {"jumpSpeed", 7}, {"markEndDelay", 12},
                                        {"markPoint", 14}, {"freq", 3},        {"jumpDelay", 10},
                                        {"power", 4},      {"polygonDelay", 11}, {"markCount", 15}};
    return ops.value(key);
}

void writeDefaultPen(const QString& path, const QVariantMap& pen)
{
    QDir().mkpath(QFileInfo(path).path());
    QSettings file(path, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    file.beginGroup(QStringLiteral("PARAM"));
    for (auto it = pen.cbegin(); it != pen.cend(); ++it)
        file.setValue(it.key(), it.value());
    file.endGroup();
    file.sync();
}

} // namespace

// A document with one rectangle, its pen's map or its own map changed, saved,
// opened again and marked; the laser kinds' ranges CO2 5-100 kHz and fiber
// 20-200 kHz. Values outside their ranges in the file are replaced on opening
// by the default pen's and listed; values that get in after opening refuse
// the job before anything is queued. No row sends a speed of 0, a repeat
// count of 0 or a frequency outside the kind's range (test patterns aside).
void TestPenValues::openedAndMarked_data()
{
    QTest::addColumn<int>("laserType");
    QTest::addColumn<bool>("own");          // the rectangle's own map, else its pen's
    QTest::addColumn<QVariantMap>("change"); // over the complete map
    QTest::addColumn<QString>("removed");    // key taken out of it
    QTest::addColumn<bool>("afterOpen");     // changed in the open document, not in the file
    QTest::addColumn<QString>("replaced");   // in the message on opening; empty: none
    QTest::addColumn<QVariantMap>("wire");   // opcode -> value, over the complete map's records
    QTest::addColumn<QString>("refusal");    // the job is refused with this in its reason

    const QVariantMap none;
    const auto w = [](std::initializer_list<std::pair<int, qint64>> l) {
        QVariantMap m;
        for (const auto& p : l)
            m.insert(QString::number(p.first), p.second);
        return m;
    };
    for (int kind : {0, 1}) {
        const QString k = kind == 0 ? QStringLiteral("CO2") : QStringLiteral("fiber");
        for (int i = 0; i < 12; ++i) {
            const QString key = PenValues::recordKeys().at(i);
            const int op = opOf(key);
            // A pen's missing key is the default pen file's; an own map's, its pen's.
            QTest::addRow("%s, pen without %s", qPrintable(k), qPrintable(key))
                << kind << false << none << key << false << QString() << w({{op, defaultWire(kind).value(op)}})
                << QString();
            QTest::addRow("%s, own map without %s", qPrintable(k), qPrintable(key))
                << kind << true << none << key << false << QString() << w({{op, penWire().value(op)}}) << QString();
        }
    }
    const QVariantMap texts{{"jumpSpeed", "4000.5"}, {"markCount", "1.0"}, {"laserOnDelay", "1e2"}};
    const QVariantMap textWire = w({{7, 2622055}, {15, 1}, {8, 100}});
    QTest::newRow("pen, numbers as text") << 0 << false << texts << QString() << false << QString() << textWire
                                          << QString();
    QTest::newRow("own map, numbers as text") << 0 << true << texts << QString() << false << QString() << textWire
                                              << QString();

    const QVariantMap pct05{{"isSpeedPercent", true}, {"markSpeed", 0.5}};
    QTest::newRow("per-cent speed 0.5") << 0 << false << pct05 << QString() << false << "markSpeed = 0.5"
                                        << w({{5, 524280}}) << QString();
    QTest::newRow("per-cent speed 0.5 after opening")
        << 0 << false << pct05 << QString() << true << QString() << none << "markSpeed = 0.5";
    QTest::newRow("per-cent speed 100")
        << 0 << false << QVariantMap{{"isSpeedPercent", true}, {"markSpeed", 100}} << QString() << false << QString()
        << w({{5, 3276750}}) << QString();

    struct Freq {
        int kind;
        double kHz;
        bool inside;
    };
    for (const Freq& f : {Freq{0, 5, true}, Freq{0, 100, true}, Freq{0, 4.9, false}, Freq{0, 100.1, false},
                          Freq{0, 3000, false}, Freq{0, 500, false}, Freq{1, 20, true}, Freq{1, 200, true},
                          Freq{1, 19.9, false}, Freq{1, 200.5, false}}) {
        const QString text = QString::number(f.kHz);
        const char* kind = f.kind == 0 ? "CO2" : "fiber";
        const qint64 hz = f.inside ? qint64(f.kHz * 1000) : defaultWire(f.kind).value(3);
        QTest::addRow("%s, freq %s", kind, qPrintable(text))
            << f.kind << false << QVariantMap{{"freq", f.kHz}} << QString() << false
            << (f.inside ? QString() : QStringLiteral("freq = ") + text) << w({{3, hz}}) << QString();
    }
    QTest::newRow("own map, freq 3000") << 0 << true << QVariantMap{{"freq", 3000}} << QString() << false
                                        << "freq = 3000" << w({{3, 25000}}) << QString();
    QTest::newRow("pen, freq 3000 after opening") << 0 << false << QVariantMap{{"freq", 3000}} << QString() << true
                                                  << QString() << none << "笔 1 的参数: freq = 3000";
    QTest::newRow("own map, freq 500 after opening") << 0 << true << QVariantMap{{"freq", 500}} << QString() << true
                                                     << QString() << none << "freq = 500";
    QTest::newRow("speed 0.001") << 0 << false << QVariantMap{{"markSpeed", 0.001}} << QString() << false
                                 << "markSpeed = 0.001" << w({{5, 524280}}) << QString();
    QTest::newRow("own map, speed 0.001 after opening")
        << 0 << true << QVariantMap{{"markSpeed", 0.001}} << QString() << true << QString() << none
        << "markSpeed = 0.001";
}

void TestPenValues::openedAndMarked()
{
    QFETCH(int, laserType);
    QFETCH(bool, own);
    QFETCH(QVariantMap, change);
    QFETCH(QString, removed);
    QFETCH(bool, afterOpen);
    QFETCH(QString, replaced);
    QFETCH(QVariantMap, wire);
    QFETCH(QString, refusal);

    m_f->params.setParam(QLatin1String(SettingKeys::LaserType), laserType);
    setFreqRanges(m_f->params);
    // Where the program looks for them: below its application folder.
    writeDefaultPen(PenFiles::absolutePath("markParam/param/co2/default"), defaultPen(0));
    writeDefaultPen(PenFiles::absolutePath("markParam/param/fiber/default"), defaultPen(1));
    m_f->view->initPenParam();

    const auto changed = [&](QVariantMap map) {
        for (auto it = change.cbegin(); it != change.cend(); ++it)
            map.insert(it.key(), it.value());
        map.remove(removed);
        return map;
    };
    const QVariantMap pen = completePen();
    const QVariantMap ownMap = completePen(1.5f);
    m_f->view->setPenParam(0, own || afterOpen ? pen : changed(pen));
    CObjVector* rect = m_f->addRect(5, 5, 0, 0);
    if (own)
        rect->setMarkProperty(afterOpen ? ownMap : changed(ownMap));

    const QString path = m_f->app.filePath(QStringLiteral("job.bwf"));
    QVERIFY(m_f->view->saveFile(path, QStringLiteral("00:00:01")));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray onDisk = saved.readAll();
    saved.close();
    reopen(path);
    const QString message = m_f->view->openReplacedValues();
    if (replaced.isEmpty())
        QVERIFY2(message.isEmpty(), qPrintable(message));
    else
        QVERIFY2(message.contains(replaced), qPrintable(message));
    // Replaced in the document only: the file is what it was.
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), onDisk);
    saved.close();

    if (afterOpen) {
        if (own) {
            CObjBase* obj = m_f->doc.getMarkObjList().value(0);
            QVERIFY(obj);
            obj->setMarkProperty(changed(obj->getMarkProperty()));
        } else {
            m_f->view->setPenParam(0, changed(m_f->view->getPenParam(0)));
        }
    }
    const Marked m = mark();
    if (!refusal.isEmpty()) {
        QCOMPARE(m.error, int(EditObjectView::JOB_ERR_SETTINGS));
        QVERIFY2(m.reason.contains(refusal), qPrintable(m.reason));
        QVERIFY(m_sim->commandsNamed(QStringLiteral("PARAM_MARK_DATA")).isEmpty());
        QVERIFY(m_sim->commandsNamed(QStringLiteral("PARAM_PREVIEW_DATA")).isEmpty());
        QCOMPARE(m_sim->executor().blocksReceived(), 0);
        return;
    }
    QVERIFY2(m.error == 0, qPrintable(m.reason));
    Wire expected = own ? ownWire() : penWire();
    for (auto it = wire.cbegin(); it != wire.cend(); ++it)
        expected.insert(it.key().toInt(), it.value().toLongLong());
    QCOMPARE(QJsonDocument(m.params).toJson(QJsonDocument::Compact), wireText(expected));
    const double minHz = laserType == 0 ? 5000 : 20000;
    const double maxHz = laserType == 0 ? 100000 : 200000;
    for (const QJsonValue& r : m.params) {
        const int op = r.toArray().at(0).toInt();
        const double v = r.toArray().at(1).toDouble();
        if (op == 5 || op == 7 || op == 15)
            QVERIFY2(v > 0, qPrintable(QStringLiteral("opcode %1 sent as %2").arg(op).arg(v)));
        if (op == 3)
            QVERIFY2(v >= minHz && v <= maxHz, qPrintable(QStringLiteral("%1 Hz").arg(v)));
    }
}

// A frequency limit in config.ini beyond what the laser source can take
// bounds nothing: the source's own range does (CO2: 300 kHz), so a pen's
// 3000 kHz never reaches the machine.
void TestPenValues::limitBeyondItsSource_data()
{
    QTest::addColumn<QString>("limit");  // "LASER/iCO2MaxFreq" as stored
    QTest::addColumn<double>("penKHz");
    QTest::addColumn<qint64>("sentHz");  // 0: the job is refused
    QTest::newRow("limit 1000000000, pen 3000 kHz") << "1000000000" << 3000.0 << qint64(0);
    QTest::newRow("limit 1000000000, pen 250 kHz") << "1000000000" << 250.0 << qint64(250000);
    QTest::newRow("limit 100, pen 250 kHz") << "100" << 250.0 << qint64(0);
    QTest::newRow("limit 100, pen 30 kHz") << "100" << 30.0 << qint64(30000);
}

void TestPenValues::limitBeyondItsSource()
{
    QFETCH(QString, limit);
    QFETCH(double, penKHz);
    QFETCH(qint64, sentHz);
    {
        QSettings file(m_f->params.configFilePath(), QSettings::IniFormat);
        file.setValue("LASER/iLaserType", 0);
        file.setValue("LASER/iCO2MaxFreq", limit);
    }
    if (limit != "100")
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("iCO2MaxFreq"));
    m_f->params.readParamFromFile();
    m_f->addRect(5, 5, 0, 0);
    QVariantMap pen = completePen();
    pen.insert(QStringLiteral("freq"), penKHz);
    m_f->view->setPenParam(0, pen);

    const Marked m = mark();
    if (sentHz == 0) {
        QCOMPARE(m.error, int(EditObjectView::JOB_ERR_SETTINGS));
        QVERIFY2(m.reason.contains(QStringLiteral("freq = ")), qPrintable(m.reason));
        QCOMPARE(m_sim->executor().blocksReceived(), 0);
        return;
    }
    QVERIFY2(m.error == 0, qPrintable(m.reason));
    bool seen = false;
    for (const QJsonValue& r : m.params) {
        if (r.toArray().at(0).toInt() != 3)
            continue;
        QCOMPARE(qint64(r.toArray().at(1).toDouble()), sentHz);
        seen = true;
    }
    QVERIFY(seen);
}

// The calibration square marks at 5000 kHz, above the CO2 range: through
// the test patterns' own start only, and only while the document holds just
// what the test made.
void TestPenValues::testPatternRoad_data()
{
    QTest::addColumn<bool>("testRoad");
    QTest::addColumn<bool>("userObject"); // a rectangle of the user's added after the test
    QTest::addColumn<QString>("refusal");

    QTest::newRow("test pattern's start") << true << false << QString();
    QTest::newRow("plain start") << false << false << "freq = 5000";
    QTest::newRow("test pattern's start, document changed since") << true << true << "freq = 5000";
}

void TestPenValues::testPatternRoad()
{
    QFETCH(bool, testRoad);
    QFETCH(bool, userObject);
    QFETCH(QString, refusal);
    m_f->params.setParam(QLatin1String(SettingKeys::LaserType), 0);
    setFreqRanges(m_f->params);
    m_f->view->setPenParam(0, completePen());
    QVERIFY(m_f->view->createRectTest(30, 5000, 100, 1000));
    if (userObject)
        m_f->addRect(5, 5, 0, 0);
    m_f->doc.setSelMark(false);
    m_f->sel()->Clear();

    const Marked m = mark(testRoad);
    if (!refusal.isEmpty()) {
        QCOMPARE(m.error, int(EditObjectView::JOB_ERR_SETTINGS));
        QVERIFY2(m.reason.contains(refusal), qPrintable(m.reason));
        QCOMPARE(m_sim->executor().blocksReceived(), 0);
        return;
    }
    QVERIFY2(m.error == 0, qPrintable(m.reason));
    // Pen 1's values with the test's power, speed and frequency.
    Wire expected = penWire();
    expected.insert(4, 1000);
    expected.insert(3, 5000000);
    QCOMPARE(QJsonDocument(m.params).toJson(QJsonDocument::Compact), wireText(expected));
}

namespace {

// The pen file reader's own values for the keys a file lacks (power 100,
// freq 80, markSpeed 1500 ...), as they go out on the 100 mm field.
Wire readerDefaultWire()
{
    return {{5, 983025}, {6, 10000}, {8, 200}, {9, 350}, {7, 2621400}, {12, 0},
            {14, 2},     {3, 80000}, {10, 500}, {4, 1000}, {11, 100}, {15, 1}};
}

} // namespace

// A key that neither the rectangle's own map, its pen nor the default pen
// file holds: the pen file's reader gives its own value for it, and that is
// what goes to the laser; nothing is refused and no 0 is sent for it. Only
// a map read with nothing below it at all names the missing key.
void TestPenValues::keyInNoMap_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<QString>("key");
    for (const QString& key : PenValues::recordKeys()) {
        QTest::addRow("pen without %s", qPrintable(key)) << false << key;
        QTest::addRow("own map and pen without %s", qPrintable(key)) << true << key;
    }
}

void TestPenValues::keyInNoMap()
{
    QFETCH(bool, own);
    QFETCH(QString, key);
    m_f->params.setParam(QLatin1String(SettingKeys::LaserType), 0);
    setFreqRanges(m_f->params);
    QVariantMap lacking = defaultPen(0);
    lacking.remove(key);
    writeDefaultPen(PenFiles::absolutePath("markParam/param/co2/default"), lacking);
    QVariantMap pen = completePen();
    pen.remove(key);
    m_f->view->setPenParam(0, pen);
    CObjVector* rect = m_f->addRect(5, 5, 0, 0);
    if (own) {
        QVariantMap ownMap = completePen(1.5f);
        ownMap.remove(key);
        rect->setMarkProperty(ownMap);
    }
    const QJsonArray params = markReopened();
    QVERIFY(!params.isEmpty());
    Wire expected = own ? ownWire() : penWire();
    const int op = opOf(key);
    expected.insert(op, readerDefaultWire().value(op));
    QCOMPARE(QJsonDocument(params).toJson(QJsonDocument::Compact), wireText(expected));

    // Nothing below: the key is named, nothing is made of it.
    PenValues values;
    QString why;
    QVERIFY(!PenValues::read(PenValues::filled(pen, QVariantMap()), PenValues::Scale{100, 6000.0}, values, &why));
    QCOMPARE(why, QStringLiteral("缺少 %1，无处可取").arg(key));
}

QTEST_MAIN(TestPenValues)
#include "tst_penvalues.moc"
