/*
 * Runs the three job builders, buildGrblData, buildDJGrblDataByPen and buildDJGrblData, on small
 * scenes and compares the record lists they return. Each test starts from an empty document, adds
 * objects, clears the selection where the whole scene is wanted, and asks builderFor for a new
 * builder per call. Expected lists are either written out record by record or put together from
 * getGrblPathData and getGrblFillData, so those tests check choice, order and framing rather than
 * geometry. Where parameter records don't matter, withoutParams removes them before the
 * comparison.
 */
#include <QtTest>

#include "common/document_fixture.h"
#include "common/jobs_builderfixture.h"
#include "common/jobs_grblfixture.h"
#include "common/objects_kindfield.h"
#include "document/model/document.h"
#include "jobs/records/markopcodes.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjdatetext.h"
#include "objects/cobjimage.h"
#include "objects/cobjimageoutline.h"
#include "objects/cobjserialtext.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

using Runs = QList<QList<QPair<int, int>>>;
using Records = MarkDataList;

// Lets Records serve as a QTest data column: Qt derives the meta type of a list from its declared
// element type. The macro has to stay outside the namespace below.
Q_DECLARE_METATYPE(MarkData)

namespace {

const float kS = 0.1f;          // mm per pixel of the raster fixtures
const QPointF kImagePos(100, 200); // scene units

// The default spacing equals the 0.1f that the tests pass to getGrblFillData for their expected
// hatch. Changing one without the other makes the hatch comparisons fail.
void setFillMode(CObjBase* obj, int mode, float space = 0.1f)
{
    QVariantMap map{{ObjKey::FillMode, mode}, {ObjKey::FillSpace, space}};
    obj->setProperty(map, true);
}

// Moves the object into the group of that pen; buildDJGrblDataByPen writes the groups one after
// another, each behind its pen's parameters.
void setPen(CObjBase* obj, int pen)
{
    QVariantMap map{{ObjKey::MarkPenNumber, pen}};
    obj->setProperty(map, true);
}

// Only speed and power vary, so two calls must differ in at least one of them if the tests are to
// tell the resulting parameter records apart.
QVariantMap penMap(double speed, double power)
{
    return QVariantMap{{"markSpeed", speed}, {"power", power}, {"freq", 20.0}, {"markCount", 1}};
}

int countOp(const Records& recs, int op)
{
    int n = 0;
    for (const MarkData& r : recs)
        n += r.nCmd == op;
    return n;
}

// The spacing set here must stay equal to the 0.1f used in dateAndTimeTexts, which builds its
// expected hatch from the path of the returned object.
CObjTextDateTime* addDateText(Document& doc, int mode)
{
    CObjTextDateTime* t = doc.createObjTextDate();
    putOnField(t);
    QVariantMap map{{ObjKey::FillMode, mode},
                    {ObjKey::FillSpace, 0.1},
                    {KindKey::TextFontName, QStringLiteral("Liberation Sans")},
                    {KindKey::TextFontHeight, 3000.0},
                    {KindKey::TextDatetimeOffsetSec, 0}};
    t->setProperty(map, true);
    placeInDocument(doc, t, QPointF(300, 300));
    return t;
}

} // namespace

// Qt Test calls the private slots by itself: a slot ending in _data fills the table for the slot
// of the same name, which then runs once per row. init and cleanup surround every such run.
class TestGrblJob : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void emptyScene();
    void objectWithoutData();
    void imageRows_data();
    void imageRows();
    void pathBranch();
    void closingJumps_data();
    void closingJumps();
    void frameRepeatsLastPoint();
    void parameterRecords();

    void penOrder();
    void fillModes_data();
    void fillModes();
    void hatchesBeforeOutlines();
    void barCode();
    void serialText();
    void dateAndTimeTexts_data();
    void dateAndTimeTexts();
    void kindsWithoutRecords();
    void hatchSpacing();
    void selectedOnly();
    void documentUnchanged();

