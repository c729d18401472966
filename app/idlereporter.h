#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

// The start-up benchmark's hook. Once start() is called (the top window's
// start-up work is done), a zero timer looks after each pass of the event
// loop whether anything but itself was delivered in that pass (layout, the
// first paint of the document, other timers) and, at the first pass with
// nothing else, prints "beamdesk idle" on stdout and closes the top window.
class IdleReporter : public QObject
{
public:
    explicit IdleReporter(QWidget* top);

    void start();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void passDone();

    QWidget* m_top;
    QTimer m_pass;
    int m_delivered = 0;
};
