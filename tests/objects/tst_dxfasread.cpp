// A large DXF drawing kept as read until its paths are asked for: the paths,
// boxes and marking data made from it late are those an import makes at
// once, bit for bit, and the canvas draws it where the paths lie.
#include <QtTest>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <climits>
#include <cstring>

#include "app/services/globalcfg.h"
#include "bench/benchdxf.h"
#include "common/import_dxffixture.h"
#include "common/objects_kindfield.h"
#include "common/objects_samepath.h"
#include "common/objects_straypixels.h"
#include "import/dxf/dxfcfg.h"
#include "import/dxf/dxfhelper.h"
#include "import/geometry/screenoutline.h"
#include "objects/cobjvector.h"
#include "objects/itempaintcache.h"
#include "objects/objkeys.h"

using DxfFixture::Pairs;

namespace {

// A polyline whose second point lies a rounding away from the first: the
// flip may keep or drop it where the drawing's own frame dropped it.
Pairs nearlyRepeated()
{
    return DxfFixture::pairs({{0, "LWPOLYLINE"}, {8, "0"}, {90, "3"}, {70, "0"}, {10, "12.5"}, {20, "7.25"},
                              {10, "12.500000000000002"}, {20, "7.25"}, {10, "30"}, {20, "9"}});
}

Pairs text(double x, double y, double height, const QString& value)
{
    return DxfFixture::pairs({{0, "TEXT"},
                              {8, "0"},
                              {10, QString::number(x)},
                              {20, QString::number(y)},
                              {40, QString::number(height)},
                              {1, value}});
}

// Many texts (outlines with curves) inside a box of lines, with some that
// reach past each side of it, the last one among them.
Pairs textsAroundLines()
{
    Pairs all = DxfFixture::line(0, 0, 60, 0) + DxfFixture::line(60, 0, 60, 40) + DxfFixture::line(0, 40, 5, 40);
    for (int i = 0; i < 40; ++i)
        all += text(4 + (i % 5) * 10, 4 + (i / 5) * 4, 2, QStringLiteral("Serial %1").arg(i, 4, 10, QLatin1Char('0')));
    all += text(-3, 10, 2, QStringLiteral("left")) + text(20, 39.5, 2, QStringLiteral("top"));
    all += text(30, -1, 2, QStringLiteral("below"));
    all += text(58, 20, 3, QStringLiteral("right"));
    return all;
}

// Texts only: a large one whose outline holds most small ones; two in the
// middle of the list reach past it.
Pairs textsOnly()
{
    Pairs all = text(0, 0, 30, QStringLiteral("OMB"));
    for (int i = 0; i < 30; ++i) {
        all += text(3 + (i % 6) * 5, 8 + (i / 6) * 3, 1, QStringLiteral("m%1").arg(i));
        if (i == 12)
            all += text(90, 10, 1, QStringLiteral("far"));
        if (i == 20)
            all += text(10, -6, 1, QStringLiteral("low"));
    }
    return all;
}

QList<QPainterPath> markList(CObjVector& obj)
{
    const QVariantMap data = obj.getAllData();
    const auto* list = static_cast<const QList<QPainterPath>*>(data.value(DataKey::DataAll).value<void*>());
    return list ? *list : QList<QPainterPath>();
}

struct Imported
{
    CObjVector obj;
    bool loaded = false;
};

void import(Imported& in, const QString& path, bool deferred)
{
    CObjVector::setDeferredMinElements(deferred ? 0 : LLONG_MAX);
    putOnField(&in.obj);
    in.loaded = in.obj.LoadFile(path, 0);
    CObjVector::setDeferredMinElements(OutlineScreenCache::kMinElements);
    QVariantMap outline;
    outline[ObjKey::FillMode] = 1;
    outline[ObjKey::FillType] = 1;
    in.obj.setProperty(outline, true);
}

bool sameBox(const NM_RECT& a, const NM_RECT& b)
{
    return a.fLeft == b.fLeft && a.fRight == b.fRight && a.fTop == b.fTop && a.fBottom == b.fBottom;
}

NM_RECT boxOf(CObjBase& obj)
{
    NM_RECT r;
    obj.GetBoundingBox(r);
    return r;
}


} // namespace

class TestDxfAsRead : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sameAsImportedAtOnce_data();
    void sameAsImportedAtOnce();
    void editsMakeThePathsFirst_data();
    void editsMakeThePathsFirst();
    void drawnWhereThePathsLie();
    void countedBeforeItIsMade_data();
    void countedBeforeItIsMade();
    void sameCanvasCopyFromPoints_data();
    void sameCanvasCopyFromPoints();

