// The lens field fit and its correction table: against a least-squares solve
// of the test's own (numpy), on the worked points, and as the simulated
// machine receives the table from the calibration page.
#include <QtTest>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "common/core_gui.h"
#include "common/document_facadefixture.h"
#include "ui/settings/fieldcorrection.h"
#include "ui/settings/settingcaliwnd.h"

using FieldCorrection::PointData;
// Lets lists of points travel as QVariant, which addColumn and QFETCH need in the data-driven
// tests below. The macro has to stand at global scope, ahead of their first use.
Q_DECLARE_METATYPE(QList<FieldCorrection::PointData>)

namespace {

// An independent solve: numpy's SVD least squares (minimum norm for the
// rank-deficient design) and the table evaluated node by node.
const char kLstsqScript[] = R"PY(
import json, sys
import numpy as np
data = json.load(sys.stdin)
w = np.array(data["wanted"], dtype=float)
c = np.array(data["control"], dtype=float)
x, y = w[:, 0], w[:, 1]
A = np.stack([np.ones_like(x), x, y, x*y, x**2, y**2, x**3, y**3, x**2*y, x*y**2, x**3*y, x*y**3], axis=1)
cx = np.linalg.lstsq(A, c[:, 0], rcond=None)[0]
cy = np.linalg.lstsq(A, c[:, 1], rcond=None)[0]
k = float(np.float32(655.35))
table = []
for i in range(65):
    for j in range(65):
        px = i * 1024 / k - 50
        py = 50 - j * 1024 / k
        t = np.array([1, px, py, px*py, px**2, py**2, px**3, py**3, px**2*py, px*py**2, px**3*py, px*py**3])
        X, Y = t @ cx, t @ cy
        table.append([min(max(int((X + 50) * k), 0), 65535), min(max(int((50 - Y) * k), 0), 65535)])
json.dump({"cx": cx.tolist(), "cy": cy.tolist(), "table": table}, sys.stdout)
)PY";

// An empty result means no interpreter was found. Whether numpy can be imported is not looked at
// here: that shows up later as a non-zero exit code in numpySolve().
QString python()
{
    // Debian's interpreter carries numpy (python3-numpy).
    for (const QString& p : {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable("python3")}) {
        if (!p.isEmpty() && QFileInfo(p).isExecutable())
            return p;
    }
    return QString();
}

