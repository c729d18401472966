#include <QtTest>

#include <QTextCodec>

#include <dl_dxf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include "app/services/cpucores.h"

#include "import/dxf/dxfblock.h"
#include "import/dxf/dxfcounts.h"
#include "import/dxf/dxfhelper.h"
#include "import/dxf/dxfpieces.h"
#include "import/dxf/dxfreader.h"
#include "import/dxf/dxfrecorder.h"
#include "common/import_dxffixture.h"

using DxfFixture::Pairs;
Q_DECLARE_METATYPE(DxfFixture::Pairs)

class TestDxfReader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Each test reads as the program does, whatever the one before asked.
    void cleanup() { DxfReader::setPieceReading(0); }
    void codec_data();
    void codec();
    void headerScale_data();
    void headerScale();
    void laterBlocksUseReducedScale();
    void blockRouting();
    void duplicateBlockDropped();
    void leftOutEntities_data();
    void leftOutEntities();
    void blockContentsFollowLayers();
    void mirroredExtrusion_data();
    void mirroredExtrusion();
    void missingFile();
    void declaredCountBeyondFile_data();
    void declaredCountBeyondFile();
    void countsCappedAsDxflibReadsThem_data();
    void countsCappedAsDxflibReadsThem();
    void cutsVouchForTheCounts_data();
    void cutsVouchForTheCounts();
    void honestCountsUntouched_data();
    void honestCountsUntouched();
    void countAtWhatTheRestHolds_data();
    void countAtWhatTheRestHolds();
    void piecesReadAsWhole_data();
    void piecesReadAsWhole();
    void polylineTakesItsOwnVertices_data();
    void polylineTakesItsOwnVertices();
    void entityEndedByVariable();
    void recordedInsertKeepsEveryValue_data();
    void recordedInsertKeepsEveryValue();
    void realsReadAsDxflibReadsThem_data();
    void realsReadAsDxflibReadsThem();
    void lineEndsAndCuts_data();
    void lineEndsAndCuts();

private:
    QTemporaryDir m_dir;
};

void TestDxfReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A locale codec other than UTF-8, so that the fallback is visible.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("GB18030"));
}

void TestDxfReader::codec_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("codec");

    QTest::newRow("UTF-16LE mark") << QByteArray("\xFF\xFE\x41\x00", 4) << QByteArray("UTF-16LE");
    QTest::newRow("UTF-16BE mark") << QByteArray("\xFE\xFF\x00\x41", 4) << QByteArray("UTF-16BE");
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF" "0\nEOF\n") << QByteArray("UTF-8");
    QTest::newRow("valid UTF-8") << QByteArray("0\nSECTION\n1\n\xE4\xB8\xAD\n") << QByteArray("UTF-8");
    QTest::newRow("stray 0xE9") << QByteArray("0\nSECTION\n1\ncaf\xE9" "d\n") << QByteArray("GB18030");
    QTest::newRow("invalid after a long line")
        << QByteArray(3000, 'a') + QByteArray("\n\xE9x\n") << QByteArray("GB18030");
    // Read in pieces of 2047 bytes: a character across a piece boundary
    // counts as undecodable, while the same character within a piece does not.
    QTest::newRow("character across a piece boundary")
        << QByteArray(2046, 'a') + QByteArray("\xE4\xB8\xAD\n") << QByteArray("GB18030");
    QTest::newRow("character inside a piece")
        << QByteArray(2043, 'a') + QByteArray("\xE4\xB8\xAD\n") << QByteArray("UTF-8");
    QTest::newRow("two bytes") << QByteArray("0\n") << QByteArray("GB18030");
}

void TestDxfReader::codec()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, codec);
    const QString path = DxfFixture::write(m_dir, QStringLiteral("codec.dxf"), bytes);
    DxfReader reader(path, true, 1, 1, 1);
    QVERIFY(reader.getCodecFromFile());
    QCOMPARE(reader.getCodecFromFile()->name(), codec);
}

namespace {
Pairs units(int insunits) { return Pairs{{9, "$INSUNITS"}, {70, QString::number(insunits)}}; }
}

// Virtual units per drawing unit: the caller's factor per millimetre, the
// header's unit, and the reduction that fits the header's extents.
void TestDxfReader::headerScale_data()
{
    QTest::addColumn<Pairs>("header");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("expected");

    QTest::newRow("200 x 100 at 655.35") << DxfFixture::extents(0, 0, 200, 100) << 655.35 << 300.0;
    QTest::newRow("exactly 60000") << DxfFixture::extents(0, 0, 60000, 10) << 1.0 << 1.0;
    QTest::newRow("just over 60000") << DxfFixture::extents(-30000, 0, 30001, 10) << 1.0 << 60000.0 / 60001.0;
    QTest::newRow("empty-drawing maximum")
        << (Pairs{{9, "$EXTMIN"}, {10, "0"}, {20, "0"}, {30, "0"}, {9, "$EXTMAX"}, {10, "-1e20"}, {20, "-1e20"},
                  {30, "-1e20"}})
        << 655.35 << 655.35;
    QTest::newRow("empty-drawing minimum")
        << (Pairs{{9, "$EXTMIN"}, {10, "1e20"}, {20, "1e20"}, {30, "1e20"}, {9, "$EXTMAX"}, {10, "1e30"}, {20, "1e30"},
                  {30, "0"}})
        << 655.35 << 655.35;
    QTest::newRow("minimum above maximum") << DxfFixture::extents(500, 0, 0, 100) << 655.35 << 655.35;
    QTest::newRow("$EXTMIN twice")
        << (Pairs{{9, "$EXTMIN"}, {10, "0"}, {20, "0"}, {30, "0"}} + DxfFixture::extents(0, 0, 200, 100)) << 655.35
        << 655.35;

    QTest::newRow("unitless") << units(0) << 1.0 << 1.0;
    QTest::newRow("inches") << units(1) << 1.0 << 25.4;
    QTest::newRow("feet") << units(2) << 1.0 << 304.8;
    QTest::newRow("miles") << units(3) << 1.0 << 1609344.0;
    QTest::newRow("millimetres") << units(4) << 1.0 << 1.0;
    QTest::newRow("centimetres") << units(5) << 1.0 << 10.0;
    QTest::newRow("metres") << units(6) << 1.0 << 1000.0;
    QTest::newRow("kilometres") << units(7) << 1.0 << 1e6;
    QTest::newRow("microinches") << units(8) << 1.0 << 2.54e-5;
    QTest::newRow("mils") << units(9) << 1.0 << 0.0254;
    QTest::newRow("yards") << units(10) << 1.0 << 914.4;
    QTest::newRow("angstroms") << units(11) << 1.0 << 1e-7;
    QTest::newRow("nanometres") << units(12) << 1.0 << 1e-6;
    QTest::newRow("microns") << units(13) << 1.0 << 1e-3;
    QTest::newRow("decimetres") << units(14) << 1.0 << 100.0;
    QTest::newRow("not a length") << units(99) << 1.0 << 1.0;
    // 4 inches at 655.35 units per mm exceed 60000: the extents fit, in
    // whichever order the header gives the two values.
    QTest::newRow("inches, then extents too large") << units(1) + DxfFixture::extents(0, 0, 4, 2) << 655.35 << 15000.0;
    QTest::newRow("extents, then inches") << DxfFixture::extents(0, 0, 4, 2) + units(1) << 655.35 << 15000.0;
    // 100000 microns at 655.35 units per mm are 65535 units, not 6.5e7.
    QTest::newRow("microns, then extents") << units(13) + DxfFixture::extents(0, 0, 100000, 10) << 655.35 << 0.6;
    QTest::newRow("extents, then microns") << DxfFixture::extents(0, 0, 100000, 10) + units(13) << 655.35 << 0.6;
}

