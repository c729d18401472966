// Test marks of the settings pages inside the whole program: the focus depth
// test marked on the simulated machine (its burned picture), the user's
// document kept out of the test's way and given back, tests that cannot
// start (here and in the focus buttons of the marking page and the Z-axis
// dialog) refused before they replace it, and the custom deep-marking
// dialog of the main window.
#include <QtTest>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

#include "app/appcontext.h"
#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "common/ui_pressnamed.h"
#include "common/core_gui.h"
#include "common/testpaths.h"
#include "common/uimain_boxanswers.h"
#include "common/uimain_fixture.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "link/serialcontrol.h"
#include "objects/cobjbase.h"
#include "tools/machine-sim/machinesim.h"
#include "ui/main/commonzaxisset.h"
#include "ui/main/qwmainwindow.h"
#include "ui/main/waitdialog2.h"
#include "ui/mark/markpagewnd.h"
#include "ui/pages/objlistviewform.h"
#include "ui/settings/customdeepmarkset.h"
#include "ui/settings/motortest2dialog.h"
#include "ui/settings/settingcaliwnd.h"
#include "ui/settings/settingfocusdepthwnd.h"
#include "ui/settings/settingmain.h"

namespace {

constexpr char kDrawing[] = "other/FocusDepthTest.dxf";

class MarkPageStandIn : public MarkPageWnd
{
    Q_OBJECT
public:
    explicit MarkPageStandIn(EditObjectView* v) : MarkPageWnd(v, nullptr), view(v) {}
    EditObjectView* view;
    int marks = 0;
    int previews = 0;
public slots:
    void updateShow() override {}
    void on_btnMark_clicked() override
    {
        ++marks;
        view->startMark(0);
    }
    void on_btnPreview_clicked() override
    {
        ++previews;
        view->startPreview();
    }
    void startXYZTimer() override {}
};

struct ProgramFixture : MainWindowFixture
{
    ProgramFixture()
    {
        top->show();
        top->initShow();
        facade()->setLensSize(100);
        // The drawing as the program installs it.
        QDir().mkpath(app.filePath("other"));
        QFile::copy(QString(BEAMDESK_APP_DIR) + "/" + kDrawing, app.filePath(kDrawing));
        markPage = std::make_unique<MarkPageStandIn>(facade());
        context->publish(AppProperty::MarkPageWndPtr, markPage.get());
    }
    ~ProgramFixture() { QWMainWindow::setFileDialogHook({}); }

    bool connectTo(const MachineSim& sim)
    {
        // The main window's first read would copy the machine's own blocks
        // over the settings under test while it runs: it stays off.
        QObject::disconnect(window, &QWMainWindow::initReadDevWhenConnSignal, window, nullptr);
        store()->setParam(QLatin1String(LinkKeys::kTcpPort), double(sim.tcpPort()));
        SerialControl* link = facade()->getSerialControl();
        link->setCommniType(SerialControl::COMMNI_TCP);
        facade()->setCurDev(sim.name(), QStringLiteral("127.0.0.1"));
        if (!QTest::qWaitFor([link] { return link->getStatus() == 1; }, 3000))
            return false;
        // Nor does the wait dialog of that read stay up over the boxes.
        auto* wait = window->findChild<WaitDialog2*>();
        if (!wait || !QTest::qWaitFor([wait] { return wait->isVisible(); }, 3000))
            return false;
        window->hideWaitDialog2();
        return true;
    }

    // A named document of the user's with one text, saved.
    QString userDocument()
    {
        const QString path = app.filePath("user.bwf");
        facade()->createText(QStringLiteral("USER"));
        QWMainWindow::setFileDialogHook([path](QWMainWindow::FileDialogKind, const QString&) { return path; });
        window->saveFileAs();
        QWMainWindow::setFileDialogHook({});
        return path;
    }

