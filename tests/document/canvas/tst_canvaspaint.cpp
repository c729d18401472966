#include <QApplication>
#include <QScrollBar>
#include <QtTest>

#include "common/document_canvasfixture.h"
#include "common/document_fixture.h"
#include "common/objects_kindfield.h"
#include "common/objects_testfont.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjdatetext.h"
#include "objects/cobjimage.h"
#include "objects/cobjserialtext.h"
#include "objects/cobjtext.h"
#include "objects/itempaintcache.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"
#include "objects/cobjvector.h"

#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

// The canvas shows an item's cached drawing scaled right after a zoom step
// and draws it again crisp from the event loop. Once that is done, the
// picture must be the one painting without any cache gives, whatever
// changed in between.
class TestCanvasPaint : public QObject
{
    Q_OBJECT
public:
    enum Change { None, Text, Font, Pen, Fill, Select, Move, Rotate, ZoomAgain, ZoomBack, Scroll };
    Q_ENUM(Change)

private slots:
    void initTestCase();
    void crispAfterZoom_data();
    void crispAfterZoom();
    void zoomFrameAsQt_data();
    void zoomFrameAsQt();
    void firstPaint_data();
    void firstPaint();
    // The canvas does not save the painter around each item.
    void paintLeavesPainter_data();
    void paintLeavesPainter();
    void sameWithoutSavedState();
    void itemsGoneBetweenFrames();
    void ownWalkAsQt_data();
    void ownWalkAsQt();
    void singleChangeAfterManyRepaints();

private:
    static QImage grab(CanvasFixture& f, bool cached);
    QList<CObjBase*> addTexts(CanvasFixture& f, int rows = 1);
    void change(CanvasFixture& f, const QList<CObjBase*>& objs, Change what);

    QString m_family;
};

void TestCanvasPaint::initTestCase()
{
    m_family = registerTestFont();
    QVERIFY(!m_family.isEmpty());
}

QImage TestCanvasPaint::grab(CanvasFixture& f, bool cached)
{
    const bool was = ItemPaintCache::enabled();
    ItemPaintCache::setEnabled(cached);
    // A real paint event on the viewport, as the screen gets it.
    const QImage img = f.viewport()->grab().toImage();
    ItemPaintCache::setEnabled(was);
    return img;
}

// One item of each cached kind per row, small on screen, at fractional
// positions; rows overlap.
QList<CObjBase*> TestCanvasPaint::addTexts(CanvasFixture& f, int rows)
{
    Document* doc = f.doc;
    QList<CObjBase*> objs;
    QList<QPair<CObjBase*, QVariantMap>> made{
        {doc->createObjText(), {{KindKey::TextFontHeight, 4.0}, {KindKey::Text, "A7g"}}},
        {doc->createObjTextSerial(),
         {{KindKey::TextFontHeight, 4.0}, {KindKey::SerialStartNum, 5}, {KindKey::SerialCurNum, 42}}},
        // Date heights are virtual units: about 4 mm.
        {doc->createObjTextDate(), {{KindKey::TextFontHeight, 2600}, {KindKey::TextDatetimeFormat, "yyyy"}}},
    };
    for (int row = 1; row < rows; ++row) {
        made << qMakePair(doc->createObjText(), made.at(0).second)
             << qMakePair(doc->createObjTextSerial(), made.at(1).second)
             << qMakePair(doc->createObjTextDate(), made.at(2).second);
    }
    int i = 0;
    for (const auto& m : made) {
        const int row = i / 3;
        const int col = i % 3;
        // The document leaves a new date's field sizes to its caller.
        putOnField(m.first);
        QVariantMap map = m.first->getProperty();
        map.insert(KindKey::TextFontName, m_family);
        for (auto it = m.second.cbegin(); it != m.second.cend(); ++it)
            map.insert(it.key(), it.value());
        m.first->setProperty(map, true);
        doc->addObjItem(m.first);
        float cx = 0, cy = 0;
        doc->getSelectBuffer()->GetCenterPos(cx, cy);
        doc->getSelectBuffer()->Offset(-20.13f + 19.7f * col + 0.071f * row - cx, 10.37f - 0.93f * row - cy);
        // A date ignores the offset: put it beside the others directly.
        if (m.first->getType() == CObjBase::TYPE_DATE)
            m.first->moveBy(300.37 + 197 * col + 0.71 * row - m.first->sceneBoundingRect().left(),
                            380.41 + 9.3 * row - m.first->sceneBoundingRect().top());
        objs << m.first;
        ++i;
    }
    doc->getSelectBuffer()->Clear();
    doc->getScene()->clearSelection();
    return objs;
}

