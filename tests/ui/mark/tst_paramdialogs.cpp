/*
 * Runs the marking dialogs and the marking page inside a complete main window and checks what ends
 * up in the pens, the settings store and the files on disk. Each test gets a window of its own,
 * sets up pens, settings or template files, operates widgets found by object name, and then reads
 * the result back through the facade, the store or the file itself. Setup order matters: settings
 * such as the laser type and files written by hand have to be in place before the dialog or page
 * that reads them is shown or refreshed. Message boxes are answered by a BoxAnswers object, whose
 * recorded texts are compared as well.
 */
#include <QtTest>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTextEdit>

#include "app/services/linkkeys.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/messagebox.h"
#include "app/widgets/myinputtextdialog.h"
#include "common/uimain_boxanswers.h"
#include "common/uimain_fixture.h"
#include "common/ui_pressnamed.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "jobs/pens/penfiles.h"
#include "link/serialcontrol.h"
#include "objects/cobjbase.h"
#include "objects/selectbuffer.h"
#include "tools/machine-sim/machinesim.h"
#include "ui/main/qwmainwindow.h"
#include "ui/mark/editmarkparamdialog.h"
#include "ui/mark/editparamtabledialog.h"
#include "ui/mark/markpagewnd.h"
#include "ui/mark/motordeepsetdialog.h"
#include "ui/mark/paramtemplatedialog.h"
#include "ui/mark/paramtemplatefile.h"

// The pen table, the template manager and its files, the deep-engraving and
// advanced mark-parameter dialogs, and the marking page's own parameter
// editing, in the whole program on a temporary application folder.

namespace {


// Types into a spin box as a user does and finishes with Return.
void typeInto(QAbstractSpinBox* spin, const QString& text)
{
    // Selecting the old text first makes the typed characters replace it instead of adding to it.
    // Return makes the spin box commit the text and emit editingFinished, the signal other tests
    // here emit by hand.
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, text);
    QTest::keyClick(spin, Qt::Key_Return);
}

// Takes the subfolder with its trailing slash, such as "blue/" or "blue/grbl/". Callers append a
// file name with a plain +, so the returned path has to end in a slash too.
QString templateFolder(const char* laser)
{
    return ParamTemplateFile::folderPath(QLatin1String(laser));
}

// Every file under dir (by its path from there) with its bytes.
QMap<QString, QByteArray> filesUnder(const QString& dir)
{
    // A map compares by path and content, so two snapshots can be checked for equality in one
    // step, whatever order the iterator visits the files in.
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            files.insert(QDir(dir).relativeFilePath(f.fileName()), f.readAll());
    }
    return files;
}

void writeIni(const QString& path, const QVariantMap& values)
{
    // The tests write templates before the program has had a reason to create the folder, so it is
    // made here.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The values reach the disk when this object is destroyed at the end of the function, so the
    // file is complete once the call returns.
    QSettings ini(path, QSettings::IniFormat);
    // The group gives the file a [PARAM] section; tests reading it without a group use keys such
    // as "PARAM/power".
    ini.beginGroup(QStringLiteral("PARAM"));
    for (auto it = values.begin(); it != values.end(); ++it)
        ini.setValue(it.key(), it.value());
}

} // namespace

// Holds the tests as private slots, which Qt Test finds through the meta-object and runs in the
// order of declaration. A slot named like a test with _data added supplies the rows for that test.
class TestParamDialogs : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each test and again around each data row, so no
    // row sees the window or pens of the one before.
    void init();
    void cleanup();
    void penTableWritesOnlyChanges();
    void penTableFollowsDocumentAndSelection();
    void templateNames_data();
    void templateNames();
    void templateFileReadByConfigparser();
    void templateEditKeepsOtherKeysAndDelete();
    void deepEngraving_data();
    void deepEngraving();
    void advancedParamsPerLaserKind_data();
    void advancedParamsPerLaserKind();
    void pageAppliesTemplate();
    void pageRefusesTemplateOutsideRanges_data();
    void pageRefusesTemplateOutsideRanges();
    void rewriteKeepsEveryOtherLine_data();
    void rewriteKeepsEveryOtherLine();
    void unreadableTemplateIsLeftAlone();
    void pageSpeedEditors();
    void pageShowsWhatIsSent();
    void pageLaserSwitch_data();
    void pageLaserSwitch();
    void pagePulseWidthIntoDefaultPenFile_data();
    void pagePulseWidthIntoDefaultPenFile();
    void focusTestAsksAndRefuses();

private:
    void addTemplate(ParamTemplateDialog* dlg, const QString& name);
    CObjBase* addRectWithPen(int pen);

    // Owned: created in init() and deleted in cleanup().
    MainWindowFixture* m_f = nullptr;
    // Not owned; looked up in the current fixture by init(), so it may be used only between init()
    // and cleanup().
    MarkPageWnd* m_page = nullptr;
};

// Builds the window and waits until it is exposed, because the tests depend on visibility and
// keyboard input.
void TestParamDialogs::init()
{
    m_f = new MainWindowFixture;
    m_page = m_f->child<MarkPageWnd>("MarkPageWnd");
    QVERIFY(m_page);
    m_f->top->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_f->top.get()));
    // The deferred start-up (500 ms after the process's first show) puts
    // the untitled document in place; the test's objects come after it.
    static bool started = false;
    // The flag is static and so outlives the fixture: the wait is done once per process, and later
    // tests skip it.
    if (!started)
        QTRY_VERIFY_WITH_TIMEOUT(m_f->doc()->isVisible(), 3000);
    // Reached only when the wait succeeded, since a failing QTRY_VERIFY returns from init(). After
    // a failure the next test waits again.
    started = true;
}

void TestParamDialogs::cleanup()
{
    delete m_f;
    m_f = nullptr;
}

// Relies on createRect() leaving the new rectangle selected: setObjectsPen() is given no object,
// and the returned one is simply the first in the select buffer. An empty buffer would give null.
// Pens are counted from 0.
CObjBase* TestParamDialogs::addRectWithPen(int pen)
{
    m_f->facade()->createRect();
    m_f->facade()->setObjectsPen(pen);
    return m_f->doc()->m_pSelectBuffer->m_listObject.value(0);
}

