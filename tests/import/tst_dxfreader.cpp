/*
 * Builds small DXF documents with DxfFixture, has DxfReader load them, and checks the codec, the
 * scale factors and the per-block lists that come out. Nearly every test writes its document into
 * one shared temporary directory and then constructs a reader; the results are queried straight
 * after construction, with no separate load call. The last test skips the reader and hands raw
 * bytes to DxfCounts::capDeclaredCounts. The locale codec set in initTestCase applies to the whole
 * process, and the expected fallback codec in later tests depends on it.
 */
#include <QtTest>

#include <QTextCodec>

#include "import/dxfblock.h"
#include "import/dxfcounts.h"
#include "import/dxfreader.h"
#include "common/import_dxffixture.h"

using DxfFixture::Pairs;
// QFETCH and addColumn carry values through QVariant, so the pair list has to be a known metatype.
// The macro must stand at global scope, ahead of the first addColumn<Pairs>.
Q_DECLARE_METATYPE(DxfFixture::Pairs)

class TestDxfReader : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the slot with this name once, before the other tests. A failure here stops them
    // from running.
    void initTestCase();
    // A slot ending in _data supplies the rows for the slot of the same name, which then runs once
    // per row. Renaming one without the other breaks the pairing.
    void codec_data();
    void codec();
    void extentsScale_data();
    void extentsScale();
    void laterBlocksUseReducedScale();
    void blockRouting();
    void duplicateBlockDropped();
    void textOnLayerThatIsOff();
    void missingFile();
    void declaredCountBeyondFile_data();
    void declaredCountBeyondFile();
    void honestCountsUntouched_data();
    void honestCountsUntouched();

private:
    // Removed with its contents when the test object is destroyed. Data-driven tests overwrite the
    // same file name on each row, and nothing may create absent.dxf here, since missingFile relies
    // on its absence.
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

    // The explicit length of 4 keeps the zero byte; without it the array would be built as a C
    // string and end at that byte.
    QTest::newRow("UTF-16LE mark") << QByteArray("\xFF\xFE\x41\x00", 4) << QByteArray("UTF-16LE");
    QTest::newRow("UTF-16BE mark") << QByteArray("\xFE\xFF\x00\x41", 4) << QByteArray("UTF-16BE");
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF" "0\nEOF\n") << QByteArray("UTF-8");
    QTest::newRow("valid UTF-8") << QByteArray("0\nSECTION\n1\n\xE4\xB8\xAD\n") << QByteArray("UTF-8");
    // The literal is split after \xE9 because a hex escape takes as many hex digits as follow, and
    // the d would be swallowed into it.
    QTest::newRow("stray 0xE9") << QByteArray("0\nSECTION\n1\ncaf\xE9" "d\n") << QByteArray("GB18030");
    QTest::newRow("invalid after a long line")
        << QByteArray(3000, 'a') + QByteArray("\n\xE9x\n") << QByteArray("GB18030");
    // Read in pieces of 2047 bytes: a character across a piece boundary
    // counts as undecodable, while the same character within a piece does not.
    QTest::newRow("character across a piece boundary")
        << QByteArray(2046, 'a') + QByteArray("\xE4\xB8\xAD\n") << QByteArray("GB18030");
    // The character fills offsets 2043 to 2045 of a first piece that ends at offset 2046. In the
    // row above it starts at 2046, so only its first byte falls in that piece.
    QTest::newRow("character inside a piece")
        << QByteArray(2043, 'a') + QByteArray("\xE4\xB8\xAD\n") << QByteArray("UTF-8");
    // These bytes are valid UTF-8 as well, yet a file this short is expected to get the locale
    // codec.
    QTest::newRow("two bytes") << QByteArray("0\n") << QByteArray("GB18030");
}

void TestDxfReader::codec()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, codec);
    const QString path = DxfFixture::write(m_dir, QStringLiteral("codec.dxf"), bytes);
    DxfReader reader(path, true, 1, 1, 1);
    // Checked first because the next line dereferences the pointer.
    QVERIFY(reader.getCodecFromFile());
    QCOMPARE(reader.getCodecFromFile()->name(), codec);
}

