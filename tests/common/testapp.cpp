/*
 * Gives a test a temporary application folder with a log subfolder and publishes its path on the
 * application object.
 */
#include "testapp.h"

#include <QCoreApplication>
#include <QDir>

#include "app/appcontext.h"

TestAppFolder::TestAppFolder()
{
    if (m_dir.isValid()) {
        QDir(m_dir.path()).mkpath(QStringLiteral("log"));
        // Without an application object the property is not set, so create that first.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->setProperty(AppProperty::ClientParamPath, path());
    }
}

QString TestAppFolder::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString TestAppFolder::filePath(const QString& name) const
{
    return path() + name;
}
