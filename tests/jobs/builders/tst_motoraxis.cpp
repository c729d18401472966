#include <QtTest>

#include <limits>

#include "common/document_fixture.h"
#include "common/jobs_builderfixture.h"
#include "common/jobs_movingfixture.h"
#include "common/objects_kindfield.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "jobs/builders/jobrefusal.h"
#include "jobs/records/markopcodes.h"
#include "objects/cobjvector.h"
#include "objects/groupmanage.h"
#include "objects/objkeys.h"

Q_DECLARE_METATYPE(QList<QPainterPath>)

namespace {

MarkData v(int op, qint32 value)
{
    return MarkData::value(op, value);
}

QList<QGraphicsItem*> sceneItems(Document& doc)
{
    return doc.getScene()->items(Qt::DescendingOrder);
}

} // namespace

class TestMotorAxis : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        GroupManage::getInstance()->clear();
        initField(100);
    }

    void axisMoves_data();
    void axisMoves();
    void itemsLeftToRight();
    void imageDots();
    void preview_data();
    void preview();
    void wholeDocumentImage();
    void unplaceableIsRefused_data();
    void unplaceableIsRefused();
};

void TestMotorAxis::axisMoves_data()
{
    QTest::addColumn<QList<QPainterPath>>("paths");
    QTest::addColumn<float>("pulsesPerMm");
    QTest::addColumn<MarkDataList>("expected");

    // 100 pulses/mm on a 100 mm field: a subpath 6553 units (9.999 mm) right
    // of the origin turns the axis 999 pulses; the jump goes first, landing
    // within one pulse of the centre, and the end returns the sum.
    QTest::newRow("6553 units at 100 pulses/mm")
        << QList<QPainterPath>{polyline({{30000.5, 1000.5}, {30100.5, 1000.5}}),
                               polyline({{36553.5, 2000.5}, {36653.5, 2000.5}})}
        << 100.0f
        << MarkDataList{{29, 0, 0},        {2, 32767, 1000}, {1, 32867, 1000}, {2, 32773, 2000},
                           v(23, 999),        {1, 32873, 2000}, {2, 32873, 2000}, {30, 32873, 2000},
                           v(23, -999),       MarkData(255, -1, -999)};
    // Below one pulse nothing turns; the point is marked off-centre.
    QTest::newRow("below one pulse")
        << QList<QPainterPath>{polyline({{30000.5, 1000.5}, {30100.5, 1000.5}}),
                               polyline({{30005.5, 2000.5}, {30105.5, 2000.5}})}
        << 100.0f
        << MarkDataList{{29, 0, 0}, {2, 32767, 1000}, {1, 32867, 1000}, {2, 32772, 2000}, {1, 32872, 2000},
                           {2, 32872, 2000}, {30, 32872, 2000}, v(23, 0), {255, 0, 0}};
    // A drawing's point (a sub-path that stays on one point) is one dot
    // after its jump, not a mark of no length. (lineTo skips a line to the
    // current point, so the end is moved back onto the start.)
    QPainterPath point;
    point.moveTo(30000.5, 1000.5);
    point.lineTo(30001.5, 1000.5);
    point.setElementPositionAt(1, 30000.5, 1000.5);
    QTest::newRow("a point is a dot")
        << QList<QPainterPath>{point} << 100.0f
        << MarkDataList{{29, 0, 0}, {2, 32767, 1000}, {0, 32767, 1000}, {2, 32767, 1000},
                           {30, 32767, 1000}, v(23, 0), {255, 0, 0}};
    // Refused, nothing built: without pulses the axis stays and x runs past
    // the field.
    const QList<QPainterPath> apart{polyline({{30000.5, 1000.5}, {30100.5, 1000.5}}),
                                    polyline({{96000.5, 2000.5}, {96100.5, 2000.5}})};
    QTest::newRow("0 pulses/mm") << apart << 0.0f << MarkDataList{};
    QTest::newRow("negative pulses/mm") << apart << -100.0f << MarkDataList{};
}

void TestMotorAxis::axisMoves()
{
    QFETCH(QList<QPainterPath>, paths);
    QFETCH(float, pulsesPerMm);
    QFETCH(MarkDataList, expected);
    Document doc;
    setUpDocument(doc);
    addVirtualPaths(doc, paths);
    JobBuilder builder = builderFor(doc);
    QCOMPARE(withoutParams(builder.buildMotorData1(sceneItems(doc), pulsesPerMm)), expected);
    // A refusal says why.
    QCOMPARE(builder.errorReason().isEmpty(), !expected.isEmpty());
}

void TestMotorAxis::itemsLeftToRight()
{
    // The right object is on top; the job still starts with the left one,
    // and every object is framed by its begin and end records.
    Document doc;
    setUpDocument(doc);
    MovingDataObj* left = addVirtualPaths(doc, {polyline({{100.5, 300.5}, {200.5, 300.5}})});
    MovingDataObj* right = addVirtualPaths(doc, {polyline({{100.5, 900.5}, {200.5, 900.5}})});
    left->setPos(100, 0);
    right->setPos(400, 0);
    right->setZValue(5);
    const MarkDataList records = withoutParams(builderFor(doc).buildMotorData1(sceneItems(doc), 100));
    QList<int> ys;
    for (const MarkData& r : records) {
        if (r.nCmd == MarkOp::JumpTo && (ys.isEmpty() || ys.last() != r.nLow))
            ys.append(r.nLow);
    }
    QCOMPARE(ys, (QList<int>{300, 900}));
    QCOMPARE(opcodes(records).count(MarkOp::ObjectBegin), 2);
    QCOMPARE(opcodes(records).count(MarkOp::ObjectEnd), 2);
}

