#include <QtTest>

#include <QImage>
#include <QPainterPath>

#include <limits>
#include <vector>

#include "app/services/cpucores.h"
#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "common/document_fixture.h"
#include "common/jobs_builderfixture.h"
#include "common/objects_kindfield.h"
#include "common/objects_pathobj.h"
#include "common/testapp.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "import/geometry/inrunorder.h"
#include "jobs/builders/jobrecordbound.h"
#include "jobs/builders/jobrefusal.h"
#include "jobs/records/markdata.h"
#include "jobs/records/markopcodes.h"
#include "jobs/records/markrecordlist.h"
#include "jobs/builders/pathmarkwalker.h"
#include "objects/cobj3d.h"
#include "objects/cobjimageoutline.h"
#include "objects/cobjvector.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

Q_DECLARE_METATYPE(QPainterPath)

namespace {

// An object that hands the builders exactly the data a test gives it, in the
// three forms the job, outline and size builders ask for.
class DataObj : public TestPathObj
{
public:
    QList<QPolygonF> polygons;
    QList<QPainterPath> paths;
    std::vector<NM_3D_POINT> cloud;
    QString kind = DataKey::TypePainterPathList;

    QVariantMap dataMap()
    {
        QVariantMap map;
        map.insert(DataKey::DataFillType, kind);
        if (kind == QLatin1String(DataKey::TypePolygonList))
            map.insert(DataKey::DataFill, QVariant::fromValue(static_cast<void*>(&polygons)));
        else if (kind == QLatin1String(DataKey::Type3DPointCloud))
            map.insert(DataKey::DataAll, QVariant::fromValue(static_cast<void*>(&cloud)));
        else
            map.insert(DataKey::DataAll, QVariant::fromValue(static_cast<void*>(&paths)));
        return map;
    }
    QVariantMap getAllData() override { return dataMap(); }
    QVariantMap getAllOutLineData() override { return dataMap(); }
    QVariantMap getAllSizeData() override { return dataMap(); }
    // The scene box is the item's position, so millimetre offsets start there.
    QRectF boundingRect() const override { return QRectF(); }
};

// An object whose marking, outline and size data are one grey image.
class ImageDataObj : public TestPathObj
{
public:
    QImage image;
    QVariantMap dataMap()
    {
        return {{DataKey::DataFillType, QString(DataKey::TypeImage)},
                {DataKey::DataFill, QVariant::fromValue(static_cast<void*>(&image))},
                {DataKey::ImageByteScal, 0.1f}};
    }
    QVariantMap getAllData() override { return dataMap(); }
    QVariantMap getAllOutLineData() override { return dataMap(); }
    QVariantMap getAllSizeData() override { return dataMap(); }
    // The scene box is the item's position, so millimetre offsets start there.
    QRectF boundingRect() const override { return QRectF(); }
};

// A document on a 100 mm field that marks every object (new objects are
// selected, and a document marks only its selection by default).
void prepare(Document& doc)
{
    setUpDocument(doc);
    doc.setSelMark(false);
}

QString fmt(const MarkDataList& list)
{
    QStringList out;
    for (const MarkData& m : list)
        out << QString("%1:%2,%3").arg(m.nCmd).arg(m.nHigh).arg(m.nLow);
    return out.join(' ');
}

QPolygonF pts(std::initializer_list<QPointF> list)
{
    return QPolygonF(QVector<QPointF>(list));
}

QPainterPath polyline(const QPolygonF& pts);
QPainterPath polyline(std::initializer_list<QPointF> list)
{
    return polyline(pts(list));
}

QPainterPath polyline(const QPolygonF& pts)
{
    QPainterPath p;
    if (pts.isEmpty())
        return p;
    p.moveTo(pts.first());
    for (int i = 1; i < pts.size(); ++i)
        p.lineTo(pts.at(i));
    return p;
}

// A vector object at scene position pos whose marking list is the one path.
CObjVector* addPathObj(Document& doc, const QPainterPath& path, QPointF pos = QPointF())
{
    CObjVector* v = doc.createObjVector();
    v->setPathList({path});
    QVariantMap map{{ObjKey::FillMode, 1}};
    v->setProperty(map, false);
    doc.addObjItem(v);
    v->setPos(pos);
    return v;
}

DataObj* addDataObj(Document& doc, QPointF pos = QPointF())
{
    auto* obj = new DataObj;
    doc.addObjItem(obj);
    obj->setPos(pos);
    return obj;
}

CObjImageOutline* addBitmapObj(Document& doc, const QImage& img, float pitch, QPointF pos = QPointF())
{
    auto* obj = new CObjImageOutline;
    putOnField(obj);
    obj->m_imgOutline = img;
    obj->m_fByteScal = pitch;
    doc.addObjItem(obj);
    obj->setPos(pos);
    return obj;
}

QImage greyImage(const QVector<QVector<int>>& rows)
{
    QImage img(rows.first().size(), rows.size(), QImage::Format_Grayscale8);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            img.scanLine(r)[c] = uchar(rows.at(r).at(c));
    return img;
}

QVariantMap pen(double speed, double freq, double power)
{
    return {{"markSpeed", speed}, {"freq", freq}, {"power", power}, {"pulseWidth", 1.0},
            {"laserOnDelay", 100}, {"laserOffDelay", 120}, {"markEndDelay", 130}, {"markPoint", 140},
            {"jumpDelay", 150}, {"polygonDelay", 160}, {"markCount", 1}, {"jumpSpeed", 4000}};
}

void setZ(double cur, double dst)
{
    GlobalCfg::getInstance()->setMotorCurZAxis(cur);
    GlobalCfg::getInstance()->setMotor3DDstZ(dst);
}

} // namespace

class TestJobBuilder : public QObject
{
    Q_OBJECT
private slots:
    void curvesFlattenedAsQtDoes_data();
    void pathsWalkedAsJoined();
    void largeJoinWalkedAsOneWalk_data();
    void largeJoinWalkedAsOneWalk();
    void curvesPastTheBoundStopTheBuild();
    void curvesFlattenedAsQtDoes();
    void init() { setZ(0, 0); }

    void paramRecords_data();
    void paramRecords();
    void paramRecordsOnlyWhenChanged();

