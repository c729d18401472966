/*
 * Checks the grey picture modes of QImageAPI and its conversions between QImage and cv::Mat. Most
 * tests use small uniform pictures, whose results can be worked out by hand from one input value
 * and checked by counting pixels. Others place a hard edge or a known colour and read single
 * pixels. The last test runs each mode over a generated picture and compares a digest of the
 * pixels, which catches changes the small cases miss. The tests share no state, so they can run in
 * any order or alone.
 */
#include <QtTest>

#include "common/import_images.h"
#include "import/image/qimageapi.h"

#include <opencv2/core.hpp>

using namespace ImportImages;

Q_DECLARE_METATYPE(QVector<QVector<int>>)

class TestImageEffects : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test
    // itself: it runs first and fills the table through which the slot of the same name is run,
    // once per row.
    void grayMode_data();
    void grayMode();
    void fullDitherUniform_data();
    void fullDitherUniform();
    void innerDitherWeights();
    void innerDitherNeedsRoom_data();
    void innerDitherNeedsRoom();
    void uniformModes_data();
    void uniformModes();
    void blackByOtsu();
    void edgesDrawnBlack_data();
    void edgesDrawnBlack();
    void nonGreyInput();
    void toMatrix_data();
    void toMatrix();
    void fromMatrix_data();
    void fromMatrix();
    void greyMatrixRefersToImage();
    void modeOutputPinned_data();
    void modeOutputPinned();
};

// The rows follow out = in x contrast / 100 + light, rounded and clamped to 0..255. Inversion
// comes before the rule that lifts values from 246 up to pure white.
void TestImageEffects::grayMode_data()
{
    QTest::addColumn<int>("light");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");

    QTest::newRow("identity") << 0 << 100 << false << 100 << 100;
    QTest::newRow("below 246 kept") << 0 << 100 << false << 245 << 245;
    QTest::newRow("246 raised") << 0 << 100 << false << 246 << 255;
    QTest::newRow("254 raised") << 0 << 100 << false << 254 << 255;
    // 100 x 50 / 100 + 10 = 60. The next row gives 127.5 + 10 = 137.5, which rounds to 138.
    QTest::newRow("contrast 50 light 10, 100") << 10 << 50 << false << 100 << 60;
    QTest::newRow("contrast 50 light 10, 255") << 10 << 50 << false << 255 << 138;
    // 103 x 50 / 100 = 51.5, so cutting the fraction instead of rounding would give 51.
    QTest::newRow("rounded to nearest") << 0 << 50 << false << 103 << 52;
    // 200 x 2 + 100 = 500 and, in the next row, 50 - 100 = -50. Stored in a byte without the
    // clamp, both would wrap to unrelated greys.
    QTest::newRow("clamped high") << 100 << 200 << false << 200 << 255;
    QTest::newRow("clamped low") << -100 << 100 << false << 50 << 0;
    // 5 inverts to 250, which the 246 rule then lifts to 255. In the other order the result would
    // be 250.
    QTest::newRow("invert before 246 rule") << 0 << 100 << true << 5 << 255;
    QTest::newRow("invert") << 0 << 100 << true << 200 << 55;
}

void TestImageEffects::grayMode()
{
    QFETCH(int, light);
    QFETCH(int, contrast);
    QFETCH(bool, invert);
    QFETCH(int, in);
    QFETCH(int, out);
    const QImage src = uniformGrey(6, 4, in);
    const QImage result = QImageAPI::gray(src, light, contrast, invert, false);
    QCOMPARE(result.format(), QImage::Format_Grayscale8);
    QCOMPARE(result.size(), src.size());
    // 24 is all of the 6 x 4 pixels, so a single deviating pixel fails the row.
    QCOMPARE(countValue(result, out), 24);
    QCOMPARE(countValue(src, in), 24); // the caller's image is untouched
}

