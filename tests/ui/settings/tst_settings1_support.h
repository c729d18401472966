#pragma once

// What the settings page tests share: the whole program connected to an
// in-process simulated machine, the settings file as Python's configparser
// reads it, what the machine received, and answers to the modal boxes.

#include <QtTest>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <functional>
#include <memory>

#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "app/widgets/messagebox.h"
#include "common/core_gui.h"
#include "common/uimain_fixture.h"
#include "document/facade/editobjectview.h"
#include "link/serialcontrol.h"
#include "tools/machine-sim/machinesim.h"
#include "ui/main/qwmainwindow.h"
#include "ui/settings/settingmain.h"

Q_DECLARE_METATYPE(QMessageBox::StandardButton)
Q_DECLARE_METATYPE(QList<QMessageBox::StandardButton>)

namespace SettingsTest {

// config.ini read by Python's configparser (keys as written, case kept):
// "GROUP/key" -> the text stored.
inline QMap<QString, QString> configByPython(const QString& path)
{
    // Debian's interpreter when it is there: a version manager's shim in
    // front of it on the PATH costs far more than the read itself.
    const QString interpreter = QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable()
                                    ? QStringLiteral("/usr/bin/python3")
                                    : QStringLiteral("python3");
    QProcess python;
    python.start(interpreter,
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser,sys\n"
                                 "c=configparser.ConfigParser(interpolation=None)\n"
                                 "c.optionxform=str\n"
                                 "c.read(sys.argv[1],encoding='utf-8')\n"
                                 "for s in c.sections():\n"
                                 "  for k,v in c.items(s): print(s+'/'+k+'='+v)\n"),
                  path});
    QMap<QString, QString> out;
    if (!python.waitForFinished(10000) || python.exitCode() != 0) {
        qWarning() << "configparser failed:" << python.readAllStandardError();
        return out;
    }
    for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            out.insert(line.left(eq), line.mid(eq + 1));
    }
    return out;
}

// The program on a temporary application folder, its link up to a started
// simulated machine over loopback TCP.
struct Rig {
    explicit Rig(const QMap<QString, QVariant>& seed = {})
        : f(seed)
    {
        coreInstallStyleSheet();
        started = sim.start(MachineSim::testOptions());
    }

    bool connect()
    {
        if (!started)
            return false;
        // The pages are tested on the settings seeded here: the main
        // window's first read, which would copy the machine's own blocks
        // over them while the test runs, stays off.
        QObject::disconnect(f.window, &QWMainWindow::initReadDevWhenConnSignal, f.window, nullptr);
        f.store()->setParam(QLatin1String(LinkKeys::kTcpPort), double(sim.tcpPort()));
        SerialControl* link = f.facade()->getSerialControl();
        link->setCommniType(SerialControl::COMMNI_TCP);
        f.facade()->setCurDev(sim.name(), QStringLiteral("127.0.0.1"));
        if (!QTest::qWaitFor([link] { return link->getStatus() == 1; }, 3000))
            return false;
        // The first hardware and fault reports, which the pages show.
        f.facade()->getHwInfoParam();
        f.facade()->getErrorStopInfoParam();
        return QTest::qWaitFor(
            [this] {
                return f.facade()->readParamMap(SerialControl::PARAM_HW_INFO).value("bReadFlag").toBool()
                       && f.facade()->readParamMap(SerialControl::PARAM_ERROR_STOP).value("bReadFlag").toBool();
            },
            3000);
    }

    // Re-reads the machine's fault word into the link's cache.
    bool refreshFaults()
    {
        f.facade()->getSerialControl()->resetParam(false);
        f.facade()->getErrorStopInfoParam();
        return QTest::qWaitFor(
            [this] { return f.facade()->readParamMap(SerialControl::PARAM_ERROR_STOP).value("bReadFlag").toBool(); },
            3000);
    }

    SettingMain* dialog() const { return f.child<SettingMain>("SettingMain"); }

    // Opens the dialog from the main window on the page of the type.
    template <class Page>
    Page* open(SettingMain::WND_TYPE type)
    {
        f.window->on_toolBtnSetting_clicked();
        dialog()->openSettingWnd(type);
        return qobject_cast<Page*>(dialog()->page(type));
    }
    // Hides and shows the page again, as switching pages does.
    static void reshow(QWidget* page)
    {
        page->hide();
        page->show();
    }

