// The program's only user of assimp, which with the libraries it brings
// costs every start several megabytes and their loading; built as a module
// of its own, it is loaded the first time a model file is read
// (objects/meshmodel.cpp).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <exception>
#include <string>

#include "objects/meshmodel.h"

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

// The file read into out; false with assimp's reason.
bool readMeshFile(const char* path, MeshModel::FileData* out, std::string* error)
{
    // Vertices are not joined: nothing here needs shared corners, and
    // joining a large model costs seconds and much memory.
    Assimp::Importer importer;
    // Points and lines carry no surface; every part is placed by its node.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    const aiScene* scene =
        importer.ReadFile(path, aiProcess_Triangulate | aiProcess_PreTransformVertices | aiProcess_SortByPType);
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        *error = importer.GetErrorString();
        return false;
    }

    const QString folder = QFileInfo(QFile::decodeName(path)).absolutePath();
    int texturedMaterial = -1;
    for (unsigned m = 0; m < scene->mNumMaterials && texturedMaterial < 0; ++m) {
        out->texture = materialTexture(scene, scene->mMaterials[m], folder);
        if (!out->texture.isNull())
            texturedMaterial = int(m);
    }
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        const aiMesh* mesh = scene->mMeshes[i];
        if (!(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
            continue;
        const unsigned base = unsigned(out->verts.size());
        const bool uv = texturedMaterial >= 0 && int(mesh->mMaterialIndex) == texturedMaterial
                        && mesh->HasTextureCoords(0);
        out->anyUv = out->anyUv || uv;
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            const aiVector3D& p = mesh->mVertices[v];
            out->verts.emplace_back(p.x, p.y, p.z);
            if (uv)
                out->uv.emplace_back(mesh->mTextureCoords[0][v].x, mesh->mTextureCoords[0][v].y);
            else
                out->uv.emplace_back(-1.0f, -1.0f); // untextured part
        }
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices == 3)
                out->tris.push_back({base + face.mIndices[0], base + face.mIndices[1], base + face.mIndices[2]});
        }
    }
    return true;
}

} // namespace

extern "C" {

// False with assimp's reason when the file cannot be read as a model.
__attribute__((visibility("default"))) bool beamdeskReadMeshFile(const char* path, MeshModel::FileData* out,
                                                                 std::string* error)
{
    // Whatever assimp lets through (it catches its importers' errors only
    // where it was built to) and a failed allocation here: a reason, never
    // an exception across the module's edge.
    try {
        return readMeshFile(path, out, error);
    } catch (const std::exception& e) {
        *out = MeshModel::FileData();
        *error = e.what();
        return false;
    }
}
}
