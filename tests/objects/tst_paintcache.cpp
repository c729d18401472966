#include <QtTest>

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPicture>
#include <QRandomGenerator>

#include "common/objects_kindfield.h"
#include "common/objects_straypixels.h"
#include "common/objects_testfont.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/itempaintcache.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

namespace {

// Where and how large the canvas shows the scene: pixels per scene unit and
// the device position of the scene origin.
struct View
{
    qreal zoom;
    QPointF at;
};

QImage render(QGraphicsScene& scene, const View& v, bool cached, QPainter::RenderHints hints = {})
{
    const QPointF origin = scene.sceneRect().topLeft() - QPointF(8, 8);
    const bool was = CObjText::paintCacheEnabled();
    CObjText::setPaintCacheEnabled(cached);
    QImage img(240, 160, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHints(hints);
    const QRectF target(v.at, QSizeF(img.size()));
    const QRectF source(origin, target.size() / v.zoom);
    scene.render(&p, target, source, Qt::IgnoreAspectRatio);
    p.end();
    CObjText::setPaintCacheEnabled(was);
    return img;
}

// A drawing of OutlineScreenCache::kMinElements points and more: zigzags of
// steps shorter than a pixel at the zooms below, circles (curves) and one
// long line, in the units of a 1000 x 1000 field.
QList<QPainterPath> bigOutline()
{
    QList<QPainterPath> paths;
    for (int row = 0; row < 40; ++row) {
        QPainterPath zig;
        zig.moveTo(10, 10 + row * 20);
        for (int k = 1; k <= 3000; ++k)
            zig.lineTo(10 + k * 0.3, 10 + row * 20 + (k % 2) * 0.7 + (k % 7) * 0.05);
        paths.append(zig);
    }
    QPainterPath rings;
    for (int k = 0; k < 200; ++k)
        rings.addEllipse(QPointF(950 + (k % 10) * 4, 20 + (k / 10) * 40), 1.5 + k % 5, 1.5 + k % 3);
    rings.moveTo(0, 990);
    rings.lineTo(1000, 820);
    paths.append(rings);
    return paths;
}

// Many points to a pixel, as an imported drawing's arcs of a fixed step:
// circles and a spiral of steps a tenth of a pixel at the zooms below, a
// line drawn out and back over itself, and a sharp zigzag.
QList<QPainterPath> denseOutline()
{
    QList<QPainterPath> paths;
    QPainterPath circles;
    for (int k = 0; k < 60; ++k) {
        const QPointF c(60 + (k % 10) * 90, 60 + (k / 10) * 90);
        const qreal r = 4 + (k % 7) * 6;
        const int steps = int(2 * M_PI * r / 0.05);
        circles.moveTo(c.x() + r, c.y());
        for (int i = 1; i <= steps; ++i)
            circles.lineTo(c.x() + r * std::cos(2 * M_PI * i / steps), c.y() + r * std::sin(2 * M_PI * i / steps));
    }
    paths.append(circles);
    QPainterPath spiral;
    spiral.moveTo(500, 800);
    for (int i = 1; i <= 40000; ++i) {
        const qreal a = i * 0.002;
        spiral.lineTo(500 + a * 2 * std::cos(a), 800 + a * 2 * std::sin(a));
    }
    paths.append(spiral);
    QPainterPath back;
    back.moveTo(100, 700);
    for (int i = 1; i <= 4000; ++i)
        back.lineTo(100 + (i <= 2000 ? i : 4000 - i) * 0.05, 700 + (i <= 2000 ? i : 4000 - i) * 0.02);
    back.moveTo(300, 650);
    for (int i = 1; i <= 400; ++i)
        back.lineTo(300 + i * 0.05, 650 + (i % 2) * 30);
    paths.append(back);
    return paths;
}

// Rows of zigzags a fifth of a unit high in steps of a twentieth: a screen
// copy that may leave out a fifth of a unit draws each row as one line, a
// finer one keeps most of its points.
QList<QPainterPath> fineZigzags()
{
    QList<QPainterPath> paths;
    for (int row = 0; row < 40; ++row) {
        QPainterPath zig;
        zig.moveTo(20, 20 + row * 9);
        for (int k = 1; k <= 3000; ++k)
            zig.lineTo(20 + k * 0.05, 20 + row * 9 + (k % 2) * 0.2);
        paths.append(zig);
    }
    return paths;
}

// An item drawn through a paint cache of its own, counting the drawings
// the cache makes of it.
class CountedItem : public QGraphicsItem, public ItemPaintCache::Owner
{
public:
    CountedItem()
    {
        m_path.addEllipse(QRectF(2, 3, 40, 25));
        m_path.addRect(10, 8, 20, 12);
    }
    QRectF boundingRect() const override { return m_path.controlPointRect().adjusted(-1, -1, 1, 1); }
    ItemPaintCache::SourceRef paintSource(bool) const override
    {
        ItemPaintCache::SourceRef s;
        s.path = &m_path;
        s.colour = qRgb(20, 40, 160);
        return s;
    }
    void paintSourceTo(QPainter* painter, const ItemPaintCache::Source& source) const override
    {
        ++made;
        draw(painter, source);
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const ItemPaintCache::SourceRef s = paintSource(false);
        if (!m_cache.paint(painter, s))
            draw(painter, ItemPaintCache::Source(s));
    }

    mutable int made = 0;

private:
    static void draw(QPainter* painter, const ItemPaintCache::Source& s)
    {
        painter->setPen(QPen(QColor(s.colour), 0));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(s.path);
    }
    QPainterPath m_path;
    ItemPaintCache m_cache{this, this};
};

// Inked pixels of a with none of b near (on white).
int strayPixels(const QImage& a, const QImage& b, int reach = 1)
{
    return ::strayPixels(a, b, reach, qRgba(255, 255, 255, 255));
}

} // namespace

class TestPaintCache : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void redrawsAfterChange_data();
    void redrawsAfterChange();
    void blendedEdgesAsDirect_data();
    void blendedEdgesAsDirect();
    void largeOutlineWithinAPixel_data();
    void largeOutlineWithinAPixel();
    void largeDrawingKeepsItsMarkingData();
    void otherPaintersKeepTheCanvasCopies_data();
    void otherPaintersKeepTheCanvasCopies();
    void scaledDrawAsQt_data();
    void scaledDrawAsQt();
    void opaqueBounds_data();
    void opaqueBounds();

private:
    QString m_family;
};

