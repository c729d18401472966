/*
 * Checks a drawable object's geometry, properties, copies, offsets and mark order through
 * TestPathObj and the static helpers of CObjBase. Every row and test assumes the field that
 * initTestCase sets in the process-wide GlobalCfg, so that call has to come before the rest; Qt
 * Test runs it first. Tests with a matching _data slot run once for each of its rows, and each run
 * builds fresh objects. The setup is often written straight into public members such as
 * m_listPath, after which createPathForScene or cloneObj derives the scene copies to be compared.
 * Where one result has two routes, the plain Qt way of computing it serves as the reference.
 */
#include <QtTest>

#include <QGraphicsScene>

#include <cmath>
#include <cstring>

#include "app/services/globalcfg.h"
#include "common/objects_pathobj.h"
#include "common/objects_samepath.h"
#include "objects/cobjvector.h"
#include "objects/objkeys.h"

// 65535 virtual units over a field of 100 mm. It holds only for the field size given to Init in
// initTestCase; another size there would put the lengths in pathByOffset out.
static constexpr double kVirPerMm = 655.35;

// Needed so that a list of paths can be a column of test data, which Qt Test stores by its meta
// type.
Q_DECLARE_METATYPE(QList<QPainterPath>)

namespace {

// A closed shape 7 wide, from x to x + 7, with one curve and straight sides. Its width decides
// which rows below have neighbours apart: at 0 and 20 they are clear of each other, at 0 and 5
// they share the strip from 5 to 7.
QPainterPath glyphLike(double x, Qt::FillRule rule = Qt::WindingFill)
{
    QPainterPath p;
    p.moveTo(x, 0);
    p.cubicTo(x + 3.3, -1.7, x + 6.1, 2.9, x + 7, 10);
    p.lineTo(x, 10);
    p.closeSubpath();
    p.setFillRule(rule);
    return p;
}

// QPainterPath calls such a path empty although it has one element, so addPath skips it. Code that
// counts elements and code that asks isEmpty() therefore see it differently.
QPainterPath loneMove(double x, double y)
{
    QPainterPath p;
    p.moveTo(x, y);
    return p;
}

// When another non-empty path is added after this one, addPath drops the trailing start; when
// nothing follows, the start stays in the sum. The bounds tests depend on both cases.
QPainterPath endingInMove(double x)
{
    QPainterPath p = glyphLike(x);
    p.moveTo(x + 100, -50); // a start that nothing follows
    return p;
}

// More paths than a combined fill is tried for, some ending in a start.
QList<QPainterPath> manyPaths(int n)
{
    QList<QPainterPath> paths;
    // Indexes 3, 10, 17 and so on end in a start. The step of 9.5 is wider than the shape, so the
    // closed shapes stay apart: the first two span 0 to 7 and 9.5 to 16.5.
    for (int i = 0; i < n; ++i)
        paths.append(i % 7 == 3 ? endingInMove(i * 9.5) : glyphLike(i * 9.5));
    return paths;
}

} // namespace

class TestObjBase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void devConversions_data();
    void devConversions();
    void boundingBox_data();
    void boundingBox();
    void centreRoundTrip();
    void sceneRect();
    void penColour_data();
    void penColour();
    void defaultProperties_data();
    void defaultProperties();
    void setPropertyConversions_data();
    void setPropertyConversions();
    void propertyRoundTrip();
    void processWideKeys();
    void cloneCopiesBase();
    void cloneSceneAsMadeAgain_data();
    void cloneSceneAsMadeAgain();
    void pathByOffset_data();
    void pathByOffset();
    void movingReportsNoSelectionChange();
    void baseDataMaps();
    void markOrder_data();
    void markOrder();
    void mapInPlaceAsMap_data();
    void mapInPlaceAsMap();
    void outlineBoundsAsSum_data();
    void outlineBoundsAsSum();
    void scenePathsAsSum_data();
    void scenePathsAsSum();
};

void TestObjBase::initTestCase()
{
    // Sets a field of 100 by 100 mm that is 1000 by 1000 in real units. The ratios tested below
    // follow from these four numbers, so changing one means recomputing the expected values in the
    // rows.
    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);
}

// 100 mm field, virtual 65535, real 1000.
void TestObjBase::devConversions_data()
{
    QTest::addColumn<QPointF>("dev");
    QTest::addColumn<QPointF>("itemPos");
    QTest::addColumn<QPointF>("vir");
    QTest::addColumn<QPointF>("real");
    QTest::addColumn<QPointF>("itemVir");
    QTest::addColumn<QPointF>("itemReal");

    // Device positions are in mm from the centre with y upwards; virtual and real ones start at
    // the top-left corner with y downwards. So virtual x is (x + 50) * 655.35 and virtual y is (50
    // - y) * 655.35, which turns (0, 0) into 32767.5 both ways.
    QTest::newRow("centre") << QPointF(0, 0) << QPointF(0, 0) << QPointF(32767.5, 32767.5)
                            << QPointF(500, 500) << QPointF(32767.5, 32767.5) << QPointF(500, 500);
    QTest::newRow("top-left corner") << QPointF(-50, 50) << QPointF(0, 0) << QPointF(0, 0) << QPointF(0, 0)
                                     << QPointF(0, 0) << QPointF(0, 0);
    QTest::newRow("bottom-right corner") << QPointF(50, -50) << QPointF(0, 0) << QPointF(65535, 65535)
                                         << QPointF(1000, 1000) << QPointF(65535, 65535) << QPointF(1000, 1000);
    // Device (10, 10) is 60 mm from the left and 40 mm from the top: 60 * 655.35 = 39321 and 40 *
    // 655.35 = 26214, or 600 and 400 real. The item values subtract the item's own position,
    // 32767.5 virtual or 500 real, which leaves 6553.5 and -6553.5, or 100 and -100.
    QTest::newRow("item at 500,500") << QPointF(10, 10) << QPointF(500, 500) << QPointF(39321, 26214)
                                     << QPointF(600, 400) << QPointF(6553.5, -6553.5) << QPointF(100, -100);
}