// The table may show a value differently from how the pen stores it, so the test separates showing
// from writing. It compares the complete pen map, which reveals a write to any key.
void TestParamDialogs::penTableWritesOnlyChanges()
{
    // Three values are chosen so that the editors can't show them as stored: power 150 appears as
    // 100, laserOnDelay -5000 as -3000 and markSpeed 1234.4 as 1234. Writing back what is shown
    // would therefore change the pen. The other values either fit their editor or are not looked
    // at on screen.
    QVariantMap pen{{"power", 150.0}, {"freq", 30.5}, {"markSpeed", 1234.4}, {"pulseWidth", 12.5},
                    {"jumpSpeed", 4000.0}, {"laserOnDelay", -5000.0}, {"maxMarkSpeed", 6000.0}};
    m_f->facade()->setPenParam(2, pen);
    addRectWithPen(2);
    // Needed before the click below, because click() does nothing on a disabled button.
    m_page->setEnableUIButMarkParam(true); // as when connected
    // click() works on a button that is not visible, where a simulated mouse click needs a widget
    // on screen.
    m_page->findChild<QPushButton*>(QStringLiteral("btnHighParam"))->click(); // its group is hidden
    auto* table = m_f->child<EditParamTableDialog>("EditParamTableDialog");
    QTRY_VERIFY(table->isVisible());
    QVERIFY(!m_page->isVisible());
    // The rectangle made above is still selected, so the table opens on its pen, index 2.
    QCOMPARE(table->penCombo()->currentIndex(), 2);
    auto* power = table->findChild<QDoubleSpinBox*>(QStringLiteral("dspinMarkPower"));
    auto* freq = table->findChild<QDoubleSpinBox*>(QStringLiteral("dspinMarkFreq"));
    auto* speed = table->findChild<QDoubleSpinBox*>(QStringLiteral("dspinMarkSpeed"));
    auto* onDelay = table->findChild<QDoubleSpinBox*>(QStringLiteral("dspinLaserOnDelay"));
    QCOMPARE(power->value(), 100.0);
    QCOMPARE(freq->value(), 30.5);
    QCOMPARE(speed->value(), 1234.0);
    QCOMPARE(onDelay->value(), -3000.0);
    QCOMPARE(table->findChild<QDoubleSpinBox*>(QStringLiteral("dspinMarkPulseWidth"))->value(), 12.5);

    // Leaving editors untouched writes nothing: the clamped and rounded
    // values shown do not replace the pen's own.
    for (QDoubleSpinBox* spin : {power, speed, onDelay})
        emit spin->editingFinished();
    // Emitting editingFinished without typing stands for tabbing through the editors. Had the
    // table written its display back, power would now be 100 instead of 150.
    QCOMPARE(m_f->facade()->getPenParam(2), pen);

    typeInto(freq, QStringLiteral("45.5"));
    // Only freq may differ after the edit; power must still be 150 and laserOnDelay -5000,
    // although the table shows other numbers for them.
    QVariantMap expected = pen;
    expected.insert(QStringLiteral("freq"), 45.5);
    QCOMPARE(m_f->facade()->getPenParam(2), expected);

    // A key the pen lacks shows 0; committing a value adds it.
    auto* count = table->findChild<QDoubleSpinBox*>(QStringLiteral("dspinRepeatCount"));
    QCOMPARE(count->value(), 0.0);
    typeInto(count, QStringLiteral("3"));
    // The editor's name and the pen's key differ here: dspinRepeatCount writes markCount.
    QCOMPARE(m_f->facade()->getPenParam(2).value(QStringLiteral("markCount")).toDouble(), 3.0);

    QTest::mouseClick(table->findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
    // Table and page take turns: opening the table hid the page, and closing it has to bring the
    // page back.
    QTRY_VERIFY(m_page->isVisible());
    QVERIFY(!table->isVisible());
}

// Covers two ways the table could work on old data: a pen changed behind its back, and a selection
// that changes or becomes empty while it is open.
void TestParamDialogs::penTableFollowsDocumentAndSelection()
{
    CObjBase* a = addRectWithPen(0);
    CObjBase* b = addRectWithPen(0);
    m_page->setEnableUIButMarkParam(true); // as when connected
    m_page->findChild<QPushButton*>(QStringLiteral("btnHighParam"))->click(); // its group is hidden
    auto* table = m_f->child<EditParamTableDialog>("EditParamTableDialog");
    QTRY_VERIFY(table->isVisible());

    // A pen changed elsewhere while the table shows (a new or opened
    // document) is what an edit builds on, not the copy from the showing.
    QVariantMap pen = m_f->facade()->getPenParam(4);
    pen.insert(QStringLiteral("jumpSpeed"), 7777.0);
    m_f->facade()->setPenParam(4, pen);
    // The selection is rebuilt by hand to hold both rectangles, so the pen change below has more
    // than one object to reach.
    m_f->doc()->m_pSelectBuffer->Clear();
    m_f->doc()->m_pSelectBuffer->Append(a);
    m_f->doc()->m_pSelectBuffer->Append(b);
    // Pen 5 for both selected objects; the table shows pen 5.
    table->penCombo()->setCurrentIndex(4);
    // setCurrentIndex() from code does not emit activated(), which Qt keeps for a user's choice.
    // The signal is emitted by hand to run the handler a user would trigger.
    emit table->penCombo()->activated(4);
    QCOMPARE(a->m_nPenNumber, 4);
    QCOMPARE(b->m_nPenNumber, 4);
    QCOMPARE(table->findChild<QDoubleSpinBox*>(QStringLiteral("dspinJumpSpeed"))->value(), 7777.0);
    // Editing power is the real check on jumpSpeed: if the table wrote back a pen map copied when
    // it opened, the 7777 stored since then would be lost.
    typeInto(table->findChild<QDoubleSpinBox*>(QStringLiteral("dspinMarkPower")), QStringLiteral("33"));
    QCOMPARE(m_f->facade()->getPenParam(4).value(QStringLiteral("jumpSpeed")).toDouble(), 7777.0);
    QCOMPARE(m_f->facade()->getPenParam(4).value(QStringLiteral("power")).toDouble(), 33.0);

    // Nothing selected: the pen combo keeps the pen last shown.
    m_f->doc()->m_pSelectBuffer->Clear();
    // With an empty selection there is no object to take a pen from, so the refresh must leave
    // index 4 alone and not fall back to the first pen.
    table->updateShow();
    QCOMPARE(table->penCombo()->currentIndex(), 4);
}

// Goes through the name dialog from the add button to OK and returns once it has closed, which it
// must do for refused names too. A failing check returns only from this helper, so the caller
// still runs on.
void TestParamDialogs::addTemplate(ParamTemplateDialog* dlg, const QString& name)
{
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btnAdd")), Qt::LeftButton);
    MyInputTextDialog* input = dlg->nameDialog();
    QTRY_VERIFY(input->isVisible());
    // Setting the text directly lets a line break or tab reach the name check exactly as given in
    // the data row.
    input->findChild<QTextEdit*>(QStringLiteral("textEdit"))->setPlainText(name);
    QTest::mouseClick(input->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    QTRY_VERIFY(!input->isVisible());
}

// The refused names fall into two groups: spellings of "default" or an empty name, and names
// holding separators, dots or control characters. templateNames() expects different messages for
// them, so a new row has to fit the rule for its group.
void TestParamDialogs::templateNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "A1" << true;
    QTest::newRow("spaces") << "my fast set" << true;
    QTest::newRow("other case of default") << "Default" << false;
    QTest::newRow("upper default") << "DEFAULT" << false;
    QTest::newRow("default") << "default" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    // If this name were accepted as a path, the file would land one level above the blue folder;
    // templateNames() looks there for "x".
    QTest::newRow("parent") << "../x" << false;
    QTest::newRow("dots") << ".." << false;
    QTest::newRow("line break") << "x\ny" << false;
    QTest::newRow("tab") << "x\ty" << false;
}

// Checks a name in three places: the list widget, the blue folder and the folder above it. A
// refused name must leave no trace in any of them.
void TestParamDialogs::templateNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    ParamTemplateDialog* dlg = m_page->paramTemplateDialog();
    dlg->show();
    auto* tabs = dlg->findChild<QTabWidget*>(QStringLiteral("tabWgtName"));
    tabs->setCurrentIndex(0); // blue
    const QString base = ParamTemplateFile::folderPath(QString());
    // Has to exist before the name is entered, since a refusal opens a message box that would
    // otherwise wait for a user.
    BoxAnswers boxes(QMessageBox::Ok);
    addTemplate(dlg, name);
    auto* list = dlg->findChild<QListWidget*>(QStringLiteral("listWidgetBlue"));
    // The exact counts 1 and 0 hold because a row begins with no blue template in place.
    QCOMPARE(list->count(), accepted ? 1 : 0);
    const QStringList files = QDir(templateFolder("blue/")).entryList(QDir::Files);
    QCOMPARE(files, accepted ? QStringList{name} : QStringList{});
    // Nothing beside the template folders.
    QVERIFY(QDir(base).entryList(QDir::Files).isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(base).filePath(QStringLiteral("x"))));
    if (accepted) {
        // The new template becomes the current one, and the editors show its starting values, here
        // a frequency of 30.
        QCOMPARE(list->currentItem()->text(), name);
        QCOMPARE(dlg->findChild<QDoubleSpinBox*>(QStringLiteral("dspinMarkFreq"))->value(), 30.0);
    }
    // A name with a path separator or a control character is told so.
    const bool told = !accepted && !name.isEmpty() && name.compare(QLatin1String("default"), Qt::CaseInsensitive) != 0;
    // An empty name and any spelling of "default" are refused in silence; the other refused names
    // bring one box. So "a/b" expects 1 text, while "DEFAULT" and "A1" expect 0.
    QTRY_COMPARE(boxes.texts.size(), told ? 1 : 0);
}

