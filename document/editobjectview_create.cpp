/*
 * Creation calls add nothing here; both map getters return an empty map, which finishArray appends
 * like any other.
 */
#include "editobjectview.h"

void EditObjectView::createText(QString) {}
void EditObjectView::createVectorFile(QString) {}
void EditObjectView::createPolygon5() {}
void EditObjectView::createPolygon6() {}
void EditObjectView::center(bool) {}
QVariantMap EditObjectView::getPenParam(int) { return {}; }
QVariantMap EditObjectView::newObjMap(const QList<CObjBase*>&) { return {}; }
