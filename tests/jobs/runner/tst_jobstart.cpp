#include <QtTest>

#include <QPainter>

#include "app/services/settingkeys.h"
#include "common/document_facadefixture.h"
#include "common/jobs_linkfixture.h"
#include "common/import_dxffixture.h"
#include "common/jobs_markdocument.h"
#include "jobs/runner/jobrunner.h"
#include "jobs/pens/penfiles.h"
#include "link/linkids.h"
#include "link/serialcontrol.h"
#include "objects/itempaintcache.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"
#include "tools/machine-sim/machinesim.h"

// Starting a job of the main modes: the document is taken between the GUI
// thread's events and built on a worker. What goes on the wire is what the
// job built in place sends, frame for frame, and nothing of a job goes out
// after a stop.
class TestJobStart : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sameFramesAsBuiltInPlace_data();
    void sameFramesAsBuiltInPlace();
    void stopDropsTheJob_data();
    void stopDropsTheJob();
    void objectDeletedWhileTaken();
    void unmarkedDrawingKeptAsRead();
    void drawingAsReadMarkedWhole();

private:
    // The document of a row.
    void makeDocument(const QString& kind);
    // Frames written since the last clear, without the link's own polls.
    QList<QByteArray> frames() const { return m_j->frames; }
    static QByteArray wire(const MarkDataList& list);
    static bool isJobFrame(const QByteArray& frame);

    JobLinkFixture* m_j = nullptr;
    FacadeFixture* m_f = nullptr;
    MachineSim* m_sim = nullptr;
};

void TestJobStart::init()
{
    m_j = new JobLinkFixture;
    m_f = &m_j->f;
    m_sim = &m_j->sim;
}

void TestJobStart::cleanup()
{
    delete m_j;
    m_j = nullptr;
    m_f = nullptr;
    m_sim = nullptr;
}







void TestJobStart::makeDocument(const QString& kind)
{
    EditObjectView* view = m_f->view;
    if (kind == QLatin1String("mixed")) {
        MarkDocument::addHatchedText(view, QStringLiteral("BEAM"), -22, 25);
        MarkDocument::addHatchedBarcode(view, QStringLiteral("JOB-7"), -25, -22);
        CObjVector* own = m_f->addRect(30, 20, 25, 25);
        QVariantMap pen = PenFiles::defaults();
        pen.insert(QStringLiteral("markSpeed"), 1500);
        own->setMarkProperty(pen);
        QImage picture(60, 60, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter p(&picture);
            p.setBrush(Qt::black);
            p.drawEllipse(QRect(5, 5, 50, 50));
        }
        const QString path = m_f->app.filePath(QStringLiteral("disc.png"));
        QVERIFY(picture.save(path));
        QVERIFY(view->createImage(path));
        view->setObjectsWH(6, 6, 0);
        view->setObjectsPos(25, -22);
    } else if (kind == QLatin1String("rectangles")) {
        // Long enough that the trace gives way to the size boxes and that
        // blocks go before the job is whole.
        m_j->addRectangles(5000);
    }
    m_f->sel()->Clear();
}

QByteArray TestJobStart::wire(const MarkDataList& list)
{
    QByteArray out;
    for (const MarkData& r : list)
        JobRunner::appendRecord(out, r, false);
    return out;
}

bool TestJobStart::isJobFrame(const QByteArray& p)
{
    const int cls = uchar(p.at(0));
    const int id = uchar(p.at(1));
    return (cls == LinkIds::CLASS_SET_PARAM && (id == LinkIds::PARAM_MARK_DATA || id == LinkIds::PARAM_PREVIEW_DATA))
           || (cls == LinkIds::CLASS_CONTROL && id == LinkIds::CONTROL_START_MARK);
}

void TestJobStart::sameFramesAsBuiltInPlace_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("sizeBox"); // the outline setting: one box
    QTest::newRow("mixed, traced") << "mixed" << false;
    QTest::newRow("mixed, size box") << "mixed" << true;
    QTest::newRow("5000 rectangles") << "rectangles" << false;
    QTest::newRow("empty") << "empty" << false;
}