// The bounds are counts of white among 1600 pixels. Dithering keeps the mean brightness: 128 / 255
// x 1600 is about 803 and 64 / 255 x 1600 about 402, and each range allows roughly 80 either way.
void TestImageEffects::fullDitherUniform_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("whiteMin");
    QTest::addColumn<int>("whiteMax");

    QTest::newRow("black stays") << 0 << 0 << 0;
    QTest::newRow("white stays") << 255 << 1600 << 1600;
    QTest::newRow("mid grey about half") << 128 << 720 << 880;
    QTest::newRow("dark grey mostly black") << 64 << 320 << 480;
}

void TestImageEffects::fullDitherUniform()
{
    QFETCH(int, value);
    QFETCH(int, whiteMin);
    QFETCH(int, whiteMax);
    const QImage result = QImageAPI::gray(uniformGrey(40, 40, value), 0, 100, false, true);
    const int white = countValue(result, 255);
    // Full dithering leaves only black and white, so the two counts must add up to the whole
    // picture. A grey left anywhere makes the sum fall short.
    QCOMPARE(white + countValue(result, 0), 1600);
    QVERIFY2(white >= whiteMin && white <= whiteMax, qPrintable(QString::number(white)));
}

// On 5 x 3 only the pixel (2, 0) is quantised: 96 becomes 0 and its error of
// 96 = 48 x 2 reaches the neighbours with twice the diffusion weights.
void TestImageEffects::innerDitherWeights()
{
    // The weights are 7 5 to the right, 3 5 7 5 3 in the next row and 1 3 5 3 1 in the one after,
    // 48 in total. Doubled, they add 24 + 46 + 26 = 96, so the whole error is handed on. They
    // reach two columns to each side and two rows down, which on this size only (2, 0) has.
    const QVector<QVector<int>> expected = {
        {96, 96, 0, 96 + 14, 96 + 10},
        {96 + 6, 96 + 10, 96 + 14, 96 + 10, 96 + 6},
        {96 + 2, 96 + 6, 96 + 10, 96 + 6, 96 + 2},
    };
    // Uniform, so the cartoon modes find no edge and only dither.
    QCOMPARE(rowsOf(QImageAPI::manhua(uniformGrey(5, 3, 96), false, true)), expected);
    QCOMPARE(rowsOf(QImageAPI::manhua2(uniformGrey(5, 3, 96), false, true)), expected);
}

// Each size lacks the room the weights need: 4 columns give no pixel two neighbours on both sides,
// and 2 rows give none two rows below it. No pixel is quantised, so the value 100 stays
// everywhere.
void TestImageEffects::innerDitherNeedsRoom_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("4 columns") << 4 << 10;
    QTest::newRow("2 rows") << 10 << 2;
}

void TestImageEffects::innerDitherNeedsRoom()
{
    QFETCH(int, w);
    QFETCH(int, h);
    const QImage result = QImageAPI::manhua(uniformGrey(w, h, 100), false, true);
    QCOMPARE(countValue(result, 100), w * h);
}

// The mode numbers are those of the switch in uniformModes(). Each inverted row expects 255 minus
// its plain row: 255 - 254 = 1, 255 - 255 = 0 and 255 - 90 = 165.
void TestImageEffects::uniformModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("in");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<int>("out");

    QTest::newRow("sketch 128") << 3 << 128 << false << 254;
    QTest::newRow("sketch 0") << 3 << 0 << false << 0;
    QTest::newRow("sketch 128 inverted") << 3 << 128 << true << 1;
    // A uniform picture has no edges, and woodcut shows everything but edges as white, so the
    // input 90 does not come through.
    QTest::newRow("woodcut") << 4 << 90 << false << 255;
    QTest::newRow("woodcut inverted") << 4 << 90 << true << 0;
    QTest::newRow("cartoon") << 5 << 90 << false << 90;
    QTest::newRow("cartoon inverted") << 5 << 90 << true << 165;
    QTest::newRow("second cartoon") << 6 << 90 << false << 90;
}

