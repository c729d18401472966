/*
 * Installs the program's own scroll bars and swallows key presses.
 */
#include "scrollarea.h"

#include "app/widgets/scrollbar.h"

ScrollArea::ScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
    // The area takes the parentless bars over.
    m_pVBar = new ScrollBar();
    m_pHBar = new ScrollBar();
    setVerticalScrollBar(m_pVBar);
    setHorizontalScrollBar(m_pHBar);
}

void ScrollArea::resizeEvent(QResizeEvent* event)
{
    // Sent before the base class handles the event, so directly connected slots run first.
    emit resizeSig();
    QScrollArea::resizeEvent(event);
}

void ScrollArea::keyPressEvent(QKeyEvent* event)
{
    Q_UNUSED(event)
}
