/*
 * Drives the lens page of the settings dialog with clicks and typed values, then compares what the
 * controls show, what config.ini holds and which bytes the simulated machine received. A test that
 * looks at the machine calls rig->connect() first, then page(), and then works the controls
 * through w() and box(). The link is asynchronous, so cali() and lens() wait for a number of
 * received blocks before they read the machine's state. Tests that need other settings replace the
 * rig with a seeded one before anything uses it, because the program reads its seed only when it
 * is built.
 */
#include "tst_settings1_support.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

#include "app/services/settingstable.h"
#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "objects/cobjbase.h"
#include "ui/settings/realsizedialog.h"
#include "ui/settings/redlaserparamdialog.h"
#include "ui/settings/setlenotherdialog.h"
#include "ui/settings/settinglenswnd.h"

using namespace SettingsTest;

namespace {

// The calibration block of default factors (1.0 everywhere, no offsets):
// scales x 10000, corrections (f - 1) x 10000, red-light scales, offsets.
const QByteArray kDefaultCali = s16s({10000, 10000, 0, 0, 0, 0, 0, 0, 10000, 10000, 0, 0, 0, 0});
// The lens block of the defaults: 100 mm, no swap, both mirrors on.
const QByteArray kDefaultLens = QByteArray::fromHex("0064000101");

// Runs action on the real-size panel once the lens page shows it; the panel
// is a frameless child of the page, not a modal window.
void onPanel(QWidget* page, const std::function<void(RealSizeDialog*)>& action)
{
    // The click that opens the panel does not return until the panel is closed, so this must be
    // set up before that click. The timer then fires inside the panel's own event loop. As a child
    // of page it goes away with the page.
    auto* poll = new QTimer(page);
    QObject::connect(poll, &QTimer::timeout, page, [poll, page, action] {
        auto* panel = page->findChild<RealSizeDialog*>("RealSizeDialog");
        // The panel may not exist yet, or may exist without being shown. Both cases just wait for
        // the next tick.
        if (!panel || !panel->isVisible())
            return;
        // Stop before running action: action can open a message box with a nested event loop, and
        // a timer still running there would start action a second time. deleteLater is needed
        // because this code runs inside the timer's own signal.
        poll->stop();
        poll->deleteLater();
        action(panel);
    });
    poll->start(10);
}

// Types the size before either button is pressed, so a Cancel run also proves that a value already
// entered is dropped.
void measure(RealSizeDialog* panel, const QString& size, bool ok)
{
    typeInto(panel->findChild<QDoubleSpinBox*>("spinRealSize"), size);
    QTest::mouseClick(panel->findChild<QPushButton*>(ok ? "btnOK" : "btnCancel"), Qt::LeftButton);
}

// The start-up defaults of one lens type, with some values of the test's own.
QMap<QString, QVariant> lensType(int type, const QMap<QString, QVariant>& own = {})
{
    // The number becomes part of the group name: type 2 gives keys such as
    // "LENSTYPE2_LENS/fScaleX".
    const QString g = QStringLiteral("LENSTYPE%1_").arg(type);
    // The active type stays 1 whatever type is asked for. lensTypeSwitch depends on this: it
    // merges the seeds of types 1 and 2 and still starts on type 1.
    QMap<QString, QVariant> seed{{"LENS/iLensType", 1}};
    // These are factors, so 1.0 is neutral: it becomes 10000 in a scale field and 0 in a
    // correction field.
    for (const char* k : {"fScaleX", "fScaleY", "fDistorX", "fDistorY", "fOrthoX", "fOrthoY", "fTrapezoidX",
                          "fTrapezoidY"})
        seed.insert(g + "LENS/" + k, 1.0);
    seed.insert(g + "PREVIEW/fRedLaserScaleX", 1.0);
    seed.insert(g + "PREVIEW/fRedLaserScaleY", 1.0);
    seed.insert(g + "LENS/iLensSize", 100);
    seed.insert(g + "LENS/bMirrorX", 1);
    seed.insert(g + "LENS/bMirrorY", 1);
    // Inserted last because QMap::insert replaces an existing key, which lets the test's own
    // values win over the defaults above.
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        seed.insert(it.key(), it.value());
    return seed;
}

} // namespace

// The lens page and its dialogs against the simulated machine: the keys of
// each lens type in config.ini, the lens and calibration blocks byte by
// byte, and the ranges the calibration block's 16-bit fields can carry.
class TestSettingsLens : public QObject
{
    Q_OBJECT
private slots:
    // QtTest uses one object for all test functions and runs cleanup after each function and each
    // data row. Dropping the rig here gives the next run a fresh program, settings folder and
    // machine.
    void cleanup() { rig.reset(); }

