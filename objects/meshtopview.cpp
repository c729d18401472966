#include "meshtopview.h"

#include <QVector2D>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>

namespace {

// Pixels tried per row besides those inside the face: the edge walk and
// the pixel either side.
constexpr double kRowSteps = 6;
// The most cells a face's box is checked against before it is drawn (its
// setup bounded whatever its shape).
constexpr int kMaxCellsTried = 16;
// The picture's longer side never drops below this, whatever it costs.
constexpr int kMinPreviewSide = 16;

// A position's bits, -0 as 0, mixed into 64 bits.
quint64 positionHash(const QVector3D& p)
{
    quint64 h = 1469598103934665603ull;
    for (float v : {p.x(), p.y(), p.z()}) {
        quint32 bits;
        v = v == 0.0f ? 0.0f : v;
        std::memcpy(&bits, &v, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    return h ^ (h >> 29);
}

// Keys (hash in the upper 32 bits, face number below) given in face order,
// sorted by hash and, within one hash, still in face order: a stable radix
// sort on the hash, a byte a pass (few enough buckets for the pages
// written at once to stay mapped).
void sortByHash(std::vector<quint64>& keys)
{
    constexpr int kBits = 8;
    constexpr size_t kBuckets = size_t(1) << kBits;
    std::vector<quint64> out(keys.size());
    for (int shift = 32; shift < 64; shift += kBits) {
        std::vector<size_t> start(kBuckets + 1, 0);
        for (quint64 k : keys)
            ++start[((k >> shift) & (kBuckets - 1)) + 1];
        for (size_t b = 1; b <= kBuckets; ++b)
            start[b] += start[b - 1];
        for (quint64 k : keys)
            out[start[(k >> shift) & (kBuckets - 1)]++] = k;
        keys.swap(out);
    }
}

// The faces whose three corners (in any order) lie where no earlier
// face's do, in their order. Positions, not vertex numbers: a file that
// gives every face vertices of its own repeats faces as well.
std::vector<unsigned> distinctFaces(const std::vector<QVector3D>& verts, const std::vector<MeshModel::Triangle>& tris)
{
    const auto corners = [&](unsigned t) {
        std::array<QVector3D, 3> c{verts[tris[t].a], verts[tris[t].b], verts[tris[t].c]};
        std::sort(c.begin(), c.end(), [](const QVector3D& p, const QVector3D& q) {
            return p.x() != q.x() ? p.x() < q.x() : p.y() != q.y() ? p.y() < q.y() : p.z() < q.z();
        });
        return c;
    };
    // By a hash that does not depend on the corners' order; the faces of
    // one hash are compared in full. Each position is hashed once, however
    // many faces share it. A key is the hash's upper 32 bits over the face
    // number: a few thousand chance matches among millions of faces cost
    // less than sorting twice the bytes.
    std::vector<quint64> at(verts.size());
    for (size_t i = 0; i < verts.size(); ++i)
        at[i] = positionHash(verts[i]);
    std::vector<quint64> keys(tris.size());
    for (size_t t = 0; t < tris.size(); ++t) {
        const quint64 a = at[tris[t].a], b = at[tris[t].b], c = at[tris[t].c];
        const quint64 h = (a + b + c) * 0x9e3779b97f4a7c15ull ^ (a ^ b ^ c);
        keys[t] = (h & 0xffffffff00000000ull) | quint64(t);
    }
    sortByHash(keys);
    std::vector<char> keep(tris.size(), 0);
    std::vector<unsigned> kept;
    for (size_t i = 0; i < keys.size();) {
        // A run of equal hashes is one face, or copies of one: each face
        // unless one kept from the run has its corners.
        size_t end = i + 1;
        while (end < keys.size() && keys[end] >> 32 == keys[i] >> 32)
            ++end;
        kept.clear();
        for (size_t j = i; j < end; ++j) {
            const unsigned t = unsigned(keys[j]);
            bool seen = false;
            if (end - i > 1) {
                const std::array<QVector3D, 3> c = corners(t);
                for (size_t k = 0; k < kept.size() && !seen; ++k)
                    seen = corners(kept[k]) == c;
            }
            if (!seen) {
                keep[t] = 1;
                kept.push_back(t);
            }
        }
        i = end;
    }
    std::vector<unsigned> faces;
    faces.reserve(size_t(std::count(keep.begin(), keep.end(), char(1))));
    for (size_t t = 0; t < keep.size(); ++t) {
        if (keep[t])
            faces.push_back(unsigned(t));
    }
    return faces;
}

} // namespace

MeshTopView::MeshTopView(const MeshModel& mesh, const MeshFit& fit, int width, int height, bool withSurface, Empty)
    : m_mesh(mesh)
    , m_fit(fit)
    , m_w(std::max(1, width))
    , m_h(std::max(1, height))
    , m_withSurface(withSurface)
{
    const QVector3D box = fit.mm(QVector3D(fit.hi.x(), fit.lo.y(), fit.hi.z()));
    m_pitchX = box.x() > 0 ? box.x() / float(m_w) : 1;
    m_pitchY = box.y() > 0 ? box.y() / float(m_h) : 1;
    // Pixel space: pixel centres at integer + 0.5; z stays in mm.
    const auto& verts = mesh.vertices();
    m_pixel.resize(verts.size());
    for (size_t i = 0; i < verts.size(); ++i) {
        const QVector3D q = fit.mm(verts[i]);
        m_pixel[i] = QVector3D(q.x() / m_pitchX, q.y() / m_pitchY, q.z());
    }
}

MeshTopView::MeshTopView(const MeshModel& mesh, const MeshFit& fit, int width, int height, bool withSurface)
    : MeshTopView(mesh, fit, width, height, withSurface, Empty())
{
    rasterise(nullptr, false);
    m_pixel = std::vector<QVector3D>();
}

MeshTopView MeshTopView::preview(const MeshModel& mesh, const MeshFit& fit, int width, int height, double maxSteps)
{
    MeshTopView view(mesh, fit, width, height, true, Empty());
    std::vector<unsigned> distinct;
    const std::vector<unsigned>* faces = nullptr;
    Cost c = view.cost(nullptr);
    if (c.at(1) > maxSteps) {
        // Faces repeated over the same corners (a file of 80,000 faces on
        // four points) would each cover the same pixels again.
        distinct = distinctFaces(mesh.vertices(), mesh.triangles());
        faces = &distinct;
        c = view.cost(faces);
    }
    if (c.at(1) > maxSteps) {
        // The largest scale whose cost stays within the bound; the
        // vertices are scaled with the picture.
        const double a = c.area, b = c.rows;
        double scale = a > 0 ? (-b + std::sqrt(b * b + 4 * a * maxSteps)) / (2 * a) : maxSteps / std::max(1.0, b);
        const int longer = std::max(view.m_w, view.m_h);
        scale = std::clamp(scale, std::min(1.0, double(kMinPreviewSide) / longer), 1.0);
        const int w = std::max(1, int(std::lround(view.m_w * scale)));
        const int h = std::max(1, int(std::lround(view.m_h * scale)));
        const float fx = float(w) / float(view.m_w), fy = float(h) / float(view.m_h);
        for (QVector3D& p : view.m_pixel)
            p = QVector3D(p.x() * fx, p.y() * fy, p.z());
        view.m_pitchX /= fx;
        view.m_pitchY /= fy;
        view.m_w = w;
        view.m_h = h;
    }
    view.rasterise(faces, true);
    view.m_pixel = std::vector<QVector3D>();
    return view;
}

MeshTopView::Cost MeshTopView::cost(const std::vector<unsigned>* faces) const
{
    const auto& tris = m_mesh.triangles();
    const size_t n = faces ? faces->size() : tris.size();
    Cost c;
    for (size_t k = 0; k < n; ++k) {
        const MeshModel::Triangle& t = tris[faces ? (*faces)[k] : k];
        const QVector3D& p0 = m_pixel[t.a];
        const QVector3D& p1 = m_pixel[t.b];
        const QVector3D& p2 = m_pixel[t.c];
        const float y0 = std::min({p0.y(), p1.y(), p2.y()}), y1 = std::max({p0.y(), p1.y(), p2.y()});
        const float x0 = std::min({p0.x(), p1.x(), p2.x()}), x1 = std::max({p0.x(), p1.x(), p2.x()});
        if (std::floor(x0) == std::floor(x1) && std::floor(y0) == std::floor(y1))
            continue; // a point
        const double cross = double(p1.x() - p0.x()) * double(p2.y() - p0.y())
                             - double(p2.x() - p0.x()) * double(p1.y() - p0.y());
        c.area += std::fabs(cross) / 2;
        c.rows += (double(y1 - y0) + 2) * kRowSteps;
    }
    return c;
}

void MeshTopView::rasterise(const std::vector<unsigned>* faces, bool points)
{
    const size_t n = size_t(m_w) * size_t(m_h);
    m_depth.assign(n, -1.0f);
    if (m_withSurface) {
        m_tri.assign(n, -1);
        m_b1.assign(n, 0);
        m_b2.assign(n, 0);
    }
    // Nothing drawn: every cell's lowest depth is known, -1.
    m_cellsX = (m_w + kCellSide - 1) / kCellSide;
    m_cellsY = (m_h + kCellSide - 1) / kCellSide;
    m_cellLow.assign(size_t(m_cellsX) * size_t(m_cellsY), -1.0f);
    m_cellStale.assign(m_cellLow.size(), 0);
    if (faces) {
        for (unsigned t : *faces)
            rasteriseFace(t, points);
    } else {
        const unsigned count = unsigned(m_mesh.triangles().size());
        for (unsigned t = 0; t < count; ++t)
            rasteriseFace(t, points);
    }
}

void MeshTopView::rasteriseFace(unsigned t, bool points)
{
    const MeshModel::Triangle& tri = m_mesh.triangles()[t];
    const QVector3D p[3] = {m_pixel[tri.a], m_pixel[tri.b], m_pixel[tri.c]};
    if (points) {
        const float x0 = std::min({p[0].x(), p[1].x(), p[2].x()}), x1 = std::max({p[0].x(), p[1].x(), p[2].x()});
        const float y0 = std::min({p[0].y(), p[1].y(), p[2].y()}), y1 = std::max({p[0].y(), p[1].y(), p[2].y()});
        const int c = int(std::floor(x0)), r = int(std::floor(y0));
        if (c == int(std::floor(x1)) && r == int(std::floor(y1))) {
            // Within one pixel: that pixel has the surface at the centroid.
            if (c < 0 || r < 0 || c >= m_w || r >= m_h)
                return;
            const float z = (p[0].z() + p[1].z() + p[2].z()) / 3;
            take(size_t(r) * size_t(m_w) + size_t(c), c, r, z, t, 1.0f / 3, 1.0f / 3);
            return;
        }
    }
    const float area = (p[1].x() - p[0].x()) * (p[2].y() - p[0].y()) - (p[2].x() - p[0].x()) * (p[1].y() - p[0].y());
    if (std::fabs(area) < 1e-12f)
        return; // seen edge-on
    const int r0 = std::max(0, int(std::floor(std::min({p[0].y(), p[1].y(), p[2].y()}))));
    const int r1 = std::min(m_h - 1, int(std::ceil(std::max({p[0].y(), p[1].y(), p[2].y()}))));
    // The face's heights are blends of its corners': above the highest one
    // only by the seam tolerance below (a few 1e-5 of the height range) and
    // float rounding, both well inside this margin. A pixel already higher
    // stays as it is, without working out the weights; a face whose box
    // lies in cells all higher is passed over whole.
    const float zTop = std::max({p[0].z(), p[1].z(), p[2].z()});
    const float zLow = std::min({p[0].z(), p[1].z(), p[2].z()});
    const float top = zTop + 1e-4f * ((zTop - zLow) + std::fabs(zTop));
    {
        const int c0 = std::max(0, int(std::floor(std::min({p[0].x(), p[1].x(), p[2].x()}))) - 1);
        const int c1 = std::min(m_w - 1, int(std::ceil(std::max({p[0].x(), p[1].x(), p[2].x()}))) + 1);
        if (r0 > r1 || c0 > c1)
            return;
        // Only for faces large enough to pay for the cells read.
        const int i0 = c0 / kCellSide, i1 = c1 / kCellSide, j0 = r0 / kCellSide, j1 = r1 / kCellSide;
        if ((c1 - c0 + 1) * (r1 - r0 + 1) >= 2 * kCellSide * kCellSide && (i1 - i0 + 1) * (j1 - j0 + 1) <= kMaxCellsTried
            && below(i0, i1, j0, j1, top))
            return;
    }
    const float inv = 1.0f / area;
    // Each edge's x per unit of y, worked out once for all rows.
    float slope[3];
    for (int k = 0; k < 3; ++k) {
        const QVector3D& u = p[k];
        const QVector3D& v = p[(k + 1) % 3];
        slope[k] = u.y() != v.y() ? (v.x() - u.x()) / (v.y() - u.y()) : 0;
    }
    for (int r = r0; r <= r1; ++r) {
        const float y = float(r) + 0.5f;
        // The row's stretch inside the triangle (a pixel wider each side,
        // for the tolerance below): long thin triangles cost their area,
        // not their box.
        float xl = 1e30f, xr = -1e30f;
        for (int k = 0; k < 3; ++k) {
            const QVector3D& u = p[k];
            const QVector3D& v = p[(k + 1) % 3];
            if ((u.y() <= y) == (v.y() <= y))
                continue;
            const float x = u.x() + (y - u.y()) * slope[k];
            xl = std::min(xl, x);
            xr = std::max(xr, x);
        }
        if (xl > xr)
            continue;
        const int c0 = std::max(0, int(std::floor(xl)) - 1);
        const int c1 = std::min(m_w - 1, int(std::ceil(xr)) + 1);
        const float* depth = m_depth.data() + size_t(r) * size_t(m_w);
        for (int c = c0; c <= c1; ++c) {
            if (depth[c] > top)
                continue;
            const float x = float(c) + 0.5f;
            // Barycentric weights by signed areas; a small tolerance closes
            // the seams between neighbouring triangles.
            const float w1 = ((x - p[0].x()) * (p[2].y() - p[0].y()) - (p[2].x() - p[0].x()) * (y - p[0].y())) * inv;
            const float w2 = ((p[1].x() - p[0].x()) * (y - p[0].y()) - (x - p[0].x()) * (p[1].y() - p[0].y())) * inv;
            const float w0 = 1.0f - w1 - w2;
            if (w0 < -1e-5f || w1 < -1e-5f || w2 < -1e-5f)
                continue;
            const float z = w0 * p[0].z() + w1 * p[1].z() + w2 * p[2].z();
            take(size_t(r) * size_t(m_w) + size_t(c), c, r, z, t, w1, w2);
        }
    }
}

bool MeshTopView::below(int i0, int i1, int j0, int j1, float z)
{
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            const size_t k = size_t(j) * size_t(m_cellsX) + size_t(i);
            if (m_cellStale[k]) {
                const int c0 = i * kCellSide, c1 = std::min(m_w, c0 + kCellSide);
                const int r0 = j * kCellSide, r1 = std::min(m_h, r0 + kCellSide);
                float low = m_depth[size_t(r0) * size_t(m_w) + size_t(c0)];
                for (int r = r0; r < r1; ++r) {
                    const float* row = m_depth.data() + size_t(r) * size_t(m_w);
                    low = std::min(low, *std::min_element(row + c0, row + c1));
                }
                m_cellLow[k] = low;
                m_cellStale[k] = 0;
            }
            if (!(m_cellLow[k] > z))
                return false;
        }
    }
    return true;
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
