#include <QtTest>

#include "app/services/linkkeys.h"
#include "app/services/settingkeys.h"
#include "common/document_facadefixture.h"
#include "common/document_fixture.h"
#include "common/jobs_grblfixture.h"
#include "common/machinesim_client.h"
#include "common/machinesim_jobs.h"
#include "document/model/document.h"
#include "jobs/records/markopcodes.h"
#include "link/linkids.h"
#include "link/serialcontrol.h"
#include "objects/cobjimageoutline.h"
#include "objects/cobjvector.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"
#include "tools/machine-sim/machinesim.h"
#include "tools/machine-sim/simconstants.h"

namespace {

struct Line
{
    qint32 x0, y0, x1, y1;
    bool operator==(const Line& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

// The lines a record list draws with the laser on: every mark record from
// the point before it.
QList<Line> markedLines(const MarkDataList& recs)
{
    QList<Line> out;
    qint32 x = 0, y = 0;
    for (const MarkData& r : recs) {
        const int op = r.nCmd;
        if (op == MarkOp::MarkTo)
            out.append({x, y, r.nHigh, r.nLow});
        if (op == MarkOp::MarkTo || op == MarkOp::JumpTo || op == MarkOp::RasterTravel || op == MarkOp::Dot) {
            x = r.nHigh;
            y = r.nLow;
        }
    }
    return out;
}

} // namespace

// A G-code job from the document runs on the simulated G-code machine: the
// laser burns the image runs and the outline, and nothing on the travels.
class TestGrblSim : public QObject
{
    Q_OBJECT
private slots:
    void jobBurnsWhatTheDocumentShows_data();
    void jobBurnsWhatTheDocumentShows();
    void facadeMarksGcodeDevice_data();
    void facadeMarksGcodeDevice();
};

void TestGrblSim::jobBurnsWhatTheDocumentShows_data()
{
    QTest::addColumn<bool>("byPen");
    QTest::newRow("object ordered") << false;
    QTest::newRow("pen ordered") << true;
}

void TestGrblSim::jobBurnsWhatTheDocumentShows()
{
    QFETCH(bool, byPen);
    Document doc;
    setUpDocument(doc);
    doc.setPenParam(0, QVariantMap{{"markSpeed", 1000.0}, {"power", 50.0}, {"freq", 20.0}, {"markCount", 1}});
    CObjVector* rect = addRect(doc, 10, 6, -20, 10);
    QVariantMap outline{{ObjKey::FillMode, 1}};
    rect->setProperty(outline, true);
    // Two rows of runs, 0.1 mm pixels.
    addRasterImage(doc, runsPicture(40, 3, {{{2, 9}, {20, 30}}, {}, {{5, 35}}}), QPointF(600, 400), 0.1f);
    doc.getSelectBuffer()->Clear();

    const MarkDataList job = byPen ? doc.buildDJGrblDataByPen(-1) : doc.buildGrblData();
    QCOMPARE(job.last().nCmd, int(MarkOp::EndOfData));
    const QList<Line> expected = markedLines(job);
    QCOMPARE(expected.size(), 3 + 4); // three runs, four sides

    SimOptions options = MachineSim::testOptions();
    options.grbl = true;
    MachineSim sim;
    QVERIFY(sim.start(options));
    SimTestClient client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    // The machine's laser settings, as a job after a pen change starts.
    const QByteArray records = SimJobs::pen(1000, 50) + MarkData::toWire(job);
    const SimJobs::StreamResult r = SimJobs::stream(client, records);
    QVERIFY(r.ok);
    QVERIFY(!client.waitEvent(LinkIds::PARAM_MARK_TIME, 5000).isEmpty());
    QCOMPARE(sim.executor().jobsCompleted(), 1);
    QCOMPARE(sim.executor().lastJobRecordsDone(), records.size() / 5);

    QList<Line> burned;
    for (const BurnSegment& s : sim.executor().tracer().burns()) {
        QCOMPARE(s.kind, BurnSegment::Line);
        burned.append({s.x0, s.y0, s.x1, s.y1});
    }
    QCOMPARE(burned.size(), expected.size());
    for (const Line& l : expected)
        QVERIFY(burned.contains(l));
}

void TestGrblSim::facadeMarksGcodeDevice_data()
{
    QTest::addColumn<bool>("ownParams");
    QTest::newRow("pens") << false;
    QTest::newRow("object with its own parameters") << true;
}

// The marking road for a G-code device: the facade builds the job (pen
// ordered, or object ordered when an object has its own parameters) and
// streams it over loopback TCP to the simulated G-code machine.
void TestGrblSim::facadeMarksGcodeDevice()
{
    QFETCH(bool, ownParams);
    FacadeFixture f;
    f.params.setParam(QLatin1String(SettingKeys::DefaultDevType), 1);
    f.params.setParam(QLatin1String(SettingKeys::MarkMode), 0);
    const QVariantMap pen{{"markSpeed", 1000.0}, {"power", 60.0}, {"freq", 20.0}, {"markCount", 1}};
    f.doc.setPenParam(0, pen);
    CObjVector* rect = f.addRect(12, 8, 10, -10);
    QVariantMap outline{{ObjKey::FillMode, 1}};
    rect->setProperty(outline, true);
    if (ownParams)
        rect->setMarkProperty(QVariantMap{{"markSpeed", 800.0}, {"power", 30.0}, {"freq", 30.0}, {"markCount", 1}});
    addRasterImage(f.doc, runsPicture(30, 2, {{{3, 12}}, {{4, 20}}}), QPointF(300, 300), 0.1f);
    f.sel()->Clear();
    const MarkDataList job = ownParams ? f.doc.buildGrblData() : f.doc.buildDJGrblDataByPen(-1);
    const QList<Line> expected = markedLines(job);
    QCOMPARE(expected.size(), 2 + 4);

    SimOptions options = MachineSim::testOptions();
    options.grbl = true;
    MachineSim sim;
    QVERIFY(sim.start(options));
    QVERIFY(f.connectTo(sim));

    QCOMPARE(f.view->startMark(0), 0);
    QTRY_COMPARE_WITH_TIMEOUT(sim.executor().jobsCompleted(), 1, 10000);
    QCOMPARE(sim.executor().jobData(), MarkData::toWire(job));

    QList<Line> burned;
    for (const BurnSegment& s : sim.executor().tracer().burns())
        burned.append({s.x0, s.y0, s.x1, s.y1});
    QCOMPARE(burned.size(), expected.size());
    for (const Line& l : expected)
        QVERIFY(burned.contains(l));
}

QTEST_MAIN(TestGrblSim)
#include "tst_grblsim.moc"
