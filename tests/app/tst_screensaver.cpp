/*
 * Checks MyScreenSaver from outside: tests call its setters and timer slots, then look at
 * visibility, child labels, timers and the requests that reach a recording backlight. A new saver
 * is built for each test row and gets the recorder before anything else happens, so no request
 * goes to a real panel from there on. Calling the timeout slots directly replaces most waiting;
 * one test lets the idle timer really run out. Labels and timers are found by object name, so
 * renaming them in the widget breaks these tests.
 */
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>

#include <vector>

#include "app/services/backlightdevice.h"
#include "app/services/dispbacklightdevice.h"
#include "app/widgets/myscreensaver.h"
#include "app/services/parammanage.h"
#include "common/core_gui.h"
#include "common/testapp.h"

namespace {

// Stands in for the panel's display driver and records every request.
class RecordingBacklight : public BacklightDevice
{
public:
    // Holds a copy of the arguments, so an entry stays readable after the call that made it.
    struct Request {
        unsigned long request;
        Args args;
    };
    // The vector is borrowed and must outlive the device. Here it is a member of the test object,
    // while the device goes to the saver.
    explicit RecordingBacklight(std::vector<Request>* log)
        : m_log(log)
    {
    }
    bool request(unsigned long request, const Args& args) override
    {
        m_log->push_back({request, args});
        // Reports success, so the saver behaves as if the panel had taken the value.
        return true;
    }

private:
    std::vector<Request>* m_log;
};

// Gives null for an unknown name, and callers use the result unchecked.
QTimer* timer(MyScreenSaver& saver, const char* name)
{
    return saver.findChild<QTimer*>(QString::fromLatin1(name));
}

QString backStyle(MyScreenSaver& saver)
{
    return saver.findChild<QLabel*>(QStringLiteral("backLabel"))->styleSheet();
}

} // namespace

class TestScreenSaver : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void backlightLevels_data();
    void backlightLevels();
    void lightsOfSaverAndWaking();
    void deviceFile();
    void idleTime_data();
    void idleTime();
    void spaceTime_data();
    void spaceTime();
    void startsAfterIdleTime();
    void whoGetsTheAutomaticSaver_data();
    void whoGetsTheAutomaticSaver();
    void firstInputOnlyWakes_data();
    void firstInputOnlyWakes();
    void textModeTurnsBlackAndWhite_data();
    void textModeTurnsBlackAndWhite();
    void slideShowCycles_data();
    void slideShowCycles();
    void textStaysOnScreen();
    void clearingTheFlagWakesIt();

private:
    std::vector<RecordingBacklight::Request> m_requests;
    MyScreenSaver* m_saver = nullptr;
};

// The saver is created after the current user is set and the old requests are cleared. The user
// "admin" is one who gets the automatic saver, so tests that don't care about users need no setup.
void TestScreenSaver::init()
{
    m_requests.clear();
    qApp->setProperty("strCurUser", QStringLiteral("admin"));
    m_saver = new MyScreenSaver;
    m_saver->setBacklightDevice(std::make_unique<RecordingBacklight>(&m_requests));
}

void TestScreenSaver::cleanup()
{
    delete m_saver;
    m_saver = nullptr;
}

// The expected levels follow 2.55 steps per percent with the fraction cut off: 50 % is 127.5 and
// becomes 127, 1 % is 2.55 and becomes 2. Results below 1 are raised to 1, which covers 0 and
// negative input. Full brightness comes out as 254, so code that arrives at an exact 255 fails
// that row.
void TestScreenSaver::backlightLevels_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("level");
    QTest::newRow("0 % is never dark") << 0 << 1;
    QTest::newRow("1 %") << 1 << 2;
    QTest::newRow("40 %") << 40 << 102;
    QTest::newRow("50 %") << 50 << 127;
    QTest::newRow("80 %") << 80 << 204;
    QTest::newRow("100 % truncates") << 100 << 254;
    QTest::newRow("negative") << -5 << 1;
}

void TestScreenSaver::backlightLevels()
{
    QFETCH(int, percent);
    QFETCH(int, level);

    m_saver->setBacklight(percent);
    // Exactly one entry: installing the device must not issue a request of its own, and one call
    // must not issue two.
    QCOMPARE(m_requests.size(), size_t(1));
    QCOMPARE(m_requests[0].request, 0x102ul);
    QCOMPARE(m_requests[0].args[0], std::uint64_t(0));
    QCOMPARE(m_requests[0].args[1], std::uint64_t(level));
    QCOMPARE(m_requests[0].args[2], std::uint64_t(0));
}

