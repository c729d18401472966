#include <QtTest>
#include <QUndoStack>

#include <memory>

#include "app/appcontext.h"
#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/services/settingsfilecheck.h"
#include "common/smalldisk.h"
#include "common/testapp.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "import/dxf/dxfcfg.h"

namespace {

QVariant appProperty(const char* name)
{
    return qApp->property(name);
}

template <class T>
T* publishedPointer(const char* name)
{
    return reinterpret_cast<T*>(quintptr(appProperty(name).toLongLong()));
}

} // namespace

class TestAppContext : public QObject
{
    Q_OBJECT
private slots:
    void buildAndTearDown();
    void documentTakenByWindow_data();
    void documentTakenByWindow();
    void settingsNotWritable();
    void unreadableSettingsAreSetAside_data();
    void unreadableSettingsAreSetAside();
    void outOfRangeValuesToldAtStart();
    void readOnlySettingsToldOnce();
};

// The context completes the settings file before its store loads it, wires
// the facade to the same document and store, and publishes each object as a
// 64-bit integer until it is torn down.
void TestAppContext::buildAndTearDown()
{
    TestAppFolder app;
    {
        QSettings seed(app.filePath("config.ini"), QSettings::IniFormat);
        seed.setValue("MOTOR/motorCurZAxis", 12.5);
        seed.setValue("MOTOR/motorTray", true);
        seed.setValue("DXF/hatchToPath", true);
    }
    QWidget window;
    {
        AppContext context;
        QCOMPARE(context.paramPath(), app.path());
        QVERIFY(context.configDefaults().ok);

        const char* const pointers[] = {AppProperty::DocumentPtr, AppProperty::ParamManagePtr,
                                        AppProperty::EditObjectPtr};
        for (const char* name : pointers)
            QCOMPARE(appProperty(name).userType(), int(QMetaType::LongLong));
        QCOMPARE(publishedPointer<Document>(AppProperty::DocumentPtr), context.document());
        QCOMPARE(publishedPointer<ParamManage>(AppProperty::ParamManagePtr), context.paramManage());
        QCOMPARE(publishedPointer<EditObjectView>(AppProperty::EditObjectPtr), context.editObject());
        QCOMPARE(appProperty(AppProperty::CurUser).toString(), QStringLiteral("admin"));

        QCOMPARE(context.editObject()->getDocument(), context.document());
        QCOMPARE(ParamManage::getParamManage(), context.paramManage());
        QCOMPARE(context.paramManage()->getParamPath(), app.path());
        // Loaded after the defaults were written.
        QCOMPARE(context.paramManage()->readParam("MAIN/connectType").toInt(), 2);
        QCOMPARE(context.paramManage()->readParam("MOTOR/motorCurZAxis").toDouble(), 12.5);
        QCOMPARE(GlobalCfg::getInstance()->motorCurZAxis(), 12.5);
        QVERIFY(GlobalCfg::getInstance()->m_b3DMotorTray);
        QVERIFY(DxfCfg::getInstance()->m_bHatchToPath);

        QCOMPARE(context.undoStack()->undoLimit(), 50);
        QVERIFY(context.cameraManager());

        context.publish(AppProperty::MainWindowPtr, &window);
        QCOMPARE(publishedPointer<QWidget>(AppProperty::MainWindowPtr), &window);
    }
    for (const char* name : {AppProperty::DocumentPtr, AppProperty::ParamManagePtr, AppProperty::EditObjectPtr,
                             AppProperty::CurUser, AppProperty::MainWindowPtr})
        QVERIFY2(!appProperty(name).isValid(), name);
    QVERIFY(!ParamManage::getParamManage());
    GlobalCfg::getInstance()->setMotorCurZAxis(0);
    GlobalCfg::getInstance()->m_b3DMotorTray = false;
    DxfCfg::getInstance()->m_bHatchToPath = false;
}

void TestAppContext::documentTakenByWindow_data()
{
    QTest::addColumn<bool>("windowFirst");
    QTest::newRow("window closes first") << true;
    QTest::newRow("context goes first") << false;
}

// Once a window holds the document in its tree, the window's tree decides
// when it goes; the context never deletes it a second time.
void TestAppContext::documentTakenByWindow()
{
    QFETCH(bool, windowFirst);
    TestAppFolder app;
    auto context = std::make_unique<AppContext>();
    auto window = std::make_unique<QWidget>();
    QPointer<Document> doc = context->document();
    doc->setParent(window.get());
    if (windowFirst) {
        window.reset();
        QVERIFY(doc.isNull());
        context.reset();
    } else {
        context.reset();
        QVERIFY(!doc.isNull());
        window.reset();
        QVERIFY(doc.isNull());
    }
}