// Sends both lists as [x, y] pairs to the script's standard input and reads cx, cy and the table
// from its output. Pairing is by position, so entry k of both lists must be the same point. An
// empty object stands for a failed start, a timeout or a script error.
QJsonObject numpySolve(const QList<PointData>& wanted, const QList<PointData>& control)
{
    QJsonArray w, c;
    for (const PointData& p : wanted)
        w.append(QJsonArray{p.x, p.y});
    for (const PointData& p : control)
        c.append(QJsonArray{p.x, p.y});
    QProcess proc;
    proc.start(python(), {QStringLiteral("-c"), QString::fromLatin1(kLstsqScript)});
    if (!proc.waitForStarted(5000))
        return {};
    proc.write(QJsonDocument(QJsonObject{{"wanted", w}, {"control", c}}).toJson());
    // json.load reads up to the end of the input, so without closing the channel the script would
    // keep waiting until the 60 s below run out.
    proc.closeWriteChannel();
    // A Python exception ends in a non-zero exit code; its traceback goes to the test log, which
    // tells a missing numpy from a failed solve.
    if (!proc.waitForFinished(60000) || proc.exitCode() != 0) {
        qWarning().noquote() << proc.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(proc.readAllStandardOutput()).object();
}

// Adds the next message box's text to `text` and closes it; `seen` runs
// while it shows.
void noteAndClose(QString& text, int timeoutMs = 5000, std::function<void()> seen = {})
{
    // Call this before the click that opens the box. `text` is held by reference and filled later,
    // so the caller's string has to outlive the wait, as does whatever `seen` refers to.
    coreOnModal([&text, seen](QWidget* box) {
        for (QLabel* l : box->findChildren<QLabel*>())
            text += l->text();
        if (seen)
            seen();
        box->close();
    }, timeoutMs);
}

// High byte first: 0x7F 0xFF reads as 32767. The uchar casts keep a byte of 0x80 or more from
// being sign-extended and flooding the upper bits of the result.
quint16 u16At(const QByteArray& b, int off)
{
    return quint16((uchar(b.at(off)) << 8) | uchar(b.at(off + 1)));
}

// The outer index i runs along x and j runs down along y; a node is four bytes, x before y. With
// 65 nodes to a row of 260 bytes, node (32, 32) begins at 32 * 260 + 128 = 8448.
QPoint node(const QByteArray& table, int i, int j)
{
    const int off = i * FieldCorrection::kRowBytes + 4 * j;
    return QPoint(u16At(table, off), u16At(table, off + 2));
}

// The page's former starting points: the middle ring at +-32 mm while the
// fit wants +-32.5.
QList<PointData> ringAt32()
{
    QList<PointData> p = FieldCorrection::wantedPositions(100);
    // Entries 9 to 12 are the middle ring. Keeping the signs moves each of them 0.5 mm inward on
    // both axes, for instance (-32.5, 32.5) to (-32, 32).
    for (int k = 9; k <= 12; ++k) {
        p[k].x = p[k].x > 0 ? 32 : -32;
        p[k].y = p[k].y > 0 ? 32 : -32;
    }
    return p;
}

// Points jogged as a user would: a barrel distortion of a few tenths of a mm.
QList<PointData> jogged()
{
    QList<PointData> p = FieldCorrection::wantedPositions(100);
    for (int k = 0; k < p.size(); ++k) {
        // Normalised so that a corner gives (50 * 50 + 50 * 50) / 5000 = 1. It has to be taken
        // before x and y change. Corner 0 at (-50, 50) ends at -50 * 1.004 + 0.1 = -50.1 and 50 *
        // 1.003 = 50.15; the terms in k break the symmetry between the points.
        const double r2 = (p[k].x * p[k].x + p[k].y * p[k].y) / 5000.0;
        p[k].x *= 1 + 0.004 * r2 + 0.0005 * (k % 3);
        p[k].y *= 1 + 0.003 * r2 - 0.0004 * (k % 2);
        // A shift common to all points, so that the constant term of the x fit is exercised too:
        // the centre goes from 0 to 0.1.
        p[k].x += 0.1;
    }
    return p;
}

} // namespace

// The first tests work on the FieldCorrection functions alone, the later ones on the calibration
// page, with a simulated machine where a link is needed. Each page test builds its own fixture, so
// no points or connection carry over from one test to the next.
class TestSettings2FieldFit : public QObject
{
    Q_OBJECT
private slots:
    void agreesWithNumpy_data();
    void agreesWithNumpy();
    void workedCoefficients();
    void workedNodes_data();
    void workedNodes();
    void packetsSplitTheTable();
    void pageStartsAtTheIdentity();
    void writeReachesTheMachine();
    void writeRefusedWithoutLink();
    void writeFailsWhenLinkLost();
};

void TestSettings2FieldFit::agreesWithNumpy_data()
{
    QTest::addColumn<QList<PointData>>("control");
    QTest::newRow("middle ring at 32") << ringAt32();
    QTest::newRow("identity") << FieldCorrection::wantedPositions(100);
    QTest::newRow("jogged") << jogged();
}

