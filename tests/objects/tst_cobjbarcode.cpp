/*
 * Checks CObjBarCode mainly by drawing the outline or hatch it makes into an image and decoding
 * that image back to text. A test typically builds a settings map with codeMap, adds keys for
 * reversal, borders or hatch, and hands it to setProperty, which leaves the outline in m_listPath.
 * Further tests cover refused settings, frame geometry, rotation, copying and marking order. The
 * field set up in initTestCase has to exist before putOnField places an object on it. The error
 * text in GlobalCfg outlives the single object, so tests that compare it clear it first.
 */
#include <QtTest>

#include <QPainter>

#include <memory>

#include "app/services/globalcfg.h"
#include "common/objects_barcodedecode.h"
#include "common/objects_kindfield.h"
#include "common/testapp.h"
#include "objects/cobjbarcode.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

namespace {

// Holds the settings nearly all tests share; callers insert borders, reversal or hatch keys into
// the returned map before passing it to setProperty.
QVariantMap codeMap(int type, const QString& text, float w, float h)
{
    return {{KindKey::BarCodeType, type},
            {KindKey::BarCodeText, text},
            {ObjKey::ObjectWidth, w},
            {ObjKey::ObjectHeight, h}};
}

} // namespace

// QtTest runs the private slots in the order declared here and pairs a test with its table by name
// alone: scans_data feeds scans. Renaming one of a pair without the other breaks the link.
class TestCObjBarCode : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void scans_data();
    void scans();
    void hatchScans_data();
    void hatchScans();
    void refusedChangeIsKept_data();
    void refusedChangeIsKept();
    void shownTextIsEncodedText_data();
    void shownTextIsEncodedText();
    void defaultSizeIs40mm();
    void reverseFrameWithoutBorders();
    void textChangeKeepsRotation();
    void copyRegeneratesIdentically();
    void markingOrder_data();
    void markingOrder();
    void linearTypes_data();
    void linearTypes();
    void noTemporaryFileLeft();

private:
    TestAppFolder m_app;
};

void TestCObjBarCode::initTestCase()
{
    // A failure here makes QtTest skip the whole class, so no test runs without the application
    // folder or the field.
    QVERIFY(m_app.isValid());
    initField(100);
}

void TestCObjBarCode::scans_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("reverse");

    // The decoder returns what the symbol contains, so expected differs from text where the
    // encoder appends a check digit. For UPC-A 01234567890 the digits at odd places add up to 20,
    // those at even places to 25; 3 * 20 + 25 = 85, and 5 more reach a multiple of ten, hence the
    // final 5.
    const struct {
        const char* name;
        int type;
        const char* text;
        const char* expected;
    } codes[] = {
        {"Code 128", 20, "BD-2026-0001", "BD-2026-0001"},
        {"Code 39", 8, "LASER39", "LASER39"},
        {"Code 93", 25, "CODE93", "CODE93"},
        {"UPC-A", 34, "01234567890", "012345678905"},
        {"UPC-E", 37, "0123456", "01234565"},
        {"Data Matrix", 71, "Data Matrix 71", "Data Matrix 71"},
        {"Micro QR", 97, "12345", "12345"},
        {"PDF417", 55, "PDF417 on steel", "PDF417 on steel"},
        {"QR Code", 58, "https://example.com/part/42", "https://example.com/part/42"},
    };
    for (const auto& c : codes) {
        QTest::newRow(c.name) << c.type << c.text << c.expected << false;
        QTest::newRow(qPrintable(QString(c.name) + " reversed")) << c.type << c.text << c.expected << true;
    }
}

// The outline, filled even-odd as the laser's hatch does, reads back as the
// same text; a reversed code reads once the marked frame is taken as paper.
void TestCObjBarCode::scans()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, reverse);

    CObjBarCode code;
    putOnField(&code);
    // Decides the shape as well as the borders: linear codes get 40 x 20, the others a 20 x 20
    // square.
    const bool linear = CObjBarCode::oneBarcodeTypes.contains(type);
    QVariantMap map = codeMap(type, text, linear ? 40 : 20, 20);
    map.insert(KindKey::BarCodeReverse, reverse);
    // A linear code needs a quiet zone of some ten bar widths inside the frame.
    map.insert(KindKey::BarCodeBorderL, linear ? 5.0f : 1.0f);
    map.insert(KindKey::BarCodeBorderR, linear ? 5.0f : 1.0f);
    code.setProperty(map, true);
    QVERIFY2(code.getLastError().isEmpty(), qPrintable(code.getLastError()));
    // Even-odd filling only cuts shapes out of one another within a single path, so the bars and
    // the frame of a reversed code must share one.
    QCOMPARE(code.m_listPath.size(), 1);

    const QImage image = BarcodeDecode::renderPaths(code.m_listPath, 900, 60, reverse);
    QString format;
    QCOMPARE(BarcodeDecode::decode(image, &format), expected);
}

