/*
 * Checks barcode symbols made through libzint along three routes: painted on an image, saved as
 * SVG, and handed over directly as painter paths. The painted image is decoded again to prove that
 * it scans, and the direct paths are compared with those read back from the SVG file, which serves
 * as the reference. Other tests pin what happens when a text is refused or a shape is left to the
 * file, and that neither an earlier symbol nor an outline prepared in advance alters a result.
 * Settings go in before any output is asked for, and the outcome is read from the return value and
 * the stored error.
 */
#include <QtTest>

#include <QPainter>
#include <QTemporaryDir>

#include "import/svg/svg2qpainterpath.h"
#include "objects/zintsymbol.h"
#include "common/objects_barcodedecode.h"

class TestZintSymbol : public QObject
{
    Q_OBJECT
private slots:
    void renderScans_data();
    void renderScans();
    void refusedText_data();
    void refusedText();
    void svgWithoutBackground();
    void outlineMatchesFile_data();
    void outlineMatchesFile();
    void outlineLeavesOtherShapesToFile();
    void nothingCarriedToTheNextSymbol_data();
    void nothingCarriedToTheNextSymbol();
    void preparedOutlineIsTheEncodedOne_data();
    void preparedOutlineIsTheEncodedOne();
};

void TestZintSymbol::renderScans_data()
{
    QTest::addColumn<int>("symbology");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The number is libzint's symbology id, and the row name says which code it selects.
    QTest::newRow("Code 128") << 20 << "BeamDesk-128" << "BeamDesk-128";
    QTest::newRow("Code 39") << 8 << "LASER39" << "LASER39";
    QTest::newRow("Code 93") << 25 << "CODE93" << "CODE93";
    // UPC-A and UPC-E carry their check digit in the decoded text.
    QTest::newRow("UPC-A") << 34 << "01234567890" << "012345678905";
    // The first seven digits are the input and the eighth is the check digit. In the UPC-A row
    // above, the digits in odd places sum to 20 and those in even places to 25; 3 * 20 + 25 = 85,
    // so 5 brings it to a multiple of ten.
    QTest::newRow("UPC-E") << 37 << "0123456" << "01234565";
    QTest::newRow("Data Matrix") << 71 << "DM 2026" << "DM 2026";
    QTest::newRow("Micro QR") << 97 << "12345" << "12345";
    QTest::newRow("PDF417") << 55 << "pdf417 text" << "pdf417 text";
    QTest::newRow("QR Code") << 58 << QString::fromUtf8("激光 marking") << QString::fromUtf8("激光 marking");
}

void TestZintSymbol::renderScans()
{
    QFETCH(int, symbology);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    ZintSymbol zint;
    zint.setSymbol(symbology);
    zint.setText(text);
    zint.setShowText(false);
    // White all round: the target rectangle leaves 50 pixels free on each side, which gives the
    // decoder a quiet zone.
    QImage image(900, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is read for decoding.
        QPainter painter(&image);
        QVERIFY2(zint.render(painter, QRectF(50, 50, 800, 400), true), qPrintable(zint.lastError()));
    }
    QCOMPARE(BarcodeDecode::decode(image), expected);
}

void TestZintSymbol::refusedText_data()
{
    QTest::addColumn<int>("symbology");
    QTest::addColumn<QString>("text");

    QTest::newRow("letters in UPC-A") << 34 << "ABC";
    QTest::newRow("UPC-A too long") << 34 << "0123456789012345";
    // Letters alone are allowed here, but 60 of them are far more than the largest Micro QR symbol
    // can hold.
    QTest::newRow("Micro QR too long") << 97 << QString(60, QLatin1Char('A'));
}

void TestZintSymbol::refusedText()
{
    QFETCH(int, symbology);
    QFETCH(QString, text);

    QTemporaryDir dir;
    const QString file = dir.filePath("refused.svg");
    ZintSymbol zint;
    zint.setSymbol(symbology);
    zint.setText(text);
    QVERIFY(!zint.save_to_file(file));
    QVERIFY(zint.hasErrors());
    QVERIFY(zint.lastError().startsWith("Error "));
    // A refusal must leave no empty or partial file behind for a later step to pick up.
    QVERIFY(!QFile::exists(file));

    // The direct outline refuses the same text with the same message.
    const QString message = zint.lastError();
    // Filled with recognisable values, so the checks below show that a refusal leaves the caller's
    // outputs as they were.
    QList<QPainterPath> paths{QPainterPath(QPointF(1, 1))};
    float w = 7, h = 8;
    QCOMPARE(zint.outlinePaths(paths, w, h), ZintSymbol::OutlineRefused);
    QCOMPARE(zint.lastError(), message);
    QCOMPARE(paths.size(), 1);
    QCOMPARE(w, 7.0f);
}