void TestObjBase::devConversions()
{
    QFETCH(QPointF, dev);
    QFETCH(QPointF, itemPos);
    QFETCH(QPointF, vir);
    QFETCH(QPointF, real);
    QFETCH(QPointF, itemVir);
    QFETCH(QPointF, itemReal);

    TestPathObj o;
    o.setPos(itemPos);
    const float x = float(dev.x()), y = float(dev.y());
    float vx = 0, vy = 0;
    o.GetVirPosFromDevPos(x, y, vx, vy);
    // Float ratios: 655.35f is not exact, so half a field is 32767.498.
    QVERIFY2(std::fabs(vx - vir.x()) < 0.01, qPrintable(QString::number(vx)));
    QVERIFY2(std::fabs(vy - vir.y()) < 0.01, qPrintable(QString::number(vy)));
    // The single-axis calls have to agree with the call that gives both axes, so they are held
    // against its result and not against the rounded table value.
    QCOMPARE(o.GetVirPosXFromDevPosX(x), vx);
    QCOMPARE(o.GetVirPosYFromDevPosY(y), vy);
    // Widening to double makes QCOMPARE use its much tighter double tolerance, so the float has to
    // come out as the exact table value. The virtual values cannot meet that and get 0.01 instead.
    QCOMPARE(double(o.GetRealPosXFromDevPosX(x)), real.x());
    QCOMPARE(double(o.GetRealPosYFromDevPosY(y)), real.y());
    QVERIFY(std::fabs(o.GetItemVirPosXFromDevPosX(x) - itemVir.x()) < 0.01);
    QVERIFY(std::fabs(o.GetItemVirPosYFromDevPosY(y) - itemVir.y()) < 0.01);
    QCOMPARE(double(o.GetItemRealPosXFromDevPosX(x)), itemReal.x());
    QCOMPARE(double(o.GetItemRealPosYFromDevPosY(y)), itemReal.y());

    // 65535 / 100 mm, 65535 / 1000 real units and 100 mm / 1000 real units, in that order.
    QCOMPARE(o.GetDev2ScreenVirRatioX(), 655.35f);
    QCOMPARE(o.GetScreenReal2ScreenVirRatioY(), 65.535f);
    QCOMPARE(o.GetScreenReal2DevRatioX(), 0.1f);
}

void TestObjBase::boundingBox_data()
{
    QTest::addColumn<QRectF>("outline"); // virtual, item-relative; null: no outline
    QTest::addColumn<QPointF>("itemPos");
    QTest::addColumn<QList<float>>("box"); // left, top, right, bottom

    // The item's position is in real units, so (500, 500) is the field's centre, device (0, 0).
    // The square then runs 1 mm right and 1 mm down, and down is negative in device units: the
    // bottom is -1, below the top in value.
    QTest::newRow("1 mm square at the centre") << QRectF(0, 0, 655.35, 655.35) << QPointF(500, 500)
                                               << QList<float>{0, 0, 1, -1};
    QTest::newRow("10 mm square at the top-left") << QRectF(0, 0, 6553.5, 6553.5) << QPointF(0, 0)
                                                  << QList<float>{-50, 50, -40, 40};
    // With no outline the box shrinks to the item's position: 600 * 0.1 - 50 = 10 across and 50 -
    // 300 * 0.1 = 20 up, with left equal to right and top equal to bottom.
    QTest::newRow("no outline: a point at the item") << QRectF() << QPointF(600, 300)
                                                     << QList<float>{10, 20, 10, 20};
}

void TestObjBase::boundingBox()
{
    QFETCH(QRectF, outline);
    QFETCH(QPointF, itemPos);
    QFETCH(QList<float>, box);

    TestPathObj o;
    // A null rectangle means that setPath is not called at all, which is a different case from an
    // outline of no size. GetBoundingBox still has to report success for it.
    if (!outline.isNull()) {
        QPainterPath p;
        p.addRect(outline);
        o.setPath(p);
    }
    o.setPos(itemPos);
    NM_RECT r;
    QVERIFY(o.GetBoundingBox(r));
    const float tol = 1e-4f;
    QVERIFY2(std::fabs(r.fLeft - box[0]) < tol, qPrintable(QString::number(r.fLeft)));
    QVERIFY2(std::fabs(r.fTop - box[1]) < tol, qPrintable(QString::number(r.fTop)));
    QVERIFY2(std::fabs(r.fRight - box[2]) < tol, qPrintable(QString::number(r.fRight)));
    QVERIFY2(std::fabs(r.fBottom - box[3]) < tol, qPrintable(QString::number(r.fBottom)));
}

