/*
 * Checks how objects filled as outlines are rendered into one image for a marking job. The tests
 * put objects into a new Document, set fill modes and pens through property maps, and ask a
 * JobBuilder made from that document for the combined result. The builder returns the item list
 * with the image in place of the outlines, and the image itself is fetched separately by the
 * caller, who then owns it. Further tests cover the selection order, the copy kept by the
 * Document, and the rendering of all objects at once.
 */
#include <QtTest>

#include <QGraphicsItem>

#include <memory>

#include "common/document_fixture.h"
#include "common/jobs_builderfixture.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "objects/cobjimage.h"
#include "objects/cobjimageoutline.h"
#include "objects/cobjtext.h"
#include "objects/cobjvector.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

namespace {

void setFillMode(CObjBase* obj, int mode)
{
    QVariantMap map{{ObjKey::FillMode, mode}};
    obj->setProperty(map, true);
}

void setPen(CObjBase* obj, int pen)
{
    QVariantMap map{{ObjKey::MarkPenNumber, pen}};
    obj->setProperty(map, true);
}

// First black pixel of a row, -1 when there is none.
int firstBlack(const QImage& img, int row)
{
    // One byte a pixel, so x indexes the scan line directly. Values from 128 up, such as faint
    // edge pixels, count as white.
    const QImage grey = img.convertToFormat(QImage::Format_Grayscale8);
    for (int x = 0; x < grey.width(); ++x) {
        if (grey.constScanLine(row)[x] < 128)
            return x;
    }
    return -1;
}

} // namespace

class TestDocImages : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void selectOrAll();
    void combineSplitsItems_data();
    void combineSplitsItems();
    void combinedImage_data();
    void combinedImage();
    void combinedPen();
    void release();
    void allObjects();

private:
    // Created before and deleted after every test function and every data row, so no objects or
    // pen settings carry over.
    Document* m_doc = nullptr;
};

void TestDocImages::init()
{
    m_doc = new Document();
    setUpDocument(*m_doc);
}

void TestDocImages::cleanup()
{
    delete m_doc;
    m_doc = nullptr;
}

void TestDocImages::selectOrAll()
{
    CObjVector* a = addRect(*m_doc, 5, 5, -20, 0);
    CObjVector* b = addRect(*m_doc, 5, 5, 0, 0);
    CObjVector* c = addRect(*m_doc, 5, 5, 20, 0);
    a->setZValue(3);
    c->setZValue(1);
    b->setZValue(2);
    m_doc->getSelectBuffer()->Clear();
    // Highest z value first: 3, 2, 1.
    QCOMPARE(m_doc->getSelectOrAllItem(), (QList<QGraphicsItem*>{a, b, c}));

    m_doc->getSelectBuffer()->Append(c);
    QCOMPARE(m_doc->getSelectOrAllItem(), (QList<QGraphicsItem*>{c}));
    // The buffer still holds c, but with the mark switched off the selection is ignored and
    // everything comes back.
    m_doc->setSelMark(false);
    QCOMPARE(m_doc->getSelectOrAllItem(), (QList<QGraphicsItem*>{a, b, c}));
}

void TestDocImages::combineSplitsItems_data()
{
    QTest::addColumn<int>("rectMode");
    QTest::addColumn<bool>("combined");

    QTest::newRow("outline") << 1 << true;
    QTest::newRow("outline and hatch") << 3 << true;
    QTest::newRow("hatch only") << 2 << false;
    // Containing an outline is not enough: this mode keeps the rectangle as a vector, while modes
    // 1 and 3 go into the image.
    QTest::newRow("outline first stays a vector") << 17 << false;
    QTest::newRow("4") << 4 << false;
}

