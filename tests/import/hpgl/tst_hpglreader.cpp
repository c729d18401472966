/*
 * Runs HPGL text through the scanner into a Plotter and checks the path that comes out, from
 * single commands up to a whole file. The text is scanned first; then the raw moves and lines are
 * read from penPath, or the drawing is taken from getAllPath, scaled and centred in a square and
 * without repeated sub-paths. Other tests call the duplicate removal and its tolerance directly,
 * or hpglDrawing, which takes raw bytes and gives a reason when the text is cut short. The path
 * has y pointing down, so expected y values have the opposite sign of those in the code.
 */
#include <QtTest>

#include "common/testpaths.h"
#include "import/hpgl/hpglscanner.h"
#include "import/hpgl/plotter.h"

namespace {

// "M x,y L x,y ..." for a path of moves and lines.
QString describe(const QPainterPath& path)
{
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QChar kind = e.isMoveTo() ? 'M' : e.isLineTo() ? 'L' : 'C';
        // Twelve digits keep the largest coordinate, 2147483647, in full; six would turn it into
        // 2.14748e+09. An empty path gives an empty string, as the rows with nothing drawn expect.
        parts << QStringLiteral("%1%2,%3").arg(kind).arg(e.x, 0, 'g', 12).arg(e.y, 0, 'g', 12);
    }
    return parts.join(' ');
}

void scan(Plotter& plotter, const QByteArray& code)
{
    // Has to come before the text: penCommandWithoutPairsSetsPenOnly scans three texts with one
    // plotter, and each must start afresh.
    plotter.initialize();
    HPGLScanner scanner(&plotter);
    scanner.scanHPGLCode(code.toStdString());
}

// What the importers do with a file: bytes up to the first zero, line breaks removed.
QByteArray prepared(const QByteArray& bytes)
{
    // Without a zero byte indexOf gives -1, which is no length to cut at, so the full size is
    // used. Latin-1 maps each byte to one character; on the way back to UTF-8 a byte above 127
    // becomes two.
    QString text = QString::fromLatin1(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size()
                                                                           : bytes.indexOf('\0')));
    text.remove('\r').remove('\n');
    return text.toUtf8();
}

} // namespace

class TestHpglReader : public QObject
{
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void penCommandWithoutPairsSetsPenOnly();
    void fit_data();
    void fit();
    void duplicates_data();
    void duplicates();
    void duplicatesFoundAcrossCells_data();
    void duplicatesFoundAcrossCells();
    void pathsEqualTolerance_data();
    void pathsEqualTolerance();
    void fileAsTheImportersReadIt();
    void cutShort_data();
    void cutShort();
};

