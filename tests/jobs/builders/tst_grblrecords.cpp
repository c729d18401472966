/*
 * Checks the parts from which GRBL jobs are assembled: hatch geometry, hatch records, the fill
 * mode test, image rasters and path outlines. Hatching is tested in two stages: getGrblFillPath is
 * measured against the outline and the step, then its segments serve to predict what
 * getGrblFillData returns. Image and path records are compared with positions worked out through
 * the fixture's coordinate helpers. Each test gets its own document, and each call its own
 * builder.
 */
#include <QtTest>

#include <QPainterPath>

#include <cmath>

#include "common/document_fixture.h"
#include "common/jobs_builderfixture.h"
#include "common/jobs_grblfixture.h"
#include "document/model/document.h"
#include "jobs/records/markopcodes.h"
#include "objects/cobjimage.h"
#include "objects/cobjimageoutline.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

namespace {

QPainterPath rectPath(double x, double y, double w, double h)
{
    QPainterPath p;
    p.addRect(x, y, w, h);
    return p;
}

// One hatch line in drawing order, so comparing the X of s and e tells which way it is marked.
struct Seg
{
    QPointF s;
    QPointF e;
};

// Each hatch line is a subpath of its own; only its first and last points are kept.
QList<Seg> segsOf(const QPainterPath& path)
{
    QList<Seg> out;
    for (const QPolygonF& poly : path.toSubpathPolygons())
        out.append({poly.first(), poly.last()});
    return out;
}

bool nearMultiple(double v, double unit)
{
    const double k = v / unit;
    return std::fabs(k - std::round(k)) < 1e-3;
}

} // namespace

// Needed for the QPainterPath column in hatchNeedsSpacing_data.
Q_DECLARE_METATYPE(QPainterPath)

class TestGrblRecords : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hatchGeometry_data();
    void hatchGeometry();
    void hatchSkipsEmptyRows();
    void hatchNeedsSpacing_data();
    void hatchNeedsSpacing();
    void hatchRecords();
    void isFill_data();
    void isFill();
    void imageRaster();
    void imagePitchLeavesObject();
    void pathRecords();

private:
    Document* m_doc = nullptr;
};

void TestGrblRecords::init()
{
    m_doc = new Document();
    setUpDocument(*m_doc);
}

void TestGrblRecords::cleanup()
{
    delete m_doc;
    m_doc = nullptr;
}

// The n column is the number of raster pixels per hatch step. 65.535 / 66 gives pixels of about
// 0.993 units for the small outline, 65.535 / 17 about 3.855 for the wide one, and 327.675 / 328
// about 0.999 for 0.5 mm.
void TestGrblRecords::hatchGeometry_data()
{
    QTest::addColumn<double>("side");
    QTest::addColumn<float>("spacing");
    QTest::addColumn<int>("n");

    // 100 mm field: 0.1 mm is a step of 65.535 units.
    QTest::newRow("small outline, 0.1 mm") << 4000.0 << 0.1f << 66;
    QTest::newRow("wide outline, 0.1 mm") << 20000.0 << 0.1f << 17;
    QTest::newRow("small outline, 0.5 mm") << 4000.0 << 0.5f << 328;
}

