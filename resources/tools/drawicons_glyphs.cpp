// Main window glyphs on the 16-unit grid for drawicons.cpp.
#include "drawicons.h"

namespace drawicons {

// ---- title strip
void gear(QPainter& p)
{
    // The parts are merged into one path before painting, so the outline runs round the teeth
    // without lines where they meet the wheel.
    QPainterPath body;
    body.addEllipse(QPointF(8, 8), 4.6, 4.6);
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        t.translate(8, 8);
        t.rotate(i * 45);
        QPainterPath tooth;
        // A tooth reaches from 7.0 to 3.5 units from the centre, while the wheel's radius is 4.6.
        // The overlap is what lets the two merge without a gap.
        tooth.addRect(QRectF(-1.3, -7.0, 2.6, 3.5));
        body = body.united(t.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(QPointF(8, 8), 1.9, 1.9);
    // The hole is cut after the teeth are joined, so whatever is drawn below shows through the
    // middle.
    body = body.subtracted(hole);
    p.setPen(rd(kInk, 1.0));
    p.setBrush(Qt::white);
    p.drawPath(body);
}

void folder(QPainter& p, bool open)
{
    const QPainterPath back = closedPath({{1.5, 2.5}, {6.0, 2.5}, {7.5, 4.5},
                                           {14.5, 4.5}, {14.5, 13.5}, {1.5, 13.5}});
    p.setPen(ln());
    p.setBrush(QColor(0xE0, 0xA8, 0x2E));
    p.drawPath(back);
    QPainterPath front;
    // The open front leans: its top edge is moved 2 units right of its bottom edge. The closed one
    // is a plain rectangle starting 2 units below the back's edge, so a strip of the back stays
    // visible.
    if (open) {
        front.moveTo(3.5, 7.5);
        front.lineTo(15.5, 7.5);
        front.lineTo(13.5, 13.5);
        front.lineTo(1.5, 13.5);
    } else {
        front.moveTo(1.5, 6.5);
        front.lineTo(14.5, 6.5);
        front.lineTo(14.5, 13.5);
        front.lineTo(1.5, 13.5);
    }
    front.closeSubpath();
    p.setBrush(kFolder);
    p.drawPath(front);
}

void floppy(QPainter& p)
{
    // The cut corner at the top right runs from (12, 1.5) to (14.5, 4).
    const QPainterPath body = closedPath({{1.5, 1.5}, {12.0, 1.5}, {14.5, 4.0}, {14.5, 14.5}, {1.5, 14.5}});
    p.setPen(ln());
    p.setBrush(kAccent);
    p.drawPath(body);
    box(p, QRectF(4.5, 1.5, 6, 4), kPale);
    solid(p, QRectF(8, 2.5, 1.5, 2), kInk);
    box(p, QRectF(3.5, 8.5, 9, 6), Qt::white);
    // box and solid leave their own pen and brush on the painter, so the pen has to be set again
    // for the label's lines.
    p.setPen(ln(kGrey, 1.0));
    p.drawLine(QPointF(5, 10.5), QPointF(11, 10.5));
    p.drawLine(QPointF(5, 12.5), QPointF(11, 12.5));
}

// A pencil lying from top right to bottom left, tip at (x, y).
void smallPencil(QPainter& p, double x, double y, double len)
{
    // Moves the origin to the tip and turns the x axis to point up and to the right. The pencil
    // can then be laid out along x, and the restore gives the caller its own axes back.
    p.save();
    p.translate(x, y);
    p.rotate(-45);
    const double w = 2.6;
    const QPainterPath tip = closedPath({{0, 0}, {2.4, -w / 2}, {2.4, w / 2}});
    p.setPen(rd(kInk, 0.8));
    p.setBrush(QColor(0xF3, 0xE3, 0xC3));
    p.drawPath(tip);
    p.setBrush(kOrange);
    // The first 2.4 units are the tip and the rest is the body, so len must be greater than 2.4.
    p.drawRect(QRectF(2.4, -w / 2, len - 2.4, w));
    p.restore();
}

void sliders(QPainter& p)
{
    const double ys[3] = {3.5, 8.5, 13.0};
    const double knobs[3] = {5.0, 11.0, 7.5};
    for (int i = 0; i < 3; ++i) {
        // The pen is set afresh and each knob comes after its line, so the filled knob hides the
        // line beneath it.
        p.setPen(ln(kInk, 1.0));
        p.drawLine(QPointF(1.5, ys[i]), QPointF(14.5, ys[i]));
        p.setPen(ln(kInk, 1.0));
        p.setBrush(i == 1 ? kAccent : Qt::white);
        p.drawEllipse(QPointF(knobs[i], ys[i]), 1.9, 1.9);
    }
}

void bag(QPainter& p)
{
    QPainterPath handle;
    handle.moveTo(5.5, 6.5);
    handle.lineTo(5.5, 4.5);
    // Starts at the left, 180 degrees, and goes clockwise over the top to the right side. arcTo
    // also joins the current point to the start of the arc.
    handle.arcTo(QRectF(5.5, 1.5, 5, 5), 180, -180);
    handle.lineTo(10.5, 6.5);
    p.setPen(rd(kInk, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(handle);
    // Painted after the handle, whose feet reach down to 6.5. The body starts at 5.5 and hides
    // them, so the handle seems to come out of the bag.
    const QPainterPath body = closedPath({{2.5, 5.5}, {13.5, 5.5}, {14.5, 14.5}, {1.5, 14.5}});
    p.setPen(ln());
    p.setBrush(kOrange);
    p.drawPath(body);
    p.setPen(rd(Qt::white, 1.0));
    p.drawLine(QPointF(5.5, 8.5), QPointF(5.5, 9.5));
    p.drawLine(QPointF(10.5, 8.5), QPointF(10.5, 9.5));
}

// The window buttons of the title strip: drawn at their 30 x 30 px on the
// strip's grey button face, lines on whole pixels.
void windowButton(QPainter& p, const QString& kind)
{
    // The straight lines need no smoothing and stay crisp without it; the diagonals of the cross
    // would look jagged.
    p.setRenderHint(QPainter::Antialiasing, kind == "close");
    QPen pen(kInk, 2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (kind == "min") {
        p.drawLine(9, 20, 21, 20);
    } else if (kind == "max") {
        p.drawRect(9, 9, 12, 12);
    } else if (kind == "normal") {
        // The full square is the front window. The lines after it are the parts of a second window
        // that show behind it, and the short stubs stop at 11 and start at 19 to stay clear of the
        // front outline.
        p.drawRect(8, 12, 10, 10);
        p.drawLine(12, 8, 22, 8);
        p.drawLine(22, 8, 22, 18);
        p.drawLine(12, 8, 12, 11);
        p.drawLine(19, 18, 22, 18);
    } else {
        // Every kind other than the three above ends up here, not just "close".
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(10, 10), QPointF(20, 20));
        p.drawLine(QPointF(20, 10), QPointF(10, 20));
    }
}

// The program's mark: a marking head sending its beam onto the work plane.
void logo(QPainter& p)
{
    // The gradient's end points are in grid units, so it covers the full height at each output
    // size.
    QLinearGradient g(0, 0, 0, 16);
    g.setColorAt(0, QColor(0x2A, 0x8A, 0xD6));
    g.setColorAt(1, QColor(0x0F, 0x5C, 0x99));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3.5, 3.5);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(4.5, 2.5, 7, 3), 0.8, 0.8);
    // The beam narrows from 2 units at the head to half a unit at y = 11.
    const QPainterPath beam = closedPath({{7, 5.5}, {9, 5.5}, {8.25, 11}, {7.75, 11}});
    // Partly transparent, so the blue gradient tints the beam and it stands apart from the solid
    // white head.
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 0xD0));
    p.drawPath(beam);
    p.setBrush(kOrange);
    // Drawn after the beam to cover its lower end: the dot starts at 9.8 and the beam runs down to
    // 11.
    p.drawEllipse(QPointF(8, 11.5), 1.7, 1.7);
    p.setPen(ln(Qt::white, 1.0));
    p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 13.5));
}