void TestHpglReader::commands_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("path");

    QTest::newRow("square corner") << QByteArray("IN;PU0,0;PD100,0,100,100;")
                                   << "M0,0 L100,0 L100,-100";
    QTest::newRow("lower case") << QByteArray("in;pu0,0;pd100,0,100,100;")
                                << "M0,0 L100,0 L100,-100";
    QTest::newRow("other commands skipped") << QByteArray("IN;SP1;PU0,0;VS10;PD100,0;SC0,1,0,1;")
                                            << "M0,0 L100,0";
    // Without a PU the first line starts at the origin, hence the M0,0.
    QTest::newRow("negative y") << QByteArray("IN;PD5,-3;") << "M0,0 L5,3";
    QTest::newRow("both negative") << QByteArray("IN;PD-5,-35;") << "M0,0 L-5,35";
    QTest::newRow("sign does not carry to next pair") << QByteArray("IN;PD-5,5,10,10;")
                                                      << "M0,0 L-5,-5 L10,-10";
    QTest::newRow("blanks separate numbers") << QByteArray("IN;PD10 20 30 40;")
                                             << "M0,0 L10,-20 L30,-40";
    // The x of 100 has no y, so PD adds no line, and the command after it is used up in the search
    // for one. Reading starts afresh at PD10,10.
    QTest::newRow("x without y swallows next command")
        << QByteArray("IN;PD100;PU0,0;PD10,10;") << "M0,0 L10,-10";
    // The pair before the stray comma is kept, but PU0,0 is lost: had it been read, an M0,0 would
    // stand between the two lines.
    QTest::newRow("trailing separator swallows next command")
        << QByteArray("IN;PD10,10,;PU0,0;PD20,20;") << "M0,0 L10,-10 L20,-20";
    // The blank costs the whole command: 10,10 is not drawn, and the next line starts from the
    // origin.
    QTest::newRow("blank before first number") << QByteArray("IN;PD 10,10;PD20,20;")
                                               << "M0,0 L20,-20";
    QTest::newRow("blank after semicolon") << QByteArray("IN; PU0,0;PD10,10;") << "M0,0 L10,-10";
    // What follows IN up to the semicolon is skipped with it, so PD10,10 is not drawn.
    QTest::newRow("IN without semicolon") << QByteArray("IN PD10,10;PD20,20;") << "M0,0 L20,-20";
    // Removing the line breaks leaves INPU0,0PD10,10, with no semicolon to end a command, so
    // nothing is drawn.
    QTest::newRow("line breaks instead of semicolons")
        << prepared("IN\r\nPU0,0\r\nPD10,10\r\n") << "";
    // PA goes on with the pen as it stands. Before the first PU or PD, and again after IN, the pen
    // is neither up nor down, and PA adds nothing.
    QTest::newRow("PA before any pen command") << QByteArray("PA10,10;PA20,20;") << "";
    QTest::newRow("PA right after IN") << QByteArray("PD1,1;IN;PA10,10;") << "M0,0 L1,-1";
    QTest::newRow("PA keeps pen down") << QByteArray("IN;PD1,1;PA10,10;") << "M0,0 L1,-1 L10,-10";
    // IN lifts the pen and puts it back at the origin; what was drawn stays.
    QTest::newRow("IN keeps the drawing, next line from the origin")
        << QByteArray("PU10,10;PD20,20;IN;PD5,5;") << "M10,-10 L20,-20 M0,0 L5,-5";
    QTest::newRow("IN then a pen-up move") << QByteArray("PU10,10;PD20,20;IN;PU30,30;PD40,40;")
                                           << "M10,-10 L20,-20 M30,-30 L40,-40";
    // What an SVG editor's plot export ends with.
    QTest::newRow("closing IN") << QByteArray("IN;SP1;PU0,0;PD4000,0,4000,2000,0,2000,0,0;SP0;IN;")
                                << "M0,0 L4000,0 L4000,-2000 L0,-2000 L0,0";
    QTest::newRow("empty") << QByteArray("") << "";
    QTest::newRow("bytes above 127") << QByteArray("IN;\xc3\xa4\xff;PD1,1;") << "M0,0 L1,-1";
    // The y of -2147483647 can be negated within a 32-bit int; -2147483648 could not.
    QTest::newRow("largest coordinates") << QByteArray("IN;PD2147483647,-2147483647;")
                                         << "M0,0 L2147483647,2147483647";
    // One number too large drops the whole command, the valid pair 6,6 included, and the next line
    // goes on from 1,-1.
    QTest::newRow("overflowing number is malformed")
        << QByteArray("IN;PD1,1;PD99999999999,5,6,6;PD7,7;") << "M0,0 L1,-1 L7,-7";
    QTest::newRow("overflowing y is malformed")
        << QByteArray("IN;PD1,-21474836480;PD3,3;") << "M0,0 L3,-3";
}

void TestHpglReader::commands()
{
    QFETCH(QByteArray, code);
    QFETCH(QString, path);
    Plotter plotter;
    scan(plotter, code);
    QCOMPARE(describe(plotter.penPath()), path);
}

