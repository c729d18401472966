/*
 * Checks how a text object turns its properties into glyph outlines, marking data and pixels. Most
 * tests set a property map on an object placed on the field and look at its list of paths, which
 * holds one path per visible character for straight text and one per line for text on an arc. Many
 * compare two objects that differ in a single setting, which avoids fixed coordinates that would
 * depend on the font. The test font and the field must be set up before the first object is laid
 * out.
 */
#include <QtTest>
#include <QPainter>

#include "common/objects_kindfield.h"
#include "common/objects_testfont.h"
#include "objects/cobjtext.h"
#include "objects/textlayout.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

namespace {

// Field units per millimetre: 65535 units across the 100 mm field that initTestCase sets up.
constexpr double kVirPerMm = 655.35;

QVariantMap textMap(const QString& family, const QString& text, float heightMm = 5)
{
    return {{KindKey::TextFontName, family}, {KindKey::TextFontHeight, heightMm}, {KindKey::Text, text}};
}

} // namespace

class TestCObjText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void glyphPaths_data();
    void glyphPaths();
    void spaceTakesTheWidthOfTwo_data();
    void spaceTakesTheWidthOfTwo();
    void emptyLineTakesASpaceHeight();
    void alignment_data();
    void alignment();
    void keyConversions();
    void arcStartAngle_data();
    void arcStartAngle();
    void arcLinesAndFallback_data();
    void arcLinesAndFallback();
    void scaleKeepsHeightAndIsReapplied();
    void mirrorRequestIsCarriedOut();
    void copyEqualsSource();
    void ruleItems();
    void markingOrder_data();
    void markingOrder();
    void cachedGlyphEqualsAddText_data();
    void cachedGlyphEqualsAddText();
    void paintedAsGlyphByGlyph_data();
    void paintedAsGlyphByGlyph();

private:
    // Family name under which the test font was registered, used by the tests to build their fonts
    // and property maps.
    QString m_family;
};

void TestCObjText::initTestCase()
{
    m_family = registerTestFont();
    QVERIFY(!m_family.isEmpty());
    initField(100);
}

void TestCObjText::glyphPaths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("paths");

    // The list must exist even when there is nothing to mark, so empty text gives an empty list
    // and not a null pointer.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("two words") << "ab cd" << 4;
    // Line breaks and spaces add no path. This row therefore counts A, B and C only.
    QTest::newRow("three lines, middle empty") << "AB\n\nC" << 3;
    QTest::newRow("only spaces") << "   " << 0;
    QTest::newRow("Chinese") << QString::fromUtf8("激光") << 2;
}

void TestCObjText::glyphPaths()
{
    QFETCH(QString, text);
    QFETCH(int, paths);

    CObjText obj;
    putOnField(&obj);
    QVariantMap map = textMap(m_family, text);
    obj.setProperty(map, true);
    QCOMPARE(obj.m_listPath.size(), paths);
    const QVariantMap data = obj.getAllData();
    const auto* list = static_cast<const QList<QPainterPath>*>(data.value(DataKey::DataAll).value<void*>());
    QVERIFY(list);
    QCOMPARE(list->isEmpty(), paths == 0);
}

void TestCObjText::spaceTakesTheWidthOfTwo_data()
{
    QTest::addColumn<float>("letterSpacing");
    QTest::newRow("no spacing") << 0.0f;
    QTest::newRow("1.5 mm spacing") << 1.5f;
}

