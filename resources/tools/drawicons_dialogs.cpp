// Dialog icons for drawicons.cpp.
#include "drawicons.h"

namespace drawicons {

// A status disc: coloured, with a white rim so it reads on the blue title bar.
void disc(QPainter& p, double s, const QColor& fill)
{
    // The white circle is 0.92 of the side and the coloured one 0.80, which leaves a rim of 0.06,
    // nearly 4 px at 64 px. The painter is left with no pen and the fill as brush, so callers set
    // their own.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
    p.setBrush(fill);
    p.drawEllipse(QRectF(s * 0.10, s * 0.10, s * 0.80, s * 0.80));
}

void information(QPainter& p, double s, const QColor& fill)
{
    disc(p, s, fill);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Dot and stem are separate. The stem's round caps add 0.06 at each end, so it shows from 0.41
    // to 0.77, clear of the dot that ends at 0.375.
    p.drawEllipse(QPointF(s * 0.5, s * 0.31), s * 0.065, s * 0.065);
    p.setPen(strokePen(Qt::white, s * 0.12));
    p.drawLine(QPointF(s * 0.5, s * 0.47), QPointF(s * 0.5, s * 0.71));
}

void error(QPainter& p, double s)
{
    disc(p, s, QColor(0xE0, 0x3E, 0x3E));
    p.setPen(strokePen(Qt::white, s * 0.11));
    p.drawLine(QPointF(s * 0.35, s * 0.35), QPointF(s * 0.65, s * 0.65));
    p.drawLine(QPointF(s * 0.65, s * 0.35), QPointF(s * 0.35, s * 0.65));
}

void success(QPainter& p, double s)
{
    disc(p, s, QColor(0x2A, 0xC3, 0x8A));
    p.setPen(strokePen(Qt::white, s * 0.11));
    // disc leaves its fill colour as the brush. drawPath would fill the open tick with it as if
    // the path were closed.
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(s * 0.31, s * 0.51);
    tick.lineTo(s * 0.45, s * 0.65);
    tick.lineTo(s * 0.70, s * 0.37);
    p.drawPath(tick);
}

void question(QPainter& p, double s)
{
    disc(p, s, QColor(0x2F, 0x8F, 0xE8));
    p.setPen(strokePen(Qt::white, s * 0.10));
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    // The hook starts at 160 degrees, on the left just above the middle, and turns clockwise by
    // 250 to -90, the bottom of the ellipse at 0.48. The line then goes straight down from there
    // to 0.58.
    hook.arcMoveTo(QRectF(s * 0.37, s * 0.24, s * 0.26, s * 0.24), 160);
    hook.arcTo(QRectF(s * 0.37, s * 0.24, s * 0.26, s * 0.24), 160, -250);
    hook.lineTo(s * 0.5, s * 0.58);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(s * 0.5, s * 0.72), s * 0.06, s * 0.06);
}

void warning(QPainter& p, double s)
{
    // Has no disc under it: the white outline itself is the rim. Half its width, 0.04, falls
    // outside the triangle, so the corners at 0.05 and 0.95 stay inside the picture.
    const QPainterPath tri = closedPath({{s * 0.5, s * 0.08}, {s * 0.95, s * 0.88}, {s * 0.05, s * 0.88}});
    p.setPen(strokePen(Qt::white, s * 0.08));
    p.setBrush(QColor(0xF5, 0xA6, 0x23));
    p.drawPath(tri);
    p.setPen(strokePen(Qt::white, s * 0.10));
    p.drawLine(QPointF(s * 0.5, s * 0.34), QPointF(s * 0.5, s * 0.60));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(s * 0.5, s * 0.74), s * 0.055, s * 0.055);
}

