#include <QtTest>

#include <QPainter>
#include <QTemporaryDir>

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
};

void TestZintSymbol::renderScans_data()
{
    QTest::addColumn<int>("symbology");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Code 128") << 20 << "BeamDesk-128" << "BeamDesk-128";
    QTest::newRow("Code 39") << 8 << "LASER39" << "LASER39";
    QTest::newRow("Code 93") << 25 << "CODE93" << "CODE93";
    // UPC-A and UPC-E carry their check digit in the decoded text.
    QTest::newRow("UPC-A") << 34 << "01234567890" << "012345678905";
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
    QImage image(900, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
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
    QVERIFY(!QFile::exists(file));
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
    QVERIFY(!svg.toLower().contains("fill=\"#ffffff\""));
}

QTEST_MAIN(TestZintSymbol)
#include "tst_zintsymbol.moc"
