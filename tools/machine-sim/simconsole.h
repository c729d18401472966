#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTextStream>

#include <functional>

class MachineSim;

// Lines typed on the simulated machine's standard input: machine-side
// events (start buttons, faults, a document, firmware progress), faults of
// the link and a look at the machine's state. "help" lists them.
class SimConsole : public QObject
{
    Q_OBJECT
public:
    SimConsole(MachineSim* sim, QTextStream& out, QObject* parent = nullptr);

    // Runs one line; returns false for "quit".
    bool execute(const QString& line);
    void listenOnStdin();
    // Lines the console itself does not know go here first (the camera's).
    void setExtraCommands(std::function<bool(const QString&, QTextStream&)> extra) { m_extra = std::move(extra); }

signals:
    void quitRequested();

private:
    void onStdin();

    MachineSim* m_sim;
    QTextStream& m_out;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_pending;
    std::function<bool(const QString&, QTextStream&)> m_extra;
};
