/*
 * Size and position calls leave the selection as it is, and getSelCount reports 0 whatever is
 * selected.
 */
#include "editobjectview.h"

void EditObjectView::setObjectsWidth(float, bool, int) {}
void EditObjectView::setObjectsHeight(float, bool, int) {}
void EditObjectView::setObjectsWH(float, float, int) {}
void EditObjectView::offset(float, float) {}
void EditObjectView::setObjectsPos(float, float) {}
void EditObjectView::setObjectsPosOffset(float, float) {}
int EditObjectView::getSelCount() { return 0; }
