#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class SettingMain;
class mainframeless;

// The program as a user runs it: the real start-up (settings file, language,
// style, log capture, application context, top window, event loop) over an
// application folder of its own. A fresh folder holds only what an
// installation lays out before the first start: the language packs.
class JourneyProgram
{
public:
    JourneyProgram();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); } // no closing "/"
    QString filePath(const QString& name) const;

    // Starts the program with these arguments, runs session once the top
    // window has started its main window (start-up document open), and
    // returns the event loop's result. A session ends the program the way a
    // user does (closing the top window, a restart); whatever is still open
    // afterwards is closed without saving.
    int start(const std::function<void(mainframeless&)>& session, const QStringList& args = {});

    // The settings dialog the top window's settings button opens, once it
    // shows (null when it does not); its close button hides it again.
    static SettingMain* openSettings(mainframeless& top);
    static void closeSettings(SettingMain* settings);

private:
    QTemporaryDir m_dir;
};
