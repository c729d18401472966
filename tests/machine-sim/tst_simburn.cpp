#include <QtTest>

#include <cmath>

#include "common/machinesim_client.h"
#include "common/machinesim_jobs.h"
#include "link/linkids.h"
#include "tools/machine-sim/machinesim.h"

// What the laser burned, as a picture: a square and a circle marked through
// the link land where their records put them, and nowhere else.
class TestSimBurn : public QObject
{
    Q_OBJECT
private slots:
    void squareAndCircle();
    void redLightAndJumpsBurnNothing();
    void burnFileAfterEveryJob();
    void fieldWindowsWidenThePicture();
    void greyImageBlock();
};

using C = SimTestClient;

namespace {

constexpr int kPx = 500;           // pixels across the 100 mm field
constexpr double kUnitsPerMm = 655.35;

QPointF mm(double x, double y) // device mm (centre origin, Y up) to virtual units
{
    return {32768 + x * kUnitsPerMm, 32768 - y * kUnitsPerMm};
}

QPoint pixel(double xMm, double yMm) // device mm to picture pixels
{
    const QPointF v = mm(xMm, yMm);
    return {int(v.x() * kPx / 65536.0), int(v.y() * kPx / 65536.0)};
}

bool dark(const QImage& img, QPoint p, int radius = 1)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (qGray(img.pixel(p + QPoint(dx, dy))) < 128)
                return true;
    return false;
}

int darkPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

} // namespace

void TestSimBurn::squareAndCircle()
{
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));

    // A 40 mm square centred at (-20, 20) and a circle of radius 15 mm at (20, -20).
    QVector<QPointF> square{mm(-40, 40), mm(0, 40), mm(0, 0), mm(-40, 0)};
    QVector<QPointF> circle;
    for (int i = 0; i < 180; ++i) {
        const double a = 2 * M_PI * i / 180;
        circle.append(mm(20 + 15 * std::cos(a), -20 + 15 * std::sin(a)));
    }
    const QByteArray job = SimJobs::pen(1000, 100) + SimJobs::record(29, 0, 0) + SimJobs::outline(square)
                           + SimJobs::record(30, 0, 0) + SimJobs::record(29, 0, 0) + SimJobs::outline(circle)
                           + SimJobs::record(30, 0, 0) + SimJobs::end();
    SimJobs::stream(client, job);
    QVERIFY(!client.waitEvent(LinkIds::PARAM_MARK_TIME).isEmpty());

    const QImage img = sim.burnImage(kPx);
    QCOMPARE(img.size(), QSize(kPx, kPx));
    QTemporaryDir dir;
    QVERIFY(img.save(dir.filePath(QStringLiteral("burn.png"))));
    if (qEnvironmentVariableIsSet("BEAMDESK_KEEP_BURN"))
        img.save(qEnvironmentVariable("BEAMDESK_KEEP_BURN"));

    // Square: its four sides are burned, its inside and outside are not.
    for (double t = -38; t <= -2; t += 4) {
        QVERIFY2(dark(img, pixel(t, 40)), "top side");
        QVERIFY2(dark(img, pixel(t, 0)), "bottom side");
        QVERIFY2(dark(img, pixel(-40, t + 40)), "left side");
        QVERIFY2(dark(img, pixel(0, t + 40)), "right side");
    }
    QVERIFY(!dark(img, pixel(-20, 20), 3));
    QVERIFY(!dark(img, pixel(-45, 45), 2));
    // Circle: burned on its radius, not at its centre nor at its box corners.
    for (int deg = 0; deg < 360; deg += 15) {
        const double a = deg * M_PI / 180;
        QVERIFY2(dark(img, pixel(20 + 15 * std::cos(a), -20 + 15 * std::sin(a))), QByteArray::number(deg).constData());
    }
    QVERIFY(!dark(img, pixel(20, -20), 3));
    QVERIFY(!dark(img, pixel(34, -6), 1));
    QVERIFY(!dark(img, pixel(6, -34), 1));
    // Y up in millimetres is Y down in the picture: the square is in the upper left.
    QVERIFY(pixel(-20, 20).y() < kPx / 2 && pixel(-20, 20).x() < kPx / 2);
    // Nothing else burned: the lines are about one pixel wide.
    const double perimeterPx = (4 * 40 + 2 * M_PI * 15) * kPx / 100.0;
    const int n = darkPixels(img);
    QVERIFY2(n > perimeterPx * 0.8 && n < perimeterPx * 2.5, QByteArray::number(n).constData());
}

