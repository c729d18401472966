#include <QtTest>

#include <QTemporaryDir>

#include "app/services/globalcfg.h"
#include "common/objects_kindfield.h"
#include "objects/cobj3d.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

class TestCObj3D : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initField(100); }
    void defaults();
    void lengthLocking_data();
    void lengthLocking();
    void outlineFollowsLengths();
    void loadFile_data();
    void loadFile();
    void markingDataForms_data();
    void markingDataForms();
};

void TestCObj3D::defaults()
{
    CObj3D obj;
    putOnField(&obj);
    const QVariantMap map = obj.getProperty();
    QCOMPARE(obj.getType(), int(CObjBase::TYPE_3D));
    QCOMPARE(map.value(ObjKey::Type3D).toInt(), 1);
    QCOMPARE(map.value(KindKey::ImageInverse).toBool(), true);
    QCOMPARE(map.value(KindKey::ImageLight).toInt(), 100);
    QCOMPARE(map.value(KindKey::ImageContrast).toInt(), 200);
    QCOMPARE(map.value(KindKey::Obj3DDensity).toDouble(), 25.0);
    QCOMPARE(map.value(KindKey::Obj3DHasTexture).toBool(), false);
    QVERIFY(obj.m_listPath.isEmpty());
}

void TestCObj3D::lengthLocking_data()
{
    QTest::addColumn<bool>("lock");
    QTest::addColumn<int>("type3D");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");

    // Model reference lengths 20, 20, 50; object lengths start at 20, 20, 2.
    QTest::newRow("X, locked") << true << 1 << ObjKey::ObjXLen3D << 40.0 << 40.0 << 40.0 << 100.0;
    QTest::newRow("X, locked, type 3 keeps Z") << true << 3 << ObjKey::ObjXLen3D << 40.0 << 40.0 << 40.0 << 2.0;
    QTest::newRow("Y, unlocked") << false << 1 << ObjKey::ObjYLen3D << 30.0 << 20.0 << 30.0 << 2.0;
    QTest::newRow("Z, locked") << true << 1 << ObjKey::ObjZLen3D << 100.0 << 40.0 << 40.0 << 100.0;
    QTest::newRow("Z, locked, type 3") << true << 3 << ObjKey::ObjZLen3D << 10.0 << 20.0 << 20.0 << 10.0;
}

void TestCObj3D::lengthLocking()
{
    QFETCH(bool, lock);
    QFETCH(int, type3D);
    QFETCH(QString, key);
    QFETCH(double, value);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);

    CObj3D obj;
    putOnField(&obj);
    QVariantMap setup{{ObjKey::ObjLockXYZ3D, lock}, {ObjKey::Type3D, type3D}};
    obj.setProperty(setup, true);
    const QVariantMap before = obj.getProperty();
    QVariantMap change{{key, value}};
    obj.setProperty(change, true);
    const QVariantMap map = obj.getProperty();
    QCOMPARE(map.value(ObjKey::ObjXLen3D).toDouble(), x);
    QCOMPARE(map.value(ObjKey::ObjYLen3D).toDouble(), y);
    QCOMPARE(map.value(ObjKey::ObjZLen3D).toDouble(), z);

    // The whole earlier map, as undo applies it, brings the lengths back
    // exactly, lock or no lock.
    QVariantMap whole = before;
    obj.setProperty(whole, true);
    const QVariantMap restored = obj.getProperty();
    for (const char* length : {ObjKey::ObjXLen3D, ObjKey::ObjYLen3D, ObjKey::ObjZLen3D})
        QCOMPARE(restored.value(length).toDouble(), before.value(length).toDouble());
}