private:
    // Owned by the fixture: created in init, deleted in cleanup, and null between tests.
    Document* m_doc = nullptr;
};

// A new document per run keeps pens, selection and objects of one data row from reaching the next.
void TestGrblJob::init()
{
    m_doc = new Document();
    setUpDocument(*m_doc);
}

// Qt Test calls this after a failed comparison too, so a test may return early without freeing the
// document itself.
void TestGrblJob::cleanup()
{
    delete m_doc;
    m_doc = nullptr;
}

// With nothing to mark, the end marker at (0, 0) stands alone: no builder writes parameters or an
// object frame first.
void TestGrblJob::emptyScene()
{
    const Records end{MarkData(MarkOp::EndOfData, 0, 0)};
    QCOMPARE(builderFor(*m_doc).buildGrblData(), end);
    QCOMPARE(builderFor(*m_doc).buildDJGrblDataByPen(-1), end);
    QCOMPARE(builderFor(*m_doc).buildDJGrblData(-1), end);
}

// An object that yields no marking data still gets its begin and end records, so a frame doesn't
// imply that something is marked.
void TestGrblJob::objectWithoutData()
{
    placeInDocument(*m_doc, new FixedDataObj(), QPointF(10, 10));
    QCOMPARE(withoutParams(builderFor(*m_doc).buildGrblData()),
             (Records{MarkData(MarkOp::ObjectBegin, 0, 0), MarkData(MarkOp::ObjectEnd, 0, 0),
                      MarkData(MarkOp::EndOfData, 0, 0)}));
}

// The rows column holds just the records of the pixel rows. imageRows puts the begin record and
// the start jump before them and the closing records after them.
void TestGrblJob::imageRows_data()
{
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<Records>("rows");

    // The head starts 1638 units left of the image. For X 100 that is 65.535 * 100 - 1638 =
    // 4915.5, cut to 4915 by the cast.
    const qint32 startX = qint32(double(65.535f) * kImagePos.x() - 1638.0);
    auto X = [](int c) { return pixelX(kImagePos.x(), c, kS); };
    auto Y = [](int r) { return pixelY(kImagePos.y(), r, kS); };

    // Row 0 lies at the start jump's Y: no travel down to it.
    QTest::newRow("columns 3-7, left to right")
        << Runs{{{3, 7}}}
        << Records{MarkData(34, X(3), Y(0)), MarkData(1, X(8), Y(0)), MarkData(34, X(8) + 1638, Y(0))};
    // Direction follows the row number, not the count of marked rows: row 1 runs right to left
    // although row 0 is white. A run ends one column past its last pixel, so columns 7 down to 3
    // are marked from X(7) to X(2).
    QTest::newRow("columns 3-7, right to left")
        << Runs{{}, {{3, 7}}}
        << Records{MarkData(34, startX, Y(1)), MarkData(34, X(7), Y(1)), MarkData(1, X(2), Y(1)),
                   MarkData(34, X(2) - 1638, Y(1))};
    // The column after 11 doesn't exist in a picture 12 wide, so the end is held at X(11) instead
    // of X(12).
    QTest::newRow("run to the right edge")
        << Runs{{{9, 11}}}
        << Records{MarkData(34, X(9), Y(0)), MarkData(1, X(11), Y(0)), MarkData(34, X(11) + 1638, Y(0))};
    // The mirrored case: going left, the end would be column -1 and is held at X(0).
    QTest::newRow("run to the left edge")
        << Runs{{}, {{0, 2}}}
        << Records{MarkData(34, startX, Y(1)), MarkData(34, X(2), Y(1)), MarkData(1, X(0), Y(1)),
                   MarkData(34, X(0) - 1638, Y(1))};
    // White rows add no records of their own. The head goes down once, at the start X, from the
    // jump's Y straight to row 2, which as an even row runs left to right.
    QTest::newRow("third row after two white ones, left to right")
        << Runs{{}, {}, {{3, 7}}}
        << Records{MarkData(34, startX, Y(2)), MarkData(34, X(3), Y(2)), MarkData(1, X(8), Y(2)),
                   MarkData(34, X(8) + 1638, Y(2))};
    // The turn happens 1638 units beyond the last marked point, not beyond the image edge: out
    // from X(3), down to row 1 at that X, then back to X(6) to mark as far as X(4).
    QTest::newRow("two rows turn beyond the last point")
        << Runs{{{1, 2}}, {{5, 6}}}
        << Records{MarkData(34, X(1), Y(0)), MarkData(1, X(3), Y(0)), MarkData(34, X(3) + 1638, Y(0)),
                   MarkData(34, X(3) + 1638, Y(1)), MarkData(34, X(6), Y(1)), MarkData(1, X(4), Y(1)),
                   MarkData(34, X(4) - 1638, Y(1))};
    QTest::newRow("white image") << Runs{} << Records{};
}