void TestImageEffects::uniformModes()
{
    QFETCH(int, mode);
    QFETCH(int, in);
    QFETCH(bool, invert);
    QFETCH(int, out);
    const QImage src = uniformGrey(20, 16, in);
    QImage result;
    // A mode without a case leaves result null, and the format check below then fails the row.
    switch (mode) {
    case 3: result = QImageAPI::sketch(src, invert, false); break;
    case 4: result = QImageAPI::woodcut(src, 50, 300, invert); break;
    case 5: result = QImageAPI::manhua(src, invert, false); break;
    case 6: result = QImageAPI::manhua2(src, invert, false); break;
    }
    QCOMPARE(result.format(), QImage::Format_Grayscale8);
    QCOMPARE(countValue(result, out), 20 * 16);
}

void TestImageEffects::blackByOtsu()
{
    // Two values only, 70 pixels of 40 and 30 of 200, so the automatic threshold has one sensible
    // split, and the counts show which side became white.
    QImage src = uniformGrey(10, 10, 40);
    for (int y = 0; y < 3; ++y)
        memset(src.scanLine(y), 200, 10);
    const QImage bw = QImageAPI::black(src, false);
    QCOMPARE(countValue(bw, 255), 30);
    QCOMPARE(countValue(bw, 0), 70);
    QCOMPARE(bw.constScanLine(0)[0], uchar(255));
    const QImage inverted = QImageAPI::black(src, true);
    // Inversion swaps the sides: the 70 dark pixels are now the white ones.
    QCOMPARE(countValue(inverted, 255), 70);
}

void TestImageEffects::edgesDrawnBlack_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("woodcut") << 4;
    QTest::newRow("cartoon") << 5;
    QTest::newRow("second cartoon") << 6;
}

// A dark square on light grey: the outline turns black, the middle of the
// square and the far background keep their value.
void TestImageEffects::edgesDrawnBlack()
{
    QFETCH(int, mode);
    QImage src = uniformGrey(40, 40, 200);
    // The square covers columns and rows 10 to 29, so its left outline runs between columns 9 and
    // 10.
    for (int y = 10; y < 30; ++y)
        memset(src.scanLine(y) + 10, 60, 20);
    QImage result = mode == 4 ? QImageAPI::woodcut(src, 0, 0, false)
                    : mode == 5 ? QImageAPI::manhua(src, false, false)
                                : QImageAPI::manhua2(src, false, false);
    // Woodcut flattens all that is not an edge to white, while both cartoon modes keep the
    // original grey there.
    const int background = mode == 4 ? 255 : 200;
    const int inside = mode == 4 ? 255 : 60;
    // (20, 20) lies ten pixels inside the square and (2, 2) eight pixels outside it, far enough
    // from the outline for the edge drawing not to reach them.
    QCOMPARE(int(result.constScanLine(20)[20]), inside);
    QCOMPARE(int(result.constScanLine(2)[2]), background);
    int blackOnOutline = 0;
    // The black line may fall on either side of the step, so column 9 or column 10 will do. Of the
    // 20 rows 15 must show it, which leaves some slack near the corners.
    for (int i = 10; i < 30; ++i)
        blackOnOutline += result.constScanLine(i)[9] == 0 || result.constScanLine(i)[10] == 0;
    QVERIFY2(blackOnOutline >= 15, qPrintable(QString::number(blackOnOutline)));
}

// The modes expect grey; a colour image is made grey first instead of being
// read as bytes of the wrong layout.
void TestImageEffects::nonGreyInput()
{
    QImage colour(8, 8, QImage::Format_RGB32);
    // With equal channels any grey weights that add up to one give 100, so the test does not
    // depend on the formula.
    colour.fill(QColor(100, 100, 100));
    const QImage result = QImageAPI::gray(colour, 0, 100, false, false);
    QCOMPARE(result.size(), QSize(8, 8));
    QCOMPARE(countValue(result, 100), 64);
    // A null picture comes back null, also when dithering is asked for.
    QVERIFY(QImageAPI::sketch(QImage(), false, true).isNull());
}

