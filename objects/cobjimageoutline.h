#pragma once

#include <QImage>
#include <QRectF>

#include "objects/cobjbase.h"

// Other objects' outlines rendered into one 8-bit grey image (black on white)
// for a job that needs them as a raster. Never part of the scene: made for
// one job build, it reports type 8 and hands over its image.
class CObjImageOutline : public CObjBase
{
    Q_OBJECT
public:
    explicit CObjImageOutline(CObjBase* parent = nullptr);

    QVariantMap getAllData() override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QRectF boundingRect() const override;

    QImage m_imgOutline;
    QRectF m_rectOutline; // virtual units, margins included
    float m_fByteScal = 0.1f; // millimetres per pixel
};
