// Pictures of the settings dialog's pages built here and of the lens page's
// dialogs, opened the way a user opens them.
#include <QApplication>

#include "tools/shots.h"
#include "ui/main/mainframeless.h"
#include "ui/main/qwmainwindow.h"
#include "ui/settings/realsizedialog.h"
#include "ui/settings/redlaserparamdialog.h"
#include "ui/settings/setlenotherdialog.h"
#include "ui/settings/settingmain.h"

namespace {

// Opens the settings dialog through the main window's own slot, walks it through four pages and
// grabs each, then grabs three smaller dialogs. Two of those already exist as top-level windows
// and are found by type with topLevel, which gives null when there is none; the third is built on
// the spot.
template <class T>
T* topLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w))
            return t;
    return nullptr;
}

int scene(Shots::Session& s)
{
    QWMainWindow* main = s.window->mainWindow();
    // Looked up before anything is opened, so a missing dialog ends the scene with nothing left on
    // screen.
    auto* dialog = main->findChild<SettingMain*>(QStringLiteral("SettingMain"));
    if (!dialog)
        return 1;
    main->on_toolBtnSetting_clicked();
    int failures = 0;
    const struct {
        SettingMain::WND_TYPE type;
        const char* name;
    } pages[] = {{SettingMain::WND_COMMON, "settings-common"},
                 {SettingMain::WND_ABOUT, "settings-about"},
                 {SettingMain::WND_LASER, "settings-laser"},
                 {SettingMain::WND_LENS, "settings-lens"}};
    for (const auto& page : pages) {
        // The page is switched inside the one open dialog, so the wait has to come before the
        // grab.
        dialog->openSettingWnd(page.type);
        s.wait(100);
        failures += s.grab(dialog, QLatin1String(page.name)) ? 0 : 1;
    }
    // The lens page's two dialogs, as its buttons show them.
    if (auto* red = topLevel<RedLaserParamDialog>()) {
        red->show();
        s.wait(100);
        failures += s.grab(red, QStringLiteral("settings-lens-redlight")) ? 0 : 1;
        red->hide();
    }
    if (auto* other = topLevel<SetLenOtherDialog>()) {
        other->show();
        s.wait(100);
        failures += s.grab(other, QStringLiteral("settings-lens-offsets")) ? 0 : 1;
        other->hide();
    }
    // Lives on the stack and is shown without blocking; it disappears when the function returns.
    RealSizeDialog panel;
    panel.setDstSize(90);
    panel.show();
    s.wait(100);
    failures += s.grab(&panel, QStringLiteral("settings-lens-realsize")) ? 0 : 1;
    dialog->hide();
    return failures;
}

const bool registered = Shots::add("settings1", scene);

} // namespace