void TestDxfReader::headerScale()
{
    QFETCH(Pairs, header);
    QFETCH(double, factor);
    QFETCH(double, expected);
    const QString path = DxfFixture::write(m_dir, QStringLiteral("extents.dxf"),
                                           DxfFixture::document(DxfFixture::line(0, 0, 200, 0), {}, header));
    DxfReader reader(path, true, factor, factor, factor);
    QVERIFY(qFuzzyCompare(reader.scaleX(), expected));
    QVERIFY(qFuzzyCompare(reader.scaleY(), expected));
    QVERIFY(qFuzzyCompare(reader.scaleZ(), expected));
    DxfBlock* model = reader.block(DxfReader::kDefaultBlock);
    QVERIFY(model);
    QCOMPARE(model->m_listLine.size(), 1);
    QVERIFY(qFuzzyCompare(model->m_listLine.first().x2, 200 * expected));
}

void TestDxfReader::laterBlocksUseReducedScale()
{
    DxfFixture::Block b{QStringLiteral("B"), 0, 0, DxfFixture::line(0, 0, 100, 0)};
    const QString path = DxfFixture::write(
        m_dir, QStringLiteral("reduced.dxf"),
        DxfFixture::document(DxfFixture::insert("B", 0, 0), {b}, DxfFixture::extents(0, 0, 200, 100)));
    DxfReader reader(path, true, 655.35, 655.35, 655.35);
    DxfBlock* block = reader.block("B");
    QVERIFY(block);
    QCOMPARE(block->m_listLine.first().x2, 30000.0);
}

void TestDxfReader::blockRouting()
{
    DxfFixture::Block a{QStringLiteral("A"), 0, 0, DxfFixture::line(0, 0, 1, 0) + DxfFixture::insert("C", 5, 5)};
    DxfFixture::Block c{QStringLiteral("C"), 0, 0, DxfFixture::circle(0, 0, 3)};
    const QString path = DxfFixture::write(
        m_dir, QStringLiteral("routing.dxf"),
        DxfFixture::document(DxfFixture::line(7, 7, 8, 8) + DxfFixture::insert("A", 1, 1), {a, c}));
    DxfReader reader(path, true, 1, 1, 1);
    QCOMPARE(int(reader.blocks().size()), 3);
    DxfBlock* model = reader.block(DxfReader::kDefaultBlock);
    QCOMPARE(model->m_listLine.size(), 1);
    QCOMPARE(model->m_listLine.first().x1, 7.0);
    QCOMPARE(model->m_listInsert.size(), 1);
    QCOMPARE(reader.block("A")->m_listLine.size(), 1);
    QCOMPARE(reader.block("A")->m_listInsert.first().name, std::string("C"));
    QCOMPARE(reader.block("C")->m_listCircle.size(), 1);
    QVERIFY(!reader.block("nothing"));
}

void TestDxfReader::duplicateBlockDropped()
{
    DxfFixture::Block first{QStringLiteral("A"), 0, 0, DxfFixture::line(0, 0, 1, 0)};
    DxfFixture::Block second{QStringLiteral("A"), 0, 0, DxfFixture::line(0, 0, 99, 0) + DxfFixture::circle(0, 0, 9)};
    const QString path = DxfFixture::write(m_dir, QStringLiteral("duplicate.dxf"),
                                           DxfFixture::document(DxfFixture::insert("A", 0, 0), {first, second}));
    QTest::ignoreMessage(QtDebugMsg, "block name duplicate: A");
    DxfReader reader(path, true, 1, 1, 1);
    DxfBlock* a = reader.block("A");
    QCOMPARE(a->m_listLine.size(), 1);
    QCOMPARE(a->m_listLine.first().x2, 1.0);
    QVERIFY(a->m_listCircle.isEmpty());
    // Nor does the second definition leak into model space.
    DxfBlock* model = reader.block(DxfReader::kDefaultBlock);
    QVERIFY(model->m_listLine.isEmpty());
    QVERIFY(model->m_listCircle.isEmpty());
    QCOMPARE(model->m_listInsert.size(), 1);
}