void TestGrblJob::imageRows()
{
    QFETCH(Runs, runs);
    QFETCH(Records, rows);
    addRasterImage(*m_doc, runsPicture(12, 4, runs), kImagePos, kS);

    // The start jump goes to the image's top, 65.535 * 200 = 13107 for Y 200, and is there even if
    // no pixel is marked.
    Records expected{MarkData(MarkOp::ObjectBegin, 0, 0),
                     MarkData(MarkOp::JumpTo, qint32(double(65.535f) * kImagePos.x() - 1638.0),
                              qint32(double(65.535f) * kImagePos.y()))};
    expected += rows;
    // Taken as a copy after the rows are added, because the next line appends to the same list.
    // For the white image this is the start jump, so both closing records carry (4915, 13107).
    const MarkData last = expected.last();
    expected << MarkData(MarkOp::ObjectEnd, last.nHigh, last.nLow) << MarkData(MarkOp::EndOfData, last.nHigh, last.nLow);
    QCOMPARE(withoutParams(builderFor(*m_doc).buildGrblData()), expected);
}

// Covers the painter path branch of buildGrblData: the point at (1005, 0) is dropped for being too
// near the one before, and each sharp turn of the square puts an op 16 record, with the
// coordinates of the coming mark, ahead of that mark. The second path bends by only 10 units in
// 4000, about 0.14 degrees, and gets none.
void TestGrblJob::pathBranch()
{
    auto* obj = new FixedDataObj();
    obj->m_strKind = DataKey::TypePainterPathList;
    QPainterPath square;
    square.moveTo(0, 0);
    square.lineTo(1000, 0);
    square.lineTo(1005, 0); // 5 units: under the minimum marking distance
    square.lineTo(1000, 1000);
    square.lineTo(0, 1000);
    square.lineTo(0, 0);
    QPainterPath line;
    line.moveTo(3000, 3000);
    line.lineTo(3000, 4000); // first segment of a polygon: no corner test
    line.lineTo(3010, 8000); // a slight bend: no corner
    obj->m_paths = {square, line};
    placeInDocument(*m_doc, obj, QPointF(50, 60));

    // The 50 and 60 repeat the position given to placeInDocument and have to change along with it.
    auto P = [](int op, double x, double y) { return MarkData(op, pathX(50, x), pathY(60, y)); };
    const Records expected{
        MarkData(MarkOp::ObjectBegin, 0, 0),
        P(2, 0, 0), P(1, 1000, 0),
        P(16, 1000, 1000), P(1, 1000, 1000),
        P(16, 0, 1000), P(1, 0, 1000),
        P(16, 0, 0), P(1, 0, 0),
        P(2, 3000, 3000), P(1, 3000, 4000), P(1, 3010, 8000),
        P(2, 3010, 8000), // one closing jump after all paths
        P(30, 3010, 8000),
        P(255, 3010, 8000),
    };
    QCOMPARE(withoutParams(builderFor(*m_doc).buildGrblData()), expected);
}

