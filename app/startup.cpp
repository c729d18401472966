#include "startup.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QFileInfo>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryFile>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <cstdio>
#include <memory>

#include "app/appcontext.h"
#include "app/services/atomicfile.h"
#include "app/services/globalcfg.h"
#include "app/services/hugepages.h"
#include "app/services/processend.h"
#include "app/services/regularfile.h"
#include "app/services/savelog.h"
#include "app/services/settingkeys.h"
#include "app/services/settingsfilecheck.h"
#include "app/services/settingstable.h"

namespace {

const char* const kStyleSheet = ":/style-1.qss";
const char* const kXcbGlIntegration = "QT_XCB_GL_INTEGRATION";
// The start-up's heap is made resident this far ahead of its use, on
// another core, for as long as a start takes on a busy two-core machine.
constexpr std::size_t kHeapAheadBytes = std::size_t(32) << 20;
constexpr int kHeapAheadMs = 10000;
// From the start-up work's end to the heap's growth ahead ended: the large
// document's first frame is drawn well within it on a busy two-core machine.
constexpr int kHeapAheadAfterShownMs = 2000;
const char* const kFramelessScrollRule = "QDialog[frametype=frameless] QScrollArea{border: 0px solid #122A88;}";

} // namespace

void Startup::prepareProcess()
{
    HugePages::prefaultHeapAhead(kHeapAheadBytes, kHeapAheadMs);
    prepareEnvironment();
}

void Startup::endHeapAheadSoon()
{
    QTimer::singleShot(kHeapAheadAfterShownMs, [] { HugePages::endHeapAhead(); });
}

void Startup::prepareEnvironment()
{
    if (!qEnvironmentVariableIsSet(kXcbGlIntegration))
        qputenv(kXcbGlIntegration, "none");
}

QString Startup::acceptDocument(const QStringList& args)
{
    if (args.isEmpty())
        return QString();
    const QString first = args.first();
    if (!first.endsWith(QLatin1String(".bwf"), Qt::CaseInsensitive))
        return QString();
    const QFileInfo info(first);
    // A name that is there but is no regular file (a pipe, a device, a loop
    // of links) is handed on as well: its open is refused at once with the
    // reason, which the user is shown. Only a missing file or a folder is
    // passed over.
    const RegularFile::Check check = RegularFile::check(first);
    if (check.missing() || (!check.regular() && check.kind == RegularFile::Check::Folder))
        return QString();
    if (!check.regular())
        qWarning().noquote() << "the document named at start is no regular file:"
                             << RegularFile::naming(first, check.reason());
    // The program moves to its own folder before the document is opened, so
    // a relative path is resolved against the folder it was started from.
    return info.isAbsolute() ? first : info.absoluteFilePath();
}

QString Startup::settingsFilePath(const QString& appDir, const QString& oldConfigPath)
{
    if (!oldConfigPath.isEmpty() && QFileInfo::exists(oldConfigPath))
        return oldConfigPath;
    return appDir + QStringLiteral("/config.ini");
}

QString Startup::chooseLanguage(QSettings& settings, QLocale::Language systemLanguage)
{
    QString code = settings.value(QLatin1String(SettingKeys::SysLang),
                                  SettingsTable::fallback(SettingKeys::SysLang)).toString();
    if (settings.value(QLatin1String(SettingKeys::SysLangChanged), false).toBool())
        return code;
    switch (systemLanguage) {
    case QLocale::English:
        code = QStringLiteral("EN_US");
        break;
    case QLocale::Chinese:
    case QLocale::Japanese:
        code = QStringLiteral("ZH_CN");
        break;
    default:
        break;
    }
    // Written as every settings write is (through a link to the file it
    // names, in one step); the caller's settings object then reads it again.
    QString reason;
    if (!AtomicFile::writeSettings(settings.fileName(), true,
                                   [&code](QSettings& written) {
                                       written.setValue(QLatin1String(SettingKeys::SysLang), code);
                                       written.setValue(QLatin1String(SettingKeys::SysLangChanged), 1);
                                   },
                                   &reason))
        qWarning().noquote() << "start-up settings could not be written:" << reason;
    settings.sync();
    return code;
}