void TestHpglReader::penCommandWithoutPairsSetsPenOnly()
{
    // PU and PD without coordinates change the pen but add nothing to the path. IN sets it to
    // PenNone, not to PenUp.
    Plotter plotter;
    scan(plotter, "IN;PU;");
    QCOMPARE(plotter.penState(), Plotter::PenUp);
    scan(plotter, "IN;PU;PD;");
    QCOMPARE(plotter.penState(), Plotter::PenDown);
    QVERIFY(plotter.penPath().isEmpty());
    scan(plotter, "PD;IN;");
    QCOMPARE(plotter.penState(), Plotter::PenNone);
}

void TestHpglReader::fit_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<float>("size");
    QTest::addColumn<QRectF>("bounds");

    // The longer side sets the scale, 26214 / 200 = 131.07. The height becomes 13107, and the
    // space left is split evenly: (26214 - 13107) / 2 = 6553.5.
    QTest::newRow("200 x 100 into 26214") << QByteArray("IN;PU0,0;PD200,0,200,100,0,100,0,0;")
                                          << 26214.0f << QRectF(0, 6553.5, 26214, 13107);
    QTest::newRow("off-origin drawing is centred")
        << QByteArray("IN;PU-500,300;PD-300,300,-300,400;") << 26214.0f
        << QRectF(0, 6553.5, 26214, 13107);
    // With a width of 0 only the height can give a scale; x ends up in the middle, at 26214 / 2.
    QTest::newRow("vertical line scales by height") << QByteArray("IN;PU0,0;PD0,100;")
                                                    << 26214.0f << QRectF(13107, 0, 0, 26214);
    // The scale is 64 / 400 = 0.16, so the width is 16 and the left edge (64 - 16) / 2 = 24.
    QTest::newRow("thumbnail") << QByteArray("IN;PU0,0;PD100,0,100,400;") << 64.0f
                               << QRectF(24, 0, 16, 64);
    // The trailing pen-up move counts in the extent but is not part of the result.
    QTest::newRow("pen-up move widens the extent") << QByteArray("IN;PU0,0;PD100,0;PU300,0;")
                                                   << 300.0f << QRectF(100, 150, 100, 0);
    // The origin IN returns the pen to is no point of the drawing.
    QTest::newRow("closing IN adds no extent") << QByteArray("IN;PU100,0;PD200,0,200,100;IN;")
                                               << 100.0f << QRectF(0, 0, 100, 100);
}

// The scale and the centring use different extents. In the row with the trailing pen-up move, the
// extent of 300 gives a scale of 300 / 300 = 1, but the drawn line of 100 is what is centred, so
// its left edge is (300 - 100) / 2 = 100.
void TestHpglReader::fit()
{
    QFETCH(QByteArray, code);
    QFETCH(float, size);
    QFETCH(QRectF, bounds);
    Plotter plotter;
    scan(plotter, code);
    const QRectF r = plotter.getAllPath(size, size).controlPointRect();
    // The scale is held as a float: a few thousandths of a unit.
    const double tol = 0.01;
    QVERIFY2(qAbs(r.left() - bounds.left()) < tol && qAbs(r.top() - bounds.top()) < tol
                 && qAbs(r.width() - bounds.width()) < tol
                 && qAbs(r.height() - bounds.height()) < tol,
             qPrintable(QStringLiteral("got %1,%2 %3x%4")
                            .arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height())));
}

void TestHpglReader::duplicates_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("elements");

    const QByteArray cw("PU0,0;PD10,0,10,10,0,10,0,0;");
    const QByteArray ccw("PU0,0;PD0,10,10,10,10,0,0,0;");
    // A square is one move and four lines, 5 elements. The same square drawn the other way round
    // has its points in another order and counts as different, while a repeat is found even when
    // another sub-path lies between.
    QTest::newRow("square twice, same direction") << "IN;" + cw + cw << 5;
    QTest::newRow("square both directions") << "IN;" + cw + ccw << 10;
    QTest::newRow("repeat after another square") << "IN;" + cw + ccw + cw << 10;
    QTest::newRow("empty") << QByteArray("IN;") << 0;
    QTest::newRow("pen-up moves only") << QByteArray("IN;PU10,10;PU20,20,30,30;") << 0;
}

