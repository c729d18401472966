#include <QtTest>

#include <limits>

#include "app/services/globalcfg.h"
#include "common/document_fixture.h"
#include "common/jobs_builderfixture.h"
#include "common/objects_kindfield.h"
#include "common/jobs_movingfixture.h"
#include "document/model/document.h"
#include "jobs/builders/jobrefusal.h"
#include "jobs/records/markopcodes.h"
#include "objects/groupmanage.h"
#include "objects/selectbuffer.h"

using PixelRuns = QList<QList<QPair<int, int>>>;
Q_DECLARE_METATYPE(QList<QPainterPath>)
Q_DECLARE_METATYPE(PixelRuns)

namespace {

enum Builder { Flying, Moving, Rotary };

// reason: where a refusal's reason goes.
MarkDataList build(Document& doc, int builder, QString* reason = nullptr)
{
    JobBuilder b = movingBuilderFor(doc);
    MarkDataList records;
    switch (builder) {
    case Moving: records = b.buildMotorMoveData(1.0f, 0); break;
    case Rotary: records = b.buildRotateMoveData(1.0f, 0); break;
    default: records = b.buildFlyData(); break;
    }
    if (reason)
        *reason = b.errorReason();
    return records;
}

// Point, corner, window and closing records only: what the window rule and
// the path walk decide, without the axis records of the moving jobs.
MarkDataList pathRecords(const MarkDataList& records)
{
    MarkDataList out;
    for (const MarkData& r : records) {
        if (r.nCmd <= MarkOp::JumpTo || r.nCmd == MarkOp::Corner || r.nCmd == MarkOp::WindowIndex
            || r.nCmd == MarkOp::TextRightEdge)
            out.append(r);
    }
    return out;
}

// The field's vertical centre line in virtual units; the half keeps every
// point clear of the truncation after the (tiny) normalising shift.
constexpr double kCentre = 32767.5;

} // namespace

class TestFlyData : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        GroupManage::getInstance()->clear();
        initField(100);
    }

    void emptyScene_data();
    void emptyScene();
    void windowRecords_data();
    void windowRecords();
    void pathWalk_data();
    void pathWalk();
    void textRightEdges_data();
    void textRightEdges();
    void imageColumns_data();
    void imageColumns();
    void selectedOnly();
    void unplaceableIsRefused_data();
    void unplaceableIsRefused();
};

void TestFlyData::emptyScene_data()
{
    QTest::addColumn<int>("builder");
    QTest::newRow("flying") << int(Flying);
    QTest::newRow("moving") << int(Moving);
    QTest::newRow("rotary") << int(Rotary);
}

void TestFlyData::emptyScene()
{
    QFETCH(int, builder);
    Document doc;
    setUpDocument(doc);
    QCOMPARE(build(doc, builder), (MarkDataList{MarkData(255, 0, 0)}));
}

void TestFlyData::windowRecords_data()
{
    QTest::addColumn<int>("builder");
    QTest::newRow("flying") << int(Flying);
    QTest::newRow("moving") << int(Moving);
    QTest::newRow("rotary") << int(Rotary);
}

void TestFlyData::windowRecords()
{
    // One polyline along a document three field widths long: window 1 holds
    // X = 70000 and 70010, X = 131070 is exactly the start of window 2.
    QFETCH(int, builder);
    Document doc;
    setUpDocument(doc);
    // Points 10 units apart stay in.
    float& minDistance = GlobalCfg::getInstance()->m_fMinMarkDistance;
    const float keep = minDistance;
    minDistance = 1.0f;
    auto restore = qScopeGuard([&] { minDistance = keep; });
    addVirtualPaths(doc, {polyline({{kCentre, 100.5}, {70000.5, 100.5}, {70010.5, 100.5}, {131070.5, 100.5},
                                    {131070.5, 200.5}})});
    MarkDataList expected{
        {25, 0, 0}, {2, 32767, 100},
        {25, 1, 0}, {1, 4465, 100},
        {25, 1, 0}, {1, 4475, 100},
        {25, 2, 0}, {1, 0, 100},
        // A right-angle turn: the corner repeats the halves of the point
        // before it; X = 131070 again needs no window record.
        {16, 0, 100}, {1, 0, 200},
        {2, 0, 200}, // closing jump of the path
    };
    if (builder != Flying)
        expected.append({2, 0, 200}); // closing jump of the object
    QCOMPARE(pathRecords(build(doc, builder)), expected);
}

