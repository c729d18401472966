#include <QtTest>

#include <sys/stat.h>

#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTranslator>
#include <QSlider>
#include <QSpinBox>

#include "app/appcontext.h"
#include "app/services/globalcfg.h"
#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/startup.h"
#include "app/widgets/messagebox.h"
#include "common/core_gui.h"
#include "common/document_facadefixture.h"
#include "common/document_fixture.h"
#include "common/jobs_burncompare.h"
#include "common/jobs_markdocument.h"
#include "common/testpaths.h"
#include "common/uimain_boxanswers.h"
#include "common/uimain_fixture.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "jobs/pens/penfiles.h"
#include "link/serialcontrol.h"
#include "objects/cobjbase.h"
#include "objects/selectbuffer.h"
#include "tools/machine-sim/machinesim.h"
#include "ui/main/qwmainwindow.h"
#include "ui/mark/markpagewnd.h"

// The marking page in the whole program, marking on the simulated machine
// over the real link: a job from the page's buttons runs to 100 with the
// machine's time shown and burns what the document shows; pause, resume,
// stop, preview, the refusals and a link cut mid-job.

namespace {

constexpr int kFieldPx = 1000; // 10 pixels per mm on the 100 mm field

// The widget is shown whole in the page's scrolled view: nothing of it lies
// beyond the view's edges.
QString outOfView(QScrollArea* area, QWidget* w)
{
    if (!w->isVisible())
        return w->objectName() + QStringLiteral(" hidden");
    const QRect r(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
    if (!area->viewport()->rect().contains(r))
        return QStringLiteral("%1 at %2,%3 %4x%5 outside %6x%7")
            .arg(w->objectName())
            .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
            .arg(area->viewport()->width()).arg(area->viewport()->height());
    return QString();
}

// The widget lies whole inside the top window: a panel wider than the room
// the window leaves it is cut at the window's edge, whatever its own scroll
// area shows.
QString outOfWindow(QWidget* top, QWidget* w)
{
    const QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
    if (!top->rect().contains(r))
        return QStringLiteral("%1 at %2,%3 %4x%5 outside the window's %6x%7")
            .arg(w->objectName())
            .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
            .arg(top->width()).arg(top->height());
    return QString();
}

} // namespace

class TestMarkPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void timeText_data();
    void timeText();
    void enablingFollowsConnection();
    void marksTextAndBarcodeToTheEnd();
    void pauseResumeStopMidJob();
    void redLightPreview();
    void refusals_data();
    void refusals();
    void gcodePreviewOfAnUnreadablePenFileTold();
    void gcodeFaultBits_data();
    void gcodeFaultBits();
    void faultReadWithoutAnswer();
    void stopDoesNothingWhenIdle();
    void linkCutMidJobIsAFailure();
    void linkCutKeepsTheControlsInView();
    void locationTakesTheLastPosition();
    void machineCountingShortEndsTheJob_data();
    void machineCountingShortEndsTheJob();
    void openedDocumentShowsValuesSent_data();
    void openedDocumentShowsValuesSent();

private:
    bool connectSim(bool grbl = false);
    void buildTextAndBarcode();
    template <class T>
    T* w(const char* name) const
    {
        return m_page->findChild<T*>(QLatin1String(name));
    }

    MainWindowFixture* m_f = nullptr;
    MachineSim* m_sim = nullptr;
    MarkPageWnd* m_page = nullptr;
};

void TestMarkPage::init()
{
    m_f = new MainWindowFixture;
    m_sim = new MachineSim;
    m_page = m_f->child<MarkPageWnd>("MarkPageWnd");
    QVERIFY(m_page);
    m_f->top->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_f->top.get()));
    // The deferred start-up (500 ms after the process's first show) puts
    // the untitled document in place; the test's objects come after it.
    static bool started = false;
    if (!started)
        QTRY_VERIFY_WITH_TIMEOUT(m_f->doc()->isVisible(), 3000);
    started = true;
    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);
    Document* doc = m_f->doc();
    doc->setRealSize(1000, 1000, 10000, 10000);
    doc->setDevSize(100, 100);
    doc->setVirSize(65535, 65535);
    QVariantMap pen = PenFiles::defaults();
    pen.insert(QStringLiteral("power"), 80);
    pen.insert(QStringLiteral("markSpeed"), 2000);
    for (int i = 0; i < Document::PEN_COUNT; ++i)
        doc->setPenParam(i, pen);
}

