/*
 * Turns painting into a list of outlines: the draw calls for paths and polygons pass a pen check,
 * then have their shape mapped to device coordinates and appended to m_paths. Pen and transform
 * are read from the active painter at each call.
 */
#include "svgcaptureengine.h"

#include <QPainter>

// With all features claimed, QPainter leaves transforms to the engine, so shapes arrive unmapped
// and keep() has to map them.
SvgCaptureEngine::SvgCaptureEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

bool SvgCaptureEngine::begin(QPaintDevice*)
{
    // Painting again on the same engine drops outlines not yet taken.
    m_paths.clear();
    return true;
}

bool SvgCaptureEngine::end()
{
    return true;
}

void SvgCaptureEngine::updateState(const QPaintEngineState&) {}

bool SvgCaptureEngine::stroking() const
{
    // Text is drawn with a pen without brush: no outline either.
    return painter() && painter()->pen().style() != Qt::NoPen
           && painter()->pen().brush().style() != Qt::NoBrush;
}

void SvgCaptureEngine::keep(const QPainterPath& path)
{
    m_paths.append(painter()->transform().map(path));
}

void SvgCaptureEngine::drawPath(const QPainterPath& path)
{
    if (stroking())
        keep(path);
}

void SvgCaptureEngine::drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode)
{
    // The count check also guards the read of points[0] below.
    if (!stroking() || pointCount <= 0)
        return;
    QPainterPath path(points[0]);
    for (int i = 1; i < pointCount; ++i)
        path.lineTo(points[i]);
    // Three points give two segments as a polyline; other modes add a third back to the start.
    if (mode != PolylineMode)
        path.closeSubpath();
    keep(path);
}

void SvgCaptureEngine::drawPolygon(const QPoint* points, int pointCount, PolygonDrawMode mode)
{
    QVector<QPointF> real;
    real.reserve(pointCount);
    for (int i = 0; i < pointCount; ++i)
        real.append(points[i]);
    drawPolygon(real.constData(), pointCount, mode);
}

// Points, pictures and text carry no outline.
void SvgCaptureEngine::drawPoints(const QPointF*, int) {}

void SvgCaptureEngine::drawPoints(const QPoint*, int) {}

void SvgCaptureEngine::drawPixmap(const QRectF&, const QPixmap&, const QRectF&) {}

void SvgCaptureEngine::drawImage(const QRectF&, const QImage&, const QRectF&,
                                 Qt::ImageConversionFlags)
{
}

void SvgCaptureEngine::drawTextItem(const QPointF&, const QTextItem&) {}

QPaintEngine::Type SvgCaptureEngine::type() const
{
    return QPaintEngine::User;
}
