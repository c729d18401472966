// Draws the settings pages' pictures into resources/images/: the four galvo
// correction pictures of the lens page (what each factor corrects: scale,
// pincushion, shear, trapezoid) and the red-light jog arrows. Build and run
// by hand; the pictures are committed:
//   g++ -std=c++17 -fPIC drawsettings.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/drawsettings
//   QT_QPA_PLATFORM=offscreen /tmp/drawsettings ../images
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <functional>

namespace {

const QColor kInk(0x3A, 0x46, 0x5A);
const QColor kAccent(0x1E, 0x88, 0xE5);

void save(const QString& path, int size, const std::function<void(QPainter&, double)>& draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, size);
    p.end();
    image.save(path);
}

// The ideal square, dashed, and the distorted one the factor corrects.
void correction(QPainter& p, double s, const QPainterPath& shape)
{
    QPen dashed(kInk, s / 30.0, Qt::DashLine);
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
    p.setPen(QPen(kAccent, s / 15.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(shape);
}

QPainterPath poly(double s, std::initializer_list<QPointF> unit)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& q : unit) {
        const QPointF pt(q.x() * s, q.y() * s);
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    path.closeSubpath();
    return path;
}

void arrow(QPainter& p, double s, double angle)
{
    p.translate(s / 2, s / 2);
    p.rotate(angle);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(poly(s, {{0.0, -0.38}, {0.34, 0.02}, {0.12, 0.02}, {0.12, 0.36}, {-0.12, 0.36}, {-0.12, 0.02},
                        {-0.34, 0.02}}).translated(-0.0, 0));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir + "/setting");
    QDir().mkpath(dir + "/edit");
    const int s = 30;
    save(dir + "/setting/corr_scale.png", s, [](QPainter& p, double s) {
        correction(p, s, poly(s, {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}));
    });
    save(dir + "/setting/corr_curv.png", s, [](QPainter& p, double s) {
        // Pincushion: sides bowed in.
        QPainterPath path;
        path.moveTo(0.12 * s, 0.12 * s);
        path.quadTo(0.5 * s, 0.32 * s, 0.88 * s, 0.12 * s);
        path.quadTo(0.68 * s, 0.5 * s, 0.88 * s, 0.88 * s);
        path.quadTo(0.5 * s, 0.68 * s, 0.12 * s, 0.88 * s);
        path.quadTo(0.32 * s, 0.5 * s, 0.12 * s, 0.12 * s);
        correction(p, s, path);
    });
    save(dir + "/setting/corr_angle.png", s, [](QPainter& p, double s) {
        correction(p, s, poly(s, {{0.32, 0.2}, {0.92, 0.2}, {0.68, 0.8}, {0.08, 0.8}}));
    });
    save(dir + "/setting/corr_keystone.png", s, [](QPainter& p, double s) {
        correction(p, s, poly(s, {{0.3, 0.2}, {0.7, 0.2}, {0.9, 0.8}, {0.1, 0.8}}));
    });
    const int a = 20;
    save(dir + "/edit/move_up.png", a, [](QPainter& p, double s) { arrow(p, s, 0); });
    save(dir + "/edit/move_right.png", a, [](QPainter& p, double s) { arrow(p, s, 90); });
    save(dir + "/edit/move_down.png", a, [](QPainter& p, double s) { arrow(p, s, 180); });
    save(dir + "/edit/move_left.png", a, [](QPainter& p, double s) { arrow(p, s, 270); });
    return 0;
}
