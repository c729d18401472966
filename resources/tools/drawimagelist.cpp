// Draws the image page's effect-mode pictures and the object list's icons
// into resources/images/. Build and run by hand; the pictures are committed:
//   g++ -std=c++17 -fPIC drawimagelist.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/drawimagelist
//   QT_QPA_PLATFORM=offscreen /tmp/drawimagelist ../images
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>

#include <cmath>
#include <functional>

namespace {

const QColor kInk(0x3A, 0x46, 0x5A);
const QColor kAccent(0x2F, 0x80, 0xED);
const QColor kPale(0xDD, 0xE8, 0xF8);

// The mode pictures are shown at 60 x 79; drawn at twice that.
constexpr int kModeW = 120;
// scenePicture() writes its coordinates out for a 120 x 158 picture, such as the hill corners at
// (120, 158), so a change of size here has to be carried into those paths as well.
constexpr int kModeH = 158;

// Round caps reach half the pen width past each end point, so a line from 3 to 13 with a 1.6 pen
// covers 2.2 to 13.8. Icon coordinates have to leave room for that.
QPen rd(const QColor& c, double w)
{
    QPen pen(c, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// One small landscape (sun, hills, a tree) that every mode turns into its look.
QImage scenePicture()
{
    QImage img(kModeW, kModeH, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kModeH);
    sky.setColorAt(0, QColor(0x9C, 0xC8, 0xF0));
    sky.setColorAt(1, QColor(0xF4, 0xF0, 0xE0));
    // A new QImage holds uninitialised pixels; this fill covers all of them, so the image needs no
    // separate clearing.
    p.fillRect(img.rect(), sky);
    QRadialGradient sun(QPointF(84, 36), 20);
    sun.setColorAt(0, QColor(0xFF, 0xE0, 0x70));
    sun.setColorAt(1, QColor(0xF0, 0xA0, 0x30));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(84, 36), 18, 18);
    QPainterPath far;
    far.moveTo(0, 100);
    far.cubicTo(30, 60, 60, 70, 80, 90);
    far.cubicTo(95, 75, 110, 70, 120, 80);
    far.lineTo(120, 158);
    far.lineTo(0, 158);
    far.closeSubpath();
    p.setBrush(QColor(0x6A, 0x8C, 0x6A));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(0, 125);
    near.cubicTo(40, 105, 80, 110, 120, 120);
    near.lineTo(120, 158);
    near.lineTo(0, 158);
    near.closeSubpath();
    p.setBrush(QColor(0x3E, 0x6A, 0x3A));
    p.drawPath(near);
    p.setBrush(QColor(0x5A, 0x3A, 0x20));
    p.drawRect(QRectF(27, 100, 6, 24));
    p.setBrush(QColor(0x2A, 0x50, 0x28));
    p.drawEllipse(QPointF(30, 92), 14, 16);
    // Painting must finish before the image is handed back, since p is still in scope at the
    // return.
    p.end();
    return img;
}

// qGray weighs the channels as (11 r + 16 g + 5 b) / 32 and ignores alpha. The top sky colour
// (156, 200, 240) gives 6116 / 32, cut to 191.
int grey(QRgb c)
{
    return qGray(c);
}

QImage greyOf(const QImage& src)
{
    QImage out(src.size(), QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const int g = grey(src.pixel(x, y));
            out.setPixel(x, y, qRgb(g, g, g));
        }
    return out;
}

// Error-diffused black and white, the way a laser burns dots.
QImage binaryOf(const QImage& src)
{
    const int w = src.width();
    const int h = src.height();
    // The working copy is in doubles because carried error brings fractions and can push a value
    // below 0 or above 255, which a pixel could not hold.
    std::vector<double> v(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v[size_t(y) * w + x] = grey(src.pixel(x, y));
    QImage out(src.size(), QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Reads the grey plus whatever error earlier pixels have passed on. This relies on
            // scanning left to right and top to bottom, as error only goes to pixels not yet
            // visited.
            const double old = v[size_t(y) * w + x];
            const double now = old < 128 ? 0 : 255;
            // Example: a value of 100 turns black and leaves an error of 100, shared as 43.75 to
            // the right, 18.75 below left, 31.25 below and 6.25 below right. A value of 200 turns
            // white and leaves -55, which darkens its neighbours. Shares that would fall outside
            // the picture are dropped.
            const double err = old - now;
            out.setPixel(x, y, now > 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
            if (x + 1 < w)
                v[size_t(y) * w + x + 1] += err * 7 / 16;
            if (y + 1 < h) {
                if (x > 0)
                    v[size_t(y + 1) * w + x - 1] += err * 3 / 16;
                v[size_t(y + 1) * w + x] += err * 5 / 16;
                if (x + 1 < w)
                    v[size_t(y + 1) * w + x + 1] += err * 1 / 16;
            }
        }
    return out;
}

// Grey level at (x, y), clamped to the picture.
int at(const QImage& img, int x, int y)
{
    // Neighbours outside the picture repeat the nearest border pixel, so the edge filter does not
    // see a false outline around the frame. The picture must have at least one pixel.
    x = qBound(0, x, img.width() - 1);
    y = qBound(0, y, img.height() - 1);
    return grey(img.pixel(x, y));
}

// Sobel gradient strength: 0 on a flat area, and four times the grey step across a straight
// vertical or horizontal edge, so up to 1020 for black against white. The callers' thresholds are
// on this scale, not on 0 to 255.
double edgeAt(const QImage& img, int x, int y)
{
    const double gx = at(img, x + 1, y - 1) + 2 * at(img, x + 1, y) + at(img, x + 1, y + 1) - at(img, x - 1, y - 1)
                      - 2 * at(img, x - 1, y) - at(img, x - 1, y + 1);
    const double gy = at(img, x - 1, y + 1) + 2 * at(img, x, y + 1) + at(img, x + 1, y + 1) - at(img, x - 1, y - 1)
                      - 2 * at(img, x, y - 1) - at(img, x + 1, y - 1);
    return std::sqrt(gx * gx + gy * gy);
}

// Pencil: soft grey strokes along the edges on white.
QImage sketchOf(const QImage& src)
{
    QImage out(src.size(), QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            // Strong edges go dark: a strength of 100 gives 95, and 160 or more gives 0.
            const int g = qBound(0, 255 - int(edgeAt(src, x, y) * 1.6), 255);
            // Averaging with the pixel's own grey keeps some tone, and the added 40 lifts the
            // result, so nothing is darker than 40. Flat areas with a grey of 175 or more come out
            // pure white.
            const int shade = qBound(0, (g + at(src, x, y)) / 2 + 40, 255);
            out.setPixel(x, y, qRgb(shade, shade, shade));
        }
    return out;
}

// Contour: black lines only where the picture changes.
QImage woodcutOf(const QImage& src)
{
    QImage out(src.size(), QImage::Format_ARGB32);
    // Across a straight edge a step of 15 grey levels gives exactly 60 and stays white, while 16
    // gives 64 and turns black. Both pixels beside a sharp step see it, so lines are at least two
    // pixels wide.
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            out.setPixel(x, y, edgeAt(src, x, y) > 60 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return out;
}

// Cartoon: four flat tones with inked edges.
QImage manhuaOf(const QImage& src)
{
    QImage out(src.size(), QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            if (edgeAt(src, x, y) > 80) {
                out.setPixel(x, y, qRgb(0, 0, 0));
                continue;
            }
            // The integer division must come first: it sorts greys into bands 0 to 3, which become
            // 0, 85, 170 and 255. A grey of 191 falls in band 2 and becomes 170.
            const int g = at(src, x, y) / 64 * 85;
            out.setPixel(x, y, qRgb(g, g, g));
        }
    return out;
}

// Cartoon 2: screen-tone dots, larger where darker, with inked edges.
QImage manhua2Of(const QImage& src)
{
    QImage out(src.size(), QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    constexpr int cell = 6;
    for (int y = 0; y < src.height(); y += cell)
        for (int x = 0; x < src.width(); x += cell) {
            // One sample at the middle of the cell stands for the whole cell. The last row starts
            // at 156, so its sample at 159 lies below the picture and is clamped to 157 by at().
            const double dark = 1.0 - at(src, x + cell / 2, y + cell / 2) / 255.0;
            // The radius runs from 0 on white to 3.6 on black. That is more than half a cell, so
            // dots in dark areas merge; a grey of 191 gives about 0.9.
            p.drawEllipse(QPointF(x + cell / 2.0, y + cell / 2.0), dark * cell * 0.6, dark * cell * 0.6);
        }
    // The painter is closed before setPixel writes to the same image. Edges are inked after the
    // dots so that they stay on top.
    p.end();
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            if (edgeAt(src, x, y) > 90)
                out.setPixel(x, y, qRgb(0, 0, 0));
    return out;
}

void saveMode(const QString& dir, const QString& name, const QImage& picture)
{
    // A thin frame so a white picture still reads as a button face.
    QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    QPainter p(&img);
    p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 2));
    p.setBrush(Qt::NoBrush);
    // The 2 px pen is centred on a rectangle inset by 1, which keeps the whole stroke inside the
    // picture.
    p.drawRect(QRectF(1, 1, img.width() - 2, img.height() - 2));
    p.end();
    img.save(dir + "/" + name);
}

// A 16-unit icon drawn at `size` pixels.
void icon(const QString& path, int size, const std::function<void(QPainter&)>& draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // Clears the uninitialised pixels, so whatever the callback leaves unpainted is transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At 80 px one unit is 5 pixels, at 64 px it is 4. The painter serves this one icon, so a
    // callback may change its transform or pen without restoring them.
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    p.end();
    image.save(path);
}

void shapeIcon(QPainter& p)
{
    QPainterPath path;
    path.moveTo(2, 13);
    path.cubicTo(3, 4, 8, 2, 14, 3);
    path.lineTo(11, 13);
    path.closeSubpath();
    p.setPen(rd(kInk, 1.1));
    p.setBrush(kPale);
    p.drawPath(path);
    p.setBrush(Qt::white);
    p.setPen(rd(kAccent, 0.8));
    // These are the corners of the path above, repeated by hand; move them together.
    for (QPointF pt : {QPointF(2, 13), QPointF(14, 3), QPointF(11, 13)})
        p.drawRect(QRectF(pt.x() - 1, pt.y() - 1, 2, 2));
}

void textIcon(QPainter& p)
{
    p.setPen(rd(kInk, 1.6));
    p.drawLine(QPointF(3, 3), QPointF(13, 3));
    p.drawLine(QPointF(8, 3), QPointF(8, 13.5));
    p.setPen(rd(kAccent, 1.2));
    p.drawLine(QPointF(5.5, 13.5), QPointF(10.5, 13.5));
}

void barcodeIcon(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // Each pair is a left edge and a width. The last bar ends at 13.2 + 0.8 = 14, in line with the
    // strip below, which runs from 2 to 14.
    const double bars[][2] = {{2, 1}, {3.8, 0.6}, {5, 1.4}, {7.2, 0.6}, {8.4, 1}, {10, 0.6}, {11.2, 1.4}, {13.2, 0.8}};
    for (const auto& b : bars)
        p.drawRect(QRectF(b[0], 3, b[1], 8.5));
    p.setBrush(kAccent);
    p.drawRect(QRectF(2, 12.5, 12, 1));
}

void imageIcon(QPainter& p)
{
    p.setPen(rd(kInk, 1.1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF0, 0xB0, 0x30));
    p.drawEllipse(QPointF(11, 5.8), 1.4, 1.4);
    QPainterPath hills;
    // The hills stop short of the frame's inner edge, so they do not paint over its outline.
    hills.moveTo(2.2, 12.8);
    hills.lineTo(6, 7);
    hills.lineTo(9, 10.5);
    hills.lineTo(10.5, 9);
    hills.lineTo(13.8, 12.8);
    hills.closeSubpath();
    p.setBrush(kAccent);
    p.drawPath(hills);
}

void checkBox(QPainter& p, QRectF r, bool ticked)
{
    p.setPen(rd(kInk, 1.0));
    p.setBrush(ticked ? kAccent : Qt::white);
    p.drawRoundedRect(r, 0.8, 0.8);
    if (!ticked)
        return;
    p.setPen(rd(Qt::white, 1.0));
    QPainterPath tick;
    // The tick's points are fractions of the box, so it follows any box size.
    tick.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52);
    tick.lineTo(r.left() + r.width() * 0.43, r.top() + r.height() * 0.74);
    tick.lineTo(r.left() + r.width() * 0.8, r.top() + r.height() * 0.28);
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

// Rows with check marks: some ticked for multiple selection, all for select-all.
void listChecks(QPainter& p, bool all)
{
    for (int i = 0; i < 3; ++i) {
        // The rows start at 1.5, 6.3 and 11.1, and the last box ends at 14.7, inside the 16 units.
        const double y = 1.5 + i * 4.8;
        // Without `all`, only the middle row stays unticked.
        checkBox(p, QRectF(1.5, y, 3.6, 3.6), all || i != 1);
        p.setPen(rd(kInk, 1.2));
        p.drawLine(QPointF(7, y + 1.8), QPointF(14.5, y + 1.8));
    }
}

void moveArrow(QPainter& p, bool up)
{
    if (!up) {
        // Mirrors the drawing top to bottom, mapping y to 16 - y, so the tip at 2 lands at 14. The
        // translate has to come first; the other order would put everything above the picture.
        p.translate(0, 16);
        p.scale(1, -1);
    }
    p.setPen(rd(kInk, 1.0));
    p.setBrush(kPale);
    p.drawRect(QRectF(2.5, 11, 11, 3));
    p.setPen(rd(kAccent, 1.6));
    p.drawLine(QPointF(8, 9), QPointF(8, 2));
    p.drawLine(QPointF(4.8, 5.2), QPointF(8, 2));
    p.drawLine(QPointF(11.2, 5.2), QPointF(8, 2));
}

} // namespace

int main(int argc, char** argv)
{
    // Created before argv is read, because Qt removes the options it recognises, such as
    // -platform, from argc and argv.
    QGuiApplication app(argc, argv);
    // The default is relative to the working directory. QImage::save does not create folders, so
    // `images` and `edit` must already exist under this path.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("../images");
    const QString img = out + "/images";
    const QString edit = out + "/edit";

    const QImage scene = scenePicture();
    saveMode(img, "mode_gray.png", greyOf(scene));
    saveMode(img, "mode_bin.png", binaryOf(scene));
    saveMode(img, "mode_sketch.png", sketchOf(scene));
    saveMode(img, "mode_woodcut.png", woodcutOf(scene));
    saveMode(img, "mode_manhua.png", manhuaOf(scene));
    saveMode(img, "mode_manhua2.png", manhua2Of(scene));

    // The list's rows show 40 px icons, the buttons 32 px.
    icon(edit + "/add_shape_c.png", 80, shapeIcon);
    icon(edit + "/add_text_c.png", 80, textIcon);
    icon(edit + "/add_barcode_1D_c.png", 80, barcodeIcon);
    icon(edit + "/add_image_c.png", 80, imageIcon);
    icon(edit + "/mulSelect.png", 64, [](QPainter& p) { listChecks(p, false); });
    icon(edit + "/allSelect.png", 64, [](QPainter& p) { listChecks(p, true); });
    icon(edit + "/move_up.png", 64, [](QPainter& p) { moveArrow(p, true); });
    icon(edit + "/move_down.png", 64, [](QPainter& p) { moveArrow(p, false); });
    return 0;
}