void TestPaintCache::initTestCase()
{
    m_family = registerTestFont();
    QVERIFY(!m_family.isEmpty());
    initField(100);
}

void TestPaintCache::redrawsAfterChange_data()
{
    QTest::addColumn<bool>("barCode");
    QTest::addColumn<QVariantMap>("change");
    QTest::addColumn<bool>("select");
    QTest::addColumn<qreal>("zoom");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<int>("codeType");

    const QVariantMap none;
    QTest::newRow("nothing") << false << none << false << 1.0 << QPointF(0, 0) << 58;
    QTest::newRow("scrolled by whole pixels") << false << none << false << 1.0 << QPointF(-12, 7) << 58;
    QTest::newRow("scrolled by part of a pixel") << false << none << false << 1.0 << QPointF(0.37, -0.61) << 58;
    QTest::newRow("zoomed") << false << none << false << 1.7 << QPointF(0, 0) << 58;
    QTest::newRow("pen") << false << QVariantMap{{ObjKey::MarkPenNumber, 2}} << false << 1.0 << QPointF(0, 0) << 58;
    QTest::newRow("text") << false << QVariantMap{{KindKey::Text, "B8"}} << false << 1.0 << QPointF(0, 0) << 58;
    QTest::newRow("height") << false << QVariantMap{{KindKey::TextFontHeight, 2.5f}} << false << 1.0 << QPointF(0, 0)
                            << 58;
    QTest::newRow("outline only") << false << QVariantMap{{ObjKey::FillMode, 1}} << false << 1.0 << QPointF(0, 0) << 58;
    QTest::newRow("selected") << false << none << true << 1.0 << QPointF(0, 0) << 58;
    QTest::newRow("bar code, scrolled by part of a pixel")
        << true << none << false << 1.0 << QPointF(0.37, -0.61) << 58;
    QTest::newRow("bar code, zoomed") << true << none << false << 1.7 << QPointF(0, 0) << 58;
    QTest::newRow("bar code, pen") << true << QVariantMap{{ObjKey::MarkPenNumber, 2}} << false << 1.0 << QPointF(0, 0)
                                   << 58;
    QTest::newRow("bar code, data") << true << QVariantMap{{KindKey::BarCodeText, "QR 2"}} << false << 1.0
                                    << QPointF(0, 0) << 58;
    QTest::newRow("bar code, reverse") << true << QVariantMap{{KindKey::BarCodeReverse, true}} << false << 1.0
                                       << QPointF(0, 0) << 58;
    QTest::newRow("bar code, outline only")
        << true << QVariantMap{{ObjKey::FillMode, 1}} << false << 1.0 << QPointF(0, 0) << 58;
    QTest::newRow("bar code, selected") << true << none << true << 1.0 << QPointF(0, 0) << 58;
    // Bars: filled as rectangles rather than bit by bit.
    QTest::newRow("linear bar code") << true << none << false << 1.0 << QPointF(0, 0) << 20;
    QTest::newRow("linear bar code, scrolled by whole pixels") << true << none << false << 1.0 << QPointF(-12, 7) << 20;
    QTest::newRow("linear bar code, zoomed") << true << none << false << 1.7 << QPointF(0, 0) << 20;
    QTest::newRow("linear bar code, data")
        << true << QVariantMap{{KindKey::BarCodeText, "4711"}} << false << 1.0 << QPointF(0, 0) << 20;
}

