/*
 * Tests the program's start-up at three depths: its single steps on files in temporary folders,
 * the whole of Startup::run inside this process, and the built program as a child process.
 * Startup::run returns only after its event loop has ended, so timers set beforehand look at the
 * window while it lives and then close it. Environment, current folder and log belong to the whole
 * process; the tests that change the first two put them back before their checks, because a failed
 * check returns at once. Files the start-up should find are laid down first, and what it wrote is
 * read back afterwards.
 */
#include <QtTest>

#include <sys/stat.h>

#include "app/appcontext.h"
#include "app/services/globalcfg.h"
#include "app/services/savelog.h"
#include "app/startup.h"
#include "common/testapp.h"
#include "common/testpaths.h"
#include "common/uimain_boxanswers.h"
#include "ui/main/mainframeless.h"

namespace {

// Creates the file or empties an existing one, then writes the bytes as they are, zero bytes
// included. The folder must already exist, since QFile does not create it; plant() further down
// does.
void touch(const QString& path, const QByteArray& content = QByteArray())
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
}

// Gives a folder in the form used for Options::appDir and for paths joined with "/": "/tmp/a/"
// becomes "/tmp/a", and a path without a final slash comes back unchanged.
QString withoutSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder;
}

// Startup::styleSheetText adds this rule behind the file's own text, so its presence at the end
// shows that a sheet went through that function.
const char* const kScrollRule = "\nQDialog[frametype=frameless] QScrollArea{border: 0px solid #122A88;}";

} // namespace

// Lets a language be stored as a column value of the test tables.
Q_DECLARE_METATYPE(QLocale::Language)

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void environment_data();
    void environment();
    void acceptDocument_data();
    void acceptDocument();
    void settingsFile_data();
    void settingsFile();
    void language_data();
    void language();
    void languageFromBadFile_data();
    void languageFromBadFile();
    void styleSheet_data();
    void styleSheet();
    void translation_data();
    void translation();
    void run_data();
    void run();
    void unreadableSettingsToldInEnglish_data();
    void unreadableSettingsToldInEnglish();
    void program();
    void staleTemporariesRemoved_data();
    void staleTemporariesRemoved();
};

void TestStartup::environment_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("not set: no GL integration") << false << QByteArray() << QByteArray("none");
    QTest::newRow("the user's choice stands") << true << QByteArray("xcb_glx") << QByteArray("xcb_glx");
    // A variable set to nothing still counts as the user's choice, so it must not be replaced by
    // "none".
    QTest::newRow("even an empty one") << true << QByteArray() << QByteArray();
}

void TestStartup::environment()
{
    QFETCH(bool, set);
    QFETCH(QByteArray, given);
    QFETCH(QByteArray, expected);
    const char* const name = "QT_XCB_GL_INTEGRATION";
    auto put = [name](bool on, const QByteArray& value) {
        if (on)
            qputenv(name, value);
        else
            qunsetenv(name);
    };
    const QByteArray kept = qgetenv(name);
    // qgetenv gives an empty array both for an unset variable and for an empty one, so whether it
    // was set is asked separately. Without that, putting the old state back could turn unset into
    // empty.
    const bool wasSet = qEnvironmentVariableIsSet(name);
    put(set, given);
    Startup::prepareEnvironment();
    // The result is copied before the old value goes back, and checked only after that, so a
    // failure here does not leave a changed environment to the later tests.
    const bool nowSet = qEnvironmentVariableIsSet(name);
    const QByteArray now = qgetenv(name);
    put(wasSet, kept);
    QVERIFY(nowSet);
    QCOMPARE(now, expected);
}

void TestStartup::acceptDocument_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("accepted");
    // What the rows pin down: the first argument alone counts, ".bwf" must end the name in either
    // case, and a missing file or a folder is refused.
    QTest::newRow("no argument") << QStringList() << false;
    QTest::newRow("existing document") << QStringList{"job.bwf"} << true;
    QTest::newRow("capital extension") << QStringList{"JOB.BWF"} << true;
    QTest::newRow("missing document") << QStringList{"gone.bwf"} << false;
    QTest::newRow("extension in the middle") << QStringList{"job.bwf.txt"} << false;
    QTest::newRow("second argument not looked at") << QStringList{"notes.txt", "job.bwf"} << false;
    QTest::newRow("folder named like a document") << QStringList{"folder.bwf"} << false;
    // Handed on: its open is refused at once, with the reason told.
    QTest::newRow("named pipe") << QStringList{"pipe.bwf"} << true;
    QTest::newRow("loop of links") << QStringList{"loop.bwf"} << true;
}

