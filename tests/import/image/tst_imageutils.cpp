/*
 * Checks how pictures become the grey base the program works on, and the picture helpers around
 * that: thresholding, the alpha probe, cropping, thinning by resolution, resizing and colour
 * filters. CBinarization is tested directly, QImageAPI both with pictures in memory and with
 * files. The tests write those files themselves into one temporary directory that lives as long as
 * the test object. Expected values follow from small pictures by arithmetic, so a failing row
 * points to a rounding, limit or border rule.
 */
#include <QtTest>

#include "common/import_images.h"
#include "common/testpaths.h"
#include "import/image/cbinarization.h"
#include "import/image/qimageapi.h"

#include <opencv2/core.hpp>

using namespace ImportImages;

class TestImageUtils : public QObject
{
    Q_OBJECT
private slots:
    void greyFormula_data();
    void greyFormula();
    void threshold_data();
    void threshold();
    void otsu_data();
    void otsu();
    void histogramSkipsRowPadding();
    void greyBaseFromFile_data();
    void greyBaseFromFile();
    void greyBaseShrinksLargePictures();
    void greyBaseCrop_data();
    void greyBaseCrop();
    void greyBaseFromImage_data();
    void greyBaseFromImage();
    void pngAlphaProbe_data();
    void pngAlphaProbe();
    void cropToContent_data();
    void cropToContent();
    void thinning_data();
    void thinning();
    void nearestResize();
    void lightContrast_data();
    void lightContrast();
    void inverseTwiceIsIdentity();
    void pointFilters_data();
    void pointFilters();
    void neighbourhoodFilters_data();
    void neighbourhoodFilters();

private:
    // Shared by all tests and rows, and removed with the test object. Files from earlier rows are
    // still there, so a test must use distinct names or cope with an existing file.
    QTemporaryDir m_dir;
    QString pathOf(const QString& name) const { return m_dir.filePath(name); }
};

// The values fit (11 x red + 16 x green + 5 x blue) / 32 with the fraction cut, which is Qt's
// qGray(). The mixed colour gives (110 + 320 + 150) / 32 = 18.1, so 18, and pure green 127.5, so
// 127.
void TestImageUtils::greyFormula_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("grey");
    QTest::newRow("red") << QColor(255, 0, 0) << 87;
    QTest::newRow("green") << QColor(0, 255, 0) << 127;
    QTest::newRow("blue") << QColor(0, 0, 255) << 39;
    QTest::newRow("mixed") << QColor(10, 20, 30) << 18;
    QTest::newRow("white") << QColor(255, 255, 255) << 255;
}

void TestImageUtils::greyFormula()
{
    QFETCH(QColor, colour);
    QFETCH(int, grey);
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(colour);
    const QImage g = CBinarization::grayScaleImg(image);
    QCOMPARE(g.format(), QImage::Format_Grayscale8);
    QCOMPARE(countValue(g, grey), 6);
}

// A threshold of -1 asks for the Otsu level. The other columns give the probed grey and what it
// must become.
void TestImageUtils::threshold_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("at threshold is white") << 128 << 128 << 255;
    QTest::newRow("below is black") << 128 << 127 << 0;
    // The level found for this picture is 40, the dark value itself, so a pixel equal to it must
    // turn black. A threshold given by the caller works the other way: a pixel equal to it turns
    // white.
    QTest::newRow("Otsu level is dark") << -1 << 40 << 0;
    QTest::newRow("above Otsu level") << -1 << 200 << 255;
}

void TestImageUtils::threshold()
{
    QFETCH(int, threshold);
    QFETCH(int, in);
    QFETCH(int, out);
    // Half the image 40 and half 200, with the probed value in one corner.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 40));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, qRgb(200, 200, 200));
    // The probe sits in the dark half, in the last pixel. One changed pixel of 64 does not move
    // the Otsu level.
    image.setPixel(7, 7, qRgb(in, in, in));
    const QImage before = image;
    const QImage bw = CBinarization::process(image, threshold);
    QCOMPARE(bw.format(), QImage::Format_Grayscale8);
    QCOMPARE(int(bw.constScanLine(7)[7]), out);
    // Nothing between black and white may remain, so the two counts cover all 64 pixels.
    QCOMPARE(countValue(bw, 0) + countValue(bw, 255), 64);
    QCOMPARE(image, before);
}

