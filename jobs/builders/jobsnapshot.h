#pragma once

#include <QList>
#include <QRectF>
#include <QVariantMap>

class CObjBase;
class QGraphicsItem;

// What a job builder reads of the open document, taken once per job: the
// scene's items in stacking order, the three size pairs and the pens.
// Sizes: real = scene units the field spans, device = field in millimetres,
// virtual = the machine's 0..65535 range.
struct JobSnapshot
{
    static constexpr int PEN_COUNT = 8;

    // Every scene item, topmost first.
    QList<QGraphicsItem*> sceneItems;
    // The document marks its selection only and something is selected: a
    // job takes the selected items only.
    bool selectedOnly = false;

    float realWidth = 0.0f;
    float realHeight = 0.0f;
    float devWidth = 0.0f;
    float devHeight = 0.0f;
    float virWidth = 0.0f;
    float virHeight = 0.0f;
    int useType = 0;
    QVariantMap pens[PEN_COUNT];

    // The objects a job marks, topmost first.
    QList<CObjBase*> markObjects() const;
    // The items a job takes (objects or not), topmost first.
    QList<QGraphicsItem*> markItems() const;
    // Union of the scene boxes of every item, scene units.
    QRectF itemsBoundingRect() const;
};
