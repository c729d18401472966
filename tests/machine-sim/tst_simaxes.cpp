#include <QtTest>

#include <QtEndian>

#include <cmath>
#include <cstring>

#include "common/machinesim_client.h"
#include "common/machinesim_jobs.h"
#include "link/linkids.h"
#include "tools/machine-sim/galvotracer.h"
#include "tools/machine-sim/machinesim.h"
#include "tools/machine-sim/simconstants.h"

// Axis moves carry the workpiece under the field: windows of flying and
// moving jobs, extension-axis turns and the moving axis's segment records,
// and where the burns land on the workpiece afterwards.
class TestSimAxes : public QObject
{
    Q_OBJECT
private slots:
    void axisRecords_data();
    void axisRecords();
    void windowedDrawing_data();
    void windowedDrawing();
    void extensionAxisPulsesPerMm_data();
    void extensionAxisPulsesPerMm();
};

using C = SimTestClient;
using SimJobs::record;
using SimJobs::value;

namespace {

QByteArray be32(qint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian<qint32>(v, b.data());
    return b;
}

QByteArray floatBits(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return be32(qint32(bits));
}

// Motor block: motor 1 with pulses per revolution and the real at 39-42.
QByteArray motorBlock(quint32 perRev, float diameterOrPulsesPerMm)
{
    const QByteArray motor2 = be32(3200) + be32(200) + be32(2000) + C::u16(10) + QByteArray(1, 0) + be32(1000);
    return QByteArray(1, 0) + be32(qint32(perRev)) + be32(200) + be32(2000) + C::u16(10) + QByteArray(1, 0)
           + be32(1000) + motor2 + floatBits(diameterOrPulsesPerMm) + floatBits(400.0f);
}

bool dark(const QImage& img, double x, double y, double unitsPerPx)
{
    const QPoint p(int(x / unitsPerPx), int(y / unitsPerPx));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (img.rect().contains(q) && qGray(img.pixel(q)) < 128)
                return true;
        }
    return false;
}

} // namespace

// Each row runs its axis records, then a mark from galvo x 1000 to 2000:
// where that mark lands on the workpiece and where the axis stands.
void TestSimAxes::axisRecords_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("trackScale"); // 0: no tracking block
    QTest::addColumn<double>("pulsesPerMm");
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<int>("markEndX");
    QTest::addColumn<int>("axisPulses");
    QTest::addColumn<int>("breaks");

    const QByteArray w1 = record(25, 1, 0);
    QTest::newRow("window 1, plain mode") << 0 << 0 << 0.0 << w1 << 65535 + 2000 << 0 << 0;
    QTest::newRow("flying, one unit per pulse") << 3 << 1000 << 0.0 << w1 << 65535 + 2000 << 0 << 0;
    // 65535 / 7 = 9362.1 pulses: the machine follows in whole pulses.
    QTest::newRow("flying, whole pulses") << 3 << 7000 << 0.0 << w1 << 9362 * 7 + 2000 << 0 << 0;
    QTest::newRow("flying, no tracking block") << 3 << 0 << 0.0 << w1 << 2000 << 0 << 0;
    QTest::newRow("rotary flying, negative scale") << 6 << -1000 << 0.0 << w1 << 2000 << 0 << 0;
    QTest::newRow("moving, back to window 0")
        << 4 << 1000 << 0.0 << record(25, 2, 0) + record(25, 0, 0) << 2000 << 0 << 0;
    // 2000 pulses at 100 per mm: 20 mm, 13107 units of a 100 mm field.
    QTest::newRow("extension axis forward") << 2 << 0 << 100.0 << value(23, 2000) << 2000 + 13107 << 2000 << 0;
    QTest::newRow("extension axis back") << 2 << 0 << 100.0 << value(23, -500) << 2000 - 3277 << -500 << 0;
    QTest::newRow("extension axis, turns add up")
        << 2 << 0 << 100.0 << value(23, 1000) + value(23, 1000) << 2000 + 13107 << 2000 << 0;
    QTest::newRow("extension axis, pulses per mm unknown") << 2 << 0 << 0.0 << value(23, 2000) << 2000 << 2000 << 0;
    // A segment of 4000 pulses, then a break with an overlap of 250.
    const QByteArray segment = value(28, 4000) + value(27, 30) + value(32, 100000) + value(33, -250)
                               + value(27, 249) + value(32, 100000) + value(31, 500);
    QTest::newRow("moving segments move the axis only") << 4 << 1000 << 100.0 << segment << 2000 << 3750 << 1;
    QTest::newRow("rotary end returns the axis")
        << 6 << 1000 << 100.0 << value(28, 4000) + value(27, 0) + value(33, -4000) << 2000 << 0 << 0;
    QTest::newRow("text right edge moves nothing") << 3 << 1000 << 0.0 << value(26, 70000) << 2000 << 0 << 0;
}

