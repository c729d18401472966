#pragma once

// The widgets of a property page by object name, for the page tests. Header
// only.

#include <QWidget>
#include <QtGlobal>

namespace PageProbe {

// The named child of root; a warning names a widget that is missing.
template <class T>
T* find(const QWidget* root, const char* name)
{
    T* w = root->findChild<T*>(QLatin1String(name));
    if (!w)
        qWarning("no %s", name);
    return w;
}

// Whether the named child would show with root shown.
inline bool shown(const QWidget* root, const char* name)
{
    const QWidget* w = find<QWidget>(root, name);
    return w && w->isVisibleTo(root);
}

} // namespace PageProbe
