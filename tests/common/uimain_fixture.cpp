/*
 * Builds the application context and its top window over a temporary folder, then gives tests
 * short routes to the document, facade, parameter store, pages and docks. The machine's state
 * arrives by a signal of the main window and is kept in a shared int, which waitMachineReady polls
 * while events run.
 */
#include "uimain_fixture.h"

#include <QDockWidget>
#include <QSemaphore>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

#include "app/appcontext.h"
#include "document/facade/editobjectview.h"
#include "link/serialcontrol.h"
#include "ui/main/objeditwnd.h"
#include "ui/main/qwmainwindow.h"

MainWindowFixture::MainWindowFixture(const QMap<QString, QVariant>& seed)
{
    {
        // The inner scope ends the QSettings object, which writes its values to disk before
        // AppContext is constructed.
        QSettings ini(app.filePath("config.ini"), QSettings::IniFormat);
        for (auto it = seed.cbegin(); it != seed.cend(); ++it)
            ini.setValue(it.key(), it.value());
    }
    context = std::make_unique<AppContext>();
    top = std::make_unique<mainframeless>(*context);
    top->resize(1280, 800);
    window = top->mainWindow();
    // The lambda holds its own reference to the int, so it does not depend on the fixture's
    // address.
    QObject::connect(window, &QWMainWindow::connectStatusChangedUI, [state = m_machineState](char s) { *state = s; });
}

MainWindowFixture::~MainWindowFixture()
{
    // The window was built on a reference to the context, so it has to go first.
    top.reset();
    context.reset();
}

EditObjectView* MainWindowFixture::facade() const
{
    return context->editObject();
}

Document* MainWindowFixture::doc() const
{
    return context->document();
}

ParamManage* MainWindowFixture::store() const
{
    return context->paramManage();
}

QWidget* MainWindowFixture::currentPage() const
{
    return window->objEditWnd()->tabWidget()->currentWidget();
}

QDockWidget* MainWindowFixture::dock(const char* name) const
{
    return child<QDockWidget>(name);
}

bool MainWindowFixture::waitMachineReady(int ms) const
{
    return QTest::qWaitFor([this] { return *m_machineState == 1; }, ms);
}

void MainWindowFixture::askBlocksOnConnect() const
{
    EditObjectView* view = facade();
    QObject::connect(window, &QWMainWindow::initReadDevWhenConnSignal, window, [view](QSemaphore*) {
        for (uchar block : {SerialControl::PARAM_CALI, SerialControl::PARAM_MOTOR, SerialControl::PARAM_EXT_DATA,
                            SerialControl::PARAM_DEV_MARK_PARAM_0})
            view->getParamDataMap(block);
    });
}
