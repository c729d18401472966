// Grabs the program's top window to PNG, the way a user sees it: the real
// start-up (settings, style sheet, translation, application context) on a
// throw-away application folder, then one picture of the empty document and
// one per object kind with that object selected.
//   beamdesk-screenshots <output folder> <EN_US|ZH_CN>
// Run it under the offscreen platform (scripts/screenshots.sh does).
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <map>

#include "app/appcontext.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/startup.h"
#include "app/widgets/messagebox.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/canvas/mygraphicsscene.h"
#include "objects/cobjbase.h"
#include "tests/common/testpaths.h"
#include "tests/common/uimain_loopbackscanner.h"
#include "tests/tools/shots.h"
#include "ui/main/mainframeless.h"
#include "ui/main/qwmainwindow.h"

namespace {

// The window size the pictures are taken at (logical pixels).
const QSize kShotSize(1280, 800);

void wait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The built application folder minus the program and its settings.
bool layAppFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString rel = QDir(from).relativeFilePath(file);
        if (rel == QLatin1String("beamdesk") || rel == QLatin1String("config.ini") || rel.startsWith(QLatin1String("log/")))
            continue;
        const QString dst = to + QLatin1Char('/') + rel;
        QDir().mkpath(QFileInfo(dst).absolutePath());
        if (!QFile::copy(file, dst))
            return false;
    }
    for (const char* dir : {"log", "jobs", "temp", "sucai", "sucaiConv", "uploadFile", "fonts/ttf"})
        QDir(to).mkpath(QLatin1String(dir));
    return true;
}

bool grab(QWidget* window, const QString& path)
{
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    image.fill(Qt::white);
    window->render(&image);
    const bool ok = image.save(path);
    // Start-up sends Qt's messages to the program's log; this goes to the terminal.
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

// A small picture for the image object.
QString writePicture(const QString& dir)
{
    QImage image(240, 160, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 240, 160);
    g.setColorAt(0, QColor(0x20, 0x30, 0x50));
    g.setColorAt(1, QColor(0xE0, 0xE8, 0xF0));
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xF5, 0xA6, 0x23));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(170, 55), 28, 28);
    p.end();
    const QString path = dir + QStringLiteral("/picture.png");
    image.save(path);
    return path;
}

struct Kind {
    const char* name;
    QPointF place;  // where the object goes, mm from the field centre
    std::function<void(EditObjectView*)> create;
};

// Objects the facade made since `before`.
QList<CObjBase*> madeSince(EditObjectView* edit, const QList<CObjBase*>& before)
{
    QList<CObjBase*> made;
    for (CObjBase* obj : edit->getObjList(1)) {
        if (!before.contains(obj))
            made.append(obj);
    }
    return made;
}

void select(Document* doc, const QList<CObjBase*>& objs)
{
    doc->getScene()->clearSelection();
    for (CObjBase* obj : objs)
        obj->setSelected(true);
}

int shoot(mainframeless* window, AppContext& context, const QString& outDir, const QString& prefix, const QString& work)
{
    wait(1500);  // the first show maximises and starts the deferred initialisation
    window->showNormal();
    window->resize(kShotSize);
    wait(500);
    // The work area was fitted to the maximised window; fit it to this size
    // the way a user would, with the tool bar's button.
    auto* fit = window->findChild<QAction*>(QStringLiteral("actViewWorkspace"));
    if (fit)
        fit->trigger();
    wait(100);
    int failures = grab(window, outDir + QStringLiteral("/%1.png").arg(prefix)) ? 0 : 1;

    EditObjectView* edit = context.editObject();
    Document* doc = context.document();
    if (!edit || !doc)
        return failures + 1;

    const QString picture = writePicture(work);
    const QString drawing = work + QStringLiteral("/heart.plt");
    QFile::copy(QStringLiteral(":/images/shucai/heart.plt"), drawing);

    const QList<Kind> kinds = {
        // The text is 96 mm long: low in the field, clear of the bar code.
        {"text", {0, -38}, [](EditObjectView* e) { e->createText(QStringLiteral("BeamDesk")); }},
        {"barcode", {20, -20}, [](EditObjectView* e) { e->createBarcode(QStringLiteral("BeamDesk 1.0")); }},
        {"rectangle", {-25, 15}, [](EditObjectView* e) { e->createRect(); }},
        {"image", {20, 15}, [picture](EditObjectView* e) { e->createImage(picture); }},
        {"vector", {0, 0}, [drawing](EditObjectView* e) { e->importVectorFile(drawing, false); }},
        {"group", {0, 32}, [](EditObjectView* e) {
             const QList<CObjBase*> before = e->getObjList(1);
             e->createRound();
             e->createLine();
             select(e->m_pDocument, madeSince(e, before));
             e->objGroup();
         }},
    };

    QList<QPair<QString, QList<CObjBase*>>> placed;
    for (const Kind& kind : kinds) {
        const QList<CObjBase*> before = edit->getObjList(1);
        kind.create(edit);
        const QList<CObjBase*> made = madeSince(edit, before);
        if (made.isEmpty()) {
            std::fprintf(stderr, "no %s object was made\n", kind.name);
            ++failures;
            continue;
        }
        select(doc, made);
        wait(50);
        edit->setObjectsPos(float(kind.place.x()), float(kind.place.y()));
        placed.append({QString::fromLatin1(kind.name), made});
    }
    for (const auto& shot : placed) {
        select(doc, shot.second);
        wait(400);  // the window refreshes its pages on a short timer after a selection
        // A page beside the canvas narrows it: the whole field again, as the
        // tool bar's button fits it.
        if (fit)
            fit->trigger();
        wait(100);
        if (!grab(window, outDir + QStringLiteral("/%1-%2.png").arg(prefix, shot.first)))
            ++failures;
    }
    return failures;
}

