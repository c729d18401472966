#include "meshviewdialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

#include "objects/cobj3d.h"
#include "objects/meshtopview.h"

MeshViewDialog::MeshViewDialog(const MeshModel& mesh, QWidget* parent)
    : QDialog(parent)
    , m_mesh(mesh)
{
    setObjectName(QStringLiteral("MeshViewDialog"));
    setWindowTitle(tr("模型预览"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(200, 200);
}

void MeshViewDialog::setView(double yaw, double pitch)
{
    m_yaw = yaw;
    m_pitch = std::clamp(pitch, -180.0, 180.0);
    render();
    update();
}

void MeshViewDialog::render()
{
    const int w = std::max(1, width()), h = std::max(1, height());
    m_picture = QImage(w, h, QImage::Format_ARGB32);
    m_picture.fill(QColor(48, 48, 56));
    if (m_mesh.isEmpty())
        return;
    // Turned about its own centre, then seen from above like the canvas
    // picture: the top view of the turned model is the view.
    MeshModel turned = m_mesh;
    const QVector3D centre = (m_mesh.minCorner() + m_mesh.maxCorner()) / 2;
    QMatrix4x4 m;
    m.rotate(float(m_pitch), 1, 0, 0);
    m.rotate(float(m_yaw), 0, 0, 1);
    m.translate(-centre);
    turned.rotate(m);
    const QVector3D ext = turned.maxCorner() - turned.minCorner();
    const double scale = m_zoom * std::min(ext.x() > 0 ? w / double(ext.x()) : 1e9, ext.y() > 0 ? h / double(ext.y()) : 1e9);
    const int pw = std::max(1, int(ext.x() * scale)), ph = std::max(1, int(ext.y() * scale));
    const MeshFit fit(turned, pw, ph, double(ext.z()) * scale);
    const QImage shaded = MeshTopView(turned, fit, pw, ph).shaded(nullptr);
    QPainter p(&m_picture);
    p.drawImage((w - pw) / 2, (h - ph) / 2, shaded);
}

void MeshViewDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_picture.size() != size())
        render();
    p.drawImage(0, 0, m_picture);
}

void MeshViewDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    render();
}

void MeshViewDialog::mousePressEvent(QMouseEvent* e)
{
    m_lastPos = e->pos();
}

void MeshViewDialog::mouseMoveEvent(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const QPoint d = e->pos() - m_lastPos;
    m_lastPos = e->pos();
    setView(m_yaw + d.x() * 0.5, m_pitch + d.y() * 0.5);
}

void MeshViewDialog::wheelEvent(QWheelEvent* e)
{
    m_zoom = std::clamp(m_zoom * (e->angleDelta().y() > 0 ? 1.1 : 1 / 1.1), 0.1, 5.0);
    render();
    update();
}

// The hook of the 3D page's mesh-view button. The page hands the area as
// (main window width - 50, height - 50, 25, 25): the size first, then the
// margins; a view with no model opens nothing.
void CObj3D::view3DMesh(int x, int y, int width, int height, QWidget* parent)
{
    if (m_mesh.isEmpty())
        return;
    auto* view = new MeshViewDialog(m_mesh, parent);
    view->setGeometry(QRect(QPoint(width, height), QSize(std::max(200, x), std::max(200, y))));
    if (parent)
        view->move(parent->mapToGlobal(QPoint(width, height)));
    view->show();
}