// A space makes no glyph but moves on by the advance of "2" plus the
// letter spacing, exactly as the digit would.
void TestCObjText::spaceTakesTheWidthOfTwo()
{
    QFETCH(float, letterSpacing);

    CObjText spaced, digit;
    for (CObjText* obj : {&spaced, &digit})
        putOnField(obj);
    QVariantMap a = textMap(m_family, "ab cd");
    QVariantMap b = textMap(m_family, "ab2cd");
    a.insert(KindKey::TextLetterSpacing, letterSpacing);
    b.insert(KindKey::TextLetterSpacing, letterSpacing);
    spaced.setProperty(a, true);
    digit.setProperty(b, true);
    QCOMPARE(spaced.m_listPath.size(), 4);
    QCOMPARE(digit.m_listPath.size(), 5);
    // The digit adds a path of its own, so "c" is third in one list and fourth in the other. Equal
    // paths mean that both gaps have the same width.
    QCOMPARE(spaced.m_listPath.at(2), digit.m_listPath.at(3));
    QCOMPARE(spaced.m_listPath.at(3), digit.m_listPath.at(4));
    if (letterSpacing > 0) {
        // The spacing really is applied: "b" moves by 1.5 mm against "a".
        CObjText tight;
        putOnField(&tight);
        QVariantMap c = textMap(m_family, "ab cd");
        tight.setProperty(c, true);
        const double shift = spaced.m_listPath.at(1).boundingRect().left() - tight.m_listPath.at(1).boundingRect().left();
        // 1.5 mm is about 983 units. The 2 units allowed are roughly 0.003 mm, enough for rounding
        // but not for a missing spacing.
        QVERIFY2(qAbs(shift - letterSpacing * kVirPerMm) <= 2, qPrintable(QString::number(shift)));
    }
}

void TestCObjText::emptyLineTakesASpaceHeight()
{
    CObjText empty, space;
    for (CObjText* obj : {&empty, &space})
        putOnField(obj);
    QVariantMap a = textMap(m_family, "AB\n\nAB");
    QVariantMap b = textMap(m_family, "AB\n \nAB");
    // Both spacings go in together, because a line spacing that arrives without a letter spacing
    // is ignored, as keyConversions shows.
    a.insert(KindKey::TextLetterSpacing, 0.0f);
    a.insert(KindKey::TextLineSpacing, 2.0f);
    b.insert(KindKey::TextLetterSpacing, 0.0f);
    b.insert(KindKey::TextLineSpacing, 2.0f);
    empty.setProperty(a, true);
    space.setProperty(b, true);
    QCOMPARE(empty.m_listPath, space.m_listPath);
    // Third line two line pitches below the first.
    const double dy = empty.m_listPath.at(2).boundingRect().top() - empty.m_listPath.at(0).boundingRect().top();
    // Two pitches of 5 mm height plus 2 mm spacing are 14 mm, or about 9175 units. The factor 0.8
    // lowers the limit to about 7340, since the font's real line height need not equal the nominal
    // one. Paths 0 and 2 are both the letter A, so their tops can be compared directly.
    QVERIFY(dy > 2 * (5 + 2) * kVirPerMm * 0.8);
    QCOMPARE(empty.m_listPath.at(2).boundingRect().left(), empty.m_listPath.at(0).boundingRect().left());
}

void TestCObjText::alignment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("lastLineSign"); // sign of the last line's shift against left alignment

    // The first line is the reference for the others, so a single line has nothing to move
    // against, whatever the alignment.
    QTest::newRow("one line, centre") << "Hello" << 1 << 0;
    QTest::newRow("one line, right") << "Hello" << 2 << 0;
    // Right alignment brings the line ends together: a shorter second line moves right (1), a
    // longer one moves left (-1). Centring moves it in the same direction by half as much.
    QTest::newRow("right, shorter second line") << "Hello world\nHi" << 2 << 1;
    QTest::newRow("right, longer second line") << "Hi\nHello world" << 2 << -1;
    QTest::newRow("centre, shorter second line") << "Hello world\nHi" << 1 << 1;
}

void TestCObjText::alignment()
{
    QFETCH(QString, text);
    QFETCH(int, align);
    QFETCH(int, lastLineSign);

    CObjText left, aligned;
    for (CObjText* obj : {&left, &aligned})
        putOnField(obj);
    QVariantMap a = textMap(m_family, text);
    left.setProperty(a, true);
    a.insert(KindKey::TextAlign, align);
    aligned.setProperty(a, true);
    QCOMPARE(aligned.m_listPath.first(), left.m_listPath.first()); // the first line never moves
    // The last path is the same letter in both objects, so the difference of its left edges is the
    // shift of the whole last line.
    const double shift = aligned.m_listPath.last().boundingRect().left() - left.m_listPath.last().boundingRect().left();
    if (lastLineSign == 0)
        QCOMPARE(shift, 0.0);
    else
        QVERIFY2(shift * lastLineSign > 100, qPrintable(QString::number(shift)));
}

