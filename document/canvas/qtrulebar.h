#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

class QGraphicsView;

// Ruler along the top or left edge of the canvas. The range is in scene
// (real) units; labels are device mm with the origin at the field centre,
// X to the right, Y up.
class QtRuleBar : public QWidget
{
    Q_OBJECT
public:
    // One drawn tick, for the paint and for checking the tick layout.
    struct Tick
    {
        double value;   // scene units
        int pixel;      // along the ruler
        int length;     // pixels, hanging from the canvas-side edge
        int level;      // 0 = labelled level
        QString label;  // empty when not labelled
    };

    QtRuleBar(Qt::Orientation orientation, QGraphicsView* view, QWidget* parent = nullptr);

    void setRealSize(float w, float h);
    void setDevSize(float w, float h);
    void setRange(double lower, double upper, double maxSize);
    void updatePosition(const QPoint& p);
    float getDevXFromRealX(float x) const;
    float getDevYFromRealY(float y) const;

    // Ticks and labels for the current range and size (what drawTicker paints).
    QList<Tick> ticks() const;
    // Label text of a device-mm value ("%d", or "%dk" for whole thousands >= 2000).
    static QString labelText(int value);

    Qt::Orientation orientation() const { return m_nOrientation; }
    QPoint position() const { return m_ptPos; }
    double lower() const { return m_dLower; }
    double upper() const { return m_dUpper; }

    void drawTicker(QPainter* painter);
    void drawPos(QPainter* painter);

    static const double s_scales[16];
    static const int s_subdivisions[5];

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_nOrientation;
    QPoint m_ptPos;
    QColor m_colorBackground = QColor(255, 255, 255, 255);
    QGraphicsView* m_pView = nullptr;
    double m_dLower = 0;
    double m_dUpper = 0;
    double m_dMaxSize = 0;
    float m_fDevWidth = 100;
    float m_fDevHeight = 100;
    float m_fRealWidth = 1000;
    float m_fRealHeight = 1000;
};