void TestDocImages::combineSplitsItems()
{
    QFETCH(int, rectMode);
    QFETCH(bool, combined);
    CObjVector* rect = addRect(*m_doc, 10, 10, -20, 0);
    CObjText* text = addText(*m_doc, "AB", 20, 20);
    CObjImage* img = addImage(*m_doc, 20, -20);
    m_doc->getSelectBuffer()->Clear();
    rect->setZValue(10); // topmost: the combined object still comes last
    setFillMode(rect, rectMode);
    // Hatch only, so the text has to stay in the list as an item of its own.
    setFillMode(text, 2);

    JobBuilder builder = builderFor(*m_doc);
    const QList<QGraphicsItem*> items = builder.combineOutlinePathToImg(254);
    // Ownership passes to the caller here. The list above holds the same object as a plain
    // pointer, valid only while this one lives.
    const std::unique_ptr<CObjImageOutline> combinedImg(builder.takeCombineImage());
    QList<QGraphicsItem*> others;
    for (QGraphicsItem* i : builder.snapshot().markItems()) {
        if (i != rect || !combined)
            others.append(i);
    }
    // The remaining items keep their order; only the rectangle drops out, and only when it was
    // combined.
    QCOMPARE(items.mid(0, others.size()), others);
    QVERIFY(items.contains(img) && items.contains(text));
    if (combined) {
        QCOMPARE(items.size(), others.size() + 1);
        QVERIFY(combinedImg);
        QCOMPARE(items.last(), static_cast<QGraphicsItem*>(combinedImg.get()));
        // It belongs to no scene, so no scene will delete it and the unique_ptr stays the single
        // owner.
        QCOMPARE(combinedImg->scene(), static_cast<QGraphicsScene*>(nullptr));
        QVERIFY(!combinedImg->isVisible());
    } else {
        QCOMPARE(items, others);
        QVERIFY(!combinedImg);
    }
}

void TestDocImages::combinedImage_data()
{
    QTest::addColumn<float>("w");
    QTest::addColumn<float>("h");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<float>("pitch");

    // 254 dpi on a 100 mm field: 65 units a pixel, a margin of 8 pixels.
    QTest::newRow("20 x 10 mm at 254 dpi") << 20.0f << 10.0f << 254 << QSize(216, 116) << 0.1f;
    // Five pixels a millimetre: 20 mm gives 100 and 10 mm gives 50, plus 8 on both sides makes 116
    // x 66. The pitch is 25.4 / 127 = 0.2 mm.
    QTest::newRow("20 x 10 mm at 127 dpi") << 20.0f << 10.0f << 127 << QSize(116, 66) << 0.2f;
    // Here the margin outweighs the outline: 10 pixels plus 16 make 26.
    QTest::newRow("1 x 1 mm at 254 dpi") << 1.0f << 1.0f << 254 << QSize(26, 26) << 0.1f;
}

void TestDocImages::combinedImage()
{
    QFETCH(float, w);
    QFETCH(float, h);
    QFETCH(int, dpi);
    QFETCH(QSize, size);
    QFETCH(float, pitch);

    CObjVector* rect = addRect(*m_doc, w, h, 10, -5);
    m_doc->getSelectBuffer()->Clear();
    setFillMode(rect, 1);
    JobBuilder builder = builderFor(*m_doc);
    const QList<QGraphicsItem*> items = builder.combineOutlinePathToImg(dpi);
    // The rectangle was the sole object, so the list holds just the image that replaced it.
    QCOMPARE(items.size(), 1);
    const std::unique_ptr<CObjImageOutline> combinedImg(builder.takeCombineImage());
    CObjImageOutline* img = combinedImg.get();
    QVERIFY(img);
    QCOMPARE(img->getType(), int(CObjBase::TYPE_IMAGE));
    QCOMPARE(img->m_imgOutline.size(), size);
    QCOMPARE(img->m_imgOutline.format(), QImage::Format_Grayscale8);

    const QVariantMap data = img->getAllData();
    QCOMPARE(data.value(DataKey::ImageFinalMode).toInt(), 2);
    QCOMPARE(data.value(DataKey::ImageByteScal).toFloat(), pitch);
    QCOMPARE(data.value(DataKey::DataFillType).toString(), QString(DataKey::TypeImage));

    // Placed at the rendered rectangle, which starts the margin before the
    // outline: its left side is drawn 8 pixels in.
    const QRectF r = img->m_rectOutline;
    // The rectangle is in virtual units, 65535 across the field, and positions count 1000 across
    // it: x = 32767.5 becomes 500.
    QCOMPARE(img->pos(), QPointF(r.x() * 1000.0 / 65535.0, r.y() * 1000.0 / 65535.0));
    // The middle row meets the left side before anything else; a row near the top could run along
    // the upper edge.
    const int edge = firstBlack(img->m_imgOutline, size.height() / 2);
    // Eight pixels of 65 units are 520 units, or 7.93 pixels of 65.535, so the side may fall in
    // pixel 7 or 8.
    QVERIFY2(edge >= 7 && edge <= 8, qPrintable(QString::number(edge)));
    QVERIFY(r.contains(rect->getPath().boundingRect()));
}

