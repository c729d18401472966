/*
 * Passes deletion, camera loss and resizing from the canvas to the edit object, when there is one.
 */
#include "document/mygraphicsview.h"

#include "document/document.h"
#include "document/editobjectview.h"

// Calls into the editing facade.

void MyGraphicsView::deleteSelection()
{
    if (!m_pEditObject)
        return;
    const QList<QVariantMap> maps = m_pEditObject->delObjects();
    if (!maps.isEmpty())
        emit m_pEditObject->cmdObjListSignal(maps);
}

void MyGraphicsView::reportCameraError()
{
    if (m_pEditObject)
        emit m_pEditObject->devErrorChanged(DevFault::Program, DevFault::CameraLost);
}

void MyGraphicsView::resizeTop(const QPointF& p)
{
    // Measured from the bottom edge of the pressed frame: with that at 200, y 189 goes on and y
    // 190 is ignored.
    const double b = m_rectPressFrame.top() + m_rectPressFrame.height();
    if (p.y() - b > -11)
        return;
    viewport()->update();
    if (m_pEditObject && m_pDocument)
        m_pEditObject->setObjectsWH(float(m_sizePressBox.width()),
                                    float(std::abs(p.y() - b) * m_pDocument->GetScreenReal2DevRatioY()), 1);
}