// firstPixel lists the channels in the matrix's memory order, blue first, so the colour (10, 20,
// 30) reads 30, 20, 10. The picture is uniform, so the values hold for each pixel.
void TestImageEffects::toMatrix_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("matType");
    QTest::addColumn<QVector<int>>("firstPixel");

    QTest::newRow("grey") << int(QImage::Format_Grayscale8) << CV_8UC1 << QVector<int>{19};
    QTest::newRow("rgb32") << int(QImage::Format_RGB32) << CV_8UC4 << QVector<int>{30, 20, 10, 255};
    QTest::newRow("argb32") << int(QImage::Format_ARGB32) << CV_8UC4
                            << QVector<int>{30, 20, 10, 255};
    // QImage keeps RGB888 with red first, so the conversion has to swap red and blue here, unlike
    // for RGB32.
    QTest::newRow("rgb888") << int(QImage::Format_RGB888) << CV_8UC3 << QVector<int>{30, 20, 10};
    QTest::newRow("indexed8") << int(QImage::Format_Indexed8) << CV_8UC4
                              << QVector<int>{30, 20, 10, 255};
    // 8-bit values widen to 16 bits by a factor of 257, which maps 255 exactly to 65535.
    QTest::newRow("rgba64") << int(QImage::Format_RGBA64) << CV_16UC4
                            << QVector<int>{30 * 257, 20 * 257, 10 * 257, 65535};
    // A format without a conversion of its own yields a zeroed single-channel matrix of the same
    // size, not an empty one.
    QTest::newRow("unlisted") << int(QImage::Format_RGB16) << CV_8UC1 << QVector<int>{0};
}

void TestImageEffects::toMatrix()
{
    QFETCH(int, format);
    QFETCH(int, matType);
    QFETCH(QVector<int>, firstPixel);
    QImage rgb(3, 2, QImage::Format_RGB32);
    rgb.fill(QColor(10, 20, 30));
    QImage image;
    // The colour table holds just the colour used, so the conversion to indices loses nothing.
    if (format == QImage::Format_Indexed8)
        image = rgb.convertToFormat(QImage::Format_Indexed8, QVector<QRgb>{qRgb(10, 20, 30)});
    else if (format == QImage::Format_Grayscale8)
        image = uniformGrey(3, 2, 19);
    else
        image = rgb.convertToFormat(QImage::Format(format));
    const cv::Mat mat = QImageAPI::QImage2cvMat(image);
    QCOMPARE(mat.type(), matType);
    QCOMPARE(mat.cols, 3);
    QCOMPARE(mat.rows, 2);
    for (int ch = 0; ch < firstPixel.size(); ++ch) {
        // Pixel (1, 1).
        const int i = mat.channels() + ch;
        // The index counts elements, not bytes, so 16-bit matrices need a ushort pointer. With
        // four channels, i runs from 4 to 7. Reading row 1 also tests the row step.
        const int v = mat.depth() == CV_16U ? mat.ptr<ushort>(1)[i] : mat.ptr<uchar>(1)[i];
        QCOMPARE(v, firstPixel[ch]);
    }
}

void TestImageEffects::fromMatrix_data()
{
    QTest::addColumn<int>("matType");
    QTest::addColumn<int>("format");
    QTest::addColumn<uint>("pixel");

    // A single-channel matrix takes only the first scalar value, hence grey 30.
    QTest::newRow("grey") << CV_8UC1 << int(QImage::Format_Grayscale8) << uint(qRgb(30, 30, 30));
    QTest::newRow("bgr") << CV_8UC3 << int(QImage::Format_RGB888) << uint(qRgb(10, 20, 30));
    QTest::newRow("bgra") << CV_8UC4 << int(QImage::Format_ARGB32) << uint(qRgba(10, 20, 30, 40));
    // An unsupported element type gives a null image, which the test expects by its invalid
    // format.
    QTest::newRow("float") << CV_32FC1 << int(QImage::Format_Invalid) << 0u;
}