void TestCanvasPaint::change(CanvasFixture& f, const QList<CObjBase*>& objs, Change what)
{
    auto edit = [](CObjBase* o, const char* key, const QVariant& value) {
        QVariantMap map = o->getProperty();
        map.insert(key, value);
        o->setProperty(map, true);
    };
    MyGraphicsView* v = f.view();
    switch (what) {
    case None:
        break;
    case Text:
        edit(objs.at(0), KindKey::Text, "B8");
        edit(objs.at(1), KindKey::SerialCurNum, 43);
        edit(objs.at(2), KindKey::TextDatetimeFormat, "yy");
        break;
    case Font:
        for (CObjBase* o : objs)
            edit(o, KindKey::TextBold, true);
        break;
    case Pen:
        for (CObjBase* o : objs)
            edit(o, ObjKey::MarkPenNumber, 3);
        break;
    case Fill:
        for (CObjBase* o : objs)
            edit(o, ObjKey::FillMode, 1);
        break;
    case Select:
        for (CObjBase* o : objs)
            o->setSelected(true);
        break;
    case Move:
        // Part of a screen pixel: the old drawing cannot be reused shifted.
        for (CObjBase* o : objs)
            o->Offset(0.031f, -0.017f, true);
        break;
    case Rotate:
        for (CObjBase* o : objs)
            o->Rotate(30, 0, 0, true);
        break;
    case ZoomAgain:
        v->scale(1.1, 1.1);
        break;
    case ZoomBack:
        v->scale(1 / 1.1, 1 / 1.1);
        break;
    case Scroll:
        v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->value() + 7);
        break;
    }
}

void TestCanvasPaint::crispAfterZoom_data()
{
    QTest::addColumn<Change>("what");
    QTest::addColumn<bool>("whilePending");
    const QList<QPair<const char*, Change>> changes{
        {"nothing", None},       {"text", Text},
        {"font", Font},          {"pen colour", Pen},
        {"fill mode", Fill},     {"selection", Select},
        {"moved by part of a pixel", Move}, {"rotated", Rotate},
        {"zoomed again", ZoomAgain}, {"zoomed back", ZoomBack},
        {"scrolled", Scroll},
    };
    for (const auto& c : changes) {
        QTest::addRow("%s, refresh pending", c.first) << c.second << true;
        QTest::addRow("%s, after the refresh", c.first) << c.second << false;
    }
}

// A change lands either while the crisp drawings are pending (they must be
// drawn from the new state) or after them (they must be dropped).
void TestCanvasPaint::crispAfterZoom()
{
    QFETCH(Change, what);
    QFETCH(bool, whilePending);
    CanvasFixture f(1.0);
    const QList<CObjBase*> objs = addTexts(f);
    QApplication::processEvents();

    const QImage before = grab(f, false);
    QCOMPARE(grab(f, true), before);
    QCOMPARE(grab(f, true), before); // from the cache
    QCOMPARE(ItemPaintCache::pendingRefreshes(), 0);

    // A view change after a frame is only seen at the repaint that follows
    // the refresh, which may queue another round.
    auto settle = [] {
        for (int round = 0; round < 3; ++round) {
            QTRY_COMPARE(ItemPaintCache::pendingRefreshes(), 0);
            QApplication::processEvents();
        }
    };
    f.view()->scale(1.1, 1.1);
    grab(f, true);
    // Every item waits for its crisp drawing: the zoom frame reused the old ones.
    QCOMPARE(ItemPaintCache::pendingRefreshes(), objs.size());
    if (whilePending)
        change(f, objs, what);
    settle();
    if (!whilePending) {
        QCOMPARE(grab(f, true), grab(f, false));
        grab(f, true);
        change(f, objs, what);
        settle();
    }

    const QImage settled = grab(f, true);
    QCOMPARE(ItemPaintCache::pendingRefreshes(), 0);
    const QImage direct = grab(f, false);
    QCOMPARE(settled, direct);
    if (what != ZoomBack)
        QVERIFY(settled != before);
}

