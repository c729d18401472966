#include <QtTest>

#include <QGraphicsScene>

#include "common/objects_kindfield.h"
#include "common/objects_testfont.h"
#include "objects/cobjtext.h"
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

QImage render(QGraphicsScene& scene, const View& v, bool cached)
{
    const QPointF origin = scene.sceneRect().topLeft() - QPointF(8, 8);
    const bool was = CObjText::paintCacheEnabled();
    CObjText::setPaintCacheEnabled(cached);
    QImage img(240, 160, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    const QRectF target(v.at, QSizeF(img.size()));
    const QRectF source(origin, target.size() / v.zoom);
    scene.render(&p, target, source, Qt::IgnoreAspectRatio);
    p.end();
    CObjText::setPaintCacheEnabled(was);
    return img;
}

} // namespace

class TestPaintCache : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void redrawsAfterChange_data();
    void redrawsAfterChange();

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
    QTest::addColumn<QVariantMap>("change");
    QTest::addColumn<bool>("select");
    QTest::addColumn<qreal>("zoom");
    QTest::addColumn<QPointF>("at");

    const QVariantMap none;
    QTest::newRow("nothing") << none << false << 1.0 << QPointF(0, 0);
    QTest::newRow("scrolled by whole pixels") << none << false << 1.0 << QPointF(-12, 7);
    QTest::newRow("scrolled by part of a pixel") << none << false << 1.0 << QPointF(0.37, -0.61);
    QTest::newRow("zoomed") << none << false << 1.7 << QPointF(0, 0);
    QTest::newRow("pen") << QVariantMap{{ObjKey::MarkPenNumber, 2}} << false << 1.0 << QPointF(0, 0);
    QTest::newRow("text") << QVariantMap{{KindKey::Text, "B8"}} << false << 1.0 << QPointF(0, 0);
    QTest::newRow("height") << QVariantMap{{KindKey::TextFontHeight, 2.5f}} << false << 1.0 << QPointF(0, 0);
    QTest::newRow("outline only") << QVariantMap{{ObjKey::FillMode, 1}} << false << 1.0 << QPointF(0, 0);
    QTest::newRow("selected") << none << true << 1.0 << QPointF(0, 0);
}

// Each change lands on an item whose drawing is already cached, with no
// update() in between: the next paint must show the new state.
void TestPaintCache::redrawsAfterChange()
{
    QFETCH(QVariantMap, change);
    QFETCH(bool, select);
    QFETCH(qreal, zoom);
    QFETCH(QPointF, at);

    QGraphicsScene scene;
    auto* obj = new CObjText;
    putOnField(obj);
    QVariantMap map{{KindKey::TextFontName, m_family}, {KindKey::TextFontHeight, 4.0f}, {KindKey::Text, "A7g"},
                    {ObjKey::FillMode, 3}};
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

QTEST_MAIN(TestPaintCache)
#include "tst_paintcache.moc"
