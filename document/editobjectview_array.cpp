#include "editobjectview.h"

void EditObjectView::cloneObjByRectArray(int, float, int, float) {}
void EditObjectView::cloneObjByCircleArray(float, float, float, float, int) {}
void EditObjectView::cloneObjByMATTestArray(int, float, int, float, int, int, int, int) {}
void EditObjectView::finishArray(QList<QVariantMap>, const QList<CObjBase*>&) {}
CObjBase* EditObjectView::addLabel(const QString&, float, bool, QPointF) { return nullptr; }
