/*
 * Gives the canvas the behaviour that needs no document: lookups return null, the lock reads as on
 * and the editing gestures do nothing, while repainting and the real-to-device factors work.
 */
#include "document/mygraphicsview.h"

#include "app/globalcfg.h"
#include "objects/selectbuffer.h"

// Document and facade side of the canvas gestures.

Document* MyGraphicsView::documentOf(QObject*)
{
    return nullptr;
}

SelectBuffer* MyGraphicsView::docSelect() const
{
    return nullptr;
}

void MyGraphicsView::repaintDocument()
{
    viewport()->update();
}

bool MyGraphicsView::lockOn() const
{
    return true;
}

void MyGraphicsView::toggleLock()
{
}

void MyGraphicsView::deleteSelection()
{
}

void MyGraphicsView::rotateSelection(float)
{
}

void MyGraphicsView::resizeSelection(float, float, bool, bool)
{
}

void MyGraphicsView::finishHandleDrag()
{
}

void MyGraphicsView::reportCameraError()
{
}

// Inverts the configured ratio, which must not be zero: 0.5 gives 2.0.
float MyGraphicsView::real2DevX() const
{
    return 1.0f / GlobalCfg::getInstance()->m_fDev2ScreenRealRatioX;
}

float MyGraphicsView::real2DevY() const
{
    return 1.0f / GlobalCfg::getInstance()->m_fDev2ScreenRealRatioY;
}

void MyGraphicsView::resizeTop(const QPointF&)
{
}