void TestDxfReader::extentsScale_data()
{
    QTest::addColumn<Pairs>("header");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("expected");

    // The wider side decides: 200 * 655.35 = 131070 is above the limit of 60000, so the factor
    // becomes 60000 / 200 = 300.
    QTest::newRow("200 x 100 at 655.35") << DxfFixture::extents(0, 0, 200, 100) << 655.35 << 300.0;
    QTest::newRow("exactly 60000") << DxfFixture::extents(0, 0, 60000, 10) << 1.0 << 1.0;
    // The span counts, not the largest coordinate: 30001 - (-30000) = 60001, although neither end
    // alone passes 60000.
    QTest::newRow("just over 60000") << DxfFixture::extents(-30000, 0, 30001, 10) << 1.0 << 60000.0 / 60001.0;
    QTest::newRow("empty-drawing maximum")
        << (Pairs{{9, "$EXTMIN"}, {10, "0"}, {20, "0"}, {30, "0"}, {9, "$EXTMAX"}, {10, "-1e20"}, {20, "-1e20"},
                  {30, "-1e20"}})
        << 655.35 << 655.35;
    // Here the maximum does lie above the minimum, so an ordering check alone would accept a span
    // of about 1e30 and shrink the drawing to almost nothing. The requested factor must survive.
    QTest::newRow("empty-drawing minimum")
        << (Pairs{{9, "$EXTMIN"}, {10, "1e20"}, {20, "1e20"}, {30, "1e20"}, {9, "$EXTMAX"}, {10, "1e30"}, {20, "1e30"},
                  {30, "0"}})
        << 655.35 << 655.35;
    QTest::newRow("minimum above maximum") << DxfFixture::extents(500, 0, 0, 100) << 655.35 << 655.35;
    // The second set of extents is the one that gives 300 in the first row. With $EXTMIN repeated,
    // the requested factor is expected to stay as it is.
    QTest::newRow("$EXTMIN twice")
        << (Pairs{{9, "$EXTMIN"}, {10, "0"}, {20, "0"}, {30, "0"}} + DxfFixture::extents(0, 0, 200, 100)) << 655.35
        << 655.35;
}