void TestCanvasPaint::zoomFrameAsQt_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("selected");
    // The canvas's own scale: drawings of a few pixels and larger ones.
    QTest::addColumn<double>("canvasScale");
    QTest::addColumn<bool>("whole_view");
    for (const double canvas : {0.25, 1.0}) {
        QTest::addRow("zoomed in, canvas %g", canvas) << 1.1 << false << canvas << false;
        QTest::addRow("zoomed out, canvas %g", canvas) << 1 / 1.1 << false << canvas << false;
        QTest::addRow("far in, canvas %g", canvas) << 2.7 << false << canvas << false;
        QTest::addRow("zoomed in, selected, canvas %g", canvas) << 1.1 << true << canvas << false;
    }
    QTest::addRow("zoomed in, the whole view") << 1.1 << false << 1.0 << true;
}

// The zoom frame painted into a premultiplied image, as the screen's
// backing store is painted, scales the held drawings its own short way;
// into a plain ARGB image Qt's scaled draw does it. Both must give the same
// pixels.
void TestCanvasPaint::zoomFrameAsQt()
{
    QFETCH(qreal, scale);
    QFETCH(bool, selected);
    QFETCH(double, canvasScale);
    QFETCH(bool, whole_view);
    CanvasFixture f(canvasScale);
    QList<CObjBase*> objs = addTexts(f, 3);
    // Small texts, a few pixels high, as many as a page of serial numbers.
    for (int i = 0; i < 20; ++i) {
        CObjBase* obj = f.doc->createObjText();
        QVariantMap map = obj->getProperty();
        map.insert(KindKey::TextFontName, m_family);
        map.insert(KindKey::TextFontHeight, 0.5 + 0.1 * (i % 4));
        map.insert(KindKey::Text, QString::number(i * 37));
        obj->setProperty(map, true);
        f.doc->addObjItem(obj);
        float cx = 0, cy = 0;
        f.doc->getSelectBuffer()->GetCenterPos(cx, cy);
        f.doc->getSelectBuffer()->Offset(-30.3f + 3.07f * i - cx, -5.1f - 1.13f * (i % 5) - cy);
        objs << obj;
    }
    // Bar codes, one-colour drawings held as their bits and rectangles.
    for (int i = 0; i < 2; ++i) {
        CObjBarCode* code = f.doc->createObjBarCode();
        QVariantMap map{{KindKey::BarCodeType, i == 0 ? 20 : 58},
                        {KindKey::BarCodeText, QString::number(4711 + i)},
                        {ObjKey::ObjectWidth, 9.0 + 2 * i},
                        {ObjKey::ObjectHeight, 6.0 + 5 * i},
                        {ObjKey::FillMode, 3}};
        code->setProperty(map, true);
        f.doc->addObjItem(code);
        float cx = 0, cy = 0;
        f.doc->getSelectBuffer()->GetCenterPos(cx, cy);
        f.doc->getSelectBuffer()->Offset(12.4f + 13.3f * i - cx, 9.7f - cy);
        objs << code;
    }
    f.doc->getSelectBuffer()->Clear();
    f.doc->getScene()->clearSelection();
    if (selected) {
        for (CObjBase* o : objs)
            o->setSelected(true);
    }
    QApplication::processEvents();
    grab(f, true);
    QTRY_COMPARE(ItemPaintCache::pendingRefreshes(), 0);
    grab(f, true);

    f.view()->scale(scale, scale);
    // The whole view painted, the viewport at its offset in it, as in a
    // window's backing store.
    QWidget* whole = whole_view ? static_cast<QWidget*>(f.view()) : f.viewport();
    QImage ours(whole->size(), QImage::Format_ARGB32_Premultiplied);
    ours.fill(Qt::white);
    whole->render(&ours);
    // Still the old drawings, shown scaled (far in, some are too large to
    // hold and drawn at once).
    const int pending = ItemPaintCache::pendingRefreshes();
    QVERIFY(pending > 0);
    // Qt's own draw: the short way takes only premultiplied or opaque
    // targets. The canvas is opaque, so the formats hold the same pixels.
    QImage qts(ours.size(), QImage::Format_ARGB32);
    qts.fill(Qt::white);
    whole->render(&qts);
    qts = qts.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(ItemPaintCache::pendingRefreshes(), pending);
    QCOMPARE(ours, qts);
}