namespace {
// One entity of each kind the import draws or keeps, on the given layer.
QList<QPair<QString, Pairs> > entityKinds(const QString& layer)
{
    const auto on = [&layer](const Pairs& p) { return DxfFixture::onLayer(p, layer); };
    QList<QPair<QString, Pairs> > kinds;
    kinds.append({"LINE", DxfFixture::line(0, 0, 10, 5, layer)});
    kinds.append({"CIRCLE", on(DxfFixture::circle(5, 5, 2))});
    kinds.append({"ARC", on(DxfFixture::arc(5, 5, 2, 0, 90))});
    kinds.append({"ELLIPSE", on({{0, "ELLIPSE"}, {8, "0"}, {10, "5"}, {20, "5"}, {11, "3"}, {21, "0"}, {40, "0.5"},
                                 {41, "0"}, {42, "6.283185307179586"}})});
    kinds.append({"LWPOLYLINE", on({{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"}, {10, "0"}, {20, "0"},
                                    {10, "4"}, {20, "4"}})});
    // The header alone carries the layer and the paper-space mark; its
    // vertices must follow it.
    kinds.append({"POLYLINE", on({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}})
                                  + Pairs{{0, "VERTEX"}, {8, "0"}, {10, "1"}, {20, "1"}, {30, "0"},
                                          {0, "VERTEX"}, {8, "0"}, {10, "2"}, {20, "0"}, {30, "0"},
                                          {0, "SEQEND"}, {8, "0"}}});
    kinds.append({"POINT", on({{0, "POINT"}, {8, "0"}, {10, "1"}, {20, "2"}, {30, "0"}})});
    Pairs spline{{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "3"}, {72, "8"}, {73, "4"}, {74, "0"}};
    for (const char* k : {"0", "0", "0", "0", "1", "1", "1", "1"})
        spline.append({40, k});
    for (int i = 0; i < 4; ++i)
        spline += Pairs{{10, QString::number(i * 10)}, {20, QString::number(i % 2 ? 5 : 0)}, {30, "0"}};
    kinds.append({"SPLINE", on(spline)});
    kinds.append({"TEXT", on({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "5"}, {1, "X"}})});
    kinds.append({"MTEXT", on({{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "5"}, {1, "X"}})});
    kinds.append({"SOLID", on({{0, "SOLID"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"},
                               {22, "1"}, {13, "1"}, {23, "1"}})});
    kinds.append({"INSERT", on(DxfFixture::insert("B", 3, 3))});
    kinds.append({"HATCH", on({{0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {210, "0"}, {220, "0"},
                               {230, "1"}, {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "1"}, {92, "1"}, {93, "3"},
                               {72, "1"}, {10, "50"}, {20, "0"}, {11, "60"}, {21, "0"}, {72, "1"}, {10, "60"},
                               {20, "0"}, {11, "55"}, {21, "8"}, {72, "1"}, {10, "55"}, {20, "8"}, {11, "50"},
                               {21, "0"}, {97, "0"}, {75, "0"}, {76, "1"}, {98, "0"}})});
    return kinds;
}

// Every record a block keeps.
int keptRecords(const DxfBlock& b)
{
    return b.m_listLine.size() + b.m_listText.size() + b.m_listMText.size() + b.m_listArc.size()
           + b.m_listCircle.size() + b.m_listEllipse.size() + b.m_listPolyline.size() + b.m_listVertex.size()
           + b.m_listPoint.size() + b.m_listSpline.size() + b.m_listControlPoint.size() + b.m_listKnot.size()
           + b.m_listHatch.size() + b.m_listHatchLoop.size() + b.m_listHatchEdge.size() + b.m_listSolid.size()
           + b.m_listInsert.size();
}

const QList<DxfFixture::Layer> kLayers{{"0"}, {"SHOWN"}, {"OFF", -7}, {"FROZEN", 7, 1}, {"Mixed Case", -1}};
}

// Each entity is followed by a visible light polyline of two vertices; a
// dropped entity must take its parts (vertices, control points, knots,
// loops, edges) with it and leave that polyline whole.
void TestDxfReader::leftOutEntities_data()
{
    QTest::addColumn<Pairs>("entity");
    QTest::addColumn<bool>("kept");

    const QList<QPair<QString, QString> > reasons{
        {"visible", "SHOWN"}, {"off", "OFF"}, {"frozen", "FROZEN"}, {"off, named in other case", "MIXED CASE"}};
    for (const auto& reason : reasons) {
        for (const auto& kind : entityKinds(reason.second))
            QTest::newRow(qPrintable(kind.first + ", " + reason.first)) << kind.second << (reason.first == "visible");
    }
    for (const auto& kind : entityKinds(QStringLiteral("SHOWN")))
        QTest::newRow(qPrintable(kind.first + ", paper space")) << DxfFixture::with(kind.second, {{67, "1"}}) << false;
}

void TestDxfReader::leftOutEntities()
{
    QFETCH(Pairs, entity);
    QFETCH(bool, kept);
    const Pairs after{{0, "LWPOLYLINE"}, {8, "SHOWN"}, {90, "2"}, {70, "0"}, {10, "7"}, {20, "7"}, {10, "8"}, {20, "9"}};
    const DxfFixture::Block b{QStringLiteral("B"), 0, 0, DxfFixture::line(0, 0, 1, 1)};
    const QString path = DxfFixture::write(
        m_dir, QStringLiteral("left-out.dxf"),
        DxfFixture::document(entity + after, {b}, {}, DxfFixture::layerTable(kLayers)));
    DxfReader reader(path, true, 1, 1, 1);
    const DxfBlock* model = reader.block(DxfReader::kDefaultBlock);
    if (kept) {
        QVERIFY(keptRecords(*model) > 3);
        return;
    }
    QCOMPARE(keptRecords(*model), 3);
    QCOMPARE(model->m_listPolyline.size(), 1);
    QCOMPARE(model->m_listVertex.size(), 2);
    QCOMPARE(model->m_listVertex.first().x, 7.0);
}

// Block contents drop their own hidden layers; on layer "0" they take the
// layer of the INSERT, which is checked on the INSERT. Paper-space layouts
// kept as blocks are not read at all.
void TestDxfReader::blockContentsFollowLayers()
{
    const QList<DxfFixture::Layer> layers{{"0", -7}, {"SHOWN"}, {"HID", -7}};
    const Pairs hidden{{0, "TEXT"}, {8, "HID"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "5"}, {1, "X"}};
    const Pairs shown{{0, "TEXT"}, {8, "SHOWN"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "5"}, {1, "Y"}};
    DxfFixture::Block b{QStringLiteral("B"), 0, 0,
                        hidden + shown + DxfFixture::line(0, 0, 1, 0, "HID") + DxfFixture::line(0, 0, 2, 0, "0")};
    DxfFixture::Block paper{QStringLiteral("*Paper_Space0"), 0, 0, DxfFixture::line(0, 0, 297, 210, "SHOWN")};
    const Pairs model = hidden + shown + DxfFixture::line(5, 5, 6, 6, "0")
                        + DxfFixture::onLayer(DxfFixture::insert("B", 10, 0), "SHOWN")
                        + DxfFixture::onLayer(DxfFixture::insert("B", 20, 0), "HID")
                        + DxfFixture::onLayer(DxfFixture::insert("*Paper_Space0", 0, 0), "SHOWN");
    const QString path = DxfFixture::write(m_dir, QStringLiteral("block-layers.dxf"),
                                           DxfFixture::document(model, {b, paper}, {}, DxfFixture::layerTable(layers)));
    DxfReader reader(path, true, 1, 1, 1);
    const DxfBlock* space = reader.block(DxfReader::kDefaultBlock);
    QCOMPARE(space->m_listText.size(), 1);
    QCOMPARE(space->m_listText.first().text, std::string("Y"));
    QVERIFY(space->m_listLine.isEmpty());
    QCOMPARE(space->m_listInsert.size(), 2);
    QCOMPARE(space->m_listInsert.first().ipx, 10.0);
    const DxfBlock* block = reader.block("B");
    QCOMPARE(block->m_listText.size(), 1);
    QCOMPARE(block->m_listText.first().text, std::string("Y"));
    QCOMPARE(block->m_listLine.size(), 1);
    QCOMPARE(block->m_listLine.first().x2, 2.0);
    QVERIFY(!reader.block("*Paper_Space0"));

    // What the import places: B once, nothing of the paper layout.
    DxfHelper helper;
    QVERIFY(helper.generateDxf(path, 1, 1, 1));
    QStringList names;
    for (const DxfBlockPath& r : helper.generateDXFBlockPathList())
        names << QString::fromStdString(r.name);
    QCOMPARE(names, (QStringList{"magic_default", "B"}));
}

namespace {
const Pairs kMirror{{210, "0"}, {220, "0"}, {230, "-1"}};
}

// An entity drawn in the mirrored plane comes out where the same entity
// written in the drawing's plane does: same bounds, same outlines.
void TestDxfReader::mirroredExtrusion_data()
{
    using DxfFixture::with;
    QTest::addColumn<Pairs>("mirrored");
    QTest::addColumn<Pairs>("plain");

    QTest::newRow("circle") << with(DxfFixture::circle(-30, 10, 5), kMirror) << DxfFixture::circle(30, 10, 5);
    QTest::newRow("arc") << with(DxfFixture::arc(-30, 10, 5, 0, 90), kMirror) << DxfFixture::arc(30, 10, 5, 90, 180);
    QTest::newRow("arc through 0 degrees")
        << with(DxfFixture::arc(-30, 10, 5, 300, 30), kMirror) << DxfFixture::arc(30, 10, 5, 150, 240);
    QTest::newRow("light polyline with a bulge")
        << with(Pairs{{0, "LWPOLYLINE"}, {8, "0"}, {90, "3"}, {70, "1"}, {10, "-10"}, {20, "0"}, {42, "0.5"},
                      {10, "-20"}, {20, "0"}, {10, "-20"}, {20, "8"}},
                kMirror)
        << Pairs{{0, "LWPOLYLINE"}, {8, "0"}, {90, "3"}, {70, "1"}, {10, "10"}, {20, "0"}, {42, "-0.5"},
                 {10, "20"}, {20, "0"}, {10, "20"}, {20, "8"}};
    // The VERTEX records carry no extrusion; the POLYLINE's holds for them.
    QTest::newRow("polyline with a bulge")
        << with(Pairs{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}}, kMirror)
               + Pairs{{0, "VERTEX"}, {8, "0"}, {10, "-10"}, {20, "0"}, {30, "0"}, {42, "1"},
                       {0, "VERTEX"}, {8, "0"}, {10, "-20"}, {20, "0"}, {30, "0"}, {0, "SEQEND"}, {8, "0"}}
        << Pairs{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"},
                 {0, "VERTEX"}, {8, "0"}, {10, "10"}, {20, "0"}, {30, "0"}, {42, "-1"},
                 {0, "VERTEX"}, {8, "0"}, {10, "20"}, {20, "0"}, {30, "0"}, {0, "SEQEND"}, {8, "0"}};
    // The mirrored half of an ellipse from 0 to 90 degrees lies below its
    // major axis.
    QTest::newRow("elliptic arc")
        << with(Pairs{{0, "ELLIPSE"}, {8, "0"}, {10, "30"}, {20, "10"}, {11, "10"}, {21, "0"}, {40, "0.5"},
                      {41, "0"}, {42, "1.5707963267948966"}},
                kMirror)
        << Pairs{{0, "ELLIPSE"}, {8, "0"}, {10, "30"}, {20, "10"}, {11, "10"}, {21, "0"}, {40, "0.5"},
                 {41, "-1.5707963267948966"}, {42, "0"}};
    QTest::newRow("solid")
        << with(Pairs{{0, "SOLID"}, {8, "0"}, {10, "-1"}, {20, "0"}, {11, "-5"}, {21, "0"}, {12, "-1"}, {22, "3"},
                      {13, "-5"}, {23, "3"}},
                kMirror)
        << Pairs{{0, "SOLID"}, {8, "0"}, {10, "1"}, {20, "0"}, {11, "5"}, {21, "0"}, {12, "1"}, {22, "3"},
                 {13, "5"}, {23, "3"}};
    // Block B holds a line from (0, 0) to (10, 0): rotated by 30 degrees
    // about (-30, 5) in the mirrored plane it runs to (-21.34, 10) there.
    QTest::newRow("insert") << with(DxfFixture::insert("B", -30, 5, 1, 1, 30), kMirror)
                            << DxfFixture::line(30, 5, 30 - 5 * std::sqrt(3.0), 10);
    QTest::newRow("upward extrusion written out")
        << with(DxfFixture::circle(30, 10, 5), {{210, "0"}, {220, "0"}, {230, "1"}}) << DxfFixture::circle(30, 10, 5);
    // World coordinates: a 3D polyline is not turned by an extrusion.
    QTest::newRow("3D polyline")
        << with(Pairs{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "8"}, {10, "0"}, {20, "0"}, {30, "0"}}, kMirror)
               + Pairs{{0, "VERTEX"}, {8, "0"}, {70, "32"}, {10, "10"}, {20, "0"}, {30, "0"},
                       {0, "VERTEX"}, {8, "0"}, {70, "32"}, {10, "20"}, {20, "5"}, {30, "0"}, {0, "SEQEND"}, {8, "0"}}
        << Pairs{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "8"}, {10, "0"}, {20, "0"}, {30, "0"},
                 {0, "VERTEX"}, {8, "0"}, {70, "32"}, {10, "10"}, {20, "0"}, {30, "0"},
                 {0, "VERTEX"}, {8, "0"}, {70, "32"}, {10, "20"}, {20, "5"}, {30, "0"}, {0, "SEQEND"}, {8, "0"}};
}