void TestStartup::acceptDocument()
{
    QFETCH(QStringList, args);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    for (const char* name : {"job.bwf", "JOB.BWF", "job.bwf.txt", "notes.txt"})
        touch(dir.filePath(name));
    QDir(dir.path()).mkdir(QStringLiteral("folder.bwf"));
    // Nothing ever writes to this pipe, so a blocking open for reading would wait for ever and
    // hang the test.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe.bwf")).constData(), 0600), 0);
    // The link names itself, so following it ends in an error and never in a file. The name must
    // be accepted all the same.
    QVERIFY(QFile::link(QStringLiteral("loop.bwf"), dir.filePath("loop.bwf")));

    // Absolute paths are kept as given.
    QStringList absolute;
    for (const QString& arg : args)
        absolute.append(dir.filePath(arg));
    // A refused document comes back as an empty string. first() is evaluated for accepted rows
    // only, so the row with no arguments does not read from an empty list.
    QCOMPARE(Startup::acceptDocument(absolute), accepted ? absolute.first() : QString());

    // A relative path is resolved where the program was started, because the
    // program then moves to its own folder.
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString relative = Startup::acceptDocument(args);
    // The current folder belongs to the process, so it is restored before the comparison can leave
    // the function.
    QDir::setCurrent(saved);
    QCOMPARE(relative, accepted ? QFileInfo(dir.filePath(args.first())).absoluteFilePath() : QString());
}

void TestStartup::settingsFile_data()
{
    QTest::addColumn<bool>("oldExists");
    QTest::newRow("old panel file present") << true;
    QTest::newRow("no old panel file") << false;
}

void TestStartup::settingsFile()
{
    QFETCH(bool, oldExists);
    QTemporaryDir dir;
    const QString old = dir.filePath("config_old.ini");
    if (oldExists)
        touch(old);
    // The old panel file wins as soon as it exists, even when empty. Otherwise the path is
    // config.ini in the application folder, and that file need not exist yet.
    QCOMPARE(Startup::settingsFilePath(dir.path(), old), oldExists ? old : dir.filePath("config.ini"));
}

void TestStartup::language_data()
{
    QTest::addColumn<QString>("stored");          // initial file content
    QTest::addColumn<QLocale::Language>("system");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("written");
    // As long as langChanged is not set, the system language decides: English gives EN_US, Chinese
    // and Japanese give ZH_CN. Another language, here French, keeps the stored code, or takes
    // EN_US when none is stored.
    QTest::newRow("first start, English") << "" << QLocale::English << "EN_US" << true;
    QTest::newRow("first start, Chinese") << "" << QLocale::Chinese << "ZH_CN" << true;
    QTest::newRow("first start, Japanese") << "" << QLocale::Japanese << "ZH_CN" << true;
    QTest::newRow("first start, French") << "" << QLocale::French << "EN_US" << true;
    QTest::newRow("stored, not chosen, French") << "[SYS]\nlang=ZH_CN\n" << QLocale::French << "ZH_CN" << true;
    QTest::newRow("stored, not chosen, English") << "[SYS]\nlang=ZH_CN\nlangChanged=0\n" << QLocale::English
                                                 << "EN_US" << true;
    // Once langChanged is 1 or true, the stored code stands against the system language and
    // nothing is written.
    QTest::newRow("chosen by the user") << "[SYS]\nlang=ZH_CN\nlangChanged=1\n" << QLocale::English << "ZH_CN"
                                        << false;
    QTest::newRow("chosen, written as true") << "[SYS]\nlang=ZH_CN\nlangChanged=true\n" << QLocale::English
                                             << "ZH_CN" << false;
}

