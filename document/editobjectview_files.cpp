/*
 * File calls touch no disk here: saving, opening and deleting report false, the name and object
 * lists come back empty, and getCustomDeepSetInfo leaves the caller's map as it was passed.
 */
#include "editobjectview.h"

bool EditObjectView::saveFile(QString, QString) { return false; }
bool EditObjectView::openFile(QString) { return false; }
void EditObjectView::newJobFile(QString) {}
void EditObjectView::getCustomDeepSetInfo(QVariantMap&) {}
void EditObjectView::setCustomDeepSetInfo(QVariantMap) {}
QStringList EditObjectView::getSourceFileNames(QString) { return {}; }
QStringList EditObjectView::getFileNames(QString, QString) { return {}; }
void EditObjectView::addVectorFileToDir(QString) {}
bool EditObjectView::delFile(QString) { return false; }
bool EditObjectView::delFont(QString) { return false; }
void EditObjectView::clear() {}
QList<CObjBase*> EditObjectView::getObjList(int) { return {}; }
void EditObjectView::selectAll() {}
