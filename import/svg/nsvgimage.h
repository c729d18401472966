#pragma once

#include <vector>

// A parsed SVG drawing in px at the parse resolution, origin top-left, Y down.
// Each path is a start point followed by cubic segments (control 1, control 2,
// end): 2 + 6k floats in pts.
struct NSVGpath
{
    std::vector<float> pts;
    bool closed = false;
};

struct NSVGshape
{
    std::vector<NSVGpath> paths;
};

struct NSVGimage
{
    float width = 0;
    float height = 0;
    std::vector<NSVGshape> shapes;
};