// Reads a new template with Python's configparser, to prove that the file is an ordinary INI file
// and not merely one that Qt can read back.
void TestParamDialogs::templateFileReadByConfigparser()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // The interpreter is an optional tool, so a machine without it skips the test instead of
    // failing it.
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    ParamTemplateDialog* dlg = m_page->paramTemplateDialog();
    dlg->show();
    dlg->findChild<QTabWidget*>(QStringLiteral("tabWgtName"))->setCurrentIndex(1); // fiber
    addTemplate(dlg, QStringLiteral("Steel 2"));
    const QString path = QDir(templateFolder("fiber/")).filePath(QStringLiteral("Steel 2"));
    // configparser's read() passes over a missing file without an error, so the existence check
    // makes that case fail here with a clear cause.
    QVERIFY(QFileInfo::exists(path));

    // Prints three lines: sections, keys and values. optionxform is replaced because configparser
    // turns keys into lower case by default, and markSpeed would come back as markspeed.
    const QString script = QStringLiteral(
        "import configparser, sys\n"
        "c = configparser.ConfigParser()\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='utf-8')\n"
        "print(','.join(c.sections()))\n"
        "print(','.join(c['PARAM'].keys()))\n"
        "print(','.join(c['PARAM'][k] for k in c['PARAM']))\n");
    QProcess py;
    // The arguments go as a list without a shell, so the space in "Steel 2" does not split the
    // path.
    py.start(python, {QStringLiteral("-c"), script, path});
    QVERIFY(py.waitForFinished(10000));
    QCOMPARE(py.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    // Checked before the lines are indexed; a script that printed less would otherwise lead to
    // reading past the end of the list.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("PARAM"));
    // Order counts as well as content: the keys must stand in the file in the order keys() returns
    // them.
    QCOMPARE(lines.at(1), ParamTemplateFile::keys().join(QLatin1Char(',')));
    // Compared as text, so whole numbers must be written as 50 and not as 50.0.
    QCOMPARE(lines.at(2), QStringLiteral("50,30,2000,10,6000,50,200,200,100,0,1,5"));
}

