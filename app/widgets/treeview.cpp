/*
 * Key presses end here; the base handler is not called.
 */
#include "treeview.h"

TreeView::TreeView(QWidget* parent)
    : QTreeView(parent)
{
}

void TreeView::keyPressEvent(QKeyEvent* event)
{
    Q_UNUSED(event)
}