void TestScreenSaver::lightsOfSaverAndWaking()
{
    m_saver->setSaverLight(10);
    QVERIFY(m_requests.empty());  // stored only
    m_saver->setNormalLight(60);
    // The normal light is applied at once while the saver is hidden: 60 × 2.55 = 153. The saver
    // light of 10 % waits for the start and then gives 25.5, cut to 25.
    QCOMPARE(m_requests.back().args[1], std::uint64_t(153));

    m_saver->startScreenSaver();
    QCOMPARE(m_requests.back().args[1], std::uint64_t(25));
    QLineEdit edit;
    // The key goes to a widget that has nothing to do with the saver, so waking has to work for
    // input anywhere in the application.
    QTest::keyClick(&edit, Qt::Key_A);
    QCOMPARE(m_requests.back().args[1], std::uint64_t(153));
}

void TestScreenSaver::deviceFile()
{
    // The result tells whether the device could be opened, and here it can't.
    DispBacklightDevice missing(QStringLiteral("/nonexistent/disp"));
    QVERIFY(!missing.request(0x102, {0, 102, 0}));

    // A file that opens but is no display driver: the request is issued and
    // the driver's refusal is not reported.
    QTemporaryFile file;
    QVERIFY(file.open());
    DispBacklightDevice plain(file.fileName());
    QVERIFY(plain.request(0x102, {0, 102, 0}));
}

void TestScreenSaver::idleTime_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("stored");
    QTest::newRow("below the minimum") << 5 << 10;
    QTest::newRow("minimum") << 10 << 10;
    QTest::newRow("a minute") << 60 << 60;
    // The value for "never" is stored and timed like any other, and the timer stays active. The
    // timeout slot is what ignores it, as the "never" row of whoGetsTheAutomaticSaver() shows.
    QTest::newRow("never") << 99999 << 99999;
}

void TestScreenSaver::idleTime()
{
    QFETCH(int, seconds);
    QFETCH(int, stored);
    m_saver->setTimeSec(seconds);
    QCOMPARE(m_saver->timeSec(), stored);
    QCOMPARE(timer(*m_saver, "idleTimer")->interval(), stored * 1000);
    QVERIFY(timer(*m_saver, "idleTimer")->isActive());
}

void TestScreenSaver::spaceTime_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("intervalMs");
    // Zero is raised to one second; a timer with interval 0 would fire on every pass of the event
    // loop.
    QTest::newRow("0") << 0 << 1000;
    QTest::newRow("1") << 1 << 1000;
    QTest::newRow("2") << 2 << 2000;
    QTest::newRow("5") << 5 << 5000;
}

void TestScreenSaver::spaceTime()
{
    QFETCH(int, seconds);
    QFETCH(int, intervalMs);
    QCOMPARE(timer(*m_saver, "moveTimer")->interval(), 3000);
    m_saver->setSpaceTime(seconds);
    QCOMPARE(timer(*m_saver, "moveTimer")->interval(), intervalMs);
    // Changing the interval must not start the movement while the saver is hidden.
    QVERIFY(!timer(*m_saver, "moveTimer")->isActive());
}

void TestScreenSaver::startsAfterIdleTime()
{
    QCOMPARE(timer(*m_saver, "idleTimer")->interval(), 60000);
    m_saver->setTimeSec(10);
    QLineEdit edit;
    edit.show();

    // Input restarts the idle time.
    QTest::qWait(1500);
    // About 8.5 s should remain after the wait. The bound of 9 s proves that the timer was
    // running, so the jump above 9.5 s after the key can only come from a restart.
    QVERIFY(timer(*m_saver, "idleTimer")->remainingTime() < 9000);
    QElapsedTimer sinceInput;
    QTest::keyClick(&edit, Qt::Key_A);
    sinceInput.start();
    QVERIFY(timer(*m_saver, "idleTimer")->remainingTime() > 9500);
    // With the saver hidden, input restarts the timer and still reaches its widget.
    QCOMPARE(edit.text(), QStringLiteral("a"));

    QTRY_VERIFY_WITH_TIMEOUT(m_saver->isVisible(), 12000);
    // The idle timer is a coarse timer: within 5 % of its 10 s.
    QVERIFY2(sinceInput.elapsed() >= 9400, qPrintable(QString::number(sinceInput.elapsed())));
    QVERIFY(timer(*m_saver, "moveTimer")->isActive());
    QCOMPARE(m_requests.back().args[1], std::uint64_t(102));  // the saver light, 40 %
}

