#include <QtTest>

#include <QPushButton>

#include "common/core_gui.h"

// What the style sheet must draw for the buttons it styles by their "type":
// a state the user has to tell apart, and a glyph where the button has no text.
namespace {

// The button as drawn over a white window.
QImage drawn(QPushButton& button)
{
    button.ensurePolished();
    QImage image(button.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    button.render(&image);
    return image;
}

} // namespace

class TestStyleSheet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void solidButtonShowsWhenItCannotBePressed();
    void closeButtonDrawsItsCross();
};

void TestStyleSheet::initTestCase()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    coreInstallStyleSheet();
}

void TestStyleSheet::solidButtonShowsWhenItCannotBePressed()
{
    QWidget host;
    QPushButton enabled(QStringLiteral("停止"), &host);
    QPushButton disabled(QStringLiteral("停止"), &host);
    for (QPushButton* b : {&enabled, &disabled}) {
        b->setProperty("type", QStringLiteral("solidbtn"));
        b->setFixedSize(120, 40);
    }
    disabled.setEnabled(false);
    // A corner inside the rounded border holds the fill, not the caption.
    const QPoint fill(8, 20);
    QVERIFY(drawn(enabled).pixelColor(fill) != drawn(disabled).pixelColor(fill));
}

void TestStyleSheet::closeButtonDrawsItsCross()
{
    QPushButton close;
    close.setProperty("type", QStringLiteral("CloseWnd"));
    close.setFixedSize(20, 20);
    const QImage image = drawn(close);
    // The cross runs through the centre; the corners stay the background.
    const int centre = qGray(image.pixel(10, 10));
    const int corner = qGray(image.pixel(1, 1));
    QVERIFY2(corner - centre > 60, qPrintable(QStringLiteral("centre %1, corner %2").arg(centre).arg(corner)));
}

QTEST_MAIN(TestStyleSheet)
#include "tst_stylesheet.moc"