void TestMarkPage::cleanup()
{
    delete m_f;
    m_f = nullptr;
    delete m_sim;
    m_sim = nullptr;
}

bool TestMarkPage::connectSim(bool grbl)
{
    SimOptions options = MachineSim::testOptions();
    options.grbl = grbl;
    QString why;
    if (!m_sim->start(options, &why)) {
        qWarning() << "simulated machine did not start:" << why;
        return false;
    }
    // The page's tests need the machine, not the first device read.
    m_f->askBlocksOnConnect();
    if (!FacadeFixture::connectFacade(m_f->facade(), *m_f->store(), *m_sim) || !m_f->waitMachineReady())
        return false;
    SerialControl* link = m_f->facade()->getSerialControl();
    return QTest::qWaitFor([link] { return link->getCurWaitSendData() == 0; }, 5000);
}

void TestMarkPage::buildTextAndBarcode()
{
    MarkDocument::addHatchedText(m_f->facade(), QStringLiteral("BEAM"), -22, 25);
    MarkDocument::addHatchedBarcode(m_f->facade(), QStringLiteral("BEAMDESK-42"), -25, -22);
    m_f->doc()->m_pSelectBuffer->Clear();
    QCOMPARE(m_f->doc()->getObjList(1).size(), 2);
}

void TestMarkPage::timeText_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("passes");
    QTest::addColumn<QString>("text");
    // 1234 ticks of 100 ms with two passes; a machine time of 83,456,789 µs.
    QTest::newRow("running") << qint64(1234) * 100 << 2 << QStringLiteral("标刻时间:02:03.400  2次");
    QTest::newRow("machine time") << qint64(83456789) / 1000 << 0 << QStringLiteral("标刻时间:01:23.456  0次");
    QTest::newRow("no hours") << qint64(3725000) << 11 << QStringLiteral("标刻时间:62:05.000  11次");
}

void TestMarkPage::timeText()
{
    QFETCH(qint64, ms);
    QFETCH(int, passes);
    QFETCH(QString, text);
    QCOMPARE(MarkPageWnd::markTimeText(ms, passes), text);
}

void TestMarkPage::enablingFollowsConnection()
{
    auto* mark = w<QPushButton>("btnMark");
    auto* spin = w<QSpinBox>("spinRepeatCount");
    QVERIFY(!mark->isEnabled());
    QVERIFY(!w<QPushButton>("btnPreview")->isEnabled());
    m_page->setEnableUIButMarkParam(false);
    // The pen's parameters stay editable, the text field inside them too.
    QVERIFY(spin->isEnabled());
    QVERIFY(spin->findChild<QLineEdit*>()->isEnabled());
    QVERIFY(w<QWidget>("sliderPower")->isEnabled());
    QVERIFY(!w<QWidget>("cmbMarkMode")->isEnabled());
    QVERIFY(!w<QWidget>("btnChanged")->isEnabled()); // hidden, still follows

    QVERIFY(connectSim());
    QTRY_VERIFY(mark->isEnabled());
    QVERIFY(w<QPushButton>("btnPreview")->isEnabled());
    QVERIFY(!w<QPushButton>("btnPauseMark")->isEnabled());
    // Nothing selected: the editors wait for a selection.
    QVERIFY(!spin->isEnabled());
}