// Differs from the pen table test in what an edit stores: a template edit writes the values of all
// editors, while keys without an editor keep what the file had.
void TestParamDialogs::templateEditKeepsOtherKeysAndDelete()
{
    const QString folder = templateFolder("fiber/");
    // Power and laserOnDelay lie outside the editors' ranges, and maxMarkSpeed is a key the
    // template dialog has to carry along unchanged.
    writeIni(folder + QStringLiteral("Alpha"), {{"power", 150}, {"laserOnDelay", -5000}, {"maxMarkSpeed", 9000}});
    writeIni(folder + QStringLiteral("beta"), {{"power", 20}});
    writeIni(folder + QStringLiteral("gamma"), {{"power", 30}});
    writeIni(folder + QStringLiteral("default"), {{"power", 99}});
    ParamTemplateDialog* dlg = m_page->paramTemplateDialog();
    dlg->show();
    auto* list = dlg->findChild<QListWidget*>(QStringLiteral("listWidgetFiber"));
    QCOMPARE(list->count(), 3); // "default" is never listed
    QCOMPARE(list->item(0)->text(), QStringLiteral("Alpha"));
    auto* power = dlg->findChild<QDoubleSpinBox*>(QStringLiteral("dspinMarkPower"));
    // Nothing was clicked yet, so showing the dialog has selected the first template, and 150
    // appears limited to 100.
    QCOMPARE(power->value(), 100.0);
    QCOMPARE(dlg->findChild<QDoubleSpinBox*>(QStringLiteral("dspinLaserOnDelay"))->value(), -3000.0);

    typeInto(dlg->findChild<QDoubleSpinBox*>(QStringLiteral("dspinMarkFreq")), QStringLiteral("45"));
    QSettings ini(folder + QStringLiteral("Alpha"), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("PARAM/freq")).toDouble(), 45.0);
    // Only freq was typed, yet power changed from 150 to the 100 on display. The pen table would
    // have left 150 in place.
    QCOMPARE(ini.value(QStringLiteral("PARAM/power")).toDouble(), 100.0);
    QCOMPARE(ini.value(QStringLiteral("PARAM/maxMarkSpeed")).toDouble(), 9000.0);

    // Deleting the last of three selects the new last.
    list->setCurrentRow(2);
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btnDel")), Qt::LeftButton);
    // The file must go together with its list entry; otherwise the template would return the next
    // time the folder is read.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("gamma")));
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentItem()->text(), QStringLiteral("beta"));
    // The editors must follow the new selection. If they still held gamma's 30, the next edit
    // would write gamma's values into beta.
    QCOMPARE(power->value(), 20.0);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("default")));

    // Closing refreshes the page's template list.
    QSignalSpy closed(dlg, &ParamTemplateDialog::widgetClose);
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
    // Checked without waiting, so the signal has to be emitted during the click itself, and only
    // once.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!dlg->isVisible());
}

// The step decides whether the pair is stored: a depth of 5 is acceptable in itself but is still
// refused together with a step of 0 or -1.
void TestParamDialogs::deepEngraving_data()
{
    QTest::addColumn<QString>("deep");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("stored");
    QTest::newRow("12.5 by 0.25") << "12.5" << "0.25" << true;
    QTest::newRow("step 0") << "5" << "0" << false;
    QTest::newRow("negative step") << "5" << "-1" << false;
}

void TestParamDialogs::deepEngraving()
{
    QFETCH(QString, deep);
    QFETCH(QString, step);
    QFETCH(bool, stored);
    MotorDeepSetDialog* dlg = m_page->motorDeepSetDialog();
    // QCOMPARE needs both sides to have the same type, hence the cast of the window pointer to
    // QWidget.
    QCOMPARE(dlg->parentWidget(), static_cast<QWidget*>(m_f->window));
    dlg->show();
    typeInto(dlg->findChild<QDoubleSpinBox*>(QStringLiteral("dspinDeep")), deep);
    typeInto(dlg->findChild<QDoubleSpinBox*>(QStringLiteral("dspinStepDeep")), step);
    BoxAnswers boxes(QMessageBox::Ok);
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    ParamManage* pm = m_f->store();
    // Opens the settings file directly, beside the running store, to see what was really saved to
    // disk.
    QSettings ini(m_f->app.filePath(QStringLiteral("config.ini")), QSettings::IniFormat);
    if (stored) {
        QVERIFY(!dlg->isVisible());
        // The depth is read through the store and the step from the file, so both the value in
        // memory and the saved one are covered. The figures are those of the only accepted row.
        QCOMPARE(pm->readParam(QLatin1String(SettingKeys::MotorDeep)).toDouble(), 12.5);
        QCOMPARE(ini.value(QLatin1String(SettingKeys::MotorStepDeep)).toDouble(), 0.25);
        QVERIFY(boxes.texts.isEmpty());
    } else {
        QTRY_COMPARE(boxes.texts, QStringList{QStringLiteral("步进深度必须大于0!")});
        QVERIFY(dlg->isVisible());
        // Neither key may be written, not even the valid depth, because a new depth paired with an
        // old step would be a combination the user never confirmed.
        QVERIFY(!ini.contains(QLatin1String(SettingKeys::MotorDeep)));
        QVERIFY(!ini.contains(QLatin1String(SettingKeys::MotorStepDeep)));
        // The refusal left the dialog open for a correction, so it is closed by Cancel.
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
    }
}

// Pairs laser types with the settings group their parameters live in. Types 1 and 3 share the
// FIBER group, type 5 has the BLUE one, and type 4 uses the group without a prefix.
void TestParamDialogs::advancedParamsPerLaserKind_data()
{
    QTest::addColumn<int>("laser");
    QTest::addColumn<QString>("key");
    QTest::newRow("fiber") << 1 << "FIBER_MARK_PARAM/markSpeed";
    QTest::newRow("fiber MOPA") << 3 << "FIBER_MARK_PARAM/markSpeed";
    QTest::newRow("blue") << 5 << "BLUE_MARK_PARAM/markSpeed";
    QTest::newRow("YAG, no prefix") << 4 << "MARK_PARAM/markSpeed";
}

