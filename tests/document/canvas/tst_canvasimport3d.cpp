/*
 * Imports small generated model files through the facade and checks the document, the undo signal
 * and the error report. A good file gives one object and one undo map, after clearing the old
 * objects if asked. A bad file leaves objects and selection untouched and reports a fault, with
 * its reason in the shared GlobalCfg instance. That instance outlives a single test, so the
 * failure test first sets the reason to a known value.
 */
#include <QSignalSpy>
#include <QtTest>

#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "common/document_canvasfixture.h"
#include "common/meshfiles.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "link/devfault.h"
#include "objects/cobj3d.h"
#include "objects/selectbuffer.h"

// 3D model import: one centred model object and one undo map; a file that is
// no model adds nothing and says why.
class TestCanvasImport3D : public QObject
{
    Q_OBJECT

private slots:
    void replacesWhenAsked();
    void savePointCloudFlag_data();
    void savePointCloudFlag();
    void unreadableAddsNothing_data();
    void unreadableAddsNothing();
    void windowAnswersWhileReading();

private:
    // The suffix picks the format: .obj gives OBJ text, any other name binary STL. A failed write
    // returns a null path, so the import that follows has no model to read.
    static QString writeCube(CanvasFixture& f, const QString& name)
    {
        const QString path = f.app.filePath(name);
        const auto cube = MeshFiles::cube(10);
        const QByteArray bytes = name.endsWith(".obj") ? MeshFiles::obj(cube) : MeshFiles::binaryStl(cube);
        return MeshFiles::write(path, bytes) ? path : QString();
    }
};

void TestCanvasImport3D::replacesWhenAsked()
{
    CanvasFixture f;
    // Two objects beforehand, so a count of one afterwards shows that both were cleared.
    f.edit->createRect();
    f.edit->createLine();
    QSignalSpy spy(f.edit, &EditObjectView::cmdObjSignal);
    f.edit->import3DFile(writeCube(f, "model.stl"), true);
    const QList<CObjBase*> objs = f.doc->getObjList(0);
    QCOMPARE(objs.size(), 1);
    QCOMPARE(objs.first()->getType(), int(CObjBase::TYPE_3D));
    QCOMPARE(spy.count(), 1);
    const QVariantMap map = spy.first().first().toMap();
    QCOMPARE(map.value("CmdType").toInt(), 0);
    const QVariantList list = map.value("CommonObjList").toList();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().toLongLong(), qint64(reinterpret_cast<quintptr>(objs.first())));
    QCOMPARE(map.value("CommonObjOldPosList").toList().first().toPointF(), objs.first()->pos());
    // Starting at 1 rather than 0 makes the check fail if GetCenterPos leaves its outputs
    // untouched.
    float cx = 1, cy = 1;
    f.doc->getSelectBuffer()->GetCenterPos(cx, cy);
    QVERIFY(qAbs(cx) < 1e-3 && qAbs(cy) < 1e-3);

    // Without clearing, the earlier model stays.
    f.edit->import3DFile(writeCube(f, "other.obj"), false);
    QCOMPARE(f.doc->getObjList(0).size(), 2);
    QCOMPARE(spy.count(), 2);
}

void TestCanvasImport3D::savePointCloudFlag_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("flag");
    // A null string means the setting is not written at all, so this row covers the value as read;
    // the next shows that letter case counts.
    QTest::newRow("unset") << QString() << false;
    QTest::newRow("other letter case") << "WOPA584" << false;
    QTest::newRow("the access code") << "wopa584" << true;
}

void TestCanvasImport3D::savePointCloudFlag()
{
    QFETCH(QString, entered);
    QFETCH(bool, flag);
    CanvasFixture f;
    ParamManage params;
    params.setParamPath(f.app.path());
    params.readParamFromFile();
    if (!entered.isNull())
        params.setParam("SYS/Magic", entered);
    f.edit->m_pParamManage = &params;
    f.edit->import3DFile(writeCube(f, "model.stl"), false);
    auto* model = dynamic_cast<CObj3D*>(f.doc->getObjList(0).first());
    QVERIFY(model);
    QCOMPARE(model->getSavePCD(), flag);
    // params is destroyed before f, so the facade gives up its raw pointer first.
    f.edit->m_pParamManage = nullptr;
}