void TestCObjText::keyConversions()
{
    CObjText obj;
    putOnField(&obj);
    QVariantMap first{{KindKey::TextLetterSpacing, 1.0f}, {KindKey::TextLineSpacing, 2.0f},
                      {KindKey::TextArcRadius, 20.7}};
    obj.setProperty(first, false);
    // The radius is cut to a whole number, not rounded: 20.7 becomes 20, where rounding would give
    // 21.
    QCOMPARE(obj.getProperty().value(KindKey::TextArcRadius).toInt(), 20);
    QCOMPARE(obj.getProperty().value(KindKey::TextLineSpacing).toFloat(), 2.0f);

    // Letter spacing alone resets the line spacing; line spacing alone is ignored.
    QVariantMap letterOnly{{KindKey::TextLetterSpacing, 1.5f}};
    obj.setProperty(letterOnly, false);
    QCOMPARE(obj.getProperty().value(KindKey::TextLineSpacing).toFloat(), 0.0f);
    QVariantMap lineOnly{{KindKey::TextLineSpacing, 3.0f}};
    obj.setProperty(lineOnly, false);
    QCOMPARE(obj.getProperty().value(KindKey::TextLineSpacing).toFloat(), 0.0f);

    // The name ends at the first null character, so what follows it in the string must not reach
    // the font name.
    QVariantMap name{{KindKey::TextFontName, QString("Liberation Sans") + QChar(0) + "junk"}};
    obj.setProperty(name, false);
    QCOMPARE(obj.getProperty().value(KindKey::TextFontName).toString(), QString("Liberation Sans"));
    // The 17 text keys beside the 27 common ones.
    QCOMPARE(obj.getProperty().size(), 17 + 27);
}

void TestCObjText::arcStartAngle_data()
{
    QTest::addColumn<QVariantMap>("arc");
    QTest::addColumn<double>("startAngle");

    QTest::newRow("defaults") << QVariantMap{} << 150.0;
    // With centring on, the start angle is 90 plus half the sweep, which puts the text evenly
    // around the 90 degree direction: 90 + 200 / 2 = 190. The given start angle counts only when
    // centring is off.
    QTest::newRow("sweep 200") << QVariantMap{{KindKey::TextArcSweepAngle, 200.0}} << 190.0;
    QTest::newRow("centre off keeps the given angle")
        << QVariantMap{{KindKey::TextArcCenter, false}, {KindKey::TextArcStartAngle, 100.0}} << 100.0;
}

void TestCObjText::arcStartAngle()
{
    QFETCH(QVariantMap, arc);
    QFETCH(double, startAngle);

    CObjText obj;
    putOnField(&obj);
    QVariantMap map = textMap(m_family, "ARC TEXT");
    map.insert(KindKey::TextArcEnable, true);
    for (auto it = arc.cbegin(); it != arc.cend(); ++it)
        map.insert(it.key(), it.value());
    obj.setProperty(map, true);
    // "ARC TEXT" has seven visible letters, yet they all end up in one path, unlike straight text.
    QCOMPARE(obj.m_listPath.size(), 1); // one path per arc line
    QCOMPARE(obj.getProperty().value(KindKey::TextArcStartAngle).toDouble(), startAngle);
}

void TestCObjText::arcLinesAndFallback_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("paths");

    QTest::newRow("two lines on arcs") << "TOP\nLINE" << 20 << 2;
    QTest::newRow("empty lines skipped") << "A\n\nB" << 20 << 2;
    QTest::newRow("only line breaks: straight, nothing") << "\n" << 20 << 0;
    // A radius of 0 leaves no arc to follow. The three paths show the fallback, since an arc would
    // give a single one.
    QTest::newRow("radius 0: laid out straight") << "ABC" << 0 << 3;
}