void TestObjBase::centreRoundTrip()
{
    TestPathObj o;
    // The arguments are left, top, right, bottom in mm with y upwards, so the centre is ((-3 + 1)
    // / 2, (4 - 2) / 2) = (-1, 1).
    o.setDevRect(-3, 4, 1, -2);
    QPointF c = o.GetCenterPos();
    QVERIFY(std::fabs(c.x() + 1) < 1e-3 && std::fabs(c.y() - 1) < 1e-3);
    o.SetCenterPos(10, 10);
    c = o.GetCenterPos();
    QVERIFY(std::fabs(c.x() - 10) < 1e-3 && std::fabs(c.y() - 10) < 1e-3);
}

void TestObjBase::sceneRect()
{
    TestPathObj o;
    QPainterPath p;
    p.addRect(QRectF(QPointF(100, 100), QPointF(200, 150)));
    // Scene units to virtual: 65.535 per unit.
    o.setPath(QTransform::fromScale(65.535, 65.535).map(p));
    // This hatch crosses the whole field, 1000 scene units each way. The rectangle expected below
    // is only the outline's 100 by 50 with a margin of 2 on every side, so hatches get a scene
    // copy but do not widen m_rectScene. A hatch reaching outside the outline would be outside
    // boundingRect too.
    QPainterPath hatch;
    hatch.moveTo(0, 0);
    hatch.lineTo(65535, 65535);
    o.m_listFillPath = {hatch};
    o.createPathForScene();
    const QRectF r = o.m_rectScene;
    QVERIFY(std::fabs(r.x() - 98) < 1e-3 && std::fabs(r.y() - 98) < 1e-3);
    QVERIFY(std::fabs(r.width() - 104) < 1e-3 && std::fabs(r.height() - 54) < 1e-3);
    QCOMPARE(o.boundingRect(), o.m_rectScene);
    QCOMPARE(o.m_listSceneFillPath.size(), 1);
}

void TestObjBase::penColour_data()
{
    QTest::addColumn<int>("pen");
    QTest::addColumn<uint>("rgb");
    QTest::newRow("0") << 0 << 0x000000u;
    QTest::newRow("1") << 1 << 0x0000FFu;
    QTest::newRow("2") << 2 << 0xFF0000u;
    QTest::newRow("3") << 3 << 0x00FF00u;
    QTest::newRow("4") << 4 << 0xFF00FFu;
    QTest::newRow("5") << 5 << 0xFFFF00u;
    QTest::newRow("6") << 6 << 0xFF7D7Du;
    QTest::newRow("7") << 7 << 0x7D0000u;
    // Pens on either side of 0 to 7 give 0, the same value as pen 0, so a caller cannot tell an
    // unknown pen from pen 0 by the colour.
    QTest::newRow("8") << 8 << 0u;
    QTest::newRow("-1") << -1 << 0u;
}

void TestObjBase::penColour()
{
    QFETCH(int, pen);
    QFETCH(uint, rgb);
    QCOMPARE(CObjBase::getColorFormPen(pen), rgb);
}

void TestObjBase::defaultProperties_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // The literals' types are part of the expectation, because the test compares the stored type
    // as well: 0.0f has to come back as a float, 0.04 as a double and 3 as an int. Writing 0.03
    // for 0.03f would fail the row.
    const QList<QPair<const char*, QVariant>> rows{
        {ObjKey::FillMode, 3}, {ObjKey::FillType, 2}, {ObjKey::FillPadding, 0.0f},
        {ObjKey::FillSpace, 0.03f}, {ObjKey::FillAngle, 0.0f}, {ObjKey::KeepAspectRatio, true},
        {ObjKey::ObjectWidth, 0.0f}, {ObjKey::ObjectHeight, 0.0f}, {ObjKey::MarkPenNumber, 0},
        {ObjKey::ObjectMirrorX, false}, {ObjKey::ObjectMirrorY, false}, {ObjKey::ObjectRotate, 0.0f},
        {ObjKey::ObjectMarkParam, QVariantMap()}, {ObjKey::Type3D, 0}, {ObjKey::LayerNum3D, 255},
        {ObjKey::DotPitch3D, 0.04}, {ObjKey::ObjLockXYZ3D, true}, {ObjKey::ObjXLen3D, 20.0},
        {ObjKey::ObjYLen3D, 20.0}, {ObjKey::ObjZLen3D, 2.0}, {ObjKey::ObjZOffset3D, 0.0},
        {ObjKey::AngleStep3D, 1.0}, {ObjKey::MatIOR3D, 1.51}, {ObjKey::MatZLen3D, 50.0},
        {ObjKey::Image3DReverse, false}, {ObjKey::MotorTray3D, false}};
    for (const auto& r : rows)
        QTest::newRow(r.first) << QString(r.first) << r.second;
}