// The level is the highest value that still counts as dark. Any level from 40 to 199 splits 40 and
// 200 equally well, and the lowest of them is expected, whatever the share of dark pixels.
void TestImageUtils::otsu_data()
{
    QTest::addColumn<int>("darkCount");
    QTest::addColumn<int>("darkValue");
    QTest::addColumn<int>("lightValue");
    QTest::addColumn<int>("level");
    QTest::newRow("40 and 200, few dark") << 10 << 40 << 200 << 40;
    QTest::newRow("40 and 200, many dark") << 90 << 40 << 200 << 40;
    // One value cannot be split into two classes, so the level stays 0.
    QTest::newRow("single value") << 100 << 77 << 77 << 0;
}

void TestImageUtils::otsu()
{
    QFETCH(int, darkCount);
    QFETCH(int, darkValue);
    QFETCH(int, lightValue);
    QFETCH(int, level);
    QImage grey = uniformGrey(10, 10, lightValue);
    // Fills row by row: i = 25 is row 2, column 5. With 100 dark pixels no light one is left.
    for (int i = 0; i < darkCount; ++i)
        grey.scanLine(i / 10)[i % 10] = static_cast<uchar>(darkValue);
    QCOMPARE(CBinarization::Otsu(grey), level);
}

void TestImageUtils::histogramSkipsRowPadding()
{
    QImage grey = uniformGrey(3, 2, 10);
    // The writes below rely on this: three pixels and one padding byte per row. With another row
    // length they would miss the padding.
    QCOMPARE(grey.bytesPerLine(), 4);
    grey.scanLine(0)[3] = 99;
    grey.scanLine(1)[3] = 99;
    const std::vector<int> h = CBinarization::Histogram(grey);
    // Only the 3 x 2 real pixels count. A histogram over the raw buffer would also find the two
    // bytes of 99, which would shift the Otsu level.
    QCOMPARE(h[10], 6);
    QCOMPARE(h[99], 0);
}

void TestImageUtils::greyBaseFromFile_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("transparent");
    QTest::newRow("png with transparent background") << "png" << true;
    QTest::newRow("opaque png") << "png" << false;
    QTest::newRow("bmp") << "bmp" << false;
}

void TestImageUtils::greyBaseFromFile()
{
    QFETCH(QString, suffix);
    QFETCH(bool, transparent);
    // Transparent black around an opaque dark grey square.
    QImage image(20, 10, QImage::Format_ARGB32);
    // The transparent pixels are black underneath, so reading the colour without the alpha would
    // turn the background black instead of white.
    image.fill(transparent ? qRgba(0, 0, 0, 0) : qRgba(255, 255, 255, 255));
    for (int y = 2; y < 8; ++y)
        for (int x = 5; x < 15; ++x)
            image.setPixel(x, y, qRgb(50, 50, 50));
    // The flag becomes 1 or 0 in the name, which gives each row a file of its own: base_1.png,
    // base_0.png and base_0.bmp.
    const QString path = pathOf(QStringLiteral("base_%1.%2").arg(transparent).arg(suffix));
    QVERIFY(image.save(path));
    const QImage grey = QImageAPI::gray(path, false);
    QCOMPARE(grey.format(), QImage::Format_Grayscale8);
    QCOMPARE(grey.size(), QSize(20, 10));
    // The background must be white in each row, whether it was transparent or opaque white. (10,
    // 5) lies inside the square and keeps its 50.
    QCOMPARE(int(grey.constScanLine(0)[0]), 255);
    QCOMPARE(int(grey.constScanLine(5)[10]), 50);
    QVERIFY(QImageAPI::gray(pathOf("missing.png"), false).isNull());
}

// A picture read from a file is scaled down with its proportions kept: 12000 x 3000 becomes 6000 x
// 1500, half on both sides. The overload for a picture in memory does not scale this grey one.
void TestImageUtils::greyBaseShrinksLargePictures()
{
    QImage big(12000, 3000, QImage::Format_Grayscale8);
    big.fill(Qt::black);
    const QString path = pathOf("big.png");
    QVERIFY(big.save(path, nullptr, 0)); // fast, a uniform picture compresses anyway
    QCOMPARE(QImageAPI::gray(path, false).size(), QSize(6000, 1500));
    QCOMPARE(QImageAPI::gray(big, false).size(), QSize(12000, 3000)); // grey passes unchanged
}

