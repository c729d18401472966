/*
 * Checks the 3D model object CObj3D, from reading a mesh to its size lock, canvas picture and
 * marking data. The usual path is to build a mesh of known shape, load it into an object put on
 * the field, set lengths and keys through setProperty(), and compare the result with geometry
 * worked out in the test. Point clouds come from preGenData() followed by getAsyncData() until the
 * end mark, rasters from getAllData(). The field from initTestCase() and the GlobalCfg singleton
 * outlive a single test, so leftovers in them can reach the next one.
 */
#include <QtTest>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

#include "app/services/appproperties.h"
#include "app/services/globalcfg.h"
#include "common/meshfiles.h"
#include "common/meshmodels.h"
#include "common/objects_kindfield.h"
#include "objects/cobj3d.h"
#include "objects/meshtopview.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

namespace {

// The content the load rows write: a model in the file's own format, or
// something that is none.
QByteArray modelBytes(const QString& name)
{
    // The two bad contents are asked for first, or empty.obj would fall into the plain .obj case.
    // Any other name, part.stl.txt and a.obj/readme among them, gets a valid STL cube: when such a
    // file is refused, the reason is its name and not its content.
    const QString lower = name.toLower();
    if (lower.endsWith("notes.stl"))
        return "these are not the facets you are looking for\n";
    if (lower.endsWith("empty.obj"))
        return "# nothing but a comment\n";
    if (lower.endsWith(".obj"))
        return MeshFiles::obj(MeshFiles::cube(1));
    if (lower.endsWith(".glb"))
        return MeshFiles::texturedSquareGlb(1, QImage(2, 2, QImage::Format_RGB32));
    return MeshFiles::asciiStl(MeshFiles::cube(1));
}

// A model object of the given file, its lengths set as a whole (no lock).
struct Model
{
    QTemporaryDir dir;
    CObj3D obj;
    bool load(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        return MeshFiles::write(path, bytes) && obj.LoadFile(path);
    }
    void setLengths(double x, double y, double z, int type3D)
    {
        QVariantMap map{{ObjKey::ObjXLen3D, x}, {ObjKey::ObjYLen3D, y}, {ObjKey::ObjZLen3D, z}, {ObjKey::Type3D, type3D}};
        obj.setProperty(map, true);
    }
    // Every point of a whole generation, batch by batch.
    std::vector<NM_3D_POINT> allPoints(int* batches = nullptr)
    {
        // Points are copied out of a batch before the next one is asked for, so nothing relies on
        // its vector outliving that call.
        std::vector<NM_3D_POINT> all;
        obj.preGenData();
        int n = 0;
        for (;;) {
            const QVariantMap batch = obj.getAsyncData();
            if (batch.value(DataKey::AsyncDataIsEnd).toBool())
                break;
            const auto* pts = static_cast<const std::vector<NM_3D_POINT>*>(batch.value(DataKey::DataAll).value<void*>());
            // The pointer is null when the batch has no DataAll; stopping here turns that into too
            // few points instead of a crash.
            if (!pts)
                break;
            all.insert(all.end(), pts->begin(), pts->end());
            ++n;
        }
        if (batches)
            *batches = n;
        return all;
    }
};

int opaquePixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) == 255;
    return n;
}

} // namespace

class TestCObj3D : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initField(100); }
    void defaults();
    void liveCount();
    void lengthLocking_data();
    void lengthLocking();
    void outlineFollowsLengths();
    void loadFile_data();
    void loadFile();
    void markingDataForms_data();
    void markingDataForms();
    void readsModels_data();
    void readsModels();
    void directionTurnsModel();
    void pointCloudCube_data();
    void pointCloudCube();
    void pointCloudSphere_data();
    void pointCloudSphere();
    void pcdFileReadsBack();
    void hemisphereRelief_data();
    void hemisphereRelief();
    void texturedPreview_data();
    void texturedPreview();
    void costlyModelPreview_data();
    void costlyModelPreview();
    void previewFollowsProportions();
    void topViewIgnoresFaceOrder_data();
    void topViewIgnoresFaceOrder();
};