void TestCObjBarCode::hatchScans_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fillType");

    QTest::newRow("QR, alternating lines") << 58 << "hatched QR" << 2;
    QTest::newRow("Data Matrix, one-way lines") << 71 << "hatched DM" << 1;
    QTest::newRow("Code 128, alternating lines") << 20 << "HATCH-128" << 2;
}

// What the laser marks with "FillMode" 2 is the hatch alone: drawn as lines
// as wide as their spacing, it must read back as the code.
void TestCObjBarCode::hatchScans()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, fillType);

    CObjBarCode code;
    putOnField(&code);
    const bool linear = CObjBarCode::oneBarcodeTypes.contains(type);
    QVariantMap map = codeMap(type, text, linear ? 40 : 20, 20);
    map.insert(ObjKey::FillMode, 2);
    map.insert(ObjKey::FillType, fillType);
    map.insert(ObjKey::FillSpace, 0.05);
    code.setProperty(map, true);
    const QVariantMap data = code.getAllData();
    // The variant carries a bare void pointer, so nothing checks this cast; the type named here
    // must match what getAllData stored for a barcode.
    const auto* list = static_cast<const QList<QPainterPath>*>(data.value(DataKey::DataAll).value<void*>());
    QVERIFY(list);
    QCOMPARE(list->size(), 1);

    // The outline's box, not the hatch's, sets the scale and origin, so the image covers the full
    // symbol even where hatch lines stop short of its edge.
    const QRectF box = code.m_listPath.first().boundingRect();
    // The longer side becomes 900 pixels. A box of 20 mm is 20 * 655.35 = 13107 units, which gives
    // k of about 0.069 pixels per unit.
    const double k = 900.0 / qMax(box.width(), box.height());
    QImage image(int(box.width() * k) + 120, int(box.height() * k) + 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // QPainter applies the last transformation to the points first: the box is moved to the
    // origin, then scaled, then shifted by 60 pixels. This leaves half of the added 120 pixels as
    // white margin on each side, which the decoder needs as a quiet zone.
    painter.translate(60, 60);
    painter.scale(k, k);
    painter.translate(-box.topLeft());
    // The pen is scaled with the drawing, so its width is given in field units: 0.05 mm is about
    // 32.8 units, the FillSpace set above. Neighbouring lines then just touch. Flat caps end each
    // line at its end point; square or round ones would widen the dark modules.
    painter.setPen(QPen(Qt::black, 0.05 * 655.35, Qt::SolidLine, Qt::FlatCap));
    painter.drawPath(list->first());
    painter.end();
    QCOMPARE(BarcodeDecode::decode(image), text);
}

void TestCObjBarCode::refusedChangeIsKept_data()
{
    QTest::addColumn<QVariantMap>("change");

    QTest::newRow("letters in UPC-A") << QVariantMap{{KindKey::BarCodeType, 34}, {KindKey::BarCodeText, "ABC"}};
    // Micro QR holds at most 21 characters of this kind, even in its largest version, so 80 cannot
    // fit.
    QTest::newRow("text too long for Micro QR")
        << QVariantMap{{KindKey::BarCodeType, 97}, {KindKey::BarCodeText, QString(80, QLatin1Char('Z'))}};
    QTest::newRow("Micro QR version M1 with letters")
        << QVariantMap{{KindKey::BarCodeType, 97}, {KindKey::BarCodeOption2, 1},
                       {KindKey::BarCodeText, "ABCDEF"}};
    // Lower case letters need byte mode, where version 1 takes at most 17 characters.
    QTest::newRow("QR version 1 too small for the text")
        << QVariantMap{{KindKey::BarCodeType, 58}, {KindKey::BarCodeOption2, 1},
                       {KindKey::BarCodeText, QString(200, QLatin1Char('q'))}};
}

