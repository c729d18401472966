/*
 * Emits closed() before QDockWidget has handled the close event.
 */
#include "dockwidget.h"

DockWidget::DockWidget(QWidget* parent)
    : QDockWidget(parent)
{
}

void DockWidget::closeEvent(QCloseEvent* event)
{
    emit closed();
    QDockWidget::closeEvent(event);
}