void TestHpglReader::duplicates()
{
    QFETCH(QByteArray, code);
    QFETCH(int, elements);
    Plotter plotter;
    scan(plotter, code);
    const QPainterPath fitted = plotter.getAllPath(26214, 26214);
    QCOMPARE(fitted.elementCount(), elements);
    // Read after getAllPath: the repeats must be gone from the plotter's own path too, not just
    // from the fitted one.
    QCOMPARE(plotter.penPath().elementCount(), elements);
}

// Sub-paths equal within the relative tolerance whose start points lie on
// either side of a whole number, or around very large values.
void TestHpglReader::duplicatesFoundAcrossCells_data()
{
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<int>("kept");
    // The two x values differ by 1e-13, within the relative tolerance of 1e-12, yet round down to
    // 0 and 1. A search that looked only among starts with the same whole number would miss the
    // pair.
    QTest::newRow("either side of 1") << QPointF(0.9999999999999, 5) << QPointF(1, 5) << 1;
    QTest::newRow("either side of -3") << QPointF(7, -3.0000000000001) << QPointF(7, -3) << 1;
    QTest::newRow("around 2^39") << QPointF(549755813887.8, 0) << QPointF(549755813888.1, 0) << 1;
    QTest::newRow("huge") << QPointF(1e12, 2e12) << QPointF(1e12 + 0.5, 2e12) << 1;
    QTest::newRow("distinct neighbours") << QPointF(1, 5) << QPointF(1.5, 5) << 2;
}

void TestHpglReader::duplicatesFoundAcrossCells()
{
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(int, kept);
    QPainterPath path;
    // The sub-path at (100, 100) keeps a and b from being neighbours and is itself kept, which is
    // the 1 added to the expected count.
    for (const QPointF& p : {a, QPointF(100, 100), b}) {
        path.moveTo(p);
        path.lineTo(p.x() + 10, p.y() + 10);
    }
    removeDuplicatePaths(path);
    int moves = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        moves += path.elementAt(i).isMoveTo();
    QCOMPARE(moves, kept + 1);
}

void TestHpglReader::pathsEqualTolerance_data()
{
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("same") << QPointF(1, 2) << QPointF(1, 2) << true;
    // The difference is 1e-7 / 1e6 = 1e-13 of the value; the next row is off by 1e-9 of it and
    // must differ.
    QTest::newRow("within 1e-12 relative") << QPointF(1e6, 2) << QPointF(1e6 + 1e-7, 2) << true;
    QTest::newRow("beyond 1e-12 relative") << QPointF(1, 2) << QPointF(1 + 1e-9, 2) << false;
    // The tolerance scales with the values, so next to 0 it shrinks to nothing and even 1e-300 is
    // different.
    QTest::newRow("zero equals only zero") << QPointF(0, 2) << QPointF(1e-300, 2) << false;
}

void TestHpglReader::pathsEqualTolerance()
{
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(bool, equal);
    QPainterPath pa(QPointF(5, 5));
    pa.lineTo(a);
    QPainterPath pb(QPointF(5, 5));
    pb.lineTo(b);
    QCOMPARE(pathsEqual(pa, pb), equal);

    // Reaching the point by a move must not pass for a line to it: the kind of each element
    // counts, not just its position.
    QPainterPath moveInstead(QPointF(5, 5));
    moveInstead.moveTo(a);
    moveInstead.lineTo(a);
    QVERIFY(!pathsEqual(pa, moveInstead));
    QVERIFY(pathsEqual(QPainterPath(), QPainterPath()));
}

