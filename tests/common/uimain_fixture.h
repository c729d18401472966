#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>

#include "common/testapp.h"
#include "ui/main/mainframeless.h"

class AppContext;
class Document;
class EditObjectView;
class ParamManage;
class QDockWidget;
class QWMainWindow;
class QWidget;

// The whole program over a temporary application folder: the context and
// the top window with the main window inside, 1280 x 800. `seed` goes into
// "config.ini" before the context reads it.
struct MainWindowFixture {
    explicit MainWindowFixture(const QMap<QString, QVariant>& seed = {});
    ~MainWindowFixture();

    EditObjectView* facade() const;
    Document* doc() const;
    ParamManage* store() const;
    template <class T>
    T* child(const char* name) const
    {
        return top->findChild<T*>(QLatin1String(name));
    }
    QWidget* currentPage() const;
    QDockWidget* dock(const char* name) const;
    // Once the link is up, the program reads the machine's blocks behind a
    // wait dialog; a user works on only once the panels are told it is ready.
    bool waitMachineReady(int ms = 8000) const;
    // For tests that need a connected machine rather than the first read
    // itself: as the link comes up, asks for the blocks the read looks at
    // beyond the ones it asks for itself (calibration, motor, extension data,
    // kept mark parameters), so its first attempt finds them all. Unhelped,
    // the read learns of one missing block per attempt, half a second each.
    void askBlocksOnConnect() const;

    TestAppFolder app;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<mainframeless> top;
    QWMainWindow* window = nullptr;

private:
    // What the main window last told its panels about the machine.
    std::shared_ptr<int> m_machineState = std::make_shared<int>(0);
};