void TestDxfReader::mirroredExtrusion()
{
    QFETCH(Pairs, mirrored);
    QFETCH(Pairs, plain);
    const DxfFixture::Block b{QStringLiteral("B"), 0, 0, DxfFixture::line(0, 0, 10, 0)};
    auto import = [this, &b](const Pairs& entities, QList<double>& border) {
        DxfHelper helper;
        const QString path = DxfFixture::write(m_dir, QStringLiteral("mirrored.dxf"),
                                               DxfFixture::document(entities, {b}));
        const bool ok = helper.generateDxf(path, 1, 1, 1);
        QList<QPainterPath> paths = helper.generateDXFPathList();
        border = helper.getDxfBorderList();
        return ok ? paths : QList<QPainterPath>();
    };
    QList<double> mirroredBorder, plainBorder;
    const QList<QPainterPath> got = import(mirrored, mirroredBorder);
    const QList<QPainterPath> expected = import(plain, plainBorder);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(mirroredBorder.size(), 4);
    for (int i = 0; i < 4; ++i)
        // Line points carry single precision.
        QVERIFY2(std::fabs(mirroredBorder.at(i) - plainBorder.at(i)) < 1e-5,
                 qPrintable(QStringLiteral("%1 %2").arg(mirroredBorder.at(i)).arg(plainBorder.at(i))));
    // Equal outlines, whichever way round they are drawn.
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        const QPolygonF a = got.at(i).toFillPolygon(), e = expected.at(i).toFillPolygon();
        for (const QPointF& p : a) {
            double best = 1e300;
            for (const QPointF& q : e)
                best = std::min(best, QLineF(p, q).length());
            QVERIFY2(best < 0.05, qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
        }
        QVERIFY(std::fabs(got.at(i).boundingRect().width() - expected.at(i).boundingRect().width()) < 1e-6);
    }
}

void TestDxfReader::missingFile()
{
    DxfReader reader(m_dir.filePath(QStringLiteral("absent.dxf")), true, 1, 1, 1);
    QVERIFY(!reader.isOpened());
    QCOMPARE(reader.getCodecFromFile(), QTextCodec::codecForLocale());
    QCOMPARE(int(reader.blocks().size()), 1);
    QVERIFY(reader.block(DxfReader::kDefaultBlock));
}

