#include <QtTest>

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <cmath>

#include "common/import_dxffixture.h"
#include "import/dxf/dxfblock.h"
#include "import/dxf/dxfreader.h"

#include <QTextCodec>

namespace {
constexpr double kHeight = 40.0;

// Both alignment points at (100, 200), as a writer gives them for text that
// is left and baseline justified.
DL_TextData text(const std::string& s, int hj = 0, int vj = 0, double angle = 0.0)
{
    return DL_TextData(100, 200, 0, 100, 200, 0, kHeight, 1, 0, hj, vj, s, DxfFixture::testFontFamily().toStdString(),
                       angle);
}

// First alignment point (group 10) at (3, 7), second (group 11) at (100, 200).
DL_TextData textOnSecond(const std::string& s, int hj, int vj)
{
    DL_TextData t = text(s, hj, vj);
    t.ipx = 3;
    t.ipy = 7;
    return t;
}

DL_MTextData mtext(const std::string& s, int attachment = 7, double angle = 0.0, double dirx = 1.0, double diry = 0.0)
{
    return DL_MTextData(100, 200, 0, dirx, diry, 0, kHeight, 500, attachment, 1, 1, 1.0, s,
                        DxfFixture::testFontFamily().toStdString(), angle);
}

QFont testFont()
{
    QFont f;
    f.setFamily(DxfFixture::testFontFamily());
    f.setPixelSize(int(kHeight));
    return f;
}

// DXF text height is the cap height: the font's glyphs are scaled by this.
double capScale() { return kHeight / QFontMetricsF(testFont()).capHeight(); }

QPainterPath textPath(const DL_TextData& t)
{
    DxfBlock block(DL_BlockData("b", 0, 0, 0, 0), false, 1, 1, 1);
    QList<QPainterPath> paths;
    block.generateDxfText({t}, paths);
    return paths.value(0);
}

QPainterPath mtextPath(const DL_MTextData& m)
{
    DxfBlock block(DL_BlockData("b", 0, 0, 0, 0), false, 1, 1, 1);
    QList<QPainterPath> paths;
    block.generateDxfMText({m}, paths);
    return paths.value(0);
}

bool samePath(const QPainterPath& a, const QPainterPath& b, double tolerance = 1e-6)
{
    if (a.elementCount() != b.elementCount())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        if (QLineF(a.elementAt(i), b.elementAt(i)).length() > tolerance)
            return false;
    }
    return true;
}
}

class TestDxfText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(!DxfFixture::testFontFamily().isEmpty()); }
    void textJustification_data();
    void textJustification();
    void textAlignmentPointsFromFile_data();
    void textAlignmentPointsFromFile();
    void textAlignedAndFit_data();
    void textAlignedAndFit();
    void textCentred_data();
    void textCentred();
    void capitalsAtTextHeight_data();
    void capitalsAtTextHeight();
    void textStandsUprightOnItsBaseline();
    void textRotation();
    void mtextCodes_data();
    void mtextCodes();
    void mtextParagraph_data();
    void mtextParagraph();
    void mtextAttachment_data();
    void mtextAttachment();
    void mtextTopLeftHangsFromInsertion();
    void mtextLinesAligned_data();
    void mtextLinesAligned();
    void mtextVerticalDirection();
    void mtextDirection_data();
    void mtextDirection();
    void mtextChunksKept();
    void mtextManyCodes();
    void emptyTextStillAppended();
    void textDecodedWithFileCodec_data();
    void textDecodedWithFileCodec();
};

void TestDxfText::textJustification_data()
{
    QTest::addColumn<int>("hj");
    QTest::addColumn<int>("vj");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");

    // Horizontally by the advance width at the text's size; vertically by
    // the text height, which the capitals fill, or by the font's descent
    // below the baseline (bottom).
    const double w = QFontMetricsF(testFont()).boundingRect(QStringLiteral("Mark")).width() * capScale();
    const double d = QFontMetricsF(testFont()).descent() * capScale();
    QTest::newRow("centre") << 1 << 0 << -w / 2 << 0.0;
    QTest::newRow("right") << 2 << 0 << -w << 0.0;
    QTest::newRow("top") << 0 << 3 << 0.0 << -kHeight;
    QTest::newRow("middle") << 0 << 2 << 0.0 << -kHeight / 2;
    QTest::newRow("bottom") << 0 << 1 << 0.0 << d;
    QTest::newRow("top right") << 2 << 3 << -w << -kHeight;
    QTest::newRow("middle centre") << 1 << 2 << -w / 2 << -kHeight / 2;
    QTest::newRow("bottom centre") << 1 << 1 << -w / 2 << d;
}

