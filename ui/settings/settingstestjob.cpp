#include "app/widgets/mainwindowservices.h"
#include "ui/settings/settingstestjob.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QTimer>

#include "app/services/appproperties.h"
#include "document/facade/editobjectview.h"

namespace {
constexpr char kKeepName[] = "temp/settings-test-keep.bwf"; // under the application folder
constexpr int kIdlePollMs = 500;

MainWindowServices* mainWindow()
{
    return MainWindowServices::published();
}
} // namespace

SettingsTestJob* SettingsTestJob::instance()
{
    static SettingsTestJob* one = new SettingsTestJob(QCoreApplication::instance());
    return one;
}

bool SettingsTestJob::isActive()
{
    SettingsTestJob* self = instance();
    return self->m_bActive && self->m_pView;
}

bool SettingsTestJob::prepare(EditObjectView* view)
{
    SettingsTestJob* self = instance();
    MainWindowServices* mw = mainWindow();
    if (!view)
        return false;
    if (!mw)
        return view->canReplaceWithTestJob();
    if (self->m_bActive && self->m_pView == view && view->canReplaceWithTestJob())
        return true; // the document already is the test's
    if (!mw->ensureSaveFile())
        return false;
    self->m_pView = view;
    self->m_strFile = mw->curFile();
    self->m_strKeep.clear();
    if (mw->isUntitled()) {
        // The untitled file is rewritten after every job: keep its content
        // aside, the test would overwrite it.
        const QString folder = qApp->property(AppProperty::ClientParamPath).toString();
        QDir().mkpath(folder + QStringLiteral("temp"));
        const QString keep = folder + QLatin1String(kKeepName);
        QFile::remove(keep);
        const QString name = view->getCurFile();
        if (view->saveFile(keep, QString()))
            self->m_strKeep = keep;
        view->m_strCurFile = name;
    }
    mw->newFile();
    mw->clearUndoStack();
    self->m_bActive = true;
    return true;
}

void SettingsTestJob::restore(EditObjectView* view)
{
    SettingsTestJob* self = instance();
    if (!self->m_bActive || view != self->m_pView)
        return;
    self->restoreWhenIdle();
}

void SettingsTestJob::restoreWhenIdle()
{
    if (!m_bActive || !m_pView)
        return;
    // The runner learns of a job's end from its progress read.
    const bool jobRunning = m_pView->isJobRunning() && m_pView->getMarkProgress() < 100 && m_pView->isJobRunning();
    if (jobRunning || m_pView->isMarking() || m_pView->isPreviewing()) {
        // The job reads the test document while it runs.
        QTimer::singleShot(kIdlePollMs, this, &SettingsTestJob::restoreWhenIdle);
        return;
    }
    m_bActive = false;
    MainWindowServices* mw = mainWindow();
    if (!mw || !m_pView->canReplaceWithTestJob())
        return; // the user has made something of their own meanwhile
    if (!m_strKeep.isEmpty()) {
        // Back into the untitled file, then opened from there under its name.
        QFile::remove(m_strFile);
        if (QFile::copy(m_strKeep, m_strFile))
            mw->openFileSlot(m_strFile);
        QFile::remove(m_strKeep);
    } else if (QFile::exists(m_strFile)) {
        mw->openFileSlot(m_strFile);
    }
}