void TestSimAxes::axisRecords()
{
    QFETCH(int, mode);
    QFETCH(int, trackScale);
    QFETCH(double, pulsesPerMm);
    QFETCH(QByteArray, records);
    QFETCH(int, markEndX);
    QFETCH(int, axisPulses);
    QFETCH(int, breaks);

    GalvoTracer t;
    t.setMode(mode);
    if (trackScale != 0)
        t.setTracking(trackScale, 0, 65535);
    t.setFieldMm(100);
    t.setAxisPulsesPerMm(pulsesPerMm);
    t.beginJob();
    const QByteArray all = SimJobs::pen(1000, 100) + records + record(2, 1000, 30000) + record(1, 2000, 30000);
    for (int i = 0; i + 5 <= all.size(); i += 5) {
        const auto* p = reinterpret_cast<const uchar*>(all.constData()) + i;
        QVERIFY(t.execute(p[0], quint16(p[1] << 8 | p[2]), quint16(p[3] << 8 | p[4])) >= 0);
    }
    QCOMPARE(t.burns().size(), 1);
    QCOMPARE(t.burns().first().x1, markEndX);
    QCOMPARE(t.burns().first().x0, markEndX - 1000);
    QCOMPARE(t.axisPulses(), qint64(axisPulses));
    QCOMPARE(t.segmentBreaks(), breaks);
    // The galvo itself stays within its field.
    QCOMPARE(t.x(), 2000);
}

// A flying drawing wider than the field, cut into windows as the program
// cuts it: with the tracking block the burned picture shows it whole; without
// one the machine cannot follow and the windows pile up on one field.
void TestSimAxes::windowedDrawing_data()
{
    QTest::addColumn<bool>("tracked");
    QTest::newRow("tracked") << true;
    QTest::newRow("no tracking block") << false;
}

void TestSimAxes::windowedDrawing()
{
    QFETCH(bool, tracked);
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    if (tracked) {
        const QByteArray track = be32(1000) + C::u16(10000) + C::u16(55535);
        QCOMPARE(client.request(C::setParam(LinkIds::PARAM_MOVE_TRACK, track)).left(2), QByteArray::fromHex("4701"));
    }

    // A rectangle from absolute X 50000 to 90000, points every 5000 units,
    // each behind its window record.
    QVector<QPoint> corners{{50000, 20000}, {90000, 20000}, {90000, 40000}, {50000, 40000}, {50000, 20000}};
    QByteArray job = SimJobs::pen(1000, 100);
    auto point = [&](int op, int X, int Y) {
        const int w = X / 65535;
        job += record(25, w, 0) + record(op, X - w * 65535, Y);
    };
    point(2, corners[0].x(), corners[0].y());
    for (int i = 1; i < corners.size(); ++i) {
        const QPoint a = corners[i - 1], b = corners[i];
        const int steps = qMax(1, qAbs(b.x() - a.x()) / 5000);
        for (int s = 1; s <= steps; ++s)
            point(1, a.x() + (b.x() - a.x()) * s / steps, a.y() + (b.y() - a.y()) * s / steps);
    }
    job += SimJobs::end();
    QVERIFY(SimJobs::stream(client, job, 3).ok);
    QVERIFY(!client.waitEvent(LinkIds::PARAM_MARK_TIME).isEmpty());

    // Entering window 1 is reported with its index.
    const QByteArray window = client.waitEvent(SimConst::kEventWindow);
    QCOMPARE(window.mid(2, 4), QByteArray::fromHex("00000001"));

    const double u = 65536.0 / 200; // units per pixel
    const QImage img = sim.burnImage(200);
    if (tracked) {
        QVERIFY(img.width() >= int(90000 / u));
        for (int X : {52000, 64000, 67000, 80000, 88000}) {
            QVERIFY2(dark(img, X, 20000, u), qPrintable(QString::number(X)));
            QVERIFY2(dark(img, X, 40000, u), qPrintable(QString::number(X)));
        }
        QVERIFY(dark(img, 50000, 30000, u));
        QVERIFY(dark(img, 90000, 30000, u));
        // Nothing where the right edge would land on the field itself.
        QVERIFY(!dark(img, 90000 - 65535, 30000, u));
    } else {
        QCOMPARE(img.width(), 200);
        QVERIFY(dark(img, 90000 - 65535, 30000, u));
        QVERIFY(dark(img, 50000, 30000, u));
    }
}