    void defaultBlocks();
    void coefficientEdits_data();
    void coefficientEdits();
    void swapTwiceRestores();
    void lensSize();
    void rangesAreTheSettingsLimits_data();
    void rangesAreTheSettingsLimits();
    void rectFollowsLensSize();
    void mirrorKeepsOffset_data();
    void mirrorKeepsOffset();
    void offsetsFitTheBlock();
    void scaleCalculation();
    void zeroMeasurementRefused();
    void lensTypeSwitch();
    void previewStopsOnHide();
    void testMark();
    void testMarkKeepsUserDesign();
    void realSizeDialog();
    void redLaserParamDialog();
    void lensOffsetsReachTheMachine_data();
    void lensOffsetsReachTheMachine();
    void lensOffsetsCancel();

private:
    // Opens the dialog through the main window and switches to the lens page. The first use of
    // rig-> in a test also builds a default rig if none was assigned.
    SettingLensWnd* page() { return rig->open<SettingLensWnd>(SettingMain::WND_LENS); }
    template <class T>
    T* w(const char* name)
    {
        // Looks up the control without opening or showing the page, so a test calls page() before
        // it clicks or types. A misspelt name gives a null pointer.
        return rig->dialog()->page(SettingMain::WND_LENS)->findChild<T*>(QLatin1String(name));
    }
    QDoubleSpinBox* box(const char* name) { return w<QDoubleSpinBox>(name); }
    // Waits for the n-th set of the block and returns what the machine holds.
    QByteArray cali(int n)
    {
        // Returns the machine's present state, not a copy of the n-th block: if more sets have
        // arrived by then, the latest one is seen. The text returned on a timeout can't equal a
        // real block, so the comparison fails with a readable reason.
        return rig->waitSets("PARAM_CALI", n) ? rig->sim.state().cali : QByteArray("timed out");
    }
    QByteArray lens(int n)
    {
        return rig->waitSets("PARAM_LENS", n) ? rig->sim.state().lens : QByteArray("timed out");
    }
    // Built on first use through operator->. A test with its own seed calls reset() first, since
    // make_unique builds the new rig before the assignment would destroy an old one, and two whole
    // programs would exist at once.
    RigHolder rig;
};

void TestSettingsLens::defaultBlocks()
{
    QVERIFY(rig->connect());
    page();
    QVERIFY(w<QRadioButton>("radioLensType1")->isChecked());
    QCOMPARE(box("dspinLensSize")->value(), 100.0);
    QCOMPARE(box("dspinRectSize")->value(), 90.0);
    QVERIFY(w<QCheckBox>("chkXReverse")->isChecked());
    QVERIFY(w<QCheckBox>("chkYReverse")->isChecked());
    QVERIFY(!w<QCheckBox>("chkXYSwap")->isChecked());
    QCOMPARE(box("dspinMarkSpeed")->value(), 900.0);
    QCOMPARE(box("dspinMarkFreq")->value(), 90.0);
    QCOMPARE(box("dspinMarkPower")->value(), 90.0);
    // Showing sends nothing.
    QTest::qWait(100);
    // Nothing can be waited for when the expected result is silence, hence the fixed pause before
    // counting.
    QCOMPARE(rig->sets("PARAM_CALI").size(), 0);
    QCOMPARE(rig->sets("PARAM_LENS").size(), 0);
    // Choosing the lens type again sends both blocks of the defaults.
    QTest::mouseClick(w<QRadioButton>("radioLensType1"), Qt::LeftButton);
    // Five bytes: the size in millimetres as two big-endian bytes (0x0064 is 100), then one byte
    // each for swap, mirror X and mirror Y.
    QCOMPARE(lens(1), kDefaultLens);
    QCOMPARE(cali(1), kDefaultCali);
    QCOMPARE(rig->sets("PARAM_LENS").first().value("length").toInt(), 5);
    // Fourteen fields of two bytes each.
    QCOMPARE(rig->sets("PARAM_CALI").first().value("length").toInt(), 28);
    QCOMPARE(rig->config().value("LENS/iLensType"), QStringLiteral("1"));
}

