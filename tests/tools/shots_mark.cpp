// Pictures of the marking page (idle, marking with its progress, and after
// the link was cut mid-job, in the whole window) and of its dialogs: the pen
// table, the template manager, the deep-engraving and the advanced
// mark-parameter dialogs. The job runs on the simulated machine over loopback.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QSettings>
#include <QTimer>

#include <cstdio>

#include "app/appcontext.h"
#include "app/services/globalcfg.h"
#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "app/widgets/messagebox.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "link/serialcontrol.h"
#include "objects/selectbuffer.h"
#include "tests/tools/shots.h"
#include "tools/machine-sim/machinesim.h"
#include "ui/main/mainframeless.h"
#include "ui/mark/editmarkparamdialog.h"
#include "ui/mark/editparamtabledialog.h"
#include "ui/mark/markpagewnd.h"
#include "ui/mark/motordeepsetdialog.h"
#include "ui/mark/paramtemplatedialog.h"
#include "ui/mark/paramtemplatefile.h"

namespace {

void writeTemplate(const QString& folder, const QString& name, double power, double speed)
{
    ParamTemplateFile::write(ParamTemplateFile::pathOf(ParamTemplateFile::folderPath(folder), name),
                             {{"power", power}, {"freq", 30}, {"markSpeed", speed}, {"pulseWidth", 10},
                              {"jumpSpeed", 6000}, {"laserOnDelay", 50}, {"laserOffDelay", 200}, {"jumpDelay", 200},
                              {"polygonDelay", 100}, {"markEndDelay", 0}, {"markCount", 1}, {"markPoint", 5}});
}

int shootMark(Shots::Session& s)
{
    auto* page = s.window->findChild<MarkPageWnd*>(QStringLiteral("MarkPageWnd"));
    if (!page)
        return 1;
    EditObjectView* edit = s.context->editObject();
    int failures = 0;
    // A message box would wait for a click nobody gives: say what it said
    // and close it.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&failures] {
        if (auto* box = qobject_cast<MessageBox*>(QApplication::activeModalWidget())) {
            const auto* text = box->findChild<QLabel*>(QStringLiteral("lblText"));
            std::fprintf(stderr, "mark scene: message \"%s\"\n", text ? qPrintable(text->text()) : "");
            box->reject();
            ++failures;
        }
    });
    boxes.start(50);

    MachineSim sim;
    SimOptions options = MachineSim::testOptions();
    if (!sim.start(options))
        return 1;
    s.context->paramManage()->setParam(QLatin1String(LinkKeys::kTcpPort), double(sim.tcpPort()));
    edit->getSerialControl()->setCommniType(SerialControl::COMMNI_TCP);
    edit->setCurDev(sim.name(), QStringLiteral("127.0.0.1"));
    for (int i = 0; i < 200 && edit->getSerialControl()->getStatus() != 1; ++i)
        s.wait(30);
    std::fprintf(stderr, "mark scene: link %d, field %d mm\n", edit->getSerialControl()->getStatus(),
                 GlobalCfg::getInstance()->m_nDevWidth);

    // The main window's pictures leave their objects behind.
    edit->selectAll();
    edit->delObjects();
    edit->createText(QStringLiteral("BEAM"));
    edit->setObjectsPos(-20, 20);
    edit->createBarcode(QStringLiteral("BEAMDESK-42"));
    edit->setObjectsPos(-20, -20);
    s.wait(300);
    failures += s.grab(page, QStringLiteral("markpage-idle")) ? 0 : 1;

    // A job at the machine's own pace, caught on its way.
    sim.setTimeScale(1.0);
    page->findChild<QPushButton*>(QStringLiteral("btnMark"))->click();
    auto* bar = page->findChild<QProgressBar*>(QStringLiteral("progressBar"));
    for (int i = 0; i < 200 && bar->value() < 20; ++i)
        s.wait(20);
    s.wait(300);
    failures += s.grab(page, QStringLiteral("markpage-marking")) ? 0 : 1;
    page->stopMarking();
    s.wait(200);

    // The link cut in the middle of a job: the page keeps its controls in
    // view beside the failure it reports; the whole window, 1280 x 800.
    sim.setTimeScale(1.0);
    auto* markBtn = page->findChild<QPushButton*>(QStringLiteral("btnMark"));
    const QString idle = QCoreApplication::translate("MarkPageWnd", "开始标刻");
    markBtn->click();
    for (int i = 0; i < 200 && sim.runState() != 1; ++i)
        s.wait(20);
    sim.disconnectClients();
    for (int i = 0; i < 250 && markBtn->text() != idle; ++i)
        s.wait(20);
    // The page widens the panel 500 ms after the connection change.
    s.wait(800);
    failures += s.grab(s.window, QStringLiteral("markpage-cutlink")) ? 0 : 1;
    for (int i = 0; i < 300 && edit->getSerialControl()->getStatus() != 1; ++i)
        s.wait(30);
    s.wait(1500);
    sim.setTimeScale(options.timeScale);

    // The pen table in the marking page's place.
    edit->selectAll();
    emit page->showHighParam();
    s.wait(300);
    if (auto* table = s.window->findChild<EditParamTableDialog*>(QStringLiteral("EditParamTableDialog")))
        failures += s.grab(table, QStringLiteral("mark-pentable")) ? 0 : 1;
    else
        ++failures;
    if (auto* table = s.window->findChild<EditParamTableDialog*>(QStringLiteral("EditParamTableDialog")))
        emit table->widgetClose();

    writeTemplate(QStringLiteral("fiber/"), QStringLiteral("Steel 304"), 80, 1200);
    writeTemplate(QStringLiteral("fiber/"), QStringLiteral("Aluminium"), 60, 2500);
    writeTemplate(QStringLiteral("blue/"), QStringLiteral("Wood"), 40, 800);
    ParamTemplateDialog* templates = page->paramTemplateDialog();
    templates->setFixedSize(1280, 800);
    templates->show();
    s.wait(300);
    failures += s.grab(templates, QStringLiteral("mark-templates")) ? 0 : 1;
    templates->hide();

    MotorDeepSetDialog* deep = page->motorDeepSetDialog();
    deep->show();
    s.wait(200);
    failures += s.grab(deep, QStringLiteral("mark-deepengraving")) ? 0 : 1;
    deep->hide();

    EditMarkParamDialog advanced;
    advanced.resize(420, 760);
    advanced.show();
    s.wait(200);
    failures += s.grab(&advanced, QStringLiteral("mark-advancedparams")) ? 0 : 1;
    advanced.hide();

    edit->getSerialControl()->disconnectDev();
    s.wait(100);
    return failures;
}

const bool registered = Shots::add("mark", shootMark);

} // namespace
