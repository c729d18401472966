// The current document file: untitled "&.bwf" in "jobs/" of the settings
// folder until it is saved under a name or a named file is opened.

#include "qwmainwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QUndoStack>

#include "app/services/appcontext.h"
#include "app/services/parammanage.h"
#include "document/editobjectview.h"
#include "objects/groupmanage.h"
#include "app/services/settingkeys.h"
#include "ui/main/mainwindowkeys.h"
#include "ui/main/placeholderpages.h"

void QWMainWindow::newFile()
{
    const QString folder = m_context.paramPath() + QLatin1String(MainWindowKeys::JobsFolder);
    QDir().mkpath(folder);
    m_strCurFile = folder + QLatin1String(MainWindowKeys::UntitledName);
    m_pParamManage->setParam(QLatin1String(SettingKeys::FileStrName), m_strCurFile);
    m_pEditObject->newJobFile(m_strCurFile);
    setTitleText(QStringLiteral("&"));
    if (m_pObjListViewForm->isVisible())
        PlaceholderPages::callIfPresent(m_pObjListViewForm, "updateProperty");
}

void QWMainWindow::openFileSlot(QString fileName)
{
    // Groups refer to objects of the document about to be replaced.
    GroupManage::getInstance()->clear();
    if (!m_pEditObject->openFile(fileName))
        return;
    m_strCurFile = fileName;
    setTitleText(QFileInfo(fileName).fileName().remove(QStringLiteral(".bwf")));
    m_pParamManage->setParam(QLatin1String(SettingKeys::FileStrName), fileName);
    m_bDocChanged = false;
    m_pUndoStack->clear();
}

void QWMainWindow::clearUndoStack()
{
    m_bDocChanged = false;
    m_pUndoStack->clear();
    GroupManage::getInstance()->clear();
}

// ---- filled in with the document-file commands -----------------------------

bool QWMainWindow::ensureSaveFile()
{
    return true;
}

bool QWMainWindow::saveFile()
{
    return false;
}

bool QWMainWindow::saveFileAs()
{
    return false;
}

void QWMainWindow::on_toolBtnOpen_clicked()
{
}

void QWMainWindow::markEndSlot()
{
}