// Justified text stands on its second alignment point (group 11), wherever
// the first (group 10) is.
void TestDxfText::textJustification()
{
    QFETCH(int, hj);
    QFETCH(int, vj);
    QFETCH(double, dx);
    QFETCH(double, dy);
    const QPainterPath plain = textPath(text("Mark"));
    const QPainterPath moved = textPath(textOnSecond("Mark", hj, vj));
    QVERIFY(!plain.isEmpty());
    QVERIFY(samePath(plain.translated(dx, dy), moved));
    // Where both points coincide, the same.
    QVERIFY(samePath(plain.translated(dx, dy), textPath(text("Mark", hj, vj))));
}

// As read from a file: the second point is used only for justified text and
// only where the file gives one.
void TestDxfText::textAlignmentPointsFromFile_data()
{
    QTest::addColumn<QStringList>("groups"); // code=value pairs after the first point
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    const double w = QFontMetricsF(testFont()).boundingRect(QStringLiteral("Mark")).width() * capScale();
    QTest::newRow("left baseline, no second point") << QStringList{} << 0.0 << 0.0;
    QTest::newRow("left baseline ignores a second point")
        << QStringList{"11=300", "21=400", "31=0"} << 0.0 << 0.0;
    QTest::newRow("centred on the second point")
        << QStringList{"72=1", "11=300", "21=400", "31=0"} << 200 - w / 2 << 200.0;
    QTest::newRow("top right on the second point")
        << QStringList{"72=2", "73=3", "11=300", "21=400", "31=0"} << 200 - w << 200 - kHeight;
    QTest::newRow("centred, no second point") << QStringList{"72=1"} << -w / 2 << 0.0;
}

void TestDxfText::textAlignmentPointsFromFile()
{
    QFETCH(QStringList, groups);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QList<QPair<int, QString>> records{{0, "TEXT"}, {8, "0"}, {10, "100"}, {20, "200"}, {30, "0"}, {40, "40"},
                                       {1, "Mark"}, {7, DxfFixture::testFontFamily()}};
    for (const QString& g : groups)
        records.append({g.section('=', 0, 0).toInt(), g.section('=', 1)});
    QTemporaryDir dir;
    const QString path = DxfFixture::write(dir, QStringLiteral("aligned.dxf"), DxfFixture::document(records));
    DxfReader reader(path, true, 1, 1, 1);
    QList<QPainterPath> paths;
    DxfBlock* block = reader.block(DxfReader::kDefaultBlock);
    block->generateDxfText(block->m_listText, paths);
    QCOMPARE(paths.size(), 1);
    QVERIFY(samePath(textPath(text("Mark")).translated(dx, dy), paths.first(), 1e-6));
}

// Aligned (3) and fit (5) run the baseline from the first point to the
// second: aligned scales the text evenly, fit only along the baseline.
void TestDxfText::textAlignedAndFit_data()
{
    QTest::addColumn<int>("hj");
    QTest::addColumn<int>("vj");
    QTest::addColumn<double>("angle");  // of the baseline, degrees
    QTest::addColumn<double>("stretch"); // baseline length over the text's width
    QTest::newRow("aligned, three times as long") << 3 << 0 << 0.0 << 3.0;
    QTest::newRow("aligned, half as long, upwards") << 3 << 0 << 90.0 << 0.5;
    QTest::newRow("fit, twice as long") << 5 << 0 << 0.0 << 2.0;
    QTest::newRow("fit, slanted, vertical ignored") << 5 << 3 << 30.0 << 1.5;
}

void TestDxfText::textAlignedAndFit()
{
    QFETCH(int, hj);
    QFETCH(int, vj);
    QFETCH(double, angle);
    QFETCH(double, stretch);
    const double w = QFontMetricsF(testFont()).boundingRect(QStringLiteral("Mark")).width() * capScale();
    const double length = w * stretch;
    DL_TextData t = text("Mark", hj, vj);
    t.apx = 100 + length * std::cos(angle * M_PI / 180);
    t.apy = 200 + length * std::sin(angle * M_PI / 180);
    const QTransform expected = QTransform::fromTranslate(-100, -200)
                                * QTransform::fromScale(stretch, hj == 3 ? stretch : 1.0)
                                * QTransform().rotate(angle) * QTransform::fromTranslate(100, 200);
    QVERIFY(samePath(expected.map(textPath(text("Mark"))), textPath(t), 1e-6));
    // Both points in one place: drawn as it stands, from the first.
    QVERIFY(samePath(textPath(text("Mark")), textPath(text("Mark", hj, vj))));
}