void TestCObj3D::outlineFollowsLengths()
{
    CObj3D obj;
    putOnField(&obj);
    QVariantMap change{{ObjKey::ObjXLen3D, 30.0}};
    obj.setProperty(change, true);
    NM_RECT r;
    obj.GetBoundingBox(r);
    QVERIFY(qAbs(r.fLeft + 15) < 1e-3 && qAbs(r.fRight - 15) < 1e-3);
    QVERIFY(qAbs(r.fTop - 15) < 1e-3 && qAbs(r.fBottom + 15) < 1e-3);

    // A reopened document gives its lengths as they are, proportions aside.
    QVariantMap reopen{{KindKey::ReOpenAllObject, true},
                       {ObjKey::ObjXLen3D, 12.0}, {ObjKey::ObjYLen3D, 8.0}, {ObjKey::ObjZLen3D, 3.0}};
    obj.setProperty(reopen, true);
    obj.GetBoundingBox(r);
    QVERIFY(qAbs(r.fRight - r.fLeft - 12) < 1e-3 && qAbs(r.fTop - r.fBottom - 8) < 1e-3);
    QCOMPARE(obj.getProperty().value(ObjKey::ObjZLen3D).toDouble(), 3.0);
}

void TestCObj3D::loadFile_data()
{
    QTest::addColumn<QString>("fileName"); // created in a temporary folder; "" for none
    QTest::addColumn<QString>("loadName");
    QTest::addColumn<bool>("ok");

    QTest::newRow("capitals kept") << "Models/Vase.STL" << "Models/Vase.STL" << true;
    QTest::newRow("obj") << "cup.obj" << "cup.obj" << true;
    QTest::newRow("glb") << "Cup.Glb" << "Cup.Glb" << true;
    QTest::newRow("extension only in the name") << "part.stl.txt" << "part.stl.txt" << false;
    QTest::newRow("extension only in a folder") << "a.obj/readme" << "a.obj/readme" << false;
    QTest::newRow("no such file") << "" << "missing.stl" << false;
}

void TestCObj3D::loadFile()
{
    QFETCH(QString, fileName);
    QFETCH(QString, loadName);
    QFETCH(bool, ok);

    QTemporaryDir dir;
    if (!fileName.isEmpty()) {
        const QString path = dir.filePath(fileName);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("solid empty\nendsolid empty\n");
    }
    QFile previous(dir.filePath("Previous.stl"));
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.close();

    CObj3D obj;
    putOnField(&obj);
    QVERIFY(obj.LoadFile(previous.fileName()));
    GlobalCfg::getInstance()->m_strErrReason.clear();
    const QString path = dir.filePath(loadName);
    QCOMPARE(obj.LoadFile(path), ok);
    if (ok) {
        QCOMPARE(obj.getFilePath(), path);
        QVERIFY(QFile::exists(obj.getFilePath()));
    } else {
        QCOMPARE(obj.getFilePath(), previous.fileName());
        QVERIFY(!GlobalCfg::getInstance()->m_strErrReason.isEmpty());
    }
}

void TestCObj3D::markingDataForms_data()
{
    QTest::addColumn<int>("type3D");
    QTest::addColumn<QString>("fillType");

    QTest::newRow("point cloud") << 1 << "3DPointCloud";
    QTest::newRow("raster") << 2 << "QImage";
}

void TestCObj3D::markingDataForms()
{
    QFETCH(int, type3D);
    QFETCH(QString, fillType);

    CObj3D obj;
    putOnField(&obj);
    QVariantMap setup{{ObjKey::Type3D, type3D}};
    obj.setProperty(setup, true);
    QVERIFY(!obj.preGenData());
    const QVariantMap all = obj.getAllData();
    QCOMPARE(all.value(DataKey::DataFillType).toString(), fillType);

    const QVariantMap batch = obj.getAsyncData();
    if (type3D == 1) {
        // Nothing generated: the first batch already ends the data.
        QCOMPARE(batch.value(DataKey::AsyncDataIsEnd).toBool(), true);
    } else {
        QVERIFY(batch.isEmpty());
        QVERIFY(all.value(DataKey::DataFill).value<void*>() != nullptr);
    }
    // "3DTest" runs the generation once and returns.
    QVariantMap test{{KindKey::Obj3DTest, true}};
    obj.setProperty(test, true);
}

QTEST_MAIN(TestCObj3D)
#include "tst_cobj3d.moc"
