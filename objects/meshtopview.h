#pragma once

#include <QImage>

#include <vector>

#include "objects/meshmodel.h"

// The model seen from straight above, rasterised into an image of the
// object's box: per pixel the highest surface (its height in mm and the
// triangle it lies on). Pixel (c, r) covers the millimetres
// [c, c + 1) x [r, r + 1) times the pixel pitch from the box's top-left.
class MeshTopView
{
public:
    // withSurface false keeps only the heights (enough for heightMap, a
    // quarter of the memory); shaded() then draws nothing.
    MeshTopView(const MeshModel& mesh, const MeshFit& fit, int width, int height, bool withSurface = true);

    int width() const { return m_w; }
    int height() const { return m_h; }
    // Height in mm of the surface over a pixel; negative where there is none.
    float depthAt(int c, int r) const { return m_depth[size_t(r) * size_t(m_w) + size_t(c)]; }

    // Grey = height: 0 at the lowest point (and where there is no surface),
    // 255 at zLen. Reversed: 255 - grey where there is surface.
    QImage heightMap(double zLen, bool reverse) const;
    // Lit from above-left; with a texture (already adjusted) its colours
    // are shaded instead of grey.
    QImage shaded(const QImage* texture) const;

private:
    const MeshModel& m_mesh;
    MeshFit m_fit;
    int m_w, m_h;
    float m_pitchX, m_pitchY; // mm per pixel
    std::vector<float> m_depth;
    std::vector<int> m_tri;
    std::vector<float> m_b1, m_b2; // barycentric weights of vertices b and c
};