private:
    void drawings();
    QTemporaryDir m_dir;
};

void TestDxfAsRead::initTestCase()
{
    initField(100);
    DxfCfg::getInstance()->m_fArcTolerance = 19.66f;
    DxfCfg::getInstance()->m_bHatchToPath = true;
}

void TestDxfAsRead::drawings()
{
    QTest::addColumn<QString>("path");
    int entities = 0;
    QTest::newRow("large drawing of every kind")
        << DxfFixture::write(m_dir, "large.dxf", BenchDxf::drawing(1, entities));
    QTest::newRow("nearly repeated point")
        << DxfFixture::write(m_dir, "near.dxf",
                             DxfFixture::document(DxfFixture::line(0, 0, 10, 3) + nearlyRepeated()));
    QTest::newRow("curves only")
        << DxfFixture::write(m_dir, "curves.dxf",
                             DxfFixture::document(DxfFixture::circle(5, 5, 4) + DxfFixture::arc(20, 5, 3, 10, 200)
                                                  + DxfFixture::circle(-7, 40, 0.5)));
    QTest::newRow("texts within and beyond lines")
        << DxfFixture::write(m_dir, "texts.dxf", DxfFixture::document(textsAroundLines()));
    QTest::newRow("texts only") << DxfFixture::write(m_dir, "textsonly.dxf", DxfFixture::document(textsOnly()));
    QTest::newRow("rotated inserts and lone points")
        << DxfFixture::write(
               m_dir, "inserts.dxf",
               DxfFixture::document(DxfFixture::insert("B", 10, 10, 1, 1, 30) + DxfFixture::insert("B", 50, 5, 2, 1, 0)
                                        + DxfFixture::pairs({{0, "POINT"}, {8, "0"}, {10, "80"}, {20, "70"}}),
                                    {{"B", 0, 0,
                                      DxfFixture::line(0, 0, 5, 1) + DxfFixture::circle(2, 2, 1)
                                          + DxfFixture::pairs({{0, "POINT"}, {8, "0"}, {10, "9"}, {20, "9"}})}}));
}

void TestDxfAsRead::sameAsImportedAtOnce_data()
{
    drawings();
}

void TestDxfAsRead::sameAsImportedAtOnce()
{
    QFETCH(QString, path);
    Imported now, late;
    import(now, path, false);
    import(late, path, true);
    QVERIFY(now.loaded && late.loaded);
    QVERIFY(!now.obj.outlineDeferred());
    QVERIFY(late.obj.outlineDeferred());

    // Asked of the drawing as read: the box, the scene box, finiteness.
    QVERIFY(sameBox(boxOf(now.obj), boxOf(late.obj)));
    QCOMPARE(late.obj.boundingRect(), now.obj.boundingRect());
    QCOMPARE(late.obj.hasFiniteOutline(), now.obj.hasFiniteOutline());
    QVERIFY(late.obj.outlineDeferred());

    // The marking data make the paths; they are the same.
    QVERIFY(sameElements(markList(late.obj), markList(now.obj)));
    QVERIFY(!late.obj.outlineDeferred());
    QVERIFY(sameElements(late.obj.getPathList(), now.obj.getPathList()));
    QVERIFY(sameBox(boxOf(now.obj), boxOf(late.obj)));
}

void TestDxfAsRead::editsMakeThePathsFirst_data()
{
    QTest::addColumn<int>("edit");
    QTest::newRow("scale") << 0;
    QTest::newRow("rotate") << 1;
    QTest::newRow("copy") << 2;
    QTest::newRow("offset by a distance") << 3;
}