    void emptyDocument();
    void walkTakesSelectionTopmostFirst();
    void pathRecords_data();
    void pathRecords();
    void subpathOfNoLengthIsDot();
    void directionCarriesAcrossObjects();
    void polygonRecords();
    void bitmapRecords();

    void zStartRecords_data();
    void zStartRecords();
    void reliefBlock_data();
    void reliefBlock();
    void reliefOverLayerLimitIsRefused();
    void reliefWithoutLayersIsRefused_data();
    void reliefWithoutLayersIsRefused();
    void unplaceableIsRefused_data();
    void unplaceableIsRefused();
    void innerEngravingObjectsChainZ();
    void pointCloud();

    void documentUnchangedByBuilds();
    void rebuildAfterEdit_data();
    void rebuildAfterEdit();

    void sizePreview();
    void sizePreviewImageThreshold();
    void selectBoxPreview();
    void redLightPaths_data();
    void redLightPaths();
    void redLightImage();
};

// ---- parameter records -------------------------------------------------------

void TestJobBuilder::paramRecords_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("wire");

    // Order: speed, pulse, on, off, jump speed, end, dot, freq, jump delay,
    // power, polygon delay, count; 100 mm field, so 655.35 units per mm.
    // The keys the map lacks are the default pen's (no pen file: on 200,
    // off 350, end 0, dot 2, jump delay 500, polygon delay 100, count 1).
    QTest::newRow("percent speed of 6000 mm/s")
        << QVariantMap{{"markSpeed", 50.0}, {"isSpeedPercent", true}, {"pulseWidth", 10.0}, {"freq", 80.0},
                       {"power", 100.0}, {"jumpSpeed", 1000}}
        << "05001dffe2 0600002710 08000000c8 090000015e 070009fff6 0c00000000 0e00000002 0300013880"
           " 0a000001f4 04000003e8 0b00000064 0f00000001";
    QTest::newRow("plain values")
        << pen(1000, 20, 50)
        << "050009fff6 06000003e8 0800000064 0900000078 070027ffd8 0c00000082 0e0000008c 0300004e20"
           " 0a00000096 04000001f4 0b000000a0 0f00000001";
}

void TestJobBuilder::paramRecords()
{
    QFETCH(QVariantMap, map);
    QFETCH(QString, wire);
    TestAppFolder folder;
    ParamManage pm;
    pm.setParamPath(folder.path());
    pm.setParam(SettingKeys::TmpMaxMarkSpeed, 6000.0);
    Document doc;
    prepare(doc);
    JobSettings settings = fieldSettings();
    settings.maxMarkSpeed = 6000.0;
    JobBuilder builder = builderFor(doc, settings);
    const MarkDataList records = builder.getPropertyMarkParam(map);
    QStringList hex;
    for (const MarkData& m : records)
        hex << MarkData::toWire({m}).toHex();
    QCOMPARE(hex.join(' '), wire);
    // The same map again sends nothing; an empty map never does.
    QVERIFY(builder.getPropertyMarkParam(map).isEmpty());
    QVERIFY(builder.getPropertyMarkParam(QVariantMap()).isEmpty());
    // The document takes the per-cent base from the settings store.
    QCOMPARE(doc.getPropertyMarkParam(map), records);
}

void TestJobBuilder::paramRecordsOnlyWhenChanged()
{
    Document doc;
    prepare(doc);
    doc.setPenParam(0, pen(1000, 20, 50));
    doc.setPenParam(1, pen(2000, 30, 60));
    const auto paramRuns = [&doc] {
        // How many parameter records precede each object frame.
        QList<int> runs;
        int n = 0;
        for (const MarkData& m : builderFor(doc).buildData(100, 1, 1)) {
            if (m.nCmd == MarkOp::ObjectBegin) {
                runs << n;
                n = 0;
            } else if (m.nCmd >= MarkOp::Frequency && m.nCmd <= MarkOp::RepeatCount) {
                ++n;
            }
        }
        return runs;
    };
    CObjVector* a = addPathObj(doc, polyline({{0, 0}, {1000, 0}}));
    CObjVector* b = addPathObj(doc, polyline({{0, 0}, {1000, 0}}));
    QCOMPARE(paramRuns(), QList<int>({12, 0}));
    b->m_nPenNumber = 1;
    CObjVector* c = addPathObj(doc, polyline({{0, 0}, {1000, 0}}));
    QCOMPARE(paramRuns(), QList<int>({12, 12, 12}));
    // Own maps win over the pen; an own map equal to the last one sent adds nothing.
    a->setMarkProperty(pen(500, 20, 50));
    b->setMarkProperty(pen(500, 20, 50));
    c->setMarkProperty(pen(500, 20, 50));
    QCOMPARE(paramRuns(), QList<int>({12, 0, 0}));
    JobBuilder builder = builderFor(doc);
    builder.buildData(100, 1, 1);
    QCOMPARE(builder.getObjMarkParam(a).size(), 0); // the last map sent is a's
    QCOMPARE(builderFor(doc).getObjMarkParam(a).size(), 12);
    // The document keeps the map sent last from one call to the next.
    QCOMPARE(doc.getObjMarkParam(a).size(), 12);
    QCOMPARE(doc.getObjMarkParam(a).size(), 0);
    doc.m_mapLastMarkParam.clear();
    QCOMPARE(doc.getObjMarkParam(a).size(), 12);
}

// ---- main job ----------------------------------------------------------------

void TestJobBuilder::emptyDocument()
{
    Document doc;
    prepare(doc);
    QCOMPARE(fmt(builderFor(doc).buildData(100, 1, 1)), QString("255:0,0"));
    QCOMPARE(fmt(builderFor(doc).buildPreviewData()), QString("255:0,0"));
    QCOMPARE(fmt(builderFor(doc).buildPreviewSizeData()), QString("255:0,0"));
}

void TestJobBuilder::walkTakesSelectionTopmostFirst()
{
    Document doc;
    setUpDocument(doc);
    QList<CObjVector*> objs;
    for (int i = 0; i < 5; ++i)
        objs << addPathObj(doc, polyline({{0, 0}, {100.0 * (i + 1), 0}}));
    const auto marked = [&doc] {
        QList<int> xs;
        for (const MarkData& m : builderFor(doc).buildData(100, 1, 1))
            if (m.nCmd == MarkOp::MarkTo)
                xs << m.nHigh;
        return xs;
    };
    doc.setSelMark(true);
    doc.getSelectBuffer()->Clear();
    QCOMPARE(marked(), QList<int>({500, 400, 300, 200, 100}));
    objs[1]->setSelected(true);
    objs[3]->setSelected(true);
    QCOMPARE(marked(), QList<int>({400, 200}));
    doc.setSelMark(false);
    QCOMPARE(marked().size(), 5);
}