namespace {
// A cubic spline of four control points and eight knots, and a three-vertex
// light polyline, each with its declared counts given.
Pairs spline(const QString& knots, const QString& controls, const QString& fits)
{
    Pairs p{{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "3"}, {72, knots}, {73, controls}, {74, fits}};
    for (int i = 0; i < 8; ++i)
        p.append({40, QString::number(i < 4 ? 0 : 1)});
    for (int i = 0; i < 4; ++i)
        p += Pairs{{10, QString::number(i * 10)}, {20, QString::number(i % 2 ? 5 : 0)}, {30, "0"}};
    return p;
}

Pairs lwpolyline(const QString& vertices)
{
    return Pairs{{0, "LWPOLYLINE"}, {8, "0"}, {90, vertices}, {70, "0"}, {10, "0"}, {20, "0"},
                 {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"}};
}
}

void TestDxfReader::declaredCountBeyondFile_data()
{
    QTest::addColumn<QByteArray>("drawing");
    QTest::addColumn<int>("knots");
    QTest::addColumn<int>("controls");
    QTest::addColumn<int>("vertices");
    using DxfFixture::document;
    // dxflib would allocate each of these counts before reading a point.
    QTest::newRow("spline knots") << document(spline("2000000000", "4", "0")) << 8 << 4 << 0;
    QTest::newRow("spline knots past long") << document(spline("33333333333333338", "4", "0")) << 8 << 4 << 0;
    // dxflib strips the value and strtol takes a sign.
    QTest::newRow("blanks and a sign") << document(spline("  +2000000000 ", "4", "0")) << 8 << 4 << 0;
    QTest::newRow("spline control points") << document(spline("8", "1999999999", "0")) << 8 << 4 << 0;
    QTest::newRow("spline fit points") << document(spline("8", "4", "2000000000")) << 8 << 4 << 0;
    // Four doubles a vertex: this one would overflow the array size.
    QTest::newRow("polyline vertices") << document(lwpolyline("1000000000")) << 0 << 0 << 3;
    // Files with a NUL go to dxflib's own file reader, which keeps the line
    // it read before where a read begins with a NUL. A count small enough
    // to allocate here, which dxflib would report as that many knots.
    QByteArray codeAfterNul = document(spline("100000", "4", "0"));
    codeAfterNul.replace("\n71\n3\n", QByteArray("\n71\n3\n\0" "210\n3\n", 13));
    QTest::newRow("a code line begun by a NUL is the code before") << codeAfterNul << 8 << 4 << 0;
    Pairs takesTheValueBefore = spline("", "4", "0");
    takesTheValueBefore.insert(4, {5, "100000"});
    QByteArray valueAfterNul = document(takesTheValueBefore);
    valueAfterNul.replace("\n72\n\n", QByteArray("\n72\n\0\n", 6));
    QTest::newRow("a value line begun by a NUL is the value before") << valueAfterNul << 8 << 4 << 0;
    // Found by fuzz_dxfgroups (a light polyline's count): dxflib takes a
    // variable's name for an entity's.
    Pairs namedByVariable = spline("100000", "4", "0");
    namedByVariable[0] = {9, "SPLINE"};
    QTest::newRow("a variable named as an entity") << document(namedByVariable) << 8 << 4 << 0;
}

void TestDxfReader::declaredCountBeyondFile()
{
    QFETCH(QByteArray, drawing);
    QFETCH(int, knots);
    QFETCH(int, controls);
    QFETCH(int, vertices);
    const QString path = DxfFixture::write(m_dir, QStringLiteral("counts.dxf"), drawing);
    DxfReader reader(path, true, 1, 1, 1);
    QVERIFY(reader.isOpened());
    const DxfBlock* model = reader.block(DxfReader::kDefaultBlock);
    QCOMPARE(model->m_listKnot.size(), knots);
    QCOMPARE(model->m_listControlPoint.size(), controls);
    QCOMPARE(model->m_listVertex.size(), vertices);
    QCOMPARE(model->m_listPolyline.size(), vertices ? 1 : 0);
    QCOMPARE(model->m_listSpline.size(), knots ? 1 : 0);
    // The user's file itself is never rewritten.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), drawing);
}

// The count dxflib would read is the one capped, read by read as its file
// reader makes them, and the reads after a capped one stay as they were.
void TestDxfReader::countsCappedAsDxflibReadsThem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("capped");
    // Found by fuzz_dxf: the code line begun by a NUL is the 8 before, the
    // SPLINE goes on and dxflib would take 4 GB for its knots.
    QTest::newRow("the fuzzer's file") << QByteArray("\nSPLINE\n8\n\n\0\n\n72\n531038717", 26)
                                       << QByteArray("\nSPLINE\n8\n\n\0\n\n72\n0", 18);
    // A code line at the very end is read with the value before it...
    QTest::newRow("a last code line") << QByteArray("0\nSPLINE\n5\n100000\n72\n")
                                      << QByteArray("0\nSPLINE\n5\n100000\n72\n0");
    // ... unless its read met the file's end: dxflib stops there.
    QTest::newRow("a last code line without its line end") << QByteArray("0\nSPLINE\n5\n100000\n72")
                                                           << QByteArray("0\nSPLINE\n5\n100000\n72");
    // A value that fills dxflib's read: the empty line after it is a read of
    // its own, the code of the next group.
    QTest::newRow("a value as long as a read")
        << "0\nSPLINE\n72\n100000" + QByteArray(1017, ' ') + "\n10\n0\n" << QByteArray("0\nSPLINE\n72\n0\n\n10\n0\n");
}

void TestDxfReader::countsCappedAsDxflibReadsThem()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, capped);
    QByteArray data = bytes;
    QCOMPARE(DxfCounts::capDeclaredCounts(data), capped != bytes);
    QCOMPARE(data, capped);
}

// The read in pieces leaves the counts check out where the walk for the
// cuts found every count one the check leaves as it stands.
void TestDxfReader::cutsVouchForTheCounts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("vouched");
    using DxfFixture::document;
    QTest::newRow("counts that fit") << document(spline("8", "4", "0") + lwpolyline("3")) << true;
    QTest::newRow("a count beyond the file") << document(spline("2000000000", "4", "0")) << false;
    // The check names the entity by its stripped name, and only a group 0
    // names another.
    Pairs blankAfterName = spline("2000000000", "4", "0");
    blankAfterName[0].second = QStringLiteral("SPLINE ");
    QTest::newRow("a blank after the name") << document(blankAfterName) << false;
    // dxflib takes a variable's name for the kind of what follows.
    Pairs afterVariable = spline("2000000000", "4", "0");
    afterVariable.insert(2, {9, "$X"});
    QTest::newRow("a count after a variable's name") << document(afterVariable) << true;
    Pairs namedByVariable = spline("2000000000", "4", "0");
    namedByVariable[0] = {9, "SPLINE"};
    QTest::newRow("a count after a variable named as an entity") << document(Pairs{{0, "LINE"}} + namedByVariable)
                                                                  << false;
    // A walk that stops before the end knows nothing of the counts.
    QTest::newRow("written by dxflib") << document(Pairs{{999, "dxflib 3.26.4"}} + spline("8", "4", "0")) << false;
}

void TestDxfReader::cutsVouchForTheCounts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, vouched);
    QCOMPARE(DxfPieces::plan(bytes, 2, 0).countsLeft, vouched);
    QByteArray data = bytes;
    const bool capped = DxfCounts::capDeclaredCounts(data);
    QVERIFY(!(vouched && capped));
}

void TestDxfReader::honestCountsUntouched_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("counts that fit") << DxfFixture::document(spline("8", "4", "0") + lwpolyline("3"));
    // More points declared than given, but not more than the file could hold.
    QTest::newRow("short of points") << DxfFixture::document(spline("12", "4", "0") + lwpolyline("5"));
    // strtol saturates and the narrowing to int makes it -1: nothing to allocate.
    QTest::newRow("past long, narrowed") << DxfFixture::document(spline("99999999999999999999", "4", "0"));
    // The same group codes mean other things in other entities.
    QTest::newRow("other entity") << DxfFixture::document(
        Pairs{{0, "HATCH"}, {8, "0"}, {72, "2000000000"}, {90, "2000000000"}, {76, "2000000000"}});
}

void TestDxfReader::honestCountsUntouched()
{
    QFETCH(QByteArray, bytes);
    QByteArray data = bytes;
    QVERIFY(!DxfCounts::capDeclaredCounts(data));
    QCOMPARE(data, bytes);
}

void TestDxfReader::countAtWhatTheRestHolds_data()
{
    QTest::addColumn<int>("extra");
    QTest::addColumn<bool>("capped");
    QTest::newRow("a point for every two lines left") << 0 << false;
    QTest::newRow("one more") << 1 << true;
}

// A count is capped only past what the rest of the file could give: one
// point for every two lines after it. A file of long lines (more bytes
// than the lines' count suggests) is judged by its lines all the same.
void TestDxfReader::countAtWhatTheRestHolds()
{
    QFETCH(int, extra);
    QFETCH(bool, capped);
    Pairs filler;
    for (int i = 0; i < 40; ++i)
        filler.append({999, QString(900, QLatin1Char('x'))});
    const QByteArray marker = "90\n123456789\n";
    QByteArray bytes = DxfFixture::document(lwpolyline("123456789") + filler);
    const int at = bytes.indexOf(marker);
    QVERIFY(at >= 0);
    const int linesLeft = bytes.mid(at + marker.size()).count('\n') + (bytes.endsWith('\n') ? 0 : 1);
    bytes.replace(at, marker.size(), "90\n" + QByteArray::number(linesLeft / 2 + extra) + '\n');
    QByteArray data = bytes;
    QCOMPARE(DxfCounts::capDeclaredCounts(data), capped);
    QCOMPARE(data == bytes, !capped);
}

namespace {
Pairs oldPolyline(int vertices)
{
    Pairs p{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "1"}, {10, "0"}, {20, "0"}, {30, "0"}};
    for (int i = 0; i < vertices; ++i)
        p += Pairs{{0, "VERTEX"}, {8, "0"}, {10, QString::number(i * 4)}, {20, QString::number(i % 2 * 3)}, {30, "0"}};
    p += Pairs{{0, "SEQEND"}, {8, "0"}};
    return p;
}