void TestSettingsLens::coefficientEdits_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    // The index of the 16-bit field in the calibration block, so the field starts at byte 2 x
    // index.
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("value");
    // A scale is sent whole: 1.0227 x 10000 is 10227. The corrections below send only their
    // distance from 1, so 1.0125 becomes 125 and 0.99 becomes -100.
    QTest::newRow("scale X") << "dspinScaleX" << "LENSTYPE1_LENS/fScaleX" << "1.0227" << 0 << 10227;
    QTest::newRow("scale Y") << "dspinScaleY" << "LENSTYPE1_LENS/fScaleY" << "0.98" << 1 << 9800;
    QTest::newRow("distortion X") << "dspinDistorX" << "LENSTYPE1_LENS/fDistorX" << "1.0125" << 2 << 125;
    QTest::newRow("distortion Y") << "dspinDistorY" << "LENSTYPE1_LENS/fDistorY" << "0.99" << 3 << -100;
    QTest::newRow("shear X") << "dspinOrthoX" << "LENSTYPE1_LENS/fOrthoX" << "1.5" << 4 << 5000;
    QTest::newRow("shear Y") << "dspinOrthoY" << "LENSTYPE1_LENS/fOrthoY" << "0.5" << 5 << -5000;
    QTest::newRow("trapezoid X") << "dspinTrapezoidX" << "LENSTYPE1_LENS/fTrapezoidX" << "1.001" << 6 << 10;
    // The smallest step: (0.9999 - 1) x 10000 is -1. Cutting off the decimals instead of rounding
    // could turn this into 0.
    QTest::newRow("trapezoid Y") << "dspinTrapezoidY" << "LENSTYPE1_LENS/fTrapezoidY" << "0.9999" << 7 << -1;
    QTest::newRow("red scale X") << "dspinRedLaserScaleX" << "LENSTYPE1_PREVIEW/fRedLaserScaleX" << "1.25" << 8 << 12500;
    QTest::newRow("red scale Y") << "dspinRedLaserScaleY" << "LENSTYPE1_PREVIEW/fRedLaserScaleY" << "2" << 9 << 20000;
    // Millimetres of a 100 mm field at scale 1: x 65535 / 100, rounded.
    QTest::newRow("red offset X") << "dspinRedLaserOffsetX" << "LENSTYPE1_PREVIEW/fRedLaserOffsetX" << "10" << 10 << 6554;
    // Here -2.5 x 655.35 is -1638.375, which rounds to -1638. The row above rounds 6553.5 up to
    // 6554.
    QTest::newRow("red offset Y") << "dspinRedLaserOffsetY" << "LENSTYPE1_PREVIEW/fRedLaserOffsetY" << "-2.5" << 11 << -1638;
}

void TestSettingsLens::coefficientEdits()
{
    QFETCH(QString, control);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(int, field);
    QFETCH(int, value);
    QVERIFY(rig->connect());
    page();
    typeInto(box(qPrintable(control)), typed);
    QList<int> fields = {10000, 10000, 0, 0, 0, 0, 0, 0, 10000, 10000, 0, 0, 0, 0};
    // Starts from the defaults and changes a single field, so an edit that leaks into a
    // neighbouring field fails as well.
    fields[field] = value;
    QByteArray expected;
    for (int v : fields)
        expected += s16s({v});
    QCOMPARE(cali(1).toHex(), expected.toHex());
    // Compared as numbers, so the way the file writes them, such as "2" or "2.0", does not matter.
    QCOMPARE(rig->config().value(key).toDouble(), typed.toDouble());
}

void TestSettingsLens::swapTwiceRestores()
{
    // The seed gives X and Y different values, since a swap of equal values would look the same as
    // no swap at all.
    rig.reset();
    rig = std::make_unique<Rig>(lensType(1, {{"LENSTYPE1_LENS/fScaleX", 1.1},
                                             {"LENSTYPE1_LENS/fScaleY", 0.9},
                                             {"LENSTYPE1_LENS/fOrthoX", 1.2},
                                             {"LENSTYPE1_PREVIEW/fRedLaserOffsetX", 12.5},
                                             {"LENSTYPE1_PREVIEW/fRedLaserOffsetY", -3}}));
    QVERIFY(rig->connect());
    page();
    const QMap<QString, QString> before = rig->config();
    w<QCheckBox>("chkXYSwap")->click();
    // Read straight after the click with no wait, so the test also requires the page to have
    // stored everything before the click returns.
    QMap<QString, QString> swapped = rig->config();
    QCOMPARE(swapped.value("LENSTYPE1_LENS/bXYSwap"), QStringLiteral("1"));
    QCOMPARE(swapped.value("LENSTYPE1_LENS/fScaleX").toDouble(), 0.9);
    QCOMPARE(swapped.value("LENSTYPE1_LENS/fScaleY").toDouble(), 1.1);
    QCOMPARE(swapped.value("LENSTYPE1_LENS/fOrthoY").toDouble(), 1.2);
    QCOMPARE(swapped.value("LENSTYPE1_PREVIEW/fRedLaserOffsetX").toDouble(), -3.0);
    QCOMPARE(swapped.value("LENSTYPE1_PREVIEW/fRedLaserOffsetY").toDouble(), 12.5);
    // The third byte is the swap flag. The size and the mirrors stay as they were.
    QCOMPARE(lens(1), QByteArray::fromHex("0064010101"));
    // Offsets travel in field units of their own axis' scale.
    QCOMPARE(cali(1).toHex(),
             s16s({9000, 11000, 0, 0, 0, 2000, 0, 0, 10000, 10000, qRound(-3 * 0.9 * 655.35),
                   qRound(12.5 * 1.1 * 655.35), 0, 0})
                 .toHex());
    // Swapping again must bring back each listed key, including the ones left at 1.0 and the swap
    // flag itself.
    w<QCheckBox>("chkXYSwap")->click();
    const QMap<QString, QString> after = rig->config();
    for (const char* key : {"LENSTYPE1_LENS/fScaleX", "LENSTYPE1_LENS/fScaleY", "LENSTYPE1_LENS/fOrthoX",
                            "LENSTYPE1_LENS/fOrthoY", "LENSTYPE1_LENS/fDistorX", "LENSTYPE1_LENS/fTrapezoidY",
                            "LENSTYPE1_PREVIEW/fRedLaserScaleX", "LENSTYPE1_PREVIEW/fRedLaserOffsetX",
                            "LENSTYPE1_PREVIEW/fRedLaserOffsetY", "LENSTYPE1_LENS/bXYSwap"})
        QCOMPARE(after.value(key).toDouble(), before.value(key).toDouble());
}

