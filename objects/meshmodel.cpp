/*
 * Fills a triangle mesh from a model file, through a reader function looked up in a module loaded
 * on first use, and turns the mesh in place. read() refuses oversized files by a cheap count where
 * it can, lets the module parse the rest and takes over the lists it hands back; setMesh() takes
 * such lists directly. Both, like turn() and rotate(), end in finish(), which works out normals
 * and corners anew, so these always match the vertices.
 */
#include "meshmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "app/services/loadablemodule.h"

namespace {

constexpr char kModuleFile[] = "libbeamdesk_meshfile.so";

using ReadFile = bool (*)(const char*, MeshModel::FileData*, std::string*);

// Loaded once, by whichever thread asks first.
ReadFile fileReader()
{
    // The initialiser of a local static runs once and other threads wait for it. A null result is
    // kept as well, so a module that failed to load is not tried again.
    static const ReadFile read = [] {
        void* handle = LoadableModule::open(kModuleFile, "model file module");
        return handle ? reinterpret_cast<ReadFile>(dlsym(handle, "beamdeskReadMeshFile")) : nullptr;
    }();
    return read;
}

// Faces the file holds at least, counted without parsing it, stopping once
// past `limit`: a binary STL states its count, an OBJ has one "f" line per
// face. -1 where the file does not tell so cheaply.
qint64 countedFaces(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("stl")) {
        // Binary: an 80-byte header, a little-endian count, 50 bytes a face.
        const QByteArray head = file.read(84);
        if (head.size() < 84)
            return -1;
        const quint32 count = qFromLittleEndian<quint32>(head.constData() + 80);
        // Two faces need 84 + 2 * 50 = 184 bytes. Any other size means a text STL or extra data,
        // where the four bytes cannot be relied on as a count. The product is taken in 64 bits
        // because a 32-bit count times 50 can overflow.
        return file.size() == 84 + qint64(count) * 50 ? qint64(count) : -1;
    }
    if (suffix != QLatin1String("obj"))
        return -1;
    qint64 faces = 0;
    char previous = '\n';
    QByteArray chunk;
    while (!(chunk = file.read(1 << 20)).isEmpty()) {
        const char* p = chunk.constData();
        const char* end = p + chunk.size();
        // A line may start exactly at a chunk's edge, so the last byte of the chunk before
        // decides; its initial '\n' makes the file's first line count too.
        if (previous == '\n' && *p == 'f')
            ++faces;
        while ((p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) != nullptr) {
            // A newline that ends the chunk leaves p at end: nothing is read there, and the test
            // on the next chunk takes over.
            if (++p < end && *p == 'f')
                ++faces;
        }
        previous = chunk.at(chunk.size() - 1);
        if (faces > limit)
            break;
    }
    return faces;
}

} // namespace

bool MeshModel::read(const QString& path, QString* error)
{
    // Emptied before anything can fail, so a failed read never leaves the former mesh behind.
    clear();
    const auto fail = [&](const QString& why) {
        clear();
        if (error)
            *error = QCoreApplication::translate("MeshModel", "无法读取模型文件 %1：%2").arg(QFileInfo(path).fileName(), why);
        return false;
    };
    const auto tooMany = [&] {
        return fail(QCoreApplication::translate("MeshModel", "模型超过 %1 个三角面").arg(kMaxTriangles));
    };
    if (countedFaces(path, kMaxTriangles) > kMaxTriangles)
        return tooMany();
    const ReadFile readFile = fileReader();
    if (!readFile)
        return fail(QStringLiteral("model file module not found"));
    FileData data;
    std::string why;
    if (!readFile(QFile::encodeName(path).constData(), &data, &why))
        return fail(QString::fromStdString(why));
    if (data.tris.empty())
        return fail(QCoreApplication::translate("MeshModel", "文件中没有三角面"));
    // Checked again after parsing: the early count may be -1, and an OBJ face with four corners is
    // one line but two triangles.
    if (qint64(data.tris.size()) > kMaxTriangles)
        return tooMany();
    m_verts = std::move(data.verts);
    m_tris = std::move(data.tris);
    // The reader fills uv for untextured parts too, with -1, so the list is taken only when some
    // part really uses the texture.
    if (data.anyUv && !data.texture.isNull()) {
        m_uv = std::move(data.uv);
        m_texture = data.texture.convertToFormat(QImage::Format_RGB32);
    }
    finish();
    return true;
}

void MeshModel::clear()
{
    m_verts.clear();
    m_tris.clear();
    m_normals.clear();
    m_uv.clear();
    m_texture = QImage();
    m_min = m_max = QVector3D();
}

void MeshModel::setMesh(std::vector<QVector3D> verts, std::vector<Triangle> tris)
{
    // Also drops the former texture and its coordinates, which are numbered by the old vertices.
    clear();
    m_verts = std::move(verts);
    m_tris = std::move(tris);
    finish();
}

void MeshModel::finish()
{
    m_normals.resize(m_tris.size());
    for (size_t i = 0; i < m_tris.size(); ++i) {
        const Triangle& t = m_tris[i];
        // Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1): counter-clockwise seen from above faces
        // up. A triangle without area gets a zero normal. The indices are not checked here and
        // must lie within m_verts.
        m_normals[i] = QVector3D::crossProduct(m_verts[t.b] - m_verts[t.a], m_verts[t.c] - m_verts[t.a]).normalized();
    }
    const float inf = std::numeric_limits<float>::infinity();
    QVector3D lo(inf, inf, inf), hi(-inf, -inf, -inf);
    for (const QVector3D& p : m_verts) {
        lo = QVector3D(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()), std::min(lo.z(), p.z()));
        hi = QVector3D(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()), std::max(hi.z(), p.z()));
    }
    // Without vertices lo and hi would still be infinite.
    m_min = m_verts.empty() ? QVector3D() : lo;
    m_max = m_verts.empty() ? QVector3D() : hi;
}

QVector3D MeshModel::orient(const QVector3D& p, int direction)
{
    // Proper rotations only, so the winding (and the outside) is kept.
    const float x = p.x(), y = p.y(), z = p.z();
    switch (direction) {
    case 1: return QVector3D(x, -y, -z);  // bottom up
    case 2: return QVector3D(-y, z, -x);  // left side up
    case 3: return QVector3D(y, z, x);    // right side up
    case 4: return QVector3D(x, z, -y);   // front up
    case 5: return QVector3D(-x, z, y);   // back up
    default: return p;
    }
}

// Works on the vertices as they stand, so turns add up: 4 applied twice takes (x, y, z) to (x, -y,
// -z), the same as 1.
void MeshModel::turn(int direction)
{
    for (QVector3D& p : m_verts)
        p = orient(p, direction);
    finish();
}

// The winding is left alone, so a matrix that mirrors would make the normals face inwards.
void MeshModel::rotate(const QMatrix4x4& m)
{
    for (QVector3D& p : m_verts)
        p = m.map(p);
    finish();
}
