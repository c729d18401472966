#include <QtTest>
#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSettings>
#include <QToolButton>
#include <QWindow>

#include <cerrno>
#include <cstring>
#include <memory>

#include "app/appcontext.h"
#include "app/services/appproperties.h"
#include "app/services/globalcfg.h"
#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "app/widgets/messagebox.h"
#include "camera/cameramanager.h"
#include "common/smalldisk.h"
#include "common/uimain_fixture.h"
#include "common/uimain_loopbackscanner.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "link/devscanner.h"
#include "link/linkcodec.h"
#include "link/serialcontrol.h"
#include "tools/machine-sim/machinesim.h"
#include "ui/main/commonscandev.h"
#include "ui/main/devwnd.h"
#include "ui/main/qwmainwindow.h"
#include "ui/mark/markpagewnd.h"

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray be16(int v)
{
    return LinkCodec::bytes({(v >> 8) & 0xFF, v & 0xFF});
}

QByteArray be32(quint32 v)
{
    return LinkCodec::bytes({int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)});
}

quint32 floatBits(float f)
{
    quint32 bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Answers every message box the program opens, in order, and keeps their texts.
class BoxRecorder : public QObject
{
public:
    BoxRecorder()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<MessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || m_hold)
                return;
            texts << box->findChild<QLabel*>(QStringLiteral("lblText"))->text();
            box->findChild<QDialogButtonBox*>()->buttons().first()->click();
        });
        m_timer.start(20);
    }
    // While held, a box stays open (to show what arrives meanwhile).
    void hold(bool on) { m_hold = on; }
    QStringList texts;

private:
    QTimer m_timer;
    bool m_hold = false;
};

// The whole program beside a simulated machine on loopback. The discovery is
// pointed at the machine's own responder and the serial scan at its
// pseudo-terminal, so both roads run over real sockets and a real tty.
struct DevFixture {
    explicit DevFixture(const QMap<QString, QVariant>& seed = {}) : f(seed)
    {
        f.top->show();
        f.top->initShow();
        panel = f.child<devWnd>("devWnd");
        scanner = useLoopbackScanner(f.facade(), [this] { return ports; });
        armPanel();
    }

    bool startSim(SimOptions o = MachineSim::testOptions(), MachineSim* which = nullptr)
    {
        MachineSim& s = which ? *which : sim;
        QString why;
        if (!s.start(o, &why)) {
            qWarning() << why;
            return false;
        }
        if (o.tcp)
            f.store()->setParam(QLatin1String(LinkKeys::kTcpPort), double(s.tcpPort()));
        if (o.discovery)
            scanner->setTargetPort(s.discoveryPort());
        if (o.pty)
            ports << s.ptyPath();
        return true;
    }

    // The panel learns the facade and the main window on its first click:
    // a USB scan that finds nothing.
    void armPanel()
    {
        const QString key = QStringLiteral("SYS/EnableScanWiFi");
        const QVariant wifi = f.store()->readParam(key);
        f.store()->setParam(key, 0.0);
        BoxRecorder boxes;
        QTest::mouseClick(connectBtn(), Qt::LeftButton);
        QTRY_COMPARE(boxes.texts, QStringList{"未发现设备!"});
        f.store()->setParam(key, wifi.toDouble());
    }

    // Connects over TCP as the scan dialog does, and waits for the first read.
    bool connectTcp()
    {
        f.facade()->setConnectType(3);
        f.facade()->setCurDev(sim.name(), QStringLiteral("127.0.0.1"));
        return waitReady();
    }
    // For the tests that need a machine on the link, not the first read.
    bool connectTcpQuickly()
    {
        f.askBlocksOnConnect();
        return connectTcp();
    }
    bool waitReady(int ms = 8000)
    {
        return QTest::qWaitFor([this] { return panel->status() == 1; }, ms);
    }
    QPushButton* connectBtn() const { return panel->findChild<QPushButton*>(QStringLiteral("connectBtn")); }
    QLabel* labelDev() const { return panel->findChild<QLabel*>(QStringLiteral("labelDev")); }
    QVariant setting(const QString& key) const { return f.store()->readParam(key); }
    // What the settings file itself holds.
    QVariant onDisk(const QString& key) const
    {
        return QSettings(f.app.filePath("config.ini"), QSettings::IniFormat).value(key);
    }

    MainWindowFixture f;
    MachineSim sim;
    MachineSim second;
    devWnd* panel = nullptr;
    DevScanner* scanner = nullptr;
    QStringList ports{QStringLiteral("/nonexistent/tty0")};
};

QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(QSize(100, 100)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestDevConnect : public QObject
{
    Q_OBJECT
private slots:
    void init() { GlobalCfg::getInstance()->m_bDevSupport3D = false; }

    void modelPictures_data();
    void modelPictures();
    void usbScanFromPanel_data();
    void usbScanFromPanel();
    void networkScanDialog_data();
    void networkScanDialog();
    void scanDialogOpensOnNetwork();
    void connectClickedOnceOffered_data();
    void connectClickedOnceOffered();
    void connectWithoutAddressTells_data();
    void connectWithoutAddressTells();
    void firstReadCopiesDeviceBlocks();
    void cameraCalibrationFromMachine_data();
    void cameraCalibrationFromMachine();
    void connectionChangeWidensMarkPage();
    void laserLimits_data();
    void laserLimits();
    void motorKeys_data();
    void motorKeys();
    void firstReadRetries();
    void firstReadGivesUp();
    void grblMachine();
    void faultMessages_data();
    void faultMessages();
    void safetyFaultWhileBoxOpen();
    void queueFullWhileBoxOpen();
    void queueFullKeepsProgram();
    void disconnectClearsCapabilities();
    void serialPortThatDoesNotOpen();
};

void TestDevConnect::modelPictures_data()
{
    QTest::addColumn<QVariant>("dev");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("camera");
    const QString img = QStringLiteral(":/images/images/");
    QTest::newRow("K5 mini") << QVariant("k5 Mini") << img + "K5mini.png" << "K5 mini" << false;
    QTest::newRow("K5 mini Pro") << QVariant("K5 MINI PRO") << img + "K5minipro.png" << "K5 mini Pro" << false;
    QTest::newRow("PX4 Pro") << QVariant("px4 pro") << img + "px4pro.png" << "PX4 Pro" << false;
    QTest::newRow("K9 any case") << QVariant("k9") << img + "K9.png" << "K9" << true;
    QTest::newRow("K9 and more is not K9") << QVariant("K9X") << img + "defaultdev.png" << "K9X" << false;
    QTest::newRow("Orca V2 Pro renamed") << QVariant("Orca V2 Pro") << img + "devV2Pro.png" << "Orcadex V2 Pro" << false;
    QTest::newRow("lower-case orca matches, not renamed") << QVariant("orca v2") << img + "devV2.png" << "orca v2" << false;
    QTest::newRow("Orcadex kept") << QVariant("Orcadex V2") << img + "devV2.png" << "Orcadex V2" << false;
    QTest::newRow("no model name") << QVariant() << img + "defaultdev.png" << "" << false;
}

void TestDevConnect::modelPictures()
{
    QFETCH(QVariant, dev);
    QFETCH(QString, icon);
    QFETCH(QString, shown);
    QFETCH(bool, camera);
    DevFixture d;
    QMap<QString, QVariant> hw;
    if (dev.isValid())
        hw.insert(QStringLiteral("dev"), dev);
    d.panel->updateUI(hw);
    QCOMPARE(iconImage(d.panel->findChild<QPushButton*>("devBtn")->icon()), iconImage(QIcon(icon)));
    QVERIFY(d.labelDev()->isVisibleTo(d.panel));
    QCOMPARE(d.labelDev()->text(), shown);
    QCOMPARE(d.f.window->findChild<QAction*>("actCamera")->isEnabled(), camera);
}

void TestDevConnect::usbScanFromPanel_data()
{
    QTest::addColumn<int>("machines");
    // Two of one model with one ID and version: their lines read the same.
    QTest::addColumn<bool>("alike");
    QTest::addColumn<int>("row");
    QTest::newRow("one machine connects at once") << 1 << false << 0;
    QTest::newRow("none is told") << 0 << false << 0;
    QTest::newRow("two open the list") << 2 << false << 0;
    QTest::newRow("the second of two alike") << 2 << true << 1;
}

void TestDevConnect::usbScanFromPanel()
{
    QFETCH(int, machines);
    QFETCH(bool, alike);
    QFETCH(int, row);
    DevFixture d({{"SYS/EnableScanWiFi", 0}});
    SimOptions o = MachineSim::testOptions();
    o.tcp = false;
    o.pty = true;
    o.model = QStringLiteral("K5 mini");
    // Listed in the order they are started: the second machine first.
    if (machines >= 2) {
        SimOptions o2 = o;
        if (!alike)
            o2.model = QStringLiteral("K9");
        QVERIFY(d.startSim(o2, &d.second));
    }
    if (machines >= 1)
        QVERIFY(d.startSim(o));
    BoxRecorder boxes;
    QString listed;
    bool onlyUsb = false;
    int rows = 0;
    int selected = -1;
    // The list of the panel's own scan, without scanning again; answered
    // from a timer because the dialog runs its own loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CommonScanDev*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        onlyUsb = !dialog->findChild<QWidget*>("widgetAlign")->isVisible()
                  && !dialog->findChild<QWidget*>("btnRefresh")->isVisible();
        auto* list = dialog->findChild<QListWidget*>("listWidget");
        rows = list->count();
        selected = list->currentRow();
        if (QListWidgetItem* chosen = list->item(row))
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(chosen).center());
        listed = list->currentItem() ? list->currentItem()->text() : QString();
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnConnect"), Qt::LeftButton);
    });
    poll.start(20);
    d.f.askBlocksOnConnect();
    QTest::mouseClick(d.connectBtn(), Qt::LeftButton);
    if (machines == 0) {
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList{"未发现设备!"}, 3000);
        QCOMPARE(d.panel->status(), 0);
        QVERIFY(!d.panel->isScanning());
        return;
    }
    // A second click while the scan runs is ignored.
    QVERIFY(d.panel->isScanning());
    QTest::mouseClick(d.connectBtn(), Qt::LeftButton);
    QVERIFY(d.waitReady());
    QCOMPARE(d.setting("MAIN/connectType").toInt(), 2);
    QCOMPARE(d.connectBtn()->text(), QString("断开设备"));
    if (machines == 1) {
        QCOMPARE(d.labelDev()->text(), QString("K5 mini"));
    } else {
        QVERIFY(onlyUsb);
        QCOMPARE(rows, 2);
        QCOMPARE(selected, 0);
        // The chosen line was connected.
        QVERIFY2(listed.contains(d.labelDev()->text() == "K9" ? "K9" : "K5 mini"), qPrintable(listed));
    }
    const MachineSim& chosen = machines >= 2 && row == 0 ? d.second : d.sim;
    QCOMPARE(d.f.facade()->getCurConnectDev(), chosen.ptyPath());
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));
}

