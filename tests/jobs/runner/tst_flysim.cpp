#include <QtTest>

#include <QPainter>

#include "app/services/linkkeys.h"
#include "app/services/settingkeys.h"
#include "common/document_facadefixture.h"
#include "common/document_fixture.h"
#include "document/model/jobscope.h"
#include "link/serialcontrol.h"
#include "objects/cobjtext.h"
#include "objects/objkeys.h"
#include "tools/machine-sim/machinesim.h"

// Moving-work jobs marked on the simulated machine through the facade: the
// machine follows the windows with the tracking block (or turns its
// extension axis), and what it burned on the workpiece reassembles to the
// document's drawing. The document is the user's again afterwards.
class TestFlySim : public QObject
{
    Q_OBJECT
private slots:
    void marksWholeDrawing_data();
    void marksWholeDrawing();
};

namespace {

constexpr int kFieldPixels = 200;
constexpr double kUnitsPerPixel = 65536.0 / kFieldPixels;
// Any trace of a burn: thin lines come out grey.
constexpr int kInk = 250;

// The marking paths of the document as a job takes them (after the mode's
// own normalisation), drawn one pixel wide at the burn's scale.
QImage drawingOf(Document& doc, int mode, int width)
{
    QImage img(width, kFieldPixels, QImage::Format_Grayscale8);
    img.fill(255);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 0));
    p.scale(1.0 / kUnitsPerPixel, 1.0 / kUnitsPerPixel);
    JobScope scope(&doc);
    if (mode == 2)
        doc.checkFileMarkType();
    else
        doc.setFlyChanged();
    for (CObjBase* obj : doc.getMarkObjList()) {
        const QVariantMap data = obj->getAllData();
        const auto* paths = static_cast<const QList<QPainterPath>*>(data.value(DataKey::DataAll).value<void*>());
        if (!paths)
            continue;
        const QPointF at(obj->scenePos().x() * 65.535, obj->scenePos().y() * 65.535);
        for (const QPainterPath& path : *paths)
            p.drawPath(path.translated(at));
    }
    return img;
}

QRect darkBox(const QImage& img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < kInk)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Share of the dark pixels of a that have a dark pixel of b within one
// pixel, both taken from their own dark boxes (the extension axis marks
// relative to where it starts).
double coverage(const QImage& a, QRect ra, const QImage& b, QRect rb)
{
    int dark = 0;
    int near = 0;
    for (int y = 0; y < ra.height(); ++y)
        for (int x = 0; x < ra.width(); ++x) {
            if (qGray(a.pixel(ra.x() + x, ra.y() + y)) >= kInk)
                continue;
            ++dark;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const QPoint q(rb.x() + x + dx, rb.y() + y + dy);
                    found = b.rect().contains(q) && qGray(b.pixel(q)) < kInk;
                }
            near += found;
        }
    return dark ? double(near) / dark : 0.0;
}

} // namespace

void TestFlySim::marksWholeDrawing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariantMap>("settings");
    QTest::newRow("flying") << 3
                            << QVariantMap{{SettingKeys::PipelineEncoDiameter, 50}, {SettingKeys::PipelineEncoPulse, 2000}};
    QTest::newRow("one-dimensional moving")
        << 4 << QVariantMap{{SettingKeys::MotorMovePerPulse, 100}, {SettingKeys::MotorMoveDelay, 0}};
    QTest::newRow("rotary flying") << 6 << QVariantMap{{SettingKeys::MotorType, 4}, {"MOTOR/motor4PulseMM", 200}};
    QTest::newRow("extension axis") << 2
                                    << QVariantMap{{SettingKeys::MotorType, 4}, {"MOTOR/motor4PulseMM", 100}};
}

void TestFlySim::marksWholeDrawing()
{
    QFETCH(int, mode);
    QFETCH(QVariantMap, settings);
    FacadeFixture f;
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        f.params.setParam(it.key(), it.value().toDouble());
    f.params.setParam(QLatin1String(SettingKeys::MarkMode), mode);

    // A frame 80 mm wide with a word inside: once its left edge sits on the
    // centre line it runs 30 mm past the field.
    CObjVector* frame = addRect(f.doc, 80, 16, 0, 0);
    CObjText* word = addText(f.doc, "BEAM", 0, 0);
    // The extension axis takes hatched objects only.
    const QVariantMap fill = mode == 2 ? QVariantMap{{ObjKey::FillMode, 2}, {ObjKey::FillSpace, 0.5}}
                                       : QVariantMap{{ObjKey::FillMode, 1}};
    for (CObjBase* obj : QList<CObjBase*>{frame, word}) {
        QVariantMap m = fill;
        obj->setProperty(m, true);
    }
    f.doc.getSelectBuffer()->Clear();
    QList<QVariantMap> before;
    QList<QPointF> beforePos;
    for (CObjBase* obj : f.doc.getObjList(0)) {
        before.append(obj->getProperty());
        beforePos.append(obj->pos());
    }

    SimOptions options = MachineSim::testOptions();
    options.axisPulsesPerMm = 100;
    MachineSim sim;
    QVERIFY(sim.start(options));
    QVERIFY(f.connectTo(sim));

    QCOMPARE(f.view->startMark(mode), 0);
    QTRY_COMPARE_WITH_TIMEOUT(sim.executor().jobsCompleted(), 1, 20000);

    const QImage burn = sim.burnImage(kFieldPixels);
    const QImage drawing = drawingOf(f.doc, mode, qMax(burn.width(), 2 * kFieldPixels));
    const QRect rb = darkBox(burn);
    const QRect rd = darkBox(drawing);
    QVERIFY(!rb.isEmpty());
    // The whole drawing, not windows piled on one field: same extent, and
    // for the tracked modes in the same place on the workpiece.
    QVERIFY2(qAbs(rb.width() - rd.width()) <= 2 && qAbs(rb.height() - rd.height()) <= 2,
             qPrintable(QStringLiteral("burn %1x%2, drawing %3x%4")
                            .arg(rb.width()).arg(rb.height()).arg(rd.width()).arg(rd.height())));
    if (mode != 2)
        QVERIFY2((rb.topLeft() - rd.topLeft()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("burn at %1,%2, drawing at %3,%4")
                                .arg(rb.x()).arg(rb.y()).arg(rd.x()).arg(rd.y())));
    const QRect common(0, 0, qMin(rb.width(), rd.width()), qMin(rb.height(), rd.height()));
    const double burnOnDrawing = coverage(burn, QRect(rb.topLeft(), common.size()), drawing, QRect(rd.topLeft(), common.size()));
    const double drawingOnBurn = coverage(drawing, QRect(rd.topLeft(), common.size()), burn, QRect(rb.topLeft(), common.size()));
    QVERIFY2(burnOnDrawing > 0.95 && drawingOnBurn > 0.95,
             qPrintable(QStringLiteral("%1 %2").arg(burnOnDrawing).arg(drawingOnBurn)));

    // The job left the user's document as it was.
    const QList<CObjBase*> objs = f.doc.getObjList(0);
    for (int i = 0; i < objs.size(); ++i) {
        QCOMPARE(objs.at(i)->getProperty(), before.at(i));
        QCOMPARE(objs.at(i)->pos(), beforePos.at(i));
    }
}

QTEST_MAIN(TestFlySim)
#include "tst_flysim.moc"