void TestHpglReader::fileAsTheImportersReadIt()
{
    QFile file(QString(BEAMDESK_TEST_DATA) + "/import/frame.plt");
    QVERIFY(file.open(QIODevice::ReadOnly));
    Plotter plotter;
    scan(plotter, prepared(file.readAll()));
    // The inner square is drawn twice and kept once: 5 + 5 elements.
    const QPainterPath path = plotter.getAllPath(26214, 26214);
    QCOMPARE(path.elementCount(), 10);
    const QRectF r = path.controlPointRect();
    QVERIFY(qAbs(r.width() - 26214) < 0.01);
    QVERIFY(qAbs(r.center().x() - 13107) < 0.01 && qAbs(r.center().y() - 13107) < 0.01);
}

// A text that stops inside a pen command lost its moves: nothing is drawn,
// the line and what is left of the command told. One that stops inside a
// skipped command or an IN lost nothing drawn.
void TestHpglReader::cutShort_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");  // 0: drawn whole
    QTest::addColumn<QString>("command");
    QTest::newRow("whole") << QByteArray("IN;PU0,0;PD100,0,100,100;") << 0 << QString();
    QTest::newRow("whole, CR LF after each command") << QByteArray("IN;\r\nPU0,0;\r\nPD100,0,100,100;\r\n") << 0
                                                     << QString();
    QTest::newRow("a skipped command without its ;") << QByteArray("IN;PU0,0;PD100,0,100,100;SP0") << 0 << QString();
    QTest::newRow("a blank after the last ;") << QByteArray("IN;PU0,0;PD100,0,100,100; ") << 0 << QString();
    QTest::newRow("cut inside a number") << QByteArray("IN;\nPU0,0;\nPD100,0,100,10") << 3 << "PD100,0,100,10";
    QTest::newRow("cut after an x") << QByteArray("IN;\nPU0,0;\nPD100,0,100") << 3 << "PD100,0,100";
    QTest::newRow("cut after a separator") << QByteArray("IN;\nPU0,0;\nPD100,0,") << 3 << "PD100,0,";
    QTest::newRow("cut before the ;") << QByteArray("IN;\nPU0,0;\nPD100,0") << 3 << "PD100,0";
    QTest::newRow("cut after the letters") << QByteArray("IN;PU0,0;PD") << 1 << "PD";
    QTest::newRow("cut inside IN, nothing drawn lost") << QByteArray("IN;PU0,0;PD100,0,100,100;IN") << 0 << QString();
    // A lone P may be the start of a PU, PD or PA, so it counts as a lost pen command, unlike the
    // cut IN above.
    QTest::newRow("cut after P") << QByteArray("IN;PU0,0;PD100,0,100,100;P") << 1 << "P";
    QTest::newRow("cut, CR alone") << QByteArray("IN;\rPU0,0;\rPD100,0,10") << 3 << "PD100,0,10";
    QTest::newRow("cut, line ends mixed, one after the cut")
        << QByteArray("IN;\r\nPU0,0;\rPD100,\n0,10\n") << 4 << "PD100,0,10";
    // A long command is told by its first 24 characters and an ellipsis.
    QTest::newRow("a long command cut") << "IN;PU0,0;PD" + QByteArray("100,100,").repeated(10) + "1" << 1
                                        << "PD100,100,100,100,100,10…";
}

void TestHpglReader::cutShort()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, command);
    // Starts with text in it, so the check for empty shows that a whole drawing clears an old
    // reason.
    QString why = QStringLiteral("left from before");
    const QPainterPath drawn = hpglDrawing(bytes, 100, 100, &why);
    if (line == 0) {
        QVERIFY(why.isEmpty());
        QCOMPARE(drawn.elementCount(), 3);
        return;
    }
    QVERIFY(drawn.isEmpty());
    QVERIFY2(why.contains(QStringLiteral(" %1 ").arg(line)), qPrintable(why));
    QVERIFY2(why.contains(QStringLiteral("“%1”").arg(command)), qPrintable(why));
}

QTEST_MAIN(TestHpglReader)
#include "tst_hpglreader.moc"
