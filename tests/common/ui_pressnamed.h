#pragma once

#include <QAbstractButton>
#include <QLatin1String>
#include <QObject>

// Presses the button of that object name inside window through its clicked
// signal, so whatever the window connected to it runs even while the button
// is hidden or disabled (as a window may leave it). False when the window
// has no such button: a wrong name fails the test instead of doing nothing.
inline bool pressNamed(QObject* window, const char* name)
{
    auto* button = window ? window->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
    if (!button)
        return false;
    emit button->clicked(false);
    return true;
}