// Every kind the reader routes, also what it leaves out or mirrors, many
// times over, so that a file of it can be cut in many places.
Pairs mixed(int copies)
{
    Pairs p;
    for (int i = 0; i < copies; ++i) {
        const double x = i * 37 % 90, y = i * 53 % 90;
        p += DxfFixture::line(x, y, x + 3, y + 1);
        p += DxfFixture::circle(x, y, 1 + i % 3);
        p += DxfFixture::arc(x, y, 2, i % 360, i * 7 % 360);
        p += lwpolyline("3");
        p += DxfFixture::insert("B", x, y, 1, 1, i % 90);
        p += spline("8", "4", "0");
        p += oldPolyline(3 + i % 3);
        p += Pairs{{0, "MTEXT"}, {8, "0"}, {10, QString::number(x)}, {20, QString::number(y)}, {40, "2"},
                   {1, "AB"}, {7, DxfFixture::testFontFamily()}, {50, QString::number(i % 180)}};
        p += DxfFixture::onLayer(DxfFixture::line(x, 0, x, 5), "HIDDEN");
        p += DxfFixture::with(DxfFixture::circle(x, y, 4), {{67, "1"}});
        p += DxfFixture::with(DxfFixture::arc(x, y, 3, 10, 80), {{210, "0"}, {220, "0"}, {230, "-1"}});
        p += Pairs{{0, "ELLIPSE"}, {8, "0"}, {10, QString::number(x)}, {20, QString::number(y)}, {11, "3"},
                   {21, "1"}, {40, "0.5"}, {41, "0"}, {42, "6.283185307179586"}};
        p += Pairs{{0, "TEXT"}, {8, "0"}, {10, QString::number(x)}, {20, QString::number(y)}, {40, "2"},
                   {1, "T"}, {7, DxfFixture::testFontFamily()}};
        p += Pairs{{0, "POINT"}, {8, "0"}, {10, QString::number(x)}, {20, QString::number(y)}};
        p += Pairs{{0, "HATCH"}, {8, "0"}, {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "1"}, {92, "2"}, {72, "0"},
                   {73, "1"}, {93, "3"}, {10, QString::number(x)}, {20, QString::number(y)}, {10, QString::number(x + 4)},
                   {20, QString::number(y)}, {10, QString::number(x)}, {20, QString::number(y + 4)}, {97, "0"},
                   {75, "0"}, {76, "1"}, {98, "0"}};
    }
    return p;
}

QByteArray mixedDocument(const Pairs& entities)
{
    const DxfFixture::Block b{"B", 0, 0, DxfFixture::line(0, 0, 1, 1) + DxfFixture::circle(0.5, 0.5, 0.4)};
    return DxfFixture::document(entities, {b}, {}, DxfFixture::layerTable({{"HIDDEN", -7, 0}}));
}

// The model space inserts each of blocks blocks (the last ones nested in
// the ones before when nested), every one holding the mixed entities, so
// that most of the file lies in its BLOCKS section.
QByteArray blocksDocument(int blocks, bool nested)
{
    QList<DxfFixture::Block> defined{
        {"B", 0, 0, DxfFixture::line(0, 0, 1, 1) + DxfFixture::circle(0.5, 0.5, 0.4)}};
    Pairs model = DxfFixture::line(0, 0, 2, 2);
    for (int i = 0; i < blocks; ++i) {
        const QString name = QStringLiteral("K%1").arg(i);
        Pairs inside = mixed(3);
        if (nested && i + 1 < blocks)
            inside += DxfFixture::insert(QStringLiteral("K%1").arg(i + 1), 1, 2, 1, 1, 15);
        defined.append({name, double(i % 3), 0, inside});
        if (!nested || i == 0)
            model += DxfFixture::insert(name, i * 5, i * 3, 1, 1, i * 10 % 90);
    }
    return DxfFixture::document(model, defined, {}, DxfFixture::layerTable({{"HIDDEN", -7, 0}}));
}

// The drawing a file makes, element by element, exactly.
QByteArray drawingOf(const QString& path)
{
    DxfHelper helper;
    if (!helper.generateDxf(path, 1, 1, 1))
        return QByteArray("failed");
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    for (const QPainterPath& p : helper.takeJoinedPathList()) {
        stream << p.elementCount();
        for (int i = 0; i < p.elementCount(); ++i)
            stream << int(p.elementAt(i).type) << p.elementAt(i).x << p.elementAt(i).y;
    }
    return out;
}
}

void TestDxfReader::piecesReadAsWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<bool>("cut");
    const QByteArray drawing = mixedDocument(mixed(40));
    QTest::newRow("two pieces") << drawing << 2 << true;
    QTest::newRow("three pieces") << drawing << 3 << true;
    QTest::newRow("seven pieces") << drawing << 7 << true;
    QTest::newRow("eight pieces, the most for the cores") << drawing << 8 << true;
    // 0: as many as the cores this process may use allow.
    QTest::newRow("as the cores allow") << drawing << 0 << (std::min(CpuCores::usable(), 8) > 1);
    // dxflib reuses what an earlier entity of the kind left where a later
    // one declares no count of its own; such a file is read whole.
    Pairs noFitCount = spline("8", "4", "0");
    noFitCount.removeAll({74, "0"});
    QTest::newRow("spline without a fit point count after one with")
        << mixedDocument(mixed(20) + spline("8", "4", "2") + DxfFixture::line(0, 0, 5, 5) + noFitCount + mixed(20))
        << 3 << false;
    // A spline that declares none in between sets dxflib's count back.
    QTest::newRow("spline without a fit point count after one without")
        << mixedDocument(mixed(20) + spline("8", "4", "2") + spline("8", "4", "0") + noFitCount + mixed(20)) << 3
        << true;
    Pairs noVertexCount = lwpolyline("3");
    noVertexCount.removeAll({90, "3"});
    QTest::newRow("light polyline without a vertex count")
        << mixedDocument(mixed(20) + noVertexCount + mixed(20)) << 3 << false;
    QTest::newRow("written by dxflib") << QByteArray("999\ndxflib 3.26.4\n") + drawing << 3 << false;
    // dxflib ends an entity on a variable's name (group 9) as on a group 0:
    // each line of the hidden layer stays hidden in every piece.
    const Pairs stray = DxfFixture::onLayer(DxfFixture::line(1, 1, 2, 2), "HIDDEN") + Pairs{{9, "$FOO"}, {1, "x"}};
    QTest::newRow("variable names among the entities")
        << mixedDocument(mixed(10) + stray + mixed(10) + stray + mixed(10) + stray + mixed(10)) << 4 << true;
    // An MTEXT's rotation is its own: one without group 50 after a rotated
    // one, two entity ends later, stays unrotated in a helper's piece too.
    Pairs texts;
    for (int i = 0; i < 30; ++i) {
        const QString x = QString::number(i * 7 % 90), y = QString::number(i * 11 % 90);
        texts += Pairs{{0, "MTEXT"}, {8, "0"}, {10, x}, {20, y}, {40, "2"}, {1, "AB"},
                       {7, DxfFixture::testFontFamily()}, {50, QString::number(30 + i)}};
        texts += DxfFixture::line(i, 0, i + 3, 1);
        texts += Pairs{{0, "MTEXT"}, {8, "0"}, {10, y}, {20, x}, {40, "2"}, {1, "CD"}, {7, DxfFixture::testFontFamily()}};
    }
    QTest::newRow("unrotated text after a rotated one and a line") << mixedDocument(texts) << 3 << true;
    // The cuts fall between BLOCK definitions as well as between entities.
    QTest::newRow("blocks split in two") << blocksDocument(12, false) << 2 << true;
    QTest::newRow("blocks split in five") << blocksDocument(12, false) << 5 << true;
    QTest::newRow("nested blocks split in three") << blocksDocument(20, true) << 3 << true;
    QTest::newRow("nested blocks split in eight") << blocksDocument(20, true) << 8 << true;
}