void TestParamDialogs::advancedParamsPerLaserKind()
{
    QFETCH(int, laser);
    QFETCH(QString, key);
    // Laser type and value are stored before the dialog is created, since the dialog picks its
    // group and fills its editors from them.
    m_f->store()->setParam(QLatin1String(SettingKeys::LaserType), laser);
    m_f->store()->setParam(key, 1500);
    EditMarkParamDialog dlg;
    dlg.show();
    auto* speed = dlg.findChild<QDoubleSpinBox*>(QStringLiteral("dspinMarkSpeed"));
    QCOMPARE(speed->value(), 1500.0);
    // Never written: the minimum of 1 shows.
    QCOMPARE(dlg.findChild<QDoubleSpinBox*>(QStringLiteral("dspinPreviewSpeed"))->value(), 1.0);
    typeInto(speed, QStringLiteral("2500"));
    // Reading the same key proves that the edit went to the group the value came from.
    QCOMPARE(m_f->store()->readParam(key).toDouble(), 2500.0);
}

// Chooses a template that holds a single key and checks the complete pen that results, including
// the one value templates do not supply.
void TestParamDialogs::pageAppliesTemplate()
{
    m_f->store()->setParam(QLatin1String(SettingKeys::LaserType), 5);
    writeIni(templateFolder("blue/") + QStringLiteral("Only power"), {{"power", 80}});
    QVariantMap pen = m_f->facade()->getPenParam(0);
    pen.insert(QStringLiteral("maxMarkSpeed"), 6000.0);
    m_f->facade()->setPenParam(0, pen);
    // The file was written after the page had been built, so the page is refreshed before its
    // combo can offer the new name.
    m_page->updateParam();
    m_page->updateShow();
    auto* mode = m_page->findChild<QComboBox*>(QStringLiteral("cmbMode"));
    const int at = mode->findText(QStringLiteral("Only power"));
    // Entry 0 is the custom entry, and findText() gives -1 for a missing name, so a real template
    // is above 0.
    QVERIFY(at > 0);
    mode->setCurrentIndex(at);
    emit mode->activated(at);
    const QVariantMap applied = m_f->facade()->getPenParam(0);
    // Only power comes from the file. The keys it lacks must have these values, where freq is 20
    // and not the 30 a newly added template starts with. maxMarkSpeed stays at the 6000 put into
    // the pen above.
    const QVariantMap expected{{"power", 80},         {"freq", 20},          {"markSpeed", 2000},  {"pulseWidth", 10},
                               {"jumpSpeed", 6000},   {"laserOnDelay", 50},  {"laserOffDelay", 200}, {"jumpDelay", 200},
                               {"polygonDelay", 100}, {"markEndDelay", 0},   {"markCount", 1},     {"markPoint", 5},
                               {"maxMarkSpeed", 6000}};
    // Compared as numbers, because the map may hold an int, a double or text for the same value; a
    // failure names the key.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QVERIFY2(applied.value(it.key()).toDouble() == it.value().toDouble(), qPrintable(it.key()));
    QCOMPARE(m_f->store()->readParam(QLatin1String(SettingKeys::LaserType)).toInt(), 5);
    QCOMPARE(mode->currentText(), QStringLiteral("Only power"));
    // "自定义" changes nothing.
    mode->setCurrentIndex(0);
    emit mode->activated(0);
    // Compares the complete map, so choosing entry 0 must neither restore the old pen nor load
    // defaults.
    QCOMPARE(m_f->facade()->getPenParam(0), applied);
}

// A template holding a value the laser must never get: choosing it says
// which file and key, and the pen keeps what it had.
void TestParamDialogs::pageRefusesTemplateOutsideRanges_data()
{
    // Each row is one line of an INI file together with the key the message has to name.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("key");
    QTest::newRow("power 1e308") << QByteArray("power=1e308") << "power";
    // Text such as inf and nan converts to a double without an error, so a check of the conversion
    // alone would let it through.
    QTest::newRow("power inf") << QByteArray("power=inf") << "power";
    QTest::newRow("power 250") << QByteArray("power=250") << "power";
    QTest::newRow("speed -2000") << QByteArray("markSpeed=-2000") << "markSpeed";
    QTest::newRow("freq nan") << QByteArray("freq=nan") << "freq";
    QTest::newRow("100000000 passes") << QByteArray("markCount=100000000") << "markCount";
    // The page shows the speed as a percentage of maxMarkSpeed, so a maximum of 0 leaves nothing
    // to calculate with.
    QTest::newRow("max speed 0") << QByteArray("maxMarkSpeed=0") << "maxMarkSpeed";
}

void TestParamDialogs::pageRefusesTemplateOutsideRanges()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, key);
    m_f->store()->setParam(QLatin1String(SettingKeys::LaserType), 5);
    const QString path = templateFolder("blue/") + QStringLiteral("Hostile");
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A valid freq stands before the bad line. Applying values one by one up to the first bad one
    // would already have changed the pen, so the file must be judged as a whole first.
    file.write("[PARAM]\nfreq=30\n" + line + "\n");
    file.close();
    const QVariantMap before = m_f->facade()->getPenParam(0);
    m_page->updateParam();
    m_page->updateShow();
    auto* mode = m_page->findChild<QComboBox*>(QStringLiteral("cmbMode"));
    const int at = mode->findText(QStringLiteral("Hostile"));
    QVERIFY(at > 0);
    BoxAnswers boxes(QMessageBox::Ok);
    mode->setCurrentIndex(at);
    emit mode->activated(at);
    // Unlike the editors, which limit a value for display, the page must refuse the file outright:
    // a power of 250 does not become 100.
    QCOMPARE(m_f->facade()->getPenParam(0), before);
    QCOMPARE(boxes.texts.size(), 1);
    // Looking for the key followed by " = " makes sure it is named as the key at fault. The path
    // is compared with the platform's own separators, as the message shows it.
    QVERIFY2(boxes.texts.at(0).contains(QDir::toNativeSeparators(path)) && boxes.texts.at(0).contains(key + " = "),
             qPrintable(boxes.texts.at(0)));
}