void TestGrblRecords::hatchGeometry()
{
    QFETCH(double, side);
    QFETCH(float, spacing);
    QFETCH(int, n);

    // Single precision, as the raster is laid out.
    const float step = (65535.0f / 100.0f) * spacing;
    const double pixel = step / float(n);
    const QList<Seg> segs = segsOf(builderFor(*m_doc).getGrblFillPath(rectPath(10000, 12000, side, side), spacing));
    QVERIFY(segs.size() > 5);

    for (int i = 0; i < segs.size(); ++i) {
        const Seg& g = segs.at(i);
        QCOMPARE(g.s.y(), g.e.y());
        // Raster rows and columns: every coordinate is a whole number of pixels.
        QVERIFY2(nearMultiple(g.s.x(), pixel) && nearMultiple(g.e.x(), pixel) && nearMultiple(g.s.y(), pixel),
                 qPrintable(QString("segment %1 (%2, %3)-(%4) off the grid of %5")
                                .arg(i)
                                .arg(g.s.x(), 0, 'f', 4)
                                .arg(g.s.y(), 0, 'f', 4)
                                .arg(g.e.x(), 0, 'f', 4)
                                .arg(pixel, 0, 'f', 6)));
        // Pixels whose centres lie inside: the ends are within two pixels of
        // the sides.
        const double lo = qMin(g.s.x(), g.e.x());
        // Rows alternate in direction, so the left and right ends are sorted out before they are
        // held against the sides.
        const double hi = qMax(g.s.x(), g.e.x());
        QVERIFY2(lo > 10000 - pixel && lo < 10000 + 2 * pixel, qPrintable(QString::number(lo)));
        QVERIFY2(hi < 10000 + side + pixel && hi > 10000 + side - 3 * pixel, qPrintable(QString::number(hi)));
        QVERIFY(g.s.y() >= 12000 && g.s.y() < 12000 + side);
        // Alternating rows, starting left to right.
        QCOMPARE(g.s.x() < g.e.x(), i % 2 == 0);
        // A square has no empty rows inside, so neighbouring segments are exactly one step apart.
        // For side 4000 and step 65.535 that makes 61 rows, give or take one.
        if (i > 0)
            QVERIFY(std::fabs(g.s.y() - segs.at(i - 1).s.y() - step) < 1e-3);
    }
    // No row closer to the edges than half a step allows is lost.
    QVERIFY(segs.size() >= int(side / step) - 1 && segs.size() <= int(side / step) + 1);
}

void TestGrblRecords::hatchSkipsEmptyRows()
{
    // Two squares with a gap of many hatch steps between them.
    QPainterPath path = rectPath(5000, 5000, 2000, 2000);
    path.addPath(rectPath(5000, 9000, 2000, 2000));
    const QList<Seg> segs = segsOf(builderFor(*m_doc).getGrblFillPath(path, 0.1f));
    QVERIFY(segs.size() > 40);
    int gaps = 0;
    for (int i = 1; i < segs.size(); ++i) {
        const double dy = segs.at(i).s.y() - segs.at(i - 1).s.y();
        // The limit of 100 lies between the normal step of 65.535 and the space of about 2000
        // units between the squares.
        if (dy > 100)
            ++gaps;
        // Rows without segments keep the direction: it alternates segment by segment.
        QCOMPARE(segs.at(i).s.x() < segs.at(i).e.x(), !(segs.at(i - 1).s.x() < segs.at(i - 1).e.x()));
    }
    QCOMPARE(gaps, 1);
}

// Unusable input has to give an empty path and no records at all. NaN has a row of its own because
// it is neither above nor below zero, so a plain check for spacing <= 0 lets it through.
void TestGrblRecords::hatchNeedsSpacing_data()
{
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<float>("spacing");
    QTest::newRow("empty outline") << QPainterPath() << 0.1f;
    QTest::newRow("spacing 0") << rectPath(0, 0, 3000, 3000) << 0.0f;
    QTest::newRow("negative spacing") << rectPath(0, 0, 3000, 3000) << -1.0f;
    QTest::newRow("not a number") << rectPath(0, 0, 3000, 3000) << float(NAN);
}

void TestGrblRecords::hatchNeedsSpacing()
{
    QFETCH(QPainterPath, path);
    QFETCH(float, spacing);
    QVERIFY(builderFor(*m_doc).getGrblFillPath(path, spacing).isEmpty());
    QVERIFY(builderFor(*m_doc).getGrblFillData(path, spacing).isEmpty());
}