void TestStartup::language()
{
    QFETCH(QString, stored);
    QFETCH(QLocale::Language, system);
    QFETCH(QString, code);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    if (!stored.isEmpty())
        touch(path, stored.toUtf8());
    {
        // QSettings writes pending changes when it is destroyed; the inner block ends its life, so
        // that the file is complete before it is read below.
        QSettings settings(path, QSettings::IniFormat);
        QCOMPARE(Startup::chooseLanguage(settings, system), code);
    }
    if (!written) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Comparing the whole text, and not single values, also catches a rewrite that leaves the
        // values equal but changes the layout.
        QCOMPARE(QString::fromUtf8(file.readAll()), stored);
        return;
    }
    QSettings reread(path, QSettings::IniFormat);
    QCOMPARE(reread.value("SYS/lang").toString(), code);
    QCOMPARE(reread.value("SYS/langChanged").toString(), QStringLiteral("1"));
    // Once written, a different system language no longer decides.
    QCOMPARE(Startup::chooseLanguage(reread, system == QLocale::English ? QLocale::Chinese : QLocale::English), code);
}

void TestStartup::languageFromBadFile_data()
{
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("config.ini is a folder") << true;
    QTest::newRow("binary garbage") << false;
}

// A start-up settings file that cannot be read gives the defaults, never a crash.
void TestStartup::languageFromBadFile()
{
    QFETCH(bool, unreadable);
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    if (unreadable) {
        // A folder under the file's name can be neither read nor written as settings.
        QDir(dir.path()).mkdir(QStringLiteral("config.ini"));
        // An announced message is also a demanded one: QTest fails the test if no such warning
        // comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be written"));
    } else {
        // The length is given because the bytes contain zeros, at which a plain C string would
        // end.
        touch(path, QByteArray("\xff\xfe[\0\0\x01lang=\n[SYS\n", 17));
    }
    QSettings settings(path, QSettings::IniFormat);
    // French picks neither language by itself, so EN_US here can come only from the default.
    QCOMPARE(Startup::chooseLanguage(settings, QLocale::French), QStringLiteral("EN_US"));
}

void TestStartup::styleSheet_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("QWidget{color: red;}") << QString("QWidget{color: red;}");
    // 7 bytes are stored, 3 before the zero and 3 after it; the text ends at the zero, and the
    // rule is added behind "A{}".
    QTest::newRow("cut at a zero byte") << QByteArray("A{}\0B{}", 7) << QString("A{}");
    // The single byte 0xE9 is not valid UTF-8 here, but is é in Latin-1, so the row shows which
    // encoding is read.
    QTest::newRow("latin-1") << QByteArray("/* caf\xe9 */") << QString::fromUtf8("/* café */");
    QTest::newRow("empty") << QByteArray() << QString("");
}

void TestStartup::styleSheet()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    QTemporaryDir dir;
    touch(dir.filePath("style.qss"), content);
    QCOMPARE(Startup::styleSheetText(dir.filePath("style.qss")), text + QLatin1String(kScrollRule));
    // A missing file gives a null string, while an empty file gives the rule alone, so a caller
    // can tell the two apart.
    QVERIFY(Startup::styleSheetText(dir.filePath("missing.qss")).isNull());
    QVERIFY(Startup::styleSheetText(QStringLiteral(":/style-1.qss")).endsWith(QLatin1String(kScrollRule)));
}

void TestStartup::translation_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("ok");
    QTest::newRow("English") << "EN_US" << true << "OK";
    // The source texts are Chinese themselves. Without a translator tr() returns them unchanged,
    // so loading nothing is the right outcome.
    QTest::newRow("Chinese needs none") << "ZH_CN" << false << "确定";
}

// The application folder laid by the build carries the compiled translation.
void TestStartup::translation()
{
    QFETCH(QString, code);
    QFETCH(bool, loads);
    // The translator takes itself out of the application when it is destroyed, so the next row
    // starts untranslated.
    QTranslator translator;
    QCOMPARE(Startup::loadTranslation(translator, QString::fromUtf8(BEAMDESK_APP_DIR), code), loads);
    if (loads)
        QCoreApplication::installTranslator(&translator);
    QTEST(QObject::tr("确定"), "ok");
    QCOMPARE(QCoreApplication::translate("mainframeless", "关闭"), loads ? QString("Close") : QString("关闭"));
}

