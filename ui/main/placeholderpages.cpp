/*
 * Creates empty named widgets and calls argument-less methods by name through Qt's meta-object
 * system.
 */
#include "placeholderpages.h"

#include <QMetaObject>
#include <QWidget>

namespace PlaceholderPages {

QWidget* make(const QString& objectName, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(objectName);
    return widget;
}

bool callIfPresent(QObject* object, const char* method)
{
    if (!object)
        return false;
    // The lookup wants the full signature, "reset()", while invokeMethod below takes the bare
    // name, "reset".
    const QByteArray signature = QByteArray(method) + "()";
    if (object->metaObject()->indexOfMethod(signature.constData()) < 0)
        return false;
    return QMetaObject::invokeMethod(object, method, Qt::DirectConnection);
}

} // namespace PlaceholderPages