// MIDDLE (horizontal 4) centres the glyphs on the insertion point.
void TestDxfText::textCentred_data()
{
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<int>("hj");
    QTest::addColumn<int>("vj");

    QTest::newRow("middle") << QByteArray("Mark") << 4 << 0;
    QTest::newRow("middle, descenders") << QByteArray("gypsy") << 4 << 0;
    QTest::newRow("middle ignores vertical") << QByteArray("Mark") << 4 << 3;
}

void TestDxfText::textCentred()
{
    QFETCH(QByteArray, shown);
    QFETCH(int, hj);
    QFETCH(int, vj);
    const QPointF centre = textPath(text(shown.toStdString(), hj, vj)).boundingRect().center();
    QVERIFY2(QLineF(centre, QPointF(100, 200)).length() <= 1e-9,
             qPrintable(QStringLiteral("(%1, %2)").arg(centre.x()).arg(centre.y())));
}

// The capitals of TEXT and MTEXT are as tall as the text height, also where
// the height is below a whole pixel size.
void TestDxfText::capitalsAtTextHeight_data()
{
    QTest::addColumn<bool>("multiline");
    QTest::addColumn<double>("height");

    for (double h : {40.0, 2293.7, 3.5, 0.5}) {
        QTest::newRow(qPrintable(QStringLiteral("TEXT %1").arg(h))) << false << h;
        QTest::newRow(qPrintable(QStringLiteral("MTEXT %1").arg(h))) << true << h;
    }
}

void TestDxfText::capitalsAtTextHeight()
{
    QFETCH(bool, multiline);
    QFETCH(double, height);
    DL_TextData t = text("HE");
    t.height = height;
    DL_MTextData m = mtext("HE");
    m.height = height;
    const QRectF box = (multiline ? mtextPath(m) : textPath(t)).boundingRect();
    QVERIFY2(std::fabs(box.height() - height) <= height * 0.01, qPrintable(QString::number(box.height())));
}

void TestDxfText::textStandsUprightOnItsBaseline()
{
    const QPainterPath p = textPath(text("Mark"));
    const QRectF box = p.boundingRect();
    // y up (QRectF's top is the smallest y): the capitals rise from the
    // baseline at y = 200 (round letters overshoot it a little, in
    // proportion to their size).
    QVERIFY(std::fabs(box.top() - 200) < 0.5 * capScale());
    QVERIFY(box.bottom() > 200 + kHeight * 0.5);
    QVERIFY(std::fabs(box.left() - 100) < kHeight * 0.2);
}

void TestDxfText::textRotation()
{
    // dxflib delivers the TEXT angle in radians.
    const QPainterPath plain = textPath(text("Mark"));
    const QPainterPath turned = textPath(text("Mark", 0, 0, M_PI / 4));
    const QTransform about = QTransform::fromTranslate(-100, -200) * QTransform().rotate(45)
                             * QTransform::fromTranslate(100, 200);
    QVERIFY(samePath(about.map(plain), turned, 1e-3));
    QVERIFY(!samePath(plain, turned, 1e-3));
}

void TestDxfText::mtextCodes_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("font code in braces") << QByteArray("{\\fArial|b1|i0;Word}") << QByteArray("Word");
    QTest::newRow("inner group braces") << QByteArray("a{\\C1;b}c") << QByteArray("abc");
    QTest::newRow("height and width codes") << QByteArray("\\H2.5x;\\W0.8;big") << QByteArray("big");
    QTest::newRow("alignment keeps its value") << QByteArray("\\A1;Hi") << QByteArray("1;Hi");
    QTest::newRow("underline on") << QByteArray("\\Lunder") << QByteArray("under");
    QTest::newRow("percent and tilde stay") << QByteArray("\\%a\\~b") << QByteArray("\\%a\\~b");
    QTest::newRow("code without semicolon") << QByteArray("ok \\fArial ok") << QByteArray();
}

void TestDxfText::mtextCodes()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, shown);
    const QPainterPath got = mtextPath(mtext(raw.toStdString()));
    const QPainterPath expected = mtextPath(mtext(shown.toStdString()));
    QVERIFY(samePath(got, expected));
    QCOMPARE(got.isEmpty(), shown.isEmpty());
}