void TestJobBuilder::pathRecords_data()
{
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<QString>("records");

    // Minimum distance: 0.03 mm = 19.66 units.
    QTest::newRow("second point too close")
        << pts({{1000, 1000}, {1010, 1000}, {1100, 1000}}) << QPointF()
        << "29:0,0 2:1000,1000 1:1100,1000 2:1100,1000 30:1100,1000 255:1100,1000";
    QTest::newRow("right angle gets a corner")
        << pts({{1000, 1000}, {2000, 1000}, {2000, 2000}}) << QPointF()
        << "29:0,0 2:1000,1000 1:2000,1000 16:2000,2000 1:2000,2000 2:2000,2000 30:2000,2000 255:2000,2000";
    QTest::newRow("15 degrees is no corner")
        << pts({{1000, 1000}, {2000, 1000}, {2000 + 965.926, 1000 + 258.819}}) << QPointF()
        << "29:0,0 2:1000,1000 1:2000,1000 1:2965,1258 2:2965,1258 30:2965,1258 255:2965,1258";
    QTest::newRow("170 to -170 is 20 degrees")
        << pts({{2000, 2000}, {2000 - 984.808, 2000 + 173.648}, {2000 - 1969.616, 2000}}) << QPointF()
        << "29:0,0 2:2000,2000 1:1015,2173 1:30,2000 2:30,2000 30:30,2000 255:30,2000";
    QTest::newRow("one-point subpath")
        << pts({{500, 600}}) << QPointF()
        << "29:0,0 2:500,600 0:500,600 2:500,600 30:500,600 255:500,600";
    // Scene position 100, 200 is 6553.5, 13107.0 virtual units.
    QTest::newRow("item position")
        << pts({{10, 0}, {1010, 0}}) << QPointF(100, 200)
        << "29:0,0 2:6563,13107 1:7563,13107 2:7563,13107 30:7563,13107 255:7563,13107";
}

void TestJobBuilder::pathRecords()
{
    QFETCH(QPolygonF, points);
    const QPainterPath path = polyline(points);
    QFETCH(QPointF, pos);
    QFETCH(QString, records);
    Document doc;
    prepare(doc);
    addDataObj(doc, pos)->paths = {path};
    QCOMPARE(fmt(builderFor(doc).buildData(100, 1, 1)), records);
}

// A point of a drawing comes as a line of no length (so that joining paths
// keeps it) and is marked as a dot, like a lone point.
void TestJobBuilder::subpathOfNoLengthIsDot()
{
    QPainterPath path;
    path.moveTo(500, 600);
    path.lineTo(501, 600);
    path.setElementPositionAt(1, 500, 600);
    path.addPath(polyline({{1000, 1000}, {2000, 1000}}));
    Document doc;
    prepare(doc);
    addDataObj(doc, QPointF())->paths = {path};
    QCOMPARE(fmt(builderFor(doc).buildData(100, 1, 1)),
             QString("29:0,0 2:500,600 0:500,600 2:1000,1000 1:2000,1000 2:2000,1000 30:2000,1000 255:2000,1000"));
}

void TestJobBuilder::directionCarriesAcrossObjects()
{
    // The second object's second point is dropped, so its third point is
    // tested against the last direction the first object left (0 degrees):
    // a 90-degree turn, a corner.
    Document doc;
    prepare(doc);
    DataObj* second = addDataObj(doc);
    second->paths = {polyline({{5000, 5000}, {5005, 5000}, {5000, 6000}})};
    DataObj* first = addDataObj(doc);
    first->paths = {polyline({{0, 0}, {1000, 0}})};
    const QString got = fmt(builderFor(doc).buildData(100, 1, 1));
    QCOMPARE(got, QString("29:0,0 2:0,0 1:1000,0 2:1000,0 30:1000,0 "
                          "29:1000,0 2:5000,5000 16:5000,6000 1:5000,6000 2:5000,6000 30:5000,6000 255:5000,6000"));
}

void TestJobBuilder::polygonRecords()
{
    Document doc;
    prepare(doc);
    DataObj* obj = addDataObj(doc, QPointF(100, 200));
    obj->kind = DataKey::TypePolygonList;
    // No distance test, no corners; every polygon, even an empty one, ends
    // with a jump repeating the record before it.
    obj->polygons = {pts({{0, 0}, {5, 0}, {5, 1000}}), QPolygonF(), pts({{100, 100}})};
    QCOMPARE(fmt(builderFor(doc).buildData(100, 1, 1)),
             QString("29:0,0 2:6553,13107 1:6558,13107 1:6558,14107 2:6558,14107 2:6558,14107 "
                     "2:6653,13207 2:6653,13207 30:6653,13207 255:6653,13207"));
}

void TestJobBuilder::bitmapRecords()
{
    Document doc;
    prepare(doc);
    // Row 0 white, row 1 (right to left) two black pixels without a jump,
    // row 2 (left to right) gets the one jump. 0.1 mm per pixel = 65.535 units.
    const QImage img = greyImage({{255, 255, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}});
    addBitmapObj(doc, img, 0.1f, QPointF(100, 200));
    QCOMPARE(fmt(builderFor(doc).buildData(100, 1, 1)),
             QString("29:0,0 0:6684,13172 0:6553,13172 2:6619,13238 0:6619,13238 0:6684,13238 "
                     "0:6553,13303 30:6553,13303 255:6553,13303"));
}

// ---- Z start, relief, inner engraving, point cloud -----------------------------