void TestSimBurn::redLightAndJumpsBurnNothing()
{
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    const QByteArray square = SimJobs::outline({mm(-10, 10), mm(10, 10), mm(10, -10), mm(-10, -10)});
    QVERIFY(SimJobs::streamPreview(client, square, true));
    QTRY_VERIFY(sim.executor().previewPasses() >= 2);
    client.request(C::control(LinkIds::CONTROL_STOP_PREVIEW));
    // Jumps only, and marks at zero power.
    const QByteArray job = SimJobs::pen(1000, 0) + square + SimJobs::record(2, 1000, 1000) + SimJobs::end();
    SimJobs::stream(client, job);
    QVERIFY(!client.waitEvent(LinkIds::PARAM_MARK_TIME).isEmpty());
    QCOMPARE(darkPixels(sim.burnImage(200)), 0);
}

void TestSimBurn::burnFileAfterEveryJob()
{
    QTemporaryDir dir;
    SimOptions o = MachineSim::testOptions();
    o.burnPath = dir.filePath(QStringLiteral("burn.png"));
    o.burnPixels = 300;
    MachineSim sim;
    QVERIFY(sim.start(o));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    SimJobs::stream(client, SimJobs::pen(1000, 100) + SimJobs::outline({mm(-10, 0), mm(10, 0)}) + SimJobs::end());
    QVERIFY(!client.waitEvent(LinkIds::PARAM_MARK_TIME).isEmpty());
    QImage first(o.burnPath);
    QCOMPARE(first.size(), QSize(300, 300));
    const int n1 = darkPixels(first);
    QVERIFY(n1 > 0);
    // The workpiece keeps what was burned before.
    SimJobs::stream(client, SimJobs::pen(1000, 100) + SimJobs::outline({mm(0, -10), mm(0, 10)}) + SimJobs::end());
    QVERIFY(!client.waitEvent(LinkIds::PARAM_MARK_TIME).isEmpty());
    QTRY_VERIFY(darkPixels(QImage(o.burnPath)) > n1);
}

// A moving-workpiece job: window 1 is the next field width to the right.
void TestSimBurn::fieldWindowsWidenThePicture()
{
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    const QByteArray job = SimJobs::pen(1000, 100) + SimJobs::record(25, 0, 0) + SimJobs::record(2, 30000, 32768)
                           + SimJobs::record(1, 40000, 32768) + SimJobs::record(25, 1, 0)
                           + SimJobs::record(2, 30000, 32768) + SimJobs::record(1, 40000, 32768) + SimJobs::end();
    SimJobs::stream(client, job);
    QVERIFY(!client.waitEvent(LinkIds::PARAM_MARK_TIME).isEmpty());
    const QImage img = sim.burnImage(200);
    QVERIFY(img.width() > 300 && img.width() <= 400);
    QCOMPARE(img.height(), 200);
    const int y = int(32768 * 200 / 65536.0);
    QVERIFY(dark(img, QPoint(int(35000 * 200 / 65536.0), y)));
    QVERIFY(dark(img, QPoint(int((65535 + 35000) * 200 / 65536.0), y)));
    QVERIFY(!dark(img, QPoint(int((65535 + 20000) * 200 / 65536.0), y)));
}

// A grey image block: pixel records whose opcode byte is their layer count,
// darker the more layers; the block ends only at 41 with both halves 0xFFFF,
// one Z step per layer deeper.
void TestSimBurn::greyImageBlock()
{
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    C client;
    QVERIFY(client.connectTo(sim.tcpPort()));
    QByteArray job = SimJobs::pen(1000, 100) + SimJobs::value(42, -10) + SimJobs::value(43, 41)
                     + SimJobs::record(40, 0, 0);
    // Layer counts 0, 10, 41 (the end opcode's value, yet a pixel) and 20.
    const int layers[] = {0, 10, 41, 20};
    for (int i = 0; i < 4; ++i)
        job += SimJobs::record(layers[i], 20000 + i * 6000, 32768);
    job += SimJobs::record(41, 0xFFFF, 0xFFFF) + SimJobs::record(2, 1000, 1000) + SimJobs::end();
    SimJobs::stream(client, job);
    QVERIFY(!client.waitEvent(LinkIds::PARAM_MARK_TIME).isEmpty());
    const QVector<BurnSegment>& burns = sim.executor().tracer().burns();
    QCOMPARE(burns.size(), 3);
    QCOMPARE(int(burns.at(0).shade), 1000 * 10 / 41);
    QCOMPARE(int(burns.at(1).shade), 1000);
    QCOMPARE(int(burns.at(2).shade), 1000 * 20 / 41);
    QCOMPARE(burns.at(1).x0, 26000 + 6000);
    // Its 41 layers went 10 pulses down each.
    QCOMPARE(sim.executor().tracer().zPulses(), qint64(-410));
}

QTEST_MAIN(TestSimBurn)
#include "tst_simburn.moc"
