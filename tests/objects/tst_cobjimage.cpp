/*
 * Follows a picture from a file on disk to the image shown on the canvas and the image handed over
 * for marking. The usual path is to draw a picture with known pixels, save it to a temporary
 * folder, put an object on the field, load the file and set properties as a map. The tests then
 * read back the display image, the bounding box or the map of marking data. That map carries
 * untyped pointers, which small helpers turn back into images and outlines. The field is set up
 * once before the tests, and expected sizes follow from millimetres and dots per inch.
 */
#include <QtTest>

#include <QPainter>
#include <QTemporaryDir>

#include <new>
#include <thread>

#include "common/objects_kindfield.h"
#include "objects/cobjimage.h"
#include "objects/cobjimageoutline.h"
#include "objects/kindkeys.h"
#include "objects/longstep.h"
#include "objects/objkeys.h"

namespace {

// A test picture: a left-to-right grey ramp with a dark disc, in colour when
// asked, with a transparent right third when asked.
QImage picture(int w, int h, bool colour, bool transparentPart)
{
    // ARGB32 stores one 32-bit value per pixel, which is what lets the loop below write each scan
    // line through a QRgb pointer.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Runs from 40 at the left edge to 240 at the right, so the ramp holds neither pure
            // black nor pure white. The qMax keeps a picture one pixel wide from dividing by zero.
            const int v = 40 + 200 * x / qMax(1, w - 1);
            line[x] = colour ? qRgb(v, 255 - v, 90) : qRgb(v, v, v);
            if (transparentPart && x >= 2 * w / 3)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a pen the disc has a radius of exactly h / 4 around (w / 3, h / 2). In a 200 x 100
    // picture that is radius 25 around (66.7, 50), and tests pick their sample pixels from these
    // numbers.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(QPointF(w / 3.0, h / 2.0), h / 4.0, h / 4.0);
    // Without a transparent part the file is saved without an alpha channel.
    return transparentPart ? img : img.convertToFormat(QImage::Format_RGB32);
}

// The file type follows from the suffix in the name. A failed save comes back as an empty path.
// Rows of one data-driven test reuse the same name and overwrite the file of the row before.
QString savePicture(const QTemporaryDir& dir, const QString& name, const QImage& img)
{
    const QString path = dir.filePath(name);
    return img.save(path) ? path : QString();
}

// A missing key yields an invalid QVariant, whose void pointer is null, so callers check the
// result before using it. The map holds only the address and does not own the image.
const QImage* dataImage(const QVariantMap& data, const char* key)
{
    return static_cast<const QImage*>(data.value(key).value<void*>());
}

// Size in millimetres of the single path in the list: 655.35 units make one millimetre, as 65535
// units span the 100 mm field. With no list, or with any other number of paths, the size is (-1,
// -1), which can't match an expected rectangle.
QSizeF rectOf(const QVariantMap& data)
{
    const auto* list = static_cast<const QList<QPainterPath>*>(data.value(DataKey::DataAll).value<void*>());
    if (!list || list->size() != 1)
        return QSizeF();
    return list->first().boundingRect().size() / 655.35;
}

} // namespace

class TestCObjImage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void firstShownSize();
    void unreadableFile();
    void heightImageFlag_data();
    void heightImageFlag();
    void effectModes_data();
    void effectModes();
    void markingImageSize_data();
    void markingImageSize();
    void transparentAreas();
    void rotatedCornersWhite();
    void mirrorKeepsPlace();
    void reliefUsesStoredSource();
    void outlineImage();
    void longStepsOnAWorker();

private:
    // Lives as long as the test object and deletes its contents with it, so the saved pictures
    // stay available to every test.
    QTemporaryDir m_dir;
};

void TestCObjImage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    initField(100);
}

