// Pictures of the device panel (not connected, and connected to each model
// the panel knows), the scan and connect dialog with a machine found, and
// the Z-axis dialog, against a simulated machine on loopback.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "app/appcontext.h"
#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "common/uimain_loopbackscanner.h"
#include "document/facade/editobjectview.h"
#include "tools/machine-sim/machinesim.h"
#include "tools/shots.h"
#include "ui/main/commonscandev.h"
#include "ui/main/commonzaxisset.h"
#include "ui/main/devwnd.h"
#include "ui/main/mainframeless.h"
#include "ui/main/qwmainwindow.h"

namespace {

// Closes the message boxes a scene does not want in its picture.
void closeModalBoxes()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        if (modal->inherits("MessageBox"))
            modal->close();
}

int scene(Shots::Session& s)
{
    int failures = 0;
    QWMainWindow* window = s.window->mainWindow();
    EditObjectView* facade = s.context->editObject();
    ParamManage* store = s.context->paramManage();
    auto* panel = window->findChild<devWnd*>(QStringLiteral("devWnd"));
    if (!panel)
        return 1;

    MachineSim sim;
    SimOptions o = MachineSim::testOptions();
    o.discovery = true;
    o.discoveryPort = 0;
    if (!sim.start(o))
        return 1;
    store->setParam(QLatin1String(LinkKeys::kTcpPort), double(sim.tcpPort()));
    useLoopbackScanner(facade, [] { return QStringList(); }, sim.discoveryPort());

    // The first click teaches the panel its window: a USB scan that finds
    // nothing (its box is closed).
    QTimer boxCloser;
    QObject::connect(&boxCloser, &QTimer::timeout, &closeModalBoxes);
    boxCloser.start(20);
    store->setParam(QStringLiteral("SYS/EnableScanWiFi"), 0.0);
    panel->findChild<QPushButton*>(QStringLiteral("connectBtn"))->click();
    s.wait(300);
    failures += s.grab(panel, QStringLiteral("devwnd-disconnected")) ? 0 : 1;

    const struct {
        const char* model;
        const char* shot;
    } models[] = {
        {"K5 mini", "devwnd-k5mini"},      {"K5 mini Pro", "devwnd-k5minipro"}, {"PX4 Pro", "devwnd-px4pro"},
        {"K9", "devwnd-k9"},               {"Orca V2", "devwnd-orcav2"},        {"Orca V2 Pro", "devwnd-orcav2pro"},
        {"BeamDesk Sim", "devwnd-generic"},
    };
    facade->setConnectType(3);
    for (const auto& m : models) {
        facade->disConnectCurDev();
        s.wait(100);
        sim.state().model = QString::fromLatin1(m.model);
        facade->setCurDev(sim.name(), QStringLiteral("127.0.0.1"));
        for (int i = 0; i < 60 && panel->status() != 1; ++i)
            s.wait(100);
        s.wait(300);
        failures += panel->status() == 1 && s.grab(panel, QLatin1String(m.shot)) ? 0 : 1;
    }

    // The Z-axis dialog, connected, with its origin and focus buttons.
    window->popupCommonZAxisSet(true);
    s.wait(700);
    auto* zDialog = window->findChild<CommonZAxisSet*>(QStringLiteral("CommonZAxisSet"));
    failures += zDialog && s.grab(zDialog, QStringLiteral("zaxis-connected")) ? 0 : 1;
    zDialog->hide();
    facade->disConnectCurDev();
    s.wait(200);
    window->popupCommonZAxisSet(false);
    s.wait(300);
    failures += s.grab(zDialog, QStringLiteral("zaxis-disconnected")) ? 0 : 1;
    zDialog->hide();

    // The scan dialog once its network scan has found the machine.
    store->setParam(QStringLiteral("SYS/EnableScanWiFi"), 1.0);
    auto* dialog = window->findChild<CommonScanDev*>(QStringLiteral("CommonScanDev"));
    boxCloser.stop();
    window->popupCommonScanDev();
    for (int i = 0; i < 100 && !dialog->findChild<QPushButton*>(QStringLiteral("btnConnect"))->isEnabled(); ++i)
        s.wait(100);
    s.wait(300);
    failures += s.grab(dialog, QStringLiteral("scandev-network")) ? 0 : 1;
    dialog->hide();
    store->setParam(QStringLiteral("SYS/EnableScanWiFi"), 0.0);
    return failures;
}

const bool registered = Shots::add("devices", scene);

} // namespace
