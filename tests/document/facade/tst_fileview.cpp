/*
 * Drives FileView, a second way to edit a document beside EditObjectView, and checks the geometry,
 * texts, files and view transforms it leaves behind. A test builds a CanvasFixture, lays a
 * FileView over its document, calls the view and reads the result back, largely through the
 * selection buffer, where a newly created object is found at index 1. Where both facades should
 * agree, the same edit also goes through the fixture's edit. Sizes are in millimetres; unless a
 * test sets another field, it is 100 wide and centred on the origin, with edges at -50 and 50.
 * GroupManage and GlobalCfg are singletons and outlive a fixture.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QtMath>
#include <QUrl>

#include "app/services/globalcfg.h"
#include "common/document_canvasfixture.h"
#include "common/testpaths.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/facade/fileview.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"
#include "objects/cobj3d.h"
#include "objects/cobjbarcode.h"
#include "objects/cobjbase.h"
#include "objects/groupmanage.h"
#include "objects/objkeys.h"
#include "objects/selectbuffer.h"

// The light facade: fixed default sizes, bounded moves, no undo maps.
class TestFileView : public QObject
{
    Q_OBJECT

private:
    // Bounds of the selection, not of the document, with y upwards, so the height is fTop -
    // fBottom. To measure one object a test must have only that one selected.
    static NM_RECT box(CanvasFixture& f)
    {
        NM_RECT b;
        f.doc->getSelectBuffer()->GetBoundingBox(b);
        return b;
    }
    static QPointF centre(CanvasFixture& f)
    {
        float x = 0, y = 0;
        f.doc->getSelectBuffer()->GetCenterPos(x, y);
        return QPointF(x, y);
    }
    // Returns the path, or an empty string if the picture could not be saved, which makes the
    // image creation that follows fail. The black bar leaves a white margin of 10 pixels on all
    // four sides.
    static QString writePicture(CanvasFixture& f, const QString& name)
    {
        QImage pic(60, 40, QImage::Format_RGB32);
        pic.fill(Qt::white);
        QPainter p(&pic);
        p.fillRect(10, 10, 40, 20, Qt::black);
        // The painter has to let go of the image before it is saved.
        p.end();
        const QString path = f.app.filePath(name);
        return pic.save(path) ? path : QString();
    }
    // QVERIFY leaves the function it stands in with a plain return, so this has to be void. A
    // failed open is recorded as a failure, but the calling test runs on.
    static void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static bool groupHolds(CObjBase* obj) { return GroupManage::getInstance()->isInGroup(obj); }

private slots:
    // The group list holds pointers to objects and outlives the document that owned them. Clearing
    // it on both sides of each test function, and of each data row, keeps one fixture's objects
    // out of the next.
    void init() { GroupManage::getInstance()->clear(); }
    void cleanup() { GroupManage::getInstance()->clear(); }

    // QtTest pairs a slot with its table by the _data suffix and runs the slots in the order
    // declared here. A renamed table is no longer found.
    void fixedSizes_data();
    void fixedSizes();
    void longTextFitsField();
    void boundedOffset_data();
    void boundedOffset();
    void widthKeepsRatio();
    void countsAndNewJob();
    void resize_data();
    void resize();
    void propertyTwins_data();
    void propertyTwins();
    void barcodeWidthRule_data();
    void barcodeWidthRule();
    void textPropertyFitsField();
    void selectedText();
    void freehandPath();
    void images_data();
    void images();
    void presets();
    void importVectorFile_data();
    void importVectorFile();
    void openFile_data();
    void openFile();
    void deleteTakesGroupsAlong();
    void delFile();
    void penParams();
    void viewToSelection();
};

void TestFileView::fixedSizes_data()
{
    QTest::addColumn<int>("field");
    QTest::newRow("100 mm") << 100;
    QTest::newRow("70 mm") << 70;
}

// The new square measures 30 mm on a field of 100 and on one of 70 alike, so its side is not a
// share of the field. The field has to be set before the square is created.
void TestFileView::fixedSizes()
{
    QFETCH(int, field);
    CanvasFixture f;
    GlobalCfg::getInstance()->Init(field, field, 1000, 1000);
    f.doc->setDevSize(field, field);
    f.doc->updateItemsSize();
    FileView view(f.doc);
    view.createRect();
    const NM_RECT b = box(f);
    QVERIFY2(qAbs((b.fRight - b.fLeft) - 30) < 0.05, qPrintable(QString::number(b.fRight - b.fLeft)));
    QVERIFY(qAbs((b.fTop - b.fBottom) - 30) < 0.05);
    if (field == 100) {
        // The facade's square on a 100 mm field is the same.
        f.doc->getSelectBuffer()->Clear();
        f.edit->createRect();
        const NM_RECT e = box(f);
        QVERIFY(qAbs((e.fRight - e.fLeft) - (b.fRight - b.fLeft)) < 0.01);
    }
}

// The line comes out 90 mm wide, from -45 to 45, so it keeps 5 mm clear of each edge of the field.
// The sum of left and right is 0 only if it is centred.
void TestFileView::longTextFitsField()
{
    CanvasFixture f;
    FileView view(f.doc);
    view.createText("A rather long line of text for a small lens");
    const NM_RECT b = box(f);
    QVERIFY2(qAbs((b.fRight - b.fLeft) - 90) < 0.1, qPrintable(QString::number(b.fRight - b.fLeft)));
    QVERIFY(qAbs(b.fLeft + b.fRight) < 0.1);
}

void TestFileView::boundedOffset_data()
{
    QTest::addColumn<float>("dx");
    QTest::addColumn<bool>("moves");
    // The square is 10 wide and centred, so its left edge starts at -5. Moved by 60 it would stand
    // at 55, past the limit of 45, and the whole move is refused rather than shortened.
    QTest::newRow("left edge past 45") << 60.0f << false;
    // Left ends at -5 + 49.99 = 44.99, just inside the limit, while right reaches 54.99, beyond
    // the field. The left edge alone decides.
    QTest::newRow("right edge leaves, left stays") << 49.99f << true;
    QTest::newRow("not a number") << float(qQNaN()) << false;
}

void TestFileView::boundedOffset()
{
    QFETCH(float, dx);
    QFETCH(bool, moves);
    CanvasFixture f;
    FileView view(f.doc);
    view.createRect();
    f.doc->getSelectBuffer()->SetWH(10, 10, 0);
    const NM_RECT before = box(f);
    view.offset(dx, 0);
    const NM_RECT after = box(f);
    QVERIFY(qAbs(after.fLeft - before.fLeft - (moves ? dx : 0)) < 0.01);
    // A NaN that got into the position would stay in the sums made from it, so the box itself is
    // checked as well as the distance moved.
    QVERIFY(qIsFinite(after.fLeft));
}

// From 10 by 5, a width of 20 with the ratio kept gives a height of 5 * 20 / 10 = 10. The top left
// corner stays where it was, unlike in scale(), which works about the centre.
void TestFileView::widthKeepsRatio()
{
    CanvasFixture f;
    FileView view(f.doc);
    view.createRect();
    f.doc->getSelectBuffer()->SetWH(10, 5, 1);
    const NM_RECT before = box(f);
    view.setObjectsWidth(20, true);
    const NM_RECT after = box(f);
    QVERIFY(qAbs((after.fRight - after.fLeft) - 20) < 0.01);
    QVERIFY(qAbs((after.fTop - after.fBottom) - 10) < 0.01);
    QVERIFY(qAbs(after.fLeft - before.fLeft) < 0.01 && qAbs(after.fTop - before.fTop) < 0.01);
}

void TestFileView::countsAndNewJob()
{
    CanvasFixture f;
    FileView view(f.doc);
    view.createLine();
    view.createRound();
    QCOMPARE(view.getObjCount(), 2);
    // The line and the circle are each made at the origin, so together they are no wider than 30,
    // the size of one.
    QVERIFY(qAbs(view.getAllObjectWidth() - 30) < 0.05);
    QVERIFY(!view.delFont("Arial"));
    // A new job both empties the document and binds it to the path; the checks below need the two
    // together.
    QVERIFY(view.newJobFile(f.app.filePath("job.bwf")));
    QCOMPARE(view.getObjCount(), 0);
    QCOMPARE(view.getCurFile(), f.app.filePath("job.bwf"));
    // Not the inverted box of an empty document.
    QCOMPARE(view.getAllObjectWidth(), 0.0f);
    QCOMPARE(view.getAllObjectHeight(), 0.0f);
}

void TestFileView::resize_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("keepRatio");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::newRow("scale 2") << "scale" << 2.0f << false << 60.0 << 60.0;
    QTest::newRow("scale 0.5") << "scale" << 0.5f << false << 15.0 << 15.0;
    // The start is the 30 by 30 square, so with the ratio kept 20 gives 20 by 20, and without it
    // the height stays 30.
    QTest::newRow("width, ratio kept") << "width" << 20.0f << true << 20.0 << 20.0;
    QTest::newRow("width alone") << "width" << 20.0f << false << 20.0 << 30.0;
    QTest::newRow("height, ratio kept") << "height" << 45.0f << true << 45.0 << 45.0;
    // There is no undo here: sizes that would flatten the square for good,
    // or that mean nothing, are refused.
    QTest::newRow("scale 0") << "scale" << 0.0f << false << 30.0 << 30.0;
    QTest::newRow("scale NaN") << "scale" << float(qQNaN()) << false << 30.0 << 30.0;
    QTest::newRow("scale infinite") << "scale" << float(qInf()) << false << 30.0 << 30.0;
    // A refused size leaves both sides at 30, whether or not the ratio is to be kept.
    QTest::newRow("width 0") << "width" << 0.0f << true << 30.0 << 30.0;
    QTest::newRow("width negative") << "width" << -10.0f << false << 30.0 << 30.0;
    QTest::newRow("height NaN") << "height" << float(qQNaN()) << true << 30.0 << 30.0;
}

void TestFileView::resize()
{
    QFETCH(QString, op);
    QFETCH(float, value);
    QFETCH(bool, keepRatio);
    QFETCH(double, width);
    QFETCH(double, height);
    CanvasFixture f;
    FileView view(f.doc);
    view.createRect();
    // Moves the square off the origin so that the centre of scaling can be told: a factor of 2
    // about the origin would carry the centre from 5, 5 to 10, 10, while about the selection it
    // stays.
    view.offset(5, 5);
    if (op == "scale")
        view.scale(value);
    else if (op == "width")
        view.setObjectsWidth(value, keepRatio);
    else
        view.setObjectsHeight(value, keepRatio);
    QVERIFY2(qAbs(view.getObjectsWidth() - width) < 0.05, qPrintable(QString::number(view.getObjectsWidth())));
    QVERIFY2(qAbs(view.getObjectsHeight() - height) < 0.05, qPrintable(QString::number(view.getObjectsHeight())));
    if (op == "scale") {
        // About the centre of the selection.
        const QPointF c = centre(f);
        QVERIFY(qAbs(c.x() - 5) < 0.05 && qAbs(c.y() - 5) < 0.05);
    }
}

void TestFileView::propertyTwins_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("twin");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // Whether the setter should take effect on this kind of object. If not, the getter has to
    // return an empty map and the object's own value must stay as it was.
    QTest::addColumn<bool>("applies");
    // False where an accepted edit may shift the object's middle, as for the bar code and the
    // image. Rows whose edit is refused expect the centre to stay, since nothing should change.
    QTest::addColumn<bool>("keepsCentre");

    QTest::newRow("text on a text") << "text" << "Text" << "TextLetterSpacing" << QVariant(3.0) << true << true;
    QTest::newRow("text on a bar code") << "barcode" << "Text" << "TextLetterSpacing" << QVariant(3.0) << false
                                        << true;
    QTest::newRow("bar code on a bar code") << "barcode" << "Barcode" << "BarCodeText" << QVariant("CHANGED-42")
                                            << true << false;
    QTest::newRow("bar code on a text") << "text" << "Barcode" << "BarCodeText" << QVariant("CHANGED-42") << false
                                        << true;
    QTest::newRow("image on an image") << "image" << "Image" << "ImageContrast" << QVariant(40) << true << false;
    QTest::newRow("image on a square") << "rect" << "Image" << "ImageContrast" << QVariant(40) << false << true;
    QTest::newRow("fill on a square") << "rect" << "Fill" << "FillSpace" << QVariant(0.5) << true << true;
    QTest::newRow("fill on a text") << "text" << "Fill" << "FillAngle" << QVariant(45.0) << true << true;
    QTest::newRow("fill on an image") << "image" << "Fill" << "FillSpace" << QVariant(0.5) << false << true;
}

// Each getter/setter pair acts on the first selected object of its kind only.
void TestFileView::propertyTwins()
{
    QFETCH(QString, make);
    QFETCH(QString, twin);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(bool, applies);
    QFETCH(bool, keepsCentre);
    CanvasFixture f;
    FileView view(f.doc);
    if (make == "text")
        view.createText("Twin");
    else if (make == "barcode")
        view.createBarcode("TWIN");
    else if (make == "image")
        QVERIFY(view.createImage(writePicture(f, "twin.png")));
    else
        view.createRect();
    // Off the origin, so that a setter which centred the object on the field again would be
    // noticed.
    view.offset(10, -5);
    const QPointF before = centre(f);
    CObjBase* obj = f.doc->getSelectBuffer()->GetObjectPtr(1);
    QVERIFY(obj);
    // Read from the object, not through the view, because the view's getter returns nothing for an
    // object of another kind and so could not show an unwanted change.
    const QVariant old = obj->getProperty().value(key);

    QVariantMap got;
    const QVariantMap change{{key, value}};
    // The slot names are put together from the twin column and keep the spelling "Propery";
    // invokeMethod looks them up at run time and returns false on a mismatch. The byte arrays are
    // named variables because constData() points into them.
    const QByteArray getter = ("get" + twin + "Propery").toLatin1();
    const QByteArray setter = ("set" + twin + "Propery").toLatin1();
    QVERIFY(QMetaObject::invokeMethod(&view, getter.constData(), Q_RETURN_ARG(QVariantMap, got)));
    QCOMPARE(got.isEmpty(), !applies);
    QVERIFY(QMetaObject::invokeMethod(&view, setter.constData(), Q_ARG(QVariantMap, change)));
    QVERIFY(QMetaObject::invokeMethod(&view, getter.constData(), Q_RETURN_ARG(QVariantMap, got)));

    const QVariant now = obj->getProperty().value(key);
    if (applies) {
        // Compared as text because the stored number may have another type than the one in the
        // table: 40 as an int and as a double both read "40".
        QCOMPARE(got.value(key).toString(), value.toString());
        QCOMPARE(now.toString(), value.toString());
    } else {
        QVERIFY(got.isEmpty());
        QCOMPARE(now, old);
    }
    if (keepsCentre) {
        const QPointF after = centre(f);
        QVERIFY2(qAbs(after.x() - before.x()) < 0.05 && qAbs(after.y() - before.y()) < 0.05,
                 qPrintable(QString("%1, %2").arg(after.x()).arg(after.y())));
    }
}

void TestFileView::barcodeWidthRule_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width"); // mm, height 10 (linear) or 20
    QTest::addColumn<QVariantMap>("edit");
    QTest::addColumn<int>("typeAfter");
    QTest::addColumn<double>("widthAfter");

    const QString one = QStringLiteral("OneBarcodeType");
    // An edit without the OneBarcodeType key leaves a linear code's width alone: 30 stays 30. With
    // the key, as in the next row, the width becomes twice the height, 2 * 10 = 20.
    QTest::newRow("linear keeps its width") << 20 << "C-128" << 30.0 << QVariantMap{{"BarCodeText", "C-129"}} << 20
                                            << 30.0;
    QTest::newRow("linear symbology chosen") << 20 << "C128" << 30.0
                                             << QVariantMap{{one, true}, {"BarCodeType", 8}} << 8 << 20.0;
    // A 2D code is made as wide as it is high, 30 by 20 becoming 20 by 20, even when only the text
    // changes.
    QTest::newRow("2D made square") << 58 << "QR" << 30.0 << QVariantMap{{"BarCodeText", "QR2"}} << 58 << 20.0;
    // The type stays 58: a linear symbology is not taken over by a 2D code, and the width of 20
    // already equals the height.
    QTest::newRow("linear symbology on a 2D code") << 58 << "QR" << 20.0
                                                   << QVariantMap{{one, true}, {"BarCodeType", 20}} << 58 << 20.0;
    // Kept as chosen, like any other choice (the code then draws nothing).
    QTest::newRow("refused symbology kept") << 20 << "ABC" << 30.0
                                            << QVariantMap{{one, true}, {"BarCodeType", 34}} << 34 << 20.0;
}

// The light facade's bar-code setter follows the facade's width rule: the
// same edit gives the same code through either.
void TestFileView::barcodeWidthRule()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(QVariantMap, edit);
    QFETCH(int, typeAfter);
    QFETCH(double, widthAfter);
    CanvasFixture f;
    FileView view(f.doc);
    // The height follows the starting type, not the one the edit chooses, and has to come through
    // the edit unchanged.
    const double height = CObjBarCode::oneBarcodeTypes.contains(type) ? 10 : 20;
    // Both codes are created through the main facade so that they start out alike and only the
    // setter under test differs. The size is set afterwards, in place of the one creation gave. A
    // null result is checked by the caller, since QVERIFY cannot be used in a lambda that returns
    // a value.
    const auto make = [&]() {
        f.edit->createBarcode(text, type);
        auto* code = qobject_cast<CObjBarCode*>(f.doc->getSelectBuffer()->GetObjectPtr(1));
        QVariantMap size{{"ObjectWidth", width}, {"ObjectHeight", height}};
        if (code)
            code->setProperty(size, true);
        return code;
    };
    CObjBarCode* byFacade = make();
    QVERIFY(byFacade);
    f.edit->setBarcodePropery(edit);
    // The first code must no longer be selected, or the view's setter could act on it instead of
    // the second.
    f.doc->getSelectBuffer()->Clear();
    CObjBarCode* byView = make();
    QVERIFY(byView);
    view.setBarcodePropery(edit);

    for (CObjBarCode* code : {byFacade, byView}) {
        const QVariantMap now = code->getProperty();
        QCOMPARE(now.value("BarCodeType").toInt(), typeAfter);
        QCOMPARE(now.value("ObjectWidth").toDouble(), widthAfter);
        QCOMPARE(now.value("ObjectHeight").toDouble(), height);
    }
    QVariantMap a = byFacade->getProperty();
    QVariantMap b = byView->getProperty();
    // Each names itself.
    for (const char* own : {ObjKey::ObjectSelfPtr, ObjKey::ObjectName}) {
        a.remove(own);
        b.remove(own);
    }
    QCOMPARE(b, a);
    // Equal properties do not prove equal drawings, so the outlines are compared too.
    QCOMPARE(byView->m_listPath, byFacade->m_listPath);
}

void TestFileView::textPropertyFitsField()
{
    CanvasFixture f;
    FileView view(f.doc);
    view.createText("WWWW");
    view.offset(20, 0);
    // At this height the text would be wider than the field, and it starts 20 mm off centre, so it
    // has to be both narrowed and moved.
    view.setTextPropery({{"TextFontHeight", 60}});
    // Shrunk to the field width and pulled back inside on the right.
    QVERIFY2(view.getObjectsWidth() <= 100.01f, qPrintable(QString::number(view.getObjectsWidth())));
    NM_RECT b = box(f);
    QVERIFY(b.fRight <= 50.01f);
    // The fit changes the size of the object, not its setting: the font height still reads 60 as
    // asked for.
    QCOMPARE(view.getTextPropery().value("TextFontHeight").toInt(), 60);
}

void TestFileView::selectedText()
{
    CanvasFixture f;
    FileView view(f.doc);
    // With nothing selected the text is empty and the type -1. A square also has no text, but it
    // does report its type, so the two cases stay apart.
    QCOMPARE(view.getSelObjText(), QString());
    QCOMPARE(view.getObjType(), -1);
    view.createRect();
    QCOMPARE(view.getSelObjText(), QString());
    QCOMPARE(view.getObjType(), int(CObjBase::TYPE_RECT));
    view.setSelObjText("ignored");

    view.createText("A");
    QCOMPARE(view.getObjType(), int(CObjBase::TYPE_TEXT));
    // A new text has to fit the field just as a changed font height does, so the long row of
    // letters is held to 100 mm.
    view.setSelObjText("WWWWWWWWWWWWWWWWWW");
    QCOMPARE(view.getSelObjText(), QString("WWWWWWWWWWWWWWWWWW"));
    QVERIFY(view.getObjectsWidth() <= 100.01f);

    view.createBarcode("FIRST");
    view.setSelObjText("SECOND");
    QCOMPARE(view.getSelObjText(), QString("SECOND"));
    QCOMPARE(view.getBarcodePropery().value("BarCodeText").toString(), QString("SECOND"));
}

void TestFileView::freehandPath()
{
    CanvasFixture f;
    FileView view(f.doc);
    // The input runs from 0 to 1000 over the 100 mm field, so a unit is 0.1 mm and the point 0, 0
    // lies on the corner at -50.
    view.pathMoveTo(0, 0);
    view.pathLineTo(1000, 1000);
    QVariantMap r = view.getPathBoxRect();
    QCOMPARE(r.value("x").toDouble(), -50.0);
    QCOMPARE(r.value("y").toDouble(), -50.0);
    QCOMPARE(r.value("height").toDouble(), 100.0);

    // Lines are drawn from the last move-to point: a fan of two.
    view.clearPath();
    QCOMPARE(view.getPathBoxRect().value("width").toDouble(), 0.0);
    // The point 500, 500 is the middle of the field. The ends come to (600 - 500) * 0.1 = 10 mm to
    // the right and (500 - 400) * 0.1 = 10 mm up, because the input's y runs downwards and the
    // document's upwards.
    view.pathMoveTo(500, 500);
    view.pathLineTo(600, 500);
    view.pathLineTo(500, 400);
    view.createPath();
    view.createPath(); // the path is not used up
    QCOMPARE(view.getObjCount(), 2);
    CObjBase* fan = f.doc->getSelectBuffer()->GetObjectPtr(1);
    // Each line is a path of its own because it starts again from the move-to point; joined into
    // one stroke they would give a single path.
    QCOMPARE(fan->getPathList().size(), 2);
    const NM_RECT b = box(f);
    QVERIFY(qAbs(b.fLeft) < 0.05 && qAbs(b.fRight - 10) < 0.05 && qAbs(b.fTop - 10) < 0.05);
}

void TestFileView::images_data()
{
    QTest::addColumn<bool>("hand");
    QTest::newRow("image") << false;
    QTest::newRow("hand image") << true;
}

// A file that cannot be read gives no object; a good one its image at the
// creation's resolution.
void TestFileView::images()
{
    QFETCH(bool, hand);
    CanvasFixture f;
    FileView view(f.doc);
    const auto create = [&](const QString& path) {
        if (hand)
            view.createHandImage(path);
        else
            view.createImage(path);
    };
    const QString garbage = f.app.filePath("garbage.png");
    writeBytes(garbage, QByteArray(300, '\x5a'));
    create(f.app.filePath("missing.png"));
    create(garbage);
    QCOMPARE(view.getObjCount(), 0);
    // A failed load must leave nothing selected either, or a later edit would reach an object the
    // document does not hold.
    QCOMPARE(f.doc->getSelectBuffer()->GetCount(), 0);

    create(writePicture(f, "good.png"));
    QCOMPARE(view.getObjCount(), 1);
    const QVariantMap p = view.getImagePropery();
    // 254 dots per inch are 10 per millimetre, as an inch has 25.4 mm; the hand image is created
    // at 400.
    QCOMPARE(p.value("ImageUserDpiX").toInt(), hand ? 400 : 254);
    QVERIFY(view.getObjectsWidth() > 0);
    if (!hand) {
        QVERIFY(!view.createImage(garbage));
        // This entry takes the address as a file URL string, not as a plain path.
        view.createSourceImage(QUrl::fromLocalFile(f.app.filePath("good.png")).toString());
        QCOMPARE(view.getObjCount(), 2);
    }
}

void TestFileView::presets()
{
    CanvasFixture f;
    FileView view(f.doc);
    // The slots of these names make nothing, as the main facade's do.
    view.createPolygon5();
    view.createPolygon6();
    view.createPolygon("no such shape");
    QCOMPARE(view.getObjCount(), 0);
    view.createPolygon("graph10");
    // Five points on a circle of radius 15 with one at the top: it reaches up to 15 and the lowest
    // pair lies at -15 * cos 36° = -12.14, so the height is about 27.14.
    QVERIFY(qAbs(view.getObjectsHeight() - 15 * (1 + qCos(qDegreesToRadians(36.0)))) < 0.1);
    view.createPolygon("heart");
    QCOMPARE(view.getObjCount(), 2);
    const QPointF c = centre(f);
    QVERIFY(view.getObjectsWidth() > 5);
    QVERIFY(qAbs(c.x()) < 0.05 && qAbs(c.y()) < 0.05);
}

void TestFileView::importVectorFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");
    // The document starts with one circle, so 2 means the drawing was added as a single object. A
    // count of 1 means either that the drawing replaced the circle or that the circle survived a
    // failed import.
    QTest::newRow("good, kept") << "frame.plt" << false << true << 2;
    QTest::newRow("good, replacing") << "frame.plt" << true << true << 1;
    QTest::newRow("missing, replacing") << "nothing.plt" << true << false << 1;
    QTest::newRow("garbage, replacing") << "garbage.svg" << true << false << 1;
    QTest::newRow("not a drawing, replacing") << "not_dxf.dxf" << true << false << 1;
}

// A drawing that cannot be read never costs the document it was to replace.
void TestFileView::importVectorFile()
{
    QFETCH(QString, file);
    QFETCH(bool, clearFirst);
    QFETCH(bool, ok);
    QFETCH(int, count);
    CanvasFixture f;
    FileView view(f.doc);
    view.createRound();
    const QString path = QString(BEAMDESK_TEST_DATA) + "/import/" + file;
    QCOMPARE(view.importVectorFile(path, clearFirst), ok);
    QCOMPARE(view.getObjCount(), count);
    // After a failure the circle is still there and there is no drawing to look at.
    if (!ok)
        return;
    CObjBase* drawing = f.doc->getSelectBuffer()->GetObjectPtr(1);
    const QPointF c = centre(f);
    QVERIFY(qAbs(c.x()) < 0.05 && qAbs(c.y()) < 0.05);
    if (clearFirst) {
        // The first object of the emptied document; the next one follows it.
        QCOMPARE(drawing->getObjectName(), QString("V-0"));
        view.createLine();
        QCOMPARE(f.doc->getSelectBuffer()->GetObjectPtr(1)->getObjectName(), QString("V-1"));
    }
}

void TestFileView::openFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("result"); // OpenResult
    QTest::addColumn<int>("count");
    // Opened and Incomplete both replace the document; Kept leaves the user's two squares, hence
    // the count of 2 in those rows.
    const int opened = int(OpenResult::Opened);
    const int kept = int(OpenResult::Kept);
    QTest::newRow("good") << "good" << opened << 3;
    QTest::newRow("without objects") << "empty" << opened << 0;
    QTest::newRow("missing") << "missing" << kept << 2;
    QTest::newRow("garbage") << "garbage" << kept << 2;
    QTest::newRow("truncated") << "truncated" << kept << 2;
    // The file's three objects and a 3D model that cannot be put back.
    QTest::newRow("model lost") << "model" << int(OpenResult::Incomplete) << 3;
}

void TestFileView::openFile()
{
    QFETCH(QString, kind);
    QFETCH(int, result);
    QFETCH(int, count);
    CanvasFixture f;
    FileView view(f.doc);
    const QString path = f.app.filePath("other.bwf");
    if (kind != "missing") {
        if (kind != "empty") {
            view.createText("one");
            view.createRect();
            view.createRound();
        }
        if (kind == "model") {
            const QString model = f.app.filePath("part.stl");
            QFile stl(model);
            QVERIFY(stl.open(QIODevice::WriteOnly));
            stl.write("solid p\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                      "vertex 0 1 0\nendloop\nendfacet\nendsolid p\n");
            // Closing writes out the buffered text, which LoadFile has to find on disk.
            stl.close();
            CObj3D* obj = f.doc->createObj3D();
            QVERIFY(obj->LoadFile(model));
            f.doc->addObjItem(obj);
        }
        QVERIFY(f.doc->save(path, {}));
        // Only the saved file is to carry these objects; the user's document is built anew below.
        view.clear();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray good = file.readAll();
        if (kind == "garbage" || kind == "truncated") {
            QVERIFY(file.resize(0));
            // Garbage has the length of the good file, so its size gives nothing away; the
            // truncated one begins correctly and breaks off halfway.
            file.write(kind == "garbage" ? QByteArray(good.size(), '\xa5') : good.left(good.size() / 2));
        }
        if (kind == "model") {
            // "temp" is a file: no model can be put back under it.
            QFile block(f.app.filePath("temp"));
            QVERIFY(block.open(QIODevice::WriteOnly));
        }
    }

    // The user's document: two grouped squares, bound to their file.
    const QString mine = f.app.filePath("mine.bwf");
    QVERIFY(view.newJobFile(mine));
    view.createRect();
    CObjBase* a = f.doc->getSelectBuffer()->GetObjectPtr(1);
    view.createRect();
    CObjBase* b = f.doc->getSelectBuffer()->GetObjectPtr(1);
    GroupManage::getInstance()->createGroup({a, b});

    // Emptied just before the call, so that a reason found afterwards comes from this opening. It
    // must be set for Kept and Incomplete, and stay empty for Opened.
    GlobalCfg::getInstance()->m_strErrReason.clear();
    QCOMPARE(int(view.openFile(path)), result);
    QCOMPARE(view.getObjCount(), count);
    const bool replaced = result != int(OpenResult::Kept);
    // A document replaced only in part is bound to the new file too; a kept one stays bound to its
    // own.
    QCOMPARE(view.getCurFile(), replaced ? path : mine);
    QCOMPARE(GlobalCfg::getInstance()->m_strErrReason.isEmpty(), result == int(OpenResult::Opened));
    if (replaced) {
        // The replaced squares left no group behind them.
        QVERIFY(GroupManage::getInstance()->getAllGroup().isEmpty());
    } else {
        // The squares may be reached through a and b in this branch only: once the document is
        // replaced, their objects are gone.
        QVERIFY(groupHolds(a) && groupHolds(b));
    }
}

// Deleted objects must not stay behind in a group: selecting a surviving
// object at a reused address would reach the dead ones.
void TestFileView::deleteTakesGroupsAlong()
{
    CanvasFixture f;
    FileView view(f.doc);
    view.createRect();
    CObjBase* a = f.doc->getSelectBuffer()->GetObjectPtr(1);
    view.createRound();
    CObjBase* b = f.doc->getSelectBuffer()->GetObjectPtr(1);
    view.createLine();
    CObjBase* c = f.doc->getSelectBuffer()->GetObjectPtr(1);
    GroupManage::getInstance()->createGroup({a, b});
    f.doc->getSelectBuffer()->Clear();
    f.doc->getSelectBuffer()->Append(a);
    // Taken from the view instead of assumed, since selecting a may bring in b as its group
    // partner. With 2 selected one object is left, with 1 two are; in neither case may a group
    // remain.
    const int selected = view.getSelCount();
    view.delObjects();
    QCOMPARE(view.getObjCount(), 3 - selected);
    QVERIFY(GroupManage::getInstance()->getAllGroup().isEmpty());

    view.createRect();
    // The line was never in the deleted group, so c is still valid and can be grouped again, this
    // time for clear() to remove.
    GroupManage::getInstance()->createGroup({c, f.doc->getSelectBuffer()->GetObjectPtr(1)});
    QVERIFY(groupHolds(c));
    view.clear();
    QCOMPARE(view.getObjCount(), 0);
    QVERIFY(GroupManage::getInstance()->getAllGroup().isEmpty());
}

void TestFileView::delFile()
{
    CanvasFixture f;
    FileView view(f.doc);
    const QString file = f.app.filePath("old.bwf");
    writeBytes(file, "x");
    const QString dir = f.app.filePath("folder");
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(view.delFile(file));
    QVERIFY(!QFile::exists(file));
    // The file is already gone, so a second call reports failure; a folder is refused and left in
    // place.
    QVERIFY(!view.delFile(file));
    QVERIFY(!view.delFile(dir));
    QVERIFY(QFileInfo(dir).isDir());
}

void TestFileView::penParams()
{
    CanvasFixture f;
    FileView view(f.doc);
    const QVariantMap pen{{"markSpeed", 300.0}, {"power", 55.0}};
    // The pens are numbered 0 to 7, so 3 is an ordinary one and 8 the first outside.
    view.setPenParam(3, pen);
    QCOMPARE(view.getPenParam(3), pen);
    // Outside the 8 pens: nothing read or written.
    view.setPenParam(8, pen);
    QVERIFY(view.getPenParam(-1).isEmpty());
    QVERIFY(view.getPenParam(8).isEmpty());
    // The main facade reads the same values, so the pens are shared and not kept by the view.
    QCOMPARE(f.edit->getPenParam(3), pen);
}

void TestFileView::viewToSelection()
{
    CanvasFixture f;
    FileView view(f.doc);
    view.createRect();
    // Each offset moves only the object just created. The square ends up in the upper right and
    // the circle in the lower left, so fitting the wrong one, or both, would show in size and
    // centre.
    view.offset(25, 25);
    view.createRound();
    view.offset(-30, -30);
    MyGraphicsView* v = f.view();
    view.viewToSelObject();
    // The circle, not the square, fills the viewport, centred.
    const QRect shown = v->mapFromScene(f.doc->getScene()->selectedItems().first()->sceneBoundingRect()).boundingRect();
    const QRect port = v->viewport()->rect();
    // The longer side of the object has to match the shorter side of the viewport, within 3 pixels
    // for rounding to whole pixels.
    QVERIFY2(qAbs(std::max(shown.width(), shown.height()) - std::min(port.width(), port.height())) <= 3,
             qPrintable(QString::number(shown.width())));
    QVERIFY(qAbs(shown.center().x() - port.center().x()) <= 3 && qAbs(shown.center().y() - port.center().y()) <= 3);
    view.viewToFile();
    // Back to the identity transform, so the zoom to everything below does not start from the zoom
    // to the circle.
    QCOMPARE(v->transform(), QTransform());
    view.viewToAllObject();
    const QRect all = v->mapFromScene(f.doc->getScene()->itemsBoundingRect()).boundingRect();
    QVERIFY(qAbs(std::max(all.width(), all.height()) - std::min(port.width(), port.height())) <= 3);
}

QTEST_MAIN(TestFileView)
#include "tst_fileview.moc"