void TestObjBase::defaultProperties()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    TestPathObj o;
    const QVariantMap m = o.getProperty();
    // The 26 keys of the rows plus ObjectSelfPtr, whose value differs from object to object and is
    // checked apart. A key added to getProperty needs this count raised and a row of its own.
    QCOMPARE(m.size(), 27);
    QVERIFY(!m.contains(ObjKey::ObjectName));
    QVERIFY(m.contains(key));
    // Checked before the value because QVariant can find numbers of different types equal, so the
    // comparison after it would let an int pass for a float.
    QCOMPARE(m.value(key).userType(), value.userType());
    QCOMPARE(m.value(key), value);
    QCOMPARE(m.value(ObjKey::ObjectSelfPtr).userType(), int(QMetaType::ULongLong));
    // The map carries the object's address as a plain integer. It keeps nothing alive, so a map
    // must not be used to reach the object once that object is gone.
    QCOMPARE(reinterpret_cast<CObjBase*>(m.value(ObjKey::ObjectSelfPtr).toULongLong()), &o);
}

void TestObjBase::setPropertyConversions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("FillSpace from text") << ObjKey::FillSpace << QVariant("0.05") << QVariant(0.05f);
    // A refused value leaves what was there, here the default of 0.03 of a fresh object, and
    // raises no error. Zero and unreadable text end the same way.
    QTest::newRow("FillSpace 0 refused") << ObjKey::FillSpace << QVariant(0) << QVariant(0.03f);
    QTest::newRow("FillSpace unreadable refused") << ObjKey::FillSpace << QVariant("abc") << QVariant(0.03f);
    QTest::newRow("pen from text") << ObjKey::MarkPenNumber << QVariant("3") << QVariant(3);
    // Stored as given, although getColorFormPen has colours only for 0 to 7. Range checks are left
    // to whoever reads the number.
    QTest::newRow("pen out of range kept") << ObjKey::MarkPenNumber << QVariant(9) << QVariant(9);
    QTest::newRow("negative angle kept") << ObjKey::FillAngle << QVariant(-15) << QVariant(-15.0f);
    QTest::newRow("FillType low 32 bits") << ObjKey::FillType << QVariant(qlonglong(4)) << QVariant(4);
}

void TestObjBase::setPropertyConversions()
{
    QFETCH(QString, key);
    QFETCH(QVariant, given);
    QFETCH(QVariant, stored);
    TestPathObj o;
    QVariantMap m{{key, given}};
    o.setProperty(m, false);
    QCOMPARE(m.size(), 1); // the caller's map is not changed
    QCOMPARE(o.getProperty().value(key), stored);
}

void TestObjBase::propertyRoundTrip()
{
    TestPathObj o;
    o.setObjectName("V-1");
    const QVariantMap before = o.getProperty();
    QVariantMap empty;
    o.setProperty(empty, true);
    QCOMPARE(o.getProperty(), before);
    // setProperty does not take the name from a map; the name changes through setObjectName, and
    // getProperty does not list it either.
    QVariantMap named{{ObjKey::ObjectName, "X"}};
    o.setProperty(named, true);
    QCOMPARE(o.getObjectName(), QString("V-1"));
    QCOMPARE(o.getProperty(), before);

    // Each value differs from the default, so a key that setProperty passed over would show up as
    // a mismatch. MatIOR3D and MotorTray3D are left out because they reach beyond this object;
    // processWideKeys covers them.
    QVariantMap m{{ObjKey::FillMode, 19}, {ObjKey::FillType, 1}, {ObjKey::FillPadding, 1.5},
                  {ObjKey::FillSpace, 0.1}, {ObjKey::FillAngle, 30.0}, {ObjKey::KeepAspectRatio, false},
                  {ObjKey::ObjectWidth, 12.5}, {ObjKey::ObjectHeight, 7.25}, {ObjKey::MarkPenNumber, 5},
                  {ObjKey::ObjectMirrorX, true}, {ObjKey::ObjectMirrorY, true}, {ObjKey::ObjectRotate, 45.0},
                  {ObjKey::ObjectMarkParam, QVariantMap{{"power", 40}}}, {ObjKey::Type3D, 2},
                  {ObjKey::LayerNum3D, 10}, {ObjKey::DotPitch3D, 0.05}, {ObjKey::ObjLockXYZ3D, false},
                  {ObjKey::ObjXLen3D, 30.0}, {ObjKey::ObjYLen3D, 31.0}, {ObjKey::ObjZLen3D, 3.0},
                  {ObjKey::ObjZOffset3D, 0.5}, {ObjKey::AngleStep3D, 2.0}};
    o.setProperty(m, false);
    o.setProperty(m, false); // applying twice changes nothing more
    const QVariantMap after = o.getProperty();
    for (auto it = m.cbegin(); it != m.cend(); ++it) {
        // A double such as 0.1 loses digits when kept as a float, and widening it again does not
        // bring them back. Both sides are therefore narrowed to float before they are compared.
        if (after.value(it.key()).userType() == QMetaType::Float)
            QCOMPARE(after.value(it.key()).toFloat(), it.value().toFloat());
        else
            QCOMPARE(after.value(it.key()), it.value());
    }
}

void TestObjBase::processWideKeys()
{
    TestPathObj a, b;
    QVariantMap m{{ObjKey::MatIOR3D, 1.6}, {ObjKey::MotorTray3D, true}};
    a.setProperty(m, false);
    // Set through a, read through b: these two values belong to the process and not to the object.
    // A change made for one object shows in all the others.
    QCOMPARE(b.getProperty().value(ObjKey::MatIOR3D).toDouble(), 1.6);
    QCOMPARE(b.getProperty().value(ObjKey::MotorTray3D).toBool(), true);
    // Puts the starting values back, since they would outlive a and b and reach later tests in the
    // same process.
    QVariantMap reset{{ObjKey::MatIOR3D, 1.51}, {ObjKey::MotorTray3D, false}};
    b.setProperty(reset, false);
    QCOMPARE(GlobalCfg::getInstance()->m_f3DMatIOR, 1.51);
}

