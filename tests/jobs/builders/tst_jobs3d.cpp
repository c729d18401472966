#include <QtTest>

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include "app/services/globalcfg.h"
#include "common/document_facadefixture.h"
#include "common/document_fixture.h"
#include "common/jobs_builderfixture.h"
#include "common/meshfiles.h"
#include "common/objects_kindfield.h"
#include "common/testapp.h"
#include "document/model/document.h"
#include "jobs/records/markdata.h"
#include "jobs/builders/jobrecordbound.h"
#include "jobs/runner/jobrunner.h"
#include "jobs/records/markopcodes.h"
#include "link/serialcontrol.h"
#include "objects/cobj3d.h"
#include "objects/cobjimage.h"
#include "objects/cobjimageoutline.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "tools/machine-sim/machinesim.h"

// Documents with 3D work, built batch by batch: what each batch holds, and a
// relief marked on the simulated machine.
class TestJobs3D : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void emptyDocument();
    void reliefLayers();
    void pointCloudChunks();
    void reliefMarkedOnMachine();
    void zPositionReadOnTheGuiThread();
    void pictureBeyondTheLinkRefusedAndTold();
};

namespace {

struct Batch
{
    int type;
    MarkDataList records;
};

QString fmt(const MarkDataList& list)
{
    QStringList out;
    for (const MarkData& m : list)
        out << QString("%1:%2,%3").arg(m.nCmd).arg(m.nHigh).arg(m.nLow);
    return out.join(' ');
}

int countOp(const MarkDataList& list, int op)
{
    int n = 0;
    for (const MarkData& m : list)
        n += m.nCmd == op ? 1 : 0;
    return n;
}

QList<Batch> build(Document& doc, const QString& slices = QString())
{
    QList<Batch> out;
    JobBuilder b = builderFor(doc);
    b.buildDataAsync(100, 3, 7, slices, [&out](int type, MarkDataList& records) { out.append({type, records}); });
    return out;
}

} // namespace

void TestJobs3D::init()
{
    GlobalCfg* cfg = GlobalCfg::getInstance();
    cfg->m_f3DMatZLen = 50.0;
    cfg->m_b3DReverse = false;
    cfg->m_b3DMotorTray = false;
    cfg->m_nGrayMax = 255;
}

void TestJobs3D::emptyDocument()
{
    Document doc;
    setUpDocument(doc);
    const QList<Batch> got = build(doc);
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[0].type, int(JobBuilder::AsyncStart));
    QVERIFY(got[0].records.isEmpty());
    QCOMPARE(got[1].type, int(JobBuilder::AsyncBatch));
    QCOMPARE(got[1].records.size(), 1);
    QCOMPARE(got[1].records[0].nCmd, int(MarkOp::EndOfData));
    QCOMPARE(got[2].type, int(JobBuilder::AsyncEnd));
}