void TestImageEffects::fromMatrix()
{
    QFETCH(int, matType);
    QFETCH(int, format);
    QFETCH(uint, pixel);
    // Channels in memory order: blue 30, green 20, red 10, alpha 40.
    cv::Mat mat(2, 3, matType, cv::Scalar(30, 20, 10, 40));
    const QImage image = QImageAPI::cvMat2QImage(mat);
    QCOMPARE(int(image.format()), format);
    if (format == QImage::Format_Invalid) {
        QVERIFY(image.isNull());
        return;
    }
    QCOMPARE(image.size(), QSize(3, 2));
    // The last pixel of the second row: three BGR pixels take 9 bytes in the matrix but 12 in a
    // QImage row, so a copy that ignores either row length fails here.
    QCOMPARE(uint(image.pixel(2, 1)), pixel);
    mat.setTo(cv::Scalar(0, 0, 0, 0)); // a deep copy: the image keeps its pixels
    QCOMPARE(uint(image.pixel(2, 1)), pixel);
}

// A grey picture is not copied: the matrix points into the image's own pixels. It is therefore
// valid only while that image lives and keeps its buffer, and writing to the matrix would change
// the image.
void TestImageEffects::greyMatrixRefersToImage()
{
    const QImage grey = uniformGrey(5, 3, 7);
    const cv::Mat mat = QImageAPI::QImage2cvMat(grey);
    QCOMPARE(static_cast<const void*>(mat.data), static_cast<const void*>(grey.constBits()));
    // Five grey pixels occupy a row of 8 bytes, so the matrix must take over the image's row
    // length instead of assuming its width.
    QCOMPARE(int(mat.step), grey.bytesPerLine());
}

namespace {

// A photo-like picture from arithmetic alone (no painter, no font): a
// gradient, noise, hard-edged discs and bars, so that every mode finds
// edges, mid greys and values near the 246 and 127.5 thresholds. Odd sizes
// leave partial vector tails at each row's end.
QImage syntheticPhoto(int w, int h)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    quint32 seed = 12345;
    for (int y = 0; y < h; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // Unsigned overflow wraps by definition, so the sequence is the same on every
            // platform. It advances once per pixel in row order, before any branch; changing that
            // changes all digests.
            seed = seed * 1664525u + 1013904223u;
            // The noise term runs from -8 to 7. At the bottom right of a 203 x 157 picture the sum
            // can reach 30 + 199 + 24 + 7 = 260, hence the clamp below.
            int v = 30 + (x * 200) / w + (y * 25) / h + int(seed >> 28) - 8;
            const int dx = x - w / 3, dy = y - h / 2;
            if (dx * dx + dy * dy < (h / 4) * (h / 4))
                v = 250 - int(seed >> 29);
            // Bars nine pixels wide, repeated every 61 columns and starting below the top fifth.
            // They come last, so they also cut through the disc.
            if (x % 61 < 9 && y > h / 5)
                v = 12 + int(seed >> 29);
            row[x] = uchar(qBound(0, v, 255));
        }
    }
    return img;
}

// Hashes only the width bytes of each row, because the padding after them is not defined. This
// suits one byte per pixel only. 16 hex digits keep 64 bits of the hash.
QByteArray pixelDigest(const QImage& img)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < img.height(); ++y)
        hash.addData(reinterpret_cast<const char*>(img.constScanLine(y)), img.width());
    return hash.result().toHex().left(16);
}

} // namespace