// Lines step down by 5/3 of the text height times the line spacing factor.
void TestDxfText::mtextParagraph_data()
{
    QTest::addColumn<double>("factor");
    QTest::newRow("single spacing") << 1.0;
    QTest::newRow("one and a half") << 1.5;
    QTest::newRow("no factor reads as single") << 0.0;
}

void TestDxfText::mtextParagraph()
{
    QFETCH(double, factor);
    DL_MTextData m = mtext("one\\Ptwo");
    m.lineSpacingFactor = factor;
    const QPainterPath both = mtextPath(m);
    const double pitch = kHeight * 5.0 / 3.0 * (factor > 0 ? factor : 1.0);
    // Bottom left: the last line on the insertion point, the first above it.
    QPainterPath expected = mtextPath(mtext("one")).translated(0, pitch);
    expected.addPath(mtextPath(mtext("two")));
    QVERIFY(samePath(both, expected, 1e-6));
}

void TestDxfText::mtextAttachment_data()
{
    QTest::addColumn<int>("attachment");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");

    const double w = QFontMetricsF(testFont()).boundingRect(QStringLiteral("Place")).width() * capScale();
    // From bottom left (the baseline on the insertion point), y up: the top
    // row hangs the capitals below the point, the middle row half as far.
    QTest::newRow("1 top left") << 1 << 0.0 << -kHeight;
    QTest::newRow("2 top centre") << 2 << -w / 2 << -kHeight;
    QTest::newRow("3 top right") << 3 << -w << -kHeight;
    QTest::newRow("5 middle centre") << 5 << -w / 2 << -kHeight / 2;
    QTest::newRow("6 middle right") << 6 << -w << -kHeight / 2;
    QTest::newRow("9 bottom right") << 9 << -w << 0.0;
    QTest::newRow("unknown") << 42 << 0.0 << 0.0;
}

void TestDxfText::mtextAttachment()
{
    QFETCH(int, attachment);
    QFETCH(double, dx);
    QFETCH(double, dy);
    const QPainterPath base = mtextPath(mtext("Place", 7));
    const QPainterPath placed = mtextPath(mtext("Place", attachment));
    QVERIFY(samePath(base.translated(dx, dy), placed, 1e-6));
}

// Top left: the capitals' top on the insertion point, the baseline one text
// height below it (not a line height and a descent, as a drawing's title
// block shows when it is off).
void TestDxfText::mtextTopLeftHangsFromInsertion()
{
    const QRectF box = mtextPath(mtext("HE", 1)).boundingRect();
    QVERIFY2(std::fabs(box.bottom() - 200) <= kHeight * 0.01, qPrintable(QString::number(box.bottom())));
    QVERIFY2(std::fabs(box.top() - (200 - kHeight)) <= kHeight * 0.01, qPrintable(QString::number(box.top())));
    QVERIFY(std::fabs(box.left() - 100) < kHeight * 0.2);
}

// Every line is aligned on the insertion point by itself; the block hangs
// from it by the attachment's row.
void TestDxfText::mtextLinesAligned_data()
{
    QTest::addColumn<int>("attachment");
    QTest::addColumn<double>("firstUp"); // first line above its single-line place
    QTest::addColumn<double>("lastUp");
    const double pitch = kHeight * 5.0 / 3.0;
    QTest::newRow("2 top centre") << 2 << 0.0 << -pitch;
    QTest::newRow("3 top right") << 3 << 0.0 << -pitch;
    QTest::newRow("6 middle right") << 6 << pitch / 2 << -pitch / 2;
    QTest::newRow("9 bottom right") << 9 << pitch << 0.0;
}

void TestDxfText::mtextLinesAligned()
{
    QFETCH(int, attachment);
    QFETCH(double, firstUp);
    QFETCH(double, lastUp);
    QPainterPath expected = mtextPath(mtext("one", attachment)).translated(0, firstUp);
    expected.addPath(mtextPath(mtext("three", attachment)).translated(0, lastUp));
    QVERIFY(samePath(mtextPath(mtext("one\\Pthree", attachment)), expected, 1e-6));
}

void TestDxfText::mtextVerticalDirection()
{
    const QPainterPath byAngle = mtextPath(mtext("Up", 7, 90.0));
    const QPainterPath byDirection = mtextPath(mtext("Up", 7, 0.0, 0.0, 1.0));
    QVERIFY(samePath(byAngle, byDirection));
    // Turned counter-clockwise: the text runs up from the insertion point.
    const QRectF box = byDirection.boundingRect();
    QVERIFY(box.height() > box.width());
    QVERIFY(box.bottom() > 200);
}