void TestJobStart::sameFramesAsBuiltInPlace()
{
    QFETCH(QString, document);
    QFETCH(bool, sizeBox);
    makeDocument(document);
    m_f->params.setParam(QLatin1String(SettingKeys::PreviewOutline), sizeBox);
    QVERIFY(m_j->connectSim());
    EditObjectView* view = m_f->view;

    // In place: the outline, then the job, as one list each.
    const MarkDataList job = view->buildMarkList();
    const MarkDataList outline = view->getJobRunner()->buildPreviewList();
    QVERIFY(!job.isEmpty());
    if (!outline.isEmpty())
        QVERIFY(view->getJobRunner()->streamPreviewList(outline, false));
    QVERIFY(view->streamMarkList(job));
    m_j->waitIdle();
    const QList<QByteArray> inPlace = frames();
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->executor().jobsCompleted(), 1, 20000);

    m_j->frames.clear();
    QSignalSpy errors(view, &EditObjectView::devErrorChanged);
    QCOMPARE(view->startMark(0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->executor().jobsCompleted() == 2 || !errors.isEmpty(), 20000);
    QVERIFY2(errors.isEmpty(), qPrintable(GlobalCfg::getInstance()->m_strErrReason));
    m_j->waitIdle();
    QCOMPARE(frames().size(), inPlace.size());
    QVERIFY(frames() == inPlace);
    QCOMPARE(m_sim->executor().jobData(), wire(job));
    QCOMPARE(view->getJobRunner()->m_iSendDataCount, job.size());
    QVERIFY(view->getJobRunner()->m_iEstimatedUs > 0 || document == QLatin1String("empty"));
}

void TestJobStart::stopDropsTheJob_data()
{
    QTest::addColumn<bool>("building"); // stopped after the build began, else before
    QTest::newRow("before the build") << false;
    QTest::newRow("while building") << true;
}

void TestJobStart::stopDropsTheJob()
{
    QFETCH(bool, building);
    m_j->addRectangles(10000);
    QVERIFY(m_j->connectSim());
    EditObjectView* view = m_f->view;
    JobRunner* runner = view->getJobRunner();
    QCOMPARE(view->startMark(0), 0);
    if (building) {
        // The queued start runs and takes its first slice of objects.
        QCoreApplication::sendPostedEvents(view, QEvent::MetaCall);
        QVERIFY(runner->isBuilding());
        QVERIFY(runner->isJobRunning());
    }
    view->stopMark();
    QVERIFY(!runner->isBuilding());
    QVERIFY(!view->isJobRunning());
    QTest::qWait(500);
    m_j->waitIdle();
    for (const QByteArray& p : frames())
        QVERIFY2(!isJobFrame(p), p.left(4).toHex().constData());
    QCOMPARE(m_sim->executor().jobsCompleted(), 0);

    // The next start is a whole job again.
    QCOMPARE(view->startMark(0), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->executor().jobsCompleted(), 1, 30000);
}

void TestJobStart::objectDeletedWhileTaken()
{
    // The bottommost object is taken last: deleted before, it is not marked.
    m_j->addRectangles(10000);
    CObjBase* bottom = m_f->doc.getMarkObjList().last();
    QVERIFY(m_j->connectSim());
    EditObjectView* view = m_f->view;
    QCOMPARE(view->startMark(0), 0);
    QCoreApplication::sendPostedEvents(view, QEvent::MetaCall);
    QVERIFY(view->getJobRunner()->isBuilding());
    delete bottom;
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->executor().jobsCompleted(), 1, 30000);
    QCOMPARE(m_sim->executor().jobData(), wire(view->buildMarkList()));
}

