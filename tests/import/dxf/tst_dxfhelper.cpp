/*
 * Checks the DXF import end to end: drawings are built as bytes or taken from the test data
 * folder, read from disk by DxfHelper, and the paths, bounds and error texts are compared with
 * expected values. Most rows write a file, call generateDxf and then ask the same helper for its
 * records, which depend on that import. DxfCfg and GlobalCfg are singletons shared by the tests,
 * so settings and the last error reason carry over unless a test or init() resets them. Geometry
 * is compared either point by point with a small tolerance, or bit for bit through a digest.
 */
#include <QtTest>

#include "app/services/globalcfg.h"
#include "common/import_dxffixture.h"
#include "common/testpaths.h"
#include "import/dxf/dxfcfg.h"
#include "import/dxf/dxfblock.h"
#include "import/dxf/dxfhelper.h"
#include "import/dxf/dxfreader.h"

using DxfFixture::Pairs;
// QFETCH and addColumn carry values through QVariant, so each column type has to be known to the
// meta type system. The macro must stand at global scope, ahead of the first use of the type as a
// column.
Q_DECLARE_METATYPE(DxfFixture::Pairs)
Q_DECLARE_METATYPE(QList<DxfFixture::Block>)
Q_DECLARE_METATYPE(QVector<QVector<QPointF> >)

namespace {
// Keeps order and duplicates, so comparing the result with a list also checks the order in which
// inserts were expanded and that repeated placements stay separate records.
QStringList recordNames(const QList<DxfBlockPath>& records)
{
    QStringList names;
    for (const DxfBlockPath& r : records)
        names << QString::fromStdString(r.name);
    return names;
}

// Compares line by line and point by point, in order: the same lines listed in another order, or
// one drawn backwards, do not match. The tolerance is an absolute distance, meant for the small
// coordinates used in these tests.
bool near(const QVector<QVector<QPointF> >& a, const QVector<QVector<QPointF> >& b)
{
    // The sizes are compared before any indexing, here and for each line below, so b is never read
    // past its end.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size())
            return false;
        for (int k = 0; k < a[i].size(); ++k) {
            if (QLineF(a[i][k], b[i][k]).length() > 1e-9)
                return false;
        }
    }
    return true;
}

// Every record's name and every element's type and exact coordinates.
QByteArray recordsDigest(const QList<DxfBlockPath>& records)
{
    // SHA-1 serves only as a compact fingerprint of the output.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const DxfBlockPath& r : records) {
        // The extra byte is the terminating zero that c_str() guarantees. It marks where the name
        // ends, so a name cannot run into the data that follows it.
        hash.addData(r.name.c_str(), int(r.name.size()) + 1);
        for (const QPainterPath& p : r.paths) {
            const int n = p.elementCount();
            // Hashing the count ahead of the elements keeps path borders visible: one path of four
            // elements gives another digest than two paths of two.
            hash.addData(reinterpret_cast<const char*>(&n), sizeof n);
            for (int i = 0; i < n; ++i) {
                const QPainterPath::Element e = p.elementAt(i);
                // The raw bytes of the doubles are hashed, without rounding, so a difference in
                // the last bit changes the digest. Even 0.0 and -0.0 count as different.
                const double xy[2] = {e.x, e.y};
                const int type = int(e.type);
                hash.addData(reinterpret_cast<const char*>(&type), sizeof type);
                hash.addData(reinterpret_cast<const char*>(xy), sizeof xy);
            }
        }
    }
    // Sixteen hex digits are the first 8 of the 20 hash bytes; the pinned values in
    // outputPinned_data have this length.
    return hash.result().toHex().left(16);
}

// Every path's elements: types and exact coordinates.
QByteArray pathsDigest(const QList<QPainterPath>& paths)
{
    // Wraps each path in a record of its own with an empty name, so recordsDigest does the work.
    // Two lists agree only if they hold the same paths in the same order and split the same way.
    QList<DxfBlockPath> records;
    for (const QPainterPath& p : paths)
        records.append(DxfBlockPath{std::string(), {p}});
    return recordsDigest(records);
}

// Sums moves, lines and curve elements alike, so a straight line counts as two: its move and its
// line.
int elementTotal(const QList<QPainterPath>& paths)
{
    int n = 0;
    for (const QPainterPath& p : paths)
        n += p.elementCount();
    return n;
}

// Every drawn kind, blocks placed with rotation, scale and arrays, nested.
QByteArray mixedDrawing()
{
    using namespace DxfFixture;
    // The result must stay the same from run to run, because outputPinned compares its import with
    // a fixed digest. Changing any value here means pinning that digest and the record count anew.
    Pairs entities;
    for (int n = 0; n < 40; ++n) {
        // The remainders scatter the shapes over 0 to 89 without random numbers: n = 3 gives x =
        // 111 % 90 = 21 and y = 159 % 90 = 69.
        const double x = (n * 37) % 90, y = (n * 53) % 90;
        entities += line(x, y, x + 3, y + 1);
        entities += line(x + 3, y + 1, x + 4, y + 5);
        // The end angle is often smaller than the start, so the arc crosses zero: n = 1 runs from
        // 13 to 7 degrees. With n = 0 both angles are 0.
        entities += arc(x, y, 1 + n % 5, n * 13 % 360, n * 7 % 360);
        entities += circle(x, y, 0.5 + n % 3);
        // Group 70 alternates between open and closed. A bulge (42) belongs to the vertex before
        // it, so the first side bends one way and the third the other, while the second stays
        // straight.
        entities += pairs({{0, "LWPOLYLINE"}, {8, "0"}, {90, "4"}, {70, QString::number(n % 2)},
                           {10, QString::number(x)}, {20, QString::number(y)}, {42, "0.4"},
                           {10, QString::number(x + 4)}, {20, QString::number(y)},
                           {10, QString::number(x + 4)}, {20, QString::number(y + 3)}, {42, "-0.3"},
                           {10, QString::number(x)}, {20, QString::number(y + 3)}});
        // Groups 41 and 42 are start and end parameters in radians, so 0.3 to 5.9 leaves the
        // ellipse open. The major axis (3, 1) is relative to the centre and gives it a tilt.
        entities += pairs({{0, "ELLIPSE"}, {8, "0"}, {10, QString::number(x)}, {20, QString::number(y)},
                           {11, "3"}, {21, "1"}, {40, "0.5"}, {41, "0.3"}, {42, "5.9"}});
        // x and y are swapped here, which puts most points away from the other shapes of the same
        // round.
        entities += pairs({{0, "POINT"}, {8, "0"}, {10, QString::number(y)}, {20, QString::number(x)}});
        // Every fourth insert has 2 columns and every fifth has 3 rows; n = 0 and n = 20 have
        // both, so 6 copies each. That makes 70 copies of MARK in total, each bringing one DOT:
        // 140 records, and 141 with the model space.
        entities += insert("MARK", x, y, 1 + n % 3, 1, n * 17 % 360, n % 4 == 0 ? 2 : 1, n % 5 == 0 ? 3 : 1, 4, 5);
    }
    // Degree 3 with 4 control points needs 4 + 3 + 1 = 8 knots, which is what group 72 announces
    // and the 40s supply.
    entities += pairs({{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "3"}, {72, "8"}, {73, "4"},
                       {40, "0"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"}, {40, "1"},
                       {10, "0"}, {20, "0"}, {30, "0"}, {10, "2"}, {20, "3"}, {30, "0"},
                       {10, "4"}, {20, "0"}, {30, "0"}, {10, "6"}, {20, "3"}, {30, "0"}});
    // A SOLID lists its corners in zigzag order: the third lies above the first and the fourth
    // above the second. Joined in plain sequence they would cross into a bow tie instead of a
    // rectangle.
    entities += pairs({{0, "SOLID"}, {8, "0"}, {10, "1"}, {20, "1"}, {11, "3"}, {21, "1"}, {12, "1"}, {22, "2"},
                       {13, "3"}, {23, "2"}});
    // MARK has a base point away from its origin and inserts DOT, which the document defines after
    // it, so a block that refers to a later one is covered too.
    Block mark{QStringLiteral("MARK"), 0.5, 0.25, line(0, 0, 0.4, 0.4) + circle(1, 1, 0.6) + insert("DOT", 1, 0)};
    Block dot{QStringLiteral("DOT"), 0, 0, arc(0, 0, 0.3, 0, 270)};
    return document(entities, {mark, dot});
}

// Formats lines for failure messages, such as "(0,0) (1,0) | (10,0) (11,0)", with a bar between
// lines.
QString describe(const QVector<QVector<QPointF> >& lines)
{
    QStringList out;
    for (const auto& l : lines) {
        QStringList pts;
        for (const QPointF& p : l)
            pts << QString("(%1,%2)").arg(p.x()).arg(p.y());
        out << pts.join(' ');
    }
    return out.join(" | ");
}
}

