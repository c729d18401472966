#include "core_gui.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

// The style sheet is compiled into the core library, which the linker
// leaves out unless it is referred to.
static void registerStyleResources()
{
    Q_INIT_RESOURCE(beamdesk);
}

void coreInstallStyleSheet()
{
    registerStyleResources();
    QFile file(QStringLiteral(":/style-1.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString sheet = QString::fromLatin1(file.readAll())
                          + QStringLiteral("\nQDialog[frametype=frameless] QScrollArea{border: 0px solid #122A88;}");
    // Setting the same sheet again would only repolish every widget there is.
    if (qApp->styleSheet() == sheet)
        return;
    qApp->setStyleSheet(sheet);
}

void coreGrab(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("BEAMDESK_GRAB_DIR");
    if (dir.isEmpty() || !widget)
        return;
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void coreOnModal(const std::function<void(QWidget*)>& action, int timeoutMs)
{
    auto* poll = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, action, timeoutMs]() {
        QWidget* modal = QApplication::activeModalWidget();
        const bool shown = modal && modal->isVisible();
        if (!shown && clock->elapsed() < timeoutMs)
            return;
        poll->stop();
        poll->deleteLater();
        delete clock;
        if (shown)
            action(modal);
    });
    poll->start(10);
}