// The x-axis direction (group 11) turns the text where the file gives no
// rotation (dxflib then hands its angle in radians); the rotation is degrees.
void TestDxfText::mtextDirection_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<double>("degrees");
    QTest::newRow("rotation 30") << QStringList{"50=30"} << 30.0;
    QTest::newRow("direction (1, 1)") << QStringList{"11=1", "21=1", "31=0"} << 45.0;
    QTest::newRow("direction (-1, 0)") << QStringList{"11=-1", "21=0", "31=0"} << 180.0;
    QTest::newRow("direction (1, 0)") << QStringList{"11=1", "21=0", "31=0"} << 0.0;
}

void TestDxfText::mtextDirection()
{
    QFETCH(QStringList, groups);
    QFETCH(double, degrees);
    QList<QPair<int, QString>> records{{0, "MTEXT"}, {8, "0"}, {10, "100"}, {20, "200"}, {30, "0"}, {40, "40"},
                                       {71, "7"}, {1, "Turn"}, {7, DxfFixture::testFontFamily()}};
    for (const QString& g : groups)
        records.append({g.section('=', 0, 0).toInt(), g.section('=', 1)});
    QTemporaryDir dir;
    const QString path = DxfFixture::write(dir, QStringLiteral("turned.dxf"), DxfFixture::document(records));
    DxfReader reader(path, true, 1, 1, 1);
    QList<QPainterPath> paths;
    DxfBlock* block = reader.block(DxfReader::kDefaultBlock);
    block->generateDxfMText(block->m_listMText, paths);
    QCOMPARE(paths.size(), 1);
    const QTransform about = QTransform::fromTranslate(-100, -200) * QTransform().rotate(degrees)
                             * QTransform::fromTranslate(100, 200);
    QVERIFY(samePath(about.map(mtextPath(mtext("Turn", 7))), paths.first(), 1e-3));
}

void TestDxfText::mtextChunksKept()
{
    DxfBlock block(DL_BlockData("b", 0, 0, 0, 0), false, 1, 1, 1);
    block.addMTextChunk("Long ");
    block.addMTextChunk("text ");
    block.addMText(mtext("end"));
    block.addMText(mtext("next"));
    QCOMPARE(block.m_listMText.at(0).text, std::string("Long text end"));
    QCOMPARE(block.m_listMText.at(1).text, std::string("next"));
}

// A long text made almost only of codes (kept chunks make such texts
// possible) reads in one pass; it must not take quadratic time.
void TestDxfText::mtextManyCodes()
{
    std::string raw;
    for (int i = 0; i < 200000; ++i)
        raw += "\\H1.5x;{\\C2;}";
    raw += "x";
    QVERIFY(samePath(mtextPath(mtext(raw)), mtextPath(mtext("x"))));
}

void TestDxfText::emptyTextStillAppended()
{
    DxfBlock block(DL_BlockData("b", 0, 0, 0, 0), false, 1, 1, 1);
    QList<QPainterPath> paths;
    block.generateDxfText({text("")}, paths);
    block.generateDxfMText({mtext("")}, paths);
    QCOMPARE(paths.size(), 2);
    QVERIFY(paths.at(0).isEmpty());
    QVERIFY(paths.at(1).isEmpty());
}

void TestDxfText::textDecodedWithFileCodec_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9");
    QTest::newRow("locale (Latin-1) after an invalid UTF-8 byte") << QByteArray("caf\xE9");
}

void TestDxfText::textDecodedWithFileCodec()
{
    QFETCH(QByteArray, bytes);
    QTextCodec* previous = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    QTemporaryDir dir;
    const QByteArray family = DxfFixture::testFontFamily().toUtf8();
    const QString path = DxfFixture::write(
        dir, QStringLiteral("codec.dxf"),
        DxfFixture::document({{0, "TEXT"}, {8, "0"}, {10, "100"}, {20, "200"}, {30, "0"}, {40, "40"},
                              {1, QString::fromLatin1(bytes)}, {7, QString::fromUtf8(family)}})
            .replace(QString::fromLatin1(bytes).toUtf8(), bytes));
    DxfReader reader(path, true, 1, 1, 1);
    QList<QPainterPath> paths;
    reader.block(DxfReader::kDefaultBlock)->generateDxfText(reader.block(DxfReader::kDefaultBlock)->m_listText, paths);
    QTextCodec::setCodecForLocale(previous);
    QCOMPARE(paths.size(), 1);
    QVERIFY(samePath(paths.first(), textPath(text("caf\xC3\xA9"))));
}

QTEST_MAIN(TestDxfText)
#include "tst_dxftext.moc"