// The jumps column is written as one jump to the start of each shape plus the closing jumps. Paths
// share a single closing jump, polygons have one each. A count of -1 stands for a list that holds
// one polygon without points.
void TestGrblJob::closingJumps_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("nullPointer");
    QTest::addColumn<int>("jumps");

    QTest::newRow("three paths: one closing jump") << QString(DataKey::TypePainterPathList) << 3 << false << 3 + 1;
    QTest::newRow("three polygons: three closing jumps") << QString(DataKey::TypePolygonList) << 3 << false << 3 + 3;
    QTest::newRow("no path list: the closing jump alone") << QString(DataKey::TypePainterPathList) << 0 << true << 1;
    // The two kinds differ when the list is missing: the path branch still writes its closing
    // jump, the polygon branch writes nothing.
    QTest::newRow("no polygon list: nothing") << QString(DataKey::TypePolygonList) << 0 << true << 0;
    QTest::newRow("empty polygon: its closing jump") << QString(DataKey::TypePolygonList) << -1 << false << 1;
}

void TestGrblJob::closingJumps()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(bool, nullPointer);
    QFETCH(int, jumps);

    auto* obj = new FixedDataObj();
    obj->m_strKind = kind;
    obj->m_bNullPointer = nullPointer;
    if (count < 0)
        obj->m_polys.append(QPolygonF());
    // Both lists are filled with the same shapes, so the kind string alone decides which branch is
    // tested. For the counts 0 and -1 the loop doesn't run.
    for (int i = 0; i < count; ++i) {
        QPolygonF poly(QVector<QPointF>{QPointF(i * 1000, 0), QPointF(i * 1000 + 500, 0), QPointF(i * 1000 + 500, 500)});
        obj->m_polys.append(poly);
        QPainterPath p;
        p.addPolygon(poly);
        obj->m_paths.append(p);
    }
    placeInDocument(*m_doc, obj, QPointF(0, 0));
    QCOMPARE(countOp(builderFor(*m_doc).buildGrblData(), MarkOp::JumpTo), jumps);
}

// The second object has no data, so its begin and end records, and the end marker, repeat the last
// point reached, (900, 100). Only the very first begin record is at (0, 0).
void TestGrblJob::frameRepeatsLastPoint()
{
    auto* first = new FixedDataObj();
    first->m_strKind = DataKey::TypePolygonList;
    first->m_polys = {QPolygonF(QVector<QPointF>{QPointF(100, 100), QPointF(900, 100)})};
    // Higher Z values are written first; 2 against 1 puts the object with the polygon ahead of the
    // empty one.
    first->setZValue(2);
    placeInDocument(*m_doc, first, QPointF(0, 0));
    auto* second = new FixedDataObj();
    second->setZValue(1);
    placeInDocument(*m_doc, second, QPointF(0, 0));

    QCOMPARE(withoutParams(builderFor(*m_doc).buildGrblData()),
             (Records{MarkData(29, 0, 0), MarkData(2, 100, 100), MarkData(1, 900, 100), MarkData(2, 900, 100),
                      MarkData(30, 900, 100), MarkData(29, 900, 100), MarkData(30, 900, 100),
                      MarkData(255, 900, 100)}));
}