// Depth 1 mm at 0.1 mm: ten layers at thresholds 255 j / 10; a pixel of
// grey 60 is dotted in layers 0 to 2, white in all, black in none; each
// layer ends with one Z step of a pitch (10 pulses) and has its slice file.
void TestJobs3D::reliefLayers()
{
    Document doc;
    setUpDocument(doc);
    doc.setSelMark(false);
    auto* relief = new CObjImageOutline;
    putOnField(relief);
    QImage img(3, 1, QImage::Format_Grayscale8);
    img.scanLine(0)[0] = 60;
    img.scanLine(0)[1] = 0;
    img.scanLine(0)[2] = 255;
    relief->m_imgOutline = img;
    relief->m_fByteScal = 0.1f;
    relief->m_n3DType = 4;
    relief->m_d3DDotPitch = 0.1;
    relief->m_d3DObjZLen = 1.0;
    doc.addObjItem(relief);

    QTemporaryDir dir;
    const QList<Batch> got = build(doc, dir.path() + "/");
    // START, parameters + 29, ten layers, 30, 255, END.
    QCOMPARE(got.size(), 15);
    QCOMPARE(got[1].records.last().nCmd, int(MarkOp::ObjectBegin));
    for (int j = 0; j < 10; ++j) {
        const MarkDataList& layer = got[2 + j].records;
        QCOMPARE(countOp(layer, MarkOp::Dot), j <= 2 ? 2 : 1);
        QCOMPARE(fmt({layer.last()}), QString("44:-1,-10"));
        QCOMPARE(countOp(layer, MarkOp::ZMoveRelative), j == 0 ? 2 : 1); // layer 0 carries the start move
        const QImage slice(dir.filePath(QString("BW%1.png").arg(j)));
        QCOMPARE(slice.size(), img.size());
        QCOMPARE(qGray(slice.pixel(0, 0)) > 128, j <= 2);
        QVERIFY(qGray(slice.pixel(1, 0)) < 128);
        QVERIFY(qGray(slice.pixel(2, 0)) > 128);
    }
    QCOMPARE(fmt(got[12].records).left(3), QString("30:"));
    QCOMPARE(got[13].records.size(), 1);
    QCOMPARE(got[14].type, int(JobBuilder::AsyncEnd));
}

// A model's point cloud comes chunk by chunk (one layer each); one jump in
// all, before the very first dot, a Z move of one layer between layers.
void TestJobs3D::pointCloudChunks()
{
    Document doc;
    setUpDocument(doc);
    doc.setSelMark(false);
    QTemporaryDir dir;
    QVERIFY(MeshFiles::write(dir.filePath("cube.stl"), MeshFiles::binaryStl(MeshFiles::cube(10))));
    CObj3D* model = doc.createObj3D();
    QVERIFY(model->LoadFile(dir.filePath("cube.stl")));
    doc.addObjItem(model);
    QVariantMap keys{{ObjKey::ObjXLen3D, 10.0}, {ObjKey::ObjYLen3D, 10.0}, {ObjKey::ObjZLen3D, 10.0},
                     {ObjKey::DotPitch3D, 1.0}, {KindKey::Obj3DDensity, 1.0}};
    model->setProperty(keys, true);
    QVERIFY(!model->preGenData());

    const QList<Batch> got = build(doc);
    MarkDataList all;
    int cloudBatches = 0;
    for (const Batch& b : got) {
        all += b.records;
        cloudBatches += countOp(b.records, MarkOp::Dot) > 0 ? 1 : 0;
    }
    QCOMPARE(cloudBatches, 10);
    QCOMPARE(countOp(all, MarkOp::Dot), 400);
    QCOMPARE(countOp(all, MarkOp::JumpTo), 1);
    int jumpAt = -1, firstDot = -1;
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].nCmd == MarkOp::JumpTo && jumpAt < 0)
            jumpAt = i;
        if (all[i].nCmd == MarkOp::Dot && firstDot < 0)
            firstDot = i;
    }
    QCOMPARE(jumpAt + 1, firstDot);
    // Layers at 0.5, 1.5, ... mm: 50 pulses up to the first, then 100 each.
    QStringList moves;
    for (int i = jumpAt - 1; i < all.size(); ++i)
        if (all[i].nCmd == MarkOp::ZMoveRelative)
            moves << QString::number(all[i].nLow);
    QCOMPARE(moves.join(' '), QString("50 100 100 100 100 100 100 100 100 100"));
}

namespace {

// A dome of 10 mm radius written as a binary STL and imported; null where
// the import made no model.
CObj3D* importedDome(FacadeFixture& f, TestAppFolder& files, int rings, int segments)
{
    const QString path = files.filePath("dome.stl");
    if (!MeshFiles::write(path, MeshFiles::binaryStl(MeshFiles::sphere(10, rings, segments, true))))
        return nullptr;
    f.view->import3DFile(path, false);
    const QList<CObjBase*> objects = f.doc.getObjList(0);
    return objects.isEmpty() ? nullptr : dynamic_cast<CObj3D*>(objects.first());
}

} // namespace