void TestCanvasPaint::firstPaint_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("before");
    // Few items without a drawing are drawn on the painting thread, many on
    // two threads; new ones, or ones whose drawings were dropped.
    for (const char* before : {"new", "cache off", "view rotated"}) {
        QTest::addRow("few, %s", before) << 1 << false << before;
        QTest::addRow("many, %s", before) << 60 << false << before;
        QTest::addRow("many, %s, selected", before) << 60 << true << before;
    }
}

// The first paint of items without a drawing draws their cached images
// before the scene paints them: the picture must be the one painting
// without any cache gives.
void TestCanvasPaint::firstPaint()
{
    QFETCH(int, rows);
    QFETCH(bool, selected);
    QFETCH(QString, before);
    CanvasFixture f(1.0);
    const QList<CObjBase*> objs = addTexts(f, rows);
    if (selected) {
        for (CObjBase* o : objs)
            o->setSelected(true);
    }
    if (before != "new") {
        grab(f, true);
        if (before == "cache off") {
            grab(f, false);
        } else {
            f.view()->rotate(30);
            grab(f, true);
            f.view()->rotate(-30);
        }
    }
    const QImage first = grab(f, true);
    QCOMPARE(ItemPaintCache::pendingRefreshes(), 0);
    QCOMPARE(first, grab(f, false));
    QCOMPARE(grab(f, true), first); // from the cache
}

void TestCanvasPaint::paintLeavesPainter_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("cached");
    for (const char* kind : {"text", "serial", "date", "rect", "barcode", "image"}) {
        QTest::addRow("%s, cached", kind) << QString(kind) << true;
        QTest::addRow("%s, drawn", kind) << QString(kind) << false;
    }
}

