#pragma once

#include <QCoreApplication>
#include <QVariant>

// Names of the application's dynamic properties through which the parts of
// the program find the shared objects. Pointers are stored as 64-bit integers
// (QVariant of type qlonglong).
namespace AppProperty {
constexpr char ClientParamPath[] = "clientparampath"; // settings folder, with the closing "/"
constexpr char MainWindowPtr[] = "mainwindow";
constexpr char DocumentPtr[] = "m_pDocument";
constexpr char ParamManagePtr[] = "m_pParamManage";
constexpr char EditObjectPtr[] = "m_pEditObject";
constexpr char MarkPageWndPtr[] = "MarkPageWnd";
constexpr char CurUser[] = "strCurUser";

// The object behind a pointer-valued property; null while it is not set.
template <typename T = QObject>
T* objectOf(const char* property)
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app ? reinterpret_cast<T*>(quintptr(app->property(property).toLongLong())) : nullptr;
}
} // namespace AppProperty
