/*
 * Checks CObjTextDateTime, a text object that shows the current date or time shifted by an offset
 * in seconds. The formatting is tested alone with a fixed moment through formatAt, the layout
 * against the real clock through m_listPath, which holds one path per character. Later tests look
 * at the data handed over for marking, and at copying and scaling. initTestCase has to register
 * the font and set the field before any object is laid out.
 */
#include <QtTest>

#include "common/objects_kindfield.h"
#include "common/objects_testfont.h"
#include "objects/cobjdatetext.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

class TestCObjTextDateTime : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void offsets_data();
    void offsets();
    void layoutShowsNow_data();
    void layoutShowsNow();
    void formatChangeWaitsForLayout();
    void markingData_data();
    void markingData();
    void copyAndScale();

private:
    // Family name of the registered test font, filled once in initTestCase and read by the tests
    // that set a font.
    QString m_family;
};

void TestCObjTextDateTime::initTestCase()
{
    m_family = registerTestFont();
    // An empty name means there is no test font to lay out with, and stopping here skips all
    // tests.
    QVERIFY(!m_family.isEmpty());
    initField(100);
}

void TestCObjTextDateTime::offsets_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    QTest::newRow("date, no offset") << 0 << "yyyy-MM-dd" << "2026-12-31";
    // 86400 seconds are one day; from 31 December the result must roll over month and year
    // together.
    QTest::newRow("date, one day on") << 86400 << "yyyy-MM-dd" << "2027-01-01";
    QTest::newRow("time, one hour back") << -3600 << "hh:mm:ss" << "22:30:05";
    QTest::newRow("no format") << 0 << "" << "";
}

void TestCObjTextDateTime::offsets()
{
    QFETCH(int, offset);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    // A fixed moment keeps the expected texts independent of the clock: 23:30:05 less 3600 seconds
    // is 22:30:05.
    const QDateTime now(QDate(2026, 12, 31), QTime(23, 30, 5));
    QCOMPARE(CObjTextDateTime::formatAt(now, offset, format), expected);
}

void TestCObjTextDateTime::layoutShowsNow_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("format");

    QTest::newRow("date") << int(CObjBase::TYPE_DATE) << 0 << "yyyy-MM-dd";
    QTest::newRow("tomorrow") << int(CObjBase::TYPE_DATE) << 86400 << "yyyy-MM-dd";
    QTest::newRow("time, hour back") << int(CObjBase::TYPE_TIME) << -3600 << "hh:mm";
}

void TestCObjTextDateTime::layoutShowsNow()
{
    QFETCH(int, type);
    QFETCH(int, offset);
    QFETCH(QString, format);

    CObjTextDateTime obj(type);
    putOnField(&obj);
    QVariantMap map{{KindKey::TextFontName, m_family}, {KindKey::TextDatetimeOffsetSec, offset}};
    // Date rows leave the format out, so for them the comparison below checks the object's
    // default, yyyy-MM-dd.
    if (type == CObjBase::TYPE_TIME)
        map.insert(KindKey::TextDatetimeFormat, format);
    obj.setProperty(map, true);
    QCOMPARE(obj.getDateTimeFormat(), format);
    QCOMPARE(obj.getText(), QDateTime::currentDateTime().addSecs(offset).toString(format));
    // One path per character, the hyphen or colon included.
    QCOMPARE(obj.m_listPath.size(), obj.getText().size());
}

void TestCObjTextDateTime::formatChangeWaitsForLayout()
{
    CObjTextDateTime obj(CObjBase::TYPE_DATE);
    putOnField(&obj);
    // Lays out the text even though the offset is 0, which gives the test an outline to compare
    // with.
    obj.setOffsetTime(0);
    const QList<QPainterPath> before = obj.m_listPath;
    // Unlike the map in layoutShowsNow, this one has no offset, and the format alone must leave
    // the drawn paths as they were.
    QVariantMap map{{KindKey::TextDatetimeFormat, "yyyy"}};
    obj.setProperty(map, true);
    QCOMPARE(obj.m_listPath, before);
    obj.setOffsetTime(0);
    // Setting the same offset again is enough to lay out anew: "yyyy" gives four digits, hence
    // four paths.
    QCOMPARE(obj.m_listPath.size(), 4);
}

