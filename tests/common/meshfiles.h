/*
 * Builds simple solids as triangle lists and serialises them to STL or OBJ bytes, which write can
 * put into a file. Triangles are wound counter-clockwise seen from outside, and both STL writers
 * derive their facet normals from that order through normalOf. Corners are repeated for each
 * triangle rather than shared. The glTF writer stands apart: it takes no triangle list but lays
 * out its own indexed square.
 */
#pragma once

// Model files written by the tests and benchmarks: a box or cube, UV spheres and a
// hemisphere as binary or ASCII STL, the cube as OBJ, and a textured square
// as GLB (the texture embedded as PNG).

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVector3D>
#include <QtEndian>

#include <array>
#include <cmath>
#include <vector>

namespace MeshFiles {

using Tri = std::array<QVector3D, 3>;

// Six faces of an axis-aligned box [0, x] x [0, y] x [0, z], wound outwards.
inline std::vector<Tri> box(float x, float y, float z)
{
    const auto v = [x, y, z](int i, int j, int k) { return QVector3D(i * x, j * y, k * z); };
    // Each face lists its four corners as 0 or 1 per axis, in order around the edge and
    // counter-clockwise from outside. The loop below splits it along the diagonal from first to
    // third corner, so both halves keep that winding; swapping two corners would turn the normal
    // inwards.
    const int f[6][4][3] = {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                            {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
                            {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}};
    std::vector<Tri> out;
    for (const auto& q : f) {
        const QVector3D a = v(q[0][0], q[0][1], q[0][2]), b = v(q[1][0], q[1][1], q[1][2]);
        const QVector3D c = v(q[2][0], q[2][1], q[2][2]), d = v(q[3][0], q[3][1], q[3][2]);
        out.push_back({a, b, c});
        out.push_back({a, c, d});
    }
    return out;
}

inline std::vector<Tri> cube(float side)
{
    return box(side, side, side);
}

// A UV sphere of the given radius centred at (r, r, r), rings x segments
// quads; with dome only the upper half and a flat base at z = r.
inline std::vector<Tri> sphere(float r, int rings, int segments, bool dome = false)
{
    const float pi = 3.14159265358979f;
    const QVector3D c(r, r, r);
    const auto at = [&](float theta, float phi) {
        return c + r * QVector3D(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
    };
    std::vector<Tri> out;
    // A dome needs an even ring count: with 8 rings it stops after ring 3 at exactly pi / 2, where
    // the base lies. With 7 it would end at 3/7 pi, short of the base.
    const int lastRing = dome ? rings / 2 : rings;
    for (int i = 0; i < lastRing; ++i) {
        const float t0 = pi * float(i) / float(rings), t1 = pi * float(i + 1) / float(rings);
        for (int j = 0; j < segments; ++j) {
            const float p0 = 2 * pi * float(j) / float(segments), p1 = 2 * pi * float(j + 1) / float(segments);
            const QVector3D a = at(t0, p0), b = at(t1, p0), cc = at(t1, p1), d = at(t0, p1);
            // At the poles one edge of the quad shrinks to a point, so the triangle without area
            // is left out: the first ring drops a-b-d, the last b-cc-d. A full sphere of 8 rings
            // and 16 segments has 2 * 16 * 7 = 224 triangles.
            if (i != 0)
                out.push_back({a, b, d});
            if (i != rings - 1)
                out.push_back({b, cc, d});
        }
    }
    if (dome) {
        for (int j = 0; j < segments; ++j) {
            const float p0 = 2 * pi * float(j) / float(segments), p1 = 2 * pi * float(j + 1) / float(segments);
            // The later angle comes first, so that the base faces down, away from the dome.
            out.push_back({c, at(pi / 2, p1), at(pi / 2, p0)});
        }
    }
    return out;
}

inline QVector3D normalOf(const Tri& t)
{
    // A triangle without area gets a zero normal, as normalized() returns a null vector for a null
    // one.
    return QVector3D::crossProduct(t[1] - t[0], t[2] - t[0]).normalized();
}

inline QByteArray binaryStl(const std::vector<Tri>& tris)
{
    // Spaces keep the header from starting with "solid", the word that opens an ASCII file. After
    // its 80 bytes come a 4-byte count and 50 bytes a triangle, so a cube of 12 triangles takes
    // 684.
    QByteArray out(80, ' ');
    out.reserve(84 + int(tris.size()) * 50);
    const auto putU32 = [&out](quint32 v) { v = qToLittleEndian(v); out.append(reinterpret_cast<const char*>(&v), 4); };
    // The float's bits are copied into an integer so that the byte order can be changed without
    // altering the value.
    const auto putF = [&out](float f) { quint32 v; memcpy(&v, &f, 4); v = qToLittleEndian(v); out.append(reinterpret_cast<const char*>(&v), 4); };
    putU32(quint32(tris.size()));
    for (const Tri& t : tris) {
        const QVector3D n = normalOf(t);
        for (const QVector3D& p : {n, t[0], t[1], t[2]}) {
            putF(p.x());
            putF(p.y());
            putF(p.z());
        }
        // Closes the record with the two-byte attribute count: 12 floats make 48 bytes, this makes
        // 50.
        out.append(2, '\0');
    }
    return out;
}

inline QByteArray asciiStl(const std::vector<Tri>& tris)
{
    QByteArray out = "solid test\n";
    for (const Tri& t : tris) {
        const QVector3D n = normalOf(t);
        // QByteArray::number writes six significant digits by default, so 12.34567 comes out as
        // 12.3457 and text files are less exact than the binary form.
        out += "facet normal " + QByteArray::number(n.x()) + ' ' + QByteArray::number(n.y()) + ' '
               + QByteArray::number(n.z()) + "\nouter loop\n";
        for (const QVector3D& p : t)
            out += "vertex " + QByteArray::number(p.x()) + ' ' + QByteArray::number(p.y()) + ' '
                   + QByteArray::number(p.z()) + '\n';
        out += "endloop\nendfacet\n";
    }
    return out + "endsolid test\n";
}

inline QByteArray obj(const std::vector<Tri>& tris)
{
    QByteArray out;
    int n = 0;
    for (const Tri& t : tris) {
        for (const QVector3D& p : t)
            out += "v " + QByteArray::number(p.x()) + ' ' + QByteArray::number(p.y()) + ' ' + QByteArray::number(p.z()) + '\n';
        // OBJ counts vertices from 1 through the whole file, so the second triangle is written as
        // "f 4 5 6".
        out += "f " + QByteArray::number(n + 1) + ' ' + QByteArray::number(n + 2) + ' ' + QByteArray::number(n + 3) + '\n';
        n += 3;
    }
    return out;
}

// A side x side square in the plane z = 0 with the texture stretched over
// it once, as binary glTF.
inline QByteArray texturedSquareGlb(float side, const QImage& texture)
{
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    texture.save(&buf, "PNG");
    QByteArray bin;
    const auto putF = [&bin](float f) { quint32 v; memcpy(&v, &f, 4); v = qToLittleEndian(v); bin.append(reinterpret_cast<const char*>(&v), 4); };
    const float pos[4][3] = {{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}};
    for (const auto& p : pos)
        for (float f : p)
            putF(f);
    // glTF texture coordinates count v downwards from the image's top.
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const auto& p : uv)
        for (float f : p)
            putF(f);
    // Both triangles use the diagonal from corner 0 to corner 2 and face +z.
    for (quint16 i : {0, 1, 2, 0, 2, 3}) {
        i = qToLittleEndian(i);
        bin.append(reinterpret_cast<const char*>(&i), 2);
    }
    // Always 92 here: 48 bytes of positions, 32 of texture coordinates and 12 of indices. The
    // buffer views below repeat these offsets and lengths as literals, so a change to the arrays
    // above must be carried over there.
    const int imageAt = bin.size();
    bin += png;
    // GLB chunks must end on a 4-byte boundary. The padding belongs to the buffer's length but not
    // to the image view, which uses png.size().
    while (bin.size() % 4)
        bin.append('\0');
    const auto view = [](int offset, int length) { return QJsonObject{{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}}; };
    // The parts refer to each other by array position: accessors 0 to 2 read views 0 to 2, and the
    // image is view 3. The buffer has no uri, which in a GLB points it at the binary chunk. glTF
    // requires min and max for the position accessor.
    QJsonObject gltf{
        {"asset", QJsonObject{{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", QJsonArray{QJsonObject{{"nodes", QJsonArray{0}}}}},
        {"nodes", QJsonArray{QJsonObject{{"mesh", 0}}}},
        {"meshes", QJsonArray{QJsonObject{{"primitives", QJsonArray{QJsonObject{
             {"attributes", QJsonObject{{"POSITION", 0}, {"TEXCOORD_0", 1}}}, {"indices", 2}, {"material", 0}}}}}}},
        {"materials", QJsonArray{QJsonObject{{"pbrMetallicRoughness", QJsonObject{{"baseColorTexture", QJsonObject{{"index", 0}}}}}}}},
        {"textures", QJsonArray{QJsonObject{{"source", 0}}}},
        {"images", QJsonArray{QJsonObject{{"bufferView", 3}, {"mimeType", "image/png"}}}},
        {"buffers", QJsonArray{QJsonObject{{"byteLength", bin.size()}}}},
        {"bufferViews", QJsonArray{view(0, 48), view(48, 32), view(80, 12), view(imageAt, png.size())}},
        {"accessors", QJsonArray{
             QJsonObject{{"bufferView", 0}, {"componentType", 5126}, {"count", 4}, {"type", "VEC3"},
                         {"min", QJsonArray{0, 0, 0}}, {"max", QJsonArray{side, side, 0}}},
             QJsonObject{{"bufferView", 1}, {"componentType", 5126}, {"count", 4}, {"type", "VEC2"}},
             QJsonObject{{"bufferView", 2}, {"componentType", 5123}, {"count", 6}, {"type", "SCALAR"}}}},
    };
    QByteArray json = QJsonDocument(gltf).toJson(QJsonDocument::Compact);
    // The JSON chunk is padded with spaces, so that it still parses, and before its length is
    // written below.
    while (json.size() % 4)
        json.append(' ');
    QByteArray out;
    const auto putU32 = [&out](quint32 v) { v = qToLittleEndian(v); out.append(reinterpret_cast<const char*>(&v), 4); };
    out += "glTF";
    putU32(2);
    // The total counts the 12-byte file header and 8 bytes ahead of each chunk: 1000 bytes of JSON
    // and 500 of data give 1528.
    putU32(quint32(12 + 8 + json.size() + 8 + bin.size()));
    putU32(quint32(json.size()));
    out += "JSON";
    out += json;
    putU32(quint32(bin.size()));
    // The explicit length keeps the closing zero byte, which a plain literal would lose.
    out += QByteArray("BIN\0", 4);
    out += bin;
    return out;
}

inline bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // An existing file is replaced. A failed open or a short write gives false.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace MeshFiles