// The crop keeps 5 pixels around the dark content: a square from (30, 20), 10 wide, gives a
// rectangle from (25, 15), 20 wide.
void TestImageUtils::greyBaseCrop_data()
{
    QTest::addColumn<QList<QRect>>("squares");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("one square") << QList<QRect>{QRect(30, 20, 10, 10)} << QRect(25, 15, 20, 20);
    // Columns 2 to 5 and rows 1 to 4 are dark. With the margin they would start at -3 and -4 and
    // are cut at 0, so columns 0 to 10 and rows 0 to 9 remain.
    QTest::newRow("near the corner, clipped") << QList<QRect>{QRect(2, 1, 4, 4)}
                                              << QRect(0, 0, 11, 10);
    // Both shapes together span columns 10 to 69 and rows 10 to 59, which with the margin makes 70
    // x 60.
    QTest::newRow("union of separate shapes")
        << QList<QRect>{QRect(10, 10, 5, 5), QRect(60, 50, 10, 10)} << QRect(5, 5, 70, 60);
    // Without dark content there is nothing to crop to, and the result is the full page rather
    // than a null picture.
    QTest::newRow("blank page kept whole") << QList<QRect>{} << QRect(0, 0, 100, 80);
}

void TestImageUtils::greyBaseCrop()
{
    QFETCH(QList<QRect>, squares);
    QFETCH(QRect, expected);
    QImage page(100, 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (const QRect& r : squares)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                page.setPixel(x, y, qRgb(0, 0, 0));
    const QString path = pathOf(QStringLiteral("crop_%1.png").arg(QTest::currentDataTag()));
    QVERIFY(page.save(path));
    const QImage fromFile = QImageAPI::gray(path, true);
    const QImage fromImage = QImageAPI::gray(page, true);
    QCOMPARE(fromFile.size(), expected.size());
    // The file and the picture in memory must give the same pixels, not just the same size.
    QCOMPARE(fromImage, fromFile);
    if (!squares.isEmpty()) {
        // The square's corner moves by the origin of the crop, for example (30, 20) - (25, 15) =
        // (5, 5), and must be black there.
        const QPoint inside = squares.first().topLeft() - expected.topLeft();
        QCOMPARE(int(fromFile.constScanLine(inside.y())[inside.x()]), 0);
    }
}

void TestImageUtils::greyBaseFromImage_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("rgb32") << int(QImage::Format_RGB32);
    QTest::newRow("argb32 premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("rgb888") << int(QImage::Format_RGB888);
    QTest::newRow("rgba8888") << int(QImage::Format_RGBA8888);
    QTest::newRow("indexed8") << int(QImage::Format_Indexed8);
    QTest::newRow("mono") << int(QImage::Format_Mono);
    QTest::newRow("rgba64") << int(QImage::Format_RGBA64);
    QTest::newRow("rgb16") << int(QImage::Format_RGB16);
}

// Any format becomes the same grey picture: black left half, white right half,
// one transparent pixel white.
void TestImageUtils::greyBaseFromImage()
{
    QFETCH(int, format);
    QImage image(8, 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    // Converting to a format without alpha loses the transparency, which is why the last check
    // depends on the converted picture.
    const QImage converted = image.convertToFormat(QImage::Format(format));
    const QImage grey = QImageAPI::gray(converted, false);
    QCOMPARE(grey.format(), QImage::Format_Grayscale8);
    QCOMPARE(grey.size(), QSize(8, 4));
    // Both probes keep clear of the transparent corner and of the border between the halves.
    QCOMPARE(int(grey.constScanLine(2)[1]), 0);
    QCOMPARE(int(grey.constScanLine(2)[6]), 255);
    if (converted.hasAlphaChannel())
        QCOMPARE(int(grey.constScanLine(0)[0]), 255);
}

// Only a PNG that carries an alpha channel gives true. Other formats, a missing file and a header
// that ends too early give false, not an error.
void TestImageUtils::pngAlphaProbe_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("truecolour with alpha") << "rgba.png" << true;
    QTest::newRow("truecolour") << "rgb.png" << false;
    QTest::newRow("grey with alpha") << "greyalpha.png" << true;
    QTest::newRow("jpeg") << "photo.jpg" << false;
    QTest::newRow("missing") << "missing.png" << false;
    QTest::newRow("truncated png") << "short.png" << false;
}

void TestImageUtils::pngAlphaProbe()
{
    QFETCH(QString, name);
    QFETCH(bool, alpha);
    QImage argb(4, 4, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 20, 30, 128));
    QVERIFY(argb.save(pathOf("rgba.png")));
    QVERIFY(argb.convertToFormat(QImage::Format_RGB32).save(pathOf("rgb.png")));
    QVERIFY(argb.convertToFormat(QImage::Format_RGB32).save(pathOf("photo.jpg")));
    // QImage has no grey format with alpha that could be saved, so this picture comes ready-made
    // from the test data.
    QFile grey(QString(BEAMDESK_TEST_DATA) + "/import/greyalpha.png");
    // QFile::copy() does not overwrite, and the copy from the previous row is still in the shared
    // directory.
    QVERIFY(!QFile::exists(pathOf("greyalpha.png")) || QFile::remove(pathOf("greyalpha.png")));
    QVERIFY(grey.copy(pathOf("greyalpha.png")));
    QFile rgba(pathOf("rgba.png"));
    QVERIFY(rgba.open(QIODevice::ReadOnly));
    QFile truncated(pathOf("short.png"));
    QVERIFY(truncated.open(QIODevice::WriteOnly));
    // 12 bytes hold the PNG signature (8) and the length of the first chunk (4). The colour type,
    // at offset 25, is cut off.
    truncated.write(rgba.read(12));
    // Closing writes out the buffered bytes, so that the probe finds them in the file.
    truncated.close();
    QCOMPARE(QImageAPI::pngHasAlpha(pathOf(name)), alpha);
}

