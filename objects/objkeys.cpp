#include "objects/objkeys.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

const QString& keyString(const char* key)
{
    static QMutex mutex;
    // Qt 5 hash nodes never move, so the references handed out stay valid.
    static QHash<const char*, QString> strings;
    QMutexLocker lock(&mutex);
    auto it = strings.find(key);
    if (it == strings.end())
        it = strings.insert(key, QString::fromUtf8(key));
    return it.value();
}