// Qt Test runs each private slot as a test, in the order declared here, and calls a slot ending in
// _data first to fill the table for the test of that name. Helpers such as write() therefore stay
// outside the slots section.
class TestDxfHelper : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before everything else. If the temporary directory could not be made, Qt Test
    // runs none of the tests, which would all fail on writing their files.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Runs before every test and every data row. Several tests switch m_bHatchToPath on and do not
    // switch it back, so this is what keeps that setting from leaking into the next row.
    void init() { DxfCfg::getInstance()->m_bHatchToPath = false; }

    void flipIntoBounds_data();
    void flipIntoBounds();
    void insertPlacement_data();
    void insertPlacement();
    void nestedInsertsCompose();
    void undefinedBlockGivesNoRecord();
    void selfInsertingBlocks_data();
    void selfInsertingBlocks();
    void deepChains_data();
    void deepChains();
    void deepChainsCut_data();
    void deepChainsCut();
    void hatchRecords_data();
    void hatchRecords();
    void failedImports_data();
    void failedImports();
    void nonFiniteCoordinatesDropped();
    void truncatedAfterAnEntity();
    void largeExtentScaledDown();
    void refusedSplineSkipsOnlyItself();
    void hugeArrayRefused();
    void expansionBudget_data();
    void expansionBudget();
    void wholeDrawing();
    void fuzzFindings_data();
    void fuzzFindings();
    void outputPinned_data();
    void outputPinned();
    void joinedPaths_data();
    void joinedPaths();
    void estimateCoversOutput_data();
    void estimateCoversOutput();

private:
    // The counter rises before use, giving t1.dxf, t2.dxf and so on. Each call gets a fresh file,
    // so no row reads what an earlier one left behind.
    QString write(const QByteArray& content)
    {
        return DxfFixture::write(m_dir, QStringLiteral("t%1.dxf").arg(++m_nFile), content);
    }
    // The directory and all files in it are removed when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_nFile = 0;
};

// DXF has y pointing up and the output has it pointing down, so a point y becomes height - y. The
// drawing is one line from (0, 0) to (10, endY).
void TestDxfHelper::flipIntoBounds_data()
{
    QTest::addColumn<double>("endY");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QSize>("size");

    QTest::newRow("whole height") << 5.0 << QPointF(0, 5) << QPointF(10, 0) << QSize(10, 5);
    // The height 5.5 is cut to 5 before the flip, so the start lands at 5 - 0 = 5 and the end at 5
    // - 5.5 = -0.5, half a unit above the top edge.
    QTest::newRow("height truncated") << 5.5 << QPointF(0, 5) << QPointF(10, -0.5) << QSize(10, 5);
}

void TestDxfHelper::flipIntoBounds()
{
    QFETCH(double, endY);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QSize, size);
    DxfHelper helper;
    QVERIFY(helper.generateDxf(write(DxfFixture::document(DxfFixture::line(0, 0, 10, endY))), 1, 1, 1));
    const QList<DxfBlockPath> records = helper.generateDXFBlockPathList();
    // Entities drawn straight in the model space, outside any block, are gathered under this fixed
    // name.
    QCOMPARE(recordNames(records), QStringList{"magic_default"});
    QCOMPARE(records.first().paths.size(), 1);
    const QPainterPath& p = records.first().paths.first();
    QCOMPARE(p.elementCount(), 2);
    QCOMPARE(QPointF(p.elementAt(0)), from);
    QCOMPARE(QPointF(p.elementAt(1)), to);
    // The order is left, bottom, right, top in drawing coordinates. The border keeps the exact 5.5
    // even where the image size below has been cut to whole units.
    QCOMPARE(helper.getDxfBorderList(), (QList<double>{0, 0, 10, endY}));
    QCOMPARE(helper.getImageSize(), size);
    QCOMPARE(helper.getDxfBlockPathList().size(), 1);
}

