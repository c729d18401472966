#pragma once

#include <QRectF>

#include "objects/cobjbase.h"

// A scene item that holds other items as its children, so that they move and
// select as one. No geometry and no marking data of its own.
class CObjGroup : public CObjBase
{
    Q_OBJECT
public:
    explicit CObjGroup(CObjBase* parent = nullptr);

    QVariantMap getAllData() override;
    void setProperty(QVariantMap& map, bool rebuild) override;
    QVariantMap getProperty() override;
    CObjBase* cloneObj(CObjBase* target) override;
    bool Scale(float sx, float sy, float cx, float cy, bool bFlag) override;
    bool Offset(float dx, float dy, bool bFlag) override;
    bool Rotate(float degrees, float cx, float cy, bool bFlag) override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QRectF boundingRect() const override;

    // Re-parent an item into / out of the group without moving it on the canvas.
    void addToGroup(QGraphicsItem* item);
    void removeFromGroup(QGraphicsItem* item);

    QRectF m_rectChildren; // group coordinates
};