// What the encoder refuses stays in the object as given, so that it is
// stored and saved as the user or the file gave it; the code has no outline
// (marks nothing) until its settings can be encoded again.
void TestCObjBarCode::refusedChangeIsKept()
{
    QFETCH(QVariantMap, change);

    CObjBarCode code;
    putOnField(&code);
    QVariantMap map = codeMap(20, "KEEP-ME", 40, 20);
    code.setProperty(map, true);
    // Starting from an accepted code with an outline proves that the refusal below removes it,
    // rather than that none was ever made.
    QVERIFY(!code.isRefused());
    QCOMPARE(BarcodeDecode::decode(BarcodeDecode::renderPaths(code.m_listPath)), QString("KEEP-ME"));

    // The reason is kept in a singleton; clearing it ensures that the text compared below comes
    // from this refusal.
    GlobalCfg::getInstance()->m_strErrReason.clear();
    code.setProperty(change, true);
    QVERIFY(code.isRefused());
    QVERIFY(!code.getLastError().isEmpty());
    QCOMPARE(GlobalCfg::getInstance()->m_strErrReason, code.getLastError());
    const QVariantMap after = code.getProperty();
    for (auto it = change.cbegin(); it != change.cend(); ++it)
        QCOMPARE(after.value(it.key()), it.value());
    QVERIFY(code.m_listPath.isEmpty());
    QVERIFY(code.scenePaths().isEmpty());
    // A copy is refused the same way.
    std::unique_ptr<CObjBase> copy(code.cloneObj(nullptr));
    QVERIFY(static_cast<CObjBarCode*>(copy.get())->isRefused());

    // Back to what the encoder takes: drawn again.
    QVariantMap good = codeMap(20, "KEEP-ME", 40, 20);
    // Two of the rows set BarCodeOption2 to 1, so it is put back to 0 explicitly along with the
    // type and text.
    good.insert(KindKey::BarCodeOption2, 0);
    code.setProperty(good, true);
    QVERIFY(!code.isRefused());
    QCOMPARE(BarcodeDecode::decode(BarcodeDecode::renderPaths(code.m_listPath)), QString("KEEP-ME"));

    // The text setter keeps a refused text the same way.
    const QString euro = QString::fromUtf8("\xE2\x82\xAC"); // not in Code 128's character set
    // False means that the text could not be encoded, not that it was dropped: getText already
    // returns the new one.
    QVERIFY(!code.setText(euro));
    QCOMPARE(code.getText(), euro);
    QVERIFY(code.isRefused());
    QVERIFY(code.m_listPath.isEmpty());
    QVERIFY(code.setText("NEXT-1"));
    QVERIFY(!code.isRefused());
    QCOMPARE(BarcodeDecode::decode(BarcodeDecode::renderPaths(code.m_listPath)), QString("NEXT-1"));
}

void TestCObjBarCode::shownTextIsEncodedText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");

    // Code 39 has no lower case: the encoder upper-cases a to z.
    QTest::newRow("Code 39, lower case") << 8 << "lower case" << "LOWER CASE";
    QTest::newRow("Code 39, mixed") << 8 << "aBc-1" << "ABC-1";
    QTest::newRow("Code 39, upper case") << 8 << "UPPER-39" << "UPPER-39";
    QTest::newRow("Code 128 keeps lower case") << 20 << "lower case" << "lower case";
}

// The object shows, stores and marks the same text, and says when it is not
// the one the user gave.
void TestCObjBarCode::shownTextIsEncodedText()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    const bool changed = text != encoded;

    // Both ways of giving a text must agree: directly in the map, or through setText on a code
    // that already shows something else. START is upper case, so Code 39 takes it unchanged and it
    // causes no message of its own.
    for (bool throughSetText : {false, true}) {
        CObjBarCode code;
        putOnField(&code);
        QVariantMap map = codeMap(type, throughSetText ? QString("START") : text, 40, 20);
        // Without this the second pass could succeed on the message that the first one left
        // behind.
        GlobalCfg::getInstance()->m_strErrReason.clear();
        code.setProperty(map, true);
        if (throughSetText)
            QVERIFY(code.setText(text));
        QCOMPARE(code.getText(), encoded);
        QCOMPARE(code.getProperty().value(KindKey::BarCodeText).toString(), encoded);
        QCOMPARE(BarcodeDecode::decode(BarcodeDecode::renderPaths(code.m_listPath, 900, 60, false)), encoded);
        // Works in both directions: a changed text must be named in the message, while an
        // unchanged one such as UPPER-39 must not appear there.
        QCOMPARE(code.getLastError().contains(encoded), changed);
        QCOMPARE(GlobalCfg::getInstance()->m_strErrReason.contains(encoded), changed);
    }
}