// What an untouched object reports. Other tests depend on it: type 1 is the point cloud, so raster
// tests set the type themselves, and the picture starts inverted with light 100 and contrast 200,
// which texturedPreview overrides.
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
    // The lock scales from the model's reference lengths, not from the current ones: X 40 over 20
    // is a factor of 2, which makes Z 100 in the row above and not 4. Type 3 leaves Z out, so it
    // stays 2 here.
    QTest::newRow("X, locked, type 3 keeps Z") << true << 3 << ObjKey::ObjXLen3D << 40.0 << 40.0 << 40.0 << 2.0;
    QTest::newRow("Y, unlocked") << false << 1 << ObjKey::ObjYLen3D << 30.0 << 20.0 << 30.0 << 2.0;
    // Z drives the others the same way: 100 over 50 is 2, so X and Y become 40. In type 3, the row
    // below, it changes alone.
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
    // With the lock on, a length taken by itself would pull the others along: X back to 20 would
    // set Z to 50, where it was 2. A map that names all three must be taken as it stands.
    obj.setProperty(whole, true);
    const QVariantMap restored = obj.getProperty();
    for (const char* length : {ObjKey::ObjXLen3D, ObjKey::ObjYLen3D, ObjKey::ObjZLen3D})
        QCOMPARE(restored.value(length).toDouble(), before.value(length).toDouble());
}

void TestCObj3D::outlineFollowsLengths()
{
    CObj3D obj;
    putOnField(&obj);
    // Only X is given, yet Y must follow to 30: a fresh object is locked and its reference X and Y
    // are equal. The outline is centred on the origin with Y upwards, so the top is +15.
    QVariantMap change{{ObjKey::ObjXLen3D, 30.0}};
    obj.setProperty(change, true);
    NM_RECT r;
    obj.GetBoundingBox(r);
    QVERIFY(qAbs(r.fLeft + 15) < 1e-3 && qAbs(r.fRight - 15) < 1e-3);
    QVERIFY(qAbs(r.fTop - 15) < 1e-3 && qAbs(r.fBottom + 15) < 1e-3);

    // A reopened document gives its lengths as they are, proportions aside.
    QVariantMap reopen{{KindKey::ReOpenAllObject, true},
                       {ObjKey::ObjXLen3D, 12.0}, {ObjKey::ObjYLen3D, 8.0}, {ObjKey::ObjZLen3D, 3.0}};
    // Through the lock, X 12 would ask for Y 12 and Z 30 instead of 8 and 3.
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
    QTest::newRow("not a model") << "notes.stl" << "notes.stl" << false;
    QTest::newRow("no triangle") << "empty.obj" << "empty.obj" << false;
}

