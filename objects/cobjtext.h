#pragma once

#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QString>

#include "objects/cobjtextbase.h"
#include "objects/itempaintcache.h"

// Type 4: lines of text turned into one outline path per glyph, laid out
// straight (aligned to the first line) or along a circular arc per line.
// Geometry is in item-relative virtual units; the font's pixel size is the
// text height in virtual units, so glyph outlines come out at marking scale.
class CObjText : public CObjTextBase
{
    Q_OBJECT
public:
    explicit CObjText(CObjBase* parent = nullptr);

    void setProperty(QMap<QString, QVariant>& map, bool rebuild) override;
    QVariantMap getProperty() override;
    // A text read from a file that stores its outline: the properties, and
    // the stored outline in place of a fresh layout.
    void setPropertyWithPaths(QVariantMap& map, const QList<QPainterPath>& paths);
    CObjBase* cloneObj(CObjBase* target) override;

    void createTextPath() override;
    QPainterPath oneLineTextToArcPathBySetR(QString& line, int rotateDirection, int charDirection,
                                            QPointF& centre, double radius, double startAngle, double y);
    QPainterPath oneLineTextToArcPathByAutoR(QString& line, double offset, QPointF& centre, double,
                                             double sweep);

    // Items drawn small on screen are drawn from an image of their last
    // drawing while nothing it depends on has changed (checked on each paint).
    // Off: every paint rasterises the outlines.
    static void setPaintCacheEnabled(bool on);
    static bool paintCacheEnabled();

protected:
    bool m_bKeepLayout = false; // setProperty leaves the final layout out
    bool m_bArcEnable = false;
    bool m_bArcCenter = true;
    int m_nArcRotateDirection = 0;
    int m_nArcCharDirection = 0;
    int m_nArcRadius = 20;
    double m_dArcStartAngle = 150.0;
    int m_nArcArrangeType = 0;
    double m_dArcSpacingStep = 0.0;
    double m_dArcSweepAngle = 120.0;

private:
    ItemPaintCache::SourceRef paintSource(bool selected) const override;
    void paintSourceTo(QPainter* painter, const ItemPaintCache::Source& source) const override;
};