void TestDxfAsRead::editsMakeThePathsFirst()
{
    QFETCH(int, edit);
    const QString path = DxfFixture::write(
        m_dir, "edit.dxf",
        DxfFixture::document(DxfFixture::line(0, 0, 10, 3) + DxfFixture::circle(5, 5, 4) + nearlyRepeated()));
    Imported now, late;
    import(now, path, false);
    import(late, path, true);
    QVERIFY(now.loaded && late.loaded && late.obj.outlineDeferred());
    QList<QPainterPath> a, b;
    switch (edit) {
    case 0:
        now.obj.Scale(1.5f, -0.5f, 3, 4, true);
        late.obj.Scale(1.5f, -0.5f, 3, 4, true);
        break;
    case 1:
        now.obj.Rotate(33, 1, 2, true);
        late.obj.Rotate(33, 1, 2, true);
        break;
    case 2: {
        // A copy shares the drawing as read, and its paths: the first to
        // ask makes them, the other takes them as they are.
        std::unique_ptr<CObjBase> copy(late.obj.cloneObj(nullptr));
        QVERIFY(static_cast<CObjVector*>(copy.get())->outlineDeferred());
        QVERIFY(sameBox(boxOf(*copy), boxOf(now.obj)));
        const qint64 made = CObjVector::deferredOutlinesMade();
        QVERIFY(sameElements(copy->getPathList(), now.obj.getPathList()));
        QVERIFY(late.obj.outlineDeferred());
        QVERIFY(sameElements(late.obj.getPathList(), now.obj.getPathList()));
        QCOMPARE(CObjVector::deferredOutlinesMade(), made + 1);
        QVERIFY(copy->getPathList().isSharedWith(late.obj.getPathList()));
        QVERIFY(sameBox(boxOf(*copy), boxOf(now.obj)));
        QVERIFY(sameElements(markList(*static_cast<CObjVector*>(copy.get())), markList(now.obj)));
        // An edit of the copy leaves the original's paths as they were.
        copy->Scale(2, 2, 0, 0, true);
        QVERIFY(!copy->getPathList().isSharedWith(late.obj.getPathList()));
        break;
    }
    case 3:
        a = now.obj.getPathByOffset(0.5);
        b = late.obj.getPathByOffset(0.5);
        QVERIFY(!a.isEmpty());
        QVERIFY(sameElements(b, a));
        break;
    }
    QVERIFY(sameElements(late.obj.getPathList(), now.obj.getPathList()));
    QVERIFY(sameBox(boxOf(now.obj), boxOf(late.obj)));
    QVERIFY(sameElements(markList(late.obj), markList(now.obj)));
}

void TestDxfAsRead::countedBeforeItIsMade_data()
{
    drawings();
}

void TestDxfAsRead::countedBeforeItIsMade()
{
    QFETCH(QString, path);
    // At the program's own size: a small drawing is joined as it is read,
    // nothing is kept for later and let go.
    const qint64 reads = DxfHelper::deferredReads();
    CObjVector plain;
    putOnField(&plain);
    QVERIFY(plain.LoadFile(path, 0));
    const qint64 elements = plain.outlineElementCount();
    const bool large = elements >= OutlineScreenCache::kMinElements;
    QCOMPARE(plain.outlineDeferred(), large);
    QCOMPARE(DxfHelper::deferredReads(), reads + (large ? 1 : 0));

    // From its own size on it is kept as read: what is counted before the
    // drawing is made is never less than what it makes.
    CObjVector::setDeferredMinElements(elements);
    CObjVector asRead;
    putOnField(&asRead);
    const bool loaded = asRead.LoadFile(path, 0);
    CObjVector::setDeferredMinElements(OutlineScreenCache::kMinElements);
    QVERIFY(loaded);
    QVERIFY(asRead.outlineDeferred());
    QVERIFY(sameElements(asRead.getPathList(), plain.getPathList()));
}

void TestDxfAsRead::drawnWhereThePathsLie()
{
    int entities = 0;
    const QString path = DxfFixture::write(m_dir, "drawn.dxf", BenchDxf::drawing(1, entities));
    Imported now, late;
    import(now, path, false);
    import(late, path, true);
    QVERIFY(now.loaded && late.loaded && late.obj.outlineDeferred());
    // Both drawn through their own screen drawing, the outline itself (no
    // coarser copy), over the whole field and zoomed in on a corner.
    OutlineScreenCache::setLevelsEnabled(false);
    for (const double zoom : {0.4, 3.0}) {
        QImage images[2];
        CObjVector* objs[2] = {&now.obj, &late.obj};
        for (int k = 0; k < 2; ++k) {
            images[k] = QImage(400, 400, QImage::Format_ARGB32_Premultiplied);
            images[k].fill(0);
            QPainter p(&images[k]);
            p.scale(zoom, zoom);
            objs[k]->paint(&p, nullptr, nullptr);
        }
        int inked = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x)
                inked += qAlpha(images[1].pixel(x, y)) != 0;
        QVERIFY2(inked > 1000, qPrintable(QString::number(inked)));
        QCOMPARE(strayPixels(images[1], images[0], 1, 0), 0);
        QCOMPARE(strayPixels(images[0], images[1], 1, 0), 0);
    }
    OutlineScreenCache::setLevelsEnabled(true);
    QVERIFY(late.obj.outlineDeferred());
}

