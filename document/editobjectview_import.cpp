/*
 * Import calls return at once; importVectorTask leaves its bool unwritten.
 */
#include "editobjectview.h"

void EditObjectView::importVectorFile(QString, bool) {}
void EditObjectView::importVectorTask(EditObjectView*, QString, CObjVector*, bool*) {}
void EditObjectView::cloneVectorObjByOffset(double) {}