void TestDevConnect::networkScanDialog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answerDelayMs");
    QTest::newRow("default name") << QString() << 0;
    QTest::newRow("a comma in the name") << QStringLiteral("Laser, hall 2") << 0;
    // The answers to the first requests come after the dialog's scan time,
    // still inside the network scan.
    QTest::newRow("answers after five seconds") << QString() << 5200;
    // Cut in the line, whole in its tool tip and for the link.
    QTest::newRow("a name of 90 characters") << QStringLiteral("Laser-").append(QString(84, QLatin1Char('x'))) << 0;
}

void TestDevConnect::networkScanDialog()
{
    QFETCH(QString, name);
    QFETCH(int, answerDelayMs);
    DevFixture d({{"SYS/EnableScanWiFi", 1}, {"MAIN/connectType", 3}});
    SimOptions o = MachineSim::testOptions();
    o.discovery = true;
    o.discoveryHost = QHostAddress::LocalHost;
    o.discoveryPort = 0;
    o.discoveryDelayMs = answerDelayMs;
    o.name = name;
    o.model = QStringLiteral("PX4 Pro");
    QVERIFY(d.startSim(o));
    // As the settings page stores it with the Wi-Fi scan ticked.
    d.f.facade()->setConnectType(3);
    auto* dialog = d.f.child<CommonScanDev>("CommonScanDev");
    QVERIFY(dialog);
    // Answers that come at once need no scan of the full length; the late
    // answers need it, and show that it lasts that long.
    if (answerDelayMs == 0) {
        dialog->setScanTime(0);
        d.scanner->setScanTickMs(50);
    }
    d.f.askBlocksOnConnect();
    QTest::mouseClick(d.connectBtn(), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->findChild<QToolButton*>("toolBtnWiFi")->isChecked());
    auto* list = dialog->findChild<QListWidget*>("listWidget");
    // The scan runs under a wait dialog for its whole time.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<QPushButton*>("btnConnect")->isEnabled(), 10000);
    // The machine answered each of the scan's requests: one line for it.
    QVERIFY(d.sim.discoveryRequestsAnswered() > 1);
    QCOMPARE(list->count(), 1);
    const QString shown = d.sim.name().size() > DevScanner::kNameShownMax
                              ? d.sim.name().left(DevScanner::kNameShownMax - 1) + QChar(0x2026)
                              : d.sim.name();
    QCOMPARE(list->currentItem()->text(), shown + ",127.0.0.1");
    QCOMPARE(list->currentItem()->toolTip(), d.sim.name());
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget()
                                 || QApplication::activeModalWidget() == dialog, 3000);
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnConnect"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QVERIFY(d.waitReady());
    QCOMPARE(d.labelDev()->text(), QString("PX4 Pro"));
    QCOMPARE(d.f.facade()->getCurConnectDev(), d.sim.name());
}

