/*
 * Forwards deletion, resizing and camera loss to the facade, and edits nothing while none is set.
 */
#include "document/canvas/mygraphicsview.h"

#include <cmath>

#include "document/canvas/canvaseditor.h"
#include "document/canvas/canvashost.h"

// Calls into the editing facade.

void MyGraphicsView::deleteSelection()
{
    if (m_pEditObject)
        m_pEditObject->deleteSelectionAsStep();
}

void MyGraphicsView::reportCameraError()
{
    if (m_pEditObject)
        m_pEditObject->reportCameraLost();
}

void MyGraphicsView::resizeTop(const QPointF& p)
{
    const double b = m_rectPressFrame.top() + m_rectPressFrame.height();
    // Height is measured up from the bottom edge at the press: with that at 200, y 150 gives 50
    // scene units, and y above 189 is ignored.
    if (p.y() - b > -11)
        return;
    viewport()->update();
    if (m_pEditObject && m_pHost)
        m_pEditObject->setObjectsWH(float(m_sizePressBox.width()),
                                    float(std::abs(p.y() - b) * m_pHost->GetScreenReal2DevRatioY()), 1);
}
