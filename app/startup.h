#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

class AppContext;
class QSettings;
class QTranslator;
class QWidget;

// The steps of the program's start-up, from the command-line document to the
// event loop, split so that each choice can be checked on its own.
class Startup
{
public:
    struct Options {
        QString appDir;                                         // folder of the executable, no closing "/"
        QString oldConfigPath = QStringLiteral("/opt/config_old.ini");
        QLocale::Language systemLanguage = QLocale::system().language();
        // When not negative, the top window is closed that many milliseconds
        // after it was shown, so the whole program can run unattended.
        int closeAfterMs = -1;
    };

    // Before the application object: the X platform is told to load no
    // OpenGL integration (the program draws nothing with OpenGL; loading
    // the GL libraries at the first window costs a start some 40 ms). A
    // value the user set stands.
    static void prepareEnvironment();
    // First thing in main, before the application object: the heap made
    // resident ahead of its use on a helper for the start's first seconds
    // (see HugePages::prefaultHeapAhead), then prepareEnvironment.
    static void prepareProcess();
    // Once the top window has run its start-up work: the heap's growth ahead
    // ends a little later, when the start's first frames are drawn, so what
    // the user does next (a large drawing imported) grows it by no more
    // than it asks.
    static void endHeapAheadSoon();
    // The first argument when it names an existing ".bwf" file (any letter
    // case), or a ".bwf" name that is no regular file and no folder (a pipe,
    // a loop of links), whose open then tells the user why it is refused;
    // later arguments are never looked at.
    static QString acceptDocument(const QStringList& args);
    // The start-up settings file: the old panel file when it exists, else config.ini.
    static QString settingsFilePath(const QString& appDir, const QString& oldConfigPath);
    // The language code; until the user has chosen one the system locale decides,
    // and that choice is written back.
    static QString chooseLanguage(QSettings& settings, QLocale::Language systemLanguage);
    // Removes the temporaries a killed earlier run left beside the files the
    // program keeps (config.ini, the start-up settings file, the camera
    // calibration, the pen files, the documents in jobs/ and the folder of
    // the last document, "FILE/strName"), and beside the files their links
    // name; only its own, never one a running instance holds. Returns the
    // paths removed.
    static QStringList removeStaleTemporaries(const QString& appDir, const QString& startupSettings);
    // The style sheet as Latin-1 text up to its first zero byte plus the
    // frameless-dialog scroll-area rule; null when the file cannot be read.
    static QString styleSheetText(const QString& fileName);
    static bool loadTranslation(QTranslator& translator, const QString& appDir, const QString& code);
    // The forms and style sheets name the Windows CJK face "微软雅黑"; here it
    // is replaced by the CJK faces the set-up installs, so Chinese texts are
    // drawn with a real CJK font instead of whatever fallback is found first.
    static void installFontSubstitutes();

    // Runs the whole start-up on the existing application object, builds the
    // application context, shows the top window made by createTopWindow over
    // it and returns the event loop's result.
    static int run(const QStringList& args, const Options& options,
                   const std::function<QWidget*(AppContext&)>& createTopWindow);
};

// Desktop registration of the ".bwf" document type. Nothing in the start-up
// calls it.
void registerFileType();