// With network scanning switched on, the scan dialog opens on its network
// tab and scans the network, also after the panel's own USB scan left the
// USB type stored.
void TestDevConnect::scanDialogOpensOnNetwork()
{
    DevFixture d({{"SYS/EnableScanWiFi", 1}, {"MAIN/connectType", 3}});
    QCOMPARE(d.setting("MAIN/connectType").toInt(), 2);
    auto* dialog = d.f.child<CommonScanDev>("CommonScanDev");
    dialog->setScanTime(0);
    d.scanner->setScanTickMs(50);
    QTest::mouseClick(d.connectBtn(), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->findChild<QToolButton*>("toolBtnWiFi")->isChecked());
    QVERIFY(!dialog->findChild<QToolButton*>("toolBtnUSB")->isChecked());
    QCOMPARE(d.setting("MAIN/connectType").toInt(), 3);
    QCOMPARE(d.f.facade()->getDevScanner()->connectType(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget()
                                 || QApplication::activeModalWidget() == dialog, 8000);
    dialog->hide();
}

void TestDevConnect::connectClickedOnceOffered_data()
{
    QTest::addColumn<QString>("tab"); // the tab whose scan lists the machine
    QTest::newRow("network") << "toolBtnWiFi";
    // A second scan, after the network scan's result was shown.
    QTest::newRow("USB after the network") << "toolBtnUSB";
}

// A click on Connect the moment it is offered connects: the dialog offers it
// only once nothing modal (the scan's wait dialog) takes the click. The click
// goes through the window system, which drops it on a blocked window as it
// does for a user.
void TestDevConnect::connectClickedOnceOffered()
{
    QFETCH(QString, tab);
    DevFixture d({{"SYS/EnableScanWiFi", 1}, {"MAIN/connectType", 3}});
    SimOptions o = MachineSim::testOptions();
    o.discovery = true;
    o.discoveryHost = QHostAddress::LocalHost;
    o.discoveryPort = 0;
    o.pty = tab == "toolBtnUSB";
    QVERIFY(d.startSim(o));
    auto* dialog = d.f.child<CommonScanDev>("CommonScanDev");
    // The list is final after a second; the wait dialog stays a second more.
    dialog->setScanTime(1);
    d.scanner->setScanTickMs(50);
    auto* connect = dialog->findChild<QPushButton*>("btnConnect");
    auto* list = dialog->findChild<QListWidget*>("listWidget");
    bool clicked = false;
    bool askedForTab = tab == "toolBtnWiFi";
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (clicked || !dialog->isVisible() || !connect->isEnabled())
            return;
        if (!askedForTab) {
            // The network's result is shown; the other tab scans again, in a
            // loop of its own (this timer must go on looking meanwhile).
            askedForTab = true;
            QCOMPARE(list->count(), 1);
            QTimer::singleShot(0, dialog, [dialog, tab] {
                QTest::mouseClick(dialog->findChild<QToolButton*>(tab), Qt::LeftButton);
            });
            return;
        }
        clicked = true;
        QWindow* window = dialog->windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, {}, connect->mapTo(dialog, connect->rect().center()));
    });
    clicker.start(5);
    d.f.askBlocksOnConnect();
    QTest::mouseClick(d.connectBtn(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(clicked, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 2000);
    QVERIFY(d.waitReady());
    QCOMPARE(d.setting("MAIN/connectType").toInt(), tab == "toolBtnUSB" ? 2 : 3);
}

void TestDevConnect::connectWithoutAddressTells_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QVariantMap>("dev");  // the listed machine, as the scan keeps it
    QTest::addColumn<QString>("told");
    QTest::newRow("network, no address")
        << "toolBtnWiFi" << QVariantMap{{"name", "Laser"}, {"UIDisplayStr", "Laser,"}}
        << QStringLiteral("所选设备没有网络地址，无法连接");
    QTest::newRow("USB, no port") << "toolBtnUSB" << QVariantMap{{"UIDisplayStr", "设备:K9 ID:1 版本:1.0"}}
                                  << QStringLiteral("所选设备没有串口，无法连接");
}

// A listed machine that cannot be reached is not connected, and the user is told.
void TestDevConnect::connectWithoutAddressTells()
{
    QFETCH(QString, tab);
    QFETCH(QVariantMap, dev);
    QFETCH(QString, told);
    DevFixture d({{"SYS/EnableScanWiFi", 1}, {"MAIN/connectType", 3}});
    auto* dialog = d.f.child<CommonScanDev>("CommonScanDev");
    dialog->setScanTime(0);
    d.scanner->setScanTickMs(50);
    QTest::mouseClick(d.connectBtn(), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    // The scan's wait dialog gone: nothing found.
    const auto scanOver = [dialog] {
        return !QApplication::activeModalWidget() || QApplication::activeModalWidget() == dialog;
    };
    QTRY_VERIFY_WITH_TIMEOUT(scanOver(), 8000);
    if (tab == "toolBtnUSB") {
        QTest::mouseClick(dialog->findChild<QToolButton*>(tab), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(scanOver(), 8000);
    }
    auto* list = dialog->findChild<QListWidget*>("listWidget");
    QCOMPARE(list->count(), 0);
    auto* item = new QListWidgetItem(dev.value("UIDisplayStr").toString(), list);
    item->setData(Qt::UserRole, dev);
    list->setCurrentItem(item);
    auto* connect = dialog->findChild<QPushButton*>("btnConnect");
    connect->setEnabled(true);
    BoxRecorder boxes;
    QTest::mouseClick(connect, Qt::LeftButton);
    QTRY_COMPARE(boxes.texts, QStringList{told});
    QVERIFY(dialog->isVisible());
    QVERIFY(d.f.facade()->getCurConnectDev().isEmpty());
    dialog->hide();
}

void TestDevConnect::firstReadCopiesDeviceBlocks()
{
    DevFixture d({{"LENS/iLensType", 1}, {"MOTOR/motorType", 1}});
    SimOptions o = MachineSim::testOptions();
    o.model = QStringLiteral("K9");
    QVERIFY(d.startSim(o));
    SimState& s = d.sim.state();
    // Field 150 mm, X and Y swapped, Y mirrored.
    s.lens = be16(150) + LinkCodec::bytes({1, 0, 1});
    // Scales x 10000; corrections (value - 1) x 10000; red-light offsets in
    // field units (65535 over 150 mm, times the scale).
    s.cali = be16(10250) + be16(9900) + be16(12) + be16(-7) + be16(3) + be16(-4) + be16(5) + be16(-6) + be16(9800)
             + be16(10100) + be16(0) + be16(0) + be16(0) + be16(0);
    // UV, always open, 5 ms, both polarities, red light in; preview; 20.999
    // to 80 kHz, 20.5 %, pulse width on.
    s.laser = LinkCodec::bytes({2, 1, 5, 1, 0, 1}) + be32(30000) + be32(100) + be32(20999) + be32(80000) + be16(205)
              + QByteArray(1, 1);
    BoxRecorder boxes;
    QVERIFY(d.connectTcp());
    const QString p = QStringLiteral("LENSTYPE1_");
    const QList<QPair<QString, QVariant>> expected = {
        {p + "LENS/iLensSize", 150},          {p + "LENS/bXYSwap", 1},
        {p + "LENS/bMirrorX", 0},             {p + "LENS/bMirrorY", 1},
        {p + "LENS/fScaleX", 1.025},          {p + "LENS/fScaleY", 0.99},
        {p + "LENS/fDistorX", 1.0012},        {p + "LENS/fDistorY", 0.9993},
        {p + "LENS/fOrthoX", 1.0003},         {p + "LENS/fOrthoY", 0.9996},
        {p + "LENS/fTrapezoidX", 1.0005},     {p + "LENS/fTrapezoidY", 0.9994},
        {p + "PREVIEW/fRedLaserScaleX", 0.98}, {p + "PREVIEW/fRedLaserScaleY", 1.01},
        {p + "PREVIEW/fRedLaserOffsetX", 0},  {p + "PREVIEW/fRedLaserOffsetY", 0},
        {"LASER/iLaserType", 2},              {"LASER/iMoAlwayOpen", 1},
        {"LASER/iMoOpenDelay", 5},            {"LASER/bUVPwmPolar", 1},
        {"LASER/bUVGatePolar", 0},            {"LASER/inRedLaser", 1},
        {"LASER/iUVMinFreq", 20},             {"LASER/iUVMaxFreq", 80},
        {"LASER/iUVMaxPower", 20},            {"LASER/bUVEnablePulseWidth", 1},
        {"SYS/DefaultDevType", 0},
    };
    for (const auto& e : expected) {
        QVERIFY2(qAbs(d.onDisk(e.first).toDouble() - e.second.toDouble()) < 1e-9,
                 qPrintable(e.first + " = " + d.onDisk(e.first).toString()));
    }
    // The lens-type keys of the other lens type are not touched.
    QVERIFY(!d.onDisk("LENSTYPE0_LENS/iLensSize").isValid() || d.onDisk("LENSTYPE0_LENS/iLensSize").toInt() != 150);
    // The work area follows the machine's field, and the K9 carries a camera.
    QCOMPARE(GlobalCfg::getInstance()->m_nDevWidth, 150);
    QVERIFY(d.f.window->findChild<QAction*>("actCamera")->isEnabled());
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));
}

