/*
 * Tries the program's own folder first and then, when the build defines one, BEAMDESK_MODULE_DIR,
 * and returns the handle of the first copy that loads. A copy that exists but fails to load is
 * logged and the search goes on.
 */
#include "app/services/loadablemodule.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

void* LoadableModule::open(const char* file, const char* what)
{
    QStringList dirs;
    if (QCoreApplication::instance())
        dirs << QCoreApplication::applicationDirPath();
#ifdef BEAMDESK_MODULE_DIR
    dirs << QStringLiteral(BEAMDESK_MODULE_DIR);
#endif
    for (const QString& dir : qAsConst(dirs)) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(file);
        if (!QFileInfo::exists(path))
            continue;
        // RTLD_NOW resolves the symbols here, so an unresolved function fails the load instead of
        // a later call.
        if (void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
            return handle;
        qWarning() << what << "not loaded:" << dlerror();
    }
    qWarning() << what << "not found:" << file << "in" << dirs;
    return nullptr;
}