void TestDxfReader::extentsScale()
{
    QFETCH(Pairs, header);
    QFETCH(double, factor);
    QFETCH(double, expected);
    const QString path = DxfFixture::write(m_dir, QStringLiteral("extents.dxf"),
                                           DxfFixture::document(DxfFixture::line(0, 0, 200, 0), {}, header));
    DxfReader reader(path, true, factor, factor, factor);
    // All three axes share one reduced factor, so the drawing keeps its proportions.
    QVERIFY(qFuzzyCompare(reader.scaleX(), expected));
    QVERIFY(qFuzzyCompare(reader.scaleY(), expected));
    QVERIFY(qFuzzyCompare(reader.scaleZ(), expected));
    DxfBlock* model = reader.block(DxfReader::kDefaultBlock);
    QVERIFY(model);
    QCOMPARE(model->m_listLine.size(), 1);
    // Shows that the factor reaches the geometry as well as the getters: in the first row the line
    // ends at 200 * 300 = 60000.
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
    // 100 * 300 = 30000. With the requested factor of 655.35 it would be 65535, so this catches a
    // block read with the unreduced scale.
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
    // A, C and the model-space block, which counts as a block of its own.
    QCOMPARE(int(reader.blocks().size()), 3);
    DxfBlock* model = reader.block(DxfReader::kDefaultBlock);
    QCOMPARE(model->m_listLine.size(), 1);
    // The line in A starts at 0, so a start of 7 proves that model space received its own line.
    QCOMPARE(model->m_listLine.first().x1, 7.0);
    QCOMPARE(model->m_listInsert.size(), 1);
    QCOMPARE(reader.block("A")->m_listLine.size(), 1);
    // A nested INSERT is kept as a reference by name; the circle of C is found only under C.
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
    // Must be registered before the reader is constructed. It also acts as a check, because Qt
    // Test fails the function if the message never arrives.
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

void TestDxfReader::textOnLayerThatIsOff()
{
    // A negative colour in group 62 marks a layer as off, so HID is off while layer 0, with colour
    // 7, is on.
    const Pairs layers{{0, "TABLE"}, {2, "LAYER"}, {70, "2"},
                       {0, "LAYER"}, {2, "0"}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"},
                       {0, "LAYER"}, {2, "HID"}, {70, "0"}, {62, "-7"}, {6, "CONTINUOUS"},
                       {0, "ENDTAB"}};
    const Pairs text{{0, "TEXT"}, {8, "HID"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "5"}, {1, "X"}};
    const Pairs shown{{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "5"}, {1, "Y"}};
    // The same hidden-layer TEXT goes into both model space and block B, so the two results differ
    // only by where it stands.
    DxfFixture::Block b{QStringLiteral("B"), 0, 0, text};
    const QString path =
        DxfFixture::write(m_dir, QStringLiteral("layers.dxf"), DxfFixture::document(text + shown, {b}, {}, layers));
    DxfReader reader(path, true, 1, 1, 1);
    const DxfBlock* model = reader.block(DxfReader::kDefaultBlock);
    QCOMPARE(model->m_listText.size(), 1);
    QCOMPARE(model->m_listText.first().text, std::string("Y"));
    // A BLOCK holds no layer records, so its TEXT stays.
    QCOMPARE(reader.block("B")->m_listText.size(), 1);
}

void TestDxfReader::missingFile()
{
    DxfReader reader(m_dir.filePath(QStringLiteral("absent.dxf")), true, 1, 1, 1);
    QVERIFY(!reader.isOpened());
    QCOMPARE(reader.getCodecFromFile(), QTextCodec::codecForLocale());
    // The model-space block exists even when nothing could be read, so callers can look it up
    // without a file.
    QCOMPARE(int(reader.blocks().size()), 1);
    QVERIFY(reader.block(DxfReader::kDefaultBlock));
}

namespace {
// A cubic spline of four control points and eight knots, and a three-vertex
// light polyline, each with its declared counts given.
Pairs spline(const QString& knots, const QString& controls, const QString& fits)
{
    Pairs p{{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "3"}, {72, knots}, {73, controls}, {74, fits}};
    // Knots 0,0,0,0,1,1,1,1: a cubic with four control points needs 4 + 3 + 1 = 8. The values
    // written stay the same whatever counts are declared.
    for (int i = 0; i < 8; ++i)
        p.append({40, QString::number(i < 4 ? 0 : 1)});
    for (int i = 0; i < 4; ++i)
        p += Pairs{{10, QString::number(i * 10)}, {20, QString::number(i % 2 ? 5 : 0)}, {30, "0"}};
    return p;
}

Pairs lwpolyline(const QString& vertices)
{
    // Group 90 carries the declared count, while the vertices that follow are always (0,0), (10,0)
    // and (10,10).
    return Pairs{{0, "LWPOLYLINE"}, {8, "0"}, {90, vertices}, {70, "0"}, {10, "0"}, {20, "0"},
                 {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"}};
}
}

void TestDxfReader::declaredCountBeyondFile_data()
{
    QTest::addColumn<Pairs>("entities");
    QTest::addColumn<int>("knots");
    QTest::addColumn<int>("controls");
    QTest::addColumn<int>("vertices");
    // dxflib would allocate each of these counts before reading a point.
    QTest::newRow("spline knots") << spline("2000000000", "4", "0") << 8 << 4 << 0;
    // Where long has 64 bits the value fits, but narrowing it to int leaves 1954764122, still a
    // huge positive count. Where long has 32 bits, strtol saturates at 2147483647.
    QTest::newRow("spline knots past long") << spline("33333333333333338", "4", "0") << 8 << 4 << 0;
    // dxflib strips the value and strtol takes a sign.
    QTest::newRow("blanks and a sign") << spline("  +2000000000 ", "4", "0") << 8 << 4 << 0;
    QTest::newRow("spline control points") << spline("8", "1999999999", "0") << 8 << 4 << 0;
    QTest::newRow("spline fit points") << spline("8", "4", "2000000000") << 8 << 4 << 0;
    // Four doubles a vertex: this one would overflow the array size.
    QTest::newRow("polyline vertices") << lwpolyline("1000000000") << 0 << 0 << 3;
}

void TestDxfReader::declaredCountBeyondFile()
{
    QFETCH(Pairs, entities);
    QFETCH(int, knots);
    QFETCH(int, controls);
    QFETCH(int, vertices);
    const QString path = DxfFixture::write(m_dir, QStringLiteral("counts.dxf"), DxfFixture::document(entities));
    DxfReader reader(path, true, 1, 1, 1);
    QVERIFY(reader.isOpened());
    const DxfBlock* model = reader.block(DxfReader::kDefaultBlock);
    // The lists must hold what the file really contains, not what it declares. An expected 0 means
    // that the row has no entity of that kind.
    QCOMPARE(model->m_listKnot.size(), knots);
    QCOMPARE(model->m_listControlPoint.size(), controls);
    QCOMPARE(model->m_listVertex.size(), vertices);
    QCOMPARE(model->m_listPolyline.size(), vertices ? 1 : 0);
    QCOMPARE(model->m_listSpline.size(), knots ? 1 : 0);
    // The user's file itself is never rewritten.
    QFile f(path);
    // Comparing with a freshly built document shows that any capping happened on a copy in memory.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), DxfFixture::document(entities));
}

void TestDxfReader::honestCountsUntouched_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Rows hold whole documents as bytes, since the function under test works on a buffer and
    // needs no file.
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
    // The buffer is passed by reference and may be edited in place, hence the copy. Both the false
    // result and the unchanged bytes are checked, so neither a silent edit nor a wrong report gets
    // through.
    QVERIFY(!DxfCounts::capDeclaredCounts(data));
    QCOMPARE(data, bytes);
}

// Supplies main() with an application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(TestDxfReader)
#include "tst_dxfreader.moc"
