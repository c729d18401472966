#pragma once

#include <QPainterPath>

// Turns HPGL pen moves into a painter path and fits that path into a box.
// Coordinates enter the path as the HPGL integers with Y negated: HPGL's Y
// axis points up, the painter path's Y axis points down.
class Plotter
{
public:
    enum PenState { PenNone, PenUp, PenDown };

    Plotter() = default;

    void penUp();
    void penDown();
    // Pen down: a line to (x, -y). Pen up: a move to (x, -y). No pen state:
    // nothing.
    void penSetPoint(int x, int y);
    // No pen state, the pen back at the origin. What was drawn stays: plot
    // files end with IN as well as begin with it.
    void initialize();
    // The pen path without repeated sub-paths, scaled uniformly to fit w x h
    // and centred on (w/2, h/2). Leaves the pen path de-duplicated.
    QPainterPath getAllPath(float w, float h);

    PenState penState() const { return m_ePenState; }
    const QPainterPath& penPath() const { return m_penPath; }

private:
    PenState m_ePenState = PenNone;
    QPainterPath m_penPath;
    // The next line starts at the origin rather than where the last one
    // ended (IN moved the pen there without drawing).
    bool m_bAtOrigin = false;
};

// Same element count and, element by element, same kind and coordinates equal
// up to a relative 1e-12 (so 0 equals only 0).
bool pathsEqual(const QPainterPath& a, const QPainterPath& b);

// Keeps the sub-paths in order, leaving out every repetition of one already
// kept. A sub-path drawn in the opposite direction is not a repetition.
void removeDuplicatePaths(QPainterPath& path);