// The block holds one line from (0, 0) to (1, 0), so each expected value shows directly where the
// insert sends those two points. The tests read them with y still pointing up.
void TestDxfHelper::insertPlacement_data()
{
    QTest::addColumn<Pairs>("insert");
    QTest::addColumn<QPointF>("base");
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::addColumn<QVector<QVector<QPointF> > >("expected");

    using Lines = QVector<QVector<QPointF> >;
    QTest::newRow("moved") << DxfFixture::insert("B", 100, 50) << QPointF() << 1.0 << 1.0
                           << Lines{{{100, 50}, {101, 50}}};
    QTest::newRow("scale 2, turned 90") << DxfFixture::insert("B", 100, 50, 2, 2, 90) << QPointF() << 1.0 << 1.0
                                        << Lines{{{100, 50}, {100, 52}}};
    QTest::newRow("mirrored") << DxfFixture::insert("B", 0, 0, -1, 1) << QPointF() << 1.0 << 1.0
                              << Lines{{{0, 0}, {-1, 0}}};
    QTest::newRow("base point") << DxfFixture::insert("B", 0, 0) << QPointF(1, 0) << 1.0 << 1.0
                                << Lines{{{-1, 0}, {0, 0}}};
    // The base point is taken off before the turn: the line becomes (-1, 0) to (0, 0), turned by
    // 90 degrees (0, -1) to (0, 0), and moved by (10, 10) it ends up at (10, 9) to (10, 10).
    QTest::newRow("base point, turned") << DxfFixture::insert("B", 10, 10, 1, 1, 90) << QPointF(1, 0) << 1.0 << 1.0
                                        << Lines{{{10, 9}, {10, 10}}};
    // Copies are expected row by row: all three columns of the first row, then those of the
    // second. near() depends on this order.
    QTest::newRow("array of 3 columns, 2 rows")
        << DxfFixture::insert("B", 0, 0, 1, 1, 0, 3, 2, 10, 5) << QPointF() << 1.0 << 1.0
        << Lines{{{0, 0}, {1, 0}}, {{10, 0}, {11, 0}}, {{20, 0}, {21, 0}},
                 {{0, 5}, {1, 5}}, {{10, 5}, {11, 5}}, {{20, 5}, {21, 5}}};
    // The column spacing of 10 along x is turned as well, so the second copy starts at (0, 10) and
    // not at (10, 0).
    QTest::newRow("array turns with the insert")
        << DxfFixture::insert("B", 0, 0, 1, 1, 90, 2, 1, 10, 0) << QPointF() << 1.0 << 1.0
        << Lines{{{0, 0}, {0, 1}}, {{0, 10}, {0, 11}}};
    // The factor applies to the insertion point as well as to the content: x = 10 goes to 20 and
    // the line of length 1 becomes 2 long.
    QTest::newRow("virtual units") << DxfFixture::insert("B", 10, 0, 1, 1, 90) << QPointF() << 2.0 << 2.0
                                   << Lines{{{20, 0}, {20, 2}}};
    // The factors act along the axes of the drawing, after the turn. The line points along y by
    // then and takes the y factor 2; scaled before the turn, it would have kept length 1.
    QTest::newRow("unequal x and y factors") << DxfFixture::insert("B", 0, 0, 1, 1, 90) << QPointF() << 1.0 << 2.0
                                             << Lines{{{0, 0}, {0, 2}}};
}

void TestDxfHelper::insertPlacement()
{
    QFETCH(Pairs, insert);
    QFETCH(QPointF, base);
    QFETCH(double, sx);
    QFETCH(double, sy);
    QFETCH(QVector<QVector<QPointF> >, expected);
    DxfFixture::Block b{QStringLiteral("B"), base.x(), base.y(), DxfFixture::line(0, 0, 1, 0)};
    DxfHelper helper;
    QVERIFY(helper.generateDxf(write(DxfFixture::document(insert, {b})), sx, sy, sx));
    // Before the flip: the model space holds nothing but the insert.
    QVERIFY2(near(helper.getDxfPaths(), expected), qPrintable(describe(helper.getDxfPaths())));
}

// The first A gives x = 10 + 5 = 15. In the second, turned by 90 degrees, the inner offset (5, 0)
// becomes (0, 5), so B lands at (0, 25) and its line runs up to (0, 26).
void TestDxfHelper::nestedInsertsCompose()
{
    DxfFixture::Block a{QStringLiteral("A"), 0, 0, DxfFixture::insert("B", 5, 0)};
    DxfFixture::Block b{QStringLiteral("B"), 0, 0, DxfFixture::line(0, 0, 1, 0)};
    DxfHelper helper;
    QVERIFY(helper.generateDxf(
        write(DxfFixture::document(DxfFixture::insert("A", 10, 0) + DxfFixture::insert("A", 0, 20, 1, 1, 90), {a, b})),
        1, 1, 1));
    using Lines = QVector<QVector<QPointF> >;
    QVERIFY2(near(helper.getDxfPaths(), Lines{{{15, 0}, {16, 0}}, {{0, 25}, {0, 26}}}),
             qPrintable(describe(helper.getDxfPaths())));
    // Records come depth first: each A is followed at once by the B inside it, before the next A
    // is visited.
    QCOMPARE(recordNames(helper.generateDXFBlockPathList()),
             (QStringList{"magic_default", "A", "B", "A", "B"}));
}

// An insert naming a block that is not defined does not fail the import; it adds nothing, and the
// rest of the drawing is kept.
void TestDxfHelper::undefinedBlockGivesNoRecord()
{
    DxfHelper helper;
    QVERIFY(helper.generateDxf(
        write(DxfFixture::document(DxfFixture::line(0, 0, 1, 1) + DxfFixture::insert("NOPE", 3, 3))), 1, 1, 1));
    QCOMPARE(recordNames(helper.generateDXFBlockPathList()), QStringList{"magic_default"});
}

void TestDxfHelper::selfInsertingBlocks_data()
{
    QTest::addColumn<QList<DxfFixture::Block> >("blocks");
    QTest::addColumn<QString>("reason");

    // A block that inserts itself has no end: the file is refused with the
    // block and its loop named, never imported with the loop cut somewhere.
    const Pairs line = DxfFixture::line(0, 0, 1, 0);
    QTest::newRow("directly") << QList<DxfFixture::Block>{{"A", 0, 0, line + DxfFixture::insert("A", 1, 0)}}
                              << QStringLiteral("图块 A 插入了自身（A > A）");
    // C is inserted by B but is no part of the loop, so the reason leaves it out.
    QTest::newRow("through another")
        << QList<DxfFixture::Block>{{"A", 0, 0, line + DxfFixture::insert("B", 1, 0)},
                                    {"B", 0, 0, line + DxfFixture::insert("A", 1, 0) + DxfFixture::insert("C", 2, 0)},
                                    {"C", 0, 0, line}}
        << QStringLiteral("图块 A 插入了自身（A > B > A）");
    // The loop starts at B, one level below the block the model inserts. The reason names only the
    // blocks that repeat, so neither A, which leads there, nor E, which is sound, appears in it.
    QTest::newRow("below the first block, after a sound insert")
        << QList<DxfFixture::Block>{{"A", 0, 0, DxfFixture::insert("E", 0, 0) + DxfFixture::insert("B", 1, 0)},
                                    {"B", 0, 0, line + DxfFixture::insert("C", 1, 0)},
                                    {"C", 0, 0, line + DxfFixture::insert("D", 1, 0)},
                                    {"D", 0, 0, line + DxfFixture::insert("B", 1, 0)},
                                    {"E", 0, 0, line}}
        << QStringLiteral("图块 B 插入了自身（B > C > D > B）");
}