void TestFlyData::pathWalk_data()
{
    QTest::addColumn<int>("builder");
    QTest::addColumn<QList<QPainterPath>>("paths");
    QTest::addColumn<MarkDataList>("expected");

    // Points closer than the minimum marking distance (19.66 units on a
    // 100 mm field) are dropped, in window 0 too.
    const QList<QPainterPath> close{polyline({{kCentre, 1000.5}, {kCentre + 10, 1000.5}, {kCentre + 100, 1000.5}})};
    const MarkDataList closeRecords{{25, 0, 0}, {2, 32767, 1000}, {25, 0, 0}, {1, 32867, 1000}, {2, 32867, 1000}};
    QTest::newRow("flying: close point dropped") << int(Flying) << close << closeRecords;
    QTest::newRow("rotary: close point dropped") << int(Rotary) << close
                                                 << (closeRecords + MarkDataList{{2, 32867, 1000}});

    // Gentle turns of 20 degrees or less give no corner record.
    const QList<QPainterPath> gentle{polyline({{kCentre, 1000.5}, {kCentre + 1000, 1000.5},
                                               {kCentre + 2000, 1000.5 + 300}})};
    QTest::newRow("flying: gentle turn") << int(Flying) << gentle
                                         << MarkDataList{{25, 0, 0}, {2, 32767, 1000}, {25, 0, 0},
                                                            {1, 33767, 1000}, {25, 0, 0}, {1, 34767, 1300},
                                                            {2, 34767, 1300}};

    // Subpaths go out left to right in the moving jobs, as given when flying.
    QPainterPath twoParts = polyline({{kCentre + 5000, 500.5}, {kCentre + 5100, 500.5}});
    twoParts.addPath(polyline({{kCentre, 700.5}, {kCentre + 100, 700.5}}));
    const MarkDataList rightFirst{{25, 0, 0}, {2, 37767, 500}, {25, 0, 0}, {1, 37867, 500},
                                     {25, 0, 0}, {2, 32767, 700}, {25, 0, 0}, {1, 32867, 700},
                                     {2, 32867, 700}};
    const MarkDataList leftFirst{{25, 0, 0}, {2, 32767, 700}, {25, 0, 0}, {1, 32867, 700},
                                    {25, 0, 0}, {2, 37767, 500}, {25, 0, 0}, {1, 37867, 500},
                                    {2, 37867, 500}, {2, 37867, 500}};
    QTest::newRow("flying: subpaths in their order") << int(Flying) << QList<QPainterPath>{twoParts} << rightFirst;
    QTest::newRow("moving: subpaths by mean x") << int(Moving) << QList<QPainterPath>{twoParts} << leftFirst;

    // The leftmost object starts on the centre line after the shift:
    // 12.5 mm right of it becomes 0.
    const double at12 = kCentre + 12.5 * 655.35;
    QTest::newRow("flying: shifted to the centre line")
        << int(Flying) << QList<QPainterPath>{polyline({{at12, 300.5}, {at12 + 300, 300.5}})}
        << MarkDataList{{25, 0, 0}, {2, 32767, 300}, {25, 0, 0}, {1, 33067, 300}, {2, 33067, 300}};
}

void TestFlyData::pathWalk()
{
    QFETCH(int, builder);
    QFETCH(QList<QPainterPath>, paths);
    QFETCH(MarkDataList, expected);
    Document doc;
    setUpDocument(doc);
    addVirtualPaths(doc, paths);
    QCOMPARE(pathRecords(build(doc, builder)), expected);
}

void TestFlyData::textRightEdges_data()
{
    QTest::addColumn<int>("builder");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("edges");
    QTest::newRow("flying text") << int(Flying) << int(CObjBase::TYPE_TEXT) << 2;
    QTest::newRow("moving text") << int(Moving) << int(CObjBase::TYPE_TEXT) << 2;
    QTest::newRow("rotary text") << int(Rotary) << int(CObjBase::TYPE_TEXT) << 0;
    QTest::newRow("flying date text") << int(Flying) << int(CObjBase::TYPE_DATE) << 0;
    QTest::newRow("flying serial text") << int(Flying) << int(CObjBase::TYPE_SERIAL) << 0;
}

void TestFlyData::textRightEdges()
{
    QFETCH(int, builder);
    QFETCH(int, type);
    QFETCH(int, edges);
    Document doc;
    setUpDocument(doc);
    // Two letters; the second one's right edge lies in window 1 but goes out
    // as an absolute X.
    addVirtualPaths(doc, {polyline({{kCentre, 10.5}, {40000.5, 10.5}}), polyline({{90000.5, 10.5}, {100000.5, 90.5}})},
                    type);
    MarkDataList found;
    for (const MarkData& r : build(doc, builder)) {
        if (r.nCmd == MarkOp::TextRightEdge)
            found.append(r);
    }
    const MarkDataList both{MarkData::value(26, 40000), MarkData::value(26, 100000)};
    QCOMPARE(found, both.mid(0, edges));
    if (edges)
        QCOMPARE(found.last().nHigh, 1);
}