void TestCObj3D::loadFile()
{
    QFETCH(QString, fileName);
    QFETCH(QString, loadName);
    QFETCH(bool, ok);

    QTemporaryDir dir;
    // An empty fileName writes nothing, which makes the missing.stl row. Folders such as Models/
    // have to be created before the file can be opened. f closes at the end of this block, so its
    // bytes are written before LoadFile() reads them.
    if (!fileName.isEmpty()) {
        const QString path = dir.filePath(fileName);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(modelBytes(fileName));
    }
    QFile previous(dir.filePath("Previous.stl"));
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write(modelBytes(previous.fileName()));
    // previous stays in scope, so it is closed by hand to get its bytes written before the object
    // reads the file.
    previous.close();

    CObj3D obj;
    putOnField(&obj);
    QVERIFY(obj.LoadFile(previous.fileName()));
    // The reason is global and may still hold text from an earlier failure, which would satisfy
    // the last check even if this load set nothing.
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
    // False is no error sign here: hemisphereRelief expects it too, with a model loaded.
    QVERIFY(!obj.preGenData());
    const QVariantMap all = obj.getAllData();
    QCOMPARE(all.value(DataKey::DataFillType).toString(), fillType);

    const QVariantMap batch = obj.getAsyncData();
    // The two forms hand over their data differently. The point cloud goes out in batches, and
    // without a model the first one is the end mark; the raster has no batches, so the map is
    // empty and the image sits behind DataFill.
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

void TestCObj3D::readsModels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("triangles");
    QTest::addColumn<QVector3D>("extent");
    QTest::addColumn<bool>("texture");

    const auto cube = MeshFiles::cube(4);
    QTest::newRow("ASCII STL") << "cube.stl" << MeshFiles::asciiStl(cube) << 12 << QVector3D(4, 4, 4) << false;
    QTest::newRow("binary STL") << "cube.stl" << MeshFiles::binaryStl(cube) << 12 << QVector3D(4, 4, 4) << false;
    QTest::newRow("OBJ") << "cube.obj" << MeshFiles::obj(cube) << 12 << QVector3D(4, 4, 4) << false;
    QImage tex(4, 4, QImage::Format_RGB32);
    tex.fill(Qt::red);
    QTest::newRow("GLB, textured") << "square.glb" << MeshFiles::texturedSquareGlb(6, tex) << 2 << QVector3D(6, 6, 0)
                                   << true;
}

// Each format gives its triangles with outward normals, its extents as the
// reference lengths the size lock keeps, and its texture where it has one.
void TestCObj3D::readsModels()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, triangles);
    QFETCH(QVector3D, extent);
    QFETCH(bool, texture);

    Model m;
    putOnField(&m.obj);
    QVERIFY2(m.load(name, bytes), qPrintable(GlobalCfg::getInstance()->m_strErrReason));
    const MeshModel& mesh = m.obj.mesh();
    QCOMPARE(int(mesh.triangles().size()), triangles);
    // qFuzzyCompare is relative to the values, so it is of no use next to 0. Adding 1 to each axis
    // lets the flat square's Z compare as 1 against 1.
    QVERIFY(qFuzzyCompare(mesh.maxCorner() - mesh.minCorner() + QVector3D(1, 1, 1), extent + QVector3D(1, 1, 1)));
    QCOMPARE(mesh.hasTexture(), texture);
    QCOMPARE(m.obj.getProperty().value(KindKey::Obj3DHasTexture).toBool(), texture);
    // On a convex body an outward normal points away from the centre, so its product with the way
    // from centre to corner is positive: 2 for a unit normal on the 4 mm cube. The loop condition
    // leaves out the flat square, whose centre lies in its own plane and would give 0.
    const QVector3D centre = (mesh.minCorner() + mesh.maxCorner()) / 2;
    for (size_t i = 0; i < mesh.triangles().size() && extent.z() > 0; ++i) {
        const QVector3D p = mesh.vertices()[mesh.triangles()[i].a];
        QVERIFY2(QVector3D::dotProduct(mesh.normals()[i], p - centre) > 0, "normal faces inwards");
    }
    QVERIFY(!m.obj.previewImage().isNull());

    // The size lock keeps the model's own proportions.
    if (extent.z() > 0) {
        // The cube has equal sides, so X 40 makes Z 40. With the reference lengths of an object
        // without a model, 20 to 50, Z would come out as 100.
        QVariantMap x{{ObjKey::ObjXLen3D, 40.0}};
        m.obj.setProperty(x, true);
        QCOMPARE(m.obj.getProperty().value(ObjKey::ObjZLen3D).toDouble(), 40.0);
    }
}