    std::unique_ptr<MarkPageStandIn> markPage;
};

// Clicks the box's button of that answer once it shows.
void answer(QMessageBox::StandardButton which)
{
    coreOnModal([which](QWidget* w) {
        if (auto* buttons = w->findChild<QDialogButtonBox*>()) {
            if (QAbstractButton* b = buttons->button(QDialogButtonBox::StandardButton(int(which)))) {
                b->click();
                return;
            }
        }
        w->close();
    });
}

// Dark runs along one row of the burn: their centre columns.
QList<double> runsAlongRow(const QImage& img, int y)
{
    QList<double> centres;
    int start = -1;
    for (int x = 0; x <= img.width(); ++x) {
        const bool dark = x < img.width() && qGray(img.pixel(x, y)) < 230;
        if (dark && start < 0)
            start = x;
        if (!dark && start >= 0) {
            centres.append((start + x - 1) / 2.0);
            start = -1;
        }
    }
    return centres;
}

bool darkNear(const QImage& img, const QRect& r)
{
    for (int y = qMax(0, r.top()); y <= qMin(img.height() - 1, r.bottom()); ++y)
        for (int x = qMax(0, r.left()); x <= qMin(img.width() - 1, r.right()); ++x)
            if (qGray(img.pixel(x, y)) < 230)
                return true;
    return false;
}

QRect darkBox(const QImage& img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 230)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class TestSettings2TestJobs : public QObject
{
    Q_OBJECT
private slots:
    void drawingInstalled();
    void focusDepthMarked();
    void untitledWorkComesBack();
    void cancelledSaveQuestionBuildsNothing();
    void testThatCannotStartKeepsTheDocument_data();
    void testThatCannotStartKeepsTheDocument();
    void deepMarkDialog();
    void pagesInTheSettingsDialog_data();
    void pagesInTheSettingsDialog();
};

void TestSettings2TestJobs::drawingInstalled()
{
    QVERIFY(QFile::exists(QString(BEAMDESK_APP_DIR) + "/" + kDrawing));
}

void TestSettings2TestJobs::focusDepthMarked()
{
    ProgramFixture f;
    const QString user = f.userDocument();
    QCOMPARE(f.window->curFile(), user);
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    QVERIFY(f.connectTo(sim));

    SettingFocusDepthWnd page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(!page.findChild<QLabel*>("labelConnectTip")->isVisible());
    QVERIFY(page.findChild<QPushButton*>("btnStart")->isEnabled());
    page.findChild<QDoubleSpinBox*>("dspinPower")->setValue(70);
    QTest::mouseClick(page.findChild<QPushButton*>("btnStart"), Qt::LeftButton);
    QCOMPARE(f.markPage->marks, 1);
    // The test runs in an untitled document with its own pen values.
    QVERIFY(f.window->isUntitled());
    const QList<CObjBase*> objs = f.doc()->getObjList(0);
    QCOMPARE(objs.size(), 1);
    QCOMPARE(f.doc()->getPenParam(objs.first()->m_nPenNumber).value("power").toFloat(), 70.0f);
    QTRY_COMPARE_WITH_TIMEOUT(sim.executor().jobsCompleted(), 1, 30000);

    // The burn: eleven lines 1/10.5 of the field apart, a number under each.
    const QImage burn = sim.burnImage(420);
    if (!qEnvironmentVariableIsEmpty("BEAMDESK_GRAB_DIR"))
        burn.save(qEnvironmentVariable("BEAMDESK_GRAB_DIR") + "/focusdepth-burn.png");
    const QRect box = darkBox(burn);
    QVERIFY(!box.isEmpty());
    const QList<double> lines = runsAlongRow(burn, box.top() + box.height() / 3);
    QCOMPARE(lines.size(), 11);
    const double step = (lines.last() - lines.first()) / 10.0;
    QVERIFY2(qAbs(step - 420 * 10.0 / 105.0) < 2, qPrintable(QString::number(step)));
    for (int k = 1; k < lines.size(); ++k)
        QVERIFY2(qAbs(lines[k] - lines[k - 1] - step) < 2, qPrintable(QString::number(k)));
    const int numbersTop = box.bottom() - int(box.height() * 6.0 / 60.0);
    for (double x : lines) {
        QVERIFY(darkNear(burn, QRect(int(x) - 6, numbersTop, 13, box.bottom() - numbersTop + 1)));
        // Nothing between the lines and their numbers.
        QVERIFY(!darkNear(burn, QRect(int(x) - 6, numbersTop - int(box.height() * 3.0 / 60.0), 13, 1)));
    }

    // A second start uses the same test document.
    QCOMPARE(f.doc()->getObjList(0), objs);

    // Leaving the page gives the user's document back.
    page.hide();
    QTRY_COMPARE_WITH_TIMEOUT(f.window->curFile(), user, 15000);
    QCOMPARE(f.doc()->getObjList(0).size(), 1);
    QCOMPARE(f.doc()->getObjList(0).first()->getType(), 4); // the text
    QVERIFY(!f.window->isDocChanged());
}

void TestSettings2TestJobs::untitledWorkComesBack()
{
    ProgramFixture f;
    f.facade()->createText(QStringLiteral("DRAFT"));
    QVERIFY(f.window->isUntitled());
    QVERIFY(f.window->isDocChanged());
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    QVERIFY(f.connectTo(sim));
    SettingCaliWnd page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Not saved when asked: the draft stays aside, untitled, and comes back.
    answer(QMessageBox::No);
    QTest::mouseClick(page.findChild<QPushButton*>("btnPreview"), Qt::LeftButton);
    QCOMPARE(f.doc()->getObjList(0).size(), 1);
    QVERIFY(f.doc()->getObjList(0).first()->getType() != 4); // the test square, not the text
    QTest::mouseClick(page.findChild<QPushButton*>("btnPreview"), Qt::LeftButton); // stop
    page.hide();
    QTRY_COMPARE_WITH_TIMEOUT(f.doc()->getObjList(0).size() == 1 && f.doc()->getObjList(0).first()->getType() == 4,
                              true, 5000);
    QVERIFY(f.window->isUntitled());
}

void TestSettings2TestJobs::cancelledSaveQuestionBuildsNothing()
{
    ProgramFixture f;
    f.facade()->createText(QStringLiteral("DRAFT"));
    // Connected, so that the test could start and the save question comes.
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    QVERIFY(f.connectTo(sim));
    SettingFocusDepthWnd page;
    page.show();
    {
        // The page's own read of the machine shows a wait dialog meanwhile:
        // only the program's boxes are answered.
        BoxAnswers boxes(QMessageBox::Cancel);
        QVERIFY(pressNamed(&page, "btnStart"));
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("是否保存当前文件？")});
    }
    QCOMPARE(f.markPage->marks, 0);
    QCOMPARE(f.doc()->getObjList(0).first()->getType(), 4);
}