void TestDxfReader::piecesReadAsWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, pieces);
    QFETCH(bool, cut);
    // With another dxflib every file is read whole, which the rows read
    // whole still show.
    if (cut && !DxfReader::piecesOff().isEmpty())
        QSKIP(qPrintable(DxfReader::piecesOff()));
    const QString path = DxfFixture::write(m_dir, QStringLiteral("pieces.dxf"), bytes);
    DxfReader::setPieceReading(1, 0, 1);
    const QByteArray whole = drawingOf(path);
    DxfReader::setPieceReading(pieces, 0, 1);
    const QByteArray inPieces = drawingOf(path);
    const int read = DxfReader(path, true, 1, 1, 1).piecesRead();
    QVERIFY(whole.size() > 1000);
    QCOMPARE(read > 1, cut);
    if (cut)
        QCOMPARE(read, pieces > 0 ? pieces : std::min(CpuCores::usable(), 8));
    QCOMPARE(inPieces.size(), whole.size());
    QVERIFY(inPieces == whole);
}

// Each polyline takes the vertices that follow it, whatever count dxflib
// hands on with it.
void TestDxfReader::polylineTakesItsOwnVertices_data()
{
    QTest::addColumn<Pairs>("entities");
    QTest::addColumn<QList<int> >("counts");
    QTest::newRow("polyline after a light polyline") << lwpolyline("3") + oldPolyline(5) << QList<int>{3, 5};
    QTest::newRow("light polyline declaring more than it gives")
        << lwpolyline("5") + lwpolyline("3") << QList<int>{3, 3};
    QTest::newRow("polyline first") << oldPolyline(4) + lwpolyline("3") << QList<int>{4, 3};
}

void TestDxfReader::polylineTakesItsOwnVertices()
{
    QFETCH(Pairs, entities);
    QFETCH(QList<int>, counts);
    const QString path = DxfFixture::write(m_dir, QStringLiteral("polylines.dxf"), DxfFixture::document(entities));
    DxfReader reader(path, true, 1, 1, 1);
    const DxfBlock* model = reader.block(DxfReader::kDefaultBlock);
    QList<int> numbers;
    for (const DL_PolylineData& p : model->m_listPolyline)
        numbers << int(p.number);
    QCOMPARE(numbers, counts);
    QCOMPARE(model->m_listVertex.size(), std::accumulate(counts.begin(), counts.end(), 0));
}

