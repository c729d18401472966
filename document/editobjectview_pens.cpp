/*
 * Pen, stacking order and alignment calls change nothing; getObjectsPen reports 0 whatever is
 * selected.
 */
#include "editobjectview.h"

void EditObjectView::setObjectsPen(int) {}
int EditObjectView::getObjectsPen() { return 0; }
void EditObjectView::objMoveTop() {}
void EditObjectView::objMoveBottom() {}
void EditObjectView::objMoveUp() {}
void EditObjectView::objMoveDown() {}
void EditObjectView::objectsAlign(int) {}
