#pragma once

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>

#include "common/jobs_grblfixture.h"

class Document;

// An object for the moving-work builders: its marking data is what the test
// gives it (paths, polygons or an 8-bit picture), and it moves and measures
// itself the way the document kinds do: Offset moves the item, the box is
// that of its paths or of its picture.
class MovingDataObj : public FixedDataObj
{
public:
    explicit MovingDataObj(int type = TYPE_VECTOR) : FixedDataObj(type) {}

    QVariantMap getAllData() override;
    bool Offset(float dx, float dy, bool) override;
    bool GetBoundingBox(NM_RECT& rect) override;
    QRectF boundingRect() const override;

    QImage m_image;       // "QImage" data when m_strKind says so
    float m_fPitch = 0.1f; // mm per pixel
};

// Paths in absolute virtual units (the item stays at the scene origin).
MovingDataObj* addVirtualPaths(Document& doc, const QList<QPainterPath>& paths, int type = CObjBase::TYPE_VECTOR);
MovingDataObj* addVirtualPolygons(Document& doc, const QList<QPolygonF>& polys);
// A picture whose top-left corner lies at scenePos (scene units).
MovingDataObj* addPicture(Document& doc, const QImage& grey, QPointF scenePos, float mmPerPixel);
// An open polyline through the points.
QPainterPath polyline(const QList<QPointF>& points);
// A w x h mm rectangle outline, left edge at device x = left (mm), centred
// on the field's horizontal centre line.
QPainterPath deviceRect(float left, float w, float h);