void TestGrblJob::parameterRecords()
{
    // Own map first, else the pen's; a map equal to the one sent last adds nothing.
    m_doc->setPenParam(0, penMap(500, 40));
    const QVariantMap own = penMap(900, 90);
    CObjVector* withOwn = addRect(*m_doc, 5, 5, -20, 0);
    CObjVector* penA = addRect(*m_doc, 5, 5, 0, 0);
    CObjVector* penB = addRect(*m_doc, 5, 5, 20, 0);
    // A rectangle left selected would be the only one buildDJGrblDataByPen writes, as selectedOnly
    // shows.
    m_doc->getSelectBuffer()->Clear();
    withOwn->setMarkProperty(own);
    // Z values 30, 20 and 10 fix the order: own map, pen map, the same pen map again. The third
    // object therefore needs no new parameters.
    withOwn->setZValue(30);
    penA->setZValue(20);
    penB->setZValue(10);

    const Records ownRecs = builderFor(*m_doc).getPropertyMarkParam(own);
    const Records penRecs = builderFor(*m_doc).getPropertyMarkParam(m_doc->getPenParam(0));
    // If both sets were equal or empty, the position checks below would pass without proving
    // anything.
    QVERIFY(!ownRecs.isEmpty() && ownRecs != penRecs);

    const Records job = builderFor(*m_doc).buildGrblData();
    QCOMPARE(job.mid(0, ownRecs.size()), ownRecs);
    // The pen's set has to stand between two frames, after the first object's end record and
    // before the second one's begin record.
    const int second = indexOfRun(job, penRecs);
    QVERIFY(second > ownRecs.size());
    QCOMPARE(job.at(second - 1).nCmd, int(MarkOp::ObjectEnd));
    QCOMPARE(job.at(second + penRecs.size()).nCmd, int(MarkOp::ObjectBegin));
    // Three objects but two speed records, since penB repeats the map just sent for penA.
    QCOMPARE(countOp(job, MarkOp::MarkSpeed), 2);

    // The pen-ordered builder writes one set per pen, own maps or not.
    QCOMPARE(countOp(builderFor(*m_doc).buildDJGrblDataByPen(-1), MarkOp::MarkSpeed), 1);
    QCOMPARE(builderFor(*m_doc).buildDJGrblDataByPen(-1).mid(0, penRecs.size()), penRecs);
}

// Pens are written in rising number, and this outranks height in the scene: onThree lies on top
// yet comes last. Each pen's parameters stand once, ahead of its objects.
void TestGrblJob::penOrder()
{
    m_doc->setPenParam(1, penMap(500, 40));
    m_doc->setPenParam(3, penMap(800, 70));
    CObjVector* onThree = addRect(*m_doc, 10, 10, -20, 0);
    CObjVector* onOne = addRect(*m_doc, 10, 10, 20, 0);
    CObjVector* alsoOne = addRect(*m_doc, 5, 5, 0, 30);
    m_doc->getSelectBuffer()->Clear();
    // Mode 1 gives outlines without hatch, so getGrblPathData alone supplies the expected records.
    for (CObjVector* v : {onThree, onOne, alsoOne})
        setFillMode(v, 1);
    setPen(onThree, 3);
    setPen(onOne, 1);
    setPen(alsoOne, 1);
    onThree->setZValue(10); // topmost, but on the higher pen

    JobBuilder params = builderFor(*m_doc);
    const Records pen1 = params.getPropertyMarkParam(m_doc->getPenParam(1));
    const Records pen3 = params.getPropertyMarkParam(m_doc->getPenParam(3));
    QVERIFY(!pen1.isEmpty() && !pen3.isEmpty());
    // Within a pen, the scene walk's order (topmost first).
    const QList<CObjBase*> walk = m_doc->getMarkObjList();
    // The two rectangles on pen 1 are given no Z values here, so their order is read from the
    // document instead of being assumed.
    const bool oneFirst = walk.indexOf(onOne) < walk.indexOf(alsoOne);

    Records expected = pen1;
    expected += builderFor(*m_doc).getGrblPathData(oneFirst ? onOne : alsoOne);
    expected += builderFor(*m_doc).getGrblPathData(oneFirst ? alsoOne : onOne);
    expected += pen3;
    expected += builderFor(*m_doc).getGrblPathData(onThree);
    // This builder writes no object frames, and its end marker is at (0, 0) wherever the last mark
    // ended.
    expected << MarkData(MarkOp::EndOfData, 0, 0);
    QCOMPARE(builderFor(*m_doc).buildDJGrblDataByPen(-1), expected);
}