void TestObjBase::cloneCopiesBase()
{
    TestPathObj src;
    src.setObjectName("T-4");
    src.setDevRect(-5, 5, 5, -5);
    src.setPos(120, -30);
    QVariantMap m{{ObjKey::MarkPenNumber, 6}, {ObjKey::FillSpace, 0.2}, {ObjKey::FillType, 1},
                  {ObjKey::ObjectMarkParam, QVariantMap{{"power", 50}}}, {ObjKey::AngleStep3D, 3.0}};
    src.setProperty(m, false);
    src.m_transform = QTransform::fromScale(2, 3);
    src.m_bTransform = true;
    // Run on the source before the copy, so that it has been through hatching and marking. The
    // clone must come out with its fill and mark lists empty all the same: they are results to be
    // made again, not part of the copied base.
    src.createFill(src.m_listPath, nullptr);
    src.getAllOutLineData();

    // A type of its own and leftover fills make two rules visible: cloneObj leaves the target's
    // type alone, and it clears the target's old fills instead of adding to them or keeping them.
    TestPathObj dst(CObjBase::TYPE_TEXT);
    QPainterPath junk;
    junk.addEllipse(0, 0, 5, 5);
    dst.m_listFillPath = {junk};
    dst.m_listFillPolygon = {QPolygonF(QVector<QPointF>{QPointF(1, 1), QPointF(2, 2)})};
    QCOMPARE(src.cloneObj(&dst), &dst);

    QCOMPARE(dst.getObjectName(), QString("T-4"));
    QCOMPARE(dst.getType(), int(CObjBase::TYPE_TEXT));
    QCOMPARE(dst.pos(), src.pos());
    QCOMPARE(dst.m_listPath, src.m_listPath);
    QCOMPARE(dst.m_listScenePath, src.m_listScenePath);
    QCOMPARE(dst.m_transform, src.m_transform);
    QVERIFY(dst.m_bTransform);
    QVERIFY(dst.m_listFillPath.isEmpty());
    QVERIFY(dst.m_listFillPolygon.isEmpty());
    QVERIFY(dst.m_listMarkPath.isEmpty());
    QVariantMap a = src.getProperty(), b = dst.getProperty();
    // Each map holds its own object's address under this key, so the two could not be equal with
    // it in place.
    a.remove(ObjKey::ObjectSelfPtr);
    b.remove(ObjKey::ObjectSelfPtr);
    QCOMPARE(b, a);

    QCOMPARE(src.cloneObj(nullptr), static_cast<CObjBase*>(nullptr));
}

void TestObjBase::cloneSceneAsMadeAgain_data()
{
    // What happens to the source between its first and its second copy.
    QTest::addColumn<QString>("change");
    // True where the change leaves the source's outline and field alone, so the scene copies
    // already made still hold. Scaling or replacing the outline changes its points, and resizing
    // the field changes the ratio from virtual to scene units; sharing the old set then would draw
    // the wrong shape.
    QTest::addColumn<bool>("shared");
    QTest::newRow("nothing") << "nothing" << true;
    QTest::newRow("moved") << "moved" << true;
    QTest::newRow("outline scaled") << "scaled" << false;
    QTest::newRow("outline replaced") << "replaced" << false;
    QTest::newRow("field resized") << "resized" << false;
    QTest::newRow("hatched") << "hatched" << true;
}

void TestObjBase::cloneSceneAsMadeAgain()
{
    // Each copy's scene copies are what its own outline and field make,
    // however many copies the source gave before; copies of an unchanged
    // outline share one set.
    QFETCH(QString, change);
    QFETCH(bool, shared);
    TestPathObj src;
    // Written to the member directly, so the scene copies have to be made by hand on the next line
    // before the first clone.
    src.m_listPath = {glyphLike(0), glyphLike(20), glyphLike(40)};
    src.createPathForScene();
    TestPathObj first;
    src.cloneObj(&first);
    if (change == "moved")
        src.Offset(3, 4, true);
    else if (change == "scaled")
        src.Scale(2, 1, 0, 0, true);
    else if (change == "replaced")
        src.setPath(glyphLike(7, Qt::OddEvenFill));
    else if (change == "resized")
        src.setRealSize(400, 400);
    else if (change == "hatched")
        src.createFill(src.m_listPath, nullptr);
    TestPathObj second;
    src.cloneObj(&second);

    // Keeps what cloneObj handed over before createPathForScene below makes it afresh from the
    // clone's own outline. These copies stay as they were while the members are rebuilt, so the
    // two sets can be compared.
    const QList<QPainterPath> paths = second.m_listScenePath;
    const QPainterPath sum = second.pathScene();
    const QPainterPath fillAll = second.m_pathSceneFillAll;
    const QRectF rect = second.m_rectScene;
    // Has to come before the rebuild, which may give second a list of its own and end the sharing.
    // Comparing contents would not do: equal lists need not share storage.
    QCOMPARE(second.m_listScenePath.isSharedWith(first.m_listScenePath), shared);
    second.createPathForScene();
    QVERIFY(sameElements(paths, second.m_listScenePath));
    QVERIFY(sameElements(sum, second.pathScene()));
    QVERIFY(sameElements(fillAll, second.m_pathSceneFillAll));
    QCOMPARE(rect, second.m_rectScene);
    QVERIFY(second.m_listSceneFillPath.isEmpty());
    QCOMPARE(second.pos(), src.pos());
}

