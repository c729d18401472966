/*
 * Each test builds a four-object document, connects to a fresh simulator and starts a job, in that
 * order. Qt Test calls init() before and cleanup() after every test function, so no document,
 * simulator or folder carries over. Replies come through the event loop, so the tests poll with
 * QTRY macros, which keep it running, instead of checking once.
 */
#include <QtTest>

#include <QGraphicsScene>
#include <QPainter>

#include "app/services/linkkeys.h"
#include "app/services/settingkeys.h"
#include "common/document_facadefixture.h"
#include "common/jobs_burncompare.h"
#include "common/jobs_markdocument.h"
#include "common/objects_barcodedecode.h"
#include "jobs/pens/penfiles.h"
#include "link/serialcontrol.h"
#include "objects/selectbuffer.h"
#include "tools/machine-sim/machinesim.h"

// A whole document marked on the simulated machine over the real link:
// what the laser burned is what the document shows, the bar code reads back,
// and a job can be paused, resumed, stopped and cut off.
class TestE2e : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void markedAsDrawn();
    void controlMidJob();
    void linkCutMidJob();

private:
    bool connectSim();
    void buildDocument();

    FacadeFixture* m_f = nullptr;
    MachineSim* m_sim = nullptr;
    TestAppFolder* m_files = nullptr;
};

namespace {

constexpr int kFieldPx = 1000; // 10 pixels per mm on the 100 mm field
const QString kCodeText = QStringLiteral("BEAMDESK-42");

} // namespace

void TestE2e::init()
{
    m_f = new FacadeFixture;
    m_sim = new MachineSim;
    m_files = new TestAppFolder;
    QVariantMap pen = PenFiles::defaults();
    pen.insert(QStringLiteral("power"), 80);
    pen.insert(QStringLiteral("markSpeed"), 2000);
    // Every pen gets the same settings, so power and speed don't depend on which pen an object
    // uses.
    for (int i = 0; i < Document::PEN_COUNT; ++i)
        m_f->doc.setPenParam(i, pen);
}

// Runs after a failed check too, which is why the tests free nothing themselves. The fixture goes
// before the simulator it was connected to.
void TestE2e::cleanup()
{
    delete m_f;
    m_f = nullptr;
    delete m_sim;
    m_sim = nullptr;
    delete m_files;
    m_files = nullptr;
}

bool TestE2e::connectSim()
{
    if (!m_f->startAndConnect(*m_sim))
        return false;
    SerialControl* link = m_f->view->getSerialControl();
    // Connecting counts as done once getCurWaitSendData() has dropped to 0; qWaitFor handles
    // events meanwhile and gives false after 5 seconds.
    return QTest::qWaitFor([&] { return link->getCurWaitSendData() == 0; }, 5000);
}

// Puts one object in each quarter of the field, so that the bar code can later be cut out alone.
// The setters name no object, so each has to follow the create call whose object it shapes.
void TestE2e::buildDocument()
{
    EditObjectView* view = m_f->view;
    MarkDocument::addHatchedText(view, QStringLiteral("BEAM"), -22, 25);

    view->createRect();
    view->setObjectsWH(30, 20, 0);
    view->setFillPropery(MarkDocument::hatch());
    view->setObjectsPos(25, 25);

    MarkDocument::addHatchedBarcode(view, kCodeText, -25, -22);

    // A dark disc on white, 25 mm across.
    QImage picture(250, 250, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        // Without antialiasing the picture holds pure black and white, with no grey rim.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QRect(25, 25, 200, 200));
    }
    const QString path = m_files->filePath(QStringLiteral("disc.png"));
    QVERIFY(picture.save(path));
    QVERIFY(view->createImage(path));
    view->setObjectsWH(25, 25, 0);
    view->setObjectsPos(25, -22);
    m_f->sel()->Clear();
    QCOMPARE(m_f->doc.getObjList(1).size(), 4);
}