// A settings folder that cannot be written: the context says why and goes on;
// the missing keys read as 0.
void TestAppContext::settingsNotWritable()
{
    TestAppFolder app;
    QFile blocker(app.filePath("params"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qApp->setProperty(AppProperty::ClientParamPath, app.filePath("params/"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("config.ini could not be written"));
    AppContext context;
    QVERIFY(!context.configDefaults().ok);
    QVERIFY(context.configDefaults().reason.contains(app.filePath("params/config.ini")));
    QCOMPARE(context.paramManage()->readParam("MAIN/connectType").toInt(), 0);
    QVERIFY(context.editObject());
}

// A "config.ini" the INI reader would misread (saved as UTF-16, a binary,
// a file far beyond any real one) is never rewritten into garbage: it is
// kept aside byte for byte under a new name, the user is told, and the
// program starts from the defaults. A file as the program writes it (a
// UTF-8 byte-order mark included) is read as usual.
void TestAppContext::unreadableSettingsAreSetAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("setAside");

    const QString text = QStringLiteral("[MARK]\nmarkMode=3\n[SYS]\nlang=ZH_CN\nname=\u6fc0\u5149\n");
    QByteArray utf16le("\xff\xfe", 2);
    utf16le.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QByteArray utf16be("\xfe\xff", 2);
    for (const QChar c : text) {
        utf16be.append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() & 0xFF));
    }
    QTest::newRow("UTF-16 LE") << utf16le << true;
    QTest::newRow("UTF-16 BE") << utf16be << true;
    QTest::newRow("Latin-1 text") << QByteArray("[MARK]\nmarkMode=3\n[SYS]\nname=Caf\xe9\n") << true;
    QByteArray huge("[MARK]\nmarkMode=3\n[BULK]\n");
    while (huge.size() <= SettingsFileCheck::kMaxConfigBytes)
        huge += "k" + QByteArray::number(huge.size()) + "=0123456789abcdef\n";
    QTest::newRow("beyond the size limit") << huge << true;
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xef\xbb\xbf[MARK]\nmarkMode=3\n[SYS]\nname=\xe6\xbf\x80\xe5\x85\x89\n") << false;
    QTest::newRow("UTF-8") << text.toUtf8() << false;
}

void TestAppContext::unreadableSettingsAreSetAside()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, setAside);
    TestAppFolder app;
    const QString path = app.filePath("config.ini");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    AppContext context;
    const QStringList aside = QDir(app.path()).entryList({"config.ini.unreadable-*"}, QDir::Files);
    if (!setAside) {
        QVERIFY(aside.isEmpty());
        QVERIFY(context.configNotice().isEmpty());
        QCOMPARE(context.paramManage()->readParam("MARK/markMode").toInt(), 3);
        return;
    }
    QCOMPARE(aside.size(), 1);
    QFile kept(app.filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll() == bytes);
    const QString notice = context.configNotice().message();
    QVERIFY2(notice.contains(aside.first()), qPrintable(notice));
    // The defaults, in a new file the program can read.
    QCOMPARE(context.paramManage()->readParam("MARK/markMode").toInt(), 0);
    QVERIFY(context.paramManage()->isKeyExist(QLatin1String(SettingKeys::LensType)));
    QVERIFY(SettingsFileCheck::checkFile(path, SettingsFileCheck::kMaxConfigBytes).ok);
}

// The start's notice carries each value of the file that was replaced: the
// laser's, the lens block's, the motor block's.
void TestAppContext::outOfRangeValuesToldAtStart()
{
    TestAppFolder app;
    {
        QFile file(app.filePath("config.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[LASER]\niCO2MaxFreq=1000000000\niBluePreviewPower=1000\niBluePreviewFreq=30\n"
                   "[LENS]\niLensType=1\n[LENSTYPE1_LENS]\niLensSize=-100\n[MOTOR]\nmotor2StepTime=100000\n");
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("iBluePreviewPower = 1000"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("iCO2MaxFreq = 1000000000"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("iLensSize = -100"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("motor2StepTime = 100000"));
    AppContext context;
    QVERIFY(!context.configNotice().isEmpty());
    const QString notice = context.configNotice().message();
    QVERIFY2(notice.contains("LASER/iBluePreviewPower = 1000 超出范围（0 至 100），已改用 5"), qPrintable(notice));
    QVERIFY2(notice.contains("LASER/iCO2MaxFreq = 1000000000 超出范围（0 至 300），已改用 300"), qPrintable(notice));
    QVERIFY2(notice.contains("LENSTYPE1_LENS/iLensSize = -100 超出范围（1 至 20000），已改用 100"), qPrintable(notice));
    QVERIFY2(notice.contains("MOTOR/motor2StepTime = 100000 超出范围（1 至 10000），已改用 100"), qPrintable(notice));
    QVERIFY2(!notice.contains("iBluePreviewFreq"), qPrintable(notice));
    QCOMPARE(context.paramManage()->readParam("LASER/iBluePreviewPower").toInt(), 5);
}

// config.ini readable but not writable: the start says so once, for what it
// is; the program's own writes at start and the user's changes hold for the
// run and are not told one by one as failed changes.
void TestAppContext::readOnlySettingsToldOnce()
{
    SMALLDISK_RUN_IN_CHILD();
    const QString folder = SmallDisk::path() + QLatin1Char('/');
    {
        QFile file(folder + "config.ini");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[MARK]\nmarkMode=3\n[FILE]\nstrName=/elsewhere/last.bwf\n");
    }
    // Read-only for root too.
    QCOMPARE(QProcess::execute("mount", {"-o", "remount,ro", SmallDisk::path()}), 0);
    qApp->setProperty(AppProperty::ClientParamPath, folder);

    AppContext context;
    ParamManage* store = context.paramManage();
    QVERIFY(!store->isFileWritable());
    const QString notice = context.configNotice().message();
    QVERIFY2(notice.contains(QStringLiteral("设置文件 %1 无法写入").arg(folder + "config.ini")), qPrintable(notice));
    QVERIFY2(!notice.contains("无法读取"), qPrintable(notice));

    QSignalSpy notStored(store, &ParamManage::paramNotStored);
    QSignalSpy changed(store, &ParamManage::paramChanged);
    store->setParam(QStringLiteral("FILE/strName"), QStringLiteral("/jobs/untitled.bwf"));
    store->setParam(QStringLiteral("MARK/markMode"), 5.0);
    QCOMPARE(notStored.count(), 0);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(store->readParam("MARK/markMode").toInt(), 5);
    QCOMPARE(QSettings(folder + "config.ini", QSettings::IniFormat).value("MARK/markMode").toInt(), 3);
}

QTEST_MAIN(TestAppContext)
#include "tst_appcontext.moc"
