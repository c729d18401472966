#include "waitdialog.h"

#include <QApplication>
#include <QLabel>
#include <QMovie>
#include <QTimer>
#include <QVBoxLayout>

#include "app/services/workerthread.h"

WaitDialog::WaitDialog(std::function<void()> task, int minimumMs, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WaitDialog"));
    setWindowTitle(tr("请等待"));
    setWindowModality(Qt::WindowModal);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    auto* layout = new QVBoxLayout(this);
    m_pTextLabel = new QLabel(tr("请等待"), this);
    m_pTextLabel->setObjectName(QStringLiteral("lblWaitText"));
    layout->addWidget(m_pTextLabel, 0, Qt::AlignHCenter);

    // Looked up in the current directory, which start-up makes the
    // application folder. A missing file leaves the label empty.
    m_pMovieLabel = new QLabel(this);
    m_pMovieLabel->setObjectName(QStringLiteral("lblWaitMovie"));
    m_pMovie = new QMovie(QStringLiteral("wait.gif"), QByteArray(), this);
    m_pMovieLabel->setMovie(m_pMovie);
    layout->addWidget(m_pMovieLabel, 0, Qt::AlignHCenter);
    m_pMovie->start();

    m_nMinimumMs = minimumMs;
    m_elapsed.start();

    m_pThread = new WorkerThread(std::move(task), this);
    connect(m_pThread, &WorkerThread::finished, this, &WaitDialog::onTaskFinished);
    m_pThread->start(QThread::InheritPriority);
}

WaitDialog::~WaitDialog()
{
    // Never destroy a running thread: a dialog that goes away early (no
    // exec(), or the caller's scope unwinding) waits for the task to return.
    m_pThread->wait();
}

void WaitDialog::runQuietly(const std::function<void()>& task, int quietMs, QWidget* parent)
{
    if (!task)
        return;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || QThread::currentThread() != qApp->thread()) {
        task();
        return;
    }
    WaitDialog dialog(task, 0, parent);
    if (!dialog.m_pThread->wait(quietMs))
        dialog.exec();
}

void WaitDialog::onTaskFinished()
{
    m_bTaskFinished = true;
    const qint64 elapsed = m_elapsed.elapsed();
    if (elapsed >= m_nMinimumMs)
        closeNow();
    else
        QTimer::singleShot(int(m_nMinimumMs - elapsed), this, &WaitDialog::closeNow);
}

void WaitDialog::closeNow()
{
    m_bClosing = true;
    close();
}

void WaitDialog::done(int result)
{
    if (!m_bClosing)
        return;
    QDialog::done(result);
}