// A transparent background leaves only the dark modules in the SVG.
void TestZintSymbol::svgWithoutBackground()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("code.svg");
    ZintSymbol zint;
    zint.setSymbol(58);
    zint.setText("hello");
    zint.setShowText(false);
    zint.setBgColor(QColor(255, 255, 255, 0));
    QVERIFY(zint.save_to_file(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray svg = f.readAll();
    QVERIFY(svg.contains("<svg"));
    // Lower-casing first makes the check catch the colour in either spelling of its hex digits.
    QVERIFY(!svg.toLower().contains("fill=\"#ffffff\""));
}

void TestZintSymbol::outlineMatchesFile_data()
{
    QTest::addColumn<int>("symbology");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("option1");
    QTest::addColumn<int>("option2");

    // Both options are passed on to libzint, and their meaning depends on the symbology: for QR
    // Code option1 is the error correction level, with 4 for H, while for PDF417 option2 is the
    // number of columns. A value of -1 or 0 leaves the choice to the library.
    QTest::newRow("Code 128") << 20 << "BeamDesk-128" << 1 << 0;
    QTest::newRow("Code 128 digits") << 20 << "0123456789" << -1 << 0;
    QTest::newRow("Code 39") << 8 << "LASER39" << 1 << 0;
    QTest::newRow("Code 93") << 25 << "CODE93" << 1 << 0;
    QTest::newRow("UPC-A") << 34 << "01234567890" << 1 << 0;
    QTest::newRow("UPC-E") << 37 << "0123456" << 1 << 0;
    QTest::newRow("Data Matrix") << 71 << "DM 2026" << 1 << 0;
    QTest::newRow("Data Matrix rectangular") << 71 << "DM 2026" << -1 << 25;
    QTest::newRow("Micro QR") << 97 << "12345" << 1 << 0;
    QTest::newRow("PDF417") << 55 << "pdf417 text" << 1 << 0;
    QTest::newRow("PDF417 columns") << 55 << "pdf417 text" << 2 << 3;
    QTest::newRow("QR Code") << 58 << QString::fromUtf8("激光 marking") << 1 << 0;
    QTest::newRow("QR Code level H") << 58 << "https://127.0.0.1/lot/42" << 4 << 0;
}

// The outline taken straight from libzint is the one the vector file gives
// through the SVG reader, element for element.
void TestZintSymbol::outlineMatchesFile()
{
    QFETCH(int, symbology);
    QFETCH(QString, text);
    QFETCH(int, option1);
    QFETCH(int, option2);

    ZintSymbol zint;
    zint.setSymbol(symbology);
    zint.setText(text);
    zint.setOption1(option1);
    zint.setOption2(option2);
    zint.setShowText(false);
    // With an opaque background the file would hold more than the dark modules, and the two lists
    // would no longer describe the same shapes.
    zint.setBgColor(QColor(255, 255, 255, 0));

    QTemporaryDir dir;
    const QString file = dir.filePath("code.svg");
    QVERIFY2(zint.save_to_file(file), qPrintable(zint.lastError()));
    QList<QPainterPath> fromFile;
    float fileW = 0, fileH = 0;
    QVERIFY(svg2QPainterPath(file, 96, fromFile, fileW, fileH));

    QList<QPainterPath> direct;
    float w = 0, h = 0;
    QCOMPARE(zint.outlinePaths(direct, w, h), ZintSymbol::OutlineDone);
    QCOMPARE(w, fileW);
    QCOMPARE(h, fileH);
    QCOMPARE(direct.size(), fromFile.size());
    // Two empty lists would pass every comparison here.
    QVERIFY(!direct.isEmpty());
    for (int i = 0; i < direct.size(); ++i) {
        const QPainterPath& a = direct.at(i);
        const QPainterPath& b = fromFile.at(i);
        QCOMPARE(a.elementCount(), b.elementCount());
        QCOMPARE(a.fillRule(), b.fillRule());
        for (int k = 0; k < a.elementCount(); ++k) {
            const QPainterPath::Element ea = a.elementAt(k);
            const QPainterPath::Element eb = b.elementAt(k);
            // Compared with plain != because QPointF's own comparison tolerates small differences,
            // and the two routes must agree to the last bit. The message prints 17 significant
            // digits, enough to tell any two doubles apart.
            if (ea.type != eb.type || ea.x != eb.x || ea.y != eb.y)
                QFAIL(qPrintable(QString("path %1 element %2: (%3, %4) type %5, file (%6, %7) type %8")
                                     .arg(i).arg(k).arg(ea.x, 0, 'g', 17).arg(ea.y, 0, 'g', 17).arg(ea.type)
                                     .arg(eb.x, 0, 'g', 17).arg(eb.y, 0, 'g', 17).arg(eb.type)));
        }
    }
}

// MaxiCode draws hexagons and rings: the direct outline leaves it alone.
void TestZintSymbol::outlineLeavesOtherShapesToFile()
{
    ZintSymbol zint;
    zint.setSymbol(57);
    zint.setText("MAXI 57");
    zint.setShowText(false);
    QList<QPainterPath> paths{QPainterPath(QPointF(1, 1))};
    float w = 7, h = 8;
    // A different answer from OutlineRefused: the text is fine, only the shapes are not drawn by
    // this route, so a caller can still go through the file. The outputs stay untouched here too.
    QCOMPARE(zint.outlinePaths(paths, w, h), ZintSymbol::OutlineUnsupported);
    QCOMPARE(paths.size(), 1);
    QCOMPARE(w, 7.0f);
    QCOMPARE(h, 8.0f);
}

void TestZintSymbol::nothingCarriedToTheNextSymbol_data()
{
    // Symbols that leave much behind in libzint's structure: many rows,
    // heights and options of their own, a refusal.
    QTest::addColumn<int>("symbology");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("option1");
    QTest::addColumn<int>("option2");
    QTest::newRow("PDF417, many rows") << 55 << QString(300, QLatin1Char('x')) << 5 << 3;
    // For QR Code, option1 sets the level and option2 the version.
    QTest::newRow("QR, version 12, level H") << 58 << QString(150, QLatin1Char('7')) << 4 << 12;
    QTest::newRow("Data Matrix") << 71 << QString("DM 2026 lot 5") << -1 << 0;
    QTest::newRow("refused UPC-A") << 34 << QString("not digits") << -1 << 0;
}

void TestZintSymbol::nothingCarriedToTheNextSymbol()
{
    // A symbol comes out the same whatever was encoded before it.
    QFETCH(int, symbology);
    QFETCH(QString, text);
    QFETCH(int, option1);
    QFETCH(int, option2);
    // Builds a new object on each call, so anything that differs between two calls must come from
    // state outside the object. A failed outline gives an empty list.
    const auto outline = [](float& w, float& h) {
        ZintSymbol code;
        code.setSymbol(20);
        code.setText("A-12");
        code.setShowText(false);
        QList<QPainterPath> paths;
        const bool done = code.outlinePaths(paths, w, h) == ZintSymbol::OutlineDone;
        return done ? paths : QList<QPainterPath>();
    };
    float w0 = 0, h0 = 0;
    const QList<QPainterPath> first = outline(w0, h0);
    // Needed because a failure gives an empty list, and two failures would otherwise count as
    // equal.
    QVERIFY(!first.isEmpty());
    QTemporaryDir dir;
    ZintSymbol code;
    code.setSymbol(20);
    code.setText("A-12");
    code.setShowText(false);
    // Reference file, written before the other symbol is touched. The same object writes again at
    // the end.
    QVERIFY(code.save_to_file(dir.filePath("a.svg")));

    ZintSymbol other;
    other.setSymbol(symbology);
    other.setText(text);
    other.setOption1(option1);
    other.setOption2(option2);
    // Colours unlike those of the reference symbol, so a colour left behind would show up in its
    // second file.
    other.setFgColor(QColor(10, 20, 30));
    other.setBgColor(QColor(200, 210, 220, 0));
    QList<QPainterPath> otherPaths;
    float ow = 0, oh = 0;
    // All three routes are run, since each may leave something behind. Their results are not
    // checked, because the last row is refused on purpose and a refusal has to leave no trace
    // either.
    other.outlinePaths(otherPaths, ow, oh);
    QImage image(300, 300, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        other.render(painter, QRectF(0, 0, 300, 300), true);
    }
    other.save_to_file(dir.filePath("other.svg"));

    float w1 = 0, h1 = 0;
    const QList<QPainterPath> again = outline(w1, h1);
    QCOMPARE(w1, w0);
    QCOMPARE(h1, h0);
    QCOMPARE(again.size(), first.size());
    for (int i = 0; i < first.size(); ++i) {
        QCOMPARE(again.at(i).elementCount(), first.at(i).elementCount());
        for (int k = 0; k < first.at(i).elementCount(); ++k)
            QCOMPARE(QPointF(again.at(i).elementAt(k)), QPointF(first.at(i).elementAt(k)));
    }
    // And its file, byte for byte.
    QVERIFY(code.save_to_file(dir.filePath("b.svg")));
    // The contents must not depend on the file name, as the two files differ in that.
    QFile a(dir.filePath("a.svg"));
    QFile b(dir.filePath("b.svg"));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
}

void TestZintSymbol::preparedOutlineIsTheEncodedOne_data()
{
    QTest::addColumn<int>("symbology");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("option1");

    QTest::newRow("QR Code") << 58 << "BeamDesk" << 1;
    QTest::newRow("Code 128") << 20 << "BeamDesk-128" << 1;
    // Refused, and left to the file: the same answer and message as encoding.
    QTest::newRow("refused UPC-A") << 34 << "not digits" << 1;
    QTest::newRow("MaxiCode") << 57 << "MAXI" << -1;
}

void TestZintSymbol::preparedOutlineIsTheEncodedOne()
{
    QFETCH(int, symbology);
    QFETCH(QString, text);
    QFETCH(int, option1);

    // Takes the text and option1 as arguments, so that neighbours differing in just one of them
    // can be built; the symbology always comes from the row.
    auto symbol = [&](const QString& t, int o1) {
        ZintSymbol zint;
        zint.setSymbol(symbology);
        zint.setText(t);
        zint.setOption1(o1);
        zint.setShowText(false);
        zint.setBgColor(QColor(255, 255, 255, 0));
        return zint;
    };
    ZintSymbol fresh = symbol(text, option1);
    QList<QPainterPath> encoded;
    float ew = 0, eh = 0;
    // Taken before anything is prepared, so it is the plainly encoded answer that the prepared one
    // has to match.
    const ZintSymbol::OutlineResult expected = fresh.outlinePaths(encoded, ew, eh);

    // The same settings twice, and neighbours that differ in one setting
    // only: none may answer for another.
    ZintSymbol::prepareOutlines({symbol(text, option1), symbol(text + "1", option1), symbol(text, option1),
                                 symbol(text, option1 == 1 ? 2 : 1)});
    // Asked twice, because the answer must be the same whether a prepared outline is still held or
    // has to be encoded anew. For QR Code the list held BeamDesk twice, BeamDesk1 once and
    // BeamDesk with option1 2 instead of 1; a lookup that ignored the text or the option could
    // return the wrong one.
    for (int pass = 0; pass < 2; ++pass) {
        ZintSymbol zint = symbol(text, option1);
        QList<QPainterPath> paths;
        float w = 0, h = 0;
        QCOMPARE(zint.outlinePaths(paths, w, h), expected);
        // The error state counts as part of the answer: a prepared refusal must set the same code
        // and message as a fresh one.
        QCOMPARE(zint.error(), fresh.error());
        QCOMPARE(zint.lastError(), fresh.lastError());
        QCOMPARE(paths, encoded);
        // Both sides start at 0, so the sizes also agree in the rows where no outline is produced.
        QCOMPARE(w, ew);
        QCOMPARE(h, eh);
    }
    ZintSymbol::dropPrepared();
    ZintSymbol other = symbol(text + "1", option1);
    ZintSymbol otherFresh = symbol(text + "1", option1);
    QList<QPainterPath> a, b;
    float w = 0, h = 0;
    // This text was among the prepared ones. After dropPrepared two separate objects must still
    // agree on result and paths, so dropping costs no correctness, only the work done ahead.
    QCOMPARE(other.outlinePaths(a, w, h), otherFresh.outlinePaths(b, w, h));
    QCOMPARE(a, b);
}

QTEST_MAIN(TestZintSymbol)
#include "tst_zintsymbol.moc"