void TestJobStart::unmarkedDrawingKeptAsRead()
{
    // A drawing held as read beside one small text; the text alone is
    // selected and the job marks the selection only: the drawing's paths
    // are not made for it.
    DxfFixture::Pairs entities;
    for (int i = 0; i < 40; ++i)
        entities += DxfFixture::circle(10 + i % 8 * 5, 10 + i / 8 * 5, 2) + DxfFixture::line(i, 0, i + 3, 40);
    QTemporaryDir dir;
    const QString path = DxfFixture::write(dir, QStringLiteral("drawing.dxf"), DxfFixture::document(entities));
    CObjVector::setDeferredMinElements(0);
    CObjVector* drawing = m_f->doc.createObjVector();
    const bool loaded = drawing->LoadFile(path, 0);
    CObjVector::setDeferredMinElements(OutlineScreenCache::kMinElements);
    QVERIFY(loaded);
    QVERIFY(drawing->outlineDeferred());
    QVariantMap outline{{ObjKey::FillMode, 1}, {ObjKey::FillType, 1}};
    drawing->setProperty(outline, true);
    m_f->doc.addObjItem(drawing);
    float cx = 0, cy = 0;
    m_f->sel()->GetCenterPos(cx, cy);
    m_f->sel()->Offset(-cx, -cy);
    m_f->view->createText(QStringLiteral("7"));
    QCOMPARE(m_f->sel()->GetCount(), 1);
    QVERIFY(m_f->sel()->GetObjList().first() != drawing);
    m_f->doc.setSelMark(true);
    QVERIFY(m_j->connectSim());
    EditObjectView* view = m_f->view;

    const qint64 made = CObjVector::deferredOutlinesMade();
    QSignalSpy errors(view, &EditObjectView::devErrorChanged);
    QCOMPARE(view->startMark(0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->executor().jobsCompleted() == 1 || !errors.isEmpty(), 20000);
    QVERIFY2(errors.isEmpty(), qPrintable(GlobalCfg::getInstance()->m_strErrReason));
    m_j->waitIdle();
    QCOMPARE(CObjVector::deferredOutlinesMade(), made);
    QVERIFY(drawing->outlineDeferred());
    // What goes is the text's job, as built in place.
    QCOMPARE(m_sim->executor().jobData(), wire(view->buildMarkList()));
    QCOMPARE(CObjVector::deferredOutlinesMade(), made);
}

// A drawing held as read, marked whole: Start makes its paths on the
// builder's thread (outline, then job), and the machine gets the job of the
// drawing made at once, as built in place from the made paths; a second
// job asks nothing more of it.
void TestJobStart::drawingAsReadMarkedWhole()
{
    DxfFixture::Pairs entities;
    for (int i = 0; i < 40; ++i)
        entities += DxfFixture::circle(10 + i % 8 * 5, 10 + i / 8 * 5, 2) + DxfFixture::line(i, 0, i + 3, 40);
    QTemporaryDir dir;
    const QString path = DxfFixture::write(dir, QStringLiteral("drawing.dxf"), DxfFixture::document(entities));
    CObjVector::setDeferredMinElements(0);
    CObjVector* drawing = m_f->doc.createObjVector();
    const bool loaded = drawing->LoadFile(path, 0);
    CObjVector::setDeferredMinElements(OutlineScreenCache::kMinElements);
    QVERIFY(loaded);
    QVariantMap outline{{ObjKey::FillMode, 1}, {ObjKey::FillType, 1}};
    drawing->setProperty(outline, true);
    m_f->doc.addObjItem(drawing);
    QVERIFY(drawing->outlineDeferred());
    m_f->doc.setSelMark(false);
    m_f->sel()->Clear();
    QVERIFY(m_j->connectSim());
    EditObjectView* view = m_f->view;

    const qint64 made = CObjVector::deferredOutlinesMade();
    QSignalSpy errors(view, &EditObjectView::devErrorChanged);
    QCOMPARE(view->startMark(0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->executor().jobsCompleted() == 1 || !errors.isEmpty(), 20000);
    QVERIFY2(errors.isEmpty(), qPrintable(GlobalCfg::getInstance()->m_strErrReason));
    m_j->waitIdle();
    QCOMPARE(CObjVector::deferredOutlinesMade(), made + 1);
    const QByteArray sent = m_sim->executor().jobData();
    QVERIFY(sent.size() > 5 * 1000);
    // The paths the job made are the object's now.
    drawing->getPathList();
    QVERIFY(!drawing->outlineDeferred());
    QCOMPARE(sent, wire(view->buildMarkList()));
    QCOMPARE(CObjVector::deferredOutlinesMade(), made + 1);
}

QTEST_MAIN(TestJobStart)
#include "tst_jobstart.moc"