void TestGrblJob::fillModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("hatch");
    QTest::addColumn<bool>("outline");
    QTest::newRow("1 outline") << 1 << false << true;
    QTest::newRow("2 hatch") << 2 << true << false;
    QTest::newRow("3 both") << 3 << true << true;
    QTest::newRow("4 hatch only") << 4 << true << false;
    // 17 is 16 + 1 and 19 is 16 + 3; the added 16 changes neither the parts written nor their
    // order, so the results equal those of modes 1 and 3.
    QTest::newRow("17 outline first, no hatch") << 17 << false << true;
    QTest::newRow("19 hatch still before outline") << 19 << true << true;
}

void TestGrblJob::fillModes()
{
    QFETCH(int, mode);
    QFETCH(bool, hatch);
    QFETCH(bool, outline);
    CObjVector* rect = addRect(*m_doc, 10, 8);
    m_doc->getSelectBuffer()->Clear();
    setFillMode(rect, mode);

    // Both builders must give the same hatch and outline. They differ in the frame, which only
    // buildDJGrblData writes, with (0, 0) in its end record as well.
    for (bool byPen : {true, false}) {
        const Records out = withoutParams(byPen ? builderFor(*m_doc).buildDJGrblDataByPen(-1) : builderFor(*m_doc).buildDJGrblData(-1));
        const Records hatchRecs = builderFor(*m_doc).getGrblFillData(rect->getPath(), 0.1f);
        const Records outlineRecs = builderFor(*m_doc).getGrblPathData(rect);
        // Without this check an empty hatch or outline would make the rows of the table
        // indistinguishable.
        QVERIFY(!hatchRecs.isEmpty() && !outlineRecs.isEmpty());
        Records expected;
        if (!byPen)
            expected << MarkData(MarkOp::ObjectBegin, 0, 0);
        if (hatch)
            expected += hatchRecs;
        if (outline)
            expected += outlineRecs;
        if (!byPen)
            expected << MarkData(MarkOp::ObjectEnd, 0, 0);
        expected << MarkData(MarkOp::EndOfData, 0, 0);
        QCOMPARE(out, expected);
    }
}

// Hatches come first across objects, not just within one: the later of the two hatches must start
// before the earlier of the two outlines.
void TestGrblJob::hatchesBeforeOutlines()
{
    CObjText* text = addText(*m_doc, "AB", -20, 0);
    CObjVector* rect = addRect(*m_doc, 10, 10, 20, 0);
    m_doc->getSelectBuffer()->Clear();
    setFillMode(text, 3);
    setFillMode(rect, 3);

    const Records out = builderFor(*m_doc).buildDJGrblDataByPen(-1);
    const int hatchText = indexOfRun(out, builderFor(*m_doc).getGrblFillData(text->getPath(), 0.1f));
    const int hatchRect = indexOfRun(out, builderFor(*m_doc).getGrblFillData(rect->getPath(), 0.1f));
    const int outlineText = indexOfRun(out, builderFor(*m_doc).getGrblPathData(text));
    const int outlineRect = indexOfRun(out, builderFor(*m_doc).getGrblPathData(rect));
    // indexOfRun gives -1 for a run it doesn't find, and a missing hatch would satisfy the order
    // check below, so presence is checked first.
    QVERIFY(hatchText >= 0 && hatchRect >= 0 && outlineText >= 0 && outlineRect >= 0);
    QVERIFY(qMax(hatchText, hatchRect) < qMin(outlineText, outlineRect));
}

void TestGrblJob::barCode()
{
    CObjBarCode* code = addBarCode(*m_doc, "12345678");
    m_doc->getSelectBuffer()->Clear();
    setFillMode(code, 1);
    const Records outline = builderFor(*m_doc).getGrblPathData(code);
    QVERIFY(!outline.isEmpty());

    const Records byPen = builderFor(*m_doc).buildDJGrblDataByPen(-1);
    QVERIFY(indexOfRun(byPen, outline) >= 0);
    // Hatch rows are reached with RasterTravel records, so a count of zero shows that mode 1 wrote
    // no hatch here.
    QCOMPARE(countOp(byPen, MarkOp::RasterTravel), 0);

    // The object-ordered builder hatches a bar code whatever its mode, and
    // never outlines it.
    const Records objOrder = builderFor(*m_doc).buildDJGrblData(-1);
    QVERIFY(indexOfRun(objOrder, builderFor(*m_doc).getGrblFillData(code->getPath(), 0.1f)) >= 0);
    QCOMPARE(indexOfRun(objOrder, outline), -1);
}