void TestDevConnect::cameraCalibrationFromMachine_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("K9 carries a camera") << "K9" << true << false;
    QTest::newRow("K5 mini has none") << "K5 mini" << false << false;
    // The earlier file stays whole, and the user is told once why.
    QTest::newRow("K9, disk full") << "K9" << false << true;
}

// The machine keeps a copy of the camera calibration (record type 0 of its
// extension data); connecting a K9 makes it the program's calibration file.
void TestDevConnect::cameraCalibrationFromMachine()
{
    QFETCH(QString, model);
    QFETCH(bool, copied);
    QFETCH(bool, diskFull);
    if (diskFull)
        SMALLDISK_RUN_IN_CHILD();
    CameraManager* cam = CameraManager::getInstance();
    const auto restore = qScopeGuard([cam] { cam->resetToDefaults(); });
    cam->resetToDefaults();
    const std::vector<cv::Point2f> points{{101.5f, 52.25f}, {905, 60}, {910, 700}, {99, 705}};
    cam->cameraLowPoints = points;
    cam->cameraMatrix.at<double>(0, 0) = 512.125;
    cam->cameraDistCoeffs.at<double>(11, 0) = 0.0078125;
    const QByteArray record = cam->createCameraCalibrateDataToDev();
    QCOMPARE(record.size(), 232);
    cam->resetToDefaults();

    DevFixture d;
    QString file = d.f.app.filePath("CameraCalibrate.json");
    QFile::remove(file);
    QByteArray earlier;
    if (diskFull) {
        // The calibration file's folder on a disk its earlier file has filled.
        const QString disk = SmallDisk::path();
        QCoreApplication::instance()->setProperty(AppProperty::ClientParamPath, disk + QLatin1Char('/'));
        file = disk + QStringLiteral("/CameraCalibrate.json");
        QVERIFY(cam->writeCameraCalibrateToFile());
        earlier = fileBytes(file);
        QVERIFY(!earlier.isEmpty());
        QVERIFY(SmallDisk::fill(disk, 0));
    }
    SimOptions o = MachineSim::testOptions();
    o.model = model;
    QVERIFY(d.startSim(o));
    // "magi", type 0, 0, payload length (low byte first), 4 reserved bytes.
    d.sim.state().extRecords.insert(0, QByteArray("magi") + LinkCodec::bytes({0, 0, 232 & 0xFF, 232 >> 8, 0, 0, 0, 0})
                                           + record);
    BoxRecorder boxes;
    QVERIFY(d.connectTcp());
    if (diskFull) {
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 3000);
        QTest::qWait(300);
        QCOMPARE(boxes.texts.size(), 1);
        const QString text = boxes.texts.first();
        QVERIFY2(text.startsWith(QStringLiteral("设备中的相机校正无法保存到磁盘，本机的校正文件未更新\n错误原因\n无法写入 ")
                                 + file),
                 qPrintable(text));
        QVERIFY2(text.endsWith(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(text));
        QCOMPARE(fileBytes(file), earlier);
        // The field size that follows reads the earlier file back.
        QCOMPARE(cam->cameraLowPoints[0], cv::Point2f(345, 78));
        return;
    }
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));

    QCOMPARE(QFile::exists(file), copied);
    if (!copied)
        return;
    cam->resetToDefaults();
    QVERIFY(cam->readCameraCalibrateFromFile());
    QCOMPARE(cam->cameraLowPoints, points);
    QCOMPARE(cam->cameraHightPoints, points);
    QCOMPARE(cam->cameraMatrix.at<double>(0, 0), 512.125);
    QCOMPARE(cam->cameraDistCoeffs.at<double>(11, 0), 0.0078125);
}

