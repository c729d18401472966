// Draws the marking page's pictures into resources/images/: the eight pen
// colour swatches of the pen combos (edit/markParamColor1..8.png, 128 x 64)
// and the jog buttons' arrows and homing mark (images/move_*.png,
// images/reset.png). Build and run by hand; the pictures are committed:
//   g++ -std=c++17 -fPIC drawmarkicons.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/drawmarkicons
//   QT_QPA_PLATFORM=offscreen /tmp/drawmarkicons ../images
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cmath>

namespace {

const QColor kInk(0x3A, 0x46, 0x5A);

void swatches(const QString& dir)
{
    const QColor colours[8] = {QColor("#FF0000"), QColor("#FF7D7D"), QColor("#E1C108"), QColor("#00FF00"),
                               QColor("#00BEFE"), QColor("#2366FF"), QColor("#A958FF"), QColor("#000000")};
    for (int i = 0; i < 8; ++i) {
        QImage image(128, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(colours[i]);
        image.save(dir + QStringLiteral("/edit/markParamColor%1.png").arg(i + 1));
    }
}

// An arrow pointing up, turned by angle degrees (0 up, 90 right).
void arrow(const QString& path, double angle)
{
    const int s = 64;
    QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(s / 2.0, s / 2.0);
    p.rotate(angle);
    QPainterPath head;
    head.moveTo(0, -26);
    head.lineTo(20, -4);
    head.lineTo(7, -4);
    head.lineTo(7, 24);
    head.lineTo(-7, 24);
    head.lineTo(-7, -4);
    head.lineTo(-20, -4);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(head);
    p.end();
    image.save(path);
}

// Homing: a ring with a dot in its centre and four ticks.
void reset(const QString& path)
{
    const int s = 64;
    QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(32, 32), 18, 18);
    for (int i = 0; i < 4; ++i) {
        const double a = i * M_PI / 2;
        p.drawLine(QPointF(32 + 20 * std::cos(a), 32 + 20 * std::sin(a)),
                   QPointF(32 + 28 * std::cos(a), 32 + 28 * std::sin(a)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(32, 32), 6, 6);
    p.end();
    image.save(path);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("../images");
    swatches(dir);
    arrow(dir + QStringLiteral("/images/move_back.png"), 0);
    arrow(dir + QStringLiteral("/images/move_right.png"), 90);
    arrow(dir + QStringLiteral("/images/move_front.png"), 180);
    arrow(dir + QStringLiteral("/images/move_left.png"), 270);
    reset(dir + QStringLiteral("/images/reset.png"));
    return 0;
}