void TestFlyData::imageColumns_data()
{
    QTest::addColumn<int>("builder");
    QTest::addColumn<PixelRuns>("runs");
    QTest::addColumn<QList<int>>("ops");
    using Runs = QList<QList<QPair<int, int>>>;
    // Rows of black runs (first, last column). Even columns run down, odd
    // ones up; only the first dot of a downward column gets a jump, and the
    // jump and its dot share one window record.
    const Runs firstDown{{{1, 1}}, {{0, 0}}, {{2, 2}}};
    QTest::newRow("flying: first dot in a downward column") << int(Flying) << firstDown
                                                           << QList<int>{25, 2, 0, 25, 0, 25, 0};
    QTest::newRow("moving: first dot in a downward column") << int(Moving) << firstDown
                                                           << QList<int>{25, 2, 0, 25, 0, 25, 0, 2};
    const Runs firstUp{{{1, 1}}, {{2, 2}}};
    QTest::newRow("flying: first dot in an upward column") << int(Flying) << firstUp
                                                          << QList<int>{25, 0, 25, 2, 0};
    QTest::newRow("rotary: first dot in an upward column") << int(Rotary) << firstUp
                                                          << QList<int>{25, 0, 25, 2, 0, 2};
}

void TestFlyData::imageColumns()
{
    QFETCH(int, builder);
    QFETCH(PixelRuns, runs);
    QFETCH(QList<int>, ops);
    Document doc;
    setUpDocument(doc);
    // Top-left corner on the centre line: no shift.
    const float s = 0.1f;
    addPicture(doc, runsPicture(3, 3, runs), QPointF(500, 400), s);
    const MarkDataList records = pathRecords(build(doc, builder));
    QCOMPARE(opcodes(records), ops);
    // Every dot sits on a black pixel, each black pixel gets one dot, and a
    // jump goes to the dot after it.
    QList<QPoint> dots;
    QList<QPoint> black;
    for (int r = 0; r < runs.size(); ++r) {
        for (const auto& run : runs.at(r)) {
            for (int c = run.first; c <= run.second; ++c)
                black.append(QPoint(pixelX(500, c, s), pixelY(400, r, s)));
        }
    }
    for (int i = 0; i < records.size(); ++i) {
        const MarkData& r = records.at(i);
        if (r.nCmd == MarkOp::Dot)
            dots.append(QPoint(r.nHigh, r.nLow));
        if (r.nCmd == MarkOp::JumpTo && i + 1 < records.size() && records.at(i + 1).nCmd == MarkOp::Dot)
            QCOMPARE(QPoint(records.at(i + 1).nHigh, records.at(i + 1).nLow), QPoint(r.nHigh, r.nLow));
    }
    auto byXY = [](const QPoint& a, const QPoint& b) { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); };
    std::sort(dots.begin(), dots.end(), byXY);
    std::sort(black.begin(), black.end(), byXY);
    QCOMPARE(dots, black);
}

void TestFlyData::selectedOnly()
{
    Document doc;
    setUpDocument(doc);
    MovingDataObj* a = addVirtualPolygons(doc, {QPolygonF(QVector<QPointF>{{kCentre, 100.5}, {kCentre + 50, 100.5}})});
    MovingDataObj* b = addVirtualPolygons(doc, {QPolygonF(QVector<QPointF>{{kCentre, 900.5}, {kCentre + 50, 900.5}})});
    Q_UNUSED(a);
    doc.setSelMark(true);
    b->setSelected(true);
    const MarkDataList only = pathRecords(build(doc, Flying));
    QCOMPARE(only, (MarkDataList{{25, 0, 0}, {2, 32767, 900}, {25, 0, 0}, {1, 32817, 900}}));
    // Nothing selected: every object.
    b->setSelected(false);
    QCOMPARE(pathRecords(build(doc, Flying)).size(), 8);
}

void TestFlyData::unplaceableIsRefused_data()
{
    QTest::addColumn<int>("builder");
    QTest::addColumn<QString>("kind");

    for (const auto& b : {std::make_pair("flying", Flying), std::make_pair("moving", Moving),
                          std::make_pair("rotary", Rotary)}) {
        for (const char* kind : {"path at (NaN, NaN)", "path at (NaN, inf)", "NaN polygon point", "picture at NaN"})
            QTest::newRow(qPrintable(QString("%1: %2").arg(b.first, kind))) << int(b.second) << QString(kind);
    }
}

// One object the builder cannot place refuses the whole job, with a reason.
void TestFlyData::unplaceableIsRefused()
{
    QFETCH(int, builder);
    QFETCH(QString, kind);
    Document doc;
    setUpDocument(doc);
    addVirtualPaths(doc, {polyline({{kCentre, 100.5}, {40000.5, 100.5}})});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (kind == "picture at NaN") {
        addPicture(doc, runsPicture(2, 2, {{{0, 1}}, {}}), QPointF(nan, nan), 0.1f);
    } else if (kind == "NaN polygon point") {
        addVirtualPolygons(doc, {QPolygonF(QVector<QPointF>{{kCentre, 300.5}, {nan, 300.5}})});
    } else {
        const double y = kind == "path at (NaN, NaN)" ? nan : std::numeric_limits<double>::infinity();
        addVirtualPaths(doc, {polyline({{kCentre, 300.5}, {40000.5, 300.5}})})->setPos(nan, y);
    }
    QString reason;
    QCOMPARE(build(doc, builder, &reason), MarkDataList());
    QCOMPARE(reason, JobRefusal::unplaceable());
}

QTEST_MAIN(TestFlyData)
#include "tst_flydata.moc"
