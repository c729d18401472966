#pragma once

#include <QList>

class Document;
class QGraphicsItem;
class SelectBuffer;

// What the canvas asks of the document it shows. The document owns the
// canvas and implements this; the canvas finds it as its scene's parent.
class CanvasHost
{
public:
    virtual Document* hostDocument() = 0;
    virtual SelectBuffer* getSelectBuffer() const = 0;
    // The scene's selection as of its last selectionChanged().
    virtual const QList<QGraphicsItem*>& sceneSelection() const = 0;
    // Device mm per scene unit.
    virtual float GetScreenReal2DevRatioX() const = 0;
    virtual float GetScreenReal2DevRatioY() const = 0;
    // Repaints the document widget around the canvas.
    virtual void repaintHost() = 0;

protected:
    ~CanvasHost() = default;
};