void TestSettings2FieldFit::agreesWithNumpy()
{
    QFETCH(QList<PointData>, control);
    if (python().isEmpty())
        QFAIL("python3 with numpy is needed for the reference solve");
    const QList<PointData> wanted = FieldCorrection::wantedPositions(100);
    const QJsonObject ref = numpySolve(wanted, control);
    QVERIFY2(!ref.isEmpty(), "the numpy solve did not run");
    // The flag picks the output axis: true fits the control points' x, false their y, both over
    // the same twelve terms of the wanted positions. On those positions |x| equals |y| or one of
    // them is 0, so x^3y and xy^3 have equal columns and the solution is unique only by its
    // minimum norm.
    const QVector<double> cx = FieldCorrection::solveCoefficients(wanted, control, true);
    const QVector<double> cy = FieldCorrection::solveCoefficients(wanted, control, false);
    const QJsonArray rx = ref.value("cx").toArray();
    const QJsonArray ry = ref.value("cy").toArray();
    QCOMPARE(rx.size(), 12);
    // Terms grow to 50^4 mm^4: compare each coefficient on its own scale.
    const double scale[12] = {50, 1, 1, 1.0 / 50, 1.0 / 50, 1.0 / 50, 1.0 / 2500, 1.0 / 2500,
                              1.0 / 2500, 1.0 / 2500, 1.0 / 125000, 1.0 / 125000};
    // The scales make each tolerance worth the same distance at the field's edge: 1e-9 * 50 = 5e-8
    // mm for the constant, and for x^3y 1e-9 / 125000 * 50^4 = 5e-8 mm as well.
    for (int k = 0; k < 12; ++k) {
        QVERIFY2(qAbs(cx[k] - rx[k].toDouble()) < 1e-9 * scale[k], qPrintable(QString("cx%1 %2 %3").arg(k).arg(cx[k]).arg(rx[k].toDouble())));
        QVERIFY2(qAbs(cy[k] - ry[k].toDouble()) < 1e-9 * scale[k], qPrintable(QString("cy%1 %2 %3").arg(k).arg(cy[k]).arg(ry[k].toDouble())));
    }
    // The pair x^3y, xy^3 is split evenly, never a large pair of opposite sign.
    QVERIFY(qAbs(cx[10] - cx[11]) < 1e-15 && qAbs(cy[10] - cy[11]) < 1e-15);

    // Node by node; a truncation may fall one unit apart where a value lies
    // within rounding of a whole number.
    const QByteArray table = FieldCorrection::correctionTable(wanted, control);
    // Checked first because node() reads by offset and relies on the full 65 * 65 * 4 = 16900
    // bytes being there.
    QCOMPARE(table.size(), FieldCorrection::kTableBytes);
    const QJsonArray nodes = ref.value("table").toArray();
    QCOMPARE(nodes.size(), 65 * 65);
    int off = 0;
    for (int i = 0; i < 65; ++i) {
        for (int j = 0; j < 65; ++j) {
            const QPoint got = node(table, i, j);
            // The script appends its nodes with j running fastest, so node (10, 20) is entry 10 *
            // 65 + 20 = 670.
            const QJsonArray want = nodes[i * 65 + j].toArray();
            if (qAbs(got.x() - want[0].toInt()) > 1 || qAbs(got.y() - want[1].toInt()) > 1)
                ++off;
        }
    }
    // Counting the misses and comparing once reports how many nodes disagree, instead of stopping
    // at the first.
    QCOMPARE(off, 0);
}

// The ring's inward shift is symmetric, so X is odd in x and even in y, which leaves the terms x,
// x^3 and xy^2. Y mirrors this with y, y^3 and x^2y, which is why indices 1, 6, 9 of cx correspond
// to 2, 7, 8 of cy.
void TestSettings2FieldFit::workedCoefficients()
{
    const QList<PointData> wanted = FieldCorrection::wantedPositions(100);
    const QVector<double> cx = FieldCorrection::solveCoefficients(wanted, ringAt32(), true);
    const QVector<double> cy = FieldCorrection::solveCoefficients(wanted, ringAt32(), false);
    QVERIFY(qAbs(cx[1] - 0.982989) < 1e-6);
    QVERIFY(qAbs(cx[6] - 6.80433e-06) < 1e-10);
    QVERIFY(qAbs(cx[9] + 3.22358e-07) < 1e-12);
    QVERIFY(qAbs(cy[2] - 0.982989) < 1e-6);
    QVERIFY(qAbs(cy[7] - 6.80433e-06) < 1e-10);
    QVERIFY(qAbs(cy[8] + 3.22358e-07) < 1e-12);
    // The remaining nine terms of cx must vanish; a value here would mean a skew or offset that
    // the points do not contain.
    for (int k : {0, 2, 3, 4, 5, 7, 8, 10, 11})
        QVERIFY2(qAbs(cx[k]) < 1e-12, qPrintable(QString::number(k)));
}