void TestStartup::run_data()
{
    QTest::addColumn<bool>("oldConfig");
    QTest::addColumn<QLocale::Language>("system");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("window closed") << false << QLocale::English << "EN_US" << "OK" << 0;
    QTest::newRow("loop ends with a code") << false << QLocale::Japanese << "ZH_CN" << "确定" << 3;
    QTest::newRow("old panel settings") << true << QLocale::French << "EN_US" << "OK" << 0;
}

// The start-up as the program runs it, in a folder of its own.
void TestStartup::run()
{
    QFETCH(bool, oldConfig);
    QFETCH(QLocale::Language, system);
    TestAppFolder app;
    QTemporaryDir elsewhere;
    QDir(app.path()).mkpath(QStringLiteral("language/EN_US"));
    QVERIFY(QFile::copy(QString::fromUtf8(BEAMDESK_APP_DIR) + QStringLiteral("/language/EN_US/EN_US.qm"),
                        app.filePath("language/EN_US/EN_US.qm")));
    touch(elsewhere.filePath("doc.bwf"));
    // The path is handed over in each row, but the file is created only for the row with old panel
    // settings; its existence decides which settings file the start-up uses.
    const QString oldPath = elsewhere.filePath("config_old.ini");
    if (oldConfig)
        touch(oldPath);
    SaveLog::Instance()->setPath(app.filePath("log/"));

    Startup::Options options;
    options.appDir = withoutSlash(app.path());
    options.oldConfigPath = oldPath;
    options.systemLanguage = system;

    QFETCH(int, exitCode);
    const QString savedDir = QDir::currentPath();
    // A QPointer turns null when its widget is deleted, which lets the test see after the run that
    // the window is gone.
    QPointer<QWidget> shown;
    QString translated, currentDir;
    Qt::WindowFlags topFlags;
    AppContext* handed = nullptr;
    qlonglong publishedFacade = 0;
    // Startup::run blocks until its loop ends, so this timer, fired from within the loop, is the
    // chance to look at the running program. The variables it fills by reference are declared
    // before the call and outlive the loop.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<mainframeless*>(widget) && widget->isVisible())
                shown = widget;
        }
        translated = QObject::tr("确定");
        currentDir = QDir::currentPath();
        if (shown)
            topFlags = shown->windowFlags();
        // Keeps the address of the context the window really uses. It is compared with the built
        // one after the run but no longer followed, since the object may be gone by then.
        if (shown)
            handed = dynamic_cast<AppContext*>(&qobject_cast<mainframeless*>(shown)->context());
        publishedFacade = qApp->property(AppProperty::EditObjectPtr).toLongLong();
        // This line is looked for in the log file at the end of the test.
        qDebug("running");
        // Two ways out of the loop: exit(3) must come back as the result 3, while closing the
        // window must end the loop with 0.
        if (exitCode != 0)
            QCoreApplication::exit(exitCode);
        else if (shown)
            shown->close();
    });
    AppContext* built = nullptr;
    // The second argument must have no effect: m_strOpenFile is compared with the first one below.
    const int result = Startup::run(QStringList{elsewhere.filePath("doc.bwf"), "ignored"}, options,
                                    [&built](AppContext& context) {
                                        built = &context;
                                        return new mainframeless(context);
                                    });
    // Logging ends and the current folder goes back before the first check, since a failed check
    // would skip both.
    SaveLog::Instance()->stop();
    QDir::setCurrent(savedDir);

    QCOMPARE(result, exitCode);
    // The top window draws its own strip below the system's frame, which
    // carries the minimise, maximise and full-screen buttons.
    QVERIFY(topFlags.testFlag(Qt::WindowMinMaxButtonsHint));
    QVERIFY(topFlags.testFlag(Qt::WindowFullscreenButtonHint));
    QVERIFY(shown.isNull());                                   // destroyed when the loop returned
    QVERIFY(built);
    QCOMPARE(handed, built);
    // The property holds a non-zero number while the program runs and must be removed, not just
    // set to zero, afterwards: isValid() would still be true for a zero.
    QVERIFY(publishedFacade != 0);
    QVERIFY(!qApp->property(AppProperty::EditObjectPtr).isValid()); // the engine went after the window
    QCOMPARE(currentDir, options.appDir);
    QTEST(translated, "ok");
    QCOMPARE(QObject::tr("确定"), QStringLiteral("确定"));       // translator gone with the start-up
    QCOMPARE(qApp->property("clientparampath").toString(), app.path());
    QCOMPARE(qApp->property("STYLE").toString(), QStringLiteral("STYLE1"));
    QVERIFY(qApp->styleSheet().endsWith(QLatin1String(kScrollRule)));
    QCOMPARE(GlobalCfg::getInstance()->m_strOpenFile, elsewhere.filePath("doc.bwf"));

    QFETCH(QString, code);
    // The language is stored in whichever file was the start-up settings file: the old panel file
    // if it was there, otherwise config.ini.
    const QString written = oldConfig ? oldPath : app.filePath("config.ini");
    QSettings settings(written, QSettings::IniFormat);
    QCOMPARE(settings.value("SYS/lang").toString(), code);
    QCOMPARE(settings.value("SYS/langChanged").toInt(), 1);
    // config.ini itself always gets the stored defaults; the language goes
    // to the start-up settings file only.
    QSettings current(app.filePath("config.ini"), QSettings::IniFormat);
    QCOMPARE(current.contains("SYS/lang"), !oldConfig);
    QCOMPARE(current.value("MAIN/connectType").toInt(), 2);

    const QStringList logs = QDir(app.filePath("log")).entryList({"tst_startup_log_*.txt"}, QDir::Files);
    QCOMPARE(logs.size(), 1);
    QFile logFile(app.filePath("log/") + logs.first());
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    // Splitting into lines asks for one that is exactly the level name followed by the message,
    // not just for the word somewhere in the file.
    QVERIFY(logFile.readAll().split('\n').contains("Debug running"));
}