void TestDxfHelper::selfInsertingBlocks()
{
    QFETCH(QList<DxfFixture::Block>, blocks);
    QFETCH(QString, reason);
    // The reason lives in a singleton and may still hold the text of an earlier failure, which
    // could make the comparison below pass by accident.
    GlobalCfg::getInstance()->m_strErrReason.clear();
    DxfHelper helper;
    // The model space also holds a plain line that could be imported alone; the file is refused as
    // a whole all the same.
    QVERIFY(!helper.generateDxf(
        write(DxfFixture::document(DxfFixture::line(20, 0, 30, 5) + DxfFixture::insert("A", 0, 0), blocks)), 1, 1, 1));
    QCOMPARE(helper.errorString(), reason);
    QCOMPARE(GlobalCfg::getInstance()->m_strErrReason, reason);
    QVERIFY(helper.generateDXFBlockPathList().isEmpty());
}

// 128 nested blocks are the most that pass and 129 the fewest that are refused, so both sides of
// the bound are tested. The extra line tells a refusal for depth from one for a drawing with
// nothing else in it.
void TestDxfHelper::deepChains_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<bool>("besideLine");
    QTest::addColumn<bool>("refused");

    // The model space inserts B0, B0 inserts B1, and so on; the last block,
    // that many inserts deep, holds the chain's only LINE.
    for (const bool beside : {false, true}) {
        // Without the line, the model space holds only the insert of B0.
        const char* where = beside ? ", beside a line" : ", alone";
        QTest::newRow(qPrintable(QStringLiteral("127 blocks") + where)) << 127 << beside << false;
        QTest::newRow(qPrintable(QStringLiteral("128 blocks") + where)) << 128 << beside << false;
        QTest::newRow(qPrintable(QStringLiteral("129 blocks") + where)) << 129 << beside << true;
        QTest::newRow(qPrintable(QStringLiteral("10000 blocks") + where)) << 10000 << beside << true;
    }
}

// A block nested past the bound is never left out in silence: the file is
// refused with a reason that says so, never imported without the chain.
void TestDxfHelper::deepChains()
{
    QFETCH(int, blocks);
    QFETCH(bool, besideLine);
    QFETCH(bool, refused);
    QList<DxfFixture::Block> chain;
    // Stops one short of the end, so B0 to the last but one each insert their successor; the last
    // block is appended below with the line.
    for (int i = 0; i + 1 < blocks; ++i)
        chain.append({QStringLiteral("B%1").arg(i), 0, 0, DxfFixture::insert(QStringLiteral("B%1").arg(i + 1), 0, 0)});
    chain.append({QStringLiteral("B%1").arg(blocks - 1), 0, 0, DxfFixture::line(0, 0, 10, 5)});
    Pairs model = DxfFixture::insert("B0", 0, 0);
    if (besideLine)
        model = DxfFixture::line(20, 0, 30, 5) + model;

    GlobalCfg::getInstance()->m_strErrReason.clear();
    DxfHelper helper;
    const bool imported = helper.generateDxf(write(DxfFixture::document(model, chain)), 1, 1, 1);
    if (refused) {
        QVERIFY(!imported);
        QCOMPARE(helper.errorString(), QStringLiteral("图块嵌套超过 128 层"));
        QCOMPARE(GlobalCfg::getInstance()->m_strErrReason, helper.errorString());
        QVERIFY(helper.generateDXFBlockPathList().isEmpty());
        return;
    }
    QVERIFY2(imported, qPrintable(helper.errorString()));
    const QList<DxfBlockPath> records = helper.generateDXFBlockPathList();
    // One record for each block plus the model space, which gets its record even if it draws
    // nothing itself: 128 blocks give 129 records.
    QCOMPARE(records.size(), blocks + 1);
    // Depth first order puts the innermost block last.
    QCOMPARE(records.last().name, "B" + std::to_string(blocks - 1));
    // The left edge 0 comes from the chain's line, since the other line starts at x = 20. A chain
    // dropped on the way would show up here.
    QCOMPARE(helper.getDxfBorderList(), (QList<double>{0, 0, besideLine ? 30.0 : 10.0, 5}));
}

// Chains of 200 blocks that the import cuts short at the link from B50 to
// B51, beside a line: refused where nothing cuts them, imported otherwise.
// Too deep a chain is refused before the file is read,
// from its bytes; a link the import reads otherwise must leave it to the
// import.
void TestDxfHelper::deepChainsCut_data()
{
    // All rows share the 200 block chain, far over the bound of 128. Only what stands in B50 in
    // place of its normal link decides whether it is really that deep.
    QTest::addColumn<QByteArray>("drawing");
    QTest::addColumn<bool>("refused");
    constexpr int kBlocks = 200;
    constexpr int kCut = 50;
    // Needs no capture: kBlocks and kCut are constants whose values are only read.
    const auto chain = [](const Pairs& link, const QList<DxfFixture::Block>& extra = {}) {
        QList<DxfFixture::Block> blocks;
        for (int i = 0; i + 1 < kBlocks; ++i) {
            const Pairs next = DxfFixture::insert(QStringLiteral("B%1").arg(i + 1), 0, 0);
            // Only B50 gets the link passed in; every other block inserts its successor normally.
            blocks.append({QStringLiteral("B%1").arg(i), 0, 0, i == kCut ? link : next});
        }
        blocks.append({QStringLiteral("B%1").arg(kBlocks - 1), 0, 0, DxfFixture::line(0, 0, 10, 5)});
        // Every row carries the layer table, including those that put nothing on FROZEN, so the
        // rows differ only in the link and in any extra blocks.
        const Pairs frozen = DxfFixture::layerTable({{QStringLiteral("FROZEN"), 7, 1}});
        return DxfFixture::document(DxfFixture::line(20, 0, 30, 5) + DxfFixture::insert("B0", 0, 0), blocks + extra,
                                    {}, frozen);
    };
    const Pairs next = DxfFixture::insert(QStringLiteral("B%1").arg(kCut + 1), 0, 0);
    QTest::newRow("not cut") << chain(next) << true;
    // With its link ignored, B50 is the end of the chain: B0 to B50 are 51 blocks, well within the
    // bound.
    QTest::newRow("the link on a frozen layer") << chain(DxfFixture::onLayer(next, QStringLiteral("FROZEN"))) << false;
    // Group 67 with value 1 marks an entity as belonging to paper space.
    QTest::newRow("the link in paper space") << chain(DxfFixture::with(next, {{67, "1"}})) << false;
    // Left to the import, which refuses it all the same.
    QTest::newRow("the link scaled past any drawing, twice")
        << chain(DxfFixture::insert(QStringLiteral("B%1").arg(kCut + 1), 0, 0, 1e300, 1e300)
                 + DxfFixture::insert(QStringLiteral("B%1").arg(kCut + 1), 0, 0, 1e300, 1e300))
        << true;
    // Only the second definition of LATER leads on to B51. The import succeeds because the first,
    // empty one counts and ends the chain there.
    QTest::newRow("the link to a name defined later again, its first definition empty")
        << chain(DxfFixture::insert(QStringLiteral("LATER"), 0, 0),
                 {{QStringLiteral("LATER"), 0, 0, {}}, {QStringLiteral("LATER"), 0, 0, next}})
        << false;
}