void TestSettingsLens::lensSize()
{
    QVERIFY(rig->connect());
    page();
    // A field of 0 mm has no scale: the smallest field is 1 mm.
    QCOMPARE(box("dspinLensSize")->minimum(), 1.0);
    // The rectangle was 90 mm on a 100 mm lens. The new maximum of 80 pulls it down to 80.
    typeInto(box("dspinLensSize"), "80");
    QCOMPARE(box("dspinRectSize")->value(), 80.0);
    QCOMPARE(box("dspinRectSize")->maximum(), 80.0);
    QCOMPARE(lens(1), QByteArray::fromHex("0050000101"));
    const QMap<QString, QString> ini = rig->config();
    QCOMPARE(ini.value("LENSTYPE1_LENS/iLensSize"), QStringLiteral("80"));
    // The key holds a percentage of the lens size, not millimetres: 80 mm on an 80 mm lens is 100.
    QCOMPARE(ini.value("LENSTYPE1_LENS/iRectSize"), QStringLiteral("100"));
    // The lens size alone does not send the calibration block.
    QTest::qWait(100);
    QCOMPARE(rig->sets("PARAM_CALI").size(), 0);
    // The work area follows the new field.
    QCOMPARE(rig->f.doc()->m_fDevWidth, 80.0f);
}

void TestSettingsLens::rangesAreTheSettingsLimits_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    // The scales travel x 10000 in signed 16 bits.
    QTest::newRow("lens size") << "dspinLensSize" << "LENSTYPE1_LENS/iLensSize" << 1.0 << 20000.0;
    // 3.2767 x 10000 is 32767, the largest signed 16-bit value. One step more would wrap to a
    // negative scale.
    QTest::newRow("scale X") << "dspinScaleX" << "LENSTYPE1_LENS/fScaleX" << 0.1 << 3.2767;
    QTest::newRow("scale Y") << "dspinScaleY" << "LENSTYPE1_LENS/fScaleY" << 0.1 << 3.2767;
}

// A box offers what the settings reader accepts from "config.ini", no more.
void TestSettingsLens::rangesAreTheSettingsLimits()
{
    QFETCH(QString, control);
    QFETCH(QString, key);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    // No connection is made: the ranges must hold without a machine.
    page();
    const SettingsTable::Limit* limit = SettingsTable::limitOf(key);
    QVERIFY(limit);
    QCOMPARE(limit->min, minimum);
    QCOMPARE(limit->max, maximum);
    QCOMPARE(box(qPrintable(control))->minimum(), minimum);
    QCOMPARE(box(qPrintable(control))->maximum(), maximum);
}

void TestSettingsLens::rectFollowsLensSize()
{
    rig.reset();
    rig = std::make_unique<Rig>(QMap<QString, QVariant>{{"LENS/iLensType", 1},
                                                          {"LENSTYPE1_LENS/iLensSize", 150},
                                                          {"LENSTYPE1_LENS/iRectSize", 20}});
    page();
    // 135 is 90 % of the 150 mm lens, the same share as 90 mm on the default 100 mm. The seeded 20
    // does not show, neither as 20 mm nor as 20 %, which would be 30 mm.
    QCOMPARE(box("dspinRectSize")->value(), 135.0);
}

void TestSettingsLens::mirrorKeepsOffset_data()
{
    QTest::addColumn<int>("lensSize");
    QTest::addColumn<double>("offset");
    QTest::newRow("30 mm on 100 mm") << 100 << 30.0;
    QTest::newRow("-30 mm on 100 mm") << 100 << -30.0;
    QTest::newRow("60 mm on 200 mm") << 200 << 60.0;
    // The very edge of the offset range, so the negated value has to fit as well.
    QTest::newRow("the widest on 100 mm") << 100 << 49.99;
}

