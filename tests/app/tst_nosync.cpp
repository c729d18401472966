#include <QtTest>

#include <atomic>

#include "app/appcontext.h"
#include "app/services/parammanage.h"
#include "app/startup.h"
#include "common/testapp.h"
#include "document/facade/editobjectview.h"
#include "jobs/pens/penfiles.h"
#include "link/myencrypt.h"
#include "ui/mark/paramtemplatefile.h"

namespace {

std::atomic<int> g_wholeDiskSyncs{0};

} // namespace

// sync(2) of this process: the definition in the executable takes the place
// of the C library's for every call the program's library makes. It flushes
// nothing; it only counts.
extern "C" void sync(void)
{
    ++g_wholeDiskSyncs;
}

// A start, a settings write and a save wait for their own files only, never
// for every dirty page of every program on the machine.
class TestNoSync : public QObject
{
    Q_OBJECT
private slots:
    void init() { g_wholeDiskSyncs = 0; }
    void startAndSettingsWrites();
    void saves();
};

void TestNoSync::startAndSettingsWrites()
{
    TestAppFolder app;
    {
        QSettings startup(app.filePath("config.ini"), QSettings::IniFormat);
        QCOMPARE(Startup::chooseLanguage(startup, QLocale::Japanese), QStringLiteral("ZH_CN"));
    }
    AppContext context;
    ParamManage* store = context.paramManage();
    store->setParam(QStringLiteral("MARK/markMode"), 3.0);
    store->setParam(QStringLiteral("SYS/name"), QStringLiteral("bench"));
    store->removeParam(QStringLiteral("SYS/name"));
    store->exportParam(app.filePath("export.ini"), {QStringLiteral("MARK")});
    QCOMPARE(g_wholeDiskSyncs.load(), 0);

    QSettings back(app.filePath("config.ini"), QSettings::IniFormat);
    QCOMPARE(back.value("SYS/lang").toString(), QStringLiteral("ZH_CN"));
    QCOMPARE(back.value("MARK/markMode").toInt(), 3);
    QVERIFY(!back.contains("SYS/name"));
    QCOMPARE(QSettings(app.filePath("export.ini"), QSettings::IniFormat).value("MARK/markMode").toInt(), 3);
}

void TestNoSync::saves()
{
    TestAppFolder app;
    AppContext context;
    const QString doc = app.filePath("job.bwf");
    QVERIFY(context.editObject()->saveFile(doc, QStringLiteral("0")));
    QVERIFY(QFileInfo(doc).size() > 0);

    const QString pen = app.filePath("markParam/param/fiber/tmpl");
    QVERIFY(PenFiles::writePen(pen, PenFiles::defaults()));
    QVERIFY(ParamTemplateFile::write(app.filePath("markParam/param/fiber/mine"), {{QStringLiteral("power"), 42.0}}));

    // The small-file cipher writes its output directly.
    const QString plain = app.filePath("plain.bin");
    QFile file(plain);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'x'));
    file.close();
    QVERIFY(MyEncrypt::fileEncry(plain, app.filePath("cipher.bin")));
    QVERIFY(QFileInfo(app.filePath("cipher.bin")).size() > 0);
    QCOMPARE(g_wholeDiskSyncs.load(), 0);
}

QTEST_MAIN(TestNoSync)
#include "tst_nosync.moc"
