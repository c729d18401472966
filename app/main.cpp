#include <QApplication>
#include <QStringList>

#include "app/hugepages.h"
#include "app/startup.h"
#include "ui/main/mainframeless.h"

int main(int argc, char* argv[])
{
    HugePages::useForHeap(argv);
    QApplication app(argc, argv);

    // Arguments are taken as UTF-8, whatever the locale says.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromUtf8(argv[i]));

    Startup::Options options;
    options.appDir = QCoreApplication::applicationDirPath();
    return Startup::run(args, options, [] { return new mainframeless; });
}