// Whenever the connection changes, the marking page below the panel widens
// the panel (up to its maximum width) so that its content fits.
void TestDevConnect::connectionChangeWidensMarkPage()
{
    DevFixture d;
    auto* page = d.f.child<MarkPageWnd>("MarkPageWnd");
    QVERIFY(page);
    // The start-up's own widening has run.
    QTest::qWait(700);
    auto* content = page->findChild<QWidget*>(QStringLiteral("scrollAreaWidgetContents"));
    const int wide = qMin(d.panel->maximumWidth() - 10, page->width() + 40);
    content->setMinimumWidth(wide);
    QCoreApplication::processEvents();
    QVERIFY(page->width() < wide + 4);
    QVERIFY(page->minimumWidth() < wide + 4);
    QVERIFY(d.startSim());
    QVERIFY(d.connectTcpQuickly());
    const QScrollBar* bar = page->findChild<QScrollArea*>(QStringLiteral("scrollArea"))->verticalScrollBar();
    QTRY_COMPARE_WITH_TIMEOUT(page->minimumWidth(), wide + 4 + (bar->isVisible() ? bar->width() : 0), 2000);
}

void TestDevConnect::laserLimits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QVariantList>("values");
    QTest::newRow("CO2") << 0 << QStringList{"LASER/iCO2MinFreq", "LASER/iCO2MaxFreq", "LASER/iCO2MaxPower"}
                         << QVariantList{20, 80, 20};
    QTest::newRow("fiber") << 1 << QStringList{"LASER/iIPGMinFreq", "LASER/iIPGMaxFreq", "LASER/iIPGMaxPower"}
                           << QVariantList{20, 80, 20};
    QTest::newRow("MOPA") << 3
                          << QStringList{"LASER/iIPGMinFreq", "LASER/iIPGMaxFreq", "LASER/iIPGMaxPower",
                                         "LASER/bMOPAEnablePulseWidth"}
                          << QVariantList{20, 80, 20, 1};
    QTest::newRow("YAG") << 4 << QStringList{"LASER/iYAGMinFreq", "LASER/iYAGMaxFreq", "LASER/iYAGMaxPower"}
                         << QVariantList{20, 80, 20};
    QTest::newRow("blue") << 5 << QStringList{"LASER/iBlueMinFreq", "LASER/iBlueMaxFreq", "LASER/iBlueMaxPower"}
                          << QVariantList{20, 80, 20};
    QTest::newRow("unknown kind keeps the common keys") << 9 << QStringList{"LASER/iLaserType", "LASER/iMoOpenDelay"}
                                                        << QVariantList{9, 7};
}

void TestDevConnect::laserLimits()
{
    QFETCH(int, type);
    QFETCH(QStringList, keys);
    QFETCH(QVariantList, values);
    DevFixture d;
    QVariantMap laser{{"bReadFlag", true}, {"type", type},      {"moAlwaysOpen", 0}, {"moDelay", 7},
                      {"pwmReverse", 0},   {"gateReverse", 0},  {"inRedLaser", 0},   {"minFreq", 20999},
                      {"maxFreq", 80999},  {"maxPower", 209},   {"enablePulsewidth", 1}};
    d.f.window->refreshLaserParam(laser);
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(d.onDisk(keys.at(i)).toInt(), values.at(i).toInt());
}

void TestDevConnect::motorKeys_data()
{
    QTest::addColumn<int>("motorType");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QVariantList>("values");
    // Motor 1 sends 3200 pulses, diameter 50.0 (as float bits); motor 2 1600, 400 per mm.
    QTest::newRow("rotary type 1") << 1
                                   << QStringList{"MOTOR/mode", "MOTOR/motor1PerPulse", "MOTOR/motor1MinSpeed",
                                                  "MOTOR/motor1Reverse", "MOTOR/motor1Diameter",
                                                  "MOTOR/motor2PerPulse", "MOTOR/motor2PulseMM"}
                                   << QVariantList{1, 3200, 200, 1, 50.0, 1600, 400.0};
    QTest::newRow("type 2: the second motor wins") << 2 << QStringList{"MOTOR/motor2PerPulse", "MOTOR/motor2Diameter"}
                                                   << QVariantList{1600, 50.0};
    QTest::newRow("linear type 4: pulses per mm") << 4 << QStringList{"MOTOR/motor4PerPulse", "MOTOR/motor4PulseMM"}
                                                  << QVariantList{3200, 50.0};
}

