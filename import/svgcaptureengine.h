#pragma once

#include <QList>
#include <QPaintEngine>
#include <QPainterPath>

// A paint engine that draws nothing and keeps the outline of every stroked
// shape, mapped through the painter's transform. Fill passes (drawn without a
// pen) are left out, so a shape that is filled and stroked is kept once.
class SvgCaptureEngine : public QPaintEngine
{
public:
    SvgCaptureEngine();

    bool begin(QPaintDevice* device) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;
    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override;
    void drawPolygon(const QPoint* points, int pointCount, PolygonDrawMode mode) override;
    void drawPoints(const QPointF* points, int pointCount) override;
    void drawPoints(const QPoint* points, int pointCount) override;
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override;
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override;
    Type type() const override;

    const QList<QPainterPath>& paths() const { return m_paths; }

private:
    bool stroking() const;
    void keep(const QPainterPath& path);

    QList<QPainterPath> m_paths;
};
