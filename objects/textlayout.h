#pragma once

#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QString>

// Glyph layout shared by the text kinds. Coordinates are the object's local
// virtual units, X right and Y down; rX is virtual units per millimetre.
class TextLayout
{
public:
    // Straight layout: lines split at "\n" (empty lines kept), one path per
    // non-space glyph. With useAlignment, centre (1) and right (2) lines are
    // aligned to the first line, which itself starts at 0.
    static QList<QPainterPath> straight(const QFont& font, const QString& text, float letterSpacing,
                                        float lineSpacing, float rX, int align, bool useAlignment);

    struct Arc
    {
        int rotateDirection = 0;   // 0 clockwise, 1 counter-clockwise
        int charDirection = 0;     // 0 glyphs face outward, 1 inward
        bool centre = true;        // start angle from the span
        int arrangeType = 0;       // 0 by angle, 1 by spacing
        double spacingStep = 0.0;  // mm
        double sweepAngle = 120.0; // degrees
    };

    // One line along an arc of radius R (virtual units) about centre; the
    // line is reversed in place for the counter-clockwise direction. Angles
    // are in degrees, Y down (270 is the top). With arc.centre the start
    // angle is recomputed and written back. The path is not yet centred.
    // An empty line or a radius below one unit gives an empty path.
    static QPainterPath arcLine(const QFont& font, QString& line, const Arc& arc, const QPointF& centre,
                                double R, float rX, double& startAngle);

    // The outline QPainterPath::addText(origin, font, ch) gives, from a cache
    // of glyph outlines per font and character. Identical to addText where
    // origin is a multiple of 1/64 (font units are 26.6 fixed point), as the
    // layouts here use: whole and half units. Safe from any thread.
    static QPainterPath glyph(const QFont& font, QChar ch, const QPointF& origin);

    // Sum of a line's advance widths plus the letter spacing between its
    // characters, truncated: the width that centre and right alignment use.
    static int alignWidth(const QFontMetrics& fm, const QString& line, float letterSpacing, float rX);
};