void TestSettingsLens::mirrorKeepsOffset()
{
    QFETCH(int, lensSize);
    QFETCH(double, offset);
    rig.reset();
    rig = std::make_unique<Rig>(lensType(1, {{"LENSTYPE1_LENS/iLensSize", lensSize},
                                             {"LENSTYPE1_PREVIEW/fRedLaserOffsetX", offset},
                                             {"LENSTYPE1_PREVIEW/fRedLaserOffsetY", offset}}));
    QVERIFY(rig->connect());
    page();
    // Checks that the page took the seeded offset without clamping it. Otherwise the negation
    // below would be tested on another value.
    QCOMPARE(box("dspinRedLaserOffsetX")->value(), offset);
    w<QCheckBox>("chkXReverse")->click();
    w<QCheckBox>("chkYReverse")->click();
    const QMap<QString, QString> ini = rig->config();
    // Turning a mirror off flips the sign of the offset on its own axis and leaves its size alone.
    QCOMPARE(ini.value("LENSTYPE1_PREVIEW/fRedLaserOffsetX").toDouble(), -offset);
    QCOMPARE(ini.value("LENSTYPE1_PREVIEW/fRedLaserOffsetY").toDouble(), -offset);
    QCOMPARE(ini.value("LENSTYPE1_LENS/bMirrorX"), QStringLiteral("0"));
    // Two clicks send two lens blocks. mid(2) skips the size bytes, which differ between the rows,
    // and leaves swap and both mirrors at 0.
    QCOMPARE(lens(2).mid(2).toHex(), QByteArray("000000"));
    // Mirroring back restores the offset.
    w<QCheckBox>("chkXReverse")->click();
    QCOMPARE(rig->config().value("LENSTYPE1_PREVIEW/fRedLaserOffsetX").toDouble(), offset);
}

void TestSettingsLens::offsetsFitTheBlock()
{
    QVERIFY(rig->connect());
    page();
    // 100 mm at scale 1: 655.35 field units a millimetre, 32767 at most.
    QCOMPARE(box("dspinRedLaserOffsetX")->maximum(), 49.99);
    QCOMPARE(box("dspinRedLaserOffsetX")->minimum(), -49.99);
    QCOMPARE(box("dspinScaleX")->maximum(), 3.2767);
    typeInto(box("dspinRedLaserOffsetX"), "49.99");
    // Byte 20 is where field 10, the red-light X offset, starts.
    QCOMPARE(cali(1).mid(20, 2).toHex(), s16s({qRound(49.99 * 655.35)}).toHex());
    // A larger scale narrows the offset range; the offset kept is stored.
    typeInto(box("dspinScaleX"), "2");
    // At scale 2 a millimetre is 1310.7 units, so the limit drops to 32767 / 1310.7 = 24.9996, cut
    // to 24.99. The 49.99 typed above has to shrink with it, in the file too.
    QCOMPARE(box("dspinRedLaserOffsetX")->maximum(), 24.99);
    QCOMPARE(rig->config().value("LENSTYPE1_PREVIEW/fRedLaserOffsetX").toDouble(), 24.99);
    // The block with the new scale need not be the second one sent (the
    // offset box's own edits send blocks too): wait for it.
    QTRY_COMPARE(rig->sim.state().cali.left(2).toHex(), s16s({20000}).toHex());
    const QByteArray block = rig->sim.state().cali;
    QCOMPARE(block.mid(20, 2).toHex(), s16s({qRound(24.99 * 2 * 655.35)}).toHex());
    // The engine had nothing to clamp.
    QVERIFY(qAbs(qRound(24.99 * 2 * 655.35)) <= 32767);
}

void TestSettingsLens::scaleCalculation()
{
    QVERIFY(rig->connect());
    SettingLensWnd* p = page();
    // Set up before the click, because the click returns only after the panel has closed.
    onPanel(p, [](RealSizeDialog* panel) {
        QCOMPARE(panel->findChild<QLabel*>("lblDstSize")->text(), QStringLiteral("90"));
        QCOMPARE(panel->findChild<QDoubleSpinBox*>("spinRealSize")->value(), 0.0);
        measure(panel, "88", true);
    });
    QTest::mouseClick(w<QPushButton>("btnCalcScaleX"), Qt::LeftButton);
    // The new scale is the nominal size over the measured one: 90 / 88 = 1.02272..., kept to four
    // decimals.
    QCOMPARE(box("dspinScaleX")->value(), 1.0227);
    QCOMPARE(rig->config().value("LENSTYPE1_LENS/fScaleX").toDouble(), 1.0227);
    QCOMPARE(cali(1).left(4).toHex(), s16s({10227, 10000}).toHex());
    // The used panel must be gone, or the next onPanel could find it instead of the new one.
    QVERIFY(!p->findChild<RealSizeDialog*>());
    // Cancel changes nothing.
    onPanel(p, [](RealSizeDialog* panel) { measure(panel, "50", false); });
    QTest::mouseClick(w<QPushButton>("btnCalcScaleY"), Qt::LeftButton);
    QCOMPARE(box("dspinScaleY")->value(), 1.0);
    QTest::qWait(100);
    // Still the one block from the X calculation, so the cancelled Y run sent nothing.
    QCOMPARE(rig->sets("PARAM_CALI").size(), 1);
}