void TestCanvasImport3D::unreadableAddsNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // null: no file at all
    QTest::addColumn<bool>("clearFirst");

    // A cube has twelve triangles. Binary STL is 84 bytes of header and count plus 50 per
    // triangle, 684 here; the cut row keeps 334.
    const QByteArray stl = MeshFiles::binaryStl(MeshFiles::cube(10));
    const QByteArray glb = MeshFiles::texturedSquareGlb(10, QImage(4, 4, QImage::Format_RGB32));
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        QImage(8, 8, QImage::Format_RGB32).save(&buf, "PNG");
    }
    QTest::newRow("no such file") << "missing.stl" << QByteArray() << false;
    // Empty but not null, so the file is written with no content; the row above has a null array
    // and writes no file.
    QTest::newRow("empty file") << "empty.stl" << QByteArray("") << false;
    QTest::newRow("empty file, replacing") << "empty.obj" << QByteArray("") << true;
    // The header counts twelve triangles; five follow.
    QTest::newRow("cut binary STL") << "cut.stl" << stl.left(84 + 5 * 50) << false;
    QTest::newRow("notes under a model suffix") << "notes.stl" << QByteArray("three lines\nof plain\nnotes\n") << true;
    QTest::newRow("picture under a model suffix") << "picture.obj" << png << false;
    QTest::newRow("cut GLB") << "cut.glb" << glb.left(glb.size() / 2) << false;
    QTest::newRow("not a model suffix") << "cube.txt" << stl << true;
    // Counted before it is parsed: parsing it costs seconds and gigabytes.
    QTest::newRow("OBJ of 10 million faces")
        << "huge.obj" << (QByteArray("v 0 0 0\nv 1 0 0\nv 0 1 0\n") + QByteArray("f 1 2 3\n").repeated(10000000))
        << false;
}

void TestCanvasImport3D::unreadableAddsNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, clearFirst);
    CanvasFixture f;
    const QString path = f.app.filePath(name);
    if (!bytes.isNull())
        QVERIFY(MeshFiles::write(path, bytes));
    f.edit->createRect();
    // value(0) gives null on an empty list where first() would assert, so the check below can
    // report it.
    CObjBase* rect = f.doc->getObjList(0).value(0);
    QVERIFY(rect);
    const QString rectName = rect->getObjectName();

    QSignalSpy made(f.edit, &EditObjectView::cmdObjSignal);
    QList<QPair<int, int>> faults;
    QString reasonAtSignal;
    // The reason is copied while the signal is being handled, which proves it was set before the
    // signal went out.
    connect(f.edit, &EditObjectView::devErrorChanged, this, [&](int type, int code) {
        faults.append({type, code});
        reasonAtSignal = GlobalCfg::getInstance()->m_strErrReason;
    });
    // A leftover reason, so a failure that sets none of its own is noticed.
    GlobalCfg::getInstance()->m_strErrReason = QStringLiteral("earlier");
    f.edit->import3DFile(path, clearFirst);

    // Told the way a drawing that cannot be read is told.
    QCOMPARE(faults, (QList<QPair<int, int>>{{DevFault::Program, DevFault::ImportFailed}}));
    QVERIFY(!reasonAtSignal.isEmpty());
    QVERIFY2(reasonAtSignal != QStringLiteral("earlier"), qPrintable(reasonAtSignal));
    // Nothing added, nothing cleared, nothing to undo.
    QCOMPARE(made.count(), 0);
    // Compares pointers: the same rectangle must still be there, not a new one like it. This
    // includes the rows with clearFirst, so clearing has to wait until the file has been read.
    QCOMPARE(f.doc->getObjList(0), QList<CObjBase*>{rect});
    QCOMPARE(f.doc->getSelectBuffer()->GetObjList(), QList<CObjBase*>{rect});

    // The failure took no name either; a model that reads clears the reason.
    f.edit->import3DFile(writeCube(f, "good.stl"), false);
    QCOMPARE(made.count(), 1);
    QCOMPARE(faults.size(), 1);
    QVERIFY(GlobalCfg::getInstance()->m_strErrReason.isEmpty());
    const QList<CObjBase*> objs = f.doc->getObjList(0);
    QCOMPARE(objs.size(), 2);
    // The number after the last dash: if the rectangle's name ends in -1, the model must be 3D-2.
    const int rectNumber = rectName.section(QLatin1Char('-'), -1).toInt();
    for (CObjBase* obj : objs) {
        if (obj != rect)
            QCOMPARE(obj->getObjectName(), QStringLiteral("3D-%1").arg(rectNumber + 1));
    }
}

void TestCanvasImport3D::windowAnswersWhileReading()
{
    // The model is read on the wait dialog's worker: the GUI thread's timers
    // keep running meanwhile.
    CanvasFixture f;
    const QString path = writeCube(f, "model.obj");
    int ticks = 0;
    QTimer timer;
    // No event loop runs between the timer's start and the check except inside import3DFile, so
    // every tick counted comes from there.
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    timer.start(10);
    f.edit->import3DFile(path, false);
    // At least six ticks of 10 ms, so the GUI thread handled events for roughly 60 ms within the
    // call.
    QVERIFY2(ticks > 5, qPrintable(QString::number(ticks)));
    // The call returns only once the model is in the document, so no waiting is needed here.
    QCOMPARE(f.doc->getObjList(0).size(), 1);
}

QTEST_MAIN(TestCanvasImport3D)
#include "tst_canvasimport3d.moc"