void TestDocImages::combinedPen()
{
    CObjVector* top = addRect(*m_doc, 5, 5, -20, 0);
    CObjVector* below = addRect(*m_doc, 5, 5, 20, 0);
    m_doc->getSelectBuffer()->Clear();
    // Puts this object above the other one, so its pen, 2, is the one expected first.
    top->setZValue(5);
    for (CObjVector* v : {top, below})
        setFillMode(v, 1);
    setPen(top, 2);
    setPen(below, 4);

    // Builds a new JobBuilder on each call, so a pen changed in the document in between is taken
    // into account. Gives -1 when no image was made.
    const auto combinedPenOf = [this] {
        JobBuilder builder = builderFor(*m_doc);
        builder.combineOutlinePathToImg(254);
        const std::unique_ptr<CObjImageOutline> img(builder.takeCombineImage());
        return img ? img->m_nPenNumber : -1;
    };
    QCOMPARE(combinedPenOf(), 2);
    // A pen naming a material wins.
    QVariantMap pen4 = m_doc->getPenParam(4);
    pen4.insert("material", 1);
    // The map above is a copy, so the change counts only once it is written back.
    m_doc->setPenParam(4, pen4);
    QCOMPARE(combinedPenOf(), 4);
}

void TestDocImages::release()
{
    CObjVector* rect = addRect(*m_doc, 5, 5);
    setFillMode(rect, 1);
    m_doc->combineOutlinePathToImg(254);
    QVERIFY(m_doc->m_pCombineImage);
    m_doc->releaseCombineImage();
    QVERIFY(!m_doc->m_pCombineImage);
    // Releasing again with nothing held must do no harm.
    m_doc->releaseCombineImage();
    QVERIFY(!m_doc->m_pCombineImage);
}

void TestDocImages::allObjects()
{
    QImage image;
    QRectF rect;
    // With no objects the call reports false and leaves the image null.
    QVERIFY(!builderFor(*m_doc).combineAllObjToImg(image, rect));
    QVERIFY(image.isNull());

    CObjVector* v = addRect(*m_doc, 20, 10, -15, 0);
    addImage(*m_doc, 15, 0);
    m_doc->getSelectBuffer()->Clear();
    setFillMode(v, 1);
    QVERIFY(builderFor(*m_doc).combineAllObjToImg(image, rect));

    // 254 dpi: a pixel is 65.535 units; 8 pixels of margin on every side.
    QCOMPARE(image.width(), int(std::ceil(float(rect.width() / 65.535))));
    QCOMPARE(image.height(), int(std::ceil(float(rect.height() / 65.535))));
    // The field has 655.35 units a millimetre. The margins add 16 pixels, about 1.6 mm, and the
    // rectangle alone is 20 mm wide, so a width above 50 mm shows that the picture is included.
    QVERIFY(rect.width() > 50 * 655.35 && rect.width() < 52 * 655.35);
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int black = 0;
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            const uchar p = grey.constScanLine(y)[x];
            // Pure black or white, with no grey from smoothing or from the picture.
            QVERIFY(p == 0 || p == 255);
            black += p == 0;
        }
    }
    QVERIFY(black > 100);
    // The margin stays white.
    for (int x = 0; x < grey.width(); ++x)
        QCOMPARE(int(grey.constScanLine(2)[x]), 255);
}

QTEST_MAIN(TestDocImages)
#include "tst_docimages.moc"