void TestCObjImage::firstShownSize()
{
    // Three times as wide as high, so the width is the side that sets the first size.
    const QString path = savePicture(m_dir, "wide.png", picture(3000, 1000, false, false));
    CObjImage obj;
    putOnField(&obj);
    QVERIFY(obj.LoadImageFile(path.toUtf8().constData(), 0));
    QVariantMap none;
    obj.setProperty(none, true);
    const QVariantMap map = obj.getProperty();
    QCOMPARE(map.value(ObjKey::ObjectWidth).toFloat(), 40.0f);
    // 40 mm * 1000 / 3000 is 13.333 mm, which is 0.033 away from 13.3 and would fail here. The
    // tolerance of 0.01 therefore pins a height given to one decimal.
    QVERIFY(qAbs(map.value(ObjKey::ObjectHeight).toFloat() - 13.3f) < 0.01f);
    NM_RECT r;
    obj.GetBoundingBox(r);
    // A 40 mm width centred on the origin reaches from -20 to 20. The height is checked only for
    // symmetry, as top and bottom must cancel out.
    QVERIFY(qAbs(r.fLeft + 20) < 0.1 && qAbs(r.fRight - 20) < 0.1);
    QVERIFY(qAbs(r.fTop + r.fBottom) < 0.1);
}

void TestCObjImage::unreadableFile()
{
    CObjImage obj;
    putOnField(&obj);
    QVERIFY(!obj.LoadImageFile(m_dir.filePath("none.png").toUtf8().constData(), 0));
    const QString junk = m_dir.filePath("junk.png");
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closing flushes the bytes, so the load below meets a file that exists and has a picture's
    // suffix but no picture in it.
    f.close();
    QVERIFY(!obj.LoadImageFile(junk.toUtf8().constData(), 0));
}

void TestCObjImage::heightImageFlag_data()
{
    QTest::addColumn<bool>("colour");
    QTest::addColumn<bool>("heightImage");
    QTest::newRow("colour photograph") << true << false;
    // Both pictures are 32-bit images when saved; the grey one merely has equal red, green and
    // blue in each pixel.
    QTest::newRow("grey scan") << false << true;
}

void TestCObjImage::heightImageFlag()
{
    QFETCH(bool, colour);
    QFETCH(bool, heightImage);
    const QString path = savePicture(m_dir, colour ? "colour.png" : "grey.png", picture(120, 80, colour, false));
    CObjImage obj;
    putOnField(&obj);
    QVERIFY(obj.LoadImageFile(path.toUtf8().constData(), 0));
    QCOMPARE(obj.getProperty().value(KindKey::Image3DIsHeightImg).toBool(), heightImage);
}

void TestCObjImage::effectModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("twoLevels"); // only black and white in the display image
    QTest::newRow("grey") << 1 << false;
    QTest::newRow("black and white") << 2 << true;
    QTest::newRow("sketch") << 3 << false;
    QTest::newRow("woodcut") << 4 << true;
    QTest::newRow("comic") << 5 << false;
    QTest::newRow("second comic") << 6 << false;
}

void TestCObjImage::effectModes()
{
    QFETCH(int, mode);
    QFETCH(bool, twoLevels);

    const QString path = savePicture(m_dir, "modes.png", picture(400, 200, true, false));
    CObjImage obj;
    putOnField(&obj);
    QVERIFY(obj.LoadImageFile(path.toUtf8().constData(), 0));
    QVariantMap map{{KindKey::ImageFinalMode, mode}};
    obj.setProperty(map, true);
    // Reduced to one grey channel so that a single number per pixel is enough to count the
    // distinct levels.
    const QImage shown = obj.getShowImage().convertToFormat(QImage::Format_Grayscale8);
    QCOMPARE(shown.size(), QSize(400, 200));
    QSet<int> levels;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            levels.insert(shown.pixelColor(x, y).red());
    if (twoLevels)
        QVERIFY(levels.size() <= 2);
    else
        QVERIFY(levels.size() > 2);

    // A mode outside 1..6 keeps the picture shown.
    QVariantMap unknown{{KindKey::ImageFinalMode, 9}};
    obj.setProperty(unknown, true);
    QCOMPARE(obj.getShowImage().convertToFormat(QImage::Format_Grayscale8), shown);
}