// The cut keeps one pixel around the content, limited to the picture. An invalid size stands for a
// null result, and a dark point of (-1, -1) for a page without content.
void TestImageUtils::cropToContent_data()
{
    QTest::addColumn<QPoint>("dark");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("darkInResult");
    QTest::newRow("single pixel") << QPoint(10, 20) << false << QSize(3, 3) << QPoint(1, 1);
    QTest::newRow("top-left corner") << QPoint(0, 0) << false << QSize(2, 2) << QPoint(0, 0);
    // Column 39 and row 29 are the last ones, so the margin exists only on the left and above:
    // columns 38 to 39 and rows 28 to 29.
    QTest::newRow("bottom-right corner stays inside") << QPoint(39, 29) << false << QSize(2, 2)
                                                      << QPoint(1, 1);
    // With trim set, the last column does not count as content, so its only dark pixel leaves
    // nothing to cut out.
    QTest::newRow("trim ignores last column") << QPoint(39, 10) << true << QSize() << QPoint();
    QTest::newRow("no content") << QPoint(-1, -1) << false << QSize() << QPoint();
}

void TestImageUtils::cropToContent()
{
    QFETCH(QPoint, dark);
    QFETCH(bool, trim);
    QFETCH(QSize, size);
    QFETCH(QPoint, darkInResult);
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    if (dark.x() >= 0)
        image.setPixel(dark, qRgb(0, 0, 0));
    const QImage cut = QImageAPI::handImage(image, trim);
    if (!size.isValid()) {
        QVERIFY(cut.isNull());
        return;
    }
    // The size and the place of the dark pixel together fix which part was cut out.
    QCOMPARE(cut.size(), size);
    QCOMPARE(cut.pixel(darkInResult), qRgb(0, 0, 0));
    // Nothing outside the picture: every other pixel is opaque white.
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x)
            if (QPoint(x, y) != darkInResult)
                QCOMPARE(cut.pixel(x, y), qRgb(255, 255, 255));
    QVERIFY(QImageAPI::handImage(QImage(), false).isNull());
}