// The exact output of every mode on one picture. Any change of rounding,
// evaluation order or border handling in the modes shows up here.
void TestImageEffects::modeOutputPinned_data()
{
    // Only modes 1 and 4 receive light and contrast; the other rows carry 0 and 100 as fillers. A
    // digest tells that the output changed, not where, and an intended change to a mode needs new
    // digests here.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<bool>("dither");
    QTest::addColumn<int>("light");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<QByteArray>("digest");

    QTest::newRow("1 grey") << 1 << false << false << 10 << 120 << QByteArray("d0191f7b24edad03");
    QTest::newRow("1 grey inverted") << 1 << true << false << 0 << 100 << QByteArray("0bc6339b8e0051fd");
    QTest::newRow("1 grey dithered") << 1 << false << true << 10 << 120 << QByteArray("72e9c72b450fb5a7");
    QTest::newRow("1 grey dithered dark") << 1 << false << true << -40 << 80 << QByteArray("9ed2cc52db6e6327");
    QTest::newRow("1 grey dithered inverted") << 1 << true << true << 0 << 100 << QByteArray("9b28c05dbfd24e32");
    QTest::newRow("2 black") << 2 << false << false << 0 << 100 << QByteArray("db1c944ff6d92dc5");
    QTest::newRow("2 black inverted") << 2 << true << false << 0 << 100 << QByteArray("6d45424d48044e15");
    QTest::newRow("3 sketch") << 3 << false << false << 0 << 100 << QByteArray("d7b3f24d3cb8e7c2");
    QTest::newRow("3 sketch dithered") << 3 << false << true << 0 << 100 << QByteArray("6b9d27dacb367103");
    QTest::newRow("3 sketch dithered inverted") << 3 << true << true << 0 << 100 << QByteArray("345461378183b419");
    QTest::newRow("4 woodcut") << 4 << false << false << 0 << 100 << QByteArray("ace8c895f2648545");
    QTest::newRow("4 woodcut inverted") << 4 << true << false << 0 << 100 << QByteArray("cc2bfa260f774b62");
    QTest::newRow("5 cartoon") << 5 << false << false << 0 << 100 << QByteArray("4942b6213ee53693");
    QTest::newRow("5 cartoon dithered") << 5 << false << true << 0 << 100 << QByteArray("8b987027e170e580");
    QTest::newRow("5 cartoon dithered inverted") << 5 << true << true << 0 << 100 << QByteArray("59e1493ac3cf2944");
    QTest::newRow("6 cartoon 2") << 6 << false << false << 0 << 100 << QByteArray("ea50facf4c5246fd");
    QTest::newRow("6 cartoon 2 dithered") << 6 << false << true << 0 << 100 << QByteArray("02e870e3655d5e15");
    QTest::newRow("6 cartoon 2 dithered inverted") << 6 << true << true << 0 << 100 << QByteArray("676c9e2dcc619a0e");
}

void TestImageEffects::modeOutputPinned()
{
    QFETCH(int, mode);
    QFETCH(bool, invert);
    QFETCH(bool, dither);
    QFETCH(int, light);
    QFETCH(int, contrast);
    QFETCH(QByteArray, digest);
    const QImage photo = syntheticPhoto(203, 157);
    QImage out;
    switch (mode) {
    case 1: out = QImageAPI::gray(photo, light, contrast, invert, dither); break;
    case 2: out = QImageAPI::black(photo, invert); break;
    case 3: out = QImageAPI::sketch(photo, invert, dither); break;
    case 4: out = QImageAPI::woodcut(photo, light, contrast, invert); break;
    case 5: out = QImageAPI::manhua(photo, invert, dither); break;
    default: out = QImageAPI::manhua2(photo, invert, dither); break;
    }
    // Format and size are checked first, since the digest covers neither and reads each row as one
    // byte per pixel.
    QCOMPARE(out.format(), QImage::Format_Grayscale8);
    QCOMPARE(out.size(), photo.size());
    QCOMPARE(pixelDigest(out), digest);
}

// Defines main() for this class. The .moc include after it is needed because a Q_OBJECT class
// declared in a source file has no header for moc's output.
QTEST_MAIN(TestImageEffects)
#include "tst_imageeffects.moc"