void TestDevConnect::motorKeys()
{
    QFETCH(int, motorType);
    QFETCH(QStringList, keys);
    QFETCH(QVariantList, values);
    DevFixture d({{"MOTOR/motorType", motorType}});
    const QVariantMap motor{{"bReadFlag", true},
                            {"mode", 1},
                            {"motor1_perPulse", 3200},
                            {"motor1_speed_min", 200},
                            {"motor1_speed_max", 2000},
                            {"motor1_stepTime", 10},
                            {"motor1_reverse", 1},
                            {"motor1_speed_return", 1000},
                            {"motor2_perPulse", 1600},
                            {"motor2_speed_min", 100},
                            {"motor2_speed_max", 1000},
                            {"motor2_stepTime", 5},
                            {"motor2_reverse", 0},
                            {"motor2_speed_return", 500},
                            {"motor1_diameter", floatBits(50.0f)},
                            {"motor2_diameter", floatBits(400.0f)}};
    d.f.window->refreshLENSDevParam(QVariantMap{{"bReadFlag", false}}, motor);
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(d.onDisk(keys.at(i)).toDouble(), values.at(i).toDouble());
    if (motorType == 4)
        QVERIFY(!d.onDisk("MOTOR/motor4Diameter").isValid());
}

void TestDevConnect::firstReadRetries()
{
    DevFixture d;
    SimOptions o = MachineSim::testOptions();
    o.model = QStringLiteral("K5 mini");
    QVERIFY(d.startSim(o));
    // The machine loses the answers to the read's first requests.
    int most = 0;
    QObject::connect(d.f.window, &QWMainWindow::initReadDevWhenConnSignal, [&](QSemaphore*) {
        d.sim.faults().dropReplies = 2;
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { most = qMax(most, d.f.window->initReadDevCount()); });
    watch.start(20);
    BoxRecorder boxes;
    QVERIFY(d.connectTcp());
    QVERIFY2(most >= 1, "the read was not retried");
    QCOMPARE(d.f.window->initReadDevCount(), 0);
    QCOMPARE(d.labelDev()->text(), QString("K5 mini"));
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));
}

void TestDevConnect::firstReadGivesUp()
{
    DevFixture d;
    QVERIFY(d.startSim());
    // The machine answers the handshake, then nothing more.
    QObject::connect(d.f.window, &QWMainWindow::initReadDevWhenConnSignal, [&](QSemaphore*) {
        d.sim.faults().silentAfter = 0;
    });
    BoxRecorder boxes;
    d.f.facade()->setConnectType(3);
    d.f.facade()->setCurDev(d.sim.name(), QStringLiteral("127.0.0.1"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList{"读取设备初始化信息失败"}, 10000);
    QCOMPARE(d.panel->status(), 0);
    QVERIFY(!d.f.facade()->curDevConnected());
    QVERIFY(!d.f.window->findChild<QWidget*>("WaitDialog2") || !d.f.window->findChild<QWidget*>("WaitDialog2")->isVisible());
}

void TestDevConnect::grblMachine()
{
    DevFixture d({{"LENS/iLensType", 0}});
    SimOptions o = MachineSim::testOptions();
    o.grbl = true;
    QVERIFY(d.startSim(o));
    d.sim.state().lens = be16(220) + QByteArray(3, 0);
    // A G-code machine has neither calibration nor motor block to wait for.
    d.sim.state().cali.clear();
    d.sim.state().motor.clear();
    BoxRecorder boxes;
    QVERIFY(d.connectTcp());
    QCOMPARE(d.onDisk("SYS/DefaultDevType").toInt(), 1);
    QCOMPARE(d.onDisk("GRBL/iLensSize").toInt(), 220);
    QVERIFY(d.onDisk("LENSTYPE0_LENS/iLensSize").toInt() != 220);
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));
}

void TestDevConnect::faultMessages_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("K5 mini: door and fan, one box each") << "K5 mini" << (2 | 8)
                                                         << QStringList{"安全门被打开!", "风扇故障!"};
    QTest::newRow("K5 mini Pro: tilt") << "K5 mini Pro" << 1 << QStringList{"设备倾斜!"};
    QTest::newRow("PX4 Pro: all four in order") << "PX4 Pro" << 15
                                                << QStringList{"设备倾斜!", "安全门被打开!", "火焰故障!", "风扇故障!"};
    QTest::newRow("K9: flame") << "k9" << 4 << QStringList{"火焰故障!"};
    QTest::newRow("other model while idle: nothing") << "Orca V2" << 4 << QStringList{};
}

void TestDevConnect::faultMessages()
{
    QFETCH(QString, model);
    QFETCH(int, bits);
    QFETCH(QStringList, texts);
    DevFixture d;
    SimOptions o = MachineSim::testOptions();
    o.model = model;
    QVERIFY(d.startSim(o));
    QVERIFY(d.connectTcpQuickly());
    BoxRecorder boxes;
    d.sim.raiseFault(quint32(bits));
    if (texts.isEmpty()) {
        QTest::qWait(800);
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, texts, 3000);
}