namespace {
enum TestStart { MarkPageFocus, ZAxisFocus, FocusDepthMark, FocusDepthPreview, ExtensionAxisLine };
}

// Without a machine no test job can start: the window says why in the
// program's box (and asks nothing), the user's draft stays the document and
// the object list shows it, and no job is built.
void TestSettings2TestJobs::testThatCannotStartKeepsTheDocument_data()
{
    QTest::addColumn<int>("start");
    QTest::newRow("marking page, focus") << int(MarkPageFocus);
    QTest::newRow("Z-axis dialog, focus") << int(ZAxisFocus);
    QTest::newRow("focus depth, mark") << int(FocusDepthMark);
    QTest::newRow("focus depth, preview") << int(FocusDepthPreview);
    QTest::newRow("extension axis line") << int(ExtensionAxisLine);
}

void TestSettings2TestJobs::testThatCannotStartKeepsTheDocument()
{
    QFETCH(int, start);
    ProgramFixture f;
    f.store()->setParam(QLatin1String(SettingKeys::MarkMode), 0);
    f.facade()->createText(QStringLiteral("DRAFT"));
    const QList<CObjBase*> draft = f.doc()->getObjList(0);
    QCOMPARE(draft.size(), 1);
    QVERIFY(f.window->isDocChanged());
    QSignalSpy marks(f.facade(), &EditObjectView::sendMarkDataSig);
    QSignalSpy previews(f.facade(), &EditObjectView::sendPreviewSig);
    SettingFocusDepthWnd depth;
    MotorTest2Dialog line;
    {
        BoxAnswers boxes(QMessageBox::Ok);
        switch (start) {
        case MarkPageFocus:
            QVERIFY(pressNamed(f.child<MarkPageWnd>("MarkPageWnd"), "btnAdjustFocus"));
            break;
        case ZAxisFocus:
            f.window->popupCommonZAxisSet(true);
            QVERIFY(pressNamed(f.child<CommonZAxisSet>("CommonZAxisSet"), "toolBtnAdjustFocus"));
            break;
        case FocusDepthMark:
        case FocusDepthPreview:
            depth.show();
            QVERIFY(pressNamed(&depth, start == FocusDepthMark ? "btnStart" : "btnPreview"));
            break;
        default:
            line.show();
            QVERIFY(pressNamed(&line, "btnStartTest"));
            break;
        }
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("设备未连接，测试未开始")});
    }
    QCOMPARE(f.doc()->getObjList(0), draft);
    QVERIFY(f.window->isDocChanged());
    auto* list = f.top->findChild<ObjListViewForm*>();
    QVERIFY(list);
    QCOMPARE(list->findChild<QTreeView*>(QStringLiteral("treeView"))->model()->rowCount(), 1);
    QCOMPARE(marks.count() + previews.count(), 0);
    QCOMPARE(f.markPage->marks + f.markPage->previews, 0);
    QCOMPARE(f.store()->readParam(QLatin1String(SettingKeys::MarkMode)).toInt(), 0);
}