void TestGrblJob::serialText()
{
    CObjTextSerial* serial = m_doc->createObjTextSerial();
    QVariantMap map{{ObjKey::FillMode, 2},
                    {ObjKey::FillSpace, 0.1},
                    {KindKey::TextFontName, QStringLiteral("Liberation Sans")},
                    {KindKey::TextFontHeight, 10.0},
                    {KindKey::SerialStartNum, 1},
                    {KindKey::SerialEndNum, 999},
                    {KindKey::SerialStepNum, 1},
                    {KindKey::SerialCurNum, 5}};
    serial->setProperty(map, true);
    placeInDocument(*m_doc, serial, QPointF(400, 400));
    QVERIFY(serial->getPath().elementCount() > 0);
    // Taken before the build, because building moves the serial number on from 5 to 6 and the job
    // has to contain the text as it stood before.
    const Records hatch = builderFor(*m_doc).getGrblFillData(serial->getPath(), 0.1f);

    const Records out = builderFor(*m_doc).buildDJGrblDataByPen(-1);
    QVERIFY(indexOfRun(out, hatch) >= 0);
    // Hatch only; the marking data is still taken once, which counts on.
    QCOMPARE(countOp(out, MarkOp::JumpTo), 1);
    // 5 plus one step of 1. Taking the marking data twice in one build would leave 7 and skip a
    // number.
    QCOMPARE(serial->getProperty().value(KindKey::SerialCurNum).toInt(), 6);
}

void TestGrblJob::dateAndTimeTexts_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("outline") << 1;
    QTest::newRow("hatch") << 2;
    QTest::newRow("both") << 3;
}

void TestGrblJob::dateAndTimeTexts()
{
    // What the canvas shows is marked: a date text is written as a text.
    QFETCH(int, mode);
    CObjTextDateTime* date = addDateText(*m_doc, mode);
    QVERIFY(date->getPath().elementCount() > 0);
    Records expected;
    // Bit 2 asks for the hatch and bit 1 for the outline, so mode 3 adds both, hatch first.
    if (mode & 2)
        expected += builderFor(*m_doc).getGrblFillData(date->getPath(), 0.1f);
    if (mode & 1)
        expected += builderFor(*m_doc).getGrblOutlinePathData(date);
    QVERIFY(expected.size() > 4);

    QCOMPARE(withoutParams(builderFor(*m_doc).buildDJGrblDataByPen(-1)), expected + Records{MarkData(255, 0, 0)});
    const Records framed = Records{MarkData(29, 0, 0)} + expected + Records{MarkData(30, 0, 0), MarkData(255, 0, 0)};
    QCOMPARE(withoutParams(builderFor(*m_doc).buildDJGrblData(-1)), framed);
    const Records job = withoutParams(builderFor(*m_doc).buildGrblData());
    // Index 0 is the object's begin record. The records after the object aren't compared here.
    QCOMPARE(job.mid(1, expected.size()), expected);
}

// A line object adds no marking records in either DJ builder; buildDJGrblData still frames it.
void TestGrblJob::kindsWithoutRecords()
{
    m_doc->setPenParam(5, penMap(300, 20));
    CObjVector* line = m_doc->createObjVector();
    line->AppendLine(-10, 0, 10, 0);
    line->setType(CObjBase::TYPE_LINE);
    placeInDocument(*m_doc, line, line->pos());
    setPen(line, 5);

    const Records pen5 = builderFor(*m_doc).getPropertyMarkParam(m_doc->getPenParam(5));
    // The pen's parameters are written for a group holding only a line.
    QCOMPARE(builderFor(*m_doc).buildDJGrblDataByPen(-1), pen5 + Records{MarkData(255, 0, 0)});
    QCOMPARE(withoutParams(builderFor(*m_doc).buildDJGrblData(-1)),
             (Records{MarkData(29, 0, 0), MarkData(30, 0, 0), MarkData(255, 0, 0)}));
}