    QMap<QString, QString> config() { return configByPython(f.app.filePath("config.ini")); }

    // The set commands of the block the machine received, oldest first.
    QList<QJsonObject> sets(const QString& name) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& e : sim.commandLog())
            if (e.value("class").toString() == QLatin1String("set") && e.value("name").toString() == name
                && !e.value("resend").toBool())
                out.append(e);
        return out;
    }
    // Waits until the machine has received at least n sets of the block.
    bool waitSets(const QString& name, int n, int timeoutMs = 3000) const
    {
        return QTest::qWaitFor([&] { return sets(name).size() >= n; }, timeoutMs);
    }
    bool waitControl(const QString& name, int n = 1, int timeoutMs = 3000) const
    {
        return QTest::qWaitFor(
            [&] {
                int count = 0;
                for (const QJsonObject& e : sim.commandLog())
                    count += e.value("name").toString() == name && !e.value("resend").toBool() ? 1 : 0;
                return count >= n;
            },
            timeoutMs);
    }

    MachineSim sim;
    MainWindowFixture f;
    bool started = false;
};

// The rig of one test function, built with the default settings on first
// use unless the function builds its own with a seed first: a whole program
// takes long enough to build that one per function is all a test can afford.
class RigHolder
{
public:
    Rig* operator->() const
    {
        if (!m_rig)
            m_rig = std::make_unique<Rig>();
        return m_rig.get();
    }
    RigHolder& operator=(std::unique_ptr<Rig> rig)
    {
        m_rig = std::move(rig);
        return *this;
    }
    void reset() { m_rig.reset(); }

private:
    mutable std::unique_ptr<Rig> m_rig;
};

// The one window of that class, if any (the lens page's dialogs are
// windows of their own).
template <class T>
T* topLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w))
            return t;
    return nullptr;
}

// Types the value into the box and finishes the edit as the user does.
inline void typeInto(QAbstractSpinBox* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The program's message box on screen, if any. Window-modal dialogs (the
// settings dialog itself) can stand in front of it in Qt's modal stack, so it
// is looked for among the windows.
inline MessageBox* shownBox()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<MessageBox*>(top))
            if (box->isVisible())
                return box;
    return nullptr;
}

// Answers the next message box with the button once it shows; seen gets
// its text first.
inline void answerBox(QMessageBox::StandardButton button, const std::function<void(const QString&)>& seen,
                      const std::function<void()>& then = {}, int timeoutMs = 20000)
{
    auto* poll = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, button, seen, then, timeoutMs]() {
        MessageBox* box = shownBox();
        if (!box && clock->elapsed() < timeoutMs)
            return;
        poll->stop();
        poll->deleteLater();
        delete clock;
        if (!box)
            return;
        if (seen)
            seen(box->findChild<QLabel*>(QStringLiteral("lblText"))->text());
        QAbstractButton* b = box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::StandardButton(int(button)));
        if (b)
            b->click();
        else
            box->reject();
        if (then)
            then();
    });
    poll->start(10);
}

// Answers the coming message boxes in order, one button each (NoButton
// closes with Escape); their texts go to texts, which must outlive them.
inline void answerBoxes(QList<QMessageBox::StandardButton> buttons, QStringList* texts)
{
    if (buttons.isEmpty())
        return;
    const QMessageBox::StandardButton first = buttons.takeFirst();
    answerBox(
        first, [texts](const QString& text) { if (texts) texts->append(text); },
        // The next box may open from within this answer.
        [buttons, texts] { answerBoxes(buttons, texts); });
}

// text, when given, must outlive the answer.
inline void answerNextBox(QMessageBox::StandardButton button, QString* text = nullptr)
{
    answerBox(button, [text](const QString& seen) {
        if (text)
            *text = seen;
    });
}

// Big-endian signed 16-bit fields, as the calibration block carries them.
inline QByteArray s16s(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values) {
        const quint16 u = quint16(qint16(v));
        out.append(char(u >> 8));
        out.append(char(u & 0xFF));
    }
    return out;
}

} // namespace SettingsTest