void TestDxfHelper::deepChainsCut()
{
    QFETCH(QByteArray, drawing);
    QFETCH(bool, refused);
    DxfHelper helper;
    const bool imported = helper.generateDxf(write(drawing), 1, 1, 1);
    // Compares the outcome first, so a wrongly accepted drawing fails here and not on its missing
    // error text.
    QCOMPARE(imported, !refused);
    if (refused)
        QCOMPARE(helper.errorString(), QStringLiteral("图块嵌套超过 128 层"));
}

// With the switch set, a block with hatches yields a second record straight after its own, named
// with the suffix _hatch_vb, once per insert. A block without hatches gets no such record, not
// even an empty one.
void TestDxfHelper::hatchRecords_data()
{
    QTest::addColumn<bool>("hatchToPath");
    QTest::addColumn<bool>("blockHasHatch");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("switch clear") << false << true << QStringList{"magic_default", "H", "H"};
    QTest::newRow("switch set") << true << true
                                << QStringList{"magic_default", "H", "H_hatch_vb", "H", "H_hatch_vb"};
    QTest::newRow("switch set, no hatches") << true << false << QStringList{"magic_default", "H", "H"};
}

void TestDxfHelper::hatchRecords()
{
    QFETCH(bool, hatchToPath);
    QFETCH(bool, blockHasHatch);
    QFETCH(QStringList, names);
    DxfCfg::getInstance()->m_bHatchToPath = hatchToPath;
    // The order of the pairs matters, as codes repeat: the first 10 and 20 are the elevation
    // point, the later ones the centre of the boundary circle. Groups 91 and 93 announce one
    // boundary of one edge, and 72 = 2 makes that edge an arc, here from 0 to 360 degrees.
    const Pairs hatch{{0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {210, "0"}, {220, "0"}, {230, "1"},
                      {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "1"}, {92, "1"}, {93, "1"},
                      {72, "2"}, {10, "0"}, {20, "0"}, {40, "4"}, {50, "0"}, {51, "360"}, {73, "1"}, {97, "0"},
                      {75, "0"}, {76, "1"}, {98, "0"}};
    DxfFixture::Block h{QStringLiteral("H"), 0, 0, DxfFixture::line(0, 0, 1, 0) + (blockHasHatch ? hatch : Pairs())};
    DxfHelper helper;
    QVERIFY(helper.generateDxf(
        write(DxfFixture::document(DxfFixture::insert("H", 0, 0) + DxfFixture::insert("H", 20, 0), {h})), 1, 1, 1));
    const QList<DxfBlockPath> records = helper.generateDXFBlockPathList();
    QCOMPARE(recordNames(records), names);
    // Only this combination has hatch records, at positions 2 and 4 of the list; the other rows
    // have three records, so reading position 4 would run past the end.
    if (hatchToPath && blockHasHatch) {
        // Each hatch record is placed with its insert: the boundary circle of
        // radius 4, the second one 20 units further right.
        const QRectF first = records.at(2).paths.first().boundingRect();
        const QRectF second = records.at(4).paths.first().boundingRect();
        QVERIFY(std::fabs(first.width() - 8) < 0.1);
        QVERIFY(std::fabs(second.center().x() - first.center().x() - 20) < 1e-6);
    }
}

// Data functions run after initTestCase, so m_dir has been checked by the time files are written
// here. The files get fixed names and do not use the counter of write().
void TestDxfHelper::failedImports_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("missing.dxf"));
    QTest::newRow("empty file") << DxfFixture::write(m_dir, QStringLiteral("empty.dxf"), QByteArray());
    QTest::newRow("no entities") << DxfFixture::write(m_dir, QStringLiteral("blank.dxf"), DxfFixture::document({}));
    QTest::newRow("not a drawing") << QString(BEAMDESK_TEST_DATA) + "/import/not_dxf.dxf";
    // The length is passed explicitly because the data starts with a zero byte, which would
    // otherwise end the string at once. Repeated 500 times, the 8 bytes make a file of 4000.
    QTest::newRow("binary bytes") << DxfFixture::write(m_dir, QStringLiteral("binary.dxf"),
                                                       QByteArray("\x00\x01\xFF\xFE\x80\n\n\x7F", 8).repeated(500));
    QTest::newRow("truncated in the header") << QString(BEAMDESK_TEST_DATA) + "/import/truncated.dxf";
    // None of the four coordinates is a usable number, so the only entity is dropped and nothing
    // remains to import, which counts as a failure.
    QTest::newRow("only an overflowing coordinate")
        << DxfFixture::write(m_dir, QStringLiteral("overflow.dxf"),
                             DxfFixture::document({{0, "LINE"}, {8, "0"}, {10, "abc"}, {20, "1e999999"},
                                                   {11, "nan"}, {21, "-inf"}}));
}

void TestDxfHelper::failedImports()
{
    QFETCH(QString, path);
    GlobalCfg::getInstance()->m_strErrReason.clear();
    DxfHelper helper;
    QVERIFY(!helper.generateDxf(path, 655.35, 655.35, 655.35));
    QVERIFY(!helper.errorString().isEmpty());
    // A failure has to be reported in both places, the helper and the global configuration, with
    // the same text.
    QCOMPARE(GlobalCfg::getInstance()->m_strErrReason, helper.errorString());
    QVERIFY(helper.generateDXFBlockPathList().isEmpty());
}

