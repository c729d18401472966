#include "idlereporter.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

IdleReporter::IdleReporter(QWidget* top)
    : QObject(top)
    , m_top(top)
{
    m_pass.setSingleShot(true);
    m_pass.setInterval(0);
    QObject::connect(&m_pass, &QTimer::timeout, this, &IdleReporter::passDone);
}

void IdleReporter::start()
{
    qApp->installEventFilter(this);
    m_pass.start();
}

bool IdleReporter::eventFilter(QObject* watched, QEvent*)
{
    if (watched != &m_pass)
        ++m_delivered;
    return false;
}

void IdleReporter::passDone()
{
    if (m_delivered > 0) {
        m_delivered = 0;
        m_pass.start();
        return;
    }
    qApp->removeEventFilter(this);
    std::printf("beamdesk idle\n");
    std::fflush(stdout);
    m_top->close();
}