// A variable's name among the entities ends the entity before it, as dxflib
// reads it: that entity keeps its own layer and rotation.
void TestDxfReader::entityEndedByVariable()
{
    const Pairs entities = DxfFixture::onLayer(DxfFixture::line(0, 0, 5, 5), "HIDDEN") + Pairs{{9, "$FOO"}, {1, "x"}}
                           + Pairs{{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2"}, {1, "AB"}, {50, "30"}}
                           + Pairs{{9, "$BAR"}, {1, "y"}} + DxfFixture::line(0, 0, 1, 0);
    const QString path = DxfFixture::write(
        m_dir, QStringLiteral("variables.dxf"),
        DxfFixture::document(entities, {}, {}, DxfFixture::layerTable({{"HIDDEN", -7, 0}})));
    DxfReader reader(path, true, 1, 1, 1);
    const DxfBlock* model = reader.block(DxfReader::kDefaultBlock);
    QCOMPARE(model->m_listLine.size(), 1);
    QCOMPARE(model->m_listLine.first().x2, 1.0);
    QCOMPARE(model->m_listMText.size(), 1);
    QCOMPARE(model->m_listMText.first().angle, 30.0);
}

namespace {
// dxflib's INSERT has no empty form for a data table.
struct InsertRow
{
    std::string name;
    double ipx = 0, ipy = 0, ipz = 0, sx = 1, sy = 1, sz = 1, angle = 0;
    int cols = 1, rows = 1;
    double colSp = 0, rowSp = 0;
    DL_InsertData data() const { return DL_InsertData(name, ipx, ipy, ipz, sx, sy, sz, angle, cols, rows, colSp, rowSp); }
};
}
Q_DECLARE_METATYPE(InsertRow)

// A recorder keeps an INSERT as the values that differ from the defaults;
// made again, every value is the one dxflib gave, bit for bit.
void TestDxfReader::recordedInsertKeepsEveryValue_data()
{
    QTest::addColumn<InsertRow>("row");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("name only") << InsertRow{"B1"};
    QTest::newRow("every value") << InsertRow{"B", 1.5, -2, 3, 0.5, 2, -1, 30, 3, 4, 10.25, -7};
    QTest::newRow("negative zeros") << InsertRow{"Z", -0.0, -0.0, -0.0, 1, 1, 1, -0.0, 1, 1, -0.0, -0.0};
    QTest::newRow("not a number") << InsertRow{"N", nan, 0, 0, 1, nan};
    QTest::newRow("negative and zero counts") << InsertRow{"C", 0, 0, 0, 1, 1, 1, 0, -5, 0};
    QTest::newRow("long name") << InsertRow{std::string(300, 'L') + "\xe5\x9d\x97", 4};
    QTest::newRow("no name") << InsertRow{"", 0, 9};
}

void TestDxfReader::recordedInsertKeepsEveryValue()
{
    QFETCH(InsertRow, row);
    const DL_InsertData insert = row.data();
    struct Inserts : DL_CreationAdapter
    {
        std::vector<DL_InsertData> made;
        void addInsert(const DL_InsertData& data) override { made.push_back(data); }
        void addLine(const DL_LineData&) override { made.emplace_back("line", 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0); }
    };
    DxfRecorder recorder(&DxfReader::readsPair);
    // Between two other reports, twice: each made where it was kept.
    recorder.addLine(DL_LineData(0, 0, 0, 1, 1, 0));
    const DxfRecorder::Mark from = recorder.mark();
    recorder.addInsert(insert);
    recorder.addInsert(insert);
    const DxfRecorder::Mark to = recorder.mark();
    recorder.addLine(DL_LineData(0, 0, 0, 1, 1, 0));
    Inserts range, all;
    recorder.replayRange(from, to, range);
    recorder.replay(all);
    QCOMPARE(range.made.size(), size_t(2));
    QCOMPARE(all.made.size(), size_t(4));
    QCOMPARE(all.made.front().name, std::string("line"));
    QCOMPARE(all.made.back().name, std::string("line"));
    for (const DL_InsertData& made : {range.made[0], range.made[1], all.made[1], all.made[2]}) {
        QCOMPARE(made.name, insert.name);
        const double got[] = {made.ipx, made.ipy, made.ipz, made.sx, made.sy, made.sz, made.angle, made.colSp, made.rowSp};
        const double want[] = {insert.ipx, insert.ipy, insert.ipz, insert.sx, insert.sy,
                               insert.sz, insert.angle, insert.colSp, insert.rowSp};
        QVERIFY(std::memcmp(got, want, sizeof(got)) == 0);
        QCOMPARE(made.cols, insert.cols);
        QCOMPARE(made.rows, insert.rows);
    }
}

// The reader's own conversion of a real gives dxflib's stream conversion
// bit for bit, and it is the one dxflib's handlers call.
void TestDxfReader::realsReadAsDxflibReadsThem_data()
{
    QTest::addColumn<QByteArray>("text");
    for (const char* t : {"0", "1", "-1", "+2.5", "-0", "1,5", "1,5,6", "3.25e2", "1E-3", "1e+3", "2e-0", "1e", "1e+",
                          "1e-", "e5", ".5", "-.5", "5.", ".", "-", "+", "+-1", "12 ", "\t7", "1.2.3", "1e5e3",
                          "1e5.3", "0x1A", "inf", "-nan", "1e400", "-1e400", "1e-400", "4.9e-324",
                          "2.2250738585072011e-308", "000123.4500", "00.5", "-000", "0.1", "12abc",
                          "1.7976931348623157e308", "1.7976931348623159e308", "123456789012345678901234567890",
                          "0.30000000000000004", "655.35", "-1e20", "1e20", "  -3.5e+02x"})
        QTest::newRow(t) << QByteArray(t);
    QTest::newRow("a hundred digits") << QByteArray(100, '7') + ".25";
    QTest::newRow("a hundred zeros first") << QByteArray(100, '0') + "1.5";
}

void TestDxfReader::realsReadAsDxflibReadsThem()
{
    QFETCH(QByteArray, text);
    DL_Dxf dxf;
    const double want = dxf.toReal(text.toStdString());
    const double got = DxfReader::readReal(text.toStdString());
    QVERIFY2(std::memcmp(&want, &got, sizeof want) == 0,
             qPrintable(QStringLiteral("%1 for %2").arg(got, 0, 'g', 17).arg(want, 0, 'g', 17)));
}

namespace {
// The LF file's lines ended by ends, taken in turn line after line.
QByteArray withLineEnds(const QByteArray& lf, const QList<QByteArray>& ends)
{
    QByteArray out;
    int line = 0;
    for (const char c : lf) {
        if (c == '\n')
            out += ends.at(line++ % ends.size());
        else
            out += c;
    }
    return out;
}

// The first lines lines of an LF file.
QByteArray firstLines(const QByteArray& lf, int lines)
{
    int at = -1;
    for (int i = 0; i < lines; ++i)
        at = lf.indexOf('\n', at + 1);
    return lf.left(at + 1);
}

// The line (1 on) at which text first begins a line.
int lineOf(const QByteArray& lf, const QByteArray& text)
{
    return lf.left(lf.indexOf("\n" + text + "\n") + 1).count('\n') + 1;
}
}

// Line feeds, CR LF, CR alone and their mixtures read alike by every road
// a file takes (the group reader whole, in pieces, dxflib's own file reader
// where a line holds a NUL); a file that ends inside a section is refused
// with the line it ends on, by every road too.
void TestDxfReader::lineEndsAndCuts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("cutAt");  // 0: read as the LF file
    QTest::addColumn<QString>("section");
    // An empty value line: two CRs in a row end two lines.
    const QByteArray lf = mixedDocument(Pairs{{999, ""}} + mixed(10));
    const QByteArray crOnly = withLineEnds(lf, {"\r"});
    QTest::newRow("line feeds") << lf << 0 << QString();
    QTest::newRow("CR LF") << withLineEnds(lf, {"\r\n"}) << 0 << QString();
    QTest::newRow("CR alone") << crOnly << 0 << QString();
    QTest::newRow("CR CR LF") << withLineEnds(lf, {"\r\r\n"}) << 0 << QString();
    QTest::newRow("mixed line ends") << withLineEnds(lf, {"\n", "\r", "\r\n", "\r", "\r\r\n", "\n", "\n"}) << 0
                                     << QString();
    QByteArray noEof = lf;
    noEof.chop(int(strlen("0\nEOF\n")));
    QVERIFY(noEof.endsWith("0\nENDSEC\n"));
    QTest::newRow("EOF left out after the last section") << noEof << 0 << QString();

    const int entities = lineOf(lf, "ENTITIES");
    const int total = lf.count('\n');
    const int inside = (entities + total) / 2;
    QTest::newRow("cut inside ENTITIES") << firstLines(lf, inside) << inside << QStringLiteral("ENTITIES");
    QTest::newRow("cut inside ENTITIES, CR alone")
        << withLineEnds(firstLines(lf, inside), {"\r"}) << inside << QStringLiteral("ENTITIES");
    QTest::newRow("cut inside ENTITIES, CR LF")
        << withLineEnds(firstLines(lf, inside), {"\r\n"}) << inside << QStringLiteral("ENTITIES");
    QTest::newRow("cut in the middle of a line")
        << firstLines(lf, inside) + lf.mid(firstLines(lf, inside).size(), 1) << inside + 1
        << QStringLiteral("ENTITIES");
    QTest::newRow("cut after the last entity")
        << firstLines(lf, total - 4) << total - 4 << QStringLiteral("ENTITIES");
    const int blocks = lineOf(lf, "BLOCKS");
    QTest::newRow("cut inside BLOCKS") << firstLines(lf, blocks + 12) << blocks + 12 << QStringLiteral("BLOCKS");
    // Read in pieces, the cut lies in what follows the entities.
    const QByteArray objects = noEof + "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n";
    QTest::newRow("cut inside a section after the entities")
        << objects << objects.count('\n') << QStringLiteral("OBJECTS");
    QTest::newRow("cut after SECTION") << noEof + "0\nSECTION\n" << total << QString();
}

void TestDxfReader::lineEndsAndCuts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, cutAt);
    QFETCH(QString, section);
    const QByteArray lf = mixedDocument(Pairs{{999, ""}} + mixed(10));
    DxfReader::setPieceReading(1, 0, 1);
    const QByteArray expected = drawingOf(DxfFixture::write(m_dir, QStringLiteral("lf.dxf"), lf));
    QVERIFY(expected.size() > 1000);
    // dxflib's own reader takes a file with a NUL in it; the comment holding
    // it ends as the file's first line does.
    const int firstEnd = bytes.indexOf('0') + 1;
    int endLength = 0;
    while (firstEnd + endLength < bytes.size() && (bytes[firstEnd + endLength] == '\r' || bytes[firstEnd + endLength] == '\n')
           && endLength < 3)
        ++endLength;
    QByteArray end = bytes.mid(firstEnd, endLength);
    if (end.startsWith("\r\r") && !end.endsWith('\n'))
        end = "\r";
    const QByteArray withNul = "999" + end + QByteArray("a\0b", 3) + end + bytes;
    const struct
    {
        const char* road;
        QByteArray bytes;
        int pieces;
    } roads[] = {{"whole", bytes, 1}, {"in pieces", bytes, 3}, {"by dxflib's file reader", withNul, 1}};
    for (const auto& r : roads) {
        const QString path = DxfFixture::write(m_dir, QStringLiteral("ends.dxf"), r.bytes);
        DxfReader::setPieceReading(r.pieces, 0, 1);
        DxfHelper helper;
        const bool imported = helper.generateDxf(path, 1, 1, 1);
        QVERIFY2(imported == (cutAt == 0), r.road);
        if (cutAt == 0) {
            QVERIFY2(drawingOf(path) == expected, r.road);
            continue;
        }
        const DxfReader reader(path, true, 1, 1, 1);
        // The comment with the NUL adds two lines.
        const int line = cutAt + (r.bytes.size() == bytes.size() ? 0 : 2);
        QCOMPARE(reader.cutAtLine(), line);
        QCOMPARE(reader.cutInSection(), section);
        QVERIFY2(helper.errorString().contains(QString::number(line)), qPrintable(helper.errorString()));
        QVERIFY2(helper.errorString().contains(section), qPrintable(helper.errorString()));
        QVERIFY(helper.generateDXFBlockPathList().isEmpty());
    }
    // Pieces were read where the file allows them.
    if (cutAt == 0 && DxfReader::piecesOff().isEmpty()) {
        DxfReader::setPieceReading(3, 0, 1);
        QCOMPARE(DxfReader(DxfFixture::write(m_dir, QStringLiteral("ends.dxf"), bytes), true, 1, 1, 1).piecesRead(), 3);
    }
}

QTEST_MAIN(TestDxfReader)
#include "tst_dxfreader.moc"
