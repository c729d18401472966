/*
 * Copying, combining and grouping change nothing here; duplicate yields null.
 */
#include "editobjectview.h"

void EditObjectView::copy(QList<CObjBase*>) {}
CObjBase* EditObjectView::duplicate(CObjBase*) { return nullptr; }
void EditObjectView::objCombine() {}
void EditObjectView::objGroup() {}
void EditObjectView::objUnGroup() {}
