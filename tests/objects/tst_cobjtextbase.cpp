/*
 * Builds one text object per data row on the test field, changes it through property maps or
 * direct setters, and compares what its getters, paths and painted pixels then show. Each test is
 * a pair: a _data function that lists the rows, and a function of the same name that Qt Test runs
 * once per row. All of them rely on initTestCase, which runs first, registers the font and sets up
 * the field. The tests then take their object from make and delete it through a scoped pointer.
 */
#include <QtTest>
#include <QPainter>

#include "common/objects_kindfield.h"
#include "common/objects_testfont.h"
#include "objects/cobjdatetext.h"
#include "objects/cobjserialtext.h"
#include "objects/cobjtext.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

// What the three text kinds (text, serial number, date) share, checked on
// each kind: the font keys, copying, the edits a fresh layout keeps, drawing.
class TestCObjTextBase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fontKeys_data();
    void fontKeys();
    void copyKeepsTheTextState_data();
    void copyKeepsTheTextState();
    void editsOutliveALayout_data();
    void editsOutliveALayout();
    void drawingByFillMode_data();
    void drawingByFillMode();

private:
    // A kind on the field, laid out with the test font.
    CObjTextBase* make(int type);
    // Empty until initTestCase has run, so make depends on that order: it writes this name into
    // every property map.
    QString m_family;
};

void TestCObjTextBase::initTestCase()
{
    m_family = registerTestFont();
    QVERIFY(!m_family.isEmpty());
    initField(100);
}

// Returns a new object that the caller deletes. It goes on the field first and then gets font,
// height and text in a single setProperty call, so a test starts from a finished layout. Any type
// other than text and serial becomes a CObjTextDateTime built with that type, which is how the
// date and time rows share a branch.
CObjTextBase* TestCObjTextBase::make(int type)
{
    CObjTextBase* obj = nullptr;
    QVariantMap map{{KindKey::TextFontName, m_family}};
    if (type == CObjBase::TYPE_TEXT) {
        obj = new CObjText;
        map.insert(KindKey::TextFontHeight, 5.0f);
        map.insert(KindKey::Text, "AB");
    } else if (type == CObjBase::TYPE_SERIAL) {
        obj = new CObjTextSerial;
        map.insert(KindKey::TextFontHeight, 5.0f);
    } else {
        obj = new CObjTextDateTime(type);
        map.insert(KindKey::TextFontHeight, 3000.0f); // virtual units here
        map.insert(KindKey::TextDatetimeOffsetSec, 0);
    }
    putOnField(obj);
    obj->setProperty(map, true);
    return obj;
}

// lineSpacing is the value expected after the map is applied. Text and serial take 3 when the line
// key is sent and end at 0 when only the letter spacing is; the date ends at 1 in both rows, even
// with 3 in the map.
void TestCObjTextBase::fontKeys_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withLineKey");
    QTest::addColumn<float>("lineSpacing");

    QTest::newRow("text") << int(CObjBase::TYPE_TEXT) << true << 3.0f;
    QTest::newRow("text, letter spacing alone") << int(CObjBase::TYPE_TEXT) << false << 0.0f;
    QTest::newRow("serial") << int(CObjBase::TYPE_SERIAL) << true << 3.0f;
    QTest::newRow("serial, letter spacing alone") << int(CObjBase::TYPE_SERIAL) << false << 0.0f;
    QTest::newRow("date: one line, spacing 1") << int(CObjBase::TYPE_DATE) << true << 1.0f;
    QTest::newRow("date, letter spacing alone") << int(CObjBase::TYPE_DATE) << false << 1.0f;
}

// The font name is cut at a C string's terminator; the letter spacing brings
// the line spacing with it.
void TestCObjTextBase::fontKeys()
{
    QFETCH(int, type);
    QFETCH(bool, withLineKey);
    QFETCH(float, lineSpacing);

    QScopedPointer<CObjTextBase> obj(make(type));
    QVariantMap map{{KindKey::TextFontName, m_family + QChar(0) + "junk"}, {KindKey::TextLetterSpacing, 1.5f}};
    if (withLineKey)
        map.insert(KindKey::TextLineSpacing, 3.0f);
    obj->setProperty(map, false);
    QCOMPARE(obj->getProperty().value(KindKey::TextFontName).toString(), m_family);
    QCOMPARE(obj->GetFontName(), m_family.toLatin1());
    // The starting values differ from each expected result (0 against 1.5, and -1 against 0, 1 or
    // 3), so an output that was never written is noticed.
    float letter = 0, line = -1;
    QVERIFY(obj->GetSpacingSize(letter, line));
    QCOMPARE(letter, 1.5f);
    QCOMPARE(line, lineSpacing);
}

void TestCObjTextBase::copyKeepsTheTextState_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("text") << int(CObjBase::TYPE_TEXT);
    QTest::newRow("serial") << int(CObjBase::TYPE_SERIAL);
    QTest::newRow("date") << int(CObjBase::TYPE_DATE);
    QTest::newRow("time") << int(CObjBase::TYPE_TIME);
}