void TestCObjTextDateTime::markingData_data()
{
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<int>("fillType");
    QTest::addColumn<QString>("outlineType");
    QTest::addColumn<QString>("fillLabel");
    QTest::addColumn<bool>("ringsExpected");

    // "NULL" is a literal label for a part that is not marked, not a null value.
    QTest::newRow("outline only") << 1 << 2 << "QPainterPath" << "NULL" << false;
    QTest::newRow("lines: empty polygon list") << 2 << 2 << "NULL" << "QPolygonList" << false;
    QTest::newRow("rings") << 3 << 4 << "QPainterPath" << "QPolygonList" << true;
}

void TestCObjTextDateTime::markingData()
{
    QFETCH(int, fillMode);
    QFETCH(int, fillType);
    QFETCH(QString, outlineType);
    QFETCH(QString, fillLabel);
    QFETCH(bool, ringsExpected);

    CObjTextDateTime obj(CObjBase::TYPE_TIME);
    putOnField(&obj);
    QVariantMap map{{KindKey::TextFontName, m_family}, {ObjKey::FillMode, fillMode},
                    {ObjKey::FillType, fillType}, {ObjKey::FillSpace, 0.5}, {KindKey::TextDatetimeOffsetSec, 0}};
    obj.setProperty(map, true);
    const QVariantMap data = obj.getAllData();
    QCOMPARE(data.value(DataKey::DataOutlineType).toString(), outlineType);
    QCOMPARE(data.value(DataKey::DataFillType).toString(), fillLabel);
    // Text delivers outline and fill under separate keys, whereas a barcode puts both into
    // DataAll.
    QVERIFY(!data.contains(DataKey::DataAll));
    // The pointer is read only under this label, since the cast depends on it. For line hatch the
    // list exists but is empty.
    if (fillLabel == "QPolygonList") {
        const auto* rings = static_cast<const QList<QPolygonF>*>(data.value(DataKey::DataFill).value<void*>());
        QVERIFY(rings);
        QCOMPARE(!rings->isEmpty(), ringsExpected);
    }
}

void TestCObjTextDateTime::copyAndScale()
{
    CObjTextDateTime obj(CObjBase::TYPE_TIME);
    putOnField(&obj);
    QVariantMap map{{KindKey::TextFontName, m_family}, {KindKey::TextFontHeight, 3000.0f},
                    {KindKey::TextLetterSpacing, 10.0f}, {KindKey::TextDatetimeFormat, "hh"},
                    {KindKey::TextDatetimeOffsetSec, 120}};
    obj.setProperty(map, true);
    // cloneObj returns a new object that the caller must delete, which the scoped pointer does.
    QScopedPointer<CObjBase> copy(obj.cloneObj(nullptr));
    QCOMPARE(copy->getType(), int(CObjBase::TYPE_TIME));
    for (const char* key : {KindKey::TextFontName, KindKey::TextLetterSpacing, KindKey::TextFontHeight,
                            KindKey::TextDatetimeFormat, KindKey::TextDatetimeOffsetSec})
        QCOMPARE(copy->getProperty().value(key), obj.getProperty().value(key));

    // A horizontal scale leaves the size and sets the height to the glyph block's.
    const double blockHeight = obj.m_pathCombine.controlPointRect().height();
    const QRectF before = obj.m_pathCombine.boundingRect();
    obj.Scale(2, 1, 0, 0, true);
    QVERIFY(qAbs(obj.getProperty().value(KindKey::TextFontHeight).toDouble() - blockHeight) < 1.0);
    // The factor of 2 must not show in the width: a block 1000 units wide has to stay between 950
    // and 1050 instead of reaching 2000.
    QVERIFY(qAbs(obj.m_pathCombine.boundingRect().width() - before.width()) < 0.05 * before.width());
}

QTEST_MAIN(TestCObjTextDateTime)
#include "tst_cobjdatetext.moc"
