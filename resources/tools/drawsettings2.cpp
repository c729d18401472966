// Draws what the machine settings pages ship besides their code: the Z move
// buttons' icons of the custom deep-marking dialog (into images/images/) and
// the focus depth test drawing (appfolder/other/FocusDepthTest.dxf). Build and
// run by hand; the files are committed:
//   g++ -std=c++17 -fPIC drawsettings2.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/drawsettings2
//   QT_QPA_PLATFORM=offscreen /tmp/drawsettings2 ..
// (the argument is the resources folder).
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <functional>

namespace {

const QColor kInk(0x3A, 0x46, 0x5A);
QString g_root;

void icon(const QString& name, const std::function<void(QPainter&)>& draw)
{
    const int size = 52;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    QPen pen(kInk, 1.3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    draw(p);
    p.end();
    const QString dir = g_root + "/images/images";
    QDir().mkpath(dir);
    if (!image.save(dir + "/" + name))
        qFatal("cannot write %s", qPrintable(name));
}

// A lens over a bar with an arrow: the focus moving up or down.
void focusArrow(QPainter& p, bool up)
{
    p.drawLine(QPointF(2, 14), QPointF(14, 14));
    QPainterPath lens;
    lens.moveTo(4, 9);
    lens.quadTo(8, 6.5, 12, 9);
    lens.quadTo(8, 11.5, 4, 9);
    p.drawPath(lens);
    const double tip = up ? 1.5 : 6.0;
    const double tail = up ? 6.0 : 1.5;
    p.drawLine(QPointF(8, tail), QPointF(8, tip));
    const double back = up ? tip + 2.5 : tip - 2.5;
    p.drawLine(QPointF(8, tip), QPointF(5.5, back));
    p.drawLine(QPointF(8, tip), QPointF(10.5, back));
}

// Seven-segment strokes of one digit in a 3 x 6 mm cell, lower left at o.
QList<QLineF> digit(int d, QPointF o)
{
    const double w = 3, h = 6, m = 3;
    const QPointF a(0, h), b(w, h), c(0, m), e(w, m), f(0, 0), g(w, 0);
    // Segments: top, upper right, lower right, bottom, lower left, upper left, middle.
    const QLineF seg[7] = {{a, b}, {b, e}, {e, g}, {f, g}, {c, f}, {a, c}, {c, e}};
    static const char* const on[10] = {"111111 ", "011    ", "11 11 1", "1111  1", " 11  11",
                                       "1 11 11", "1 11111", "111    ", "1111111", "1111 11"};
    QList<QLineF> out;
    for (int s = 0; s < 7; ++s) {
        if (on[d][s] == '1')
            out.append(seg[s].translated(o));
    }
    return out;
}

// The focus depth test: eleven vertical lines 10 mm apart, each 50 mm long,
// numbered 0 to 10 underneath. Marked across a plate tilted under the lens,
// every line lies at another height; the sharpest lines give the focus and
// their span the depth of focus. Millimetres, DXF's Y up.
void focusDepthDrawing()
{
    QList<QLineF> lines;
    for (int k = 0; k <= 10; ++k) {
        const double x = 10.0 * k;
        lines.append(QLineF(x, 10, x, 60));
        const QString label = QString::number(k);
        const double width = label.size() * 4.0 - 1.0;
        for (int i = 0; i < label.size(); ++i)
            lines += digit(label.at(i).digitValue(), QPointF(x - width / 2 + 4.0 * i, 0));
    }
    const QString dir = g_root + "/appfolder/other";
    QDir().mkpath(dir);
    QFile file(dir + "/FocusDepthTest.dxf");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    QTextStream out(&file);
    out << "0\nSECTION\n2\nENTITIES\n";
    for (const QLineF& l : lines) {
        out << "0\nLINE\n8\n0\n10\n" << l.x1() << "\n20\n" << l.y1() << "\n11\n" << l.x2() << "\n21\n" << l.y2()
            << "\n";
    }
    out << "0\nENDSEC\n0\nEOF\n";
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    g_root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("..");
    icon("foucs_up.png", [](QPainter& p) { focusArrow(p, true); });
    icon("foucs_down.png", [](QPainter& p) { focusArrow(p, false); });
    // reset.png is the marking page's (drawmarkicons).
    focusDepthDrawing();
    return 0;
}