// Each change lands on an item whose drawing is already cached, with no
// update() in between: the next paint must show the new state.
void TestPaintCache::redrawsAfterChange()
{
    QFETCH(bool, barCode);
    QFETCH(QVariantMap, change);
    QFETCH(bool, select);
    QFETCH(qreal, zoom);
    QFETCH(QPointF, at);
    QFETCH(int, codeType);

    QGraphicsScene scene;
    CObjBase* obj = nullptr;
    QVariantMap map;
    if (barCode) {
        obj = new CObjBarCode;
        map = {{KindKey::BarCodeType, codeType},
               {KindKey::BarCodeText, "QR 1"},
               {ObjKey::ObjectWidth, 12.0f},
               {ObjKey::ObjectHeight, 12.0f},
               {ObjKey::FillMode, 3}};
    } else {
        obj = new CObjText;
        map = {{KindKey::TextFontName, m_family}, {KindKey::TextFontHeight, 4.0f}, {KindKey::Text, "A7g"},
               {ObjKey::FillMode, 3}};
    }
    putOnField(obj);
    obj->setProperty(map, true);
    scene.addItem(obj);
    obj->setFlag(QGraphicsItem::ItemIsSelectable);
    obj->setPos(40.25, 30.5);
    scene.setSceneRect(scene.itemsBoundingRect());

    const View before{1.0, QPointF(0, 0)};
    const QImage first = render(scene, before, true);
    QCOMPARE(first, render(scene, before, false));
    QImage blank(first.size(), first.format());
    blank.fill(Qt::white);
    QVERIFY(first != blank);

    if (!change.isEmpty()) {
        QVariantMap edit = map;
        for (auto it = change.cbegin(); it != change.cend(); ++it)
            edit.insert(it.key(), it.value());
        obj->setProperty(edit, true);
    }
    if (select)
        obj->setSelected(true);

    const View after{zoom, at};
    const QImage cached = render(scene, after, true);
    const QImage direct = render(scene, after, false);
    QCOMPARE(cached, direct);
    if (!change.isEmpty())
        QVERIFY(cached != first);
}

