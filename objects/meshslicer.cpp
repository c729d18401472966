/*
 * Sweeps a horizontal plane up through the fitted triangles and turns each cut into evenly spaced
 * points. The constructor works out every triangle's height range in millimetres and sorts the
 * triangles by their lowest point; nextLayer() then only moves forward through that order, adding
 * triangles the plane has reached and dropping those it has passed. The mesh is held by reference,
 * so it must outlive the slicer and stay unchanged between calls.
 */
#include "meshslicer.h"

#include <algorithm>
#include <cmath>

#include "objects/cobj3d.h"

MeshSlicer::MeshSlicer(const MeshModel& mesh, const MeshFit& fit, double zLen, double pitch, double density)
    : m_mesh(mesh)
    , m_fit(fit)
    , m_pitch(pitch)
    , m_step(density > 0 ? 1.0 / density : 0)
{
    // Written as negations so that NaN is refused too; m_layers then stays 0 and the first
    // nextLayer() returns false.
    if (!(pitch > 0) || !(density > 0) || !(zLen > 0) || mesh.isEmpty())
        return;
    // The small excess keeps 10 / 0.1 at 100 layers.
    m_layers = std::max(1, int(zLen / pitch + 1e-9));
    const auto& verts = mesh.vertices();
    const auto& tris = mesh.triangles();
    m_lowZ.resize(tris.size());
    m_highZ.resize(tris.size());
    m_byLow.resize(tris.size());
    for (size_t t = 0; t < tris.size(); ++t) {
        const float a = fit.mm(verts[tris[t].a]).z(), b = fit.mm(verts[tris[t].b]).z(), c = fit.mm(verts[tris[t].c]).z();
        m_lowZ[t] = std::min({a, b, c});
        m_highZ[t] = std::max({a, b, c});
        m_byLow[t] = unsigned(t);
    }
    std::sort(m_byLow.begin(), m_byLow.end(), [this](unsigned a, unsigned b) { return m_lowZ[a] < m_lowZ[b]; });
}

bool MeshSlicer::nextLayer(std::vector<NM_3D_POINT>& out)
{
    out.clear();
    if (m_next >= m_layers)
        return false;
    // The middle of the layer: with a pitch of 0.1 the planes lie at 0.05, 0.15 and so on.
    const float z = float((m_next + 0.5) * m_pitch);
    ++m_next;
    while (m_entered < m_byLow.size() && m_lowZ[m_byLow[m_entered]] <= z)
        m_active.push_back(m_byLow[m_entered++]);
    // Triangles wholly below the plane never come back.
    m_active.erase(std::remove_if(m_active.begin(), m_active.end(), [&](unsigned t) { return m_highZ[t] < z; }),
                   m_active.end());

    const auto& verts = m_mesh.vertices();
    const auto& tris = m_mesh.triangles();
    // Distance still to go before the next point: carried from one cut
    // segment to the next, so a layer holds its cut length x density points.
    double carry = m_step * 0.5;
    for (unsigned t : m_active) {
        const QVector3D p[3] = {m_fit.mm(verts[tris[t].a]), m_fit.mm(verts[tris[t].b]), m_fit.mm(verts[tris[t].c])};
        QVector3D ends[2];
        int found = 0;
        for (int k = 0; k < 3 && found < 2; ++k) {
            const QVector3D& u = p[k];
            const QVector3D& v = p[(k + 1) % 3];
            // Half-open test: a vertex on the plane counts for one edge.
            if ((u.z() <= z) == (v.z() <= z))
                continue;
            // With u at 0, v at 4 and the plane at 1, f is 0.25. The divisor is never zero, as the
            // test above put the ends on different sides.
            const float f = (z - u.z()) / (v.z() - u.z());
            ends[found++] = u + (v - u) * f;
        }
        // A triangle lying flat in the plane has no crossing edge and leaves carry as it was.
        if (found < 2)
            continue;
        const double len = double((ends[1] - ends[0]).toVector2D().length());
        double at = carry;
        while (at <= len) {
            const QVector3D q = ends[0] + (ends[1] - ends[0]) * float(len > 0 ? at / len : 0);
            NM_3D_POINT pt;
            pt.x = q.x();
            pt.y = q.y();
            pt.z = z;
            out.push_back(pt);
            at += m_step;
        }
        // With a step of 1, a carry of 0.5 and a length of 2.2, points fall at 0.5 and 1.5; the
        // next would be at 2.5, so 0.3 is left for the following segment.
        carry = at - len;
    }
    return true;
}