// What no property map carries is copied as well: the rule items, the
// alignment, both spacings, the height and the text.
void TestCObjTextBase::copyKeepsTheTextState()
{
    QFETCH(int, type);

    QScopedPointer<CObjTextBase> obj(make(type));
    obj->SetSpacingSize(0.5f, 2.5f);
    obj->SetAlignmentMode(2);
    obj->AppendTextRuleItem(7, false);
    obj->AppendTextRuleItem(3, false);
    obj->AppendTextRuleItem(9, false);
    // Moves the last item to the front, so the list 7, 3, 9 now starts with 9. A copy that fell
    // back to the order of appending would start with 7.
    QVERIFY(obj->TextRuleItemChangeTo(2, 0));
    QScopedPointer<CObjTextBase> copy(static_cast<CObjTextBase*>(obj->cloneObj(nullptr)));
    QCOMPARE(copy->getType(), type);

    QCOMPARE(copy->GetTextRuleItemCount(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(copy->GetTextRuleItem(i), obj->GetTextRuleItem(i));
    QCOMPARE(copy->GetTextRuleItem(0), 9);
    QCOMPARE(copy->GetAlignmentMode(), 2);
    float letter = 0, line = 0, width = 0, height = 0;
    copy->GetSpacingSize(letter, line);
    QCOMPARE(letter, 0.5f);
    QCOMPARE(line, 2.5f);
    // The width is read only because GetFontSize returns both values at once; the height alone is
    // compared.
    copy->GetFontSize(width, height);
    float sourceWidth = 0, sourceHeight = 0;
    obj->GetFontSize(sourceWidth, sourceHeight);
    QCOMPARE(height, sourceHeight);
    QCOMPARE(copy->GetFontName(), obj->GetFontName());
    QVERIFY(!obj->getText().isEmpty());
    QCOMPARE(copy->getText(), obj->getText());

    // The copy's list is its own.
    QVERIFY(copy->RemoveRuleItem(0));
    // A list shared between the two objects would hold two items by now.
    QCOMPARE(obj->GetTextRuleItemCount(), 3);
}

void TestCObjTextBase::editsOutliveALayout_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("text") << int(CObjBase::TYPE_TEXT);
    QTest::newRow("serial") << int(CObjBase::TYPE_SERIAL);
}

// The kinds laid out in straight lines carry a mirror request out once and
// re-apply it, and a scale, at every later layout.
void TestCObjTextBase::editsOutliveALayout()
{
    QFETCH(int, type);

    QScopedPointer<CObjTextBase> obj(make(type));
    // Unmirrored, the first path lies further left than the last; mirrored, it lies further right.
    // The list is read anew at each call, since a layout may change its contents.
    auto leftToRight = [&obj] {
        const QList<QPainterPath>& paths = obj->m_listPath;
        return paths.first().boundingRect().left() < paths.last().boundingRect().left();
    };
    // With a single path, first and last would be the same and the comparison below would be false
    // whatever the direction.
    QVERIFY(obj->m_listPath.size() >= 2);
    QVERIFY(leftToRight());
    const double height = obj->m_listPath.first().boundingRect().height();

    QVariantMap mirror{{ObjKey::ObjectMirrorX, true}};
    obj->setProperty(mirror, true);
    QVERIFY(!leftToRight());
    QCOMPARE(obj->getProperty().value(ObjKey::ObjectMirrorX).toBool(), false);
    // A mirror that was forgotten and one carried out a second time would both read left to right
    // again after this layout.
    obj->createTextPath();
    QVERIFY(!leftToRight());

    obj->Scale(2, 2, 0, 0, true);
    obj->createTextPath();
    QVERIFY(!leftToRight());
    // The height serves as the measure because a left-right mirror leaves it alone. A ratio near 1
    // would mean the layout dropped the scale, near 4 that it was applied twice.
    const double k = obj->m_listPath.first().boundingRect().height() / height;
    QVERIFY2(qAbs(k - 2.0) < 1e-3, qPrintable(QString::number(k)));
}

// ink tells whether painting changes any pixel. Mode 4 draws for the text kind but leaves serial
// and date blank.
void TestCObjTextBase::drawingByFillMode_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<bool>("ink");

    QTest::newRow("text, outline") << int(CObjBase::TYPE_TEXT) << 1 << true;
    QTest::newRow("text, pen fill") << int(CObjBase::TYPE_TEXT) << 4 << true;
    QTest::newRow("serial, outline") << int(CObjBase::TYPE_SERIAL) << 1 << true;
    QTest::newRow("serial, fill") << int(CObjBase::TYPE_SERIAL) << 2 << true;
    QTest::newRow("serial: no pen fill") << int(CObjBase::TYPE_SERIAL) << 4 << false;
    QTest::newRow("date, outline") << int(CObjBase::TYPE_DATE) << 1 << true;
    QTest::newRow("date: no pen fill") << int(CObjBase::TYPE_DATE) << 4 << false;
}

void TestCObjTextBase::drawingByFillMode()
{
    QFETCH(int, type);
    QFETCH(int, fillMode);
    QFETCH(bool, ink);

    QScopedPointer<CObjTextBase> obj(make(type));
    QVariantMap map{{ObjKey::FillMode, fillMode}};
    obj->setProperty(map, false);
    // Outlines exist in every row, so a blank picture is due to the fill mode and not to an empty
    // object.
    QVERIFY(!obj->scenePaths().isEmpty());

    const QRectF box = obj->boundingRect();
    // The 8 extra pixels give a margin of 4 at the left and top. int() drops fractions: a box 30.7
    // wide gives 38 pixels, with 3.3 left over at the right.
    QImage img(int(box.width()) + 8, int(box.height()) + 8, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the image is compared. The two translations
        // together put the top-left corner of the box on pixel (4, 4), wherever the object lies in
        // the scene.
        QPainter p(&img);
        p.translate(4, 4);
        p.translate(-box.topLeft());
        obj->paint(&p, nullptr, nullptr);
    }
    const QImage white = [&img] {
        QImage w(img.size(), img.format());
        w.fill(Qt::white);
        return w;
    }();
    QCOMPARE(img != white, ink);
}

QTEST_MAIN(TestCObjTextBase)
#include "tst_cobjtextbase.moc"