void TestMarkPage::marksTextAndBarcodeToTheEnd()
{
    buildTextAndBarcode();
    QVERIFY(connectSim());
    QSignalSpy ends(m_page, &MarkPageWnd::markEnd);
    QSignalSpy finished(m_sim, &MachineSim::jobFinished);
    auto* mark = w<QPushButton>("btnMark");
    auto* bar = w<QProgressBar>("progressBar");
    BoxAnswers boxes;
    QTest::mouseClick(mark, Qt::LeftButton);
    QCOMPARE(mark->text(), QStringLiteral("停止标刻"));
    QVERIFY(!w<QPushButton>("btnPreview")->isEnabled());
    QVERIFY(w<QPushButton>("btnPauseMark")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 100, 30000);
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(QLatin1Char('|'))));
    QCOMPARE(ends.count(), 1);
    QCOMPARE(mark->text(), QStringLiteral("开始标刻"));
    QCOMPARE(w<QPushButton>("btnPauseMark")->text(), QStringLiteral("停止"));
    QVERIFY(!w<QPushButton>("btnPauseMark")->isEnabled());
    QVERIFY(w<QPushButton>("btnPreview")->isEnabled());
    // The machine's own time of the job, as it reported it.
    QCOMPARE(finished.count(), 1);
    const qint64 us = finished.first().first().value<quint32>();
    QCOMPARE(w<QLabel>("lblTime")->text(), MarkPageWnd::markTimeText(us / 1000, 0));
    // The bar stays at 100 after the end.
    QTest::qWait(300);
    QCOMPARE(bar->value(), 100);

    const QImage burned = m_sim->burnImage(kFieldPx);
    const QImage drawn = BurnCompare::renderDocument(*m_f->doc(), kFieldPx);
    QVERIFY(BurnCompare::markedCount(burned) > 5000);
    const double burnedOnDrawn = BurnCompare::overlap(burned, drawn, 2);
    const double drawnOnBurned = BurnCompare::overlap(drawn, burned, 2);
    QVERIFY2(burnedOnDrawn >= 0.98 && drawnOnBurned >= 0.98,
             qPrintable(QStringLiteral("burned on drawn %1, drawn on burned %2").arg(burnedOnDrawn).arg(drawnOnBurned)));
}

void TestMarkPage::pauseResumeStopMidJob()
{
    buildTextAndBarcode();
    QVERIFY(connectSim());
    m_sim->setTimeScale(1.0);
    QSignalSpy ends(m_page, &MarkPageWnd::markEnd);
    auto* mark = w<QPushButton>("btnMark");
    auto* pause = w<QPushButton>("btnPauseMark");
    auto* time = w<QLabel>("lblTime");
    QTest::mouseClick(mark, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->runState(), 1u, 5000);
    // The estimate of the job gives a remaining time while it runs.
    QTRY_VERIFY(w<QLabel>("lblRemainTime")->isVisible());

    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), QStringLiteral("继续标刻"));
    QTRY_VERIFY(m_sim->executor().isPaused());
    const quint32 held = m_sim->executor().progress();
    const QString before = time->text();
    QTest::qWait(400);
    QCOMPARE(m_sim->executor().progress(), held);
    // The elapsed time counts on while paused.
    QVERIFY(time->text() != before);
    QVERIFY(w<QProgressBar>("progressBar")->value() < 100);

    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), QStringLiteral("暂停标刻"));
    QTRY_VERIFY(m_sim->executor().progress() > held);

    QTest::mouseClick(mark, Qt::LeftButton);
    QCOMPARE(mark->text(), QStringLiteral("开始标刻"));
    QCOMPARE(w<QProgressBar>("progressBar")->value(), 0);
    QVERIFY(!pause->isEnabled());
    QTRY_COMPARE(m_sim->runState(), 0u);
    QCOMPARE(m_sim->executor().jobsCompleted(), 0);
    QTest::qWait(300);
    QCOMPARE(ends.count(), 0);
}

void TestMarkPage::redLightPreview()
{
    buildTextAndBarcode();
    QVERIFY(connectSim());
    auto* preview = w<QPushButton>("btnPreview");
    QTest::mouseClick(preview, Qt::LeftButton);
    QCOMPARE(preview->text(), QStringLiteral("停止预览"));
    QVERIFY(!w<QWidget>("groupBox")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->runState(), 2u, 5000);
    QTest::mouseClick(preview, Qt::LeftButton);
    QCOMPARE(preview->text(), QStringLiteral("边框预览"));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->runState(), 0u, 5000);

    // The machine's preview key starts it as the button does; its mark key
    // then stops the preview and starts the job in the same press.
    m_sim->setTimeScale(1.0);
    m_sim->pressStartButton(true);
    QTRY_COMPARE(preview->text(), QStringLiteral("停止预览"));
    m_sim->pressStartButton(false);
    QTRY_COMPARE(w<QPushButton>("btnMark")->text(), QStringLiteral("停止标刻"));
    QCOMPARE(preview->text(), QStringLiteral("边框预览"));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->runState(), 1u, 5000);
    m_page->stopMarking();
    QTRY_COMPARE(m_sim->runState(), 0u);
}