// A dome relief marked through the facade: built on the wait dialog's
// worker thread, streamed to the machine, the machine gets a Z step after
// each layer's dots and burns the dome's footprint.
void TestJobs3D::reliefMarkedOnMachine()
{
    FacadeFixture f;
    MachineSim sim;
    TestAppFolder files;
    QVERIFY(f.startAndConnect(sim));
    SerialControl* link = f.view->getSerialControl();
    QVERIFY(QTest::qWaitFor([&] { return link->getCurWaitSendData() == 0; }, 5000));
    CObj3D* model = importedDome(f, files, 64, 128);
    QVERIFY(model);
    QVERIFY(!model->mesh().isEmpty());
    // 20 x 20 mm, 1 mm deep at 0.2 mm: five layers of 100 x 100 pixels.
    QVariantMap keys{{ObjKey::ObjXLen3D, 20.0}, {ObjKey::ObjYLen3D, 20.0}, {ObjKey::ObjZLen3D, 1.0},
                     {ObjKey::Type3D, 3}, {ObjKey::DotPitch3D, 0.2}};
    model->setProperty(keys, true);
    f.sel()->Clear();
    QVERIFY(f.view->isMark3DObjects());

    QSignalSpy errors(f.view, &EditObjectView::devErrorChanged);
    QCOMPARE(f.view->startMark(0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(sim.executor().jobsCompleted() == 1 || !errors.isEmpty(), 30000);
    QVERIFY2(errors.isEmpty(), qPrintable(GlobalCfg::getInstance()->m_strErrReason));

    // The records the machine holds: dots, then a Z step, five times over.
    const QByteArray job = sim.executor().jobData();
    QStringList runs;
    int dots = 0;
    for (int i = 0; i + 5 <= job.size(); i += 5) {
        const int op = uchar(job[i]);
        if (op == MarkOp::Dot) {
            ++dots;
        } else if (op == MarkOp::ZMoveRelative && dots > 0) {
            runs << QString::number(dots);
            dots = 0;
        }
    }
    QCOMPARE(runs.size(), 5);
    for (int j = 1; j < runs.size(); ++j)
        QVERIFY2(runs[j].toInt() <= runs[j - 1].toInt(), qPrintable(runs.join(' '))); // higher layers, smaller discs

    // Burned: the dome's disc of 10 mm radius round the field's centre, 10
    // pixels a millimetre, and nothing outside it.
    const QImage burned = sim.burnImage(1000);
    int inside = 0, outside = 0;
    for (int y = 0; y < burned.height(); ++y)
        for (int x = 0; x < burned.width(); ++x) {
            if (qGray(burned.pixel(x, y)) >= 200)
                continue;
            const double r = std::hypot(x + 0.5 - 500, y + 0.5 - 500);
            (r <= 103 ? inside : outside) += 1;
        }
    QVERIFY2(inside > 20000 && outside < inside / 100, qPrintable(QString("%1 in, %2 out").arg(inside).arg(outside)));
}

// The Z position a 3D job starts from comes out of the link's cache, which
// the reply parser writes on the GUI thread: the build's worker has it read
// there, also the read after the wait dialog's minimum time, and that read
// finds the machine's answer to the one before it.
void TestJobs3D::zPositionReadOnTheGuiThread()
{
    FacadeFixture f;
    MachineSim sim;
    QVERIFY(f.startAndConnect(sim, true));
    SerialControl* link = f.view->getSerialControl();
    QVERIFY(QTest::qWaitFor([&] { return link->getCurWaitSendData() == 0; }, 5000));
    f.params.setParam(QStringLiteral("MOTOR/motor2PulseMM"), 400.0);
    sim.executor().tracer().setZ(1000); // 2.5 mm
    GlobalCfg::getInstance()->setMotorCurZAxis(0);

    f.doc.addObjItem(greyRelief(2, 1, 0.1, 1.0));
    f.sel()->Clear();
    QVERIFY(f.view->isMark3DObjects());

    struct Read
    {
        QThread* thread;
        bool found;
        double z;
    };
    QList<Read> reads;
    f.view->getJobRunner()->setZPositionReader([&] {
        const bool found = f.view->getParamZMM();
        reads.append({QThread::currentThread(), found, GlobalCfg::getInstance()->motorCurZAxis()});
        return found;
    });
    QSignalSpy errors(f.view, &EditObjectView::devErrorChanged);
    QCOMPARE(f.view->startMark(0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(sim.executor().jobsCompleted() == 1 || !errors.isEmpty(), 30000);
    QVERIFY2(errors.isEmpty(), qPrintable(GlobalCfg::getInstance()->m_strErrReason));
    QCOMPARE(reads.size(), 2);
    for (const Read& r : reads)
        QCOMPARE(r.thread, QCoreApplication::instance()->thread());
    QVERIFY(reads.last().found);
    QCOMPARE(reads.last().z, 2.5);
}

QTEST_MAIN(TestJobs3D)
// A document with 3D work streams its job as it is built; a picture in it
// whose raster passes what the link can number refuses the job before the
// first batch, and Start says so with the object and the figures (the bound
// lowered to a few records, so nothing large is made).
void TestJobs3D::pictureBeyondTheLinkRefusedAndTold()
{
    FacadeFixture f;
    MachineSim sim;
    TestAppFolder files;
    QVERIFY(f.startAndConnect(sim));
    SerialControl* link = f.view->getSerialControl();
    QVERIFY(QTest::qWaitFor([&] { return link->getCurWaitSendData() == 0; }, 5000));
    CObj3D* model = importedDome(f, files, 16, 32);
    QVERIFY(model);
    QVariantMap keys{{ObjKey::ObjXLen3D, 5.0}, {ObjKey::ObjYLen3D, 5.0}, {ObjKey::ObjZLen3D, 0.4},
                     {ObjKey::Type3D, 3}, {ObjKey::DotPitch3D, 0.2}};
    model->setProperty(keys, true);
    QImage black(8, 8, QImage::Format_RGB32);
    black.fill(Qt::black);
    const QString png = files.filePath("black.png");
    QVERIFY(black.save(png));
    auto* img = new CObjImage;
    putOnField(img);
    QVERIFY(img->LoadImageFile(png.toUtf8().constData(), 0));
    f.doc.addObjItem(img);
    QVariantMap size{{ObjKey::ObjectWidth, 10.0f}, {ObjKey::ObjectHeight, 10.0f},
                     {KindKey::ImageUserDpiX, 254}, {KindKey::ImageUserDpiY, 254}};
    img->setProperty(size, true);
    f.sel()->Clear();
    QVERIFY(f.view->isMark3DObjects());
    JobRecordBound::setMaxRecordsForTest(5000); // the 100 x 100 picture needs more
    const auto restore = qScopeGuard([] { JobRecordBound::setMaxRecordsForTest(-1); });

    QSignalSpy errors(f.view, &EditObjectView::devErrorChanged);
    QCOMPARE(f.view->startMark(0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 15000);
    QCOMPARE(errors.at(0).at(1).toInt(), int(EditObjectView::JOB_ERR_NOT_BUILT));
    const QString reason = GlobalCfg::getInstance()->m_strErrReason;
    QVERIFY2(reason.contains(JobRecordBound::objectName(img)) && reason.contains("任务未发送"), qPrintable(reason));
    QTest::qWait(300);
    QCOMPARE(sim.executor().jobData().size(), 0);
    QCOMPARE(sim.executor().jobsCompleted(), 0);
}

#include "tst_jobs3d.moc"
