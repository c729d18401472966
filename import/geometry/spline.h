#pragma once

#include <QVector2D>

// A parametric plane curve over [0, maxT()].
class Spline
{
public:
    virtual ~Spline() = default;
    virtual QVector2D position(float t) const = 0;
    virtual float maxT() const = 0;
};