// The start and turn positions are predicted from the segments of getGrblFillPath, cut to whole
// units as the records are.
void TestGrblRecords::hatchRecords()
{
    const QPainterPath path = rectPath(20000, 20000, 3000, 1000);
    const QList<Seg> segs = segsOf(builderFor(*m_doc).getGrblFillPath(path, 0.1f));
    const MarkDataList recs = builderFor(*m_doc).getGrblFillData(path, 0.1f);
    QVERIFY(segs.size() >= 3);

    // First row: jump 1638 left of the start, travel to it, mark along.
    MarkDataList expected;
    const qint32 y0 = qint32(segs.first().s.y());
    expected << MarkData(MarkOp::JumpTo, qint32(segs.first().s.x() - 1638.0), y0)
             << MarkData(MarkOp::RasterTravel, qint32(segs.first().s.x()), y0)
             << MarkData(MarkOp::MarkTo, qint32(segs.first().e.x()), y0);
    // Each turn: 1638 beyond the last end, down at that X, then the next row.
    bool right = true;
    for (int i = 1; i < segs.size(); ++i) {
        const qint32 y = qint32(segs.at(i).s.y());
        // Copied, because the next statement appends to the list it comes from. nHigh holds X and
        // nLow holds Y; after a row that ends at X 23000 going right, the turn lies at 24638.
        const MarkData last = expected.last();
        const qint32 x = last.nHigh + (right ? 1638 : -1638);
        expected << MarkData(MarkOp::RasterTravel, x, last.nLow) << MarkData(MarkOp::RasterTravel, x, y)
                 << MarkData(MarkOp::RasterTravel, qint32(segs.at(i).s.x()), y)
                 << MarkData(MarkOp::MarkTo, qint32(segs.at(i).e.x()), y);
        right = !right;
    }
    QCOMPARE(recs, expected);
    // The last row has no overscan.
    QCOMPARE(recs.last().nCmd, int(MarkOp::MarkTo));
}

// 2 counts in every combination listed, as in 3, 18 and 19, but 4 counts only by itself: 5 (4 + 1)
// and 20 (16 + 4) are not fills.
void TestGrblRecords::isFill_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("fill");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("1 outline") << 1 << false;
    QTest::newRow("2 hatch") << 2 << true;
    QTest::newRow("3 both") << 3 << true;
    QTest::newRow("4") << 4 << true;
    QTest::newRow("5") << 5 << false;
    QTest::newRow("16") << 16 << false;
    QTest::newRow("17 outline first") << 17 << false;
    QTest::newRow("18") << 18 << true;
    QTest::newRow("19 all bits") << 19 << true;
    QTest::newRow("20") << 20 << false;
}

void TestGrblRecords::isFill()
{
    QFETCH(int, mode);
    QFETCH(bool, fill);
    QCOMPARE(JobBuilder::isFill(mode), fill);
}

void TestGrblRecords::imageRaster()
{
    // Row 0 white: the first run is on row 1, left to right; row 2 white
    // keeps the direction; row 3 runs right to left into the left edge.
    const float s = 0.1f;
    const QPointF at(200, 300);
    const QImage pic = runsPicture(12, 4, {{}, {{3, 7}}, {}, {{0, 1}, {5, 5}}});
    CObjImageOutline* img = addRasterImage(*m_doc, pic, at, s);

    // Turns lie 1638 units outside the image edges, not past the last run as in buildGrblData.
    // Left: 13107 - 1638 = 11469. Right: 13107 + 720.885 for column 11 + 1638, cut to 15465.
    const qint32 turnLeft = qint32(65.535f * 200.0 - 1638.0);
    const qint32 turnRight = qint32(double(65.535f) * 200.0 + double(655.35f * (11.0f * s)) + 1638.0);
    const qint32 y1 = pixelY(300, 1, s);
    const qint32 y3 = pixelY(300, 3, s);
    // Going left, the run at column 5 is marked from 5 to 4, so a single pixel still has length,
    // and the run over columns 1 and 0 stops at 0 because there is no column beyond.
    const MarkDataList expected{
        MarkData(MarkOp::JumpTo, qint32(double(65.535f) * 200.0 - 1638.0), qint32(double(65.535f) * 300.0)),
        MarkData(MarkOp::RasterTravel, qint32(double(65.535f) * 200.0 - 1638.0), y1),
        MarkData(MarkOp::RasterTravel, pixelX(200, 3, s), y1),
        MarkData(MarkOp::MarkTo, pixelX(200, 8, s), y1),
        MarkData(MarkOp::RasterTravel, turnRight, y1),
        MarkData(MarkOp::RasterTravel, turnRight, y3),
        MarkData(MarkOp::RasterTravel, pixelX(200, 5, s), y3),
        MarkData(MarkOp::MarkTo, pixelX(200, 4, s), y3),
        MarkData(MarkOp::RasterTravel, pixelX(200, 1, s), y3),
        MarkData(MarkOp::MarkTo, pixelX(200, 0, s), y3),
        MarkData(MarkOp::RasterTravel, turnLeft, y3),
    };
    QCOMPARE(builderFor(*m_doc).getGrblImageData(img, -1), expected);

    // No image, no records.
    FixedDataObj none(CObjBase::TYPE_IMAGE);
    QVERIFY(builderFor(*m_doc).getGrblImageData(&none, -1).isEmpty());
    QVERIFY(builderFor(*m_doc).getGrblImageData(nullptr, 0.1f).isEmpty());
}