void TestMarkPage::refusals_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty document, mark") << "none" << true << false << QStringLiteral("内容为空!");
    QTest::newRow("empty document, preview") << "none" << true << true << QStringLiteral("内容为空!");
    QTest::newRow("empty group") << "group" << true << false << QStringLiteral("内容为空!");
    QTest::newRow("out of field, mark") << "outside" << true << false << QStringLiteral("内容超出范围!");
    QTest::newRow("out of field, preview") << "outside" << true << true << QStringLiteral("内容超出范围!");
    QTest::newRow("no link, mark") << "inside" << false << false << QStringLiteral("启动标刻失败！");
    QTest::newRow("no link, preview") << "inside" << false << true << QStringLiteral("启动预览失败！");
}

void TestMarkPage::refusals()
{
    QFETCH(QString, content);
    QFETCH(bool, connected);
    QFETCH(bool, preview);
    QFETCH(QString, message);
    EditObjectView* view = m_f->facade();
    if (content == QLatin1String("inside") || content == QLatin1String("outside")) {
        view->createRect();
        view->setObjectsWH(20, 20, 0);
        if (content == QLatin1String("outside"))
            view->setObjectsPos(45, 0);
    } else if (content == QLatin1String("group")) {
        view->createRect();
        view->createRect();
        view->selectAll();
        view->objGroup();
        view->delObjects();
    }
    if (connected)
        QVERIFY(connectSim());
    else
        m_page->setEnableUIButMarkParam(true);
    BoxAnswers boxes;
    auto* button = w<QPushButton>(preview ? "btnPreview" : "btnMark");
    const QString caption = button->text();
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(boxes.texts.size(), 1);
    QCOMPARE(boxes.texts.first(), message);
    QCOMPARE(button->text(), caption);
    QCOMPARE(w<QPushButton>("btnMark")->text(), QStringLiteral("开始标刻"));
    QVERIFY(!w<QPushButton>("btnPauseMark")->isEnabled());
    if (connected) {
        QTest::qWait(200);
        QCOMPARE(m_sim->runState(), 0u);
        QCOMPARE(m_sim->commandsNamed(QStringLiteral("CONTROL_START_MARK")).size(), 0);
    }
}

// The G-code preview takes its values from the pen file: one that became a
// named pipe is not read, no preview starts on the defaults, and the page
// tells which file and why.
void TestMarkPage::gcodePreviewOfAnUnreadablePenFileTold()
{
    m_f->store()->setParam(QLatin1String(SettingKeys::DefaultDevType), 1);
    EditObjectView* view = m_f->facade();
    view->createRect();
    view->setObjectsWH(10, 10, 0);
    QVERIFY(connectSim(true));
    const QString path = PenFiles::absolutePath(QStringLiteral("markParam/param/grbl/default"));
    QFile::remove(path);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    BoxAnswers boxes;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(QDir::toNativeSeparators(path))));
    QTest::mouseClick(w<QPushButton>("btnPreview"), Qt::LeftButton);
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().contains(QDir::toNativeSeparators(path)), qPrintable(boxes.texts.first()));
    QVERIFY2(boxes.texts.first().contains(QStringLiteral("命名管道")), qPrintable(boxes.texts.first()));
    QTest::qWait(200);
    QCOMPARE(m_sim->commandsNamed(QStringLiteral("CONTROL_START_PREVIEW")).size(), 0);
    QCOMPARE(m_sim->executor().previewRecords(), 0);
    QFile::remove(path);
}