void TestCObjImage::markingImageSize_data()
{
    QTest::addColumn<int>("dpiX");
    QTest::addColumn<int>("dpiY");
    QTest::addColumn<QSize>("pixels");

    QTest::newRow("300 dpi") << 300 << 300 << QSize(590, 236);
    // With 600 dpi used for the height, 20 mm would give 472 rows. The expected 236 rows come from
    // the 300 dpi of the X direction.
    QTest::newRow("height follows DPI X") << 300 << 600 << QSize(590, 236);
    QTest::newRow("254 dpi") << 254 << 100 << QSize(500, 200);
}

void TestCObjImage::markingImageSize()
{
    QFETCH(int, dpiX);
    QFETCH(int, dpiY);
    QFETCH(QSize, pixels);

    const QString path = savePicture(m_dir, "size.png", picture(300, 120, false, false));
    CObjImage obj;
    putOnField(&obj);
    QVERIFY(obj.LoadImageFile(path.toUtf8().constData(), 0));
    // Pixels are millimetres * dpi / 25.4, cut to whole numbers: 50 * 300 / 25.4 = 590.55 gives
    // 590 and 20 * 300 / 25.4 = 236.2 gives 236. At 254 dpi one millimetre is exactly ten pixels.
    QVariantMap map{{ObjKey::ObjectWidth, 50.0f}, {ObjKey::ObjectHeight, 20.0f},
                    {KindKey::ImageUserDpiX, dpiX}, {KindKey::ImageUserDpiY, dpiY}};
    obj.setProperty(map, true);
    const QVariantMap data = obj.getAllData();
    QCOMPARE(data.value(DataKey::DataFillType).toString(), QString("QImage"));
    const QImage* mark = dataImage(data, DataKey::DataFill);
    QVERIFY(mark);
    QCOMPARE(mark->size(), pixels);
    // Millimetres per pixel, taken from the cut pixel count: 50 / 590 is about 0.0847, so the
    // pixels together still span the full 50 mm.
    QCOMPARE(data.value(DataKey::ImageByteScal).toFloat(), float(50.0 / pixels.width()));
    QCOMPARE(data.value(DataKey::ImageFinalMode).toInt(), 1);
    // Dithered: grey levels become dots.
    QSet<int> levels;
    // A quarter of the way down, the row only touches the top of the disc and otherwise runs along
    // the ramp. Without dithering it would hold many grey levels.
    for (int x = 0; x < mark->width(); ++x)
        levels.insert(mark->pixelColor(x, mark->height() / 4).red());
    QVERIFY(levels.size() <= 2);
    // Outline and size previews: one rectangle of the same size.
    QCOMPARE(rectOf(obj.getAllOutLineData()).toSize(), QSize(50, 20));
    QCOMPARE(rectOf(obj.getAllSizeData()).toSize(), QSize(50, 20));
}

void TestCObjImage::transparentAreas()
{
    const QString path = savePicture(m_dir, "alpha.png", picture(300, 150, true, true));
    CObjImage obj;
    putOnField(&obj);
    QVERIFY(obj.LoadImageFile(path.toUtf8().constData(), 0));
    // 30 x 15 mm at 254 dpi gives 300 x 150 pixels, one for each pixel of the file, so positions
    // in the marking image can be read off the test picture.
    QVariantMap map{{ObjKey::ObjectWidth, 30.0f}, {ObjKey::ObjectHeight, 15.0f}, {KindKey::ImageFinalMode, 1},
                    {KindKey::ImageLight, 0}, {KindKey::ImageContrast, 100}, {KindKey::ImageInverse, false},
                    {KindKey::ImageUserDpiX, 254}};
    obj.setProperty(map, true);
    // Transparent on the canvas.
    const QImage shown = obj.getShowImage();
    QCOMPARE(qAlpha(shown.pixel(shown.width() - 2, shown.height() / 2)), 0);

    const QVariantMap data = obj.getAllData();
    const QImage* mark = dataImage(data, DataKey::DataFill);
    const QImage* alpha = dataImage(data, DataKey::DataImgVirtualAlpha);
    QVERIFY(mark && alpha);
    QCOMPARE(alpha->size(), mark->size());
    // The clear third starts at column 200 of 300, so column 297 lies well inside it and column 5
    // well outside.
    const QPoint inClear(mark->width() - 3, mark->height() / 2);
    // The clear pixels were stored as black with zero alpha. They must arrive as white, since
    // dropping the alpha alone would leave them black.
    QCOMPARE(qGray(mark->pixel(inClear)), 255);
    QCOMPARE(qAlpha(alpha->pixel(inClear)), 0);
    QCOMPARE(qAlpha(alpha->pixel(5, mark->height() / 2)), 255);
}