void TestCObj3D::directionTurnsModel()
{
    // A box 2 wide, 3 deep, 5 tall: each view puts another side on top.
    std::vector<MeshFiles::Tri> box = MeshFiles::cube(1);
    for (auto& t : box)
        for (QVector3D& p : t)
            p *= QVector3D(2, 3, 5);
    Model m;
    putOnField(&m.obj);
    QVERIFY(m.load("box.stl", MeshFiles::binaryStl(box)));
    const int heights[6] = {5, 5, 2, 2, 3, 3}; // top, bottom, left, right, front, back
    // The six directions go onto one object in turn, while the expected height depends on the
    // direction alone, so a view must not build on the one set before it.
    for (int dir = 0; dir < 6; ++dir) {
        QVariantMap map{{KindKey::Obj3DObjDirection, dir}};
        m.obj.setProperty(map, true);
        const QVector3D e = m.obj.mesh().maxCorner() - m.obj.mesh().minCorner();
        QCOMPARE(qRound(e.z()), heights[dir]);
        QCOMPARE(m.obj.getProperty().value(KindKey::Obj3DObjDirection).toInt(), dir);
    }
}

void TestCObj3D::pointCloudCube_data()
{
    QTest::addColumn<double>("pitch");   // mm between layers
    QTest::addColumn<double>("density"); // points per mm along a cut

    QTest::newRow("1 mm, 1/mm") << 1.0 << 1.0;
    QTest::newRow("0.5 mm, 2/mm") << 0.5 << 2.0;
    QTest::newRow("0.1 mm, 10/mm") << 0.1 << 10.0;
    QTest::newRow("0.25 mm, 25/mm") << 0.25 << 25.0;
}

// A 10 mm cube: floor(10 / pitch) layers, each a square cut of 40 mm with
// 40 x density points on it, all on the cube's sides.
void TestCObj3D::pointCloudCube()
{
    QFETCH(double, pitch);
    QFETCH(double, density);

    Model m;
    putOnField(&m.obj);
    QVERIFY(m.load("cube.stl", MeshFiles::binaryStl(MeshFiles::cube(5)))); // stretched to 10 mm below
    m.setLengths(10, 10, 10, 1);
    QVariantMap keys{{ObjKey::DotPitch3D, pitch}, {KindKey::Obj3DDensity, density}};
    m.obj.setProperty(keys, true);

    int batches = 0;
    const std::vector<NM_3D_POINT> pts = m.allPoints(&batches);
    // Cutting to int loses a whole layer when a quotient lands a hair under a whole number; the
    // 1e-9 guards against that. A pitch of 0.25 gives 40 layers and, at 25 points per mm, 40000
    // points.
    const int layers = int(10.0 / pitch + 1e-9);
    QCOMPARE(batches, layers);
    const double expected = layers * 40.0 * density;
    QVERIFY2(qAbs(double(pts.size()) - expected) <= layers, qPrintable(QString::number(pts.size())));
    for (const NM_3D_POINT& p : pts) {
        QVERIFY(p.x >= -1e-4f && p.x <= 10.0001f && p.y >= -1e-4f && p.y <= 10.0001f);
        QVERIFY(p.z > 0 && p.z < 10);
        // Distance to the nearest of the four side walls: a point at (0, 4) gives min(0, 10, 4, 6)
        // = 0, while one inside the cube gives more and fails.
        const float side = qMin(qMin(p.x, 10 - p.x), qMin(p.y, 10 - p.y));
        QVERIFY(side < 1e-3f); // on a side wall
    }
    // Layers are cut in the middle of their slice. With a pitch of 0.25 the first lies at 0.125
    // and the last at 39.5 x 0.25 = 9.875, so no cut runs along the bottom or top face.
    QVERIFY(qAbs(double(pts.front().z) - pitch / 2) < 1e-6);
    QVERIFY(qAbs(double(pts.back().z) - (layers - 0.5) * pitch) < 1e-4);
    // The end stays the end until the next generation.
    QVERIFY(m.obj.getAsyncData().value(DataKey::AsyncDataIsEnd).toBool());
}

void TestCObj3D::pointCloudSphere_data()
{
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("density");

    QTest::newRow("0.5 mm, 4/mm") << 0.5 << 4.0;
    QTest::newRow("0.2 mm, 10/mm") << 0.2 << 10.0;
}

