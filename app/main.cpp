#include <QApplication>
#include <QStringList>

#include "app/appcontext.h"
#include "app/idlereporter.h"
#include "app/startup.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsview.h"
#include "ui/main/mainframeless.h"

int main(int argc, char* argv[])
{
    Startup::prepareProcess();
    QApplication app(argc, argv);

    // Arguments are taken as UTF-8, whatever the locale says.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromUtf8(argv[i]));

    Startup::Options options;
    options.appDir = QCoreApplication::applicationDirPath();
    // An unattended run (a test starting the program) closes it after a while.
    bool timed = false;
    const int closeAfterMs = qEnvironmentVariableIntValue("BEAMDESK_CLOSE_AFTER_MS", &timed);
    if (timed)
        options.closeAfterMs = closeAfterMs;
    // The start-up benchmark waits for the line the idle reporter prints.
    const bool reportIdle = qEnvironmentVariableIsSet("BEAMDESK_REPORT_IDLE");
    return Startup::run(args, options, [reportIdle](AppContext& context) {
        auto* top = new mainframeless(context);
        QObject::connect(top, &mainframeless::initShown, top, &Startup::endHeapAheadSoon);
        if (reportIdle) {
            auto* reporter = new IdleReporter(top, context.document()->getView()->viewport());
            QObject::connect(top, &mainframeless::initShown, reporter, &IdleReporter::start);
        }
        return top;
    });
}