void TestCObjImage::rotatedCornersWhite()
{
    const QString path = savePicture(m_dir, "dark.png", picture(200, 100, false, false));
    CObjImage obj;
    putOnField(&obj);
    QVERIFY(obj.LoadImageFile(path.toUtf8().constData(), 0));
    QVariantMap map{{ObjKey::ObjectWidth, 20.0f}, {ObjKey::ObjectHeight, 10.0f}, {KindKey::ImageFinalMode, 2},
                    {KindKey::ImageInverse, true}, {KindKey::ImageUserDpiX, 254}};
    obj.setProperty(map, true);
    const QPointF c = obj.GetCenterPos();
    obj.Rotate(30, float(c.x()), float(c.y()), true);
    const QVariantMap data = obj.getAllData();
    const QImage* mark = dataImage(data, DataKey::DataFill);
    QVERIFY(mark);
    NM_RECT box;
    obj.GetBoundingBox(box);
    // Turned by 30 degrees, the 20 x 10 mm picture needs a box of 20 * cos 30 + 10 * sin 30 = 22.3
    // mm, which is 223 columns at 254 dpi. The image grows with the box, and its corners lie
    // outside the picture.
    QCOMPARE(mark->width(), int(254 * (box.fRight - box.fLeft) / 25.4));
    for (const QPoint& p : {QPoint(1, 1), QPoint(mark->width() - 2, 1), QPoint(1, mark->height() - 2),
                            QPoint(mark->width() - 2, mark->height() - 2)})
        QCOMPARE(qGray(mark->pixel(p)), 255);
    // The picture itself (inverted, so the disc is white and the paper dark) is in there.
    int dark = 0;
    // The middle row crosses the turned picture for 10 / sin 30 = 20 mm, or 200 of the 223
    // columns. Asking for more than a quarter dark rules out an image that is white throughout.
    for (int x = 0; x < mark->width(); ++x)
        dark += qGray(mark->pixel(x, mark->height() / 2)) == 0;
    QVERIFY(dark > mark->width() / 4);
}

void TestCObjImage::mirrorKeepsPlace()
{
    const QString path = savePicture(m_dir, "mirror.png", picture(200, 100, false, false));
    CObjImage obj;
    putOnField(&obj);
    QVERIFY(obj.LoadImageFile(path.toUtf8().constData(), 0));
    QVariantMap none;
    obj.setProperty(none, true);
    NM_RECT before, after;
    obj.GetBoundingBox(before);
    const QImage shown = obj.getShowImage();
    // Mirrors about x = 0, where the freshly loaded picture is centred, so the box must come back
    // unchanged while the pixels swap sides.
    obj.Scale(-1, 1, 0, 0, true);
    obj.GetBoundingBox(after);
    QCOMPARE(after.fLeft, before.fLeft);
    QCOMPARE(after.fTop, before.fTop);
    QCOMPARE(after.fRight, before.fRight);
    QCOMPARE(obj.getShowImage(), shown.mirrored(true, false));
}