// A sphere of radius 10: layer j cuts a circle of radius
// sqrt(r^2 - (z_j - r)^2), so it holds 2 pi that radius x density points.
void TestCObj3D::pointCloudSphere()
{
    QFETCH(double, pitch);
    QFETCH(double, density);

    Model m;
    putOnField(&m.obj);
    QVERIFY(m.load("ball.stl", MeshFiles::binaryStl(MeshFiles::sphere(10, 96, 128))));
    m.setLengths(20, 20, 20, 1);
    QVariantMap keys{{ObjKey::DotPitch3D, pitch}, {KindKey::Obj3DDensity, density}};
    m.obj.setProperty(keys, true);

    const std::vector<NM_3D_POINT> pts = m.allPoints();
    // For a pitch of 0.5 the lowest layer has z = -9.75 and a radius of 2.22, about 56 points at 4
    // per mm; the layer at z = 0.25 has about 251. Only the sum over all layers is compared.
    double expected = 0;
    for (int j = 0; j < int(20 / pitch + 1e-9); ++j) {
        const double z = (j + 0.5) * pitch - 10;
        expected += 2 * M_PI * std::sqrt(100 - z * z) * density;
    }
    QVERIFY2(qAbs(double(pts.size()) / expected - 1) < 0.01,
             qPrintable(QString("%1 points, %2 expected").arg(pts.size()).arg(expected)));
    for (const NM_3D_POINT& p : pts) {
        // The centre is at (10, 10, 10) because points are counted from the model's corner. The
        // inward limit is wider than the outward one, since flat facets lie a little inside the
        // round surface.
        const double d = std::sqrt(double((p.x - 10) * (p.x - 10) + (p.y - 10) * (p.y - 10) + (p.z - 10) * (p.z - 10)));
        QVERIFY2(d <= 10.001 && d > 9.95, qPrintable(QString::number(d)));
    }
}

// The point-cloud file as another program reads it: a short reader of its
// own parses the header and the points.
void TestCObj3D::pcdFileReadsBack()
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    QTemporaryDir app;
    // The object takes the folder while it is constructed, so the property is set just around
    // that; the pcdPath() check below shows the value was kept. Left set, it would lead later
    // objects to this temporary folder.
    qApp->setProperty(AppProperty::ClientParamPath, app.path() + "/");
    Model m;
    qApp->setProperty(AppProperty::ClientParamPath, QVariant());
    putOnField(&m.obj);
    QVERIFY(m.load("cube.stl", MeshFiles::asciiStl(MeshFiles::cube(10))));
    m.setLengths(10, 10, 10, 1);
    QVariantMap keys{{ObjKey::DotPitch3D, 0.5}, {KindKey::Obj3DDensity, 2.0}};
    m.obj.setProperty(keys, true);
    m.obj.setSavePCD(true);
    const std::vector<NM_3D_POINT> pts = m.allPoints();
    QCOMPARE(m.obj.pcdPath(), app.filePath("cube.pcd"));

    const char* reader = R"(
import sys
head, points = {}, []
with open(sys.argv[1]) as f:
    for line in f:
        words = line.split()
        if not words or words[0].startswith('#'):
            continue
        if words[0] == 'DATA':
            assert words[1] == 'ascii'
            break
        head[words[0]] = words[1:]
    for line in f:
        points.append([float(v) for v in line.split()])