void TestSettings2TestJobs::deepMarkDialog()
{
    ProgramFixture f;
    auto* dialog = f.top->findChild<CustomDeepMarkSet*>("CustomDeepMarkSet");
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    f.window->on_toolBtnCustom_clicked();
    QVERIFY(dialog->isVisible());
    auto* speed = dialog->findChild<QDoubleSpinBox*>("dspinMoveSpeed");
    QCOMPARE(speed->value(), 1.0); // never stored: 0, raised to the minimum
    QVERIFY(!dialog->findChild<QDoubleSpinBox*>("dspinDeep")->isEnabled());
    QVERIFY(!dialog->findChild<QToolButton*>("toolBtnFoucsUp")->isEnabled());

    dialog->findChild<QCheckBox*>("chkDeepMode")->click();
    QVERIFY(dialog->findChild<QDoubleSpinBox*>("dspinDeep")->isEnabled());
    dialog->findChild<QDoubleSpinBox*>("dspinDeep")->setValue(1.5);
    dialog->findChild<QDoubleSpinBox*>("dspinStepDeep")->setValue(0.1);
    // Each save stores its group and then saves the document: an untitled
    // one asks for a name (cancelled here).
    int asked = 0;
    QWMainWindow::setFileDialogHook([&asked](QWMainWindow::FileDialogKind, const QString&) {
        ++asked;
        return QString();
    });
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnDeepModeSave"), Qt::LeftButton);
    QCOMPARE(asked, 1);
    ParamManage* s = f.store();
    QCOMPARE(s->readParam(QLatin1String(SettingKeys::MotorCustomDeepEnable)).toDouble(), 1.0);
    QCOMPARE(s->readParam(QLatin1String(SettingKeys::MotorDeep)).toDouble(), 1.5);
    QCOMPARE(s->readParam(QLatin1String(SettingKeys::MotorStepDeep)).toDouble(), 0.1);

    // Start Z on without a machine: the tip shows, the Z buttons stay off.
    dialog->findChild<QCheckBox*>("chkStartZ")->click();
    QVERIFY(dialog->findChild<QLabel*>("labelConnect")->isVisible());
    QVERIFY(!dialog->findChild<QToolButton*>("toolBtnFoucsUp")->isEnabled());
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnStartZSave"), Qt::LeftButton);
    QCOMPARE(s->readParam(QLatin1String(SettingKeys::MotorCustomStartZEnable)).toDouble(), 1.0);
    QCOMPARE(s->readParam(QLatin1String(SettingKeys::MotorCustomStartZ)).toDouble(), 0.0);

    dialog->findChild<QCheckBox*>("chkDelayOut")->click();
    dialog->findChild<QDoubleSpinBox*>("dspinDelayOutOpen")->setValue(-40000);
    dialog->findChild<QDoubleSpinBox*>("dspinDelayOutClose")->setValue(-5);
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnDelayOutSave"), Qt::LeftButton);
    QCOMPARE(s->readParam(QLatin1String(SettingKeys::MotorCustomDelayOutOpen)).toDouble(), -32767.0);
    QCOMPARE(s->readParam(QLatin1String(SettingKeys::MotorCustomDelayOutClose)).toDouble(), 0.0);
    QCOMPARE(asked, 3);

    speed->setValue(600);
    emit speed->editingFinished();
    QCOMPARE(s->readParam(QLatin1String(SettingKeys::MotorCustomSpeed)).toDouble(), 600.0);
    // Closed and reopened: everything comes back from the settings.
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnWndClose"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    f.window->on_toolBtnCustom_clicked();
    QCOMPARE(dialog->findChild<QDoubleSpinBox*>("dspinDeep")->value(), 1.5);
    QVERIFY(dialog->findChild<QCheckBox*>("chkDelayOut")->isChecked());
    QCOMPARE(speed->value(), 600.0);
}

void TestSettings2TestJobs::pagesInTheSettingsDialog_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("className");
    QTest::newRow("laser test") << int(SettingMain::WND_LASER_TEST) << "SettingLaserWnd";
    QTest::newRow("marking parameters") << int(SettingMain::WND_LENS_HPARAM) << "SettingLensHParamWnd";
    QTest::newRow("extension axis") << int(SettingMain::WND_MOTOR) << "SettingMotorWnd";
    QTest::newRow("Z axis") << int(SettingMain::WND_MOTOR2) << "SettingMotor2Wnd";
    QTest::newRow("focus depth") << int(SettingMain::WND_FOCUS_DEPTH) << "SettingFocusDepthWnd";
    QTest::newRow("field calibration") << int(SettingMain::WND_LENS_CAL) << "SettingCaliWnd";
}

void TestSettings2TestJobs::pagesInTheSettingsDialog()
{
    QFETCH(int, type);
    QFETCH(QString, className);
    ProgramFixture f;
    auto* dialog = f.top->findChild<SettingMain*>(QStringLiteral("SettingMain"));
    QVERIFY(dialog);
    f.window->on_toolBtnSetting_clicked();
    QVERIFY(dialog->openSettingWnd(SettingMain::WND_TYPE(type)));
    QWidget* page = dialog->page(SettingMain::WND_TYPE(type));
    QVERIFY(page);
    QCOMPARE(QString::fromLatin1(page->metaObject()->className()), className);
    QCOMPARE(page->objectName(), className);
    QVERIFY(page->isVisible());
}

QTEST_MAIN(TestSettings2TestJobs)
#include "tst_settings2_testjobs.moc"