// What an item's paint() changes on the painter stays for the items the
// canvas paints after it.
void TestCanvasPaint::paintLeavesPainter()
{
    QFETCH(QString, kind);
    QFETCH(bool, cached);
    CanvasFixture f(1.0);
    Document& doc = *f.doc;
    CObjBase* obj = nullptr;
    if (kind == "text") {
        obj = addText(doc, "A7g");
    } else if (kind == "serial" || kind == "date") {
        CObjBase* t = kind == "serial" ? static_cast<CObjBase*>(doc.createObjTextSerial())
                                       : static_cast<CObjBase*>(doc.createObjTextDate());
        QVariantMap map{{KindKey::TextFontHeight, kind == "date" ? 2600.0 : 4.0}};
        t->setProperty(map, true);
        doc.addObjItem(t);
        obj = t;
    } else if (kind == "rect") {
        obj = addRect(doc, 10, 6);
    } else if (kind == "barcode") {
        obj = addBarCode(doc, "42");
    } else {
        obj = addImage(doc);
    }
    QVERIFY(obj);
    const bool was = ItemPaintCache::enabled();
    ItemPaintCache::setEnabled(cached);
    QImage img(400, 400, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    const QPen pen(Qt::green, 3, Qt::DashLine);
    const QBrush brush(Qt::yellow, Qt::Dense4Pattern);
    p.setPen(pen);
    p.setBrush(brush);
    p.setRenderHints(QPainter::TextAntialiasing);
    const QTransform wt = obj->sceneTransform() * QTransform::fromTranslate(200, 200);
    p.setWorldTransform(wt);
    QStyleOptionGraphicsItem option;
    for (int round = 0; round < 2; ++round) { // the drawing made, then the one held
        obj->paint(&p, &option, nullptr);
        QCOMPARE(p.pen(), pen);
        QCOMPARE(p.brush(), brush);
        QCOMPARE(p.renderHints(), QPainter::RenderHints(QPainter::TextAntialiasing));
        QCOMPARE(p.backgroundMode(), Qt::TransparentMode);
        QCOMPARE(p.worldTransform(), wt);
        QCOMPARE(p.opacity(), 1.0);
    }
    p.end();
    ItemPaintCache::setEnabled(was);
}

// An image (drawn antialiased), then texts and rectangles drawn through
// the cache and directly, some selected: the canvas shows what it shows
// with the painter saved around every item.
void TestCanvasPaint::sameWithoutSavedState()
{
    CanvasFixture f(1.0);
    QVERIFY(f.view()->optimizationFlags() & QGraphicsView::DontSavePainterState);
    Document& doc = *f.doc;
    for (int i = 0; i < 3; ++i) {
        addImage(doc, -30 + 25 * i, 10);
        addRect(doc, 7.3f, 4.1f, -27 + 25 * i, 12);
        addText(doc, "Qg", -29 + 25 * i, 9)->setSelected(i == 1);
        addBarCode(doc, "7", -25 + 25 * i, -15);
    }
    for (const bool cached : {true, false}) {
        f.view()->setOptimizationFlag(QGraphicsView::DontSavePainterState, true);
        const QImage unsaved = grab(f, cached);
        f.view()->setOptimizationFlag(QGraphicsView::DontSavePainterState, false);
        const QImage saved = grab(f, cached);
        QCOMPARE(unsaved, saved);
    }
}

// Each cache notes where the next item painted keeps its data: items
// taken out of the scene or deleted between two frames leave notes behind
// that the next frame must survive, and the picture stays the uncached one.
void TestCanvasPaint::itemsGoneBetweenFrames()
{
    CanvasFixture f(1.0);
    QList<CObjBase*> objs = addTexts(f, 4);
    grab(f, true);
    grab(f, true);
    QGraphicsScene* scene = f.doc->getScene();
    scene->removeItem(objs.at(4));
    delete objs.takeAt(4);
    scene->removeItem(objs.at(7));
    std::unique_ptr<CObjBase> away(objs.takeAt(7));
    const QImage after = grab(f, true);
    QCOMPARE(after, grab(f, false));
    QCOMPARE(grab(f, true), after);
}

void TestCanvasPaint::ownWalkAsQt_data()
{
    QTest::addColumn<QString>("between");
    // What changes the scene's stacking or its items between two frames.
    for (const char* between : {"nothing", "restacked", "same z", "added", "removed", "hidden", "plain item added",
                                "zoomed and scrolled", "selected"})
        QTest::addRow("%s", between) << QString(between);
}

// The canvas paints its items itself, in the order the scene keeps: its
// frame must be the one the scene's own walk over the items paints (which
// it takes where the painter is saved around each item), frame after frame
// while the stacking changes.
void TestCanvasPaint::ownWalkAsQt()
{
    QFETCH(QString, between);
    CanvasFixture f(1.0);
    Document& doc = *f.doc;
    QList<CObjBase*> objs;
    // Overlapping rectangles and texts: the stacking shows in the pixels.
    for (int i = 0; i < 6; ++i) {
        objs << addRect(doc, 9.3f, 6.1f, -20 + 3.1f * i, 4 - 1.7f * i);
        objs << addText(doc, "Wg", -19 + 3.1f * i, 5 - 1.7f * i);
    }
    // An item whose box reaches past the viewport's edge.
    objs << addRect(doc, 30, 4, -49, -20);
    // Filled, in pens of their own colours: the stacking shows in the pixels.
    for (int i = 0; i < objs.size(); ++i) {
        QVariantMap map = objs.at(i)->getProperty();
        map.insert(ObjKey::MarkPenNumber, 1 + i % 5);
        map.insert(ObjKey::FillMode, 3);
        objs.at(i)->setProperty(map, true);
        objs.at(i)->setSelected(false);
    }
    auto both = [&f]() {
        QApplication::processEvents();
        f.view()->setOptimizationFlag(QGraphicsView::DontSavePainterState, true);
        const QImage own = grab(f, true);
        f.view()->setOptimizationFlag(QGraphicsView::DontSavePainterState, false);
        const QImage qts = grab(f, true);
        f.view()->setOptimizationFlag(QGraphicsView::DontSavePainterState, true);
        return qMakePair(own, qts);
    };
    const auto before = both();
    QCOMPARE(before.first, before.second);
    std::unique_ptr<QGraphicsRectItem> plain;
    if (between == "restacked") {
        objs.at(0)->setZValue(objs.last()->zValue() + 1);
        objs.at(1)->setZValue(objs.last()->zValue() + 2);
        objs.at(5)->setZValue(-1);
    } else if (between == "same z") {
        // Equal z values: the order they were added in decides.
        for (int i = objs.size() - 1; i >= 0; --i)
            objs.at(i)->setZValue(0);
    } else if (between == "added") {
        objs << addText(doc, "MM", -10, 0);
    } else if (between == "removed") {
        doc.getScene()->removeItem(objs.at(3));
        delete objs.takeAt(3);
    } else if (between == "hidden") {
        objs.at(2)->setVisible(false);
    } else if (between == "plain item added") {
        // Not an object of the document: the scene paints every item then.
        plain = std::make_unique<QGraphicsRectItem>(objs.at(4)->sceneBoundingRect().adjusted(-20, -10, 20, 10));
        plain->setBrush(Qt::cyan);
        plain->setZValue(objs.at(4)->zValue());
        doc.getScene()->addItem(plain.get());
    } else if (between == "zoomed and scrolled") {
        f.view()->scale(1.7, 1.7);
        f.view()->horizontalScrollBar()->setValue(f.view()->horizontalScrollBar()->value() + 13);
    } else if (between == "selected") {
        for (int i = 0; i < objs.size(); i += 2)
            objs.at(i)->setSelected(true);
    }
    const auto after = both();
    QCOMPARE(after.first, after.second);
    // Equal z values keep the order of the rising ones they replace.
    if (between == "nothing" || between == "same z")
        QCOMPARE(after.first, before.first);
    else if (between != "hidden")
        QVERIFY(after.first != before.first);
    QTRY_COMPARE(ItemPaintCache::pendingRefreshes(), 0);
    const auto crisp = both();
    QCOMPARE(crisp.first, crisp.second);
    if (plain)
        doc.getScene()->removeItem(plain.get());
}

namespace {
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

// Many items changed at once are repainted in one frame; one of them
// changed alone afterwards still asks the canvas for a frame (the scene must
// not go by where it last saw each item painted: the canvas paints them),
// and so does one after an update of the whole scene.
void TestCanvasPaint::singleChangeAfterManyRepaints()
{
    CanvasFixture f(1.0);
    QList<CObjBase*> objs;
    for (int i = 0; i < 8; ++i)
        objs << addRect(*f.doc, 5, 3, -20 + 6 * i, 0);
    f.doc->getScene()->clearSelection();
    PaintCounter counter;
    f.viewport()->installEventFilter(&counter);
    QTRY_VERIFY(counter.paints > 0);
    for (int round = 0; round < 2; ++round) {
        // A whole scene's update (as after the crisp drawings are redrawn)
        // is taken as done by the frame it asks for.
        f.doc->getScene()->update();
        counter.paints = 0;
        QTRY_VERIFY(counter.paints > 0);
        for (CObjBase* o : objs)
            o->setSelected(true);
        counter.paints = 0;
        QTRY_VERIFY(counter.paints > 0);
        for (int i = 0; i < objs.size(); ++i) {
            objs.at(i)->setSelected(false);
            counter.paints = 0;
            QTRY_VERIFY2(counter.paints > 0, qPrintable(QString("item %1 deselected alone").arg(i)));
        }
    }
    f.viewport()->removeEventFilter(&counter);
}

QTEST_MAIN(TestCanvasPaint)
#include "tst_canvaspaint.moc"