void TestJobBuilder::zStartRecords_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<double>("curZ");
    QTest::addColumn<QString>("records");
    QTest::addColumn<double>("newCurZ");
    QTest::addColumn<double>("dstZ");

    // k = 100 pulses/mm, M = 50, L = 10, O = 0, N = 1.5, P = 0.1: the focus
    // depth H = (20 + 10) / 1.5 = 20 mm; step 100 * 0.1 / 1.5 = 6.67 -> 6.
    QTest::newRow("inner") << 2 << false << false << 0.0
                           << "21:0,7 44:0,3000 42:0,6 43:0,100 21:0,3" << 36.666666666666664 << 50.0;
    QTest::newRow("inner reverse from 10 mm") << 2 << true << false << 10.0
                                              << "21:0,7 44:-1,-2000 42:-1,-6 43:0,100 21:0,3"
                                              << 36.666666666666664 << 50.0;
    QTest::newRow("inner tray") << 2 << false << true << 0.0
                                << "21:0,7 44:-1,-3000 42:-1,-6 43:0,100 21:0,3" << -36.666666666666664 << -50.0;
    QTest::newRow("inner already there") << 2 << false << false << 30.0 << "42:0,6 43:0,100 21:0,3"
                                         << 36.666666666666664 << 50.0;
    QTest::newRow("relief") << 4 << false << false << 5.0 << "21:0,7 44:0,4500 21:0,3" << 40.0 << 50.0;
    QTest::newRow("relief tray") << 3 << false << true << 5.0 << "21:0,7 44:-1,-5500 21:0,3" << -40.0 << -50.0;
}

void TestJobBuilder::zStartRecords()
{
    QFETCH(int, type);
    QFETCH(bool, reverse);
    QFETCH(bool, tray);
    QFETCH(double, curZ);
    QFETCH(QString, records);
    QFETCH(double, newCurZ);
    QFETCH(double, dstZ);
    Document doc;
    prepare(doc);
    setZ(curZ, 0);
    const QVariantMap props{{"3DType", type}, {"3DDotPitch", 0.1}, {"3DObjZLen", 10.0}, {"3DObjZOffset", 0.0},
                            {"3DMatZLen", 50.0}, {"3DMatIOR", 1.5}, {"Image3DReverse", reverse},
                            {"3DMotorTray", tray}};
    JobBuilder builder = builderFor(doc);
    QCOMPARE(fmt(builder.buildObjStartZ(props, 100.0f, 3, 7)), records);
    QVERIFY(builder.zChanged());
    QCOMPARE(builder.motorCurZAxis(), newCurZ);
    QCOMPARE(builder.motor3DDstZ(), dstZ);
}

void TestJobBuilder::reliefBlock_data()
{
    QTest::addColumn<double>("depth");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QList<int>>("levels");

    // Pixels 255, 0, 128: level g * n / 255.
    QTest::newRow("10 mm at 0.1") << 10.0 << "42:-1,-10 43:0,100 40:0,100" << QList<int>({100, 0, 50});
    // Depth in single precision: 0.3f / 0.1 is just above 3.
    QTest::newRow("0.3 mm at 0.1") << 0.3 << "42:-1,-10 43:0,3 40:0,3" << QList<int>({3, 0, 1});
}

void TestJobBuilder::reliefBlock()
{
    QFETCH(double, depth);
    QFETCH(QString, head);
    QFETCH(QList<int>, levels);
    GlobalCfg* cfg = GlobalCfg::getInstance();
    cfg->m_f3DMatZLen = 50.0;
    cfg->m_b3DReverse = false;
    cfg->m_b3DMotorTray = false;
    Document doc;
    prepare(doc);
    CObjImageOutline* obj = addBitmapObj(doc, greyImage({{255, 0, 128}}), 0.1f);
    obj->m_n3DType = 4;
    obj->m_d3DDotPitch = 0.1;
    obj->m_d3DObjZLen = depth;
    const MarkDataList list = builderFor(doc).buildData(100, 3, 7);
    QVERIFY(!list.isEmpty());
    // Z start (relief: M - Zc = 50 mm), then the block head, the pixels, the end.
    const QString all = fmt(list);
    QVERIFY2(all.startsWith("29:0,0 21:0,7 44:0,5000 21:0,3 " + head + " "), qPrintable(all));
    int at = 0;
    while (list.at(at).nCmd != MarkOp::GreyBlockBegin)
        ++at;
    QCOMPARE(list.at(at + 1).nCmd, levels.at(0));
    QCOMPARE(list.at(at + 2).nCmd, levels.at(1));
    QCOMPARE(list.at(at + 3).nCmd, levels.at(2));
    QCOMPARE(fmt(list.mid(at + 4)), QString("41:65535,65535 30:65535,65535 255:65535,65535"));
}

void TestJobBuilder::reliefOverLayerLimitIsRefused()
{
    Document doc;
    prepare(doc);
    addPathObj(doc, polyline({{0, 0}, {1000, 0}}));
    CObjImageOutline* obj = addBitmapObj(doc, greyImage({{255, 0}}), 0.1f);
    obj->m_n3DType = 4;
    obj->m_d3DDotPitch = 0.5;
    obj->m_d3DObjZLen = 128.0; // 256 layers
    setZ(3.0, 0.0);
    GlobalCfg::getInstance()->m_strErrReason.clear();
    QVERIFY(doc.buildData(100, 3, 7).isEmpty());
    QVERIFY(GlobalCfg::getInstance()->m_strErrReason.contains("255"));
    QCOMPARE(GlobalCfg::getInstance()->motorCurZAxis(), 3.0);
    QCOMPARE(GlobalCfg::getInstance()->motor3DDstZ(), 0.0);
    // 255 layers still fit.
    obj->m_d3DObjZLen = 127.5;
    QVERIFY(!doc.buildData(100, 3, 7).isEmpty());
}

void TestJobBuilder::reliefWithoutLayersIsRefused_data()
{
    QTest::addColumn<double>("pitch");
    QTest::addColumn<bool>("withImage");

    // A relief image object hands over a null image when its pitch gives no
    // dots: the refusal must not hang on the image.
    QTest::newRow("pitch 0, no image") << 0.0 << false;
    QTest::newRow("pitch below 0, no image") << -0.1 << false;
    QTest::newRow("pitch 0 with an image") << 0.0 << true;
    QTest::newRow("pitch below 0 with an image") << -0.1 << true;
}

