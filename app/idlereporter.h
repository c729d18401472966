#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

// The start-up benchmark's hook. Once start() is called (the top window's
// start-up work is done), it watches the paints of every widget and what
// they leave in the window. The screen has settled when the canvas has been
// painted since, no drawing waits to be made again crisp, and the window's
// pixels have not changed for a settling time (longer than the start-up's
// own delayed layout steps). It then prints
// "beamdesk settled <ms>", the monotonic clock's time (as QElapsedTimer
// reads it) of the pass after the last paint that changed a pixel, then
// "beamdesk idle" on
// stdout, and closes the top window.
class IdleReporter : public QObject
{
public:
    // No pixel changed for this long: nothing more changes on the screen.
    static constexpr int kSettleMs = 700;
    // Reported whatever still paints by then (a blinking cursor).
    static constexpr int kGiveUpMs = 15000;
    static constexpr int kPollMs = 20;

    IdleReporter(QWidget* top, QWidget* canvas);

    // What is done with the time of the last paint once settled, instead of
    // printing it (a test).
    void setReport(std::function<void(qint64 lastChangeMs)> report);

    void start();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void passDone();

    QWidget* m_top;
    QPointer<QWidget> m_canvas;
    std::function<void(qint64)> m_report;
    QTimer m_pass;
    QElapsedTimer m_since;      // since start()
    qint64 m_lastChangeMs = -1; // monotonic reference time of the last paint's pass
    qint64 m_quietFrom = 0;     // m_since's time of that pass
    uint m_shown = 0;           // hash of the window's pixels at the last change
    bool m_painted = false;     // a paint since the last pass
    bool m_canvasPainted = false;
};
