#pragma once

#include <QImage>
#include <QMatrix4x4>
#include <QString>
#include <QVector2D>
#include <QVector3D>

#include <vector>

// A triangle mesh read from a model file (".stl", ".obj", ".glb"), every
// part flattened into one list in model units (taken as millimetres), with
// the texture of its first textured material when the file has one.
class MeshModel
{
public:
    struct Triangle
    {
        unsigned a = 0, b = 0, c = 0; // indices into vertices()
    };

    // What the model file reader hands over: every triangle part placed by
    // its node, texture coordinates per vertex where the part has the
    // texture (u, v; -1, -1 where it has not), the texture of the first
    // material that names one that can be found.
    struct FileData
    {
        std::vector<QVector3D> verts;
        std::vector<Triangle> tris;
        std::vector<QVector2D> uv;
        bool anyUv = false;
        QImage texture;
    };

    // Triangles a model may have: beyond this one costs gigabytes and many
    // seconds to read and to slice.
    static constexpr qint64 kMaxTriangles = 5000000;

    // Reads the file; false with a readable reason (which names the file)
    // when the file is not a model, holds no triangle or more than
    // kMaxTriangles (counted before parsing where the file tells cheaply).
    bool read(const QString& path, QString* error);
    void clear();

    bool isEmpty() const { return m_tris.empty(); }
    const std::vector<QVector3D>& vertices() const { return m_verts; }
    const std::vector<Triangle>& triangles() const { return m_tris; }
    // One unit normal per triangle, facing out as the file winds it.
    const std::vector<QVector3D>& normals() const { return m_normals; }
    // Texture coordinates per vertex (u right, v up); empty without texture.
    const std::vector<QVector2D>& texCoords() const { return m_uv; }
    bool hasTexture() const { return !m_texture.isNull() && !m_uv.empty(); }
    const QImage& texture() const { return m_texture; }

    // Lower and upper corner of the vertices.
    QVector3D minCorner() const { return m_min; }
    QVector3D maxCorner() const { return m_max; }

    // Turns the model so that the side seen from the given view direction
    // ("3DObjDirection": 0 top, 1 bottom, 2 left, 3 right, 4 front, 5 back)
    // faces up (+Z); any other value keeps it as read.
    static QVector3D orient(const QVector3D& p, int direction);
    // Turns the model in place (normals and corners follow).
    void turn(int direction);
    // Any rotation (the mesh view), in place.
    void rotate(const QMatrix4x4& m);

    // Builds a mesh directly (tests, benchmarks).
    void setMesh(std::vector<QVector3D> verts, std::vector<Triangle> tris);

private:
    void finish();

    std::vector<QVector3D> m_verts;
    std::vector<Triangle> m_tris;
    std::vector<QVector3D> m_normals;
    std::vector<QVector2D> m_uv;
    QImage m_texture;
    QVector3D m_min, m_max;
};

// How a model stands in its object: x and y millimetres from the top-left
// corner of the object's box (y downwards, as the job builder places them),
// z millimetres above the model's lowest point. Each axis is stretched on
// its own to the object's lengths.
struct MeshFit
{
    QVector3D lo, hi;       // model corners
    float sx = 1, sy = 1, sz = 1; // mm per model unit

    MeshFit() = default;
    MeshFit(const MeshModel& mesh, double xLen, double yLen, double zLen)
        : lo(mesh.minCorner())
        , hi(mesh.maxCorner())
    {
        const QVector3D d = hi - lo;
        sx = d.x() > 0 ? float(xLen) / d.x() : 0;
        sy = d.y() > 0 ? float(yLen) / d.y() : 0;
        sz = d.z() > 0 ? float(zLen) / d.z() : 0;
    }
    QVector3D mm(const QVector3D& p) const
    {
        return QVector3D((p.x() - lo.x()) * sx, (hi.y() - p.y()) * sy, (p.z() - lo.z()) * sz);
    }
};
