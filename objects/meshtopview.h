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
    // Every face drawn exactly, whatever it costs (the relief raster).
    // withSurface false keeps only the heights (enough for heightMap, a
    // quarter of the memory); shaded() then draws nothing.
    MeshTopView(const MeshModel& mesh, const MeshFit& fit, int width, int height, bool withSurface = true);

    // A picture of about width x height for the canvas, at a cost bounded
    // by maxSteps pixel steps whatever the model: faces that repeat one
    // another's corners are drawn once, a face within one pixel is taken as
    // a point, and where the faces still cover too many pixels the picture
    // is made smaller (the canvas scales it to the object's box).
    static MeshTopView preview(const MeshModel& mesh, const MeshFit& fit, int width, int height, double maxSteps);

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
    // Pixel steps the listed faces (all with null) take at this view's size
    // and at s times that size: s^2 times their area, s times their rows.
    // Faces within one pixel, and the setup each face takes, count nothing:
    // that part does not grow with the picture, and the face cap bounds it.
    struct Cost
    {
        double area = 0;
        double rows = 0;
        double at(double s) const { return area * s * s + rows * s; }
    };
    Cost cost(const std::vector<unsigned>* faces) const;

    struct Empty {};
    // The vertices placed, nothing drawn yet.
    MeshTopView(const MeshModel& mesh, const MeshFit& fit, int width, int height, bool withSurface, Empty);
    // Draws the faces listed (all with null) into the depth buffer;
    // points: a face inside one pixel sets that pixel from its centroid.
    void rasterise(const std::vector<unsigned>* faces, bool points);
    void rasteriseFace(unsigned t, bool points);
    // Whether every pixel of cells i0..i1 x j0..j1 lies higher than z;
    // takes again the lowest depth of cells drawn into since last asked.
    bool below(int i0, int i1, int j0, int j1, float z);
    // Pixel (c, r) at index i takes face t's surface at height z (weights
    // w1, w2) where that is higher than what it holds.
    void take(size_t i, int c, int r, float z, unsigned t, float w1, float w2)
    {
        if (!(z > m_depth[i]))
            return;
        m_depth[i] = z > 0.0f ? z : 0.0f;
        m_cellStale[size_t(r / kCellSide) * size_t(m_cellsX) + size_t(c / kCellSide)] = 1;
        if (m_withSurface) {
            m_tri[i] = int(t);
            m_b1[i] = w1;
            m_b2[i] = w2;
        }
    }

    const MeshModel& m_mesh;
    MeshFit m_fit;
    int m_w, m_h;
    bool m_withSurface;
    float m_pitchX = 1, m_pitchY = 1; // mm per pixel
    std::vector<QVector3D> m_pixel;   // the vertices in pixel units (x, y) and mm (z)
    std::vector<float> m_depth;
    std::vector<int> m_tri;
    std::vector<float> m_b1, m_b2; // barycentric weights of vertices b and c
    // While drawing: per cell of pixels its lowest depth, and whether it
    // was drawn into since (the figure then at most the lowest).
    // Side in pixels of the cells whose lowest depth is kept while drawing.
    static constexpr int kCellSide = 4;
    int m_cellsX = 0, m_cellsY = 0;
    std::vector<float> m_cellLow;
    std::vector<char> m_cellStale;
};
