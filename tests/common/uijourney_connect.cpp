#include "uijourney_connect.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/appcontext.h"
#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "common/uijourney_machine.h"
#include "common/uijourney_program.h"
#include "common/uimain_loopbackscanner.h"
#include "document/facade/editobjectview.h"
#include "link/devscanner.h"
#include "ui/main/devwnd.h"
#include "ui/main/mainframeless.h"
#include "ui/main/qwmainwindow.h"
#include "ui/settings/settingmain.h"

namespace {

constexpr int kConnectMs = 10000; // link up plus the first device read

// Says in the test's output which step of a connection went wrong.
bool failed(const char* step)
{
    QTest::qWarn(step);
    return false;
}

devWnd* panel(mainframeless& top)
{
    return top.findChild<devWnd*>(QStringLiteral("devWnd"));
}

void aimAt(mainframeless& top, JourneyMachine& machine)
{
    QWMainWindow* window = top.mainWindow();
    const QString pty = machine.ptyPath();
    useLoopbackScanner(
        window->editObject(), [pty] { return pty.isEmpty() ? QStringList() : QStringList{pty}; },
        machine.discoveryPort());
    // The network road connects to the address the reply came from, at the
    // machine's TCP port (8000 on a real one).
    window->context().paramManage()->setParam(QLatin1String(LinkKeys::kTcpPort), double(machine.tcpPort()));
}

bool clickConnect(mainframeless& top)
{
    devWnd* p = panel(top);
    auto* button = p ? p->findChild<QPushButton*>(QStringLiteral("connectBtn")) : nullptr;
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// Network scanning on or off, from the common settings page.
bool setNetworkScan(mainframeless& top, bool on)
{
    SettingMain* settings = JourneyProgram::openSettings(top);
    if (!settings)
        return false;
    auto* wifi = settings->findChild<QCheckBox*>(QStringLiteral("chkEnableScanWiFi"));
    if (!wifi || !wifi->isVisible())
        return false;
    if (wifi->isChecked() != on)
        wifi->click();
    JourneyProgram::closeSettings(settings);
    return wifi->isChecked() == on && !settings->isVisible();
}

} // namespace

namespace JourneyConnect {

bool isConnected(mainframeless& top)
{
    devWnd* p = panel(top);
    return p && p->status() == 1;
}

bool byNetwork(mainframeless& top, JourneyMachine& machine)
{
    aimAt(top, machine);
    const bool scanOn =
        top.mainWindow()->context().paramManage()->readParam(QLatin1String(SettingKeys::SysEnableScanWiFi)).toBool();
    if (!scanOn && !setNetworkScan(top, true))
        return failed("network scanning could not be switched on in the settings");
    if (!clickConnect(top))
        return failed("no connect button to click");
    QWidget* dialog = top.mainWindow()->findChild<QWidget*>(QStringLiteral("CommonScanDev"));
    if (!QTest::qWaitFor([dialog] { return dialog && dialog->isVisible(); }, 3000))
        return failed("the scan dialog did not show");
    // The scan runs a few seconds behind a wait dialog, then the list shows.
    auto* connect = dialog->findChild<QPushButton*>(QStringLiteral("btnConnect"));
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("listWidget"));
    if (!QTest::qWaitFor([connect] { return connect->isEnabled(); }, 15000))
        return failed("the scan found nothing");
    // The machine answers each of the scan's broadcasts; the list keeps
    // every answer, so it may stand there more than once.
    const QList<QListWidgetItem*> found = list->findItems(machine.name() + QLatin1Char(','), Qt::MatchStartsWith);
    if (found.isEmpty())
        return failed("the scan did not list the machine");
    list->setCurrentItem(found.first());
    QTest::mouseClick(connect, Qt::LeftButton);
    return QTest::qWaitFor([&top] { return isConnected(top); }, kConnectMs) || failed("not connected in time");
}

bool byUsb(mainframeless& top, JourneyMachine& machine)
{
    aimAt(top, machine);
    if (!clickConnect(top))
        return failed("no connect button to click");
    return QTest::qWaitFor([&top] { return isConnected(top); }, kConnectMs) || failed("not connected in time");
}

bool disconnect(mainframeless& top)
{
    if (!isConnected(top) || !clickConnect(top))
        return false;
    return QTest::qWaitFor([&top] { return !isConnected(top); }, 5000);
}

} // namespace JourneyConnect
