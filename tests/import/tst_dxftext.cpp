/*
 * Checks how DXF TEXT and MTEXT records become painter paths, without comparing against stored
 * outlines. Small helpers build a dxflib record at (100, 200), run it through a fresh DxfBlock and
 * hand back the resulting path. Most tests then compare two such paths, one of them moved or
 * turned by an offset worked out from Qt's font metrics, so the expectations follow whatever test
 * font is installed. The last test goes through DxfReader and a written file instead, because
 * there the decoding of the bytes matters.
 */
#include <QtTest>

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <cmath>

#include "common/import_dxffixture.h"
#include "import/dxfblock.h"
#include "import/dxfreader.h"

#include <QTextCodec>

namespace {
// A whole number, so the cast to a pixel size in testFont() loses nothing.
constexpr double kHeight = 40.0;

// Inserts at (100, 200) and leaves the second point at the origin, so a justified text placed by
// that second point would miss the expected positions. The style argument carries the font family,
// and the angle is in radians.
DL_TextData text(const std::string& s, int hj = 0, int vj = 0, double angle = 0.0)
{
    return DL_TextData(100, 200, 0, 0, 0, 0, kHeight, 1, 0, hj, vj, s, DxfFixture::testFontFamily().toStdString(),
                       angle);
}

// Attachment 7 is the unshifted base of the attachment tests. Unlike text(), the angle is in
// degrees: 90.0 has to match the direction (0, 1).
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
    // value(0) gives an empty path when nothing was appended, so callers that need a real outline
    // check isEmpty() themselves.
    return paths.value(0);
}

QPainterPath mtextPath(const DL_MTextData& m)
{
    DxfBlock block(DL_BlockData("b", 0, 0, 0, 0), false, 1, 1, 1);
    QList<QPainterPath> paths;
    block.generateDxfMText({m}, paths);
    return paths.value(0);
}

// Compares point positions in order, with the tolerance as a distance in drawing units. Element
// types are not compared, and two empty paths count as the same.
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
    // A failure here stops QtTest from running the other tests, which all depend on a known font
    // family.
    void initTestCase() { QVERIFY(!DxfFixture::testFontFamily().isEmpty()); }
    void textJustification_data();
    void textJustification();
    void textCentred_data();
    void textCentred();
    void capitalsAtTextHeight_data();
    void capitalsAtTextHeight();
    void textStandsUprightOnItsBaseline();
    void textRotation();
    void mtextCodes_data();
    void mtextCodes();
    void mtextParagraph();
    void mtextAttachment_data();
    void mtextAttachment();
    void mtextVerticalDirection();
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
    // the text height, which the capitals fill.
    const double w = QFontMetricsF(testFont()).boundingRect(QStringLiteral("Mark")).width() * capScale();
    QTest::newRow("centre") << 1 << 0 << -w / 2 << 0.0;
    QTest::newRow("right") << 2 << 0 << -w << 0.0;
    QTest::newRow("top") << 0 << 3 << 0.0 << -kHeight;
    QTest::newRow("middle") << 0 << 2 << 0.0 << -kHeight / 2;
    // Vertical 3 alone would move the text down by 40; with horizontal 3 or 5 it must not move at
    // all.
    QTest::newRow("aligned ignores vertical") << 3 << 3 << 0.0 << 0.0;
    QTest::newRow("fit ignores vertical") << 5 << 3 << 0.0 << 0.0;
}

void TestDxfText::textJustification()
{
    QFETCH(int, hj);
    QFETCH(int, vj);
    QFETCH(double, dx);
    QFETCH(double, dy);
    const QPainterPath plain = textPath(text("Mark"));
    const QPainterPath moved = textPath(text("Mark", hj, vj));
    // Without this check, two empty paths would pass the comparison below.
    QVERIFY(!plain.isEmpty());
    QVERIFY(samePath(plain.translated(dx, dy), moved));
}

