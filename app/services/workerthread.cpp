#include "workerthread.h"

#include <QDebug>

#include <exception>

WorkerThread::WorkerThread(std::function<void()> task, QObject* parent)
    : QThread(parent)
    , m_task(std::move(task))
{
}

void WorkerThread::run()
{
    // An exception leaving run() would end the program with the user's work.
    // The task's callers read what it left (a result it never set stays
    // the failure it started as); the log says what ended it.
    try {
        if (m_task)
            m_task();
    } catch (const std::exception& e) {
        qWarning().noquote() << "worker task ended by an exception:" << e.what();
    } catch (...) {
        qWarning().noquote() << "worker task ended by an exception";
    }
    emit finished();
}
