#include "workerthread.h"

WorkerThread::WorkerThread(std::function<void()> task, QObject* parent)
    : QThread(parent)
    , m_task(std::move(task))
{
}

void WorkerThread::run()
{
    if (m_task)
        m_task();
    emit finished();
}