void TestSettingsLens::zeroMeasurementRefused()
{
    QVERIFY(rig->connect());
    SettingLensWnd* p = page();
    QStringList texts;
    onPanel(p, [&texts](RealSizeDialog* panel) {
        // Set up before measure(), because pressing OK is what opens the message box and the
        // answer must already be polling for it.
        answerBoxes({QMessageBox::Ok}, &texts);
        measure(panel, "0", true);
    });
    QTest::mouseClick(w<QPushButton>("btnCalcScaleX"), Qt::LeftButton);
    // Comparing the whole list also proves that only one box was answered.
    QCOMPARE(texts, QStringList{QString::fromUtf8("实际尺寸必须大于0!")});
    QCOMPARE(box("dspinScaleX")->value(), 1.0);
    QCOMPARE(rig->config().value("LENSTYPE1_LENS/fScaleX").toDouble(), 1.0);
    QTest::qWait(100);
    QCOMPARE(rig->sets("PARAM_CALI").size(), 0);
}

void TestSettingsLens::lensTypeSwitch()
{
    rig.reset();
    QMap<QString, QVariant> seed = lensType(1);
    const QMap<QString, QVariant> second =
        lensType(2, {{"LENSTYPE2_LENS/iLensSize", 150}, {"LENSTYPE2_LENS/bMirrorX", 0}, {"LENSTYPE2_LENS/fScaleX", 1.5}});
    // Both seeds hold "LENS/iLensType" as 1, so the merge leaves the first type active.
    for (auto it = second.cbegin(); it != second.cend(); ++it)
        seed.insert(it.key(), it.value());
    rig = std::make_unique<Rig>(seed);
    QVERIFY(rig->connect());
    page();
    QTest::mouseClick(w<QRadioButton>("radioLensType2"), Qt::LeftButton);
    QCOMPARE(rig->config().value("LENS/iLensType"), QStringLiteral("2"));
    QCOMPARE(box("dspinLensSize")->value(), 150.0);
    QCOMPARE(box("dspinScaleX")->value(), 1.5);
    QVERIFY(!w<QCheckBox>("chkXReverse")->isChecked());
    // 0x0096 is 150 mm. The zero in the fourth byte is the mirror X that the second type turns
    // off.
    QCOMPARE(lens(1), QByteArray::fromHex("0096000001"));
    QCOMPARE(cali(1).left(4).toHex(), s16s({15000, 10000}).toHex());
    // Edits now go under the second type's keys.
    typeInto(box("dspinDistorX"), "1.1");
    QCOMPARE(rig->config().value("LENSTYPE2_LENS/fDistorX").toDouble(), 1.1);
    // The first type's value must stay untouched, which shows that the edit went to the active
    // type's group alone.
    QCOMPARE(rig->config().value("LENSTYPE1_LENS/fDistorX").toDouble(), 1.0);
}

void TestSettingsLens::previewStopsOnHide()
{
    QVERIFY(rig->connect());
    rig->f.facade()->setLensSize(100);
    rig->f.facade()->createText(QStringLiteral("preview"));
    page();
    QTest::mouseClick(w<QPushButton>("btnRedLaser"), Qt::LeftButton);
    QVERIFY(w<QPushButton>("btnRedLaser")->isChecked());
    QVERIFY(rig->waitControl("CONTROL_START_PREVIEW"));
    // Switching to another page hides the lens page, and that alone must stop the preview and
    // release the button.
    rig->dialog()->openSettingWnd(SettingMain::WND_COMMON);
    QVERIFY(rig->waitControl("CONTROL_STOP_PREVIEW"));
    QVERIFY(!w<QPushButton>("btnRedLaser")->isChecked());
    // Showing the page again starts nothing.
    QTest::qWait(300);
    // The log is cleared after the pause, so the count below sees only commands sent since the
    // page was shown again.
    rig->sim.clearCommandLog();
    rig->dialog()->openSettingWnd(SettingMain::WND_LENS);
    QTest::qWait(200);
    QCOMPARE(rig->sim.commandsNamed("CONTROL_START_PREVIEW").size(), 0);
}

