#include "meshmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <limits>

namespace {

// The texture a material names: embedded in the file ("*0" or by name, as
// ".glb" does) or an image file beside the model (".obj" with ".mtl").
QImage materialTexture(const aiScene* scene, const aiMaterial* mat, const QString& folder)
{
    for (aiTextureType kind : {aiTextureType_BASE_COLOR, aiTextureType_DIFFUSE}) {
        aiString name;
        if (mat->GetTextureCount(kind) == 0 || mat->GetTexture(kind, 0, &name) != AI_SUCCESS)
            continue;
        if (const aiTexture* tex = scene->GetEmbeddedTexture(name.C_Str())) {
            if (tex->mHeight == 0) // compressed (PNG, JPEG): mWidth bytes
                return QImage::fromData(reinterpret_cast<const uchar*>(tex->pcData), int(tex->mWidth));
            QImage img(int(tex->mWidth), int(tex->mHeight), QImage::Format_ARGB32);
            for (unsigned y = 0; y < tex->mHeight; ++y) {
                for (unsigned x = 0; x < tex->mWidth; ++x) {
                    const aiTexel& t = tex->pcData[y * tex->mWidth + x];
                    img.setPixel(int(x), int(y), qRgba(t.r, t.g, t.b, t.a));
                }
            }
            return img;
        }
        const QImage img(QDir(folder).filePath(QString::fromUtf8(name.C_Str())));
        if (!img.isNull())
            return img;
    }
    return QImage();
}

} // namespace

bool MeshModel::read(const QString& path, QString* error)
{
    clear();
    const auto fail = [&](const QString& why) {
        clear();
        if (error)
            *error = QCoreApplication::translate("MeshModel", "无法读取模型文件 %1：%2").arg(QFileInfo(path).fileName(), why);
        return false;
    };
    // Vertices are not joined: nothing here needs shared corners, and
    // joining a large model costs seconds and much memory.
    Assimp::Importer importer;
    // Points and lines carry no surface; every part is placed by its node.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    const aiScene* scene = importer.ReadFile(QFile::encodeName(path).constData(),
                                             aiProcess_Triangulate | aiProcess_PreTransformVertices
                                                 | aiProcess_SortByPType);
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE))
        return fail(QString::fromUtf8(importer.GetErrorString()));

    const QString folder = QFileInfo(path).absolutePath();
    int texturedMaterial = -1;
    for (unsigned m = 0; m < scene->mNumMaterials && texturedMaterial < 0; ++m) {
        m_texture = materialTexture(scene, scene->mMaterials[m], folder);
        if (!m_texture.isNull())
            texturedMaterial = int(m);
    }
    bool anyUv = false;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        const aiMesh* mesh = scene->mMeshes[i];
        if (!(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
            continue;
        const unsigned base = unsigned(m_verts.size());
        const bool uv = texturedMaterial >= 0 && int(mesh->mMaterialIndex) == texturedMaterial
                        && mesh->HasTextureCoords(0);
        anyUv = anyUv || uv;
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            const aiVector3D& p = mesh->mVertices[v];
            m_verts.emplace_back(p.x, p.y, p.z);
            if (uv)
                m_uv.emplace_back(mesh->mTextureCoords[0][v].x, mesh->mTextureCoords[0][v].y);
            else
                m_uv.emplace_back(-1.0f, -1.0f); // untextured part
        }
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices == 3)
                m_tris.push_back({base + face.mIndices[0], base + face.mIndices[1], base + face.mIndices[2]});
        }
    }
    if (m_tris.empty())
        return fail(QCoreApplication::translate("MeshModel", "文件中没有三角面"));
    if (!anyUv || m_texture.isNull()) {
        m_uv.clear();
        m_texture = QImage();
    } else {
        m_texture = m_texture.convertToFormat(QImage::Format_RGB32);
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
        m_normals[i] = QVector3D::crossProduct(m_verts[t.b] - m_verts[t.a], m_verts[t.c] - m_verts[t.a]).normalized();
    }
    const float inf = std::numeric_limits<float>::infinity();
    QVector3D lo(inf, inf, inf), hi(-inf, -inf, -inf);
    for (const QVector3D& p : m_verts) {
        lo = QVector3D(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()), std::min(lo.z(), p.z()));
        hi = QVector3D(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()), std::max(hi.z(), p.z()));
    }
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

void MeshModel::turn(int direction)
{
    for (QVector3D& p : m_verts)
        p = orient(p, direction);
    finish();
}

void MeshModel::rotate(const QMatrix4x4& m)
{
    for (QVector3D& p : m_verts)
        p = m.map(p);
    finish();
}
