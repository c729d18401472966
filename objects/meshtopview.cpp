#include "meshtopview.h"

#include <QVector2D>

#include <algorithm>
#include <cmath>

MeshTopView::MeshTopView(const MeshModel& mesh, const MeshFit& fit, int width, int height, bool withSurface)
    : m_mesh(mesh)
    , m_fit(fit)
    , m_w(std::max(1, width))
    , m_h(std::max(1, height))
{
    const QVector3D box = fit.mm(QVector3D(fit.hi.x(), fit.lo.y(), fit.hi.z()));
    m_pitchX = box.x() > 0 ? box.x() / float(m_w) : 1;
    m_pitchY = box.y() > 0 ? box.y() / float(m_h) : 1;
    const size_t n = size_t(m_w) * size_t(m_h);
    m_depth.assign(n, -1.0f);
    if (withSurface) {
        m_tri.assign(n, -1);
        m_b1.assign(n, 0);
        m_b2.assign(n, 0);
    }

    const auto& verts = mesh.vertices();
    const auto& tris = mesh.triangles();
    for (size_t t = 0; t < tris.size(); ++t) {
        // Pixel space: pixel centres at integer + 0.5.
        QVector3D p[3];
        const unsigned idx[3] = {tris[t].a, tris[t].b, tris[t].c};
        for (int k = 0; k < 3; ++k) {
            const QVector3D q = fit.mm(verts[idx[k]]);
            p[k] = QVector3D(q.x() / m_pitchX, q.y() / m_pitchY, q.z());
        }
        const float area = (p[1].x() - p[0].x()) * (p[2].y() - p[0].y()) - (p[2].x() - p[0].x()) * (p[1].y() - p[0].y());
        if (std::fabs(area) < 1e-12f)
            continue; // seen edge-on
        const int r0 = std::max(0, int(std::floor(std::min({p[0].y(), p[1].y(), p[2].y()}))));
        const int r1 = std::min(m_h - 1, int(std::ceil(std::max({p[0].y(), p[1].y(), p[2].y()}))));
        const float inv = 1.0f / area;
        for (int r = r0; r <= r1; ++r) {
            const float y = float(r) + 0.5f;
            // The row's stretch inside the triangle (a pixel wider each
            // side, for the tolerance below): long thin triangles cost
            // their area, not their box.
            float xl = 1e30f, xr = -1e30f;
            for (int k = 0; k < 3; ++k) {
                const QVector3D& u = p[k];
                const QVector3D& v = p[(k + 1) % 3];
                if ((u.y() <= y) == (v.y() <= y))
                    continue;
                const float x = u.x() + (y - u.y()) * (v.x() - u.x()) / (v.y() - u.y());
                xl = std::min(xl, x);
                xr = std::max(xr, x);
            }
            if (xl > xr)
                continue;
            const int c0 = std::max(0, int(std::floor(xl)) - 1);
            const int c1 = std::min(m_w - 1, int(std::ceil(xr)) + 1);
            for (int c = c0; c <= c1; ++c) {
                const float x = float(c) + 0.5f;
                // Barycentric weights by signed areas; a small tolerance
                // closes the seams between neighbouring triangles.
                const float w1 = ((x - p[0].x()) * (p[2].y() - p[0].y()) - (p[2].x() - p[0].x()) * (y - p[0].y())) * inv;
                const float w2 = ((p[1].x() - p[0].x()) * (y - p[0].y()) - (x - p[0].x()) * (p[1].y() - p[0].y())) * inv;
                const float w0 = 1.0f - w1 - w2;
                if (w0 < -1e-5f || w1 < -1e-5f || w2 < -1e-5f)
                    continue;
                const float z = w0 * p[0].z() + w1 * p[1].z() + w2 * p[2].z();
                const size_t i = size_t(r) * size_t(m_w) + size_t(c);
                if (z > m_depth[i]) {
                    m_depth[i] = std::max(0.0f, z);
                    if (withSurface) {
                        m_tri[i] = int(t);
                        m_b1[i] = w1;
                        m_b2[i] = w2;
                    }
                }
            }
        }
    }
}

QImage MeshTopView::heightMap(double zLen, bool reverse) const
{
    QImage img(m_w, m_h, QImage::Format_Grayscale8);
    const float scale = zLen > 0 ? float(255.0 / zLen) : 0;
    for (int r = 0; r < m_h; ++r) {
        uchar* line = img.scanLine(r);
        for (int c = 0; c < m_w; ++c) {
            const float z = m_depth[size_t(r) * size_t(m_w) + size_t(c)];
            if (z < 0) {
                line[c] = 0;
                continue;
            }
            const int g = std::clamp(int(std::lround(z * scale)), 0, 255);
            line[c] = uchar(reverse ? 255 - g : g);
        }
    }
    return img;
}

QImage MeshTopView::shaded(const QImage* texture) const
{
    QImage img(m_w, m_h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    if (m_tri.empty())
        return img;
    const QVector3D light = QVector3D(-0.4f, 0.4f, 1.0f).normalized(); // from the upper left: model x right, y up, z to the viewer
    const auto& normals = m_mesh.normals();
    const auto& tris = m_mesh.triangles();
    const auto& uv = m_mesh.texCoords();
    const bool textured = texture && !texture->isNull() && !uv.empty();
    for (int r = 0; r < m_h; ++r) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(r));
        for (int c = 0; c < m_w; ++c) {
            const size_t i = size_t(r) * size_t(m_w) + size_t(c);
            const int t = m_tri[i];
            if (t < 0)
                continue;
            // The normal of the stretched model: divide by the stretch.
            const QVector3D n0 = normals[size_t(t)];
            QVector3D n(m_fit.sx > 0 ? n0.x() / m_fit.sx : 0, m_fit.sy > 0 ? n0.y() / m_fit.sy : 0,
                        m_fit.sz > 0 ? n0.z() / m_fit.sz : 1);
            n.normalize();
            const float lit = 0.25f + 0.75f * std::fabs(QVector3D::dotProduct(n, light));
            QRgb colour = qRgb(200, 200, 200);
            if (textured) {
                const MeshModel::Triangle& tr = tris[size_t(t)];
                const float w1 = m_b1[i], w2 = m_b2[i];
                const QVector2D a = uv[tr.a], b = uv[tr.b], d = uv[tr.c];
                if (a.x() >= 0 && b.x() >= 0 && d.x() >= 0) {
                    const QVector2D q = a * (1 - w1 - w2) + b * w1 + d * w2;
                    // v counts upwards; wrap repeats the texture.
                    float u = q.x() - std::floor(q.x());
                    float v = q.y() - std::floor(q.y());
                    const int tx = std::clamp(int(u * float(texture->width())), 0, texture->width() - 1);
                    const int ty = std::clamp(int((1.0f - v) * float(texture->height())), 0, texture->height() - 1);
                    colour = texture->pixel(tx, ty);
                }
            }
            line[c] = qRgb(int(float(qRed(colour)) * lit), int(float(qGreen(colour)) * lit), int(float(qBlue(colour)) * lit));
        }
    }
    return img;
}