void TestMotorAxis::imageDots()
{
    // Only bytes of exactly 0 mark; the first dot gets a jump only in a
    // downward (even) column. Columns 0.1 mm apart turn the axis 10 pulses.
    Document doc;
    setUpDocument(doc);
    QImage img = runsPicture(3, 2, {{{1, 1}}, {{2, 2}}});
    img.scanLine(0)[0] = 1;
    addPicture(doc, img, QPointF(500, 400), 0.1f);
    const MarkDataList records = withoutParams(builderFor(doc).buildMotorData1(sceneItems(doc), 100));
    const qint32 y0 = pixelY(400, 0, 0.1f);
    const qint32 y1 = pixelY(400, 1, 0.1f);
    QCOMPARE(opcodes(records), (QList<int>{29, 23, 0, 23, 2, 0, 30, 23, 255}));
    QCOMPARE(records.at(1), v(23, 10));
    QCOMPARE(records.at(2).nLow, y0);
    QCOMPARE(records.at(4).nLow, y1);
    QCOMPARE(records.at(3), v(23, 9));
    QCOMPARE(records.at(7), v(23, -19));
}

void TestMotorAxis::preview_data()
{
    QTest::addColumn<bool>("withObject");
    QTest::addColumn<MarkDataList>("expected");
    QTest::newRow("empty scene") << false
                                 << MarkDataList{{2, 32768, 0}, v(23, 0), {1, 32768, 0}, v(23, 0),
                                                    {1, 32768, 0}, {2, 32768, 0}, {255, 32768, 0}};
    // 20.5 mm wide at 100 pulses/mm; 10 mm high from scene y 400.
    QTest::newRow("one object") << true
                                << MarkDataList{{2, 32768, 26214}, v(23, 2049), {1, 32768, 32767},
                                                   v(23, -2049), {1, 32768, 26214}, {2, 32768, 26214},
                                                   {255, 32768, 26214}};
}

void TestMotorAxis::preview()
{
    QFETCH(bool, withObject);
    QFETCH(MarkDataList, expected);
    Document doc;
    setUpDocument(doc);
    if (withObject)
        addPicture(doc, QImage(205, 100, QImage::Format_Grayscale8), QPointF(300, 400), 0.1f);
    QCOMPARE(withoutParams(builderFor(doc).buildMotorPreviewSizeData(100)), expected);
}

void TestMotorAxis::wholeDocumentImage()
{
    Document doc;
    setUpDocument(doc);
    QVERIFY(builderFor(doc).buildMotorData(100).isEmpty());

    addRect(doc, 30, 5, 0, 0);
    const MarkDataList records = withoutParams(builderFor(doc).buildMotorData(100));
    QVERIFY(records.size() > 100);
    QCOMPARE(records.first().nCmd, int(MarkOp::ObjectBegin));
    // The margin's blank columns only turn the axis; the first dot of the
    // job gets a jump.
    int first = 1;
    while (records.at(first).nCmd == MarkOp::AxisMove)
        ++first;
    QCOMPARE(records.at(first).nCmd, int(MarkOp::JumpTo));
    QCOMPARE(records.at(first + 1).nCmd, int(MarkOp::Dot));
    // No axis turn after the last dot; the return undoes all the others.
    const int n = records.size();
    QCOMPARE(opcodes(records.mid(n - 4)), (QList<int>{0, 30, 23, 255}));
    qint32 sum = 0;
    for (int i = 0; i < n - 2; ++i) {
        if (records.at(i).nCmd == MarkOp::AxisMove)
            sum += records.at(i).valueOf();
    }
    QVERIFY(sum > 0);
    QCOMPARE(records.at(n - 2), v(23, -sum));
    // The axis follows the 30 mm: the dots stay near the centre line.
    for (const MarkData& r : records) {
        if (r.nCmd == MarkOp::Dot)
            QVERIFY2(qAbs(r.nHigh - 32767) < 100, qPrintable(QString::number(r.nHigh)));
    }
}

void TestMotorAxis::unplaceableIsRefused_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QPointF>("pos");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("path object at (NaN, inf)") << false << QPointF(nan, std::numeric_limits<double>::infinity());
    QTest::newRow("picture at (NaN, NaN)") << true << QPointF(nan, nan);
}

// An object whose position is not a number refuses the job, with a reason.
void TestMotorAxis::unplaceableIsRefused()
{
    QFETCH(bool, picture);
    QFETCH(QPointF, pos);
    Document doc;
    setUpDocument(doc);
    addVirtualPaths(doc, {polyline({{30000.5, 1000.5}, {30100.5, 1000.5}})});
    if (picture)
        addPicture(doc, runsPicture(2, 2, {{{0, 1}}, {}}), pos, 0.1f);
    else
        addVirtualPaths(doc, {polyline({{100.5, 100.5}, {200.5, 100.5}})})->setPos(pos);
    JobBuilder builder = builderFor(doc);
    QCOMPARE(builder.buildMotorData1(sceneItems(doc), 100.0f), MarkDataList());
    QCOMPARE(builder.errorReason(), JobRefusal::unplaceable());
}

QTEST_MAIN(TestMotorAxis)
#include "tst_motoraxis.moc"
