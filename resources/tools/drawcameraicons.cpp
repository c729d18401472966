// Draws the camera page's button icons into resources/images/images/:
// refresh.png, camera2.png (open/close) and foucs_auto.png (calibrate).
// Build and run by hand; the pictures are committed:
//   g++ -std=c++17 -fPIC drawcameraicons.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/drawcameraicons
//   QT_QPA_PLATFORM=offscreen /tmp/drawcameraicons ../images/images
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <functional>

namespace {

const QColor kInk(0x3A, 0x46, 0x5A);
const QColor kAccent(0x1E, 0x78, 0xC8);
const QColor kPale(0xDC, 0xE8, 0xF4);

// Each icon is drawn on a 16 x 16 grid and scaled to the file's size.
void save(const QString& dir, const QString& name, int size, const std::function<void(QPainter&)>& draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    p.end();
    image.save(dir + "/" + name);
}

QPen line(const QColor& c = kInk, double w = 1.2)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void refresh(QPainter& p)
{
    p.setPen(line(kAccent, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 270 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    QPainterPath head;
    head.addPolygon(QPolygonF({QPointF(10.2, 0.8), QPointF(14.2, 3.6), QPointF(9.6, 5.4)}));
    head.closeSubpath();
    p.drawPath(head);
}

void cameraBody(QPainter& p)
{
    p.setPen(line());
    p.setBrush(kPale);
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
    p.drawRect(QRectF(5, 2.5, 4, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 9), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(8, 9), 1.5, 1.5);
}

// Calibrate: a lens with the four corner marks of the trace square.
void calibrate(QPainter& p)
{
    p.setPen(line(kInk, 1.2));
    const double a = 1.5, b = 14.5, k = 3.5;
    p.drawPolyline(QPolygonF({QPointF(a, a + k), QPointF(a, a), QPointF(a + k, a)}));
    p.drawPolyline(QPolygonF({QPointF(b - k, a), QPointF(b, a), QPointF(b, a + k)}));
    p.drawPolyline(QPolygonF({QPointF(b, b - k), QPointF(b, b), QPointF(b - k, b)}));
    p.drawPolyline(QPolygonF({QPointF(a + k, b), QPointF(a, b), QPointF(a, b - k)}));
    p.setBrush(kPale);
    p.drawEllipse(QPointF(8, 8), 3.8, 3.8);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(8, 8), 1.8, 1.8);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    save(dir, "refresh.png", 32, refresh);
    save(dir, "camera2.png", 32, cameraBody);
    save(dir, "foucs_auto.png", 32, calibrate);
    return 0;
}
