/*
 * Property getters return empty maps, getObjType returns -1 and the setters change nothing. The
 * array code calls two of these functions: delObjects gives cloneObjByMATTestArray an empty list,
 * to which finishArray adds its own maps, and repaint returns at once after finishArray's batch
 * has closed.
 */
#include "editobjectview.h"

int EditObjectView::getObjType() { return -1; }
void EditObjectView::emitUpdateUI() {}
QVariantMap EditObjectView::getVectorPropery() { return {}; }
void EditObjectView::setVectorPropery(QVariantMap, CObjBase::TYPE) {}
QVariantMap EditObjectView::getTextPropery() { return {}; }
void EditObjectView::setTextPropery(QVariantMap) {}
QVariantMap EditObjectView::getBarcodePropery() { return {}; }
void EditObjectView::setBarcodePropery(QVariantMap) {}
QVariantMap EditObjectView::getImagePropery() { return {}; }
void EditObjectView::setImagePropery(QVariantMap) {}
QVariantMap EditObjectView::getFillPropery() { return {}; }
void EditObjectView::setFillPropery(QVariantMap, bool) {}
void EditObjectView::setFillPropery(QVariantMap) {}
QVariantMap EditObjectView::get3DPropery() { return {}; }
void EditObjectView::set3DPropery(QVariantMap) {}
QList<QVariantMap> EditObjectView::delObjects() { return {}; }
void EditObjectView::setPropertyOf(QVariantMap, const QList<int>&, bool, int, bool) {}
void EditObjectView::repaint() {}