void TestJobBuilder::reliefWithoutLayersIsRefused()
{
    QFETCH(double, pitch);
    QFETCH(bool, withImage);
    Document doc;
    prepare(doc);
    addPathObj(doc, polyline({{0, 0}, {1000, 0}}));
    CObjImageOutline* obj = addBitmapObj(doc, withImage ? greyImage({{255, 0}}) : QImage(), 0.1f);
    obj->m_n3DType = 4;
    obj->m_d3DDotPitch = pitch;
    obj->m_d3DObjZLen = 10.0;
    setZ(3.0, 0.0);
    JobBuilder builder = builderFor(doc);
    QVERIFY(builder.buildData(100, 3, 7).isEmpty());
    QVERIFY2(builder.errorReason().contains(QString::number(pitch) + " mm"), qPrintable(builder.errorReason()));
    QCOMPARE(builder.motorCurZAxis(), 3.0);
    QCOMPARE(builder.motor3DDstZ(), 0.0);
}

void TestJobBuilder::unplaceableIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<QPointF>("point");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QPointF here(100, 100);
    const QPointF inside(500, 500);
    // Without the guard these marked at 0 (NaN) and -2147483648 (infinity).
    QTest::newRow("path object at (NaN, NaN)") << "path" << QPointF(nan, nan) << inside;
    QTest::newRow("path object at (NaN, inf)") << "path" << QPointF(nan, inf) << inside;
    // A painter path takes no such point; a polygon does.
    QTest::newRow("infinite polygon point") << "polygon" << here << QPointF(inf, 500);
    QTest::newRow("NaN polygon point") << "polygon" << here << QPointF(500, nan);
    QTest::newRow("bitmap at (NaN, NaN)") << "bitmap" << QPointF(nan, nan) << inside;
    QTest::newRow("NaN cloud point") << "cloud" << here << QPointF(nan, 1);
    QTest::newRow("cloud point of NaN height") << "cloud z" << here << inside;
    QTest::newRow("inner engraving at (inf, 0)") << "inner" << QPointF(inf, 0) << inside;
}

void TestJobBuilder::unplaceableIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QPointF, pos);
    QFETCH(QPointF, point);
    Document doc;
    prepare(doc);
    // A good object first: one bad object refuses the whole job.
    addPathObj(doc, polyline({{0, 0}, {1000, 0}}));
    if (kind == "bitmap") {
        addBitmapObj(doc, greyImage({{0, 255}}), 0.1f, pos);
    } else {
        DataObj* obj = addDataObj(doc, pos);
        if (kind == "polygon") {
            obj->kind = DataKey::TypePolygonList;
            obj->polygons = {pts({{0, 0}, point})};
        } else if (kind.startsWith("cloud")) {
            obj->m_n3DType = 3;
            obj->kind = DataKey::Type3DPointCloud;
            const float z = kind == "cloud z" ? std::numeric_limits<float>::quiet_NaN() : 0.5f;
            obj->cloud = {{1.0f, 2.0f, 0.5f}, {float(point.x()), float(point.y()), z}};
        } else {
            obj->m_n3DType = kind == "inner" ? 2 : 0;
            obj->paths = {polyline({{0, 0}, point})};
        }
    }
    setZ(3.0, 0.0);
    JobBuilder builder = builderFor(doc);
    QCOMPARE(fmt(builder.buildData(100, 3, 7)), QString());
    QCOMPARE(builder.errorReason(), JobRefusal::unplaceable());
    QCOMPARE(builder.motorCurZAxis(), 3.0);
    QCOMPARE(builder.motor3DDstZ(), 0.0);
}

void TestJobBuilder::innerEngravingObjectsChainZ()
{
    GlobalCfg* cfg = GlobalCfg::getInstance();
    cfg->m_f3DMatZLen = 50.0;
    cfg->m_f3DMatIOR = 1.5;
    cfg->m_b3DReverse = false;
    cfg->m_b3DMotorTray = false;
    Document doc;
    prepare(doc);
    for (int i = 0; i < 2; ++i) {
        CObjVector* v = addPathObj(doc, polyline({{0, 0}, {1000, 0}}));
        v->m_n3DType = 2;
        v->m_d3DDotPitch = 0.1;
        v->m_d3DObjZLen = 10.0;
        v->m_d3DObjZOffset = 0.0;
    }
    JobBuilder builder = builderFor(doc);
    const QString got = fmt(builder.buildData(100, 3, 7));
    // First from Z 0: 50 - 20 = 30 mm up; it leaves Z at 36.67, so the
    // second moves 30 - 36.67 = -6.67 mm (-666 pulses).
    QCOMPARE(got.count("45:"), 2);
    QCOMPARE(got.count("46:65535,65535"), 2);
    QVERIFY2(got.contains("21:0,7 44:0,3000 42:0,6 43:0,100 21:0,3 45:0,3 2:0,0 1:1000,0 2:1000,0 46:65535,65535 30:65535,65535"),
             qPrintable(got));
    QVERIFY2(got.contains("21:0,7 44:-1,-666 42:0,6"), qPrintable(got));
    QCOMPARE(builder.motor3DDstZ(), 50.0);
}

void TestJobBuilder::pointCloud()
{
    GlobalCfg* cfg = GlobalCfg::getInstance();
    cfg->m_f3DMatZLen = 50.0;
    cfg->m_b3DReverse = false;
    cfg->m_b3DMotorTray = false;
    Document doc;
    prepare(doc);
    DataObj* obj = addDataObj(doc);
    obj->m_n3DType = 3; // relief start: 50 mm up
    obj->kind = DataKey::Type3DPointCloud;
    obj->cloud = {{1.0f, 2.0f, 0.5f}, {2.0f, 2.0f, 0.5f}, {3.0f, 2.0f, 0.5f}, {3.0f, 3.0f, 0.504f}};
    // One Z move of 50 pulses before the first point; 0.4 pulses later is
    // below one pulse and waits. Points: mm from the item's top-left corner.
    const QString expected("29:0,0 21:0,7 44:0,5000 21:0,3 44:0,50 2:655,1310 0:655,1310 0:1310,1310 0:1966,1310 "
                           "0:1966,1966 30:1966,1966 255:1966,1966");
    QCOMPARE(fmt(builderFor(doc).buildData(100, 3, 7)), expected);
}

// ---- the user's document stays as it was ---------------------------------------

