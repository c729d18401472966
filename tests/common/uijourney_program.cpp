/*
 * Runs the whole program inside the test process, over a temporary application folder. start()
 * queues the session on a zero timer and then enters Startup::run(), so the session runs from the
 * event loop and start() returns only after that loop has ended. A process-wide flag decides how
 * the main window gets started. openSettings() and closeSettings() click through the live windows,
 * so they belong inside a session.
 */
#include "uijourney_program.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/appcontext.h"
#include "app/services/savelog.h"
#include "app/startup.h"
#include "common/testpaths.h"
#include "common/uimain_boxanswers.h"
#include "ui/main/mainframeless.h"
#include "ui/main/qwmainwindow.h"
#include "ui/settings/settingmain.h"

namespace {

bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Keeps the part below from: with from "/a/language", the file "/a/language/en/x.qm" goes
        // to to + "/en/x.qm".
        const QString target = to + source.mid(from.size());
        // QFile::copy neither creates folders nor overwrites, so the parent is made first and an
        // existing target ends the copy with false.
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

// The window is created by the factory given to Startup::run(), which keeps no pointer to it, so
// it is looked up among the top-level widgets.
mainframeless* shownTopWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* top = qobject_cast<mainframeless*>(widget); top && top->isVisible())
            return top;
    }
    return nullptr;
}

// The top window starts its main window from a timer after its first show,
// once per process: a second start in the same process does by hand what
// that timer does.
bool g_bTopWindowStartedOnce = false;

} // namespace

JourneyProgram::JourneyProgram()
{
    if (m_dir.isValid())
        copyTree(QString::fromUtf8(BEAMDESK_APP_DIR) + QStringLiteral("/language"), filePath("language"));
}

QString JourneyProgram::filePath(const QString& name) const
{
    return m_dir.path() + QLatin1Char('/') + name;
}

int JourneyProgram::start(const std::function<void(mainframeless&)>& session, const QStringList& args)
{
    Startup::Options options;
    options.appDir = path();
    options.oldConfigPath = filePath("no-panel/config_old.ini");
    options.systemLanguage = QLocale::English;
    SaveLog::Instance()->setPath(filePath("log/"));

    // Put back after the run, so that a changed working directory does not carry over to the next
    // test.
    const QString savedDir = QDir::currentPath();
    QTimer::singleShot(0, [session] {
        // A QPointer, since the session may close and delete the window; it is tested again before
        // close().
        QPointer<mainframeless> top = shownTopWindow();
        if (!top) {
            QTest::qFail("the top window is not shown", __FILE__, __LINE__);
            QCoreApplication::exit(1);
            return;
        }
        if (g_bTopWindowStartedOnce) {
            top->initShow();
        } else {
            g_bTopWindowStartedOnce = true;
            // wait() runs a nested event loop, in which the window's own timer can fire.
            QSignalSpy started(top.data(), &mainframeless::initShown);
            if (!started.wait(5000))
                QTest::qFail("the main window did not start", __FILE__, __LINE__);
        }
        session(*top);
        if (top && top->isVisible()) {
            // Must exist before close(): a modal box opened there would block this call until
            // answered.
            BoxAnswers discard(QMessageBox::No);
            top->close();
        }
        // Whatever else is open (a dialog left by a failed step) ends too.
        QCoreApplication::quit();
    });
    const int result = Startup::run(args, options,
                                    [](AppContext& context) { return new mainframeless(context); });
    SaveLog::Instance()->stop();
    QDir::setCurrent(savedDir);
    return result;
}

SettingMain* JourneyProgram::openSettings(mainframeless& top)
{
    auto* button = top.findChild<QToolButton*>(QStringLiteral("toolBtnSetting"));
    // Looked up before the click, so the dialog must already exist under the main window, even if
    // hidden.
    auto* settings = top.mainWindow()->findChild<SettingMain*>(QStringLiteral("SettingMain"));
    if (!button || !settings || !button->isVisible())
        return nullptr;
    button->click();
    return QTest::qWaitFor([settings] { return settings->isVisible(); }, 3000) ? settings : nullptr;
}

void JourneyProgram::closeSettings(SettingMain* settings)
{
    if (auto* close = settings->findChild<QPushButton*>(QStringLiteral("btnWndClose")))
        close->click();
}