void TestObjBase::pathByOffset_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<double>("sideMm");
    QTest::addColumn<double>("mm");
    QTest::addColumn<int>("paths");
    QTest::addColumn<double>("widthMm");

    // The offset applies on both sides, so the width changes by twice its size: 10 + 2 * 1 = 12,
    // and 10 - 2 * 1 = 8 in the next row. Shrinking by 6 goes past the middle at 5, which leaves
    // no path at all.
    QTest::newRow("grow 1 mm") << "square" << 10.0 << 1.0 << 1 << 12.0;
    QTest::newRow("shrink 1 mm") << "square" << 10.0 << -1.0 << 1 << 8.0;
    QTest::newRow("shrink past the middle") << "square" << 10.0 << -6.0 << 0 << 0.0;
    // The library heart ends on its first point without a close: its outline
    // is closed all the same, and so is its offset.
    QTest::newRow("heart closed in fact, grow 2 mm") << "heart" << 0.0 << 2.0 << 1 << 44.0;
    // Beyond Clipper's integers at the usual grid: a coarser one; beyond
    // them on a grid of one unit: no offset, and nothing thrown.
    QTest::newRow("a square of 1e12 mm grows on a coarser grid") << "square" << 1e12 << 1.0 << 1 << 1e12 + 2;
    QTest::newRow("a square of 1e16 mm is not offset") << "square" << 1e16 << 1.0 << 0 << 0.0;
}

void TestObjBase::pathByOffset()
{
    QFETCH(QString, shape);
    QFETCH(double, sideMm);
    QFETCH(double, mm);
    QFETCH(int, paths);
    QFETCH(double, widthMm);

    TestPathObj o;
    if (shape == "heart") {
        CObjVector heart;
        QVERIFY(heart.LoadFile(QStringLiteral(":/images/shucai/heart.plt"), 0));
        QCOMPARE(heart.m_listPath.size(), 1);
        const QPainterPath p = heart.m_listPath.first();
        QCOMPARE(p.elementAt(0).type, QPainterPath::MoveToElement);
        // Makes sure the heart is the case its row speaks of: the last point lies on the first.
        QCOMPARE(QPointF(p.elementAt(p.elementCount() - 1)), QPointF(p.elementAt(0)));
        o.setPath(p);
    } else {
        QPainterPath sq;
        sq.addRect(0, 0, sideMm * kVirPerMm, sideMm * kVirPerMm);
        o.setPath(sq);
    }
    const double srcWidthMm = o.getPath().boundingRect().width() / kVirPerMm;
    const QList<QPainterPath> out = o.getPathByOffset(mm);
    QCOMPARE(out.size(), paths);
    // An empty list has no first path to measure, so the remaining checks apply only where a path
    // is expected.
    if (!paths)
        return;
    const QRectF b = out.first().boundingRect();
    QVERIFY2(std::fabs(b.width() / kVirPerMm - widthMm) < 0.01,
             qPrintable(QString("%1 (source %2)").arg(b.width() / kVirPerMm).arg(srcWidthMm)));
    // Every offset outline is a closed ring: its last point is its first.
    for (const QPolygonF& ring : out.first().toSubpathPolygons()) {
        QVERIFY2(ring.first() == ring.last(),
                 qPrintable(QString("gap of %1 mm").arg(QLineF(ring.first(), ring.last()).length() / kVirPerMm)));
    }
    if (mm > 0) {
        // Round joins: the grown outline's corner is cut by an arc.
        QVERIFY(!out.first().contains(b.topLeft() + QPointF(1, 1)));
        // The source square has 5 elements, a start and four lines. More than 12 means that the
        // corners were really rounded with several points each.
        QVERIFY(out.first().elementCount() > 12);
        // Simplified: far fewer points than a flattening at the offset's precision.
        QVERIFY(out.first().elementCount() < 400);
    }
}

void TestObjBase::movingReportsNoSelectionChange()
{
    QGraphicsScene scene;
    TestPathObj* o = new TestPathObj;
    o->setDevRect(-1, 1, 1, -1);
    // The scene owns the item from here on and deletes it, so the test must not.
    scene.addItem(o);
    // Created after the item is added, so only signals from the two moves are counted.
    QSignalSpy spy(&scene, &QGraphicsScene::selectionChanged);
    o->Offset(5, 5, true);
    o->setPos(o->pos() + QPointF(10, 0));
    QCOMPARE(spy.count(), 0);
    QVERIFY(o->flags() == (QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable));
}