// The first line has a bad start but a finite end (2, 2). It must go as a whole, without stopping
// the sound line after it.
void TestDxfHelper::nonFiniteCoordinatesDropped()
{
    const Pairs overflow{{0, "LINE"}, {8, "0"}, {10, "abc"}, {20, "1e999999"}, {11, "2"}, {21, "2"}};
    DxfHelper helper;
    QVERIFY(helper.generateDxf(write(DxfFixture::document(overflow + DxfFixture::line(0, 0, 3, 3))), 655.35, 655.35,
                               655.35));
    QCOMPARE(helper.getDxfPaths().size(), 1);
    for (const DxfBlockPath& r : helper.generateDXFBlockPathList()) {
        // controlPointRect also covers the control points of curves, so a coordinate that is not
        // finite would show up even off the visible outline.
        for (const QPainterPath& p : r.paths)
            QVERIFY(std::isfinite(p.controlPointRect().width()) && std::isfinite(p.controlPointRect().height()));
    }
    // Only the second line sets the size: 3 * 655.35 = 1966.05, cut to 1966.
    QCOMPARE(helper.getImageSize(), QSize(1966, 1966));
}

void TestDxfHelper::truncatedAfterAnEntity()
{
    QByteArray bytes = DxfFixture::document(DxfFixture::line(0, 0, 10, 0) + DxfFixture::line(0, 5, 10, 5));
    // The inner search starts behind the first LINE, so the outer one finds the second. The 7
    // bytes kept from there are the word itself and three more, which leaves the second line
    // without its coordinates.
    bytes.truncate(bytes.indexOf("LINE", bytes.indexOf("LINE") + 4) + 7);
    // Nothing is imported in part: the first line is whole, but the file
    // ends inside its ENTITIES section, on its last line.
    DxfHelper helper;
    QVERIFY(!helper.generateDxf(write(bytes), 1, 1, 1));
    QVERIFY(helper.getDxfPaths().isEmpty());
    // The reason must contain the line number where reading stopped, which equals the number of
    // line breaks left in the cut file.
    QVERIFY2(helper.errorString().contains(QString::number(bytes.count('\n'))), qPrintable(helper.errorString()));
    QCOMPARE(GlobalCfg::getInstance()->m_strErrReason, helper.errorString());
}

// At full scale the drawing would measure 200 * 655.35 = 131070 by 65535. It is shrunk until the
// longer side is 60000, and the other side shrinks by the same factor to 30000, keeping the 2 to 1
// shape.
void TestDxfHelper::largeExtentScaledDown()
{
    DxfHelper helper;
    QVERIFY(helper.generateDxf(write(DxfFixture::document(DxfFixture::line(0, 0, 200, 100) + DxfFixture::circle(100, 50, 10),
                                                          {}, DxfFixture::extents(0, 0, 200, 100))),
                               655.35, 655.35, 655.35));
    helper.generateDXFBlockPathList();
    const QList<double> border = helper.getDxfBorderList();
    // The border is a product of several factors, so it is compared with a relative tolerance; the
    // whole-number image size below is compared exactly.
    QVERIFY(qFuzzyCompare(border.at(2), 60000.0));
    QVERIFY(qFuzzyCompare(border.at(3), 30000.0));
    QCOMPARE(helper.getImageSize(), QSize(60000, 30000));
}

void TestDxfHelper::refusedSplineSkipsOnlyItself()
{
    // Degree 3 needs at least 4 control points; this one has 3.
    const Pairs bad{{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "3"}, {72, "7"}, {73, "3"}, {74, "0"},
                    {40, "0"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"},
                    {10, "0"}, {20, "0"}, {30, "0"}, {10, "5"}, {20, "5"}, {30, "0"}, {10, "9"}, {20, "0"}, {30, "0"}};
    // Must be set before the import. It also works as a check: Qt Test fails the test if the
    // announced warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^DXF spline skipped"));
    DxfHelper helper;
    QVERIFY(helper.generateDxf(write(DxfFixture::document(bad + DxfFixture::line(0, 0, 3, 3))), 1, 1, 1));
    QCOMPARE(helper.getDxfPaths().size(), 1);
    // What is left is the plain line with its two points.
    QCOMPARE(helper.getDxfPaths().first().size(), 2);
}

// The array sits inside A, one level down, and would make 30000 * 30000 = 900 million copies. The
// time limit tells a refusal made in advance from one reached after expanding much of it.
void TestDxfHelper::hugeArrayRefused()
{
    DxfFixture::Block b{QStringLiteral("B"), 0, 0, DxfFixture::line(0, 0, 1, 0)};
    DxfFixture::Block a{QStringLiteral("A"), 0, 0, DxfFixture::insert("B", 0, 0, 1, 1, 0, 30000, 30000, 1, 1)};
    DxfHelper helper;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!helper.generateDxf(write(DxfFixture::document(DxfFixture::insert("A", 0, 0), {a, b})), 1, 1, 1));
    QVERIFY(!helper.errorString().isEmpty());
    QVERIFY(clock.elapsed() < 10000);
}

// The budget counts what blocks expand into, not the drawing's own
// elements; lowered here so that the drawings stay small (each LINE is
// two elements).
void TestDxfHelper::expansionBudget_data()
{
    QTest::addColumn<QByteArray>("drawing");
    QTest::addColumn<bool>("imports");
    DxfFixture::Pairs lines;
    // 60 lines of two elements each make 120, just over the budget of 100 that expansionBudget
    // sets.
    for (int i = 0; i < 60; ++i)
        lines += DxfFixture::line(i, 0, i, 10);
    const DxfFixture::Block many{QStringLiteral("MANY"), 0, 0, lines};
    const DxfFixture::Block one{QStringLiteral("ONE"), 0, 0, DxfFixture::line(0, 0, 1, 0)};
    // Passes with 120 elements because they are the drawing's own. The next row adds only the 2
    // elements of ONE to the count.
    QTest::newRow("plain drawing over the budget") << DxfFixture::document(lines) << true;
    QTest::newRow("plain drawing over the budget, a small block inserted")
        << DxfFixture::document(lines + DxfFixture::insert("ONE", 5, 5), {one}) << true;
    QTest::newRow("one insert expanding over the budget")
        << DxfFixture::document(DxfFixture::insert("MANY", 0, 0), {many}) << false;
    // A small block can exceed the budget by repetition: 10 * 10 copies of 2 elements are 200.
    QTest::newRow("an array expanding over the budget")
        << DxfFixture::document(DxfFixture::insert("ONE", 0, 0, 1, 1, 0, 10, 10, 2, 2), {one}) << false;
}

