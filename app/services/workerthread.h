#pragma once

#include <QThread>

#include <functional>

// Runs one task on a thread of its own and reports its end with finished(),
// emitted from that thread as the last step of run(). What the task throws
// ends the task, not the program: it is logged and finished() still comes.
class WorkerThread : public QThread
{
    Q_OBJECT
public:
    explicit WorkerThread(std::function<void()> task, QObject* parent = nullptr);

signals:
    // Declared here (not QThread's own end-of-thread signal): emitted by run().
    void finished();

protected:
    void run() override;

private:
    std::function<void()> m_task;
};
