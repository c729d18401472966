#pragma once

// A real X display of a given size for a program a benchmark starts: an
// Xvfb server (Debian's xvfb) on a free display number, stopped with the
// object. The program then runs on Qt's xcb platform, as on a desktop,
// instead of the offscreen one, whose only screen is 800 x 600.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QThread>

class BenchScreen
{
public:
    // Bits per pixel of the screen's root window: 24, a TrueColor visual,
    // as a desktop's (Qt then keeps each window's pixels as RGB32).
    static constexpr int kDepth = 24;

    BenchScreen(int width, int height)
        : m_width(width)
        , m_height(height)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        for (int n = 90; n < 140 && m_display.isEmpty(); ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            m_server.setProgram(xvfb);
            m_server.setArguments({QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                   QStringLiteral("%1x%2x%3").arg(width).arg(height).arg(kDepth), QStringLiteral("-nolisten"),
                                   QStringLiteral("tcp"), QStringLiteral("-noreset")});
            m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_server.setStandardOutputFile(QProcess::nullDevice());
            m_server.start();
            if (!m_server.waitForStarted(5000))
                return;
            // Ready once its socket is there; gone when the number was taken.
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            QElapsedTimer t;
            t.start();
            while (!QFile::exists(socket) && m_server.state() == QProcess::Running && t.elapsed() < 5000)
                QThread::msleep(20);
            if (QFile::exists(socket) && m_server.state() == QProcess::Running)
                m_display = QStringLiteral(":%1").arg(n);
            else
                stop();
        }
    }
    ~BenchScreen() { stop(); }
    BenchScreen(const BenchScreen&) = delete;
    BenchScreen& operator=(const BenchScreen&) = delete;

    bool isUp() const { return !m_display.isEmpty(); }

    // "X 1600 x 1000 x 24": the screen as the figures name it.
    QString label() const { return QStringLiteral("X %1 x %2 x %3").arg(m_width).arg(m_height).arg(kDepth); }

    // A program's environment for this screen.
    void apply(QProcessEnvironment& env) const
    {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), m_display);
    }

private:
    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    int m_width;
    int m_height;
    QProcess m_server;
    QString m_display;
};