QStringList Startup::removeStaleTemporaries(const QString& appDir, const QString& startupSettings)
{
    QStringList removed = AtomicFile::removeStaleTemporaries(
        appDir, {QStringLiteral("config.ini"), QStringLiteral("CameraCalibrate.json")});
    const QFileInfo startup(startupSettings);
    QStringList folders{QFileInfo(appDir + QStringLiteral("/config.ini")).absolutePath()};
    if (!folders.contains(startup.absolutePath())) {
        folders << startup.absolutePath();
        removed << AtomicFile::removeStaleTemporaries(startup.absolutePath(), {startup.fileName()});
    }
    // A file kept through a link is written beside the file the link names:
    // its temporaries are there.
    for (const QString& kept : {appDir + QStringLiteral("/config.ini"), appDir + QStringLiteral("/CameraCalibrate.json"),
                                startupSettings}) {
        const QString target = AtomicFile::targetOf(kept);
        if (target.isEmpty())
            continue;
        const QFileInfo info(target);
        if (folders.contains(info.absolutePath()))
            continue;
        folders << info.absolutePath();
        removed << AtomicFile::removeStaleTemporaries(info.absolutePath(), {info.fileName()});
    }
    // The documents: the untitled one in jobs/, and the last one the user
    // worked on (its folder, and the folder of the file a link names).
    QStringList documents{appDir + QStringLiteral("/jobs/&.bwf")};
    const QString config = appDir + QStringLiteral("/config.ini");
    if (RegularFile::check(config).regular()) {
        const QString last = QSettings(config, QSettings::IniFormat)
                                 .value(QLatin1String(SettingKeys::FileStrName))
                                 .toString();
        if (!last.isEmpty())
            documents << last;
    }
    for (const QString& document : qAsConst(documents)) {
        for (const QString& file : {document, AtomicFile::targetOf(document)}) {
            const QString folder = file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
            if (folder.isEmpty() || folders.contains(folder) || !QFileInfo(folder).isDir())
                continue;
            folders << folder;
            removed << AtomicFile::removeStaleTemporaries(folder);
        }
    }
    // The pen files and templates, one folder per laser kind (G-code below blue).
    QDirIterator pens(appDir + QStringLiteral("/markParam/param"), QDir::Dirs | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (pens.hasNext())
        removed << AtomicFile::removeStaleTemporaries(pens.next(), {QStringLiteral("default")});
    for (const QString& path : qAsConst(removed))
        qWarning().noquote() << "removed a temporary file an earlier run left:" << path;
    return removed;
}

QString Startup::styleSheetText(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray data = file.readAll();
    const int zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);
    return QString::fromLatin1(data) + QLatin1Char('\n') + QLatin1String(kFramelessScrollRule);
}

void Startup::installFontSubstitutes()
{
    // Debian's fonts-wqy-microhei first (what install-deps.sh installs), then
    // fonts-noto-cjk where that is the one present.
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"),
                               {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
}

bool Startup::loadTranslation(QTranslator& translator, const QString& appDir, const QString& code)
{
    return translator.load(code + QStringLiteral(".qm"),
                           appDir + QStringLiteral("/language/") + code + QLatin1Char('/'));
}

int Startup::run(const QStringList& args, const Options& options,
                 const std::function<QWidget*(AppContext&)>& createTopWindow)
{
    QCoreApplication* app = QCoreApplication::instance();

    const QString document = acceptDocument(args);
    if (!document.isEmpty())
        GlobalCfg::getInstance()->m_strOpenFile = document;

    app->setProperty(AppProperty::ClientParamPath, options.appDir + QLatin1Char('/'));
    QDir::setCurrent(options.appDir);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    installFontSubstitutes();

    const QString startupSettings = settingsFilePath(options.appDir, options.oldConfigPath);
    // What a killed earlier run left beside the files it keeps, before this
    // run writes anything of its own there.
    removeStaleTemporaries(options.appDir, startupSettings);

    // A settings file the INI reader would misread is kept aside before
    // anything reads or writes it; the program then starts from defaults.
    SettingsFileCheck::setAsideIfUnreadable(startupSettings, SettingsFileCheck::kMaxConfigBytes);
    const QString config = options.appDir + QStringLiteral("/config.ini");
    if (config != startupSettings)
        SettingsFileCheck::setAsideIfUnreadable(config, SettingsFileCheck::kMaxConfigBytes);
    // A name that is still no regular file (its folder refused to set it
    // aside) is never opened: the language is chosen over an empty file.
    const RegularFile::Check startupFile = RegularFile::check(startupSettings);
    QTemporaryFile standIn;
    const bool useStandIn = !startupFile.regular() && !startupFile.missing() && standIn.open();
    QSettings settings(useStandIn ? standIn.fileName() : startupSettings, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    app->setProperty("STYLE", QStringLiteral("STYLE1"));

    // Log capture is not installed yet: this line goes to stderr.
    qDebug() << kStyleSheet;
    const QString code = chooseLanguage(settings, options.systemLanguage);

    const QString styleSheet = styleSheetText(QLatin1String(kStyleSheet));
    if (!styleSheet.isNull())
        qApp->setStyleSheet(styleSheet);

    QTranslator translator;
    if (loadTranslation(translator, options.appDir, code))
        app->installTranslator(&translator);

    SaveLog::Instance()->start();

    // The engine outlives every window that is handed it.
    std::unique_ptr<AppContext> context = std::make_unique<AppContext>();
    std::unique_ptr<QWidget> topWindow(createTopWindow(*context));
    topWindow->show();
    if (options.closeAfterMs >= 0)
        QTimer::singleShot(options.closeAfterMs, topWindow.get(), &QWidget::close);
    const int result = app->exec();
    // Documents were saved as the window closed. The teardown below still
    // writes the settings; only a large drawing's memory is left to the
    // process's end.
    ProcessEnd::begin();
    // The top window (and all it owns) goes first, then the engine, the
    // translator and the settings, which write what is pending.
    topWindow.reset();
    context.reset();
    return result;
}

void registerFileType()
{
    // Only the ".bwf" document type is ever to be registered, never a handler
    // of the "file" URL scheme. This platform has no run-time registration.
    qDebug() << "registerFileType: no document type registration on this platform";
}