void TestSettingsLens::testMark()
{
    QVERIFY(rig->connect());
    page();
    // No setting was edited, so both blocks checked next are sent by the test mark itself.
    QTest::mouseClick(w<QPushButton>("btnMark"), Qt::LeftButton);
    QCOMPARE(lens(1), kDefaultLens);
    QCOMPARE(cali(1), kDefaultCali);
    QVERIFY(rig->waitControl("CONTROL_START_MARK", 1, 10000));
    QVERIFY(!rig->f.doc()->getScene()->items().isEmpty());
}

// The test refuses to replace the user's design on its own: the page asks
// first, and a cancel marks nothing at all.
void TestSettingsLens::testMarkKeepsUserDesign()
{
    QVERIFY(rig->connect());
    rig->f.facade()->createRect();
    rig->f.facade()->createText(QStringLiteral("USER"));
    const QList<CObjBase*> design = rig->f.doc()->getObjList(1);
    QCOMPARE(design.size(), 2);
    page();

    // An accepted start is announced at once; the job's data follows, queued.
    QSignalSpy started(rig->f.facade(), &EditObjectView::sendMarkDataSig);
    QString asked;
    // The box is modal and blocks the click, so its answer has to be waiting beforehand.
    answerNextBox(QMessageBox::Cancel, &asked);
    QTest::mouseClick(w<QPushButton>("btnMark"), Qt::LeftButton);
    QCOMPARE(started.count(), 0); // the design is not marked
    QCOMPARE(asked, QStringLiteral("是否保存当前文件？"));
    // Compares object pointers, so the design must be the very same objects, not an equal rebuilt
    // copy.
    QCOMPARE(rig->f.doc()->getObjList(1), design);

    // Not saved: the test takes the design's place, untitled, and is marked.
    asked.clear();
    // The text was cleared first, so the check below can't pass on what the first box said.
    answerNextBox(QMessageBox::No, &asked);
    QTest::mouseClick(w<QPushButton>("btnMark"), Qt::LeftButton);
    QTRY_COMPARE(asked, QStringLiteral("是否保存当前文件？"));
    // The spy has counted since before the first click, so 1 in total belongs to this second run.
    QCOMPARE(started.count(), 1);
    QVERIFY(rig->waitControl("CONTROL_START_MARK", 1, 10000));
    QCOMPARE(rig->f.doc()->getObjList(1).size(), 3); // square with its cross, "X+" and "Y+"
    QVERIFY(rig->f.window->isUntitled());
}

void TestSettingsLens::realSizeDialog()
{
    RealSizeDialog cancelled;
    cancelled.setDstSize(87.5f);
    QCOMPARE(cancelled.findChild<QLabel*>("lblDstSize")->text(), QStringLiteral("87.5"));
    // Queued before myexec(), which returns only when the dialog is done. The timer fires once
    // myexec() runs its event loop.
    QTimer::singleShot(0, [&] { measure(&cancelled, "70", false); });
    cancelled.myexec();
    QVERIFY(!cancelled.isChanged());
    QVERIFY(!cancelled.isVisible());

    RealSizeDialog accepted;
    QTimer::singleShot(0, [&] { measure(&accepted, "88", true); });
    accepted.myexec();
    QVERIFY(accepted.isChanged());
    QCOMPARE(accepted.value(), 88.0f);
    // Escape ends a run too.
    RealSizeDialog escaped;
    // QDialog handles the Escape key by calling reject(), so calling it directly takes the same
    // way out.
    QTimer::singleShot(0, [&] { escaped.reject(); });
    escaped.myexec();
    QVERIFY(!escaped.isChanged());
}