// Pen buttons: 50 px (shown at 25) swatches in the colour the canvas draws
// the pen with, numbered 1 to 8.
void penSwatch(QPainter& p, double s, const QColor& colour, int number)
{
    // The layout is in 50ths of the side, not on the 16-unit grid, so this piece goes through
    // save() and scales itself.
    const double k = s / 50.0;
    p.scale(k, k);
    p.setPen(QPen(colour.darker(140), 2));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(4, 4, 42, 42), 8, 8);
    // qGray weighs red, green and blue 11 : 16 : 5. Yellow comes to 215 and the light red 0xFF7D7D
    // to 169, so both get a dark number. Pure green reaches just 127 and keeps a white one.
    const bool light = qGray(colour.rgb()) > 150;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    font.setPixelSize(26);
    p.setFont(font);
    p.setPen(light ? kInk : Qt::white);
    p.drawText(QRectF(4, 4, 42, 42), Qt::AlignCenter, QString::number(number));
}

// ---- tool bars and menus
void picture(QPainter& p)
{
    box(p, QRectF(1.5, 2.5, 13, 11), Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    p.drawEllipse(QPointF(10.5, 5.8), 1.6, 1.6);
    // The hills' base runs from 2 to 14 at y = 13, exactly the inner edge of the frame's stroke,
    // so they fill the picture without painting over its border.
    const QPainterPath hills = closedPath({{2, 13}, {6, 7.5}, {9, 11}, {11, 9}, {14, 13}});
    p.setBrush(kGreen);
    p.drawPath(hills);
}

void letterT(QPainter& p)
{
    // The letter is built from five filled bars and not from a font, so it looks the same on each
    // machine.
    solid(p, QRectF(2.5, 2, 11, 2.5), kInk);
    solid(p, QRectF(6.75, 2, 2.5, 12), kInk);
    solid(p, QRectF(5, 12.5, 6, 1.5), kInk);
    solid(p, QRectF(2.5, 2, 1.5, 4), kInk);
    solid(p, QRectF(12, 2, 1.5, 4), kInk);
}

void shapes(QPainter& p)
{
    p.setPen(ln());
    p.setBrush(Qt::white);
    // The circle comes first and the square covers part of it, which makes the two read as
    // separate objects.
    p.drawEllipse(QPointF(10.5, 5.5), 4, 4);
    box(p, QRectF(1.5, 6.5, 8, 8), kPale);
}

void freehand(QPainter& p)
{
    QPainterPath s;
    s.moveTo(1.5, 12);
    s.cubicTo(4, 3, 7, 16, 10, 8);
    p.setPen(rd(kAccent, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(s);
    // The pencil's tip sits by the curve's end at (10, 8), as if it had just drawn the line.
    smallPencil(p, 10.5, 7.5, 7);
}

void bezierNodes(QPainter& p)
{
    QPainterPath c;
    c.moveTo(2.5, 13.5);
    c.cubicTo(3.5, 3.5, 12.5, 3.5, 13.5, 13.5);
    p.setPen(rd(kAccent, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(c);
    p.setPen(ln(kGrey, 0.8));
    p.drawLine(QPointF(2.5, 13.5), QPointF(4, 3));
    p.drawLine(QPointF(13.5, 13.5), QPointF(12, 3));
    p.setPen(ln(kInk, 0.8));
    p.setBrush(kInk);
    p.drawEllipse(QPointF(4, 3), 1.1, 1.1);
    p.drawEllipse(QPointF(12, 3), 1.1, 1.1);
    // The square nodes come last, centred on the curve's ends at (2.5, 13.5) and (13.5, 13.5), so
    // they cover the ends of both the curve and the handle lines.
    box(p, QRectF(1, 12, 3, 3), Qt::white);
    box(p, QRectF(12, 12, 3, 3), Qt::white);
}

void qrCode(QPainter& p)
{
    // Draws one corner mark from its top left corner. For (1, 1) the ring runs from 1.5 to 6.5 and
    // the solid core from 3 to 5. The calls below place three, leaving the lower right corner
    // free.
    auto finder = [&](double x, double y) {
        box(p, QRectF(x + 0.5, y + 0.5, 5, 5), Qt::white);
        solid(p, QRectF(x + 2, y + 2, 2, 2), kInk);
    };
    finder(1, 1);
    finder(10, 1);
    finder(1, 10);
    // The left and top of each 2 x 2 dark square. It is a fixed pattern that only has to look like
    // a code; the largest start, 13, ends at 15 and so stays on the grid.
    const int cells[][2] = {{8, 1}, {8, 3}, {8, 5}, {8, 8}, {10, 8}, {13, 8}, {1, 8}, {3, 8}, {5, 8},
                            {8, 10}, {8, 13}, {10, 10}, {12, 11}, {13, 13}, {10, 13}, {11, 12}};
    for (const auto& c : cells)
        solid(p, QRectF(c[0], c[1], 2, 2), kInk);
}

void linearCode(QPainter& p)
{
    // Pairs of left edge and width: {3, 2} is a bar from 3 to 5. The last one ends at 15.
    const double bars[][2] = {{1, 1}, {3, 2}, {6, 1}, {8, 1}, {10, 2}, {13, 1}, {14.5, 0.5}};
    for (const auto& b : bars)
        solid(p, QRectF(b[0], 2, b[1], 10), kInk);
    solid(p, QRectF(1, 13, 14.5, 1), kGrey);
}

void tiles(QPainter& p)
{
    box(p, QRectF(1.5, 1.5, 5, 5), kPale);
    box(p, QRectF(9.5, 1.5, 5, 5), kPale);
    box(p, QRectF(1.5, 9.5, 5, 5), kPale);
    // The plus takes the place of the fourth tile: (12, 12) would be the centre of a tile from 9.5
    // to 14.5.
    plusSign(p, QPointF(12, 12), 3.0, kGreen, 2.0);
}

void pointer(QPainter& p)
{
    // The first point, (4, 1.5), is the pointer's tip; the others follow the outline down the left
    // side, round the tail and back.
    const QPainterPath a = closedPath({{4, 1.5}, {4, 13.5}, {6.9, 10.7},
                                           {8.9, 14.8}, {10.9, 13.9}, {8.9, 9.9}, {12.8, 9.7}});
    p.setPen(rd(kInk, 1.0));
    p.setBrush(Qt::white);
    p.drawPath(a);
}

void hand(QPainter& p)
{
    QPainterPath h;
    h.addRoundedRect(QRectF(3.5, 7, 9.5, 7.5), 3, 3);
    // Left edge and top of each finger. Whatever its top, a finger ends at y = 9: the second
    // starts at 2.0 and is 7 long. The palm starts at 7, so the overlap lets the union merge them.
    const double fingers[][2] = {{3.8, 4.5}, {6.1, 2.0}, {8.4, 1.5}, {10.7, 3.0}};
    for (const auto& f : fingers) {
        QPainterPath finger;
        finger.addRoundedRect(QRectF(f[0], f[1], 2.2, 9 - f[1]), 1.1, 1.1);
        h = h.united(finger);
    }
    QTransform t;
    // The thumb is laid out about its own root, then tilted 40 degrees outwards and moved to the
    // palm's right side. It joins the same union, so the hand has one outline.
    t.translate(12.2, 9.8);
    t.rotate(-40);
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-1.1, -4.2, 2.2, 5), 1.1, 1.1);
    h = h.united(t.map(thumb));
    p.setPen(rd(kInk, 1.0));
    p.setBrush(Qt::white);
    p.drawPath(h);
}

void moveArrows(QPainter& p)
{
    // The four shafts share the centre, and each head's point lies one unit from the edge of the
    // grid.
    arrowLine(p, QPointF(8, 8), QPointF(8, 1), kInk, 1.0, 3);
    arrowLine(p, QPointF(8, 8), QPointF(8, 15), kInk, 1.0, 3);
    arrowLine(p, QPointF(8, 8), QPointF(1, 8), kInk, 1.0, 3);
    arrowLine(p, QPointF(8, 8), QPointF(15, 8), kInk, 1.0, 3);
}

// 0 plain, 1 plus, -1 minus.
void magnifier(QPainter& p, int sign)
{
    // The handle goes first. Its round cap reaches back under the lens, and the white lens drawn
    // next covers it.
    p.setPen(rd(kInk, 2.5));
    p.drawLine(QPointF(10.5, 10.5), QPointF(14, 14));
    p.setPen(ln(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
    // The minus is the horizontal stroke alone, and the plus adds the vertical one, so the two
    // zoom icons match.
    if (sign != 0) {
        p.setPen(ln(kAccent, 1.5));
        p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
        if (sign > 0)
            p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
    }
}

void cornerBrackets(QPainter& p)
{
    p.setPen(ln(kInk, 1.0));
    p.setBrush(Qt::NoBrush);
    // The arms are 4 units long and leave the middle of each side open from 5.5 to 10.5. Callers
    // draw their content after this and must set pen and brush again.
    const double a = 1.5, b = 14.5, l = 4;
    p.drawPolyline(QPolygonF({QPointF(a, a + l), QPointF(a, a), QPointF(a + l, a)}));
    p.drawPolyline(QPolygonF({QPointF(b - l, a), QPointF(b, a), QPointF(b, a + l)}));
    p.drawPolyline(QPolygonF({QPointF(a, b - l), QPointF(a, b), QPointF(a + l, b)}));
    p.drawPolyline(QPolygonF({QPointF(b - l, b), QPointF(b, b), QPointF(b, b - l)}));
}

void viewAll(QPainter& p)
{
    // Brackets round several different shapes stand for everything drawn; viewSelect and
    // viewWorkspace change just what is inside them.
    cornerBrackets(p);
    p.setPen(ln());
    p.setBrush(kPale);
    p.drawEllipse(QPointF(6, 6.5), 2.5, 2.5);
    box(p, QRectF(7.5, 8.5, 4, 3), kAccent);
}

void viewSelect(QPainter& p)
{
    cornerBrackets(p);
    p.setPen(dashed(kAccent));
    // Without a brush the dashed frame stays hollow, so the marked object has clear space around
    // it.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4.5, 4.5, 7, 7));
    solid(p, QRectF(6, 6, 4, 4), kAccent);
}

void viewWorkspace(QPainter& p)
{
    cornerBrackets(p);
    box(p, QRectF(4.5, 4.5, 7, 7), Qt::white);
    p.setPen(ln(kGrey, 1.0));
    // The cross runs from 5 to 11, the inner edges of the sheet's outline, so the grey does not
    // paint over the dark border.
    p.drawLine(QPointF(8, 5), QPointF(8, 11));
    p.drawLine(QPointF(5, 8), QPointF(11, 8));
}

// An arrow over the top turning back to the left (undo); mirrored for redo.
void undoArrow(QPainter& p)
{
    QPainterPath a;
    // The shaft starts at 5.5 and the head's base is at 1.5 + 4.2 = 5.7. The small overlap hides
    // the joint.
    a.moveTo(5.5, 6.5);
    a.lineTo(9.5, 6.5);
    a.cubicTo(16, 6.5, 16, 14, 9.5, 14);
    a.lineTo(6, 14);
    p.setPen(ln(kInk, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(a);
    // An angle of 180 makes the head point left. Redo gets its direction from the mirror the
    // caller sets, so nothing here needs to know about it.
    arrowHead(p, QPointF(1.5, 6.5), 180, 4.2, kInk);
}

void trash(QPainter& p)
{
    box(p, QRectF(6.0, 1.5, 4, 2), Qt::NoBrush);
    p.setPen(ln(kInk, 1.0));
    p.drawLine(QPointF(1.5, 3.5), QPointF(14.5, 3.5));
    // Left open on purpose of shape: the fill closes it by itself, but no line is stroked across
    // the top, where the lid's line already lies.
    QPainterPath body;
    body.moveTo(3.5, 4);
    body.lineTo(4.5, 14.5);
    body.lineTo(11.5, 14.5);
    body.lineTo(12.5, 4);
    p.setPen(ln());
    p.setBrush(QColor(0xF6, 0xD5, 0xD5));
    p.drawPath(body);
    p.setPen(ln(kRed, 1.0));
    p.drawLine(QPointF(6.5, 6.5), QPointF(6.5, 12.5));
    p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
}

void copyPages(QPainter& p)
{
    pageShape(p, QRectF(1.5, 1.5, 8, 10), kPale);
    // The white page is moved 5 right and 3 down and covers part of the tinted one, which so reads
    // as the original behind.
    pageShape(p, QRectF(6.5, 4.5, 8, 10), Qt::white);
}

void hatchBox(QPainter& p)
{
    box(p, QRectF(1.5, 1.5, 13, 13), Qt::white);
    p.save();
    // Limits the strokes to the inside of the border's stroke. The lines run across the full grid
    // and would otherwise cross the frame; the restore lifts the clip again.
    p.setClipRect(QRectF(2, 2, 12, 12));
    p.setPen(ln(kAccent, 1.0));
    // Each line climbs 16 units over a width of 16, so it is at 45 degrees. Starting at -12 is
    // what lets lines reach the upper left corner; eight are drawn, the last from 12.5.
    for (double d = -12; d < 16; d += 3.5)
        p.drawLine(QPointF(d, 16), QPointF(d + 16, 0));
    p.restore();
}

void offsetShape(QPainter& p)
{
    p.setPen(dashed(kInk));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3.5, 3.5);
    // The solid square is the source shape and the dashed outline around it the result of the
    // offset.
    box(p, QRectF(5.5, 5.5, 5, 5), kAccent);
}

// A grid of squares; graded for the material test (each cell another power).
void squareGrid(QPainter& p, int cols, int rows, bool graded)
{
    // The longer direction sets the pitch, which keeps the cells square. For 3 x 3 it is 14 / 3,
    // about 4.67, and each square is 1.5 smaller, about 3.17.
    const double cell = 14.0 / std::max(cols, rows);
    const double size = cell - 1.5;
    // Centres the grid when there are fewer columns than rows, and the next line does the same for
    // rows. The added 0.5 keeps the stroke off the margin. For 3 x 3 both come to 1.5.
    const double x0 = 1 + (14 - cols * cell) / 2 + 0.5;
    const double y0 = 1 + (14 - rows * cell) / 2 + 0.5;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Runs from 0 in the first cell to 1 in the last, row by row; in a 3 x 3 grid the
            // middle cell is 4 / 8 = 0.5. A graded grid needs at least two cells, as the divisor
            // is one less than their number.
            const double t = graded ? double(r * cols + c) / (cols * rows - 1) : 1.0;
            QColor fill;
            // Blends each channel from the pale to the accent colour. Ungraded cells have t = 1
            // and so get the plain accent colour.
            fill.setRgbF(kPale.redF() + (kAccent.redF() - kPale.redF()) * t,
                         kPale.greenF() + (kAccent.greenF() - kPale.greenF()) * t,
                         kPale.blueF() + (kAccent.blueF() - kPale.blueF()) * t);
            box(p, QRectF(x0 + c * cell, y0 + r * cell, size, size), fill, ln(kInk, 0.8));
        }
    }
}

void ringArray(QPainter& p)
{
    p.setPen(ln(kGrey, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
    p.setPen(ln(kInk, 0.8));
    p.setBrush(kAccent);
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        // Subtracting 1.3, half the side, centres each square on the circle. The squares are not
        // turned: i = 2 sits upright at (8, 13.5), at the bottom, because y grows downwards.
        p.drawRect(QRectF(8 + 5.5 * std::cos(a) - 1.3, 8 + 5.5 * std::sin(a) - 1.3, 2.6, 2.6));
    }
}

// Alignment icons: a reference line in ink and two accent bars.
void alignBars(QPainter& p, const QString& kind)
{
    // One drawing per group serves several kinds; the mirror and swap below turn it into the
    // others. The restore at the end removes whichever of them were set.
    p.save();
    if (kind == "right")
        mirrorX(p);
    // Swapping the axes turns the upright line at x = 1.5 into a level one at y = 1.5, the top.
    // For "bottom" the later mirror acts on the coordinates first: (1.5, y) becomes (14.5, y),
    // then (y, 14.5).
    if (kind == "top" || kind == "bottom" || kind == "h")
        transpose(p);
    if (kind == "bottom")
        mirrorX(p);     // after the swap, mirroring x moves the line to the bottom
    if (kind == "left" || kind == "right" || kind == "top" || kind == "bottom") {
        box(p, QRectF(3.5, 2.5, 11, 4), kAccent);
        box(p, QRectF(3.5, 9.5, 7, 4), kPale);
        p.setPen(ln(kInk, 1.0));
        p.drawLine(QPointF(1.5, 0.5), QPointF(1.5, 15.5));
    } else if (kind == "v" || kind == "h") {
        // Centres on one horizontal line ("v"), or on one vertical line after the swap.
        box(p, QRectF(2.5, 2.5, 4, 11), kAccent);
        // The bars differ in length but share the centre y = 8: 2.5 + 5.5 and 5.5 + 2.5. The line
        // drawn next goes through it.
        box(p, QRectF(9.5, 5.5, 4, 5), kPale);
        p.setPen(ln(kInk, 1.0));
        p.drawLine(QPointF(0.5, 8), QPointF(15.5, 8));
    } else if (kind == "center") {
        box(p, QRectF(2.5, 2.5, 11, 11), kPale);
        box(p, QRectF(5.5, 5.5, 5, 5), kAccent);
        p.setPen(ln(kInk, 1.0));
        // Both centre lines are drawn over the squares, so their crossing at (8, 8) stays visible.
        p.drawLine(QPointF(0.5, 8), QPointF(15.5, 8));
        p.drawLine(QPointF(8, 0.5), QPointF(8, 15.5));
    } else if (kind == "h_avg" || kind == "v_avg") {
        if (kind == "v_avg")
            transpose(p);
        // The bars are 3 wide with a gap of 2 between them, at 4.5 to 6.5 and 9.5 to 11.5. The
        // different heights show that it is the spacing that is made equal.
        box(p, QRectF(1.5, 4.5, 3, 7), kAccent);
        box(p, QRectF(6.5, 2.5, 3, 11), kAccent);
        box(p, QRectF(11.5, 5.5, 3, 5), kAccent);
        p.setPen(ln(kInk, 1.0));
        p.drawLine(QPointF(0.5, 15), QPointF(15.5, 15));
        p.drawLine(QPointF(0.5, 1), QPointF(15.5, 1));
    }
    p.restore();
}

void stacking(QPainter& p)
{
    box(p, QRectF(1.5, 1.5, 9, 9), kPale);
    box(p, QRectF(5.5, 5.5, 9, 9), kAccent);
}

// Stacking menu: the accent square goes to the front or back; the arrow says
// one step or all the way (bar).
void zOrder(QPainter& p, bool up, bool allTheWay)
{
    // The squares keep their places in both branches; just the order of painting changes, and the
    // later one lies in front.
    if (up) {
        box(p, QRectF(1.5, 5.5, 7, 7), kPale);
        box(p, QRectF(4.5, 2.5, 7, 7), kAccent);
    } else {
        box(p, QRectF(4.5, 2.5, 7, 7), kAccent);
        box(p, QRectF(1.5, 5.5, 7, 7), kPale);
    }
    // Up runs from y = 14 to 3, down from 2 to 13. Each tip stops 1.5 units short of where the bar
    // goes, at 1.5 or 14.5.
    const QPointF a(14, up ? 14 : 2), b(14, up ? 3 : 13);
    arrowLine(p, a, b, kInk, 1.0, 2.8);
    if (allTheWay) {
        p.setPen(ln(kInk, 1.0));
        p.drawLine(QPointF(12, up ? 1.5 : 14.5), QPointF(16, up ? 1.5 : 14.5));
    }
}

void combineShape(QPainter& p)
{
    QPainterPath a, b;
    a.addEllipse(QPointF(5.8, 8), 4.5, 4.5);
    b.addEllipse(QPointF(10.2, 8), 4.5, 4.5);
    p.setPen(ln());
    p.setBrush(kPale);
    // The centres are 4.4 apart and the radii 4.5, so the circles overlap. The union drops the
    // lines inside, leaving one outline for the combined shape.
    p.drawPath(a.united(b));
}

void groupShape(QPainter& p, bool grouped)
{
    if (grouped) {
        p.setPen(dashed(kAccent));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(ln());
        p.setBrush(kPale);
        p.drawEllipse(QPointF(6, 6), 2.5, 2.5);
        box(p, QRectF(7.5, 7.5, 5, 5), kAccent);
        // Handles centred on the frame's four corners, drawn last so that their white fill hides
        // the dashes under them.
        for (QPointF c : {QPointF(1.5, 1.5), QPointF(14.5, 1.5), QPointF(1.5, 14.5), QPointF(14.5, 14.5)})
            box(p, QRectF(c.x() - 1, c.y() - 1, 2, 2), Qt::white, ln(kAccent, 0.8));
    } else {
        // Ungrouped, each object has a frame of its own, with a gap of one unit between the two,
        // and the corner handles are left out.
        p.setPen(dashed(kAccent));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, 7, 7));
        p.drawRect(QRectF(8.5, 8.5, 7, 7));
        p.setPen(ln());
        p.setBrush(kPale);
        p.drawEllipse(QPointF(4, 4), 2.3, 2.3);
        box(p, QRectF(10.5, 10.5, 3, 3), kAccent);
    }
}

void centreMark(QPainter& p)
{
    box(p, QRectF(1.5, 1.5, 13, 13), Qt::white);
    p.setPen(dashed(kGrey));
    p.drawLine(QPointF(8, 2), QPointF(8, 14));
    p.drawLine(QPointF(2, 8), QPointF(14, 8));
    // Covers the crossing of the dashed centre lines, so the object appears to sit exactly in the
    // sheet's middle.
    solid(p, QRectF(5.5, 5.5, 5, 5), kAccent);
}

void rotateIcon(QPainter& p, bool clockwise)
{
    box(p, QRectF(6, 6, 4, 4), kAccent, ln(kInk, 0.8));
    // Negative spans run clockwise: from 150 through -280 the arrow ends at -130, on the lower
    // left. The other branch is its mirror image, as 180 - 150 = 30. Both leave a gap of 80
    // degrees, which keeps the head apart from the tail.
    if (clockwise)
        arcArrow(p, 5.8, 150, -280, kInk);
    else
        arcArrow(p, 5.8, 30, 280, kInk);
}

void mirrorIcon(QPainter& p, bool vertical)
{
    p.save();
    // With the axes swapped, the triangles lie above and below a level axis instead of left and
    // right of an upright one.
    if (vertical)
        transpose(p);
    QPainterPath left, right;
    left.moveTo(6.5, 2.5);
    left.lineTo(6.5, 13.5);
    left.lineTo(1.5, 13.5);
    left.closeSubpath();
    // Each x is 16 minus that of the left triangle, 6.5 to 9.5 and 1.5 to 14.5, so the two are
    // true mirror images about x = 8. Colour marks one as the source and white the other as its
    // copy.
    right.moveTo(9.5, 2.5);
    right.lineTo(9.5, 13.5);
    right.lineTo(14.5, 13.5);
    right.closeSubpath();
    p.setPen(ln());
    p.setBrush(kAccent);
    p.drawPath(left);
    p.setBrush(Qt::white);
    p.drawPath(right);
    p.setPen(dashed(kInk));
    p.drawLine(QPointF(8, 0), QPointF(8, 16));
    p.restore();
}

void cameraIcon(QPainter& p)
{
    box(p, QRectF(4.5, 2.5, 4, 2), kInk);
    p.setPen(ln());
    p.setBrush(kPale);
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
    p.setBrush(Qt::white);
    // The lens is a stack of circles about (8, 9), painted from the largest to the smallest.
    p.drawEllipse(QPointF(8, 9), 3.2, 3.2);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QPointF(8, 9), 1.6, 1.6);
    p.setBrush(kOrange);
    p.drawEllipse(QPointF(12.5, 6.5), 0.8, 0.8);
}

// Off-line: the job goes down into the machine.
void offline(QPainter& p)
{
    // The tip ends at 9.5, half a unit above the outer edge of the machine's outline, so arrow and
    // box do not touch.
    arrowLine(p, QPointF(8, 0.5), QPointF(8, 9.5), kAccent, 1.6, 3.5);
    p.setPen(ln());
    p.setBrush(kPale);
    p.drawRect(QRectF(1.5, 10.5, 13, 4));
    solid(p, QRectF(11, 12, 2, 1), kGreen);
}

void target(QPainter& p)
{
    p.setPen(ln(kInk, 1.0));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 8), 5, 5);
    // The hairs cross the ring, whose top is at y = 3, and stop 3 units from the centre. That
    // leaves clear space round the dot of radius 1.6.
    p.drawLine(QPointF(8, 0.5), QPointF(8, 5));
    p.drawLine(QPointF(8, 11), QPointF(8, 15.5));
    p.drawLine(QPointF(0.5, 8), QPointF(5, 8));
    p.drawLine(QPointF(11, 8), QPointF(15.5, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(8, 8), 1.6, 1.6);
}

void cube(QPainter& p)
{
    // The corners of the three visible faces. c is the near corner that all three share, and faces
    // side by side use the same points, so their edges meet without gaps.
    const QPointF top(8, 1.5), l(2, 4.8), r(14, 4.8), c(8, 8.1), bl(2, 11.4), br(14, 11.4), b(8, 14.7);
    p.setPen(rd(kInk, 0.9));
    p.setBrush(kPale);
    p.drawPolygon(QPolygonF({top, r, c, l}));
    p.setBrush(kAccent);
    p.drawPolygon(QPolygonF({l, c, b, bl}));
    // The darkest shade goes on the right face; the three tones are what make the flat outline
    // look solid.
    p.setBrush(QColor(0x0F, 0x5C, 0x99));
    p.drawPolygon(QPolygonF({c, r, br, b}));
}

void listRows(QPainter& p)
{
    for (int i = 0; i < 3; ++i) {
        // The rows start at 2.5, 7 and 11.5. Each line lies 1.5 lower, level with the middle of
        // its 3-unit marker.
        const double y = 2.5 + i * 4.5;
        solid(p, QRectF(1.5, y, 3, 3), i == 0 ? kAccent : kGrey);
        p.setPen(ln(kInk, 1.0));
        p.drawLine(QPointF(6.5, y + 1.5), QPointF(14.5, y + 1.5));
    }
}

void padlock(QPainter& p, bool locked)
{
    QPainterPath shackle;
    // Locked, the shackle spans 4.5 to 11.5, centred over the body. Unlocked it moves 4 units
    // right, so one leg is over the body and the other hangs beside it.
    const double x = locked ? 4.5 : 8.5;
    shackle.moveTo(x, 7.5);
    shackle.lineTo(x, 4.5);
    shackle.arcTo(QRectF(x, 1.5, 7, 6), 180, -180);
    // The free leg of the open lock ends at 5.0, in the air; the closed one reaches the body's top
    // at 7.5.
    shackle.lineTo(x + 7, locked ? 7.5 : 5.0);
    p.setPen(ln(kInk, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shackle);
    // Painted after the shackle, so the body covers the ends of its legs.
    box(p, QRectF(2.5, 7.5, 11, 7), locked ? kOrange : kPale);
    solid(p, QRectF(7.25, 9.5, 1.5, 3), kInk);
}

// Multi-document window commands (hidden in this program, drawn for completeness).
void windowFrame(QPainter& p, const QRectF& r)
{
    box(p, r, Qt::white);
    // Starting half a unit in and being one unit narrower keeps the title strip inside the centre
    // line of the 1-unit border.
    solid(p, QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, 2), kAccent);
}

void regularPolygon(QPainter& p, int sides)
{
    QPolygonF poly;
    for (int i = 0; i < sides; ++i) {
        // Starting at -90 degrees puts the first corner at the top, as y grows downwards. For five
        // sides the corners follow every 72 degrees, at -90, -18, 54 and so on.
        const double a = -M_PI / 2 + i * 2 * M_PI / sides;
        // The centre is a little low, at 8.4, so the top corner comes to 1.6. A hexagon then ends
        // at 15.2, still on the grid.
        poly << QPointF(8 + 6.8 * std::cos(a), 8.4 + 6.8 * std::sin(a));
    }
    p.setPen(rd(kInk, 1.0));
    p.setBrush(kPale);
    p.drawPolygon(poly);
}

} // namespace drawicons