// An extension-axis job: the axis turns between the subpaths, and the burn
// moves along by the pulses over the axis's pulses per millimetre, which
// the machine takes from its motor block unless told otherwise.
void TestSimAxes::extensionAxisPulsesPerMm_data()
{
    QTest::addColumn<QByteArray>("motor");
    QTest::addColumn<double>("option");
    QTest::addColumn<double>("pulsesPerMm");

    QTest::newRow("roller of 20 mm") << motorBlock(6283, 20.0f) << 0.0 << 6283 / (20 * M_PI);
    QTest::newRow("roller diameter unset") << motorBlock(3200, 0.0f) << 0.0 << 3200 / (30 * M_PI);
    QTest::newRow("pulses per mm in the block") << motorBlock(0, 50.0f) << 0.0 << 50.0;
    QTest::newRow("option overrides the block") << motorBlock(3200, 30.0f) << 200.0 << 200.0;
}

void TestSimAxes::extensionAxisPulsesPerMm()
{
    QFETCH(QByteArray, motor);
    QFETCH(double, option);
    QFETCH(double, pulsesPerMm);
    SimOptions o = MachineSim::testOptions();
    o.axisPulsesPerMm = option;
    MachineSim sim;
    QVERIFY(sim.start(o));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    QCOMPARE(client.request(C::setParam(LinkIds::PARAM_MOTOR, motor)).left(2), QByteArray::fromHex("4701"));
    // As the program builds it: the first subpath at the centre, the next
    // one's jump, then the turn, and the turn back at the end.
    const QByteArray job = SimJobs::pen(1000, 100) + record(29, 0, 0) + record(2, 32767, 30000)
                           + record(1, 33767, 30000) + record(2, 32767, 35000) + value(23, 2000)
                           + record(1, 33767, 35000) + record(30, 0, 0) + value(23, -2000) + SimJobs::end();
    QVERIFY(SimJobs::stream(client, job, 2).ok);
    QVERIFY(!client.waitEvent(LinkIds::PARAM_MARK_TIME).isEmpty());
    const QVector<BurnSegment>& burns = sim.executor().tracer().burns();
    QCOMPARE(burns.size(), 2);
    QCOMPARE(burns.at(0).x0, 32767);
    const double shift = 2000 / pulsesPerMm * 655.35;
    QVERIFY2(std::abs(burns.at(1).x0 - (32767 + shift)) <= 1.0, qPrintable(QString::number(burns.at(1).x0)));
    QCOMPARE(burns.at(1).x1 - burns.at(1).x0, 1000);
    // The axis is back where the job began.
    QCOMPARE(sim.executor().tracer().axisPulses(), qint64(0));
}

QTEST_MAIN(TestSimAxes)
#include "tst_simaxes.moc"