void TestE2e::markedAsDrawn()
{
    buildDocument();
    QVERIFY(connectSim());
    // Attached before the start so that an error raised during startMark() is recorded too.
    QSignalSpy errors(m_f->view, &EditObjectView::devErrorChanged);
    QCOMPARE(m_f->view->startMark(0), 0);
    // Also ends on an error, so a failed job shows its reason at once and not after 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->executor().jobsCompleted() == 1 || !errors.isEmpty(), 20000);
    QVERIFY2(errors.isEmpty(), qPrintable(GlobalCfg::getInstance()->m_strErrReason));
    QTRY_COMPARE_WITH_TIMEOUT(m_f->view->getMarkProgress(), 100, 5000);

    const QImage burned = m_sim->burnImage(kFieldPx);
    const QImage drawn = BurnCompare::renderDocument(m_f->doc, kFieldPx);
    // Saved before the checks, so a failing run leaves both images to look at; the fixed names
    // mean the next run overwrites them.
    const QString out = QDir::temp().filePath(QStringLiteral("beamdesk_e2e_%1.png"));
    burned.save(out.arg(QStringLiteral("burned")));
    drawn.save(out.arg(QStringLiteral("drawn")));
    // Rules out nearly blank images, for which an overlap ratio would say little.
    QVERIFY(BurnCompare::markedCount(burned) > 10000);
    QVERIFY(BurnCompare::markedCount(drawn) > 10000);
    // Both ways, within 2 pixels (0.2 mm) for line widths and antialiasing.
    const double burnedOnDrawn = BurnCompare::overlap(burned, drawn, 2);
    // The second direction catches missing parts: with only half the document burned, burned on
    // drawn could still be near 1, while this one would drop.
    const double drawnOnBurned = BurnCompare::overlap(drawn, burned, 2);
    qInfo("overlap: burned on drawn %.4f, drawn on burned %.4f", burnedOnDrawn, drawnOnBurned);
    QVERIFY2(burnedOnDrawn >= 0.98 && drawnOnBurned >= 0.98,
             qPrintable(QStringLiteral("burned on drawn %1, drawn on burned %2").arg(burnedOnDrawn).arg(drawnOnBurned)));

    // The bar code's quarter of the burned field reads back.
    const QImage code = burned.copy(QRect(0, kFieldPx / 2, kFieldPx / 2, kFieldPx / 2));
    // The code is centred on (-25, -22) mm. With the origin mid-image, y pointing up and 10 pixels
    // per mm, that is pixel (250, 720), inside the lower left quarter.
    QCOMPARE(BarcodeDecode::decode(code), kCodeText);
}

void TestE2e::controlMidJob()
{
    buildDocument();
    QVERIFY(connectSim());
    m_sim->setTimeScale(1.0);
    QCOMPARE(m_f->view->startMark(0), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->runState(), 1u, 5000);
    m_f->view->markPause(true);
    QTRY_VERIFY(m_sim->executor().isPaused());
    // Read only after the simulator reports the pause, since progress could still move before
    // that.
    const quint32 held = m_sim->executor().progress();
    QTest::qWait(300);
    QCOMPARE(m_sim->executor().progress(), held);
    // Shows that the pause fell inside the job and not after its end.
    QVERIFY(m_f->view->getMarkProgress() < 100);
    m_f->view->markPause(false);
    QTRY_VERIFY(m_sim->executor().progress() > held);
    m_f->view->stopMark();
    QTRY_COMPARE(m_sim->runState(), 0u);
    // Run state 0 alone doesn't tell a stopped job from a finished one; the count of completed
    // jobs does.
    QCOMPARE(m_sim->executor().jobsCompleted(), 0);
}

void TestE2e::linkCutMidJob()
{
    buildDocument();
    QVERIFY(connectSim());
    m_sim->setTimeScale(1.0);
    QSignalSpy errors(m_f->view, &EditObjectView::devErrorChanged);
    QCOMPARE(m_f->view->startMark(0), 0);
    // The cut has to hit a running job, so the test waits for run state 1 first.
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->runState(), 1u, 5000);
    m_sim->disconnectClients();
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 5000);
    QCOMPARE(errors.last().at(1).toInt(), int(EditObjectView::JOB_ERR_LINK_LOST));
    QVERIFY(!GlobalCfg::getInstance()->m_strErrReason.isEmpty());
    for (int i = 0; i < 5; ++i)
        QVERIFY(m_f->view->getMarkProgress() != 100);
    // The test makes no connect call after the cut, so the link has to come back to status 1
    // without its help.
    QTRY_COMPARE_WITH_TIMEOUT(m_f->view->getSerialControl()->getStatus(), 1, 8000);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->runState(), 0u, 5000);
    // The interrupted job must not count as completed, even once the link is back.
    QCOMPARE(m_sim->executor().jobsCompleted(), 0);
}

QTEST_MAIN(TestE2e)
#include "tst_e2e.moc"