void TestSettings2FieldFit::workedNodes_data()
{
    QTest::addColumn<QList<PointData>>("control");
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("j");
    QTest::addColumn<QPoint>("value");
    const QList<PointData> identity = FieldCorrection::wantedPositions(100);
    // Node (0, 0) lies at (-50, 50). The worked coefficients give 50 * 0.982989 + 125000 *
    // (6.80433e-06 - 3.22358e-07) = 49.9597 mm on each axis, and (50 - 49.9597) * 655.35 = 26.4
    // truncates to 26.
    QTest::newRow("ring 32: corner") << ringAt32() << 0 << 0 << QPoint(26, 26);
    QTest::newRow("ring 32: centre") << ringAt32() << 32 << 32 << QPoint(32767, 32767);
    // Index 64 stands for 64 * 1024 = 65536, one more than 16 bits hold and slightly beyond -50
    // mm, so the value has to be limited to 65535 rather than wrap to 0.
    QTest::newRow("ring 32: bottom edge limited") << ringAt32() << 32 << 64 << QPoint(32767, 65535);
    QTest::newRow("identity: corner") << identity << 0 << 0 << QPoint(0, 0);
    // With equal wanted and control points a node maps to itself: 10 * 1024 and 20 * 1024.
    QTest::newRow("identity: inside") << identity << 10 << 20 << QPoint(10240, 20480);
    QTest::newRow("identity: last row limited") << identity << 64 << 64 << QPoint(65535, 65535);
}

void TestSettings2FieldFit::workedNodes()
{
    QFETCH(QList<PointData>, control);
    QFETCH(int, i);
    QFETCH(int, j);
    QFETCH(QPoint, value);
    const QByteArray table = FieldCorrection::correctionTable(FieldCorrection::wantedPositions(100), control);
    // One unit too low is accepted in a single coordinate. In both at once it is accepted only
    // where the expected values are non-zero multiples of 1024: (10240, 20480) may come as (10239,
    // 20479), but (26, 26) not as (25, 25).
    const QPoint got = node(table, i, j);
    // An exact fit may truncate 1023.9999999999995 to 1023.
    QVERIFY2(got == value || got == value - QPoint(value.x() % 1024 == 0 && value.x() ? 1 : 0,
                                                    value.y() % 1024 == 0 && value.y() ? 1 : 0)
                 || (got.x() == value.x() && got.y() == value.y() - 1) || (got.x() == value.x() - 1 && got.y() == value.y()),
             qPrintable(QString("%1,%2").arg(got.x()).arg(got.y())));
}

void TestSettings2FieldFit::packetsSplitTheTable()
{
    const QByteArray table = FieldCorrection::correctionTable(FieldCorrection::wantedPositions(100), jogged());
    const QList<QByteArray> packets = FieldCorrection::tablePackets(table);
    // 65 rows at 13 rows to a packet.
    QCOMPARE(packets.size(), 5);
    QByteArray joined;
    for (int p = 0; p < 5; ++p) {
        // One leading byte with the packet's first row, then 13 * 260 = 3380 bytes of table.
        // Packet 2 therefore begins with 26.
        QCOMPARE(packets[p].size(), 3381);
        QCOMPARE(int(uchar(packets[p].at(0))), 13 * p);
        joined += packets[p].mid(1);
    }
    // With the leading bytes dropped, the packets in list order must give the table back without
    // gap or overlap.
    QCOMPARE(joined, table);
}

