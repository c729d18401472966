#pragma once

#include <QList>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRectF>

#include <memory>
#include <vector>

// A paint engine that draws nothing and keeps the outline of every stroked
// shape and of every drawn text, mapped through the painter's transform. Fill
// passes (drawn without a pen) are left out, so a shape that is filled and
// stroked is kept once.
//
// Each outline is kept as it will leave the engine: every sub-path as cubic
// segments (lines become cubics with their control points at a third and two
// thirds), coordinates rounded to float, sub-paths that are a start point
// alone dropped, outlines left with nothing dropped. The points are mapped as
// they are read, so no mapped copy of the drawn path is made, and kept as
// floats in blocks until takePaths() builds the painter paths: called once the
// drawn document is gone, that reuses the document's memory.
class SvgCaptureEngine : public QPaintEngine
{
public:
    // The fill that text is drawn with for capture ("#rrggbb"); no shape is
    // filled with it.
    static constexpr const char* kTextFill = "#000001";
    // Stroke colours of what marks a clip region in the drawing: where a
    // region starts (its shapes in user space, or in the clipped element's
    // bounding box), its shapes, and where it ends. No outline is kept of
    // them; each is kept as a marker beside the outlines (see kinds()).
    static constexpr const char* kClipBegin = "#c10000";
    static constexpr const char* kClipBeginBox = "#c10001";
    static constexpr const char* kClipShape = "#c20000";
    static constexpr const char* kClipEnd = "#c30000";
    enum Kind : quint8 { Outline, ClipBegin, ClipBeginBox, ClipShape, ClipEnd };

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

    // The kept outlines in drawing order; the engine is empty afterwards.
    // kinds, when given, gets what each is (all Outline unless the drawing
    // has clip regions).
    QList<QPainterPath> takePaths(std::vector<Kind>* kinds = nullptr);
    // The union of the mapped control points of every kept outline (before
    // rounding, lone start points included), markers left out.
    QRectF bounds() const { return m_bounds; }

private:
    bool stroking() const;
    Kind kind() const;
    bool fillingText() const;
    void keep(const QPainterPath& path);
    void keepMapped(const QPainterPath& path, const QTransform& transform);
    void appendPoint(double x, double y);
    bool finishSubpath();
    void store(const float* p, size_t n);

    QRectF m_bounds;
    QPainterPath m_scratch;      // reused for rectangles, ellipses, polygons, text
    std::vector<float> m_points; // the current sub-path: start, then 3 points a segment
    // The kept outlines: for each, its sub-path count, then for each sub-path
    // its float count times 2, plus 1 when closed; the floats in blocks small
    // enough to come from the heap.
    std::vector<quint32> m_records;
    std::vector<Kind> m_kinds; // one a kept outline
    bool m_marked = false;     // any kind but Outline kept
    std::vector<std::unique_ptr<float[]>> m_blocks;
    size_t m_blockUsed = 0;
};