void TestStartup::unreadableSettingsToldInEnglish_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QString text = QStringLiteral("[SYS]\nlang=ZH_CN\nlangChanged=1\n");
    // These two bytes are the UTF-16 byte order mark for the low byte first. In that encoding each
    // of the plain letters that follow has a zero byte as its second half, which is what the
    // expected reason reports.
    QByteArray utf16("\xff\xfe", 2);
    // size() counts 16-bit units, so the number of bytes is twice that.
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QTest::newRow("UTF-16") << utf16
                            << "the file contains NUL (0x00) bytes (it is not UTF-8 text; UTF-16, for example)";
    QByteArray huge("[SYS]\nlang=ZH_CN\nlangChanged=1\n[BULK]\n");
    // The loop stops at the first size above 1048576, the stated limit. Each key carries the size
    // reached so far, so no key occurs twice, and the expected reason names the exact final size.
    while (huge.size() <= 1024 * 1024)
        huge += "k" + QByteArray::number(huge.size()) + "=0123456789abcdef\n";
    QTest::newRow("over 1 MB") << huge
                               << QStringLiteral("the file is too large: %1 bytes, at most 1048576 bytes").arg(huge.size());
}

// config.ini is checked, and set aside, before anything reads it and so
// before the language is known; the box that tells the user is in the
// language the program then speaks, its reason too.
void TestStartup::unreadableSettingsToldInEnglish()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    TestAppFolder app;
    QTemporaryDir elsewhere;
    QDir(app.path()).mkpath(QStringLiteral("language/EN_US"));
    QVERIFY(QFile::copy(QString::fromUtf8(BEAMDESK_APP_DIR) + QStringLiteral("/language/EN_US/EN_US.qm"),
                        app.filePath("language/EN_US/EN_US.qm")));
    touch(app.filePath("config.ini"), bytes);
    SaveLog::Instance()->setPath(app.filePath("log/"));
    GlobalCfg::getInstance()->m_strOpenFile.clear(); // no document: the only box is the notice

    Startup::Options options;
    options.appDir = withoutSlash(app.path());
    // This file is never created, so config.ini is the start-up settings file and is the one
    // checked.
    options.oldConfigPath = elsewhere.filePath("config_old.ini");
    options.systemLanguage = QLocale::English;

    const QString savedDir = QDir::currentPath();
    BoxAnswers boxes(QMessageBox::Ok);
    // The window closes once the box was answered (or after 20 s without one).
    QElapsedTimer waited;
    waited.start();
    QTimer closer;
    // Asks again each 50 ms, because the box may come before or after the window is visible. If no
    // box comes within 20 s the window is closed all the same, and the comparison of the texts
    // fails in place of a run that never ends.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (boxes.texts.isEmpty() && waited.elapsed() < 20000)
            return;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<mainframeless*>(widget) && widget->isVisible())
                widget->close();
        }
    });
    closer.start(50);
    const int result = Startup::run(QStringList(), options, [](AppContext& context) {
        auto* top = new mainframeless(context);
        // The deferred part of the first show runs once a process; here it
        // runs for this window whichever test came first.
        QTimer::singleShot(0, top, &mainframeless::initShow);
        return top;
    });
    closer.stop();
    SaveLog::Instance()->stop();
    QDir::setCurrent(savedDir);
    QCOMPARE(result, 0);

    // The number that ends the name cannot be known beforehand, so the file is found by its
    // pattern. Exactly one must exist, holding the original bytes.
    const QStringList aside = QDir(app.path()).entryList({"config.ini.unreadable-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QFile kept(app.filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll() == bytes);
    // The three values are filled in by one arg() call, which replaces the markers in a single
    // pass, so a percent sign inside a path is not taken for a marker.
    const QString told = QStringLiteral("The settings file %1 cannot be read (%2). It was kept unchanged as %3; "
                                        "the default settings are used.")
                             .arg(QDir::toNativeSeparators(app.filePath("config.ini")), reason,
                                  QDir::toNativeSeparators(app.filePath(aside.first())));
    // Compares the whole list: a second box, or a text in the other language, fails as well.
    QCOMPARE(boxes.texts, QStringList{told});
    // The program spoke English: the new file says so.
    QSettings settings(app.filePath("config.ini"), QSettings::IniFormat);
    QCOMPARE(settings.value("SYS/lang").toString(), QStringLiteral("EN_US"));
}

// The program itself, started on an application folder of its own: it
// completes config.ini with the stored defaults and ends with 0 when its top
// window gets a close event.
void TestStartup::program()
{
    TestAppFolder app;
    const QString exe = app.filePath("beamdesk");
    // The program is started without arguments and must use the folder it lies in, so it is copied
    // into the test's folder. QFile::copy carries the permissions over, which keeps the copy
    // executable.
    QVERIFY(QFile::copy(QString::fromUtf8(BEAMDESK_APP_DIR) + QStringLiteral("/beamdesk"), exe));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform needs no display, so the child also starts on a host without one.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Nobody closes the child's window by hand; without this the wait below would run into its 60
    // seconds.
    env.insert("BEAMDESK_CLOSE_AFTER_MS", "300");
    process.setProcessEnvironment(env);
    // Passes the child's error output on to the test's own, where its messages can be read when a
    // check fails.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(exe, QStringList());
    QVERIFY(process.waitForStarted(10000));
    QVERIFY(process.waitForFinished(60000));
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    QSettings settings(app.filePath("config.ini"), QSettings::IniFormat);
    QCOMPARE(settings.value("MOTOR/motorType").toInt(), 1);
    QCOMPARE(settings.value("MOTOR/motor4PulseMM").toInt(), 2000);
    QCOMPARE(settings.value("LENS/iLensType").toInt(), 1);
    QCOMPARE(settings.value("LENSTYPE1_LENS/iLensSize").toInt(), 100);
    QCOMPARE(settings.value("LENSTYPE2_PREVIEW/fRedLaserScaleY").toDouble(), 1.0);
    QCOMPARE(settings.value("SYS/ShiftKeyMoveObjStep").toDouble(), 20.0);
    QCOMPARE(settings.value("MAIN/connectType").toInt(), 2);
    QCOMPARE(settings.value("GRBL/grblMoveStep").toInt(), 100);
    // The language depends on the host the test runs on, so just its presence is checked.
    QVERIFY(settings.contains("SYS/lang"));
}

namespace {

// Like touch(), but creates missing folders first. A failed QVERIFY returns from this helper only:
// the test is marked as failed, yet its caller goes on.
void plant(const QString& path, const QByteArray& bytes = QByteArray("[SYS]\nlang=EN_US\n"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

void TestStartup::staleTemporariesRemoved_data()
{
    // The start-up settings file, below the application folder.
    QTest::addColumn<QString>("startup");
    QTest::addColumn<bool>("linked"); // the start-up settings file a link into a folder elsewhere
    QTest::newRow("start-up settings in the application folder") << "config.ini" << false;
    QTest::newRow("start-up settings in a folder of their own") << "settings/start.ini" << false;
    QTest::newRow("start-up settings a link into another folder") << "settings/start.ini" << true;
}

// What a killed run left beside the files the program keeps goes at the
// next start; another program's or the user's files, and what a running
// instance holds, stay.
void TestStartup::staleTemporariesRemoved()
{
    QFETCH(QString, startup);
    QFETCH(bool, linked);
    // A process that has started and ended supplies an id that no longer belongs to a running
    // writer.
    QProcess gone;
    gone.start(QStringLiteral("true"), QStringList());
    QVERIFY(gone.waitForStarted());
    // The id must be read before waitForFinished(), because QProcess reports 0 once the process
    // has ended.
    const QString dead = QString::number(gone.processId());
    QVERIFY(gone.waitForFinished());
    QProcess running;
    // Stands in for a running instance; it must outlast the clean-up below, or its files would
    // count as a dead writer's.
    running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(running.waitForStarted());
    const QString alive = QString::number(running.processId());

    TestAppFolder app;
    const QString root = withoutSlash(app.path());
    // The lock's lines are process id, application name and host name, as QLockFile writes them.
    // The host belongs to it because a process id says something only about its own machine.
    const QByteArray deadLock = dead.toLatin1() + "\n" + QCoreApplication::applicationName().toUtf8() + "\n"
                                + QSysInfo::machineHostName().toUtf8() + "\n";
    const QByteArray liveLock = alive.toLatin1() + "\n" + QCoreApplication::applicationName().toUtf8() + "\n"
                                + QSysInfo::machineHostName().toUtf8() + "\n";
    // Each of these must go: either the name carries the dead process's id, or a lock beside the
    // file does. They lie in the application folder and in the parameter folders below it.
    QStringList stale{
        "config.ini.beamdesk-" + dead + "-AbCdEf",
        "config.ini.beamdesk-" + dead + "-AbCdEf.lock",
        "config.ini.beamdesk-" + dead + "-AbCdEf.check",
        "CameraCalibrate.json.beamdesk-" + dead + "-MnOpQr",
        "markParam/param/fiber/default.beamdesk-" + dead + "-StUvWx",
        "markParam/param/blue/grbl/default.beamdesk-" + dead + "-StUvWx",
        // Named without the target's name, so that any name saves.
        ".beamdesk-" + dead + "-HiJkLm",
        ".beamdesk-" + dead + "-HiJkLm.lock",
        // An earlier build's scratch with the lock its writer left.
        "config.ini.QwErTy",
        "config.ini.QwErTy.lock",
    };
    QStringList kept{
        "config.ini.beamdesk-" + alive + "-GhIjKl", // a running instance writes it
        ".beamdesk-" + alive + "-GhIjKl",
        "config.ini.backup",                        // the user's
        "config.ini.ZxCvBn",                        // no lock says whose it is
        "config.ini.PoIuYt.lock",                   // held by a running instance
        "config.ini.beamdesk-x-AbCdEf",             // names no writer
        "other/config.ini.beamdesk-" + dead + "-AbCdEf", // not a folder the program keeps files in
    };
    // Beside the start-up settings file wherever it is; elsewhere another's.
    const QString besideStartup = "settings/start.ini.beamdesk-" + dead + "-AbCdEf";
    (startup == "settings/start.ini" ? stale : kept) << besideStartup << besideStartup + ".lock";
    // Lock files get lock content, the others a small settings text. The PoIuYt lock names the
    // running process and the rest name the dead one.
    for (const QString& name : stale + kept)
        plant(app.filePath(name), name.endsWith(".lock") ? (name.contains("PoIuYt") ? liveLock : deadLock)
                                                         : QByteArray("[SYS]\nlang=EN_US\n"));
    // The file that the running process's lock protects. It is in neither list and has a check of
    // its own near the end.
    plant(app.filePath("config.ini.PoIuYt"));
    // config.ini through a link: its writes' temporaries are beside the file
    // the link names.
    QTemporaryDir elsewhere;
    plant(elsewhere.filePath("real.ini"));
    // A link cannot be created over an existing name, so a config.ini already there goes first.
    QFile::remove(app.filePath("config.ini"));
    QVERIFY(QFile::link(elsewhere.filePath("real.ini"), app.filePath("config.ini")));
    const QString staleElsewhere = elsewhere.filePath(".beamdesk-" + dead + "-NoPqRs");
    const QString keptElsewhere = elsewhere.filePath(".beamdesk-" + alive + "-NoPqRs");
    plant(staleElsewhere);
    plant(keptElsewhere);
    // The start-up settings file through a link: its writes' temporaries are
    // beside the file the link names, a dead writer's among them.
    QTemporaryDir linkedTo;
    const QString staleBesideStartup = linkedTo.filePath("start.ini.beamdesk-" + dead + "-UvWxYz");
    const QString keptBesideStartup = linkedTo.filePath(".beamdesk-" + alive + "-UvWxYz");
    if (linked) {
        plant(linkedTo.filePath("start.ini"));
        // The link's folder exists by now, because files beside the start-up settings file were
        // planted in it; QFile::link would not create it.
        QFile::remove(app.filePath(startup));
        QVERIFY(QFile::link(linkedTo.filePath("start.ini"), app.filePath(startup)));
        plant(staleBesideStartup);
        plant(keptBesideStartup);
        // One announcement stands for one message, so the extra removal in the linked row needs
        // its own.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("removed a temporary file"));
    }

    // One for the file beside the real config.ini, then one for each entry of the stale list. A
    // file that is not removed leaves its announcement unanswered, and that also fails the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("removed a temporary file"));
    for (int i = 0; i < stale.size(); ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("removed a temporary file"));
    const QStringList removed = Startup::removeStaleTemporaries(root, root + "/" + startup);
    QVERIFY(!QFileInfo::exists(staleElsewhere));
    QVERIFY(QFileInfo::exists(keptElsewhere));
    if (linked) {
        QVERIFY(!QFileInfo::exists(staleBesideStartup));
        QVERIFY(QFileInfo::exists(keptBesideStartup));
        // The clean-up follows the link to find the folder but must leave the link itself in
        // place.
        QVERIFY(QFileInfo(app.filePath(startup)).isSymLink());
    }
    for (const QString& name : stale)
        QVERIFY2(!QFileInfo::exists(app.filePath(name)), qPrintable(name));
    for (const QString& name : kept)
        QVERIFY2(QFileInfo::exists(app.filePath(name)), qPrintable(name));
    QVERIFY(QFileInfo::exists(app.filePath("config.ini.PoIuYt")));
    // Nothing beyond the expected files may be reported: 10 + 1 = 11 in the first row, 12 + 1 = 13
    // with a settings folder, where the two files beside start.ini join the stale ones, and 12 + 2
    // = 14 when that file is a link.
    QCOMPARE(removed.size(), stale.size() + (linked ? 2 : 1));
    // Saves waiting out the 30 seconds. If a check above returns early, the destructor of QProcess
    // ends the child.
    running.kill();
    running.waitForFinished();
}

// Supplies the one QApplication that the in-process runs share, which is why they can be followed
// through qApp after Startup::run has returned.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