void TestCObjText::arcLinesAndFallback()
{
    QFETCH(QString, text);
    QFETCH(int, radius);
    QFETCH(int, paths);

    CObjText obj;
    putOnField(&obj);
    QVariantMap map = textMap(m_family, text);
    map.insert(KindKey::TextArcEnable, true);
    map.insert(KindKey::TextArcRadius, radius);
    obj.setProperty(map, true);
    QCOMPARE(obj.m_listPath.size(), paths);
    // Also keeps first() away from an empty list, as in the row with nothing but line breaks.
    if (radius > 0 && paths > 0) {
        // The block of arc lines is centred on the field's centre line.
        const QRectF first = obj.m_listPath.first().boundingRect();
        // 32767.5 is half of 65535, the middle of the field in x.
        QVERIFY(qAbs(first.center().x() - 32767.5) < 1.0);
        for (const QPainterPath& p : obj.m_listPath)
            QVERIFY(p.boundingRect().width() < 2 * radius * kVirPerMm + 5 * kVirPerMm);
    }
}

void TestCObjText::scaleKeepsHeightAndIsReapplied()
{
    CObjText scaled, fresh;
    for (CObjText* obj : {&scaled, &fresh})
        putOnField(obj);
    QVariantMap map = textMap(m_family, "H");
    scaled.setProperty(map, true);
    fresh.setProperty(map, true);
    scaled.Scale(2, 2, 0, 0, true);
    // The scale is kept apart from the font height, so the property still reads 5 mm although the
    // letter is drawn twice as high.
    QCOMPARE(scaled.getProperty().value(KindKey::TextFontHeight).toFloat(), 5.0f);
    scaled.setText("HH", true);
    fresh.setText("HH", true);
    // Both objects now show the same new text, so the ratio of the first letters' heights is
    // exactly the scale that survived the new layout.
    const double k = scaled.m_listPath.first().boundingRect().height() / fresh.m_listPath.first().boundingRect().height();
    QVERIFY2(qAbs(k - 2.0) < 1e-3, qPrintable(QString::number(k)));
}

void TestCObjText::mirrorRequestIsCarriedOut()
{
    CObjText obj;
    putOnField(&obj);
    QVariantMap map = textMap(m_family, "AB");
    obj.setProperty(map, true);
    QVERIFY(obj.m_listPath.at(0).boundingRect().left() < obj.m_listPath.at(1).boundingRect().left());
    QVariantMap mirror{{ObjKey::ObjectMirrorX, true}};
    obj.setProperty(mirror, true);
    QVERIFY(obj.m_listPath.at(0).boundingRect().left() > obj.m_listPath.at(1).boundingRect().left());
    // The mirror key is a request that is used up when carried out. Reading it back gives false,
    // although the text stays mirrored.
    QCOMPARE(obj.getProperty().value(ObjKey::ObjectMirrorX).toBool(), false);
    // A new layout keeps the mirror through the edit transform.
    obj.setText("ABC", true);
    QVERIFY(obj.m_listPath.at(0).boundingRect().left() > obj.m_listPath.at(2).boundingRect().left());
}

void TestCObjText::copyEqualsSource()
{
    CObjText obj;
    putOnField(&obj);
    QVariantMap map = textMap(m_family, "Copy\nme");
    // Values other than the defaults, so that a field forgotten in the copy shows up in the
    // comparison.
    map.insert(KindKey::TextArcCenter, false);
    map.insert(KindKey::TextAlign, 2);
    map.insert(KindKey::TextBold, true);
    map.insert(KindKey::TextArcSweepAngle, 90.0);
    obj.setProperty(map, true);
    QScopedPointer<CObjBase> copy(obj.cloneObj(nullptr));
    QCOMPARE(copy->getType(), int(CObjBase::TYPE_TEXT));
    QVariantMap a = obj.getProperty();
    QVariantMap b = copy->getProperty();
    // Each object reports its own pointer under this key, so it is the one entry that has to
    // differ between source and copy.
    a.remove(ObjKey::ObjectSelfPtr);
    b.remove(ObjKey::ObjectSelfPtr);
    QCOMPARE(b, a);
    QCOMPARE(copy->m_listPath, obj.m_listPath);
}

