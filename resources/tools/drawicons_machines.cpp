// Machine model pictures for drawicons.cpp.
#include "drawicons.h"

namespace drawicons {

// ---- machine pictures: 200 px pictures shown at 100 x 100 (2:1).
// Drawn on a 100-unit grid; `kind` picks the model's build.
void machine(QPainter& p, const QString& kind)
{
    const bool grey = kind == "dev_logo";
    const QColor body = grey ? QColor(0xC4, 0xCB, 0xD4) : QColor(0x4A, 0x55, 0x68);
    const QColor face = grey ? QColor(0xE3, 0xE7, 0xEC) : QColor(0x6B, 0x78, 0x8E);
    const QColor beam = grey ? QColor(0xC4, 0xCB, 0xD4) : (kind == "px4pro" ? QColor(0x3D, 0x7B, 0xFF) : kRed);
    const bool pro = kind == "K5minipro" || kind == "devV2Pro" || kind == "px4pro";
    QPen edge(grey ? QColor(0xA8, 0xB1, 0xBD) : QColor(0x2B, 0x34, 0x45), 1.6);
    edge.setJoinStyle(Qt::RoundJoin);

    // Work plate.
    p.setPen(edge);
    p.setBrush(grey ? QColor(0xEE, 0xF1, 0xF4) : QColor(0xC9, 0xD2, 0xDE));
    p.drawRoundedRect(QRectF(8, 82, 84, 10), 2, 2);

    QRectF head;
    QPointF lens;
    if (kind == "devV2" || kind == "devV2Pro" || kind == "K9") {
        // Column machines: a post at the back, an arm, the head.
        p.setBrush(face);
        p.drawRect(QRectF(14, 12, 10, 70));
        p.drawRect(QRectF(24, 22, 22, 8));
        head = kind == "K9" ? QRectF(42, 14, 40, 34) : QRectF(44, 16, 34, 28);
        p.setBrush(body);
        p.drawRoundedRect(head, 4, 4);
        lens = QPointF(head.center().x(), head.bottom());
        if (kind == "K9") {
            p.setBrush(QColor(0x20, 0x26, 0x30));
            p.drawRoundedRect(QRectF(head.right() - 2, head.top() + 6, 10, 12), 2, 2);
            p.setBrush(QColor(0x7F, 0xC8, 0xFF));
            p.drawEllipse(QPointF(head.right() + 3, head.top() + 12), 3, 3);
        }
    } else if (kind == "px4pro") {
        // Portable: a tall body with a carrying handle.
        p.setBrush(Qt::NoBrush);
        QPen handle = edge;
        handle.setWidthF(5);
        handle.setColor(body);
        p.setPen(handle);
        p.drawArc(QRectF(36, 6, 28, 20), 0, 180 * 16);
        p.setPen(edge);
        p.setBrush(body);
        head = QRectF(30, 16, 40, 42);
        p.drawRoundedRect(head, 6, 6);
        lens = QPointF(50, head.bottom());
    } else {
        // Compact desktop units and the unknown machine: a box on four legs.
        head = QRectF(24, 18, 52, 36);
        p.setBrush(face);
        p.drawRect(QRectF(28, 54, 5, 28));
        p.drawRect(QRectF(67, 54, 5, 28));
        p.setBrush(body);
        p.drawRoundedRect(head, 5, 5);
        lens = QPointF(50, head.bottom());
    }
    // Status light and, for the Pro models, a gold band.
    p.setPen(Qt::NoPen);
    p.setBrush(grey ? QColor(0xA8, 0xB1, 0xBD) : kGreen);
    p.drawEllipse(QPointF(head.left() + 7, head.top() + 7), 2.5, 2.5);
    if (pro) {
        p.setBrush(QColor(0xE8, 0xB9, 0x3A));
        p.drawRect(QRectF(head.left() + 1, head.bottom() - 9, head.width() - 2, 3));
    }
    // Lens, beam and the spark on the plate.
    p.setPen(edge);
    p.setBrush(grey ? face : QColor(0x20, 0x26, 0x30));
    p.drawRect(QRectF(lens.x() - 7, lens.y(), 14, 6));
    if (!grey) {
        QPainterPath cone;
        cone.moveTo(lens.x() - 3, lens.y() + 6);
        cone.lineTo(lens.x() + 3, lens.y() + 6);
        cone.lineTo(lens.x() + 0.6, 82);
        cone.lineTo(lens.x() - 0.6, 82);
        cone.closeSubpath();
        p.setPen(Qt::NoPen);
        QColor c = beam;
        c.setAlpha(0xC0);
        p.setBrush(c);
        p.drawPath(cone);
        QRadialGradient spark(QPointF(lens.x(), 82), 7);
        spark.setColorAt(0, Qt::white);
        spark.setColorAt(0.35, beam.lighter(130));
        spark.setColorAt(1, QColor(beam.red(), beam.green(), beam.blue(), 0));
        p.setBrush(spark);
        p.drawEllipse(QPointF(lens.x(), 82), 7, 7);
    }
    if (kind == "defaultdev" || kind == "dev_logo") {
        // A badge: "?" for a model the program has no picture of, a cut link
        // for no machine at all.
        const QPointF c(head.right() - 4, head.top() + 4);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(grey ? kGrey : kAccent);
        p.drawEllipse(c, 11, 11);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setBold(true);
        font.setPixelSize(16);
        p.setFont(font);
        p.setPen(Qt::white);
        if (kind == "defaultdev") {
            p.drawText(QRectF(c.x() - 11, c.y() - 11, 22, 22), Qt::AlignCenter, QStringLiteral("?"));
        } else {
            QPen cut(Qt::white, 2.4);
            cut.setCapStyle(Qt::RoundCap);
            p.setPen(cut);
            p.drawLine(QPointF(c.x() - 5, c.y() + 5), QPointF(c.x() - 1.5, c.y() + 1.5));
            p.drawLine(QPointF(c.x() + 1.5, c.y() - 1.5), QPointF(c.x() + 5, c.y() - 5));
            p.drawLine(QPointF(c.x() - 5, c.y() - 5), QPointF(c.x() + 5, c.y() + 5));
        }
    }
}

void deviceBackground(QPainter& p, double w, double h)
{
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(0xF4, 0xF8, 0xFD));
    g.setColorAt(1, QColor(0xDC, 0xE9, 0xF6));
    p.fillRect(QRectF(0, 0, w, h), g);
    p.setPen(QPen(QColor(0x15, 0x76, 0xC3, 0x18), 2));
    for (double x = -h; x < w; x += 24)
        p.drawLine(QPointF(x, h), QPointF(x + h, 0));
}

// The machine models and the device panel's backdrop.
void machinePictures(const QString& img)
{
    for (const char* kind : {"dev_logo", "K5mini", "K5minipro", "px4pro", "K9", "devV2", "devV2Pro", "defaultdev"})
        save(img, QStringLiteral("%1.png").arg(kind), 200, [kind](QPainter& p, double s) {
            p.scale(s / 100.0, s / 100.0);
            machine(p, QString::fromLatin1(kind));
        });
    // The device panel's backdrop, at twice the panel's widest 360 x 140.
    QImage image(720, 280, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    deviceBackground(p, 720, 280);
    p.end();
    image.save(img + "/dev_bk.png");
    g_written.append(img + "/dev_bk.png");
}

} // namespace drawicons