void TestCObjBarCode::defaultSizeIs40mm()
{
    CObjBarCode code;
    putOnField(&code);
    // No size is given, so setText alone has to draw the symbol with the object's own default.
    QVERIFY(code.setText("size"));
    const QRectF b = code.m_listPath.first().boundingRect();
    // The symbol is stretched over 40 x 40 mm; its modules may stop short of
    // the drawing's edge by the quiet zone only.
    QVERIFY(b.right() <= 40 * 655.35 + 1 && b.bottom() <= 40 * 655.35 + 1);
    // The lower limit of 30 mm leaves up to 10 mm per direction for the quiet zone; a symbol drawn
    // at a much smaller default would fail.
    QVERIFY(b.width() > 30 * 655.35 && b.height() > 30 * 655.35);
}

void TestCObjBarCode::reverseFrameWithoutBorders()
{
    CObjBarCode plain;
    putOnField(&plain);
    QVariantMap map = codeMap(58, "frame", 20, 20);
    plain.setProperty(map, true);

    CObjBarCode framed;
    putOnField(&framed);
    map.insert(KindKey::BarCodeReverse, true);
    // With all four borders at zero the frame coincides with the symbol's bounding box, so the box
    // must not grow.
    for (const char* key : {KindKey::BarCodeBorderL, KindKey::BarCodeBorderR, KindKey::BarCodeBorderT,
                            KindKey::BarCodeBorderB})
        map.insert(key, 0.0f);
    framed.setProperty(map, true);

    const QRectF symbol = plain.m_listPath.first().boundingRect();
    QCOMPARE(framed.m_listPath.first().boundingRect(), symbol);
    // A closed rectangle in a QPainterPath is one move and four lines, which makes the 5 extra
    // elements.
    QCOMPARE(framed.m_listPath.first().elementCount(), plain.m_listPath.first().elementCount() + 5);

    // With borders of 1 mm left, 2 right, 3 top, 4 bottom.
    map.insert(KindKey::BarCodeBorderL, 1.0f);
    map.insert(KindKey::BarCodeBorderR, 2.0f);
    map.insert(KindKey::BarCodeBorderT, 3.0f);
    map.insert(KindKey::BarCodeBorderB, 4.0f);
    framed.setProperty(map, true);
    const QRectF b = framed.m_listPath.first().boundingRect();
    // Y grows downwards, so left and top borders lower the coordinate while right and bottom ones
    // raise it. The left edge moves by 1 * 655.35 units, the bottom by 4 * 655.35 = 2621.4. Four
    // different widths reveal any swapped sides.
    QVERIFY(qAbs(b.left() - (symbol.left() - 655.35)) < 0.5);
    QVERIFY(qAbs(b.right() - (symbol.right() + 2 * 655.35)) < 0.5);
    QVERIFY(qAbs(b.top() - (symbol.top() - 3 * 655.35)) < 0.5);
    QVERIFY(qAbs(b.bottom() - (symbol.bottom() + 4 * 655.35)) < 0.5);
}

void TestCObjBarCode::textChangeKeepsRotation()
{
    CObjBarCode code;
    putOnField(&code);
    QVariantMap map = codeMap(58, "before", 20, 20);
    code.setProperty(map, true);
    code.SetCenterPos(10, 5);
    // The centre is read back because Rotate turns about it in these coordinates; turning about
    // any other point would move the code and spoil the comparison below.
    const QPointF centre = code.GetCenterPos();
    code.Rotate(30, float(centre.x()), float(centre.y()), true);
    QVERIFY(code.setText("after"));

    // The new symbol stands at the same place, still turned by 30 degrees.
    const QPointF now = code.GetCenterPos();
    // The tolerance is half a field unit, less than a thousandth of a millimetre.
    QVERIFY2(QLineF(now, centre).length() < 0.5, qPrintable(QString("%1 %2").arg(now.x()).arg(now.y())));
    QCOMPARE(code.getProperty().value(ObjKey::ObjectRotate).toDouble(), 30.0);
    QCOMPARE(BarcodeDecode::decode(BarcodeDecode::renderPaths(code.m_listPath)), QString("after"));
    QTransform undo;
    undo.rotate(-30);
    const QRectF upright = undo.map(code.m_listPath.first()).boundingRect();
    QVERIFY(qAbs(upright.width() - upright.height()) < 0.02 * upright.width());
}