void TestJobBuilder::documentUnchangedByBuilds()
{
    Document doc;
    prepare(doc);
    addText(doc, "AB", -10, 10);
    addRect(doc, 20, 10, 10, -10);
    addCircle(doc, 5, 20, 20);
    addBarCode(doc, "12345", -20, -20);
    addImage(doc, 30, 30);
    doc.setPenParam(0, pen(1000, 20, 50));
    const auto snapshot = [&doc] {
        QList<QVariantMap> maps;
        for (CObjBase* obj : doc.getObjList(0)) {
            QVariantMap m = obj->getProperty();
            m.insert("pos", obj->pos());
            maps << m;
        }
        return maps;
    };
    const QList<QVariantMap> before = snapshot();
    const QList<QGraphicsItem*> selected = doc.getScene()->selectedItems();
    QVERIFY(doc.buildData(100, 1, 1).size() > 10);
    QVERIFY(doc.buildPreviewData().size() > 10);
    QVERIFY(doc.buildPreviewSizeData().size() > 10);
    QVERIFY(doc.buildPreviewSelectSizeData2().size() > 5);
    QVERIFY(doc.buildPreviewSelectSizeData().size() >= 6);
    QVERIFY(doc.buildPreviewAllSizeData().size() >= 6);
    QCOMPARE(snapshot(), before);
    QCOMPARE(doc.getScene()->selectedItems(), selected);
}

// An object edited between two builds marks what the same object edited
// before any build marks: nothing of the first build's hatch, marking path
// or size box is reused once what it came from changed.
void TestJobBuilder::rebuildAfterEdit_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("changesJob");
    for (const char* edit : {"space", "angle", "padding", "direction", "outline only", "hatch only",
                             "outline replaced", "outline moved in place", "field size", "space by property"})
        QTest::newRow(edit) << QString::fromLatin1(edit) << true;
    // A hatch list dropped from outside is made again, the same as before.
    QTest::newRow("hatch dropped") << QStringLiteral("hatch dropped") << false;
    QTest::newRow("none") << QStringLiteral("none") << false;
}

void TestJobBuilder::rebuildAfterEdit()
{
    QFETCH(QString, edit);
    QFETCH(bool, changesJob);
    // Members are set directly the way a restoring job scope does, without
    // the object rebuilding anything itself.
    const auto apply = [&edit](CObjVector* v) {
        if (edit == "space")
            v->m_fillInfo.fSpace = 0.7f;
        else if (edit == "angle")
            v->m_fillInfo.fAngle = 30.0f;
        else if (edit == "padding")
            v->m_fillInfo.fPadding = 300.0f;
        else if (edit == "direction")
            v->m_fillInfo.nType = 1;
        else if (edit == "outline only")
            v->m_nFillMode = 1;
        else if (edit == "hatch only")
            v->m_nFillMode = 2;
        else if (edit == "outline replaced")
            v->setPathList({polyline({{0, 0}, {3000, 0}, {3000, 2000}, {0, 2000}, {0, 0}})});
        else if (edit == "outline moved in place")
            v->m_listPath[0].translate(500, 250);
        else if (edit == "hatch dropped")
            v->m_listFillPath.clear();
        else if (edit == "field size")
            v->setDevSize(50, 50);
        else if (edit == "space by property") {
            QVariantMap map{{ObjKey::FillSpace, 0.4}};
            v->setProperty(map, true);
        }
    };
    const auto records = [](Document& doc) {
        return fmt(builderFor(doc).buildData(100, 1, 1)) + " | " + fmt(builderFor(doc).buildPreviewData()) + " | "
               + fmt(builderFor(doc).buildPreviewSizeData());
    };
    const auto hatchedRect = [](Document& doc) {
        CObjVector* v = addRect(doc, 10, 6, 5, -5);
        QVariantMap map{{ObjKey::FillMode, 3}, {ObjKey::FillSpace, 0.5}};
        v->setProperty(map, true);
        return v;
    };

    Document fresh;
    prepare(fresh);
    apply(hatchedRect(fresh));
    const QString expected = records(fresh);

    Document built;
    prepare(built);
    CObjVector* v = hatchedRect(built);
    const QString first = records(built);
    apply(v);
    QCOMPARE(records(built), expected);
    QCOMPARE(first != expected, changesJob);
}

// ---- preview outlines ----------------------------------------------------------

void TestJobBuilder::sizePreview()
{
    Document doc;
    prepare(doc);
    DataObj* obj = addDataObj(doc, QPointF(100, 0));
    // Beyond the right edge: x goes out as 65535, y as it is; every path
    // gets its closing jump.
    obj->paths = {polyline({{60000, 100}, {60000, 70000}}), polyline({{0, 0}, {0, 1000}})};
    QCOMPARE(fmt(builderFor(doc).buildPreviewSizeData()),
             QString("2:65535,100 1:65535,70000 2:65535,70000 2:6553,0 1:6553,1000 2:6553,1000 255:6553,1000"));
}

void TestJobBuilder::sizePreviewImageThreshold()
{
    Document doc;
    prepare(doc);
    // Bytes up to 199 give dots, rows all left to right, no jumps.
    auto* obj = new ImageDataObj;
    obj->image = greyImage({{199, 200}, {0, 255}});
    doc.addObjItem(obj);
    QCOMPARE(fmt(builderFor(doc).buildPreviewSizeData()), QString("0:0,0 0:0,65 255:0,65"));
}

void TestJobBuilder::selectBoxPreview()
{
    Document doc;
    prepare(doc);
    QCOMPARE(fmt(builderFor(doc).buildPreviewSelectSizeData2()), QString("2:0,0 1:0,0 1:0,0 1:0,0 1:0,0 255:0,0"));
    doc.setPenParam(0, pen(1000, 20, 50));
    DataObj* a = addDataObj(doc, QPointF(100, 200));
    a->paths = {polyline({{0, 0}, {1000, 500}})};
    DataObj* b = addDataObj(doc);
    b->paths = {polyline({{10000, 20000}, {12000, 21000}})};
    // The box around both size paths, after the topmost object's parameters.
    const MarkDataList list = builderFor(doc).buildPreviewSelectSizeData2();
    QCOMPARE(list.size(), 12 + 6);
    QCOMPARE(fmt(list.mid(12)), QString("2:6553,13107 1:12000,13107 1:12000,21000 1:6553,21000 1:6553,13107 255:6553,13107"));
    QCOMPARE(doc.calcSelectSizeByMarkData({b}), QRectF(10000, 20000, 2000, 1000));
    // With mark-selected-only and b selected, a's data no longer counts.
    doc.setSelMark(true);
    doc.getSelectBuffer()->Clear();
    b->setSelected(true);
    QCOMPARE(doc.calcSelectSizeByMarkData(doc.getScene()->items()), QRectF(10000, 20000, 2000, 1000));
}