void TestScreenSaver::whoGetsTheAutomaticSaver_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("configured");  // "SYS/strSuperAdmin", empty: not set
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("shown");

    QTest::newRow("a user") << "admin" << QString() << 60 << true;
    QTest::newRow("built-in super-administrator") << "KV-SUPER-ADMIN" << QString() << 60 << false;
    QTest::newRow("configured super-administrator") << "panel-root" << "panel-root" << 60 << false;
    // A configured name replaces the built-in one instead of adding to it, so the built-in name
    // then counts as a normal user.
    QTest::newRow("built-in name once another is configured") << "KV-SUPER-ADMIN" << "panel-root" << 60 << true;
    QTest::newRow("never") << "admin" << QString() << 99999 << false;
}

void TestScreenSaver::whoGetsTheAutomaticSaver()
{
    QFETCH(QString, user);
    QFETCH(QString, configured);
    QFETCH(int, seconds);
    QFETCH(bool, shown);

    // Stays alive until the end of the function, so the parameters written here are in place when
    // the slot decides.
    TestAppFolder folder;
    ParamManage params;
    params.setParamPath(folder.path());
    if (!configured.isEmpty())
        params.setParam(QStringLiteral("SYS/strSuperAdmin"), configured);
    qApp->setProperty("strCurUser", user);
    m_saver->setTimeSec(seconds);

    // Stands for the idle timer running out, without the wait.
    m_saver->timer_timeout();
    QCOMPARE(m_saver->isVisible(), shown);

    // Started by hand it shows for everybody.
    m_saver->startScreenSaver();
    QVERIFY(m_saver->isVisible());
}

void TestScreenSaver::firstInputOnlyWakes_data()
{
    QTest::addColumn<bool>("mouse");
    QTest::newRow("key") << false;
    QTest::newRow("click") << true;
}

void TestScreenSaver::firstInputOnlyWakes()
{
    QFETCH(bool, mouse);

    QWidget window;
    auto* edit = new QLineEdit(&window);
    edit->setObjectName(QStringLiteral("edit"));
    auto* button = new QPushButton(QStringLiteral("按钮"), &window);
    button->setObjectName(QStringLiteral("button"));
    // Moves the button below the edit field, so the two don't overlap in the window.
    button->move(0, 40);
    QSignalSpy clicked(button, &QPushButton::clicked);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();

    m_saver->startScreenSaver();
    QVERIFY(m_saver->isVisible());
    // Round 0 finds the saver visible and is swallowed; round 1 finds it hidden and is delivered.
    // Two inputs therefore leave one click or one "x". A second one would mean that the waking
    // input leaked through, none that the saver still swallows input after closing.
    for (int round = 0; round < 2; ++round) {
        if (mouse)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            QTest::keyClick(edit, Qt::Key_X);
        QVERIFY(!m_saver->isVisible());
        QVERIFY(!timer(*m_saver, "moveTimer")->isActive());
    }
    // The first input only woke the saver; the second one arrived.
    if (mouse)
        QCOMPARE(clicked.count(), 1);
    else
        QCOMPARE(edit->text(), QStringLiteral("x"));
}

// The rows fit a cycle of 25 ticks: white background up to tick 12, black from 13 to 24, white
// again at 25. 38 is 25 + 13, the first black tick of the second round. Rows on both sides of a
// change catch a shift by one. The text takes the opposite colour so that it stays readable.
void TestScreenSaver::textModeTurnsBlackAndWhite_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("text");
    QTest::newRow("12 ticks") << 12 << "background-color:white;" << "color:black;font-size:16px";
    QTest::newRow("13 ticks") << 13 << "background-color:black;" << "color:white;font-size:16px";
    QTest::newRow("24 ticks") << 24 << "background-color:black;" << "color:white;font-size:16px";
    QTest::newRow("25 ticks") << 25 << "background-color:white;" << "color:black;font-size:16px";
    QTest::newRow("38 ticks: black again") << 38 << "background-color:black;" << "color:white;font-size:16px";
}