assert head['FIELDS'] == ['x', 'y', 'z'], head
assert int(head['POINTS'][0]) == len(points) == int(head['WIDTH'][0]) * int(head['HEIGHT'][0])
lo = [min(p[i] for p in points) for i in range(3)]
hi = [max(p[i] for p in points) for i in range(3)]
print(len(points), *('%.3f' % v for v in lo + hi))
)";
    QProcess p;
    // With -c the script itself is an argument and the path after it becomes sys.argv[1]. A failed
    // assert ends the script with a nonzero code, and the check below then shows its error text.
    p.start(python, {"-c", reader, m.obj.pcdPath()});
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    const QStringList out = QString::fromLatin1(p.readAllStandardOutput()).split(' ');
    // The reader prints the count, three minima and three maxima, so items 1 and 3 are the lowest
    // X and Z, items 4 and 6 the highest. At a pitch of 0.5 the layers run from 0.25 to 9.75. The
    // last item carries the line end, hence trimmed().
    QCOMPARE(out.value(0).toInt(), int(pts.size()));
    QCOMPARE(out.value(1).toDouble(), 0.0);
    QCOMPARE(out.value(3).toDouble(), 0.25);
    QCOMPARE(out.value(4).toDouble(), 10.0);
    QCOMPARE(out.value(6).trimmed().toDouble(), 9.75);
}

void TestCObj3D::hemisphereRelief_data()
{
    QTest::addColumn<double>("radius"); // mm from the dome's centre, along the middle row
    QTest::addColumn<bool>("reverse");

    // These radii fall on pixel centres: column 130 has its centre at 130.5 x 0.1 - 10 = 3.05 mm.
    // They run from near the top of the dome to near its rim.
    for (double r : {0.05, 3.05, 6.05, 8.05, 9.55}) {
        QTest::addRow("r %.2f", r) << r << false;
        QTest::addRow("r %.2f, reversed", r) << r << true;
    }
}

// A dome of radius 10 mm on a 20 x 20 mm footprint, 10 mm high, at 0.1 mm
// pitch: grey = 255 x sqrt(R^2 - r^2) / R, black off the dome.
void TestCObj3D::hemisphereRelief()
{
    QFETCH(double, radius);
    QFETCH(bool, reverse);

    Model m;
    putOnField(&m.obj);
    QVERIFY(m.load("dome.stl", MeshFiles::binaryStl(MeshFiles::sphere(10, 128, 256, true))));
    m.setLengths(20, 20, 10, 3);
    QVariantMap keys{{ObjKey::DotPitch3D, 0.1}, {ObjKey::Image3DReverse, reverse}};
    m.obj.setProperty(keys, true);
    QVERIFY(!m.obj.preGenData());
    const QVariantMap all = m.obj.getAllData();
    const auto* img = static_cast<const QImage*>(all.value(DataKey::DataFill).value<void*>());
    // This flag is global. It is put back after the image is taken but ahead of the checks below,
    // because a failing check leaves the function at once and the flag would reach the tests that
    // follow.
    GlobalCfg::getInstance()->m_b3DReverse = false;
    QVERIFY(img);
    QCOMPARE(img->size(), QSize(200, 200));
    QCOMPARE(img->format(), QImage::Format_Grayscale8);

    // Pixel c covers [c, c + 1) x 0.1 mm; its centre is (c + 0.5) x 0.1.
    const int c = int(std::lround((10 + radius) / 0.1 - 0.5));
    const double r = (c + 0.5) * 0.1 - 10;
    const double rowR = 0.05; // the middle row's centre lies 0.05 mm off
    const double height = std::sqrt(100 - r * r - rowR * rowR);
    // For a radius of 6.05 the height is about 7.96, which gives grey 203, or 52 when reversed.
    int expected = int(std::lround(255 * height / 10));
    if (reverse)
        expected = 255 - expected;
    const int got = qGray(img->pixel(c, 100));
    QVERIFY2(qAbs(got - expected) <= 2, qPrintable(QString("%1, expected %2").arg(got).arg(expected)));
    // Symmetric about the centre, and black off the dome in the corners.
    QVERIFY(qAbs(qGray(img->pixel(199 - c, 100)) - got) <= 1);
    QVERIFY(qAbs(qGray(img->pixel(100, 199 - c)) - got) <= 1);
    // The corner is about 14 mm from the centre, off the dome, and has to stay 0 in the reversed
    // rows too: reversing applies to the model and not to the background.
    QCOMPARE(qGray(img->pixel(0, 0)), 0);
}