void TestJobBuilder::redLightPaths_data()
{
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<QString>("records");

    // 0.01 mm = 6.55 units: only the first point goes out, the trailing jump
    // goes to the last one.
    QTest::newRow("three close points") << pts({{1000, 1000}, {1006.5, 1000}, {1013, 1000}})
                                        << "2:1000,1000 2:1013,1000 255:1013,1000";
    QTest::newRow("19.9 degrees") << pts({{1000, 1000}, {2000, 1000}, {3000, 1362}})
                                  << "2:1000,1000 1:2000,1000 1:3000,1362 2:3000,1362 255:3000,1362";
    QTest::newRow("20.5 degrees") << pts({{1000, 1000}, {2000, 1000}, {3000, 1374}})
                                  << "2:1000,1000 1:2000,1000 16:3000,1374 1:3000,1374 2:3000,1374 255:3000,1374";
    QTest::newRow("one point") << pts({{300, 400}}) << "2:300,400 0:300,400 2:300,400 255:300,400";
}

void TestJobBuilder::redLightPaths()
{
    QFETCH(QPolygonF, points);
    const QPainterPath path = polyline(points);
    QFETCH(QString, records);
    Document doc;
    prepare(doc);
    DataObj* obj = addDataObj(doc);
    obj->paths = {path};
    QCOMPARE(fmt(builderFor(doc).buildPreviewData()), records);
}

void TestJobBuilder::redLightImage()
{
    Document doc;
    prepare(doc);
    // 199 gives a dot, 200 none; row 1 runs right to left. 0.1 mm = 65.5 units.
    auto* obj = new ImageDataObj;
    obj->image = greyImage({{199, 200, 0}, {0, 100, 255}});
    doc.addObjItem(obj);
    obj->setPos(100, 200);
    QCOMPARE(fmt(builderFor(doc).buildPreviewData()), QString("0:6553,13107 0:6684,13107 0:6619,13172 0:6553,13172 255:6553,13172"));
}

// A path is walked a sub-path at a time (a large drawing is one path, and
// its polygons all at once cost more than its job): the records are those
// of Qt's flattening of the whole path, a lone move-to (a point) a dot, and
// a line of no length kept.
void TestJobBuilder::curvesFlattenedAsQtDoes_data()
{
    QTest::addColumn<QPainterPath>("path");
    QPainterPath circle;
    circle.addEllipse(QPointF(30000, 30000), 12000, 9000);
    QTest::newRow("ellipse") << circle;

    QPainterPath mixed;
    mixed.moveTo(100, 100);
    mixed.lineTo(5000, 100);
    mixed.cubicTo(9000, 100, 9000, 6000, 5000, 6000);
    mixed.moveTo(20000, 20000); // a point
    mixed.moveTo(21000, 21000);
    mixed.quadTo(40000, 21000, 40000, 40000);
    mixed.lineTo(40000, 41000);
    mixed.arcTo(QRectF(30000, 30000, 20000, 20000), 0, 270);
    QTest::newRow("lines, curves, a point between") << mixed;

    // A line of no length after a curve, as joined drawings keep a point.
    QPainterPath kept;
    kept.moveTo(1000, 1000);
    kept.cubicTo(2000, 9000, 8000, 9000, 9000, 1000);
    QPainterPath zero;
    zero.moveTo(12000, 12000);
    zero.lineTo(12001, 12000);
    zero.setElementPositionAt(1, 12000, 12000);
    kept.addPath(zero);
    kept.cubicTo(15000, 12000, 15000, 16000, 12000, 16000);
    QTest::newRow("line of no length, curve after it") << kept;
}

void TestJobBuilder::curvesFlattenedAsQtDoes()
{
    QFETCH(QPainterPath, path);
    PathMarkWalker::Options opt;
    opt.minDistance = 19.66f;

    MarkRecordList walked;
    PathMarkWalker(walked, opt).walkPath(path, 7.0, 11.0);

    // Qt's polygons of the whole path, a dot for each lone move-to.
    MarkRecordList expected;
    PathMarkWalker reference(expected, opt);
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    int next = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        if (!path.elementAt(i).isMoveTo())
            continue;
        if (i + 1 == path.elementCount() || path.elementAt(i + 1).isMoveTo()) {
            const QPainterPath::Element e = path.elementAt(i);
            reference.walkPolygon(QPolygonF(QVector<QPointF>{QPointF(e.x, e.y)}), 7.0, 11.0);
        } else {
            reference.walkPolygon(polygons.at(next++), 7.0, 11.0);
        }
    }
    QCOMPARE(next, polygons.size());
    QVERIFY(walked.size() > 20);
    QCOMPARE(walked.take(), expected.take());
}

// A vector object's paths are walked as the one path addPath joins them
// into, without the copy: an empty path or a lone move-to left out, a
// move-to that ends a path dropped when another path follows, kept (a dot)
// at the very end.
void TestJobBuilder::pathsWalkedAsJoined()
{
    QPainterPath a;
    a.moveTo(1000, 1000);
    a.lineTo(9000, 1000);
    a.moveTo(9500, 9500); // dropped: b follows
    QPainterPath lone;
    lone.moveTo(20000, 20000); // an empty path: left out
    QPainterPath b;
    b.addEllipse(QPointF(30000, 30000), 5000, 5000);
    b.moveTo(40000, 40000); // dropped
    QPainterPath c;
    c.moveTo(50000, 50000);
    c.lineTo(50000, 50000 + 3000);
    c.moveTo(60000, 60000); // the end: a dot
    const QList<QPainterPath> parts{QPainterPath(), a, lone, b, QPainterPath(), c, lone};

    QPainterPath joined;
    for (const QPainterPath& p : parts)
        joined.addPath(p);
    PathMarkWalker::Options opt;
    opt.minDistance = 19.66f;
    MarkRecordList expected;
    PathMarkWalker(expected, opt).walkPath(joined, 3.0, 5.0);
    MarkRecordList walked;
    PathMarkWalker(walked, opt).walkJoined(parts, 3.0, 5.0);
    QVERIFY(walked.size() > 20);
    QCOMPARE(walked.take(), expected.take());
}

