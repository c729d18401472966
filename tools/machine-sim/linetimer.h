#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;

// A single-shot timer to the microsecond, for the serial line's byte timing:
// a QTimer counts in whole milliseconds, which at 921600 baud is 92 bytes.
// On Linux a timerfd wakes the thread's event loop when it is due; elsewhere
// a precise QTimer rounds up to the next millisecond.
class LineTimer : public QObject
{
    Q_OBJECT
public:
    explicit LineTimer(QObject* parent = nullptr);
    ~LineTimer() override;

    // Fires once, usec from now (at once for 0 or less); a running timer is
    // moved to the new time.
    void startIn(qint64 usec);
    void stop();
    bool isActive() const { return m_active; }

signals:
    void timeout();

private:
    void fire();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_fallback = nullptr;
    bool m_active = false;
};