void TestMarkPage::gcodeFaultBits_data()
{
    QTest::addColumn<quint32>("bits");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("starts");
    QTest::newRow("tilted") << 1u << QStringList{"设备倾斜!"} << false;
    QTest::newRow("door open") << 2u << QStringList{"安全门被打开!"} << false;
    QTest::newRow("flame refuses") << 4u << QStringList{"火焰故障!"} << false;
    QTest::newRow("tilt before flame") << 5u << QStringList{"设备倾斜!"} << false;
    QTest::newRow("fan warns") << 8u << QStringList{"风扇故障!"} << true;
    QTest::newRow("no fault") << 0u << QStringList{} << true;
}

// On a G-code machine the start reads the fault block afresh: the bits set
// on the machine just before the press decide, not those reported earlier.
void TestMarkPage::gcodeFaultBits()
{
    QFETCH(quint32, bits);
    QFETCH(QStringList, messages);
    QFETCH(bool, starts);
    m_f->store()->setParam(QLatin1String(SettingKeys::DefaultDevType), 1);
    EditObjectView* view = m_f->facade();
    view->createRect();
    view->setObjectsWH(10, 10, 0);
    QVERIFY(connectSim(true));
    // The cached block says all is well; the machine now says otherwise.
    view->getErrorParam(true);
    QTest::qWait(200);
    QCOMPARE(view->getErrorParam(false), 0);
    m_sim->state().errorBits = bits;

    BoxAnswers boxes;
    QTest::mouseClick(w<QPushButton>("btnMark"), Qt::LeftButton);
    QTRY_COMPARE(boxes.texts.size(), messages.size());
    QCOMPARE(boxes.texts, messages);
    QCOMPARE(w<QPushButton>("btnMark")->text(), starts ? QStringLiteral("停止标刻") : QStringLiteral("开始标刻"));
    // G-code machines have no pause.
    QVERIFY(!w<QPushButton>("btnPauseMark")->isEnabled());
    if (starts)
        m_page->stopMarking();
}

// A machine that does not answer the fault read in time gets no job.
void TestMarkPage::faultReadWithoutAnswer()
{
    m_f->store()->setParam(QLatin1String(SettingKeys::DefaultDevType), 1);
    m_f->facade()->createRect();
    m_f->facade()->setObjectsWH(10, 10, 0);
    QVERIFY(connectSim(true));
    m_sim->faults().silentAfter = 0;
    BoxAnswers boxes;
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(w<QPushButton>("btnMark"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 5000);
    QCOMPARE(boxes.texts.first(), QStringLiteral("设备未回复故障状态，未启动!"));
    // (coarse timers may fire up to 5 % early)
    QVERIFY2(clock.elapsed() >= MarkPageWnd::kFaultReadMs * 9 / 10, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(w<QPushButton>("btnMark")->text(), QStringLiteral("开始标刻"));
    QCOMPARE(m_sim->commandsNamed(QStringLiteral("CONTROL_START_MARK")).size(), 0);
}

void TestMarkPage::stopDoesNothingWhenIdle()
{
    buildTextAndBarcode();
    QVERIFY(connectSim());
    m_sim->clearCommandLog();
    m_page->stopMarking();
    QTest::qWait(200);
    QCOMPARE(m_sim->commandsNamed(QStringLiteral("CONTROL_STOP_MARK")).size(), 0);
    QCOMPARE(m_sim->commandsNamed(QStringLiteral("CONTROL_START_MARK")).size(), 0);
    QCOMPARE(w<QPushButton>("btnMark")->text(), QStringLiteral("开始标刻"));
}

void TestMarkPage::linkCutMidJobIsAFailure()
{
    buildTextAndBarcode();
    QVERIFY(connectSim());
    m_sim->setTimeScale(1.0);
    QSignalSpy ends(m_page, &MarkPageWnd::markEnd);
    QTest::mouseClick(w<QPushButton>("btnMark"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->runState(), 1u, 5000);
    m_sim->disconnectClients();
    QTRY_COMPARE_WITH_TIMEOUT(w<QPushButton>("btnMark")->text(), QStringLiteral("开始标刻"), 5000);
    QVERIFY(w<QLabel>("lblTime")->text().startsWith(QStringLiteral("标刻未完成")));
    QVERIFY(w<QProgressBar>("progressBar")->value() < 100);
    QCOMPARE(ends.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_f->facade()->getSerialControl()->getStatus(), 1, 8000);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->runState(), 0u, 5000);
    QCOMPARE(m_sim->executor().jobsCompleted(), 0);

    // Connected again, the next job is a job of its own: it runs to its end.
    m_sim->setTimeScale(MachineSim::testOptions().timeScale);
    QTRY_VERIFY(w<QPushButton>("btnMark")->isEnabled());
    BoxAnswers boxes;
    QTest::mouseClick(w<QPushButton>("btnMark"), Qt::LeftButton);
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(QLatin1Char('|'))));
    QTRY_COMPARE_WITH_TIMEOUT(w<QProgressBar>("progressBar")->value(), 100, 30000);
    QVERIFY(w<QLabel>("lblTime")->text().startsWith(QStringLiteral("标刻时间:")));
    QCOMPARE(ends.count(), 1);
}