void TestCObj3D::texturedPreview_data()
{
    QTest::addColumn<bool>("enable");
    QTest::addColumn<bool>("inverse");
    QTest::addColumn<int>("leftMinusRight"); // sign of left brightness - right brightness

    QTest::newRow("texture off: plain shading") << false << false << 0;
    QTest::newRow("texture on") << true << false << -1;
    QTest::newRow("texture on, inverted") << true << true << 1;
}

// A square textured dark on the left and light on the right: the canvas
// picture shows it when the texture is on, adjusted and inverted as asked.
void TestCObj3D::texturedPreview()
{
    QFETCH(bool, enable);
    QFETCH(bool, inverse);
    QFETCH(int, leftMinusRight);

    QImage tex(8, 8, QImage::Format_RGB32);
    tex.fill(QColor(200, 200, 200));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            tex.setPixel(x, y, qRgb(10, 10, 10));
    Model m;
    putOnField(&m.obj);
    QVERIFY(m.load("square.glb", MeshFiles::texturedSquareGlb(10, tex)));
    m.setLengths(10, 10, 1, 1);
    QVariantMap keys{{KindKey::Obj3DTextureEnable, enable}, {KindKey::ImageInverse, inverse},
                     {KindKey::ImageLight, 0}, {KindKey::ImageContrast, 100}};
    m.obj.setProperty(keys, true);
    const QImage img = m.obj.previewImage();
    QVERIFY(!img.isNull());
    // The samples lie in the middle of each half, away from the border between dark and light.
    const int left = qGray(img.pixel(img.width() / 4, img.height() / 2));
    const int right = qGray(img.pixel(img.width() * 3 / 4, img.height() / 2));
    QVERIFY(qAlpha(img.pixel(img.width() / 4, img.height() / 2)) == 255);
    const int diff = left - right;
    // The sign folds both directions into one check: an unaltered texture gives about 10 - 200 =
    // -190, and times -1 that is 190, well over 100. With the texture off the halves must be
    // exactly equal.
    QVERIFY2((leftMinusRight == 0 && diff == 0) || (leftMinusRight * diff > 100),
             qPrintable(QString("left %1, right %2").arg(left).arg(right)));
}

void TestCObj3D::costlyModelPreview_data()
{
    QTest::addColumn<int>("model"); // 0: the tetrahedron's sides repeated, 1: random large faces
    QTest::addColumn<bool>("fullSize");

    QTest::newRow("80,000 faces over 4 vertices") << 0 << true;
    QTest::newRow("100,000 large faces") << 1 << false;
}

// Faces that cover the picture many times over: repeats are drawn once, to
// the same picture as the model without them; distinct faces make the
// picture smaller, never below 16 pixels, still showing the surface.
void TestCObj3D::costlyModelPreview()
{
    QFETCH(int, model);
    QFETCH(bool, fullSize);

    CObj3D obj;
    putOnField(&obj);
    obj.takeModel("costly.obj", model == 0 ? MeshModels::repeatedTetrahedron(80000)
                                            : MeshModels::randomFaces(100000, 300, 40));
    QVariantMap size{{ObjKey::ObjXLen3D, 40.0}, {ObjKey::ObjYLen3D, 40.0}, {ObjKey::ObjZLen3D, 30.0}};
    obj.setProperty(size, true);
    const QImage img = obj.previewImage();
    QVERIFY(!img.isNull());
    QCOMPARE(img.width(), img.height());
    if (fullSize) {
        // The comparison model has each side once. It gets the same size map, because the picture
        // follows the proportions, and must then match pixel for pixel.
        CObj3D once;
        putOnField(&once);
        once.takeModel("once.obj", MeshModels::repeatedTetrahedron(4));
        once.setProperty(size, true);
        QCOMPARE(img.width(), 512);
        QCOMPARE(img, once.previewImage());
    } else {
        QVERIFY2(img.width() >= 16 && img.width() < 512, qPrintable(QString::number(img.width())));
        // Random points fill most of the box; so do their faces.
        QVERIFY(opaquePixels(img) > img.width() * img.height() / 2);
    }
}

