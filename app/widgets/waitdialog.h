#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include <functional>

class QLabel;
class QMovie;
class WorkerThread;

// Runs one task on a worker thread while it asks the user to wait, and closes
// once the task is done but never before the minimum time, counted from
// construction. Usage: construct on the stack with a task that captures by
// reference, exec(), then read the results.
class WaitDialog : public QDialog
{
    Q_OBJECT
public:
    WaitDialog(std::function<void()> task, int minimumMs, QWidget* parent = nullptr);
    ~WaitDialog() override;

    bool isTaskFinished() const { return m_bTaskFinished; }

    // Runs task on a worker thread and returns when it is done. The dialog
    // shows only once the task has taken quietMs, so that a short one does
    // not flash it; until then this thread waits, handling no events. Off
    // the GUI thread, or without a widget application, the task runs here.
    static void runQuietly(const std::function<void()>& task, int quietMs, QWidget* parent = nullptr);

public slots:
    // While the task runs, close requests (Escape, the window's close) are
    // refused: the caller's data must stay alive until the task returns.
    void done(int result) override;

private slots:
    void onTaskFinished();

private:
    void closeNow();

    QLabel* m_pTextLabel = nullptr;
    QLabel* m_pMovieLabel = nullptr;
    QMovie* m_pMovie = nullptr;
    WorkerThread* m_pThread = nullptr;
    int m_nMinimumMs = 0;
    QElapsedTimer m_elapsed;
    bool m_bTaskFinished = false;
    bool m_bClosing = false;
};
