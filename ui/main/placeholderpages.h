#pragma once

#include <QString>

class QObject;
class QWidget;

// Stand-ins for windows the main window places but that are built elsewhere
// (device panel, marking page, pen table, property pages, dialogs): an empty
// widget under the object name the real window will carry, so the docks and
// tabs have their final shape.
namespace PlaceholderPages {

QWidget* make(const QString& objectName, QWidget* parent);

// Runs the object's slot or invokable of that name (no arguments) when it has
// one; a stand-in has none and is left alone.
bool callIfPresent(QObject* object, const char* method);

} // namespace PlaceholderPages