void TestImageUtils::thinning_data()
{
    QTest::addColumn<int>("devDpi");
    QTest::addColumn<int>("userDpi");
    QTest::addColumn<int>("kept");
    // 100 x 60 picture of black pixels; kept = black pixels left.
    QTest::newRow("half resolution") << 254 << 127 << 50 * 30;
    // Equal resolutions keep each pixel. A user resolution above the device's must not do more
    // than that, as there are no pixels to add.
    QTest::newRow("equal resolutions") << 254 << 254 << 100 * 60;
    QTest::newRow("user above device") << 254 << 600 << 100 * 60;
    // 254 / 10 is a step of about 25, which leaves 4 columns and 3 rows. The 3 dpi asked for would
    // give a step of about 85 and only 2 columns and 1 row.
    QTest::newRow("user below 10 taken as 10") << 254 << 3 << 4 * 3;
    // A device resolution of zero or less keeps no pixel: the result has the same size but is all
    // white.
    QTest::newRow("negative device resolution") << -1 << 127 << 0;
    QTest::newRow("zero device resolution") << 0 << 127 << 0;
}

void TestImageUtils::thinning()
{
    QFETCH(int, devDpi);
    QFETCH(int, userDpi);
    QFETCH(int, kept);
    const QImage black = uniformGrey(100, 60, 0);
    const QImage thin = QImageAPI::SetBlankImgByDpi(black, devDpi, devDpi, userDpi, userDpi);
    QCOMPARE(thin.size(), black.size());
    QCOMPARE(countValue(thin, 0), kept);
    // Removed pixels turn white and nothing else changes, so the counts add up to 100 x 60.
    QCOMPARE(countValue(thin, 255), 6000 - kept);
    // A step of 2 keeps pixels whose column and row are both even: (4, 2) stays, (5, 2) and (4, 3)
    // go. The row with the negative device resolution also has 127 and is left out, as it keeps
    // nothing.
    if (userDpi == 127 && devDpi > 0) {
        QCOMPARE(int(thin.constScanLine(2)[4]), 0);
        QCOMPARE(int(thin.constScanLine(2)[5]), 255);
        QCOMPARE(int(thin.constScanLine(3)[4]), 255);
    }
}

void TestImageUtils::nearestResize()
{
    cv::Mat src(2, 4, CV_8UC3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            src.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x), uchar(y), 9);
    cv::Mat dst;
    QImageAPI::safeCvResize(src, dst, 0.5, 0.5);
    QCOMPARE(dst.cols, 2);
    QCOMPARE(dst.rows, 1);
    // Column 1 at factor 0.5 comes from source column 1 / 0.5 = 2. An averaging resize would mix
    // neighbouring columns.
    QCOMPARE(int(dst.at<cv::Vec3b>(0, 1)[0]), 2);
    QImageAPI::safeCvResize(src, dst, 0.01, 0.01); // never below one pixel
    QCOMPARE(dst.cols, 1);
    QCOMPARE(dst.rows, 1);
    const cv::Mat wide(2, 3, CV_16UC1, cv::Scalar(5));
    QImageAPI::safeCvResize(wide, dst, 2, 2); // unsupported type: a copy
    // The factor of 2 is ignored for this type: the width stays 3 instead of becoming 6.
    QCOMPARE(dst.cols, 3);
    QCOMPARE(dst.type(), CV_16UC1);
}

// out = in x percent / 100 + (level - 150), clamped to 0..255, so a level of 150 is neutral.
void TestImageUtils::lightContrast_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("neutral") << 100 << 150 << 77 << 77;
    // 77 x 0.5 = 38.5 becomes 38: the fraction is cut, not rounded.
    QTest::newRow("half") << 50 << 150 << 77 << 38;
    // 77 - 150 is negative and ends at 0; in the next row 200 x 2 + 50 = 450 ends at 255.
    QTest::newRow("darker clamped") << 100 << 0 << 77 << 0;
    QTest::newRow("brighter clamped") << 200 << 200 << 200 << 255;
}

void TestImageUtils::lightContrast()
{
    QFETCH(int, percent);
    QFETCH(int, level);
    QFETCH(int, in);
    QFETCH(int, out);
    QImage colour(3, 3, QImage::Format_ARGB32);
    colour.fill(qRgba(in, in, 0, 100));
    const QImage result = QImageAPI::lightContrastImage(colour, percent, level);
    // Blue starts at 0, so only the level acts on it: 50 at level 200. The expected pixel is
    // opaque although the input had alpha 100.
    QCOMPARE(result.pixel(1, 1), qRgb(out, out, qBound(0, int(-150 + level), 255)));
    const QImage grey = QImageAPI::lightContrastImage(uniformGrey(3, 3, in), percent, level);
    QCOMPARE(countValue(grey, out), 9);
}