void TestDevConnect::safetyFaultWhileBoxOpen()
{
    DevFixture d;
    SimOptions o = MachineSim::testOptions();
    o.model = QStringLiteral("K5 mini");
    QVERIFY(d.startSim(o));
    QVERIFY(d.connectTcpQuickly());
    BoxRecorder boxes;
    boxes.hold(true);
    // While the first box is open the machine reports a flame; the box
    // closes later. Both run from timers: the box has its own loop.
    QTimer::singleShot(300, [&] { d.sim.raiseFault(4); });
    QTimer::singleShot(1000, [&] { boxes.hold(false); });
    emit d.f.facade()->devErrorChanged(2, 1); // an upload that was given up
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, (QStringList{"上传失败，请确认连接正常!", "火焰故障!"}), 4000);
}

void TestDevConnect::queueFullWhileBoxOpen()
{
    DevFixture d;
    QVERIFY(d.startSim());
    QVERIFY(d.connectTcpQuickly());
    d.sim.clearCommandLog();
    BoxRecorder boxes;
    boxes.hold(true);
    // All from timers: the first box has its own loop.
    QTimer::singleShot(0, [&] { emit d.f.facade()->devErrorChanged(2, 1); }); // an upload given up
    QTimer::singleShot(300, [&] { emit d.f.facade()->devErrorChanged(2, 2); });
    // The job stops while the first box is still open; its own box follows.
    bool stoppedWhileOpen = false;
    QTimer::singleShot(1200, [&] {
        stoppedWhileOpen = !d.sim.commandsNamed("CONTROL_STOP_MARK").isEmpty() && boxes.texts.isEmpty();
        boxes.hold(false);
    });
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, (QStringList{"上传失败，请确认连接正常!", "文件过大，不支持\n请联系厂家"}),
                              4000);
    QVERIFY(stoppedWhileOpen);
}

void TestDevConnect::queueFullKeepsProgram()
{
    DevFixture d;
    QVERIFY(d.startSim());
    QVERIFY(d.connectTcpQuickly());
    d.f.facade()->createText(QStringLiteral("kept"));
    const int objects = d.f.doc()->getObjList(1).size();
    d.sim.clearCommandLog();
    BoxRecorder boxes;
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    emit d.f.facade()->devErrorChanged(2, 2);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList{"文件过大，不支持\n请联系厂家"}, 3000);
    // The job is stopped; the link, the document and the program stay.
    QTRY_VERIFY_WITH_TIMEOUT(!d.sim.commandsNamed("CONTROL_STOP_MARK").isEmpty(), 3000);
    QVERIFY(d.f.facade()->curDevConnected());
    QCOMPARE(d.f.doc()->getObjList(1).size(), objects);
    QTest::qWait(100);
    QCOMPARE(quitting.count(), 0);
}

void TestDevConnect::disconnectClearsCapabilities()
{
    DevFixture d;
    SimOptions o = MachineSim::testOptions();
    o.model = QStringLiteral("K9");
    QVERIFY(d.startSim(o));
    // 3D marking and device-kept mark parameters.
    d.sim.state().funcFlags = 0x80000000u | 0x20000000u;
    QVERIFY(d.connectTcp());
    QAction* act3D = d.f.window->findChild<QAction*>("act3D");
    QVERIFY(act3D->isVisible());
    QVERIFY(GlobalCfg::getInstance()->m_bDevSupport3D);
    QVERIFY(GlobalCfg::getInstance()->m_bDevSupportMarkParam);

    // The panel's button disconnects.
    QTest::mouseClick(d.connectBtn(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(d.panel->status(), 0, 2000);
    QCOMPARE(d.connectBtn()->text(), QString("连接设备"));
    QVERIFY(!d.labelDev()->isVisibleTo(d.panel));
    QVERIFY(!act3D->isVisible());
    QVERIFY(!GlobalCfg::getInstance()->m_bDevSupport3D);
    QVERIFY(!GlobalCfg::getInstance()->m_bDevSupportMarkParam);
    QVERIFY(!d.f.window->findChild<QAction*>("actCamera")->isEnabled());

    // The next machine has neither capability, and connects again.
    d.sim.state().funcFlags = 0;
    d.sim.state().model = QStringLiteral("PX4 Pro");
    QVERIFY(d.connectTcp());
    QCOMPARE(d.labelDev()->text(), QString("PX4 Pro"));
    QVERIFY(!act3D->isVisible());
    QVERIFY(!GlobalCfg::getInstance()->m_bDevSupportMarkParam);
}

void TestDevConnect::serialPortThatDoesNotOpen()
{
    DevFixture d;
    BoxRecorder boxes;
    d.f.facade()->setConnectType(2);
    d.f.facade()->setCurDev(QStringLiteral("/nonexistent/ttyBeam"), QStringLiteral("921600"));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList{"串口打开失败\n/nonexistent/ttyBeam"}, 3000);
    QCOMPARE(d.panel->status(), 0);
}

QTEST_MAIN(TestDevConnect)
#include "tst_devconnect.moc"