void TestDxfHelper::expansionBudget()
{
    QFETCH(QByteArray, drawing);
    QFETCH(bool, imports);
    // The budget is static and outlives the helper, so it has to be set before the import and
    // undone after it.
    DxfHelper::setExpansionBudget(100);
    DxfHelper helper;
    const bool ok = helper.generateDxf(write(drawing), 1, 1, 1);
    // Reset before the first check, because a failing QCOMPARE leaves the function at once and the
    // low budget would then hit later tests. 0 ends the lowered limit; it does not forbid
    // expansion, as later tests import drawings with inserts.
    DxfHelper::setExpansionBudget(0);
    QCOMPARE(ok, imports);
    if (!imports)
        QCOMPARE(helper.errorString(), QCoreApplication::translate("DxfHelper", "图形过于复杂"));
}

void TestDxfHelper::wholeDrawing()
{
    // The drawing contains text, whose outlines depend on the font, so the test font is dealt with
    // before the import.
    DxfFixture::testFontFamily();
    DxfCfg::getInstance()->m_bHatchToPath = true;
    DxfHelper helper;
    QVERIFY(helper.generateDxf(QString(BEAMDESK_TEST_DATA) + "/import/drawing.dxf", 10, 10, 10));
    const QList<DxfBlockPath> records = helper.generateDXFBlockPathList();
    // The hatches of the model space follow its own record in the same way as those of a block.
    // The five STAR records are separate placements and are not merged.
    QCOMPARE(recordNames(records), (QStringList{"magic_default", "magic_default_hatch_vb", "STAR", "STAR", "STAR",
                                                "STAR", "STAR"}));
    // Everything lies inside the flipped bounds.
    QRectF all;
    // The rectangle starts out null, and uniting a null rectangle with another yields the other,
    // so the origin is not drawn into the result.
    for (const DxfBlockPath& r : records) {
        for (const QPainterPath& p : r.paths)
            all |= p.boundingRect();
    }
    const QSize size = helper.getImageSize();
    // The tolerances differ by side because the size is cut to whole units: content may stick out
    // by less than one unit at the top and on the right, while left and bottom map exactly apart
    // from rounding.
    QVERIFY(all.left() >= -1e-6 && all.top() > -1.0);
    QVERIFY(all.right() <= size.width() + 1.0 && all.bottom() <= size.height() + 1e-6);
    // The frame is 90 x 60 mm at 10 units per mm.
    QVERIFY(std::fabs(size.width() - 900) <= 1 && std::fabs(size.height() - 600) <= 1);
}

// The exact records of two whole drawings at the scale of a 100 mm field.
void TestDxfHelper::outputPinned_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("hatch");
    QTest::addColumn<int>("records");
    QTest::addColumn<QByteArray>("digest");

    // Its MTEXT is attached top left: the capitals of its first line hang from the insertion point.
    QTest::newRow("drawing with text and hatches") << QString(BEAMDESK_TEST_DATA) + "/import/drawing.dxf" << true << 7
                                                   << QByteArray("af0f81b44ffadc3f");
    // Its points are lines of no length (before, lone moves the join left out).
    QTest::newRow("every kind, placed blocks") << QString() << false << 141 << QByteArray("4b2c8754e40e9419");
}

void TestDxfHelper::outputPinned()
{
    QFETCH(QString, path);
    QFETCH(bool, hatch);
    QFETCH(int, records);
    QFETCH(QByteArray, digest);
    // Text outlines are part of the digest, so the font has to be settled before the import.
    DxfFixture::testFontFamily();
    DxfCfg::getInstance()->m_bHatchToPath = hatch;
    // The old tolerance is kept to be put back below. The digests hold only for the value set
    // here, since it affects how curves come out.
    const float tolerance = DxfCfg::getInstance()->m_fArcTolerance;
    DxfCfg::getInstance()->m_fArcTolerance = 19.66f;
    if (path.isEmpty())
        path = write(mixedDrawing());
    DxfHelper helper;
    const bool ok = helper.generateDxf(path, 655.35, 655.35, 655.35);
    // Asked for even if the import failed; the list is then empty, and the check of ok further
    // down reports it.
    const QList<DxfBlockPath> list = helper.generateDXFBlockPathList();
    // Restored before the first check, as a failing one returns at once and would leave the
    // changed value for the tests that follow.
    DxfCfg::getInstance()->m_fArcTolerance = tolerance;
    QVERIFY(ok);
    // A row with 0 records would skip this check and rely on the digest alone; both present rows
    // give a count.
    if (records > 0)
        QCOMPARE(list.size(), records);
    QCOMPARE(recordsDigest(list), digest);
    // Asked again, with the tolerance setting changed meanwhile, the records
    // come out the same, whatever the first pass kept of them; the flat list
    // holds the same paths.
    QCOMPARE(recordsDigest(helper.generateDXFBlockPathList()), digest);
    const QList<QPainterPath> flat = helper.generateDXFPathList();
    int flatElements = 0, recordElements = 0, recordPaths = 0;
    for (const QPainterPath& p : flat)
        flatElements += p.elementCount();
    for (const DxfBlockPath& r : list) {
        recordPaths += r.paths.size();
        for (const QPainterPath& p : r.paths)
            recordElements += p.elementCount();
    }
    // Together the two sums show that the flat list neither joins nor drops paths compared with
    // the records.
    QCOMPARE(flat.size(), recordPaths);
    QCOMPARE(flatElements, recordElements);
}

// The joined paths the vector object takes are the records' paths added
// one by one, as it used to join them, bit for bit; also where a polyline
// drawn y up would have kept or dropped a nearly equal point otherwise.
void TestDxfHelper::joinedPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("hatch");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("elements");   // all joined paths together; -1: not checked

    using namespace DxfFixture;
    QTest::newRow("drawing with text and hatches") << QString(BEAMDESK_TEST_DATA) + "/import/drawing.dxf"
                                                   << QByteArray() << true << 655.35 << -1;
    QTest::newRow("every kind, placed blocks") << QString() << mixedDrawing() << false << 655.35 << -1;
    // A spline of four equal control points: its samples differ in the last
    // bit. y up (near 1000) lineTo finds them equal and drops them; y down
    // they lie 0.001 below the top edge, where they are not equal.
    Pairs still = pairs({{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "3"}, {72, "8"}, {73, "4"}});
    // The knots are appended as single pairs of group 40: four zeros and four ones, the 8 that a
    // cubic with 4 control points needs.
    for (const char* k : {"0", "0", "0", "0", "1", "1", "1", "1"})
        still += pairs({{40, k}});
    for (int k = 0; k < 4; ++k)
        still += pairs({{10, "5"}, {20, "999.999"}, {30, "0"}});
    // The line reaches y = 1000.5, which sets a height of 1000 after cutting, so the spline at
    // 999.999 lands at 0.001. Of the 150 elements, 2 belong to the line and the rest to the
    // spline.
    QTest::newRow("nearly equal points below the top edge")
        << QString() << document(line(0, 0, 1, 1000.5) + still) << false << 1.0 << 150;
    // The other way round: y up a line from 0 to 1e-11 keeps both ends; y
    // down, moved to x = 1000, its ends are equal and the line is dropped.
    QTest::newRow("distinct points that become equal")
        << QString()
        << document(pairs({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "0.00000000001"}, {21, "0"}})
                    + line(-1000, 5, -999, 6))
        << false << 1.0 << 2;
    // A point is kept as a line of no length: a move and a line.
    QTest::newRow("a lone point") << QString() << document(pairs({{0, "POINT"}, {8, "0"}, {10, "1"}, {20, "2"}}))
                                  << false << 655.35 << 2;
}