void TestScreenSaver::textModeTurnsBlackAndWhite()
{
    QFETCH(int, ticks);
    QFETCH(QString, background);
    QFETCH(QString, text);

    m_saver->setText(QStringLiteral("BeamDesk"));
    m_saver->startScreenSaver();
    // Calls the slot directly, so the tick count is exact and does not depend on the interval.
    for (int i = 0; i < ticks; ++i)
        m_saver->labelMoveTimer_timeout();
    QCOMPARE(backStyle(*m_saver), background);
    QCOMPARE(m_saver->findChild<QLabel*>(QStringLiteral("textLabel"))->styleSheet(), text);
    coreGrab(m_saver, QStringLiteral("screensaver-%1").arg(ticks));
}

void TestScreenSaver::slideShowCycles_data()
{
    QTest::addColumn<QStringList>("images");
    QTest::addColumn<QList<int>>("indexes");  // after start, then after each tick

    // The index runs up to the list size, not to size - 1: it reaches 3 with three pictures, and
    // the next tick gives 1, not 0.
    QTest::newRow("three pictures") << QStringList{"a.png", "b.png", "c.png"} << QList<int>{1, 2, 3, 1, 2};
    // A single picture differs at the start: the index stays 0 there, becomes 1 with the first
    // tick and remains at 1.
    QTest::newRow("one picture") << QStringList{"a.png"} << QList<int>{0, 1, 1, 1};
}

void TestScreenSaver::slideShowCycles()
{
    QFETCH(QStringList, images);
    QFETCH(QList<int>, indexes);

    m_saver->setImageEnable(true);
    m_saver->setImageList(images);
    m_saver->startScreenSaver();
    auto* text = m_saver->findChild<QLabel*>(QStringLiteral("textLabel"));
    // Picture mode keeps the text label transparent, so it does not cover the picture with a box.
    QCOMPARE(text->styleSheet(), QStringLiteral("background:transparent;font-size:16px"));
    QCOMPARE(m_saver->imageIndex(), indexes.first());
    for (int i = 1; i < indexes.size(); ++i) {
        m_saver->labelMoveTimer_timeout();
        QCOMPARE(m_saver->imageIndex(), indexes.at(i));
    }
    // The pictures are missing here: an empty background, no crash.
    const QPixmap shown = m_saver->findChild<QLabel*>(QStringLiteral("backLabel"))->pixmap(Qt::ReturnByValue);
    QVERIFY(shown.isNull());
}

void TestScreenSaver::textStaysOnScreen()
{
    auto* text = m_saver->findChild<QLabel*>(QStringLiteral("textLabel"));
    m_saver->setText(QStringLiteral("BeamDesk"));
    m_saver->startScreenSaver();
    for (int i = 0; i < 20; ++i) {
        m_saver->labelMoveTimer_timeout();
        // The whole label has to lie inside the saver, not just its corner, after each move.
        QVERIFY(m_saver->rect().contains(text->geometry()));
    }

    // Wider than the screen: pinned to the left edge.
    m_saver->setFontSize(200);
    m_saver->setText(QString(40, QLatin1Char('W')));
    // The label must take its new size within setText(), before any tick; this also confirms that
    // the text really is too wide for the case below.
    QVERIFY(text->width() > m_saver->width());
    m_saver->labelMoveTimer_timeout();
    // There is no position at which the text would fit, so the start of it stays visible.
    QCOMPARE(text->x(), 0);
}

void TestScreenSaver::clearingTheFlagWakesIt()
{
    m_saver->startScreenSaver();
    // Changed while the saver is showing; on waking the new value counts: 90 × 2.55 = 229.5, cut
    // to 229.
    m_saver->setNormalLight(90);
    m_saver->setSaverFlag(false);
    QVERIFY(!m_saver->isVisible());
    QCOMPARE(m_requests.back().args[1], std::uint64_t(229));
    // With the flag cleared, an idle timeout must not bring the saver back, although "admin" would
    // normally get it.
    m_saver->timer_timeout();
    QVERIFY(!m_saver->isVisible());
}

QTEST_MAIN(TestScreenSaver)
#include "tst_screensaver.moc"