// MIDDLE (horizontal 4) centres the glyphs on the insertion point.
void TestDxfText::textCentred_data()
{
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<int>("hj");
    QTest::addColumn<int>("vj");

    QTest::newRow("middle") << QByteArray("Mark") << 4 << 0;
    // Descenders move the middle of the glyph box down, so centring by half the capital height
    // would fail this row.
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

    // The fractional heights catch rounding to whole pixels: 3.5 cut to 3 would be 14 percent
    // short, and 0.5 would become a size of zero.
    for (double h : {40.0, 2293.7, 3.5, 0.5}) {
        QTest::newRow(qPrintable(QStringLiteral("TEXT %1").arg(h))) << false << h;
        QTest::newRow(qPrintable(QStringLiteral("MTEXT %1").arg(h))) << true << h;
    }
}

void TestDxfText::capitalsAtTextHeight()
{
    QFETCH(bool, multiline);
    QFETCH(double, height);
    // H and E have flat tops and feet, so the height of the path's box is the capital height
    // without any overshoot.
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
    // The bottom of the box is its largest y, so text drawn upside down would stay near or below
    // 200 and fail.
    QVERIFY(box.bottom() > 200 + kHeight * 0.5);
    QVERIFY(std::fabs(box.left() - 100) < kHeight * 0.2);
}

void TestDxfText::textRotation()
{
    // dxflib delivers the TEXT angle in radians.
    const QPainterPath plain = textPath(text("Mark"));
    const QPainterPath turned = textPath(text("Mark", 0, 0, M_PI / 4));
    // Qt applies the left factor first: move the insertion point to the origin, turn by 45
    // degrees, move back. In a y-up frame the positive angle turns counter-clockwise.
    const QTransform about = QTransform::fromTranslate(-100, -200) * QTransform().rotate(45)
                             * QTransform::fromTranslate(100, 200);
    QVERIFY(samePath(about.map(plain), turned, 1e-3));
    // Makes sure the angle had an effect at all.
    QVERIFY(!samePath(plain, turned, 1e-3));
}

void TestDxfText::mtextCodes_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("font code in braces") << QByteArray("{\\fArial|b1|i0;Word}") << QByteArray("Word");
    QTest::newRow("inner group braces") << QByteArray("a{\\C1;b}c") << QByteArray("abc");
    QTest::newRow("height and width codes") << QByteArray("\\H2.5x;\\W0.8;big") << QByteArray("big");
    // Only the code letter goes here; its value and the semicolon are shown as text.
    QTest::newRow("alignment keeps its value") << QByteArray("\\A1;Hi") << QByteArray("1;Hi");
    QTest::newRow("underline on") << QByteArray("\\Lunder") << QByteArray("under");
    QTest::newRow("percent and tilde stay") << QByteArray("\\%a\\~b") << QByteArray("\\%a\\~b");
    // When the semicolon never comes, nothing of the text is shown, not even the words before the
    // code.
    QTest::newRow("code without semicolon") << QByteArray("ok \\fArial ok") << QByteArray();
}

void TestDxfText::mtextCodes()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, shown);
    const QPainterPath got = mtextPath(mtext(raw.toStdString()));
    const QPainterPath expected = mtextPath(mtext(shown.toStdString()));
    QVERIFY(samePath(got, expected));
    // The comparison above also accepts two empty paths, so emptiness is checked against the row's
    // own expectation.
    QCOMPARE(got.isEmpty(), shown.isEmpty());
}

void TestDxfText::mtextParagraph()
{
    const QPainterPath both = mtextPath(mtext("one\\Ptwo"));
    const QPainterPath one = mtextPath(mtext("one"));
    const QPainterPath two = mtextPath(mtext("two"));
    const double L = QFontMetricsF(testFont()).height() * capScale();
    // y up: the second line one line height below the first.
    QPainterPath expected = one;
    // Element order counts in samePath(), so the first line's outlines must come before the
    // second's. The first line stays where it would be alone.
    expected.addPath(two.translated(0, -L));
    QVERIFY(samePath(both, expected, 1e-6));
}