void TestImageUtils::inverseTwiceIsIdentity()
{
    QImage colour(5, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            colour.setPixel(x, y, qRgb(x * 50, y * 60, 7));
    const QImage once = QImageAPI::InverseColorImage(colour);
    // The input here is (50, 60, 7), and each channel becomes 255 minus its value.
    QCOMPARE(once.pixel(1, 1), qRgb(205, 195, 248));
    QCOMPARE(QImageAPI::InverseColorImage(once), colour);
    QCOMPARE(countValue(QImageAPI::InverseColorImage(uniformGrey(2, 2, 10)), 245), 4);
}

void TestImageUtils::pointFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<uint>("in");
    QTest::addColumn<uint>("out");
    // 20 is added to red and green, where 270 stops at 255, and blue stays. The cool filter adds
    // its 20 to blue alone.
    QTest::newRow("warm") << "warn" << uint(qRgb(250, 10, 10)) << uint(qRgb(255, 30, 10));
    QTest::newRow("cool") << "cool" << uint(qRgb(250, 10, 250)) << uint(qRgb(250, 10, 255));
    // (10 + 20 + 32) / 3 = 20.7, cut to 20.
    QTest::newRow("mean grey") << "mean" << uint(qRgb(10, 20, 32)) << uint(qRgb(20, 20, 20));
    QTest::newRow("weighted grey rounds") << "grey" << uint(qRgb(1, 1, 1)) << uint(qRgb(1, 1, 1));
    // Red and green go past 255 for white and are clamped; blue comes to 238 and needs no clamp.
    QTest::newRow("sepia clamps") << "old" << uint(qRgb(255, 255, 255)) << uint(qRgb(255, 255, 238));
    QTest::newRow("binary at 129") << "binary" << uint(qRgb(129, 129, 129)) << uint(qRgb(255, 255, 255));
    // One channel at 128 is enough to bring the pixel below the limit.
    QTest::newRow("binary below 129") << "binary" << uint(qRgb(128, 129, 129)) << uint(qRgb(0, 0, 0));
    // Grey has equal channels and so no saturation that could grow.
    QTest::newRow("saturation keeps grey") << "saturate" << uint(qRgb(90, 90, 90))
                                           << uint(qRgb(90, 90, 90));
    // S rounds to 0 here: the increase must not divide by it.
    QTest::newRow("near-grey under a large increase") << "saturate" << uint(qRgb(100, 99, 99))
                                                      << uint(qRgb(227, 99, 99));
    QTest::newRow("transparency") << "alpha" << uint(qRgb(1, 2, 3)) << uint(qRgba(1, 2, 3, 77));
}

void TestImageUtils::pointFilters()
{
    QFETCH(QString, filter);
    QFETCH(uint, in);
    QFETCH(uint, out);
    QImage image(3, 3, QImage::Format_ARGB32);
    image.fill(in);
    QImage result;
    if (filter == "warn")
        result = QImageAPI::warnImage(image, 20);
    else if (filter == "cool")
        result = QImageAPI::coolImage(image, 20);
    else if (filter == "mean")
        result = QImageAPI::GrayScaleImage(image);
    else if (filter == "grey")
        result = QImageAPI::GreyScale(image);
    else if (filter == "old")
        result = QImageAPI::oldImage(image);
    else if (filter == "binary")
        result = QImageAPI::Binaryzation(image);
    else if (filter == "saturate")
        result = QImageAPI::StaurationImg(image, 200);
    else if (filter == "alpha")
        result = QImageAPI::transparencyImg(77, image);
    QCOMPARE(uint(result.pixel(1, 1)), out);
    // The filters return a new picture, and the one passed in must keep its pixels.
    QCOMPARE(image.pixel(1, 1), in);
}

