// Draws the icons of the text page's alignment and style buttons, and the
// two states of the property pages' on/off switches, into
// resources/images/images/. Build and run by hand; the pictures are committed:
//   g++ -std=c++17 -fPIC drawtextpageicons.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/drawtextpageicons
//   QT_QPA_PLATFORM=offscreen /tmp/drawtextpageicons ../images/images
// Each alignment icon comes twice: plain and "_checked" (white on the
// accent colour), for the button's off and on states.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <functional>

namespace {

const QColor kInk(0x3A, 0x46, 0x5A);
const QColor kAccent(0x2F, 0x80, 0xED);

void save(const QString& path, const std::function<void(QPainter&, double)>& draw, int width = 40, int height = 40)
{
    const int size = height;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, size);
    p.end();
    image.save(path);
}

// Four text lines, the short ones set to the left, centre or right.
void alignLines(QPainter& p, double s, int align, bool checked)
{
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.16, s * 0.16);
    }
    QPen pen(checked ? Qt::white : kInk, s * 0.08);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const double left = s * 0.2;
    const double full = s * 0.6;
    const double lengths[] = {full, full * 0.6, full, full * 0.6};
    for (int i = 0; i < 4; ++i) {
        const double y = s * (0.26 + 0.16 * i);
        const double len = lengths[i];
        double x = left;
        if (align == 1)
            x = left + (full - len) / 2;
        else if (align == 2)
            x = left + full - len;
        p.drawLine(QPointF(x, y), QPointF(x + len, y));
    }
}

// A capital letter: filled, outlined, slanted or heavy.
void letter(QPainter& p, double s, bool filled, bool italic, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(s * 0.78));
    font.setBold(bold || filled || !italic);
    font.setItalic(italic);
    QPainterPath path;
    path.addText(0, 0, font, QStringLiteral("A"));
    const QRectF box = path.boundingRect();
    path.translate(s / 2 - box.center().x(), s / 2 - box.center().y());
    if (filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
    } else if (!italic && !bold) {
        p.setPen(QPen(kInk, s * 0.05));
        p.setBrush(Qt::NoBrush);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
    }
    p.drawPath(path);
}

// A pill with a knob: grey with the knob left when off, accent with the
// knob right when on. h is the height; the pill is 1.8 times as wide.
void switchState(QPainter& p, double h, bool on)
{
    const double w = h * 1.8;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? kAccent : QColor(0xC8, 0xCC, 0xD2));
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), (h - 2) / 2, (h - 2) / 2);
    p.setBrush(Qt::white);
    const double d = h - 6;
    p.drawEllipse(QRectF(on ? w - 3 - d : 3, 3, d, d));
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("../images/images");
    const char* names[] = {"left", "center", "right"};
    for (int a = 0; a < 3; ++a) {
        const QString base = out + "/text_align_" + names[a];
        save(base + ".png", [a](QPainter& p, double s) { alignLines(p, s, a, false); });
        save(base + "_checked.png", [a](QPainter& p, double s) { alignLines(p, s, a, true); });
    }
    save(out + "/style_fill.png", [](QPainter& p, double s) { letter(p, s, true, false, false); });
    save(out + "/style_nofill.png", [](QPainter& p, double s) { letter(p, s, false, false, false); });
    save(out + "/style_italic.png", [](QPainter& p, double s) { letter(p, s, false, true, false); });
    save(out + "/style_bold.png", [](QPainter& p, double s) { letter(p, s, false, false, true); });
    save(out + "/switch_off.png", [](QPainter& p, double s) { switchState(p, s, false); }, 32, 18);
    save(out + "/switch_on.png", [](QPainter& p, double s) { switchState(p, s, true); }, 32, 18);
    return 0;
}
