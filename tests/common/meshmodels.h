#pragma once

// Meshes built in memory by the tests and benchmarks, for the cases that
// cost the top view most: faces repeated over the same corners, and many
// large faces over one another.

#include <QVector3D>

#include <random>
#include <vector>

#include "objects/meshmodel.h"

namespace MeshModels {

// The four sides of a tetrahedron over a 40 x 40 mm base, 30 mm high, over
// and over: faces in all.
inline MeshModel repeatedTetrahedron(size_t faces)
{
    const MeshModel::Triangle sides[4] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
    std::vector<MeshModel::Triangle> tris(faces);
    for (size_t i = 0; i < faces; ++i)
        tris[i] = sides[i % 4];
    MeshModel m;
    m.setMesh({{0, 0, 0}, {40, 0, 0}, {0, 40, 0}, {10, 10, 30}}, std::move(tris));
    return m;
}

// Faces between random points of a 40 x 40 x height mm box, most of them
// large: each covers some 8 % of the box seen from above.
inline MeshModel randomFaces(size_t faces, size_t points, float height)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> at(0, 1);
    std::vector<QVector3D> verts(points);
    for (QVector3D& v : verts)
        v = QVector3D(40 * at(rng), 40 * at(rng), height * at(rng));
    std::uniform_int_distribution<unsigned> pick(0, unsigned(points - 1));
    std::vector<MeshModel::Triangle> tris(faces);
    for (MeshModel::Triangle& t : tris)
        t = {pick(rng), pick(rng), pick(rng)};
    MeshModel m;
    m.setMesh(std::move(verts), std::move(tris));
    return m;
}

} // namespace MeshModels