void TestObjBase::baseDataMaps()
{
    TestPathObj o;
    QList<QPainterPath> outline;
    for (int i = 0; i < 3; ++i) {
        QPainterPath p;
        p.addRect(100 + i * 50, 200 + i * 100, 100, 100);
        outline.append(p);
    }
    o.setPathList(outline);

    const QVariantMap all = o.getAllData();
    // QVariantMap keeps its keys sorted, so the list is alphabetical however the entries were put
    // in.
    QCOMPARE(all.keys(), (QStringList{"DataFill", "DataFillType", "DataOutline", "DataOutlineType"}));
    QCOMPARE(all.value(DataKey::DataFillType).toString(), QString("NULL"));
    QCOMPARE(all.value(DataKey::DataOutlineType).toString(), QString("NULL"));
    QCOMPARE(all.value(DataKey::DataFill).userType(), int(QMetaType::VoidStar));
    QVERIFY(all.value(DataKey::DataFill).value<void*>() == nullptr);
    QCOMPARE(o.getAsyncData().value(DataKey::AsyncDataIsEnd).toBool(), true);

    // In makeMarkPathList mode 2 gives hatches only, yet getAllOutLineData is expected to return
    // the outline under it. Choosing this mode shows that the outline request does not follow
    // FillMode.
    QVariantMap m{{ObjKey::FillMode, 2}};
    o.setProperty(m, false);
    const QVariantMap out = o.getAllOutLineData();
    QCOMPARE(out.value(DataKey::DataFillType).toString(), QString("QPainterPathList"));
    // The map holds the address of the member m_listMarkPath, not a copy. It is good only while
    // the object lives, and the next call that rebuilds the list changes what it points to, so the
    // contents are checked before getAllSizeData runs.
    auto* list = static_cast<QList<QPainterPath>*>(out.value(DataKey::DataAll).value<void*>());
    QCOMPARE(list, &o.m_listMarkPath);
    QCOMPARE(*list, outline);

    // Outline spans virtual (100, 200) to (300, 500): one closed rectangle.
    const QVariantMap size = o.getAllSizeData();
    auto* box = static_cast<QList<QPainterPath>*>(size.value(DataKey::DataAll).value<void*>());
    QCOMPARE(box, list); // the same member, now holding the size path
    QCOMPARE(box->size(), 1);
    const QList<QPolygonF> polys = box->first().toSubpathPolygons();
    QCOMPARE(polys.size(), 1);
    QCOMPARE(polys.first().boundingRect(), QRectF(QPointF(100, 200), QPointF(300, 500)));
    QCOMPARE(polys.first().first(), polys.first().last());
}

void TestObjBase::markOrder_data()
{
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<int>("hatchEntries");
    QTest::addColumn<QStringList>("order");

    // Hatches and outlines are paired by index: entry 0 of both lists comes before entry 1 of
    // either. Mode 3 puts the hatch first within a pair and mode 19 the outline.
    QTest::newRow("3: hatch first") << 3 << 2 << QStringList{"h0", "o0", "h1", "o1"};
    QTest::newRow("19: outline first") << 19 << 2 << QStringList{"o0", "h0", "o1", "h1"};
    QTest::newRow("1: outlines only") << 1 << 2 << QStringList{"o0", "o1"};
    QTest::newRow("2: hatches only") << 2 << 2 << QStringList{"h0", "h1"};
    // An outline without a hatch at its index is still marked, so the walk must not stop at the
    // end of the shorter list.
    QTest::newRow("hatch list shorter") << 3 << 1 << QStringList{"h0", "o0", "o1"};
}

void TestObjBase::markOrder()
{
    QFETCH(int, fillMode);
    QFETCH(int, hatchEntries);
    QFETCH(QStringList, order);

    // Each path is told apart by its x position.
    auto tagged = [](double x) {
        QPainterPath p;
        p.moveTo(x, 0);
        p.lineTo(x, 1);
        return p;
    };
    TestPathObj o;
    // Outlines sit at x 0 and 1 and hatches from x 10 upwards, so the loop below can tell them
    // apart: 11 reads back as h1 and 1 as o1.
    o.m_listPath = {tagged(0), tagged(1)};
    for (int i = 0; i < hatchEntries; ++i)
        o.m_listFillPath.append(tagged(10 + i));
    QVariantMap m{{ObjKey::FillMode, fillMode}};
    o.setProperty(m, false);

    QStringList got;
    for (const QPainterPath& p : o.makeMarkPathList()) {
        const int x = int(p.elementAt(0).x);
        got << (x >= 10 ? QString("h%1").arg(x - 10) : QString("o%1").arg(x));
    }
    QCOMPARE(got, order);
}

void TestObjBase::mapInPlaceAsMap_data()
{
    QTest::addColumn<QTransform>("t");
    QTransform turned;
    turned.translate(12.5, -3).rotate(33).scale(1.7, 0.3);
    QTest::newRow("none") << QTransform();
    QTest::newRow("translate") << QTransform::fromTranslate(0.1, -7.3);
    QTest::newRow("scale") << QTransform::fromScale(1.0 / 3.0, 65535.0 / 1000.0);
    QTest::newRow("mirror") << QTransform::fromScale(-1, 1);
    QTest::newRow("turn, shear") << turned;
    // Here the divisor depends on the point: at (20, 10) it is 0.001 * 20 + 0.002 * 10 + 1 = 1.04.
    // Scaling and shifting the coordinates alone, enough for the rows above, would give the wrong
    // path.
    QTest::newRow("perspective") << QTransform(1, 0, 0.001, 0, 1, 0.002, 0, 0, 1);
}