// Rewriting a template changes the lines of the twelve keys and nothing
// else: keys the program does not know, values with commas or backslashes,
// comments, other groups and line ends stay byte for byte.
void TestParamDialogs::rewriteKeepsEveryOtherLine_data()
{
    // The expected pieces include their line ends where the file has them, so a changed line end
    // fails just as a changed value does.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QList<QByteArray>>("kept"); // lines found unchanged afterwards

    QTest::newRow("unknown key") << QByteArray("[PARAM]\npower=20\nvendorTag=abc\n")
                                 << QList<QByteArray>{"vendorTag=abc\n"};
    QTest::newRow("value with commas") << QByteArray("[PARAM]\nmaxMarkSpeed=6000\nlist=1, 2, 3\npower=20\n")
                                       << QList<QByteArray>{"maxMarkSpeed=6000\n", "list=1, 2, 3\n"};
    // After C++ escaping, the file holds C:\\jobs\\a, which an INI reader takes as C:\jobs\a. The
    // doubled backslashes must survive as they are.
    QTest::newRow("backslashes") << QByteArray("[PARAM]\nnote=C:\\\\jobs\\\\a\npower=1\n")
                                 << QList<QByteArray>{"note=C:\\\\jobs\\\\a\n"};
    // Saving through QSettings would drop the comment line, so the rewrite has to work on the
    // text. The quotes matter too: without them the semicolon would begin a comment.
    QTest::newRow("quoted, comment") << QByteArray("; made by hand\n[PARAM]\ntext=\"a;b\"\nfreq=30\n")
                                     << QList<QByteArray>{"; made by hand\n", "text=\"a;b\"\n"};
    // The power=77 in another group has the same key name as a template value and must not be
    // taken for it.
    QTest::newRow("other groups and general keys")
        << QByteArray("top=1\n[Other]\npower=77\nx=\"q, r\"\n[PARAM]\npower=20\n")
        << QList<QByteArray>{"top=1\n[Other]\npower=77\nx=\"q, r\"\n"};
    QTest::newRow("CRLF") << QByteArray("[PARAM]\r\npower=20\r\nmaxMarkSpeed=9000\r\n")
                          << QList<QByteArray>{"maxMarkSpeed=9000\r\n"};
    // Two cases in one: the group has to be added, and the last line has no line end, so a break
    // must go in before [PARAM] or the value v,w would be damaged.
    QTest::newRow("no PARAM group") << QByteArray("[Other]\nk=v,w") << QList<QByteArray>{"[Other]\nk=v,w"};
}

void TestParamDialogs::rewriteKeepsEveryOtherLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QList<QByteArray>, kept);
    const QString path = templateFolder("fiber/") + QStringLiteral("Kept");
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(before);
    file.close();

    // Records how QSettings understands each key beforehand. The inner scope ends this reader
    // before the file is rewritten.
    QMap<QString, QVariant> old;
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        for (const QString& k : ini.allKeys())
            old.insert(k, ini.value(k));
    }
    ParamTemplateFile::Values values;
    // Power gets 45 and the other keys 7, so a value written under the wrong key shows up.
    for (const QString& k : ParamTemplateFile::keys())
        values.append({k, k == "power" ? 45.0 : 7.0});
    QVERIFY(ParamTemplateFile::write(path, values));

    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    file.close();
    for (const QByteArray& line : kept)
        QVERIFY2(after.contains(line), after.constData());
    // This holds for the CRLF row as well: the rewritten line ends in a bare \n there, while the
    // untouched lines keep \r\n.
    QVERIFY2(after.contains("power=45\n"), after.constData());
    // Read back as the program reads it: every other key as it was.
    QSettings ini(path + QString(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    QCOMPARE(ini.value("PARAM/power").toDouble(), 45.0);
    QCOMPARE(ini.value("PARAM/freq").toDouble(), 7.0);
    for (auto it = old.cbegin(); it != old.cend(); ++it) {
        // Skips the keys that were meant to change; mid(6) cuts off the six characters of
        // "PARAM/". "PARAM/power" is skipped, while "Other/power" is compared and must still be
        // 77.
        if (it.key().startsWith("PARAM/") && ParamTemplateFile::keys().contains(it.key().mid(6)))
            continue;
        QCOMPARE(ini.value(it.key()), it.value());
    }
}

// A template saved in UTF-16 is nothing the settings reader can read back;
// it is not rewritten into a mix of both.
void TestParamDialogs::unreadableTemplateIsLeftAlone()
{
    const QString path = templateFolder("fiber/") + QStringLiteral("Wide");
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QString text = QStringLiteral("[PARAM]\npower=20\nvendorTag=abc\n");
    // The two bytes FF FE are the byte order mark of little-endian UTF-16. The length is given
    // explicitly, so exactly these two bytes are taken.
    QByteArray utf16("\xff\xfe", 2);
    // size() counts 16-bit units, so the length in bytes is twice that.
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(utf16);
    file.close();
    ParamTemplateFile::Values values;
    for (const QString& k : ParamTemplateFile::keys())
        values.append({k, 1.0});
    // write() must report the refusal through its result, and the comparison below shows that it
    // gave up before touching the file.
    QVERIFY(!ParamTemplateFile::write(path, values));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), utf16);
}

