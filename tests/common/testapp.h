#pragma once

#include <QString>
#include <QTemporaryDir>

// A throw-away application folder for one test: sets the application
// property "clientparampath" to it (with the closing "/") so that every part
// that builds paths below the application folder writes there.
class TestAppFolder
{
public:
    TestAppFolder();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const;            // with a closing "/"
    QString filePath(const QString& name) const;

private:
    QTemporaryDir m_dir;
};