void TestObjBase::mapInPlaceAsMap()
{
    QFETCH(QTransform, t);
    QPainterPath p = glyphLike(1.25);
    p.addPath(glyphLike(20.5, Qt::OddEvenFill));
    // Both this and mapped share p's elements until one of them is written to, so mapInPlace has
    // to detach before it changes a point.
    const QPainterPath before = p;
    QPainterPath mapped = p;
    CObjBase::mapInPlace(mapped, t);
    QVERIFY(sameElements(mapped, t.map(before)));
    QVERIFY(sameElements(p, before)); // a copy sharing the elements is left alone
}

void TestObjBase::outlineBoundsAsSum_data()
{
    QTest::addColumn<QList<QPainterPath>>("paths");
    QTest::newRow("none") << QList<QPainterPath>{};
    QTest::newRow("one") << QList<QPainterPath>{glyphLike(3)};
    QTest::newRow("one empty") << QList<QPainterPath>{QPainterPath()};
    // addPath skips a path that is only a start, so the sum is empty and its bounds are a null
    // rectangle, not a point at (40, 40).
    QTest::newRow("one lone start") << QList<QPainterPath>{loneMove(40, 40)};
    QTest::newRow("one ending in a start") << QList<QPainterPath>{endingInMove(0)};
    QTest::newRow("several") << QList<QPainterPath>{glyphLike(0), glyphLike(-30), glyphLike(8)};
    // The glyph at 30 pushes out the first path's trailing start at (100, -50), and the lone start
    // is never added. The bounds thus run from x 0 to 37, and taking the union of the separate
    // bounds would be too large.
    QTest::newRow("a start dropped between")
        << QList<QPainterPath>{endingInMove(0), loneMove(-500, 500), glyphLike(30)};
    QTest::newRow("a start kept at the end") << QList<QPainterPath>{glyphLike(30), endingInMove(0)};
    QTest::newRow("many") << manyPaths(CObjBase::kMaxFillAllPaths + 9);
}

void TestObjBase::outlineBoundsAsSum()
{
    QFETCH(QList<QPainterPath>, paths);
    QPainterPath sum;
    for (const QPainterPath& p : paths)
        sum.addPath(p);
    QCOMPARE(CObjBase::outlineBounds(paths), sum.boundingRect());
}

void TestObjBase::scenePathsAsSum_data()
{
    QTest::addColumn<QList<QPainterPath>>("paths");
    QTest::addColumn<bool>("fillAll");
    QTest::newRow("one, even-odd") << QList<QPainterPath>{glyphLike(0, Qt::OddEvenFill)} << false;
    QTest::newRow("one, winding") << QList<QPainterPath>{glyphLike(0)} << false;
    // The only row with a combined fill: several non-empty paths of one fill rule, clear of each
    // other and within kMaxFillAllPaths. In the other rows one path alone, an overlap, an empty
    // path or too many paths goes with having none.
    QTest::newRow("glyphs apart") << QList<QPainterPath>{glyphLike(0), glyphLike(20), glyphLike(40)} << true;
    QTest::newRow("glyphs touching") << QList<QPainterPath>{glyphLike(0), glyphLike(5)} << false;
    QTest::newRow("with an empty one") << QList<QPainterPath>{QPainterPath(), glyphLike(9)} << false;
    QTest::newRow("too many for one fill") << manyPaths(CObjBase::kMaxFillAllPaths + 9) << false;
}

void TestObjBase::scenePathsAsSum()
{
    // The scene outline is the sum of the scene copies, and the one-fill
    // path (where there is one) holds the same elements in the paths' rule.
    QFETCH(QList<QPainterPath>, paths);
    QFETCH(bool, fillAll);
    TestPathObj o;
    o.m_listPath = paths;
    o.createPathForScene();
    QCOMPARE(o.m_listScenePath.size(), paths.size());
    QPainterPath sum;
    for (const QPainterPath& p : qAsConst(o.m_listScenePath))
        sum.addPath(p);
    const QPainterPath& scene = o.pathScene();
    // Compared first because the loop reads both paths by the same index; with a shorter scene
    // path elementAt would run past its end.
    QCOMPARE(scene.elementCount(), sum.elementCount());
    for (int i = 0; i < sum.elementCount(); ++i) {
        QCOMPARE(scene.elementAt(i).type, sum.elementAt(i).type);
        QCOMPARE(QPointF(scene.elementAt(i)), QPointF(sum.elementAt(i)));
    }
    QCOMPARE(o.m_rectScene, sum.boundingRect().adjusted(-2, -2, 2, 2));
    QCOMPARE(!o.m_pathSceneFillAll.isEmpty(), fillAll);
    if (fillAll) {
        // A new QPainterPath starts with the even-odd rule and addPath does not take over the
        // added path's rule, so it is set here to match m_pathSceneFillAll.
        sum.setFillRule(paths.first().fillRule());
        QVERIFY(sameElements(o.m_pathSceneFillAll, sum));
    }
}

// Creates the application object that the QGraphicsScene in movingReportsNoSelectionChange needs.
// The moc include after it is required because a class with Q_OBJECT is declared in this source
// file.
QTEST_MAIN(TestObjBase)
#include "tst_objbase.moc"
