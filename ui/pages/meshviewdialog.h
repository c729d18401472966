#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>

#include "objects/meshmodel.h"

// A small view of a 3D model, drawn in software: drag to turn it, the
// wheel to zoom. It keeps a copy of the model, so the object may change or
// go while the view is open.
class MeshViewDialog : public QDialog
{
    Q_OBJECT
public:
    MeshViewDialog(const MeshModel& mesh, QWidget* parent = nullptr);

    // Degrees about the vertical and the horizontal screen axes.
    double yaw() const { return m_yaw; }
    double pitch() const { return m_pitch; }
    void setView(double yaw, double pitch);
    // The picture last drawn (the view's own size).
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void render();

    MeshModel m_mesh;
    double m_yaw = 30;
    double m_pitch = -60;
    double m_zoom = 0.9; // share of the view the model fills
    QPoint m_lastPos;
    QImage m_picture;
};