// A drawing of hundreds of thousands of elements is walked in runs side by
// side: its records are those of one walk on one thread, also where a
// sub-path's corner hangs on the direction the walk brought into it (its
// second point too close to mark), a run holds nothing but dots, or the
// records pass the list's limit within a run.
void TestJobBuilder::largeJoinWalkedAsOneWalk_data()
{
    QTest::addColumn<QList<QPainterPath>>("parts");
    QTest::addColumn<qint64>("limit");   // 0: none
    const qint64 none = 0;

    // Each sub-path's second point lies within the least distance of its
    // first: its corner test at the third point uses the direction of the
    // sub-path before.
    QPainterPath hooks;
    for (int i = 0; i < 60000; ++i) {
        const double x = 1000 + (i % 200) * 300, y = 1000 + (i / 200 % 200) * 300;
        hooks.moveTo(x, y);
        hooks.lineTo(x + 5, y);
        hooks.lineTo(x + 5 + (i % 3) * 100, y + 200);
        hooks.lineTo(x + 250, y + 200 + (i % 5) * 100);
    }
    QTest::newRow("one path, corners on the direction brought in") << QList<QPainterPath>{hooks} << none;
    QTest::newRow("the same, past the limit") << QList<QPainterPath>{hooks} << qint64(150001);

    // Dots (lines of no length) for more than a run, between curves.
    QPainterPath dotted;
    for (int i = 0; i < 1000; ++i)
        dotted.addEllipse(QPointF(5000 + i * 40, 8000), 3000, 1000);
    for (int i = 0; i < 60000; ++i) {
        const double x = 100 + (i % 600) * 100, y = 100 + (i / 600) * 600;
        dotted.moveTo(x, y);
        dotted.lineTo(x + 1, y);
        dotted.setElementPositionAt(dotted.elementCount() - 1, x, y);
    }
    for (int i = 0; i < 2000; ++i) {
        dotted.moveTo(2000 + i * 30, 3000);
        dotted.lineTo(2003 + i * 30, 3001);
        dotted.cubicTo(2000 + i * 30, 9000, 9000, 9000, 9000 + i, 1000);
    }
    QTest::newRow("one path, dots for more than a run") << QList<QPainterPath>{dotted} << none;

    // Thousands of small paths (a drawing's inserts), each ending on a move
    // the next drops, after one large one.
    QList<QPainterPath> inserts{hooks};
    for (int i = 0; i < 20000; ++i) {
        QPainterPath p;
        const double x = 3000 + (i % 100) * 500, y = 3000 + (i / 100) * 250;
        p.moveTo(x, y);
        p.lineTo(x + 3, y + 2);
        p.lineTo(x + 400, y + 2);
        p.addEllipse(QPointF(x, y), 120, 120);
        p.moveTo(x + 7, y + 7);
        inserts.append(p);
    }
    QTest::newRow("a large path, then thousands of small ones") << inserts << none;
    QTest::newRow("the same, past the limit in the small ones") << inserts << qint64(400003);
}

void TestJobBuilder::largeJoinWalkedAsOneWalk()
{
    QFETCH(QList<QPainterPath>, parts);
    QFETCH(qint64, limit);
    if (CpuCores::usable() < 2)
        QSKIP("one core: walked on this thread alone");
    PathMarkWalker::Options opt;
    opt.minDistance = 19.66f;
    opt.dropMovesHalves = true;
    // The walk goes on after the drawing: the direction, the last point and
    // the working halves it leaves are the same too.
    QPainterPath after;
    after.moveTo(40000, 40000);
    after.lineTo(40003, 40000);
    after.lineTo(40003, 41000);
    auto walk = [&](MarkRecordList& out, bool passed) {
        if (limit > 0)
            out.setLimit(limit);
        PathMarkWalker walker(out, opt);
        try {
            walker.walkJoined(parts, 3.0, 5.0);
            walker.walkPath(after, 3.0, 5.0);
            out.marker(MarkOp::JumpTo);
        } catch (const RecordLimitPassed&) {
            passed = true;
        }
        return passed;
    };
    MarkRecordList expected;
    bool expectedPassed = false;
    {
        DxfRuns::OnThisThread alone;
        expectedPassed = walk(expected, false);
    }
    MarkRecordList walked;
    const bool walkedPassed = walk(walked, false);
    QCOMPARE(walkedPassed, limit > 0);
    QCOMPARE(walkedPassed, expectedPassed);
    QVERIFY(walked.size() > 150000);
    QCOMPARE(walked.size(), expected.size());
    QCOMPARE(walked.take(), expected.take());
}

// Curves are flattened into more records than their points: a job whose
// estimate fits but whose records pass the bound stops there, refused
// with the records it came to, nothing handed on.
void TestJobBuilder::curvesPastTheBoundStopTheBuild()
{
    Document doc;
    prepare(doc);
    DataObj* obj = addDataObj(doc, QPointF(500, 500));
    QPainterPath circle;
    circle.addEllipse(QPointF(0, 0), 20000, 20000); // 13 points, hundreds of records
    obj->paths = {circle};
    const MarkDataList whole = builderFor(doc).buildData(100, 1, 1);
    const qint64 estimate = JobRecordBound::estimate(JobInput::take(obj, JobInput::Mark)).records;
    QVERIFY2(whole.size() > estimate, qPrintable(QString::number(whole.size())));

    JobRecordBound::setMaxRecordsForTest(estimate);
    JobBuilder builder = builderFor(doc);
    const MarkDataList refused = builder.buildData(100, 1, 1);
    JobRecordBound::setMaxRecordsForTest(-1);
    QVERIFY(refused.isEmpty());
    QVERIFY2(builder.errorReason().contains(QString("约需 %1 条加工记录").arg(estimate + 1)),
             qPrintable(builder.errorReason()));
    QVERIFY(builder.errorReason().contains(QString("超过连接可编号的 %1 条").arg(estimate)));
}

QTEST_MAIN(TestJobBuilder)
#include "tst_jobbuilder.moc"