void TestCObjBarCode::copyRegeneratesIdentically()
{
    CObjBarCode code;
    putOnField(&code);
    QVariantMap map = codeMap(71, "copy me", 15, 15);
    // The values differ from one another, so a copy that mixes up two options or borders is
    // noticed; the keys not set here are compared as well.
    map.insert(KindKey::BarCodeReverse, true);
    map.insert(KindKey::BarCodeOption2, 12);
    map.insert(KindKey::BarCodeOption3, 100);
    map.insert(KindKey::BarCodeBorderL, 0.5f);
    map.insert(KindKey::BarCodeBorderB, 2.5f);
    code.setProperty(map, true);

    QScopedPointer<CObjBarCode> copy(static_cast<CObjBarCode*>(code.cloneObj(nullptr)));
    const QStringList keys{KindKey::BarCodeType,    KindKey::BarCodeText,    KindKey::BarCodeOption1,
                           KindKey::BarCodeOption2, KindKey::BarCodeOption3, KindKey::BarCodeReverse,
                           KindKey::BarCodeBorderL, KindKey::BarCodeBorderR, KindKey::BarCodeBorderT,
                           KindKey::BarCodeBorderB};
    const QVariantMap a = code.getProperty();
    const QVariantMap b = copy->getProperty();
    for (const QString& key : keys)
        QCOMPARE(b.value(key), a.value(key));
    // Both outlines are generated anew, so equal paths show that the copy holds every setting the
    // drawing depends on, not just a copied path.
    QVERIFY(copy->createSVGPath());
    QVERIFY(code.createSVGPath());
    QCOMPARE(copy->m_listPath, code.m_listPath);
}

void TestCObjBarCode::markingOrder_data()
{
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<bool>("hatchFirst");

    QTest::newRow("3: hatch first") << 3 << true;
    QTest::newRow("19: outline first") << 19 << false;
}

void TestCObjBarCode::markingOrder()
{
    QFETCH(int, fillMode);
    QFETCH(bool, hatchFirst);

    CObjBarCode code;
    putOnField(&code);
    QVariantMap map = codeMap(58, "order", 20, 20);
    map.insert(ObjKey::FillMode, fillMode);
    map.insert(ObjKey::FillSpace, 0.2);
    code.setProperty(map, true);
    const QVariantMap data = code.getAllData();
    // This label tells a reader how to interpret the DataAll pointer, so it is checked before the
    // cast.
    QCOMPARE(data.value(DataKey::DataFillType).toString(), QString("QPainterPathList"));
    const auto* list = static_cast<const QList<QPainterPath>*>(data.value(DataKey::DataAll).value<void*>());
    QVERIFY(list);
    QCOMPARE(list->size(), 2);
    const QPainterPath& outline = code.m_listPath.first();
    // Both modes give the same two paths and differ only in order; finding the outline at one
    // index places the hatch at the other.
    QCOMPARE(hatchFirst ? list->at(1) : list->at(0), outline);
}

void TestCObjBarCode::linearTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("linear");
    // These are the linear types that scans_data also encodes; the second loop holds its
    // two-dimensional ones and type 1.
    for (int t : {20, 8, 25, 34, 37})
        QTest::newRow(qPrintable(QString::number(t))) << t << true;
    for (int t : {58, 97, 71, 55, 1})
        QTest::newRow(qPrintable(QString::number(t))) << t << false;
}

void TestCObjBarCode::linearTypes()
{
    QFETCH(int, type);
    QFETCH(bool, linear);
    CObjBarCode code;
    putOnField(&code);
    // No text is given, since isOneBarcode has to answer from the type alone.
    QVariantMap map{{KindKey::BarCodeType, type}};
    code.setProperty(map, false);
    QCOMPARE(code.isOneBarcode(), linear);
}

void TestCObjBarCode::noTemporaryFileLeft()
{
    // The listing is compared with an earlier one instead of with an empty list, so files already
    // lying in the temporary folder do not matter.
    const QStringList before = QDir::temp().entryList({"barcode-*.svg"});
    CObjBarCode code;
    putOnField(&code);
    QVERIFY(code.setText("temp"));
    QCOMPARE(QDir::temp().entryList({"barcode-*.svg"}), before);
}

// Supplies main with an application object. The .moc include after it is needed because a class
// with Q_OBJECT is defined in a .cpp, and it must come after that class.
QTEST_MAIN(TestCObjBarCode)
#include "tst_cobjbarcode.moc"