// In English, whose texts run longest, at 1280 x 800 with the program's
// style sheet: the failure a cut link leaves on the page wraps, so start,
// mark count and stop stay in view, after the cut and after reconnecting.
void TestMarkPage::linkCutKeepsTheControlsInView()
{
    cleanup();
    coreInstallStyleSheet();
    QTranslator english;
    QVERIFY(Startup::loadTranslation(english, QString::fromUtf8(BEAMDESK_APP_DIR), QStringLiteral("EN_US")));
    qApp->installTranslator(&english);
    const auto restore = qScopeGuard([&english] {
        qApp->removeTranslator(&english);
        qApp->setStyleSheet(QString());
    });
    init();
    // The first show of the process maximises the top window.
    m_f->top->showNormal();
    m_f->top->resize(1280, 800);
    QTRY_COMPARE(m_f->top->size(), QSize(1280, 800));
    // What the start does 500 ms after the first show, the page's widening
    // of the panel among it.
    m_f->top->initShow();
    buildTextAndBarcode();
    // The object list and a bar code's properties open beside the panel:
    // the most the window's right side has to share.
    m_f->window->findChild<QDockWidget*>("objListDock")->show();
    CObjBase* code = nullptr;
    for (CObjBase* obj : m_f->doc()->getObjList(1))
        if (obj->getType() == CObjBase::TYPE_BARCODE)
            code = obj;
    QVERIFY(code);
    m_f->facade()->clearSelects();
    m_f->doc()->getSelectBuffer()->Append(code);
    QTRY_VERIFY(m_f->window->findChild<QDockWidget*>("objEditDock")->isVisible());
    QVERIFY(connectSim());
    auto* area = w<QScrollArea>("scrollArea");
    const auto checkInView = [this, area](const char* when) {
        QVERIFY2(!area->horizontalScrollBar()->isVisible(), when);
        for (const char* name : {"btnMark", "lblRepeatCount", "spinRepeatCount", "btnPauseMark", "lblTime"}) {
            QString why = outOfView(area, w<QWidget>(name));
            if (why.isEmpty())
                why = outOfWindow(m_f->top.get(), w<QWidget>(name));
            QVERIFY2(why.isEmpty(), qPrintable(QLatin1String(when) + QStringLiteral(": ") + why));
        }
    };
    QTest::qWait(700);
    checkInView("connected");
    QCOMPARE(w<QPushButton>("btnMark")->text(), QStringLiteral("Start marking"));

    m_sim->setTimeScale(1.0);
    QTest::mouseClick(w<QPushButton>("btnMark"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->runState(), 1u, 5000);
    m_sim->disconnectClients();
    QTRY_COMPARE_WITH_TIMEOUT(w<QPushButton>("btnMark")->text(), QStringLiteral("Start marking"), 5000);
    auto* time = w<QLabel>("lblTime");
    QVERIFY2(time->text().startsWith(QStringLiteral("Marking not finished")), qPrintable(time->text()));
    QCOMPARE(time->toolTip(), time->text());
    QTest::qWait(700);
    checkInView("after the cut");
    QCOMPARE(w<QPushButton>("btnPauseMark")->text(), QStringLiteral("Stop"));

    QTRY_COMPARE_WITH_TIMEOUT(m_f->facade()->getSerialControl()->getStatus(), 1, 8000);
    QVERIFY(m_f->waitMachineReady());
    QTest::qWait(700);
    checkInView("connected again");
}

// The hidden location command puts the selection's top-left corner on the
// position the page read from the machine last.
void TestMarkPage::locationTakesTheLastPosition()
{
    QVERIFY(connectSim());
    float x = 0, y = 0, z = 0;
    QVERIFY(QTest::qWaitFor([&] {
        m_page->updateXYZ();
        m_page->getLastXYZ(x, y, z);
        return x != 0 || y != 0;
    }, 5000));
    m_f->facade()->createText(QStringLiteral("BEAM"));
    float cx = 0, cy = 0, wd = 0, ht = 0;
    m_f->facade()->getObjectsPosSize(cx, cy, wd, ht);
    QVERIFY(wd > 0 && ht > 0);
    QAction* location = m_f->window->findChild<QAction*>("actLocation");
    location->setEnabled(true);
    location->trigger();
    float cx2 = 0, cy2 = 0, wd2 = 0, ht2 = 0;
    m_f->facade()->getObjectsPosSize(cx2, cy2, wd2, ht2);
    // The position the facade takes is the selection's centre.
    QCOMPARE(qRound(cx2 * 100), qRound((x + wd / 2) * 100));
    QCOMPARE(qRound(cy2 * 100), qRound((y - ht / 2) * 100));
}

// The machine goes idle with a record count short of the records sent: the
// job never reads 100, yet the page does not wait for ever. After a while it
// leaves marking, tells both counts, and the next job runs to its end. A
// count of 0 (progress 0 throughout) ends so too.
void TestMarkPage::machineCountingShortEndsTheJob_data()
{
    QTest::addColumn<int>("shortBy");
    QTest::newRow("seven short") << 7;
    QTest::newRow("none counted") << 1000000; // more than the job has: the machine reports 0
}

void TestMarkPage::machineCountingShortEndsTheJob()
{
    QFETCH(int, shortBy);
    buildTextAndBarcode();
    QVERIFY(connectSim());
    m_sim->faults().countShort = shortBy;
    QSignalSpy ends(m_page, &MarkPageWnd::markEnd);
    QSignalSpy finished(m_sim, &MachineSim::jobFinished);
    auto* mark = w<QPushButton>("btnMark");
    auto* bar = w<QProgressBar>("progressBar");
    BoxAnswers boxes;
    QTest::mouseClick(mark, Qt::LeftButton);
    QCOMPARE(mark->text(), QStringLiteral("停止标刻"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    const int ran = m_sim->executor().lastJobRecordsDone();
    QVERIFY(ran > 7);
    // Idle, one count short: not done, and not over at once either.
    QTest::qWait(500);
    QCOMPARE(mark->text(), QStringLiteral("停止标刻"));
    QTRY_COMPARE_WITH_TIMEOUT(mark->text(), QStringLiteral("开始标刻"), 10000);
    QVERIFY(bar->value() < 100);
    QCOMPARE(ends.count(), 0);
    QCOMPARE(w<QLabel>("lblTime")->text(), QStringLiteral("标刻未完成: 设备已停止：完成 %1 条记录，共发送 %2 条")
                                               .arg(qMax(0, ran - shortBy))
                                               .arg(ran));
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(QLatin1Char('|'))));
    QVERIFY(!m_f->facade()->isJobRunning());

    m_sim->faults().countShort = 0;
    QVERIFY(mark->isEnabled());
    QTest::mouseClick(mark, Qt::LeftButton);
    QCOMPARE(mark->text(), QStringLiteral("停止标刻"));
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 100, 30000);
    QVERIFY(w<QLabel>("lblTime")->text().startsWith(QStringLiteral("标刻时间:")));
    QCOMPARE(ends.count(), 1);
    QCOMPARE(finished.count(), 2);
}