void TestDxfText::mtextAttachment_data()
{
    QTest::addColumn<int>("attachment");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");

    const QFontMetrics fm(testFont());
    // Whole-number metrics on purpose: the halves below are cut as integers, so a width of 101
    // shifts by 50, and half a pixel more would exceed the tolerance.
    const int W = fm.boundingRect(QRect(0, 0, 0, 0), Qt::TextWordWrap, QStringLiteral("Place")).width();
    const int D = fm.descent();
    // The anchor moves by (dx, dy) in the drawing's y-up frame: the vertical
    // extent subtracted from y turns into a shift downwards.
    QTest::newRow("1 top left") << 1 << 0 << D;
    QTest::newRow("3 top right") << 3 << -W << D;
    QTest::newRow("5 middle centre") << 5 << -(W / 2) << D / 2;
    QTest::newRow("9 bottom right") << 9 << -W << 0;
    // An attachment outside the known values is placed like 7.
    QTest::newRow("unknown") << 42 << 0 << 0;
}

void TestDxfText::mtextAttachment()
{
    QFETCH(int, attachment);
    QFETCH(int, dx);
    QFETCH(int, dy);
    const QPainterPath base = mtextPath(mtext("Place", 7));
    const QPainterPath placed = mtextPath(mtext("Place", attachment));
    // Laid out in the font's size, then scaled to the text height.
    QVERIFY(samePath(base.translated(dx * capScale(), -dy * capScale()), placed));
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

// Chunks pile up in the block until the next addMText(), which puts them before its own text and
// uses them up. The second text must therefore arrive without them.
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
    // Thirteen characters a round make 2.6 million in all, and the single x at the end is the only
    // one shown.
    for (int i = 0; i < 200000; ++i)
        raw += "\\H1.5x;{\\C2;}";
    raw += "x";
    QVERIFY(samePath(mtextPath(mtext(raw)), mtextPath(mtext("x"))));
}

// Looks at the list itself, since textPath() would return an empty path whether or not one was
// appended.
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
    // 0xE9 is é in Latin-1, but in UTF-8 it opens a sequence that never completes here. Both rows
    // must end up as the same word.
    QTest::newRow("locale (Latin-1) after an invalid UTF-8 byte") << QByteArray("caf\xE9");
}

void TestDxfText::textDecodedWithFileCodec()
{
    QFETCH(QByteArray, bytes);
    QTextCodec* previous = QTextCodec::codecForLocale();
    // The locale codec is shared by the whole process; fixing it makes the fallback independent of
    // the machine.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    QTemporaryDir dir;
    const QByteArray family = DxfFixture::testFontFamily().toUtf8();
    // The bytes enter the document as Latin-1 characters, and their UTF-8 form is then replaced by
    // the raw bytes. For 0xE9 the file would hold C3 A9, which becomes E9 again.
    const QString path = DxfFixture::write(
        dir, QStringLiteral("codec.dxf"),
        DxfFixture::document({{0, "TEXT"}, {8, "0"}, {10, "100"}, {20, "200"}, {30, "0"}, {40, "40"},
                              {1, QString::fromLatin1(bytes)}, {7, QString::fromUtf8(family)}})
            .replace(QString::fromLatin1(bytes).toUtf8(), bytes));
    DxfReader reader(path, true, 1, 1, 1);
    QList<QPainterPath> paths;
    reader.block(DxfReader::kDefaultBlock)->generateDxfText(reader.block(DxfReader::kDefaultBlock)->m_listText, paths);
    // Restored before the checks, because a failing check returns from the function at once.
    QTextCodec::setCodecForLocale(previous);
    QCOMPARE(paths.size(), 1);
    QVERIFY(samePath(paths.first(), textPath(text("caf\xC3\xA9"))));
}

// Supplies the application object that Qt's font classes need.
QTEST_MAIN(TestDxfText)
#include "tst_dxftext.moc"