void TestDxfHelper::joinedPaths()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QFETCH(bool, hatch);
    QFETCH(double, scale);
    QFETCH(int, elements);
    DxfFixture::testFontFamily();
    DxfCfg::getInstance()->m_bHatchToPath = hatch;
    const float tolerance = DxfCfg::getInstance()->m_fArcTolerance;
    DxfCfg::getInstance()->m_fArcTolerance = 19.66f;
    if (path.isEmpty())
        path = write(content);
    DxfHelper helper;
    const bool ok = helper.generateDxf(path, scale, scale, scale);
    QList<QPainterPath> expected;
    // The expected result is built from the public records, one joined path per record, before
    // anything is taken from the helper.
    for (const DxfBlockPath& r : helper.generateDXFBlockPathList()) {
        QPainterPath all;
        for (const QPainterPath& p : r.paths)
            all.addPath(p);
        expected.append(all);
    }
    // Taking hands the paths over, so the second call has to build its own and must still give the
    // same result.
    const QList<QPainterPath> joined = helper.takeJoinedPathList();
    // Taken once, they are made anew from the drawing.
    const QList<QPainterPath> again = helper.takeJoinedPathList();
    // Every path has been generated by now, so the setting can go back, and it does so ahead of
    // the first check that might return.
    DxfCfg::getInstance()->m_fArcTolerance = tolerance;
    QVERIFY(ok);
    QCOMPARE(joined.size(), expected.size());
    // Compared through the digest and not with ==, because QPainterPath compares coordinates with
    // a tolerance and would miss the small differences this test is about.
    QCOMPARE(pathsDigest(joined), pathsDigest(expected));
    QCOMPARE(pathsDigest(again), pathsDigest(expected));
    if (elements >= 0)
        QCOMPARE(elementTotal(joined), elements);
}

// The storage reserved for a block's output is never too small (it would
// then be copied as it grows).
void TestDxfHelper::estimateCoversOutput_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("content");

    using namespace DxfFixture;
    QTest::newRow("drawing with text and hatches") << QString(BEAMDESK_TEST_DATA) + "/import/drawing.dxf"
                                                   << QByteArray();
    QTest::newRow("every kind, placed blocks") << QString() << mixedDrawing();
    // The extremes of an arc: a full circle, one whose start and end are equal, and one with a
    // radius of only 0.001.
    QTest::newRow("full and tiny arcs")
        << QString() << document(arc(0, 0, 40, 0, 360) + arc(0, 0, 40, 10, 10) + arc(5, 5, 0.001, 0, 90));
    // A bulge is the tangent of a quarter of the arc's angle: 1 is a half circle, -2.5 about 273
    // degrees the other way round. The polyline is closed, so the last bulge, 0.2, bends the side
    // back to the start.
    QTest::newRow("bulges both ways, closed")
        << QString()
        << document(pairs({{0, "LWPOLYLINE"}, {8, "0"}, {90, "3"}, {70, "1"}, {10, "0"}, {20, "0"}, {42, "1"},
                           {10, "30"}, {20, "0"}, {42, "-2.5"}, {10, "30"}, {20, "20"}, {42, "0.2"}}));
}

void TestDxfHelper::estimateCoversOutput()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    DxfFixture::testFontFamily();
    if (path.isEmpty())
        path = write(content);
    // Uses the reader directly, since the estimate and the output of single blocks are needed here
    // and not the finished records.
    DxfReader reader(path, true, 655.35, 655.35, 655.35);
    QVERIFY(reader.isOpened());
    for (const auto& entry : reader.blocks()) {
        QVector<QVector<QPointF> > lines;
        QList<QPainterPath> paths;
        // Taken before the block is generated, as it has to be when storage is reserved from it.
        const qint64 estimate = entry.second->estimateElements();
        entry.second->generateDxfBlock(lines, paths);
        qint64 made = 0;
        // Output goes to two places, so points of lines and elements of paths are added up before
        // comparing. Both lists are new for each block, which keeps the sums apart.
        for (const auto& l : lines)
            made += l.size();
        for (const auto& p : paths)
            made += p.elementCount();
        // Too high an estimate passes; only one below the actual output fails, and the message
        // names the block with both figures.
        QVERIFY2(estimate >= made, qPrintable(QStringLiteral("%1: %2 < %3")
                                                  .arg(QString::fromStdString(entry.first))
                                                  .arg(estimate)
                                                  .arg(made)));
    }
}

// Inputs the fuzzer once broke the import with: they must read cleanly.
void TestDxfHelper::fuzzFindings_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(QString(BEAMDESK_TEST_DATA) + "/import/fuzz");
    // Each file in the folder becomes a row under its own name, so a new finding is covered by
    // adding the file, with no change to the code.
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.dxf")}, QDir::Files))
        QTest::newRow(qPrintable(f.fileName())) << f.filePath();
    // Without this, a missing or empty folder would give no rows and the lack of tests could go
    // unnoticed.
    QVERIFY(!dir.entryList({QStringLiteral("*.dxf")}).isEmpty());
}

// Either outcome is accepted, as long as it is consistent: an import that succeeds must deliver
// records, and a refused one must give a reason.
void TestDxfHelper::fuzzFindings()
{
    QFETCH(QString, path);
    // Switched on so that hatches in these files are turned into paths too; init() clears it again
    // before the next row.
    DxfCfg::getInstance()->m_bHatchToPath = true;
    DxfHelper helper;
    if (helper.generateDxf(path, 655.35, 655.35, 655.35))
        QVERIFY(!helper.generateDXFBlockPathList().isEmpty());
    else
        QVERIFY(!helper.errorString().isEmpty());
}

// Provides main(). The Q_OBJECT class is declared in a source file and not in a header, so its
// generated moc code has to be included below, after the class.
QTEST_MAIN(TestDxfHelper)
#include "tst_dxfhelper.moc"