// The square covers columns and rows 5 to 10. The probes sit on its corner, its side, its inside
// or just next to it.
void TestImageUtils::neighbourhoodFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("square");   // a black 6 x 6 square on white, else plain white
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<uint>("expected");

    QTest::newRow("sharpen, flat stays") << "laplace" << false << QPoint(5, 5) << uint(qRgb(255, 255, 255));
    // Sharpening drives white next to black above 255 and black next to white below 0. This row
    // and the next expect both to be clamped, not wrapped.
    QTest::newRow("sharpen, white beside the square") << "laplace" << true << QPoint(7, 4) << uint(qRgb(255, 255, 255));
    QTest::newRow("sharpen, square corner inside") << "laplace" << true << QPoint(5, 5) << uint(qRgb(0, 0, 0));
    // Without any gradient the strongest one is 0, so the scaling by the maximum must cope with
    // that and still give white.
    QTest::newRow("sobel without gradient is white") << "sobel" << false << QPoint(5, 5) << uint(qRgb(255, 255, 255));
    QTest::newRow("sobel, strongest edge black") << "sobel" << true << QPoint(5, 5) << uint(qRgb(0, 0, 0));
    // In units of one black-white step, the corner has gradients of 3 across and 3 down, 6 in sum,
    // the strongest in the picture. The side has 4 + 0, so it becomes 255 - 255 x 4 / 6 = 85.
    QTest::newRow("sobel, side by its share") << "sobel" << true << QPoint(5, 7) << uint(qRgb(85, 85, 85));
    // All neighbours of (7, 7) are black too, so there is no gradient, and the inside turns white
    // as the background does.
    QTest::newRow("sobel, inside white") << "sobel" << true << QPoint(7, 7) << uint(qRgb(255, 255, 255));
    QTest::newRow("contour, outline black") << "contour" << true << QPoint(5, 7) << uint(qRgb(0, 0, 0));
    QTest::newRow("contour, inside white") << "contour" << true << QPoint(7, 7) << uint(qRgb(255, 255, 255));
    QTest::newRow("smoother, flat stays") << "beeps" << false << QPoint(3, 9) << uint(qRgb(255, 255, 255));
    QTest::newRow("smoother keeps the edge") << "beeps" << true << QPoint(7, 7) << uint(qRgb(0, 0, 0));
    // Column x moves to 19 - x, so the square comes to lie in columns 9 to 14. The probe was white
    // before, which shows that the picture really was mirrored.
    QTest::newRow("mirror left to right") << "horizontal" << true << QPoint(14, 5) << uint(qRgb(0, 0, 0));
    QTest::newRow("mirror top to bottom") << "vertical" << true << QPoint(5, 14) << uint(qRgb(0, 0, 0));
    QTest::newRow("metal over white") << "metal" << false << QPoint(3, 3) << uint(qRgb(205, 205, 205));
}

void TestImageUtils::neighbourhoodFilters()
{
    QFETCH(QString, filter);
    QFETCH(bool, square);
    QFETCH(QPoint, probe);
    QFETCH(uint, expected);
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (square)
        for (int y = 5; y < 11; ++y)
            for (int x = 5; x < 11; ++x)
                image.setPixel(x, y, qRgb(0, 0, 0));
    // A filter name without a branch leaves this null, and the size check after the chain fails
    // the row.
    QImage result;
    if (filter == "laplace")
        result = QImageAPI::LaplaceSharpen(image);
    else if (filter == "sobel")
        result = QImageAPI::SobelEdge(image);
    else if (filter == "contour")
        result = QImageAPI::ContourExtraction(image);
    else if (filter == "beeps")
        result = QImageAPI::QImageD_RunBEEPSHorizontalVertical(image, 0.02, 10);
    else if (filter == "horizontal")
        result = QImageAPI::Horizontal(image);
    else if (filter == "vertical")
        result = QImageAPI::Vertical(image);
    else if (filter == "metal")
        result = QImageAPI::Metal(image);
    QCOMPARE(result.size(), image.size());
    const QRgb got = result.pixel(probe);
    // Only red is compared, which suffices for the colour because the expected values are all
    // grey. A difference of one step passes, but the result must be fully opaque.
    QVERIFY2(qAbs(qRed(got) - qRed(expected)) <= 1 && qAlpha(got) == 255,
             qPrintable(QStringLiteral("%1").arg(got, 8, 16)));
}

QTEST_MAIN(TestImageUtils)
#include "tst_imageutils.moc"
