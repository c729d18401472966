#pragma once

#include <vector>

#include "objects/meshmodel.h"

struct NM_3D_POINT;

// The surface of a fitted model cut by horizontal planes, from the bottom
// up, one plane a call: the points of each cut lie on the model's surface,
// spaced evenly along the cut lines. Only the triangles that reach the
// current plane are looked at, so a layer costs what the model has at that
// height, and nothing but the current layer is ever held as points.
class MeshSlicer
{
public:
    // pitch: mm between layers (the planes lie at (j + 0.5) x pitch);
    // density: points per mm along a cut line.
    MeshSlicer(const MeshModel& mesh, const MeshFit& fit, double zLen, double pitch, double density);

    // Replaces out by the points of the next layer (possibly none); false
    // once every layer has been given.
    bool nextLayer(std::vector<NM_3D_POINT>& out);

private:
    const MeshModel& m_mesh;
    MeshFit m_fit;
    double m_pitch;
    double m_step; // mm between points along a cut
    int m_layers = 0;
    int m_next = 0;
    std::vector<unsigned> m_byLow;  // triangles by their lowest point
    size_t m_entered = 0;           // of m_byLow, how many have reached a plane
    std::vector<unsigned> m_active; // triangles that may cross the current plane
    std::vector<float> m_lowZ, m_highZ; // mm
};