void TestCObjText::ruleItems()
{
    CObjText obj;
    obj.AppendTextRuleItem(7, false);
    obj.AppendTextRuleItem(8, false);
    // Valid indexes run from 0 to count - 1. Asking at the count itself gives -1 and changes
    // nothing.
    QCOMPARE(obj.GetTextRuleItem(obj.GetTextRuleItemCount()), -1);
    QVERIFY(!obj.TextRuleItemChangeTo(0, 2));
    // Moves the item at index 0 to index 1, which brings 8 to the front. The move to index 2 just
    // before was refused because only two items exist.
    QVERIFY(obj.TextRuleItemChangeTo(0, 1));
    QCOMPARE(obj.GetTextRuleItem(0), 8);
    QVERIFY(!obj.RemoveRuleItem(2));
    QVERIFY(obj.RemoveRuleItem(0));
    QCOMPARE(obj.GetTextRuleItemCount(), 1);
}

void TestCObjText::markingOrder_data()
{
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<QList<int>>("order"); // index into the outline, -1 for a hatch path

    QTest::newRow("3: hatch, glyph, hatch, glyph") << 3 << QList<int>{-1, 0, -1, 1};
    // 19 is 3 + 16: the same outline and hatch as in mode 3, but with each glyph ahead of its
    // hatch.
    QTest::newRow("19: glyph, hatch, glyph, hatch") << 19 << QList<int>{0, -1, 1, -1};
    QTest::newRow("1: glyphs only") << 1 << QList<int>{0, 1};
}

void TestCObjText::markingOrder()
{
    QFETCH(int, fillMode);
    QFETCH(QList<int>, order);

    CObjText obj;
    putOnField(&obj);
    QVariantMap map = textMap(m_family, "OK");
    map.insert(ObjKey::FillMode, fillMode);
    map.insert(ObjKey::FillSpace, 0.2);
    obj.setProperty(map, true);
    const QVariantMap data = obj.getAllData();
    const auto* list = static_cast<const QList<QPainterPath>*>(data.value(DataKey::DataAll).value<void*>());
    QVERIFY(list);
    QCOMPARE(list->size(), order.size());
    for (int i = 0; i < order.size(); ++i) {
        if (order.at(i) >= 0)
            QCOMPARE(list->at(i), obj.m_listPath.at(order.at(i)));
        else
            QVERIFY(!obj.m_listPath.contains(list->at(i)));
    }
}

void TestCObjText::cachedGlyphEqualsAddText_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QPointF>("origin");

    // The origins cover whole, half and negative units, since moving a stored outline must give
    // the same coordinates as building it in place.
    QTest::newRow("small, whole units") << 40 << false << false << "Ag8" << QPointF(12, 57);
    QTest::newRow("marking size") << 393 << false << false << "Qq@%" << QPointF(3071, 393);
    QTest::newRow("bold italic, half units") << 655 << true << true << "Wij" << QPointF(-327.5, 0);
    QTest::newRow("negative whole units") << 1310 << true << false << "0Z" << QPointF(-9000, -17);
    QTest::newRow("Chinese") << 500 << false << false << QString::fromUtf8("激光") << QPointF(250, 1000);
}