// The page edits the speed as a percentage of the pen's maxMarkSpeed, while the pen stores the
// absolute speed. The test follows the conversion in both directions.
void TestParamDialogs::pageSpeedEditors()
{
    QVariantMap pen = m_f->facade()->getPenParam(0);
    pen.insert(QStringLiteral("maxMarkSpeed"), 6000.0);
    pen.insert(QStringLiteral("markSpeed"), 600.0);
    m_f->facade()->setPenParam(0, pen);
    addRectWithPen(0);
    m_page->updateShow();
    auto* slider = m_page->findChild<QSlider*>(QStringLiteral("sliderSpeed"));
    // 600 out of a maximum of 6000 is 10 percent.
    QCOMPARE(slider->value(), 10);
    // Refreshing the page writes nothing.
    QCOMPARE(m_f->facade()->getPenParam(0), pen);
    QVERIFY(slider->isEnabled());
    slider->setFocus();
    slider->setValue(37); // as the keys or the mouse move it
    // 37 percent of 6000 is 2220; the pen receives the speed, not the percentage.
    QCOMPARE(m_f->facade()->getPenParam(0).value(QStringLiteral("markSpeed")).toDouble(), 2220.0);
    QCOMPARE(m_page->findChild<QLabel*>(QStringLiteral("labelSpeed"))->text(), QStringLiteral("运动速度(%):37"));
    auto* dspin = m_page->findChild<QDoubleSpinBox*>(QStringLiteral("dspinSpeed"));
    dspin->setValue(50);
    // setValue() does not emit editingFinished, so the signal is sent by hand. 50 percent of 6000
    // then gives 3000.
    emit dspin->editingFinished();
    QCOMPARE(m_f->facade()->getPenParam(0).value(QStringLiteral("markSpeed")).toDouble(), 3000.0);
    // After a manual change the pen no longer stands for a named template, so the combo shows its
    // first entry.
    QCOMPARE(m_page->findChild<QComboBox*>(QStringLiteral("cmbMode"))->currentIndex(), 0);
}

// The page reads the pen as the job builders do: a count of 1.6 goes out
// as 2, and a key the pen lacks as the default pen's value.
void TestParamDialogs::pageShowsWhatIsSent()
{
    QVariantMap pen = m_f->facade()->getPenParam(0);
    // Stored as text on purpose. Converting "1.6" straight to an int gives 0 and cutting off the
    // fraction gives 1, so only rounding the number yields the 2 that is sent.
    pen.insert(QStringLiteral("markCount"), QStringLiteral("1.6"));
    pen.remove(QStringLiteral("markPoint"));
    m_f->facade()->setPenParam(0, pen);
    addRectWithPen(0);
    m_page->updateShow();
    PenValues sent;
    QVERIFY(m_f->facade()->getPenValues(0, sent));
    QCOMPARE(sent.markCount, 2);
    // Compares with the value handed to the job as well as with a fixed number, so the page and
    // the job cannot drift apart unnoticed.
    QCOMPARE(m_page->findChild<QSpinBox*>(QStringLiteral("spinRepeatCount"))->value(), sent.markCount);
    QCOMPARE(m_page->findChild<QSpinBox*>(QStringLiteral("spinMarkPoint"))->value(),
             PenFiles::defaults().value(QStringLiteral("markPoint")).toInt());
}

// The two default files hold different powers, so the power found in the pens tells which file was
// read.
void TestParamDialogs::pageLaserSwitch_data()
{
    QTest::addColumn<bool>("gcode");
    QTest::addColumn<double>("power");
    QTest::newRow("galvo machine: blue/default") << false << 42.0;
    QTest::newRow("G-code machine: blue/grbl/default") << true << 33.0;
}

void TestParamDialogs::pageLaserSwitch()
{
    QFETCH(bool, gcode);
    QFETCH(double, power);
    m_f->store()->setParam(QLatin1String(SettingKeys::DefaultDevType), gcode ? 1 : 0);
    m_f->store()->setParam(QLatin1String(SettingKeys::LaserType), 1);
    // Both files are written for both rows, so a wrong choice of folder loads the wrong power
    // instead of merely finding no file.
    writeIni(templateFolder("blue/") + QStringLiteral("default"), {{"power", 42}, {"maxMarkSpeed", 3000}});
    writeIni(templateFolder("blue/grbl/") + QStringLiteral("default"), {{"power", 33}, {"maxMarkSpeed", 3000}});
    auto* mark = m_page->findChild<QPushButton*>(QStringLiteral("btnMark"));
    // The page recognises a running job by this button's text, so changing the text is enough to
    // set up the state without starting one.
    mark->setText(QStringLiteral("停止标刻")); // as while a job runs
    // A refused switch must also leave the stored laser type at 1, or settings and machine would
    // disagree during the job.
    QVERIFY(!m_page->changeLaserType());
    QCOMPARE(m_f->store()->readParam(QLatin1String(SettingKeys::LaserType)).toInt(), 1);
    mark->setText(QStringLiteral("开始标刻"));
    QVERIFY(m_page->changeLaserType());
    QCOMPARE(m_f->store()->readParam(QLatin1String(SettingKeys::LaserType)).toInt(), 5);
    // The switch loads the default file into all eight pens, not just the one in use.
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(m_f->facade()->getPenParam(i).value(QStringLiteral("power")).toDouble(), power);
        QCOMPARE(m_f->facade()->getPenParam(i).value(QStringLiteral("maxMarkSpeed")).toDouble(), 3000.0);
    }
    QCOMPARE(m_page->findChild<QLabel*>(QStringLiteral("lblType"))->text(), QStringLiteral("455nm"));
    QCOMPARE(m_page->findChild<QComboBox*>(QStringLiteral("cmbMode"))->currentText(), QStringLiteral("default"));
    // The switch goes back and forth between types 1 and 5, so a second call returns to 1.
    QVERIFY(m_page->changeLaserType());
    QCOMPARE(m_f->store()->readParam(QLatin1String(SettingKeys::LaserType)).toInt(), 1);
}

// Two kinds have a default pen file and one has none, so the last row checks that no file appears
// or changes.
void TestParamDialogs::pagePulseWidthIntoDefaultPenFile_data()
{
    QTest::addColumn<int>("laser");
    QTest::addColumn<QString>("file"); // under markParam/param/; empty: none
    QTest::newRow("UV") << 2 << QStringLiteral("uv/default");
    QTest::newRow("fiber MOPA") << 3 << QStringLiteral("fiber/default");
    QTest::newRow("YAG: no pen file") << 4 << QString();
}

