#pragma once

#include <QList>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRectF>

#include <vector>

// A paint engine that draws nothing and keeps the outline of every stroked
// shape, mapped through the painter's transform. Fill passes (drawn without a
// pen) are left out, so a shape that is filled and stroked is kept once.
//
// Each outline is kept as it leaves the engine: every sub-path as cubic
// segments (lines become cubics with their control points at a third and two
// thirds), coordinates rounded to float, sub-paths that are a start point
// alone dropped, outlines left with nothing dropped. The points are mapped as
// they are read, so no mapped copy of the drawn path is made.
class SvgCaptureEngine : public QPaintEngine
{
public:
    SvgCaptureEngine();

    bool begin(QPaintDevice* device) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;
    void drawPath(const QPainterPath& path) override;
    void drawRects(const QRectF* rects, int rectCount) override;
    void drawRects(const QRect* rects, int rectCount) override;
    void drawEllipse(const QRectF& r) override;
    void drawEllipse(const QRect& r) override;
    void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override;
    void drawPolygon(const QPoint* points, int pointCount, PolygonDrawMode mode) override;
    void drawPoints(const QPointF* points, int pointCount) override;
    void drawPoints(const QPoint* points, int pointCount) override;
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override;
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override;
    Type type() const override;

    // The kept outlines in drawing order.
    const QList<QPainterPath>& paths() const { return m_paths; }
    QList<QPainterPath> takePaths();
    // The union of the mapped control points of every kept outline (before
    // rounding, lone start points included).
    QRectF bounds() const { return m_bounds; }

private:
    bool stroking() const;
    void keep(const QPainterPath& path);
    void keepMapped(const QPainterPath& path, const QTransform& transform);
    void appendPoint(double x, double y);
    void finishSubpath(QPainterPath& out);

    QList<QPainterPath> m_paths;
    QRectF m_bounds;
    QPainterPath m_scratch;      // reused for rectangles, ellipses, polygons
    std::vector<float> m_points; // the current sub-path: start, then 3 points a segment
};