void TestDxfAsRead::sameCanvasCopyFromPoints_data()
{
    drawings();
    // Arcs and polylines at the edges of what their points can hold: an
    // arc of no radius (a lone move), one whose angles are too large to
    // step through (a lone move too), a polyline closed a rounding short
    // of its start, one of a single vertex, one with a vertex beyond the
    // doubles (made as a path).
    QTest::newRow("arcs and polylines at the edges")
        << DxfFixture::write(
               m_dir, "edges.dxf",
               DxfFixture::document(
                   DxfFixture::arc(3, 4, 0, 10, 80) + DxfFixture::arc(20, 20, 5, 30, 30)
                   + DxfFixture::arc(7, 7, 2, 1e300, 1e300)
                   + DxfFixture::pairs({{0, "LWPOLYLINE"}, {8, "0"}, {90, "3"}, {70, "1"}, {10, "10"}, {20, "10"},
                                        {42, "0.5"}, {10, "30"}, {20, "10"}, {10, "10.000000000000002"}, {20, "10"}})
                   + DxfFixture::pairs({{0, "LWPOLYLINE"}, {8, "0"}, {90, "1"}, {70, "0"}, {10, "40"}, {20, "40"}})
                   + DxfFixture::pairs({{0, "LWPOLYLINE"}, {8, "0"}, {90, "3"}, {70, "0"}, {10, "0"}, {20, "50"},
                                        {10, "1e400"}, {20, "50"}, {10, "9"}, {20, "55"}, {42, "-0.7"}})
                   + DxfFixture::line(0, 0, 10, 3)));
    // Enough INSERTs for their pieces to be made ahead: turned, scaled, one
    // where its block lies, one of a block the file does not define.
    Pairs inserts = DxfFixture::insert("B", 0.5, 0.25) + DxfFixture::insert("NONE", 5, 5);
    for (int i = 0; i < 300; ++i)
        inserts += DxfFixture::insert("B", (i * 37) % 90, (i * 53) % 90, 1 + i % 3, 1 + i % 2, (i * 29) % 360);
    QTest::newRow("many inserts")
        << DxfFixture::write(
               m_dir, "manyinserts.dxf",
               DxfFixture::document(inserts + DxfFixture::arc(40, 40, 6, 0, 270),
                                    {{"B", 0.5, 0.25,
                                      DxfFixture::line(0, 0, 5, 1) + DxfFixture::circle(2, 2, 1)
                                          + DxfFixture::arc(1, 1, 2, 10, 100)
                                          + DxfFixture::pairs({{0, "POINT"}, {8, "0"}, {10, "9"}, {20, "9"}})}}));
}

void TestDxfAsRead::sameCanvasCopyFromPoints()
{
    // A drawing kept as read takes its ARCs and polylines as points and
    // makes its INSERTs' pieces ahead: its canvas copy, its boxes and its
    // counts are those made from the paths one after the other, to the bit.
    QFETCH(QString, path);
    struct Made
    {
        bool ok = false;
        std::shared_ptr<ScreenOutline> screen;
        QList<QPainterPath> proxies;
        qint64 elements = 0;
        QList<QPainterPath> joined;
    } made[2];
    for (int k = 0; k < 2; ++k) {
        DxfHelper::setPiecesAhead(k == 0);
        DxfHelper dxf;
        dxf.setDeferredFrom(0);
        made[k].ok = dxf.generateDxf(path, 655.35, 655.35, 655.35);
        made[k].screen = dxf.takeScreenOutline();
        made[k].proxies = dxf.boundsProxies();
        made[k].elements = dxf.importedElements();
        made[k].joined = dxf.takeJoinedPathList();
    }
    DxfHelper::setPiecesAhead(true);
    QVERIFY(made[0].ok && made[1].ok);
    QVERIFY(made[0].screen && made[1].screen);
    const ScreenOutline& a = *made[0].screen;
    const ScreenOutline& b = *made[1].screen;
    QCOMPARE(a.partCount(), b.partCount());
    QCOMPARE(a.pairs(), b.pairs());
    QCOMPARE(a.bounds(), b.bounds());
    std::vector<float> pa, pb;
    for (size_t k = 0; k < a.partCount(); ++k) {
        a.decode(k, pa);
        b.decode(k, pb);
        QVERIFY2(pa.size() == pb.size() && std::memcmp(pa.data(), pb.data(), pa.size() * sizeof(float)) == 0,
                 qPrintable(QString::number(k)));
        QCOMPARE(a.partBounds(k), b.partBounds(k));
    }
    QCOMPARE(made[0].elements, made[1].elements);
    QVERIFY(sameElements(made[0].proxies, made[1].proxies));
    QVERIFY(sameElements(made[0].joined, made[1].joined));
}

QTEST_MAIN(TestDxfAsRead)
#include "tst_dxfasread.moc"