void TestGrblRecords::imagePitchLeavesObject()
{
    CObjImage* img = addImage(*m_doc);
    // 127 dpi is 25.4 / 127 = 0.2 mm per row, twice the pitch passed in the first call, so the two
    // row counts can't be confused.
    QVariantMap dpi{{KindKey::ImageUserDpiX, 127}, {KindKey::ImageUserDpiY, 127}};
    img->setProperty(dpi, true);
    const QVariantMap before = img->getProperty();

    // Counts distinct Y values, since a row with several runs has several marks.
    auto markedRows = [](const MarkDataList& recs) {
        QSet<qint32> ys;
        for (const MarkData& r : recs) {
            if (r.nCmd == MarkOp::MarkTo)
                ys.insert(r.nLow);
        }
        return ys.size();
    };
    // The fixture's square is 5 mm high: 50 rows at 0.1 mm, 25 at the
    // object's own 127 dpi.
    const int atPitch = markedRows(builderFor(*m_doc).getGrblImageData(img, 0.1f));
    QVERIFY2(qAbs(atPitch - 50) <= 1, qPrintable(QString::number(atPitch)));
    QCOMPARE(img->getProperty(), before);
    // Comes after the build at 0.1 mm on purpose: 25 rows show that the earlier pitch didn't stay
    // behind in the object.
    const int own = markedRows(builderFor(*m_doc).getGrblImageData(img, -1));
    QVERIFY2(qAbs(own - 25) <= 1, qPrintable(QString::number(own)));
    QCOMPARE(img->getProperty(), before);
}

// getGrblPathData keeps each point and adds no corner records, while buildGrblData drops near
// points and marks corners. Both end with one closing jump at the last point.
void TestGrblRecords::pathRecords()
{
    auto* obj = new FixedDataObj();
    obj->m_strKind = DataKey::TypePainterPathList;
    QPainterPath a;
    a.moveTo(0, 0);
    a.lineTo(100, 0);
    a.lineTo(100, 5); // closer than the minimum distance: kept here
    QPainterPath b;
    b.moveTo(500, 500);
    b.lineTo(600, 900);
    obj->m_paths = {a, b};
    placeInDocument(*m_doc, obj, QPointF(10, 20));

    const MarkDataList expected{
        MarkData(MarkOp::JumpTo, pathX(10, 0), pathY(20, 0)),
        MarkData(MarkOp::MarkTo, pathX(10, 100), pathY(20, 0)),
        MarkData(MarkOp::MarkTo, pathX(10, 100), pathY(20, 5)),
        MarkData(MarkOp::JumpTo, pathX(10, 500), pathY(20, 500)),
        MarkData(MarkOp::MarkTo, pathX(10, 600), pathY(20, 900)),
        MarkData(MarkOp::JumpTo, pathX(10, 600), pathY(20, 900)),
    };
    QCOMPARE(builderFor(*m_doc).getGrblPathData(obj), expected);

    // An empty list still gives the closing jump, at (0, 0) and not at the object's position. A
    // missing list gives nothing here, although buildGrblData writes its closing jump in that case
    // too.
    obj->m_paths.clear();
    QCOMPARE(builderFor(*m_doc).getGrblPathData(obj), (MarkDataList{MarkData(MarkOp::JumpTo, 0, 0)}));
    obj->m_bNullPointer = true;
    QVERIFY(builderFor(*m_doc).getGrblPathData(obj).isEmpty());
}

QTEST_MAIN(TestGrblRecords)
#include "tst_grblrecords.moc"
