/*
 * Freehand path calls record no points; the box map and the selected text come back empty.
 */
#include "editobjectview.h"

void EditObjectView::clearPath() {}
void EditObjectView::pathMoveTo(float, float) {}
void EditObjectView::pathLineTo(float, float) {}
QVariantMap EditObjectView::getPathBoxRect() { return {}; }
void EditObjectView::createPath() {}
QString EditObjectView::getSelObjText() { return {}; }
void EditObjectView::setSelObjText(QString) {}