// The pulse width goes into the current pen and into the laser kind's
// default pen file, that file's other keys kept; a kind without a default
// pen file has nothing written anywhere.
void TestParamDialogs::pagePulseWidthIntoDefaultPenFile()
{
    QFETCH(int, laser);
    QFETCH(QString, file);
    m_f->store()->setParam(QLatin1String(SettingKeys::LaserType), laser);
    const QString root = templateFolder("");
    if (!file.isEmpty())
        writeIni(root + file, {{"power", 61}, {"pulseWidth", 10}});
    // Taken after the file has been prepared and before the edit, so the difference between the
    // snapshots is the work of the page alone.
    QMap<QString, QByteArray> before = filesUnder(root);
    addRectWithPen(0);
    m_page->updateShow();
    auto* spin = m_page->findChild<QDoubleSpinBox*>(QStringLiteral("spinPulseWidth"));
    QVERIFY(spin);
    spin->setValue(37);
    emit spin->editingFinished();
    QCOMPARE(m_f->facade()->getPenParam(0).value(QStringLiteral("pulseWidth")).toDouble(), 37.0);
    QMap<QString, QByteArray> after = filesUnder(root);
    if (!file.isEmpty()) {
        QSettings ini(root + file, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("PARAM"));
        QCOMPARE(ini.value(QStringLiteral("pulseWidth")).toDouble(), 37.0);
        QCOMPARE(ini.value(QStringLiteral("power")).toInt(), 61);
        // Confirms that the edit really reached the file before that file is left out of the
        // comparison.
        QVERIFY(after.value(file) != before.value(file));
        before.remove(file);
        after.remove(file);
    }
    // With the expected file removed from both maps, the rest must match exactly. For the row
    // without a file nothing was removed, so the whole tree must be unchanged.
    QCOMPARE(after, before);
}

// Goes through the focus test in the order a user could meet it: cancelled, refused during a job,
// then started and stopped. Each stage builds on the document left by the one before, so the
// stages cannot be reordered.
void TestParamDialogs::focusTestAsksAndRefuses()
{
    // A machine connected: the test could start, so it asks.
    MachineSim sim;
    QVERIFY(sim.start(MachineSim::testOptions()));
    // The port is known only once the simulator runs, so it is stored after start() and before the
    // device is chosen below.
    m_f->store()->setParam(QLatin1String(LinkKeys::kTcpPort), double(sim.tcpPort()));
    m_f->askBlocksOnConnect();
    SerialControl* link = m_f->facade()->getSerialControl();
    link->setCommniType(SerialControl::COMMNI_TCP);
    m_f->facade()->setCurDev(sim.name(), QStringLiteral("127.0.0.1"));
    // The connection comes up while events are processed, so its status is polled, for up to five
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(int(link->getStatus()), 1, 5000);
    QVERIFY(m_f->waitMachineReady());

    // The user's unsaved drawing: the test asks first, Cancel keeps it.
    addRectWithPen(0);
    QVERIFY(m_f->window->isDocChanged());
    {
        BoxAnswers boxes(QMessageBox::Cancel);
        QVERIFY(pressNamed(m_page, "btnAdjustFocus"));
        // Comparing the complete list shows that Cancel ends the matter: no second box may follow
        // the question.
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("是否保存当前文件？")});
    }
    QCOMPARE(m_f->doc()->getObjList(1).size(), 1);

    // While a job runs the test is refused outright.
    auto* mark = m_page->findChild<QPushButton*>(QStringLiteral("btnMark"));
    mark->setText(QStringLiteral("停止标刻"));
    {
        BoxAnswers boxes(QMessageBox::Ok);
        QVERIFY(pressNamed(m_page, "btnAdjustFocus"));
        // The save question must not appear here, since the running job is reason enough to refuse
        // before the drawing is considered.
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("请先停止当前任务!")});
    }
    mark->setText(QStringLiteral("开始标刻"));
    QCOMPARE(m_f->doc()->getObjList(1).size(), 1);

    // The drawing saved under a name, then changed again.
    const QString mine = m_f->app.filePath(QStringLiteral("mine.bwf"));
    // The hook answers in place of the file dialog, which would otherwise wait for a user. It is
    // taken out again right after the save.
    QWMainWindow::setFileDialogHook([mine](QWMainWindow::FileDialogKind, const QString&) { return mine; });
    QVERIFY(m_f->window->saveFileAs());
    QWMainWindow::setFileDialogHook({});
    addRectWithPen(0);

    // No: the test object takes the document's place, which has no file
    // name afterwards, so the start's save cannot land on a user's file,
    // and the window shows it untitled, so neither can the user's Save.
    {
        BoxAnswers boxes(QMessageBox::No);
        QVERIFY(pressNamed(m_page, "btnAdjustFocus"));
        // Only the first text is checked, so further boxes during the start are allowed; the
        // question about the drawing has to come before them.
        QCOMPARE(boxes.texts.first(), QStringLiteral("是否保存当前文件？"));
    }
    QVERIFY(m_f->facade()->getCurFile().isEmpty());
    QVERIFY(m_f->window->isUntitled());
    QCOMPARE(m_f->store()->readParam(QLatin1String(SettingKeys::MarkMode)).toInt(), 1);
    // The circle is marked until the test is stopped.
    auto* focus = m_page->findChild<QPushButton*>(QStringLiteral("btnAdjustFocus"));
    QCOMPARE(focus->text(), QStringLiteral("停止调焦"));
    // The button's text alone would not prove a start, so the test waits until the simulator has
    // received the command.
    QTRY_VERIFY_WITH_TIMEOUT(!sim.commandsNamed(QStringLiteral("CONTROL_START_MARK")).isEmpty(), 5000);
    // The same button stops the test while it runs, and its text then returns to the starting one.
    QVERIFY(pressNamed(m_page, "btnAdjustFocus"));
    QCOMPARE(focus->text(), QStringLiteral("调焦"));
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestParamDialogs)
#include "tst_paramdialogs.moc"