// The device panel follows the link once its button was pressed, as it is
// after a user's first Connect; scenes that connect the machine themselves
// need that. A USB scan on loopback that finds nothing; its box is closed.
void pressConnectOnce(mainframeless* window, AppContext& context)
{
    auto* button = window->mainWindow()->findChild<QPushButton*>(QStringLiteral("connectBtn"));
    if (!button)
        return;
    useLoopbackScanner(context.editObject(), [] { return QStringList(); });
    context.paramManage()->setParam(QLatin1String(SettingKeys::SysEnableScanWiFi), 0.0);
    // The box may come up inside the click, in its own loop.
    QTimer boxCloser;
    QObject::connect(&boxCloser, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<MessageBox*>(QApplication::activeModalWidget()))
            box->close();
    });
    boxCloser.start(20);
    button->click();
    wait(1000);
}

} // namespace

namespace Shots {

namespace {
std::map<QString, Scene>& scenes()
{
    static std::map<QString, Scene> all;
    return all;
}
} // namespace

void Session::wait(int ms) const { ::wait(ms); }

bool Session::grab(QWidget* widget, const QString& name) const
{
    return ::grab(widget, outDir + QStringLiteral("/%1-%2.png").arg(name, lang));
}

bool add(const char* name, Scene scene)
{
    scenes()[QString::fromLatin1(name)] = std::move(scene);
    return true;
}

int runAll(Session& session)
{
    int failures = 0;
    for (auto& entry : scenes()) {
        const int failed = entry.second(session);
        if (failed)
            std::fprintf(stderr, "scene %s: %d picture(s) failed\n", qPrintable(entry.first), failed);
        failures += failed;
    }
    return failures;
}

} // namespace Shots

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 3) {
        qCritical("usage: beamdesk-screenshots <output folder> <EN_US|ZH_CN>");
        return 2;
    }
    const QString outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString code = QString::fromLatin1(argv[2]);
    QDir().mkpath(outDir);

    QTemporaryDir appDir;
    if (!appDir.isValid() || !layAppFolder(QString::fromUtf8(BEAMDESK_APP_DIR), appDir.path())) {
        qCritical("could not lay the application folder");
        return 1;
    }
    {
        // The language as the settings page leaves it after the user chose one.
        QSettings settings(appDir.filePath(QStringLiteral("config.ini")), QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        settings.setValue(QLatin1String(SettingKeys::SysLang), code);
        settings.setValue(QLatin1String(SettingKeys::SysLangChanged), 1);
    }

    Startup::Options options;
    options.appDir = appDir.path();
    options.oldConfigPath.clear();
    const QString prefix = QStringLiteral("mainwindow-") + (code == QLatin1String("ZH_CN") ? "zh" : "en");
    int failures = 0;
    const int rc = Startup::run({}, options, [&](AppContext& context) {
        auto* window = new mainframeless(context);
        QTimer::singleShot(0, window, [&, window] {
            failures = shoot(window, context, outDir, prefix, appDir.path());
            pressConnectOnce(window, context);
            Shots::Session session;
            session.window = window;
            session.context = &context;
            session.outDir = outDir;
            session.lang = code == QLatin1String("ZH_CN") ? QStringLiteral("zh") : QStringLiteral("en");
            session.workDir = appDir.path();
            failures += Shots::runAll(session);
            QCoreApplication::exit(0);
        });
        return window;
    });
    return rc != 0 ? rc : (failures == 0 ? 0 : 1);
}
