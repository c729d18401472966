#pragma once

// Pictures of the windows beyond the main window. Each area of the program
// adds its own file tests/tools/shots_<area>.cpp with one registration:
//
//   static const bool registered = Shots::add("settings", [](Shots::Session& s) {
//       auto* dlg = ...;               // open the window the way a user does
//       return s.grab(dlg, "settings-common") ? 0 : 1;   // failures
//   });
//
// beamdesk-screenshots runs every registered scene after the main window's
// pictures, in both languages; a picture lands as <name>-<en|zh>.png.
#include <QString>

#include <functional>

class AppContext;
class QWidget;
class mainframeless;

namespace Shots {

struct Session {
    mainframeless* window = nullptr;
    AppContext* context = nullptr;
    QString outDir;
    QString lang;     // "en" or "zh"
    QString workDir;  // a throw-away application folder
    // Lets the event loop run for ms milliseconds (timers, deferred layouts).
    void wait(int ms) const;
    // Writes <outDir>/<name>-<lang>.png from the widget as it is drawn now.
    bool grab(QWidget* widget, const QString& name) const;
};

using Scene = std::function<int(Session&)>;

bool add(const char* name, Scene scene);
// Runs the scenes in name order; returns the failures.
int runAll(Session& session);

} // namespace Shots