// The cached outline, moved to its place, is the one addText makes there,
// asked twice so that the second answer comes from the cache.
void TestCObjText::cachedGlyphEqualsAddText()
{
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, chars);
    QFETCH(QPointF, origin);

    QFont font(m_family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    // The first round fills the cache for each character, and the second asks for the same font
    // and characters again.
    for (int round = 0; round < 2; ++round) {
        for (const QChar ch : chars) {
            QPainterPath direct;
            direct.addText(origin, font, QString(ch));
            const QPainterPath cached = TextLayout::glyph(font, ch, origin);
            QCOMPARE(cached.fillRule(), direct.fillRule());
            // Compared before the loop, so that every index used below exists in both paths. Going
            // element by element also shows where two outlines first differ.
            QCOMPARE(cached.elementCount(), direct.elementCount());
            for (int i = 0; i < direct.elementCount(); ++i) {
                QCOMPARE(cached.elementAt(i).type, direct.elementAt(i).type);
                QCOMPARE(cached.elementAt(i).x, direct.elementAt(i).x);
                QCOMPARE(cached.elementAt(i).y, direct.elementAt(i).y);
            }
        }
    }
}

void TestCObjText::paintedAsGlyphByGlyph_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<float>("letterSpacing");

    QTest::newRow("outline and fill") << "AB 12" << 3 << 0.0f;
    QTest::newRow("outline only") << "Wave" << 1 << 0.0f;
    QTest::newRow("fill only, two lines") << "ij\nTT" << 2 << 0.0f;
    QTest::newRow("pen fill") << "Mg" << 5 << 0.0f;
    // At -1.5 mm the letters run into each other. Joining them into one path could leave holes or
    // change the overlaps, which drawing them one by one does not.
    QTest::newRow("overlapping glyphs") << "WAVE" << 3 << -1.5f;
}

// Drawing an item's glyphs in one go paints the pixels drawing them one by
// one (outline, then fill) paints.
void TestCObjText::paintedAsGlyphByGlyph()
{
    QFETCH(QString, text);
    QFETCH(int, fillMode);
    QFETCH(float, letterSpacing);

    CObjText obj;
    putOnField(&obj);
    QVariantMap map = textMap(m_family, text);
    map.insert(ObjKey::FillMode, fillMode);
    map.insert(KindKey::TextLetterSpacing, letterSpacing);
    map.insert(KindKey::TextLineSpacing, 0.0f);
    obj.setProperty(map, true);
    // Without glyphs both canvases would stay white and the comparison would pass without testing
    // anything.
    QVERIFY(!obj.m_listScenePath.isEmpty());

    const QRectF box = obj.boundingRect();
    auto canvas = [&box]() {
        // Four pixels per scene unit, plus 8 pixels in each direction for a margin of 4 on every
        // side.
        QImage img(int(box.width() * 4) + 8, int(box.height() * 4) + 8, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        return img;
    };
    auto place = [&box](QPainter& p) {
        // The calls act on a point in reverse order: first the box's corner moves to the origin,
        // then everything grows by four, then comes the margin. With the corner at (10, 20), the
        // point (12, 20) lands on pixel (12, 4).
        p.translate(4, 4);
        p.scale(4, 4);
        p.translate(-box.topLeft());
    };
    QImage painted = canvas();
    {
        // The painter lives only in this block, so it has finished with the image before the two
        // canvases are compared.
        QPainter p(&painted);
        place(p);
        obj.paint(&p, nullptr, nullptr);
    }
    QImage oneByOne = canvas();
    {
        QPainter p(&oneByOne);
        place(p);
        const QColor colour(QRgb(CObjBase::getColorFormPen(0)));
        p.setPen(QPen(colour, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        for (const QPainterPath& path : qAsConst(obj.m_listScenePath)) {
            // The mode is a set of bits: 1 draws the outline, 2 and 4 each fill. Mode 3 is outline
            // and fill, mode 5 outline and pen fill. Each glyph is finished before the next one
            // starts, which decides the pixels where glyphs overlap.
            if (fillMode & 1) {
                p.setBrush(Qt::NoBrush);
                p.drawPath(path);
            }
            if (fillMode & 2)
                p.fillPath(path, colour);
            if (fillMode & 4)
                p.fillPath(path, colour);
        }
    }
    QCOMPARE(painted, oneByOne);
}

// Supplies main() with an application object, which Qt needs before fonts can be used. The moc
// output is included below because the class with Q_OBJECT is declared in a source file, not in a
// header.
QTEST_MAIN(TestCObjText)
#include "tst_cobjtext.moc"