// The picture is drawn again when the proportions change, and kept when the
// lengths keep them.
void TestCObj3D::previewFollowsProportions()
{
    Model m;
    putOnField(&m.obj);
    QVERIFY(m.load("cube.stl", MeshFiles::binaryStl(MeshFiles::cube(4))));
    m.setLengths(20, 20, 20, 1);
    const QImage square = m.obj.previewImage();
    QCOMPARE(square.width(), square.height());
    m.setLengths(40, 40, 40, 1);
    // Equal cache keys mean the same image data and not just the same look: a picture drawn again
    // would have a new key. Going from 20 to 40 on each side keeps the proportions at 1:1:1.
    QCOMPARE(m.obj.previewImage().cacheKey(), square.cacheKey());
    m.setLengths(40, 20, 40, 1);
    const QImage wide = m.obj.previewImage();
    QCOMPARE(wide.width(), 2 * wide.height());
    QVariantMap texture{{KindKey::ImageLight, 50}};
    m.obj.setProperty(texture, true);
    QCOMPARE(m.obj.previewImage().cacheKey(), wide.cacheKey()); // no texture: nothing to show
}

void TestCObj3D::topViewIgnoresFaceOrder_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<int>("side");

    QTest::newRow("relief") << false << 64;
    QTest::newRow("preview at the smallest size") << true << 512;
}

// The highest surface is the same whichever face comes first: faces passed
// over as already covered higher must never be ones that show.
void TestCObj3D::topViewIgnoresFaceOrder()
{
    QFETCH(bool, preview);
    QFETCH(int, side);

    const MeshModel forward = MeshModels::randomFaces(20000, 300, 40);
    std::vector<MeshModel::Triangle> tris(forward.triangles().rbegin(), forward.triangles().rend());
    MeshModel backward;
    backward.setMesh(forward.vertices(), std::move(tris));
    const MeshFit fit(forward, 40, 40, 30);
    const auto draw = [&](const MeshModel& m) {
        return preview ? MeshTopView::preview(m, fit, side, side, 1e5) : MeshTopView(m, fit, side, side, false);
    };
    const MeshTopView a = draw(forward), b = draw(backward);
    QCOMPARE(a.width(), b.width());
    // Makes sure the preview row really reached the smallest size; it asks for 512, and a larger
    // picture would test another case than the row names.
    QVERIFY(!preview || a.width() == 16);
    for (int r = 0; r < a.height(); ++r) {
        for (int c = 0; c < a.width(); ++c)
            QCOMPARE(a.depthAt(c, r), b.depthAt(c, r));
    }
}

// The canvas looks for models in a selection only while one is alive.
void TestCObj3D::liveCount()
{
    const int before = CObj3D::liveCount();
    {
        CObj3D a;
        auto* b = new CObj3D;
        QCOMPARE(CObj3D::liveCount(), before + 2);
        // The clone counts as an object of its own and outlives b, from which it was made. It is
        // deleted through a CObjBase pointer, so the base destructor must be virtual for the count
        // to come down.
        std::unique_ptr<CObjBase> copy(b->cloneObj(nullptr));
        QCOMPARE(CObj3D::liveCount(), before + 3);
        delete b;
        QCOMPARE(CObj3D::liveCount(), before + 2);
    }
    QCOMPARE(CObj3D::liveCount(), before);
}

// QTEST_MAIN creates the application object that pcdFileReadsBack reaches through qApp. The moc
// include must stay below the class, as Q_OBJECT is used in a .cpp file.
QTEST_MAIN(TestCObj3D)
#include "tst_cobj3d.moc"
