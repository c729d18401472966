// Draws the Z-axis dialog's four button pictures (up, down, back to zero,
// focus test) into resources/images/images/. Build and run by hand; the
// pictures are committed:
//   g++ -std=c++17 -fPIC drawzaxis.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/drawzaxis
//   QT_QPA_PLATFORM=offscreen /tmp/drawzaxis ../images/images
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <functional>

namespace {

const QColor kInk(0x3A, 0x46, 0x5A);
const QColor kAccent(0x15, 0x76, 0xC3);
const QColor kPale(0xD6, 0xE6, 0xF5);
const QColor kRed(0xE0, 0x3E, 0x3E);

// 64 px pictures drawn on a 32-unit grid.
void save(const QString& dir, const QString& name, const std::function<void(QPainter&)>& draw)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    draw(p);
    p.end();
    image.save(dir + "/" + name);
}

QPen pen(const QColor& c, double w)
{
    QPen p(c, w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

// The laser head above the work plate; every picture shares it.
void head(QPainter& p, double top)
{
    p.setPen(pen(kInk, 1.4));
    p.setBrush(kPale);
    p.drawRoundedRect(QRectF(9, top, 14, 8), 2, 2);
    p.setBrush(kInk);
    p.drawRect(QRectF(13.5, top + 8, 5, 2.5));
    p.setPen(pen(kInk, 1.6));
    p.drawLine(QPointF(4, 28), QPointF(28, 28));
}

void arrow(QPainter& p, bool up)
{
    const double tip = up ? 2.5 : 25.5;
    const double base = up ? 9.5 : 18.5;
    QPainterPath path;
    path.moveTo(26, tip);
    path.lineTo(22, base);
    path.lineTo(30, base);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawPath(path);
    p.setPen(pen(kAccent, 2.2));
    p.drawLine(QPointF(26, up ? base : 4), QPointF(26, up ? 24 : base));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    save(dir, "foucs_up.png", [](QPainter& p) {
        head(p, 8);
        arrow(p, true);
    });
    save(dir, "foucs_down.png", [](QPainter& p) {
        head(p, 8);
        arrow(p, false);
    });
    save(dir, "reset.png", [](QPainter& p) {
        head(p, 4);
        // The origin mark and a turn back to it.
        p.setPen(pen(kAccent, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(3, 13, 11, 11), 90 * 16, 250 * 16);
        QPainterPath tipPath;
        tipPath.moveTo(8.5, 10.5);
        tipPath.lineTo(12.5, 13);
        tipPath.lineTo(8.5, 15.5);
        tipPath.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawPath(tipPath);
        p.setPen(pen(kInk, 1.2));
        p.drawLine(QPointF(22, 18), QPointF(30, 18));
        p.drawText(QRectF(22, 18, 9, 9), Qt::AlignCenter, QStringLiteral("0"));
    });
    save(dir, "foucs_auto.png", [](QPainter& p) {
        head(p, 3);
        // The beam narrowing to its focus on the plate.
        QPainterPath beam;
        beam.moveTo(14, 13.5);
        beam.lineTo(18, 13.5);
        beam.lineTo(16.3, 27.5);
        beam.lineTo(15.7, 27.5);
        beam.closeSubpath();
        p.setPen(Qt::NoPen);
        QColor c = kRed;
        c.setAlpha(0xC0);
        p.setBrush(c);
        p.drawPath(beam);
        p.setPen(pen(kAccent, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(16, 24), 5.5, 5.5);
        p.drawLine(QPointF(16, 16.5), QPointF(16, 18));
        p.drawLine(QPointF(8.5, 24), QPointF(10, 24));
        p.drawLine(QPointF(22, 24), QPointF(23.5, 24));
    });
    return 0;
}