// A chevron pointing right (collapsed) or down (expanded).
void chevron(QPainter& p, double s, bool down)
{
    p.setPen(strokePen(kInk, s * 0.09));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    // Both branches draw the same right-angled stroke about the centre, turned by a quarter, so
    // the sign does not jump when a section opens.
    if (down) {
        path.moveTo(s * 0.30, s * 0.40);
        path.lineTo(s * 0.50, s * 0.60);
        path.lineTo(s * 0.70, s * 0.40);
    } else {
        path.moveTo(s * 0.40, s * 0.30);
        path.lineTo(s * 0.60, s * 0.50);
        path.lineTo(s * 0.40, s * 0.70);
    }
    p.drawPath(path);
}

void pencil(QPainter& p, double s)
{
    // Turns the pencil about the picture's centre; a bare rotate would turn it about the top left
    // corner. It is laid out upright with the tip down, and 45 degrees clockwise brings the tip to
    // the lower left. The painter stays turned, which is fine because save() makes one for each
    // file.
    p.translate(s * 0.5, s * 0.5);
    p.rotate(45);
    p.translate(-s * 0.5, -s * 0.5);
    const double w = s * 0.16;
    // Centres the body: with w at 0.16 it runs from 0.42 to 0.58, and the tip below uses the same
    // two edges.
    const double x = s * 0.5 - w / 2;
    p.setPen(strokePen(kInk, s * 0.05));
    p.setBrush(QColor(0xF5, 0xC2, 0x42));
    p.drawRect(QRectF(x, s * 0.20, w, s * 0.48));
    p.setBrush(QColor(0xE8, 0x8F, 0x8F));
    p.drawRect(QRectF(x, s * 0.12, w, s * 0.08));
    const QPainterPath tip = closedPath({{x, s * 0.68}, {x + w, s * 0.68}, {s * 0.5, s * 0.86}});
    p.setBrush(QColor(0xF3, 0xE3, 0xC3));
    p.drawPath(tip);
}

// A solid arrow pointing at the given angle (0 = up), for the caret buttons.
void arrow(QPainter& p, double s, double angle)
{
    // Positive angles turn clockwise on screen, so 90 points right and 180 down. As in pencil, the
    // turn is about the centre and is not undone.
    p.translate(s * 0.5, s * 0.5);
    p.rotate(angle);
    p.translate(-s * 0.5, -s * 0.5);
    const QPainterPath path = closedPath({{s * 0.50, s * 0.14}, {s * 0.84, s * 0.50}, {s * 0.62, s * 0.50},
                                           {s * 0.62, s * 0.86}, {s * 0.38, s * 0.86}, {s * 0.38, s * 0.50}, {s * 0.16, s * 0.50}});
    p.setPen(strokePen(kInk, s * 0.04));
    p.setBrush(kInk);
    p.drawPath(path);
}

// The message boxes' icons, the collapse and expand chevrons and the
// editor's arrows and pencil.
void messageIcons(const QString& out, const QString& common, const QString& edit)
{
    const QColor infoBlue(0x2F, 0x8F, 0xE8);

    // The same picture goes into two folders.
    save(out, "information.png", 64, [&](QPainter& p, double s) { information(p, s, infoBlue); });
    save(common, "information.png", 64, [&](QPainter& p, double s) { information(p, s, infoBlue); });
    // error already has the signature save() expects, so it needs no lambda. The same holds for
    // the other names passed directly.
    save(common, "error.png", 64, error);
    save(common, "success.png", 64, success);
    save(common, "question.png", 64, question);
    save(common, "warning.png", 64, warning);
    save(common, "collapse.png", 32, [](QPainter& p, double s) { chevron(p, s, false); });
    save(common, "expand.png", 32, [](QPainter& p, double s) { chevron(p, s, true); });
    save(edit, "edit_edittext.png", 32, pencil);
    save(edit, "edit_up.png", 64, [](QPainter& p, double s) { arrow(p, s, 0); });
    save(edit, "edit_right.png", 64, [](QPainter& p, double s) { arrow(p, s, 90); });
    save(edit, "edit_down.png", 64, [](QPainter& p, double s) { arrow(p, s, 180); });
    save(edit, "edit_left.png", 64, [](QPainter& p, double s) { arrow(p, s, 270); });
}

} // namespace drawicons