void TestMarkPage::openedDocumentShowsValuesSent_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value"); // pen 1's, in the file
    QTest::addColumn<int>("speedPct"); // shown, of the pen's 6000 mm/s
    QTest::addColumn<int>("powerPct");
    QTest::addColumn<double>("sentSpeed"); // mm/s
    // The default pen: 1500 mm/s (25 %), 100 %; the test's pens: 2000 mm/s, 80 %.
    QTest::newRow("markSpeed 0") << "markSpeed" << 0.0 << 25 << 80 << 1500.0;
    QTest::newRow("markSpeed beyond its range") << "markSpeed" << 200000.0 << 25 << 80 << 1500.0;
    QTest::newRow("power below its range") << "power" << -5.0 << 33 << 100 << 2000.0;
}

// A document whose pen holds a value out of range opens with the default
// pen's value in its place; the page, all objects selected as opening
// leaves them, shows what the job then sends, never the file's value.
void TestMarkPage::openedDocumentShowsValuesSent()
{
    QFETCH(QString, key);
    QFETCH(double, value);
    QFETCH(int, speedPct);
    QFETCH(int, powerPct);
    // Connected first: the first read of a machine may set the pens afresh.
    QVERIFY(connectSim());
    Document* doc = m_f->doc();
    QVariantMap good = PenFiles::defaults();
    good.insert(QStringLiteral("power"), 80);
    good.insert(QStringLiteral("markSpeed"), 2000);
    QVariantMap bad = good;
    bad.insert(key, value);
    doc->setPenParam(0, bad);
    addRect(*doc, 10, 10);
    const QString path = m_f->app.filePath(QStringLiteral("odd.bwf"));
    QVERIFY(m_f->facade()->saveFile(path, QStringLiteral("00:00:01")));
    // The page shows a good pen before the file is opened.
    doc->setPenParam(0, good);
    m_page->updateShow();

    {
        BoxAnswers boxes(QMessageBox::Ok);
        m_f->window->openFileSlot(path);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().contains(key + QStringLiteral(" = ")), qPrintable(boxes.texts.first()));
    }
    QCOMPARE(m_f->facade()->getSelCount(), 1);
    QCOMPARE(w<QLabel>("labelSpeed")->text(), QStringLiteral("运动速度(%):%1").arg(speedPct));
    QCOMPARE(w<QSlider>("sliderSpeed")->value(), speedPct);
    QCOMPARE(w<QLabel>("labelPower")->text(), QStringLiteral("激光功率(%):%1").arg(powerPct));
    QCOMPARE(w<QSlider>("sliderPower")->value(), powerPct);

    // What the machine gets: the speed in virtual units per second on the
    // 100 mm field, the power in tenths of a per cent.
    m_sim->clearCommandLog();
    BoxAnswers boxes;
    QTest::mouseClick(w<QPushButton>("btnMark"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(w<QProgressBar>("progressBar")->value(), 100, 30000);
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(QLatin1Char('|'))));
    QMap<int, qint32> sent;
    for (const QJsonObject& e : m_sim->commandsNamed(QStringLiteral("PARAM_MARK_DATA"))) {
        for (const QJsonValue& p : e.value(QLatin1String("fields")).toObject().value(QLatin1String("params")).toArray()) {
            const QJsonArray r = p.toArray();
            if (!sent.contains(r.at(1).toInt()))
                sent.insert(r.at(1).toInt(), qint32((quint32(r.at(2).toInt()) << 16) | quint32(r.at(3).toInt())));
        }
    }
    QFETCH(double, sentSpeed);
    QCOMPARE(sent.value(5), qint32(sentSpeed * 655.35));
    QCOMPARE(sent.value(4), qint32(powerPct * 10));
}

// The offscreen screen is 800 x 600 device pixels; at a scale of 0.625 it is
// 1280 x 960 logical pixels, room for the 1280 x 800 window a user has.
int main(int argc, char** argv)
{
    qputenv("QT_SCALE_FACTOR", "0.625");
    qputenv("QT_SCALE_FACTOR_ROUNDING_POLICY", "PassThrough");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMarkPage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_markpage.moc"
