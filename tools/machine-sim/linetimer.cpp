/*
 * Runs a one-shot timer on a timerfd watched by a socket notifier, or on a QTimer where no timerfd
 * is available. Both paths end in fire(), which emits timeout() only while m_active is set.
 */
#include "linetimer.h"

#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#endif

LineTimer::LineTimer(QObject* parent)
    : QObject(parent)
{
#ifdef Q_OS_LINUX
    // Non-blocking mode lets the draining loop in startIn() end once nothing is left to read.
    m_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            std::uint64_t expirations = 0;
            if (::read(m_fd, &expirations, sizeof expirations) == sizeof expirations)
                fire();
        });
        return;
    }
#endif
    m_fallback = new QTimer(this);
    m_fallback->setSingleShot(true);
    m_fallback->setTimerType(Qt::PreciseTimer);
    connect(m_fallback, &QTimer::timeout, this, &LineTimer::fire);
}

LineTimer::~LineTimer()
{
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        // The notifier goes before the descriptor it watches is closed.
        delete m_notifier;
        ::close(m_fd);
    }
#endif
}

void LineTimer::startIn(qint64 usec)
{
    m_active = true;
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        // An expiry not yet taken from the old arming must not fire the new one.
        std::uint64_t stale = 0;
        while (::read(m_fd, &stale, sizeof stale) > 0) {
        }
        // A zero time would disarm the timer instead of firing it.
        const qint64 ns = qMax<qint64>(1, usec * 1000);
        // The interval stays zero, which makes it a single shot. 2,500,000 microseconds become 2 s
        // and 500,000,000 ns.
        itimerspec due{};
        due.it_value.tv_sec = time_t(ns / 1000000000);
        due.it_value.tv_nsec = long(ns % 1000000000);
        timerfd_settime(m_fd, 0, &due, nullptr);
        return;
    }
#endif
    m_fallback->start(int(qMax<qint64>(0, (usec + 999) / 1000)));
}

void LineTimer::stop()
{
    m_active = false;
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        const itimerspec off{};
        timerfd_settime(m_fd, 0, &off, nullptr);
        return;
    }
#endif
    m_fallback->stop();
}

void LineTimer::fire()
{
    // An expiry that arrives after stop() is dropped here.
    if (!m_active)
        return;
    // Cleared before the signal, so that a slot may call startIn() again and stay armed.
    m_active = false;
    emit timeout();
}