void TestSettings2FieldFit::pageStartsAtTheIdentity()
{
    FacadeFixture f;
    SettingCaliWnd page;
    const QList<QPointF>& nominal = page.nominalPoints();
    QCOMPARE(nominal.size(), 17);
    QCOMPARE(nominal.at(9), QPointF(-32.5, 32.5));
    QCOMPARE(page.controlPoints(), nominal);
    auto* table = page.findChild<QTableWidget*>("tableWidget");
    // Column 0 shows the nominal point and column 1 the control point, both at the row of the
    // point's index.
    QCOMPARE(table->item(9, 0)->text(), QStringLiteral("(-32.5, 32.5)"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("(-50, 50)"));
}

void TestSettings2FieldFit::writeReachesTheMachine()
{
    FacadeFixture f;
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    QVERIFY(f.connectTo(sim));
    SettingCaliWnd page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Point 5 (the centre) jogged right twice by 0.5 mm.
    auto* combo = page.findChild<QComboBox*>("cmbPoint");
    combo->setCurrentIndex(4);
    // Each click moves the selected point by the jog step, so x goes from 0 through 0.5 to 1.
    QTest::mouseClick(page.findChild<QPushButton*>("btnRight"), Qt::LeftButton);
    QTest::mouseClick(page.findChild<QPushButton*>("btnRight"), Qt::LeftButton);
    QCOMPARE(page.controlPoints().at(4), QPointF(1, 0));
    QList<PointData> control;
    for (const QPointF& p : page.controlPoints())
        control.append({p.x(), p.y()});
    // Taken before the write, because a successful write puts the page back to its nominal points
    // and the jog would be lost.
    const QByteArray expected = FieldCorrection::correctionTable(FieldCorrection::wantedPositions(100), control);

    QSignalSpy finished(&page, &SettingCaliWnd::writeFinished);
    QString message;
    bool packetsInWhenShown = false;
    // Looks at the machine's log at the moment the box is up. This catches a page that reports
    // success before the fifth packet has arrived, which a check after the box has closed could
    // not.
    noteAndClose(message, 20000, [&] { packetsInWhenShown = sim.commandsNamed("PARAM_MUL_CALI").size() >= 5; });
    sim.clearCommandLog();
    QTest::mouseClick(page.findChild<QPushButton*>("btnWrite"), Qt::LeftButton);
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().first().toBool(), true);
    QTRY_VERIFY(message.contains(QStringLiteral("写入成功!")));
    QVERIFY(packetsInWhenShown);

    // What the machine received, rebuilt by row index.
    QByteArray received(FieldCorrection::kTableBytes, '\0');
    QList<int> rows;
    for (const QJsonObject& e : sim.commandsNamed("PARAM_MUL_CALI")) {
        // A repeated packet would list its row a second time and fail the comparison of the rows
        // below.
        if (e.value("resend").toBool())
            continue;
        const QJsonObject fields = e.value("fields").toObject();
        const int row = fields.value("row").toInt();
        const QByteArray bytes = QByteArray::fromHex(fields.value("table").toString().toLatin1());
        QCOMPARE(bytes.size(), 13 * 260);
        // Equal lengths are exchanged, so the buffer keeps its size and later rows their place;
        // row 13 starts at byte 3380.
        received.replace(row * 260, bytes.size(), bytes);
        rows.append(row);
    }
    // Holds the order of sending as well as completeness: a lost, doubled or swapped packet
    // changes the list.
    QCOMPARE(rows, (QList<int>{0, 13, 26, 39, 52}));
    QCOMPARE(received, expected);
    // The fit pulls the centre node toward the jogged point (right).
    QVERIFY(node(received, 32, 32).x() > 32767 + 50);
    // Back to the nominal points, and the table shows it.
    QCOMPARE(page.controlPoints(), page.nominalPoints());
    QCOMPARE(page.findChild<QTableWidget*>("tableWidget")->item(4, 1)->text(), QStringLiteral("(0, 0)"));
}

void TestSettings2FieldFit::writeRefusedWithoutLink()
{
    FacadeFixture f;
    SettingCaliWnd page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QString message;
    noteAndClose(message);
    // A refused write must leave the link's write index where it was, so it is noted before the
    // click.
    const int before = f.view->getSerialControl()->writeIndex();
    QTest::mouseClick(page.findChild<QPushButton*>("btnWrite"), Qt::LeftButton);
    QTRY_VERIFY(message.contains(QStringLiteral("设备未连接!")));
    QCOMPARE(f.view->getSerialControl()->writeIndex(), before);
}

void TestSettings2FieldFit::writeFailsWhenLinkLost()
{
    FacadeFixture f;
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    QVERIFY(f.connectTo(sim));
    SettingCaliWnd page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QSignalSpy finished(&page, &SettingCaliWnd::writeFinished);
    QString message;
    noteAndClose(message, 20000);
    // The machine answers two packets, then nothing more.
    sim.faults().silentAfter = 2;
    QTest::mouseClick(page.findChild<QPushButton*>("btnWrite"), Qt::LeftButton);
    // Allows more time than the successful write, since the page has to wait in vain for an answer
    // before it gives up.
    QVERIFY(finished.wait(40000));
    QCOMPARE(finished.first().first().toBool(), false);
    QTRY_VERIFY(message.contains(QStringLiteral("写入失败!")));
    // The text of the box is gathered from its labels, so this also rules out both outcomes
    // appearing together.
    QVERIFY(!message.contains(QStringLiteral("写入成功!")));
}

QTEST_MAIN(TestSettings2FieldFit)
#include "tst_settings2_fieldfit.moc"