// A spacing of -1 leaves each object its own, here 0.5 mm, while a positive one replaces it for
// the whole build.
void TestGrblJob::hatchSpacing()
{
    CObjVector* rect = addRect(*m_doc, 10, 10);
    m_doc->getSelectBuffer()->Clear();
    setFillMode(rect, 2, 0.5f);
    const QPainterPath path = rect->getPath();
    const Records own = builderFor(*m_doc).getGrblFillData(path, 0.5f);
    const Records given = builderFor(*m_doc).getGrblFillData(path, 0.2f);
    QVERIFY(own != given);
    QCOMPARE(withoutParams(builderFor(*m_doc).buildDJGrblDataByPen(-1)), own + Records{MarkData(255, 0, 0)});
    QCOMPARE(withoutParams(builderFor(*m_doc).buildDJGrblDataByPen(0.2f)), given + Records{MarkData(255, 0, 0)});
}

void TestGrblJob::selectedOnly()
{
    CObjVector* a = addRect(*m_doc, 10, 10, -20, 0);
    CObjVector* b = addRect(*m_doc, 10, 10, 20, 0); // addObjItem leaves it the selection
    setFillMode(a, 1);
    setFillMode(b, 1);
    const Records onlyB = builderFor(*m_doc).getGrblPathData(b);
    QCOMPARE(withoutParams(builderFor(*m_doc).buildDJGrblDataByPen(-1)), onlyB + Records{MarkData(255, 0, 0)});
    // With selection marking off, the same call covers the whole scene. Mark counts are compared
    // rather than sequences, so the order of the two rectangles doesn't matter.
    m_doc->setSelMark(false);
    QCOMPARE(countOp(builderFor(*m_doc).buildDJGrblDataByPen(-1), MarkOp::MarkTo),
             countOp(onlyB, MarkOp::MarkTo) + countOp(builderFor(*m_doc).getGrblPathData(a), MarkOp::MarkTo));
}

void TestGrblJob::documentUnchanged()
{
    // A build is not an edit: what the next save stores is what the user made.
    CObjVector* rect = addRect(*m_doc, 10, 10, -20, 0);
    CObjText* text = addText(*m_doc, "GRBL", 20, 0);
    CObjImage* img = addImage(*m_doc, 0, 20);
    m_doc->getSelectBuffer()->Clear();
    // These spacings differ from the 0.1 and 0.05 passed to the builders, so a pitch written back
    // into an object would show up in its properties.
    setFillMode(rect, 3, 0.3f);
    setFillMode(text, 2, 0.2f);
    QVariantMap dpi{{KindKey::ImageUserDpiX, 127}, {KindKey::ImageUserDpiY, 127}};
    img->setProperty(dpi, true);

    QList<QVariantMap> before;
    QList<QPointF> posBefore;
    for (CObjBase* o : m_doc->getObjList(0)) {
        before.append(o->getProperty());
        posBefore.append(o->pos());
    }
    QVERIFY(!builderFor(*m_doc).buildDJGrblDataByPen(0.1f).isEmpty());
    QVERIFY(!builderFor(*m_doc).buildDJGrblData(0.05f).isEmpty());
    QVERIFY(!builderFor(*m_doc).buildGrblData().isEmpty());
    // All three builds run before this one comparison. It goes by index, so the list must come
    // back in the same order as in the snapshot.
    const QList<CObjBase*> after = m_doc->getObjList(0);
    for (int i = 0; i < after.size(); ++i) {
        QCOMPARE(after.at(i)->getProperty(), before.at(i));
        QCOMPARE(after.at(i)->pos(), posBefore.at(i));
    }
}

// Supplies main(). The moc output is included after it because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(TestGrblJob)
#include "tst_grbljob.moc"