void TestSettingsLens::redLaserParamDialog()
{
    page();
    auto* dialog = topLevel<RedLaserParamDialog>();
    QVERIFY(dialog);
    QTest::mouseClick(w<QPushButton>("btnRedLaserParam"), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    dialog->findChild<QCheckBox*>("chkOnlyPreviewBox")->click();
    typeInto(dialog->findChild<QSpinBox*>("spinBox"), "1200");
    // The dialog is left with btnClose rather than btnOK, and the edits must be stored all the
    // same.
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    const QMap<QString, QString> ini = rig->config();
    QCOMPARE(ini.value("PREVIEW/previewOutline"), QStringLiteral("1"));
    QCOMPARE(ini.value("PREVIEW/previewSpeed"), QStringLiteral("1200"));
    // Changes the hidden dialog behind the settings' back. The check after reopening passes only
    // if showing it loads the stored values again.
    dialog->findChild<QCheckBox*>("chkOnlyPreviewBox")->setChecked(false);
    QTest::mouseClick(w<QPushButton>("btnRedLaserParam"), Qt::LeftButton);
    QVERIFY(dialog->findChild<QCheckBox*>("chkOnlyPreviewBox")->isChecked());
    QCOMPARE(dialog->findChild<QSpinBox*>("spinBox")->value(), 1200);
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
}

void TestSettingsLens::lensOffsetsReachTheMachine_data()
{
    QTest::addColumn<int>("laserType");
    QTest::addColumn<QString>("group");
    QTest::newRow("fiber") << 1 << "LENSTYPE1_FIBER_LENS";
    // Types 1 and 3 lead to the same group, while the other types each have their own.
    QTest::newRow("MOPA shares the fiber offsets") << 3 << "LENSTYPE1_FIBER_LENS";
    QTest::newRow("CO2") << 0 << "LENSTYPE1_CO2_LENS";
    QTest::newRow("UV") << 2 << "LENSTYPE1_UV_LENS";
    QTest::newRow("YAG has its own") << 4 << "LENSTYPE1_YAG_LENS";
    QTest::newRow("blue") << 5 << "LENSTYPE1_BLUE_LENS";
}

void TestSettingsLens::lensOffsetsReachTheMachine()
{
    QFETCH(int, laserType);
    QFETCH(QString, group);
    rig.reset();
    // Another kind's offsets are there already and must stay.
    rig = std::make_unique<Rig>(QMap<QString, QVariant>{{"LASER/iLaserType", laserType},
                                                          {"LENSTYPE1_UV_LENS/fLenOffsetX", laserType == 2 ? 0.0 : 7.0}});
    QVERIFY(rig->connect());
    page();
    auto* dialog = topLevel<SetLenOtherDialog>();
    QVERIFY(dialog);
    QTest::mouseClick(w<QPushButton>("btnOther"), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    // Zero although 7.0 is seeded for UV: the dialog must read the group of the active laser type.
    QCOMPARE(dialog->findChild<QDoubleSpinBox*>("dspinOffsetX")->value(), 0.0);
    typeInto(dialog->findChild<QDoubleSpinBox*>("dspinOffsetX"), "1.5");
    typeInto(dialog->findChild<QDoubleSpinBox*>("dspinOffsetY"), "-2");
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    const QMap<QString, QString> ini = rig->config();
    QCOMPARE(ini.value(group + "/fLenOffsetX").toDouble(), 1.5);
    QCOMPARE(ini.value(group + "/fLenOffsetY").toDouble(), -2.0);
    // Skipped for UV itself, since there the key is the one just edited.
    if (laserType != 2)
        QCOMPARE(ini.value("LENSTYPE1_UV_LENS/fLenOffsetX").toDouble(), 7.0);
    // The first block already carries both offsets, so nothing may be sent while they are typed,
    // only on OK. The last two fields become 983 (from 983.025) and -1311 (from -1310.7).
    QCOMPARE(cali(1).toHex(),
             s16s({10000, 10000, 0, 0, 0, 0, 0, 0, 10000, 10000, 0, 0, qRound(1.5 * 655.35), qRound(-2 * 655.35)})
                 .toHex());
    // The next showing reads the stored offsets back.
    QTest::mouseClick(w<QPushButton>("btnOther"), Qt::LeftButton);
    QCOMPARE(dialog->findChild<QDoubleSpinBox*>("dspinOffsetX")->value(), 1.5);
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
}

void TestSettingsLens::lensOffsetsCancel()
{
    rig.reset();
    rig = std::make_unique<Rig>(QMap<QString, QVariant>{{"LASER/iLaserType", 1},
                                                          {"LENSTYPE1_FIBER_LENS/fLenOffsetX", 3.0}});
    QVERIFY(rig->connect());
    page();
    auto* dialog = topLevel<SetLenOtherDialog>();
    QTest::mouseClick(w<QPushButton>("btnOther"), Qt::LeftButton);
    typeInto(dialog->findChild<QDoubleSpinBox*>("dspinOffsetX"), "9");
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    // Cancel must neither store the 9 nor, as checked below, send a block.
    QCOMPARE(rig->config().value("LENSTYPE1_FIBER_LENS/fLenOffsetX").toDouble(), 3.0);
    QTest::qWait(100);
    QCOMPARE(rig->sets("PARAM_CALI").size(), 0);
    QTest::mouseClick(w<QPushButton>("btnOther"), Qt::LeftButton);
    // The dialog object is reused and was left with 9 typed in, so 3.0 shows that opening it reads
    // the settings afresh.
    QCOMPARE(dialog->findChild<QDoubleSpinBox*>("dspinOffsetX")->value(), 3.0);
}

// Supplies main() with the QApplication that the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestSettingsLens)
#include "tst_settings1_lens.moc"