// The relief height image comes from the picture the object holds, so it
// does not change when the file on disk goes away or changes.
void TestCObjImage::reliefUsesStoredSource()
{
    // A folder of its own, because the test deletes the file and the shared folder should not be
    // affected.
    QTemporaryDir dir;
    const QString path = savePicture(dir, "relief.png", picture(200, 100, false, false));
    CObjImage obj;
    putOnField(&obj);
    QVERIFY(obj.LoadImageFile(path.toUtf8().constData(), 0));
    // At a pitch of 0.1 mm, 20 x 10 mm gives 200 x 100 height values, so pixel (66, 50) is the
    // middle of the disc.
    QVariantMap map{{ObjKey::ObjectWidth, 20.0f}, {ObjKey::ObjectHeight, 10.0f}, {ObjKey::Type3D, 4},
                    {ObjKey::DotPitch3D, 0.1}, {KindKey::ImageFilePath, path}};
    obj.setProperty(map, true);

    // Copied by value: the map hands over a bare pointer, and this first result is needed for
    // comparison after the next job.
    const QImage first = *dataImage(obj.getAllData(), DataKey::DataFill);
    QCOMPARE(first.size(), QSize(200, 100));
    QVERIFY(!obj.getAllData().contains(DataKey::ImageByteScal));
    // Anti-mark on: the dark disc becomes high (light).
    QVERIFY(qGray(first.pixel(66, 50)) > 200);

    QVERIFY(QFile::remove(path));
    QCOMPARE(*dataImage(obj.getAllData(), DataKey::DataFill), first);

    QVariantMap plain{{KindKey::Image3DAntiMark, false}};
    obj.setProperty(plain, true);
    // The disc is drawn at grey 20. Inverted that is 235, above the 200 asked for earlier; with
    // the inversion off it stays low, below 60.
    QVERIFY(qGray(dataImage(obj.getAllData(), DataKey::DataFill)->pixel(66, 50)) < 60);
    QCOMPARE(rectOf(obj.getAllOutLineData()).toSize(), QSize(20, 10));
    QCOMPARE(rectOf(obj.getAllSizeData()).toSize(), QSize(20, 10));
}

void TestCObjImage::outlineImage()
{
    CObjImageOutline obj;
    obj.m_imgOutline = QImage(50, 40, QImage::Format_Grayscale8);
    obj.m_imgOutline.fill(255);
    obj.m_fByteScal = float(25.4 / 254);
    QCOMPARE(obj.getType(), int(CObjBase::TYPE_IMAGE));
    const QVariantMap data = obj.getAllData();
    QCOMPARE(data.value(DataKey::ImageByteScal).toFloat(), 0.1f);
    QCOMPARE(data.value(DataKey::ImageFinalMode).toInt(), 2);
    QCOMPARE(data.value(DataKey::DataFillType).toString(), QString("QImage"));
    QVERIFY(!data.contains(DataKey::DataImgVirtualAlpha));
    // The rectangle counts pixels, not millimetres: at 0.1 mm per pixel the image would measure 5
    // x 4 mm.
    QCOMPARE(obj.boundingRect(), QRectF(0, 0, 50, 40));

    QImage canvas(60, 60, QImage::Format_RGB32);
    canvas.fill(Qt::green);
    const QImage before = canvas;
    QPainter p(&canvas);
    // Made visible first, so that an unchanged canvas shows that painting draws nothing, not that
    // the object was hidden.
    obj.setVisible(true);
    obj.paint(&p, nullptr, nullptr);
    p.end();
    QCOMPARE(canvas, before);
}

// An exception leaving the function of a std::thread ends the program. The last check can pass
// only if LongStep::run keeps the exception inside the step and throws it again after the join.
void TestCObjImage::longStepsOnAWorker()
{
    // As the facade runs them: on a thread of their own while this one waits.
    LongStep::setRunner([](const std::function<void()>& step) { std::thread(step).join(); });
    // Takes the runner away on every way out, including the early return of a failed QVERIFY, so
    // later code doesn't inherit it.
    struct Reset
    {
        ~Reset() { LongStep::setRunner(nullptr); }
    } reset;
    const QString path = savePicture(m_dir, "worker.png", picture(120, 80, true, false));
    CObjImage obj;
    putOnField(&obj);
    QVERIFY(obj.LoadImageFile(path.toUtf8().constData(), 0));
    QCOMPARE(obj.getImage().size(), QSize(120, 80));
    // What a step throws (OpenCV's failed allocation, say) is thrown here,
    // where the caller can catch it, instead of ending the program there.
    QVERIFY_EXCEPTION_THROWN(LongStep::run([] { throw std::bad_alloc(); }), std::bad_alloc);
}

QTEST_MAIN(TestCObjImage)
#include "tst_cobjimage.moc"