void TestPaintCache::blendedEdgesAsDirect_data()
{
    QTest::addColumn<bool>("barCode");
    QTest::addColumn<int>("fillMode");
    QTest::addColumn<int>("penNumber");
    QTest::addColumn<qreal>("zoom");
    QTest::addColumn<QPointF>("at");
    QTest::newRow("text") << false << 3 << 0 << 1.0 << QPointF(0, 0);
    QTest::newRow("text, coloured pen, zoomed, part of a pixel") << false << 3 << 2 << 1.7 << QPointF(0.37, -0.61);
    QTest::newRow("bar code") << true << 3 << 0 << 1.0 << QPointF(0, 0);
    QTest::newRow("bar code, coloured pen, part of a pixel") << true << 3 << 2 << 1.0 << QPointF(-0.45, 0.2);
    QTest::newRow("bar code, coloured pen, zoomed") << true << 3 << 2 << 1.3 << QPointF(0, 0);
    QTest::newRow("bar code outline, zoomed, part of a pixel") << true << 1 << 2 << 1.3 << QPointF(-0.45, 0.2);
}

// Antialiased, a drawing is no longer one colour: the cache holds its
// pixels as drawn, which must come out as the item drawn directly. Where
// two blended edges overlap (a bar's outline over its fill or the next
// bar's), blending them over transparent and the result over white rounds
// a step apart from blending each over white: one step per channel is the
// same drawing.
void TestPaintCache::blendedEdgesAsDirect()
{
    QFETCH(bool, barCode);
    QFETCH(int, fillMode);
    QFETCH(int, penNumber);
    QFETCH(qreal, zoom);
    QFETCH(QPointF, at);

    QGraphicsScene scene;
    CObjBase* obj = nullptr;
    QVariantMap map;
    if (barCode) {
        obj = new CObjBarCode;
        map = {{KindKey::BarCodeType, 58}, {KindKey::BarCodeText, "QR 1"}, {ObjKey::ObjectWidth, 12.0f},
               {ObjKey::ObjectHeight, 12.0f}};
    } else {
        obj = new CObjText;
        map = {{KindKey::TextFontName, m_family}, {KindKey::TextFontHeight, 4.0f}, {KindKey::Text, "A7g"}};
    }
    map.insert(ObjKey::FillMode, fillMode);
    map.insert(ObjKey::MarkPenNumber, penNumber);
    putOnField(obj);
    obj->setProperty(map, true);
    scene.addItem(obj);
    obj->setPos(40.25, 30.5);
    scene.setSceneRect(scene.itemsBoundingRect());

    const View v{zoom, at};
    const QImage cached = render(scene, v, true, QPainter::Antialiasing);
    const QImage direct = render(scene, v, false, QPainter::Antialiasing);
    QCOMPARE(cached.size(), direct.size());
    QSet<QRgb> colours;
    int largestStep = 0;
    for (int y = 0; y < direct.height(); ++y) {
        for (int x = 0; x < direct.width(); ++x) {
            const QRgb a = cached.pixel(x, y);
            const QRgb b = direct.pixel(x, y);
            colours.insert(b);
            largestStep = std::max({largestStep, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    }
    QVERIFY2(largestStep <= 1, qPrintable(QString::number(largestStep)));
    // Partly covered pixels, not one colour.
    QVERIFY(colours.size() > 2);
}

void TestPaintCache::largeOutlineWithinAPixel_data()
{
    // 0: bigOutline, 1: denseOutline, 2: fineZigzags.
    QTest::addColumn<int>("drawing");
    QTest::addColumn<qreal>("zoom");
    QTest::addColumn<QPointF>("at");
    // Drawn with the same cache at this zoom first (0 for none).
    QTest::addColumn<qreal>("before");
    // Screen copies held after the drawing.
    QTest::addColumn<int>("levels");
    // The whole field on a small canvas, and zoomed in past a quarter of it
    // at a fraction of a pixel (the drawing runs off the device).
    QTest::newRow("whole field") << 0 << 0.6 << QPointF(0, 0) << 0.0 << 0;
    QTest::newRow("zoomed in") << 0 << 2.5 << QPointF(-400.4, -30.7) << 0.0 << 0;
    // Drawn from a screen copy with most points left out; zoomed out, the
    // copy is made from the finer one of the zoom before; zoomed in by a
    // step, it is the one made ahead after the frame before.
    QTest::newRow("dense, whole field") << 1 << 0.6 << QPointF(0.3, 0.6) << 0.0 << 1;
    QTest::newRow("dense, zoomed in") << 1 << 2.5 << QPointF(-100.4, -1500.7) << 0.0 << 1;
    QTest::newRow("dense, zoomed out") << 1 << 0.35 << QPointF(20.2, 10.9) << 1.3 << 2;
    QTest::newRow("dense, a step in") << 1 << 1.1 << QPointF(-30.3, -60.1) << 0.6 << 2;
    // Where the copy of the zoom's band would keep most points, the next
    // coarser one is drawn: fresh, and a step in from the zoom it was made at.
    QTest::newRow("zigzags, past the finest copy worth holding") << 2 << 1.5 << QPointF(0.4, -0.3) << 0.0 << 1;
    QTest::newRow("zigzags, a step in") << 2 << 1.1 << QPointF(-10.6, 5.2) << 0.9 << 1;
}

void TestPaintCache::largeOutlineWithinAPixel()
{
    QFETCH(int, drawing);
    QFETCH(qreal, zoom);
    QFETCH(QPointF, at);
    QFETCH(qreal, before);
    QFETCH(int, levels);
    const bool dense = drawing != 0;
    const QList<QPainterPath> paths = drawing == 0 ? bigOutline() : drawing == 1 ? denseOutline() : fineZigzags();
    qint64 elements = 0;
    for (const QPainterPath& p : paths)
        elements += p.elementCount();
    QVERIFY(elements >= OutlineScreenCache::kMinElements);

    const QPen pen(Qt::darkGreen, 0);
    bool cached = true;
    auto draw = [&](OutlineScreenCache* cache, qreal scale) {
        QImage img(640, 600, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setTransform(QTransform::fromTranslate(at.x(), at.y()).scale(scale, scale));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (cache) {
            // Drawn twice: the second paint shows the kept picture.
            cached = cache->paint(&p, paths, pen) && cached;
            cached = cache->paint(&p, paths, pen) && cached;
        } else {
            for (const QPainterPath& path : paths)
                p.drawPath(path);
        }
        p.end();
        return img;
    };
    OutlineScreenCache cache;
    if (before > 0)
        draw(&cache, before);
    const QImage screen = draw(&cache, zoom);
    QVERIFY(cached);
    QCOMPARE(cache.levelCount(), levels);
    // A dense drawing has many more points to a pixel than the painter
    // draws within a pixel of one another: its screen copy, whose lines run
    // a fraction of a pixel off the outline's, is held to within two pixels
    // of the outline's own drawing.
    OutlineScreenCache whole;
    OutlineScreenCache::setLevelsEnabled(false);
    const QImage direct = draw(dense ? &whole : nullptr, zoom);
    OutlineScreenCache::setLevelsEnabled(true);
    QVERIFY(cached);
    QCOMPARE(whole.levelCount(), 0);
    QImage blank(direct.size(), direct.format());
    blank.fill(Qt::white);
    QVERIFY(direct != blank);
    const int reach = dense ? 2 : 1;
    QCOMPARE(strayPixels(screen, direct, reach), 0);
    QCOMPARE(strayPixels(direct, screen, reach), 0);
}

void TestPaintCache::largeDrawingKeepsItsMarkingData()
{
    // A vector object drawn on the canvas at two zooms: what it marks is
    // the outline it had, element for element.
    CObjVector obj;
    putOnField(&obj);
    for (const QPainterPath& p : bigOutline())
        QVERIFY(obj.AppendPath(p));
    QVariantMap outline;
    outline[ObjKey::FillMode] = 1;
    outline[ObjKey::FillType] = 1;
    obj.setProperty(outline, true);
    QList<QPainterPath> deep;
    for (const QPainterPath& p : obj.getPathList())
        deep.append(p.translated(0, 0));
    QGraphicsScene scene;
    scene.addItem(&obj);
    for (const qreal zoom : {0.2, 1.5}) {
        const QImage img = render(scene, View{zoom, QPointF(0, 0)}, true);
        QVERIFY(!img.isNull());
    }
    scene.removeItem(&obj);
    QCOMPARE(obj.getPathList(), deep);
}

void TestPaintCache::otherPaintersKeepTheCanvasCopies_data()
{
    // 0: antialiased, 1: a picture, 2: a window mapped as a print's.
    QTest::addColumn<int>("painter");
    QTest::newRow("antialiased") << 0;
    QTest::newRow("picture") << 1;
    QTest::newRow("mapped window") << 2;
}

// The canvas paints, something else paints the same items its own way (a
// thumbnail, a print preview), and the canvas paints again: it is shown
// what it holds, not made again.
void TestPaintCache::otherPaintersKeepTheCanvasCopies()
{
    QFETCH(int, painter);
    const QList<QPainterPath> paths = denseOutline();
    const QPen pen(Qt::darkGreen, 0);
    const QTransform at = QTransform::fromTranslate(0.3, 0.6).scale(0.6, 0.6);
    OutlineScreenCache outline;
    CountedItem item;
    bool served = true;
    auto canvas = [&] {
        const ItemPaintCache::Frame frame;
        QImage img(640, 600, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setTransform(at);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        served = outline.paint(&p, paths, pen) && served;
        item.paint(&p, nullptr, nullptr);
        return img;
    };
    const QImage first = canvas();
    QVERIFY(served);
    QCOMPARE(outline.levelCount(), 1);
    QCOMPARE(item.made, 1);

    QImage other(640, 600, QImage::Format_ARGB32_Premultiplied);
    other.fill(Qt::white);
    QPicture picture;
    QPainter p;
    QVERIFY(painter == 1 ? p.begin(&picture) : p.begin(&other));
    if (painter == 0)
        p.setRenderHint(QPainter::Antialiasing);
    if (painter == 2)
        p.setWindow(0, 0, 320, 300);
    p.setTransform(at);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QVERIFY(!outline.paint(&p, paths, pen));
    // The item draws itself there.
    item.paint(&p, nullptr, nullptr);
    p.end();
    QImage blank(other.size(), other.format());
    blank.fill(Qt::white);
    QVERIFY(painter == 1 ? !picture.isNull() : other != blank);
    QCOMPARE(outline.levelCount(), 1);
    QCOMPARE(item.made, 1);

    QCOMPARE(canvas(), first);
    QVERIFY(served);
    QCOMPARE(outline.levelCount(), 1);
    QCOMPARE(item.made, 1);
}

void TestPaintCache::scaledDrawAsQt_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("pixels");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QString>("painter");
    const QList<QPair<const char*, qreal>> scales{
        {"zoomed in", 1.1}, {"zoomed out", 1 / 1.1}, {"two steps in", 1.21}, {"far in", 7.3}, {"far out", 0.3}};
    for (const auto& sc : scales) {
        for (const char* pixels : {"glyphs", "any alpha", "one colour bits"}) {
            QTest::addRow("argb, %s, %s", pixels, sc.first)
                << int(QImage::Format_ARGB32_Premultiplied) << pixels << sc.second << "plain";
            QTest::addRow("rgb, %s, %s", pixels, sc.first)
                << int(QImage::Format_RGB32) << pixels << sc.second << "plain";
        }
    }
    for (const char* pixels : {"empty", "one pixel"})
        QTest::addRow("argb, %s", pixels) << int(QImage::Format_ARGB32_Premultiplied) << pixels << 1.1 << "plain";
    // Where the short way does not hold, Qt draws.
    for (const char* painter : {"translated", "clipped", "half opaque", "smooth", "scaled"}) {
        for (const char* pixels : {"glyphs", "one colour bits"})
            QTest::addRow("argb, %s, %s painter", pixels, painter)
                << int(QImage::Format_ARGB32_Premultiplied) << pixels << 1.1 << painter;
    }
}

// The canvas draws its held drawings scaled after a zoom step by picking
// the pixels itself: every pixel must come out as Qt's own scaled draw
// makes it, over any background, at any position (the canvas edges
// included).
void TestPaintCache::scaledDrawAsQt()
{
    QFETCH(int, format);
    QFETCH(QString, pixels);
    QFETCH(qreal, scale);
    QFETCH(QString, painter);
    QRandomGenerator rng(20261218);
    QImage ours(240, 180, QImage::Format(format));
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x)
            ours.setPixel(x, y, qPremultiply(qRgba(rng.bounded(256), rng.bounded(256), rng.bounded(256),
                                                   rng.bounded(256))));
    }
    QImage qts = ours.copy();
    QPainter a(&ours);
    QPainter b(&qts);
    for (QPainter* p : {&a, &b}) {
        if (painter == "translated")
            p->translate(3, -2);
        else if (painter == "clipped")
            p->setClipRect(QRect(30, 20, 150, 100));
        else if (painter == "half opaque")
            p->setOpacity(0.5);
        else if (painter == "smooth")
            p->setRenderHint(QPainter::SmoothPixmapTransform);
        else if (painter == "scaled")
            p->scale(1.5, 1.5);
    }
    for (int i = 0; i < 400; ++i) {
        const int w = 5 + rng.bounded(30);
        const int h = 5 + rng.bounded(16);
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(0);
        if (pixels == "one pixel") {
            img.setPixel(2 + rng.bounded(w - 4), 2 + rng.bounded(h - 4), qRgba(0, 0, 255, 255));
        } else if (pixels != "empty") {
            // A 2-pixel transparent margin around the drawing, as the cache holds it.
            for (int y = 2; y < h - 2; ++y) {
                for (int x = 2; x < w - 2; ++x) {
                    const int alpha = pixels != "any alpha" ? (rng.bounded(2) ? 255 : 0) : rng.bounded(256);
                    img.setPixel(x, y, qPremultiply(qRgba(200, 30, rng.bounded(256), alpha)));
                }
            }
        }
        // Some reach over the edges.
        const QRectF target(-20 + rng.generateDouble() * 260, -15 + rng.generateDouble() * 190, w * scale,
                            h * scale);
        const QRect content = ItemPaintCache::opaqueBounds(img);
        if (pixels == "one colour bits") {
            // A one-colour drawing held as its bits, drawn against the same
            // drawing in colour.
            QImage bits(w, h, QImage::Format_MonoLSB);
            bits.setColorTable({0u, qRgba(30, 160, 210, 255)});
            bits.fill(0);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    if (qAlpha(img.pixel(x, y)) == 255)
                        bits.setPixel(x, y, 1);
                }
            }
            ItemPaintCache::drawImageScaled(&a, target, bits, content, true);
            b.drawImage(target, bits.convertToFormat(QImage::Format_ARGB32_Premultiplied));
            continue;
        }
        // Glyphs are each pixel transparent or opaque, which the canvas
        // says for its one-colour drawings.
        ItemPaintCache::drawImageScaled(&a, target, img, content, pixels != "any alpha");
        b.drawImage(target, img);
    }
    a.end();
    b.end();
    QCOMPARE(ours, qts);
}

void TestPaintCache::opaqueBounds_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QRect>("bounds");
    QImage clear(9, 7, QImage::Format_ARGB32_Premultiplied);
    clear.fill(0);
    QTest::newRow("transparent") << clear << QRect();
    QImage one = clear.copy();
    one.setPixel(4, 5, qRgba(0, 0, 0, 1));
    QTest::newRow("one faint pixel") << one << QRect(4, 5, 1, 1);
    QImage two = one.copy();
    two.setPixel(1, 0, qRgba(255, 0, 0, 255));
    QTest::newRow("two corners") << two << QRect(QPoint(1, 0), QPoint(4, 5));
    QImage full = clear.copy();
    full.fill(qRgba(0, 0, 0, 255));
    QTest::newRow("opaque") << full << full.rect();
}

void TestPaintCache::opaqueBounds()
{
    QFETCH(QImage, image);
    QFETCH(QRect, bounds);
    QCOMPARE(ItemPaintCache::opaqueBounds(image), bounds);
}

QTEST_MAIN(TestPaintCache)
#include "tst_paintcache.moc"
