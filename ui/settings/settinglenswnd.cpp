/*
 * Edits the lens settings of the selected lens type and passes them on to the machine. The type
 * picks m_strPrefix, and every per-type setting is read and written through key(), so the prefix
 * has to change before the boxes are refilled. A finished edit goes from the box to the store and
 * then, for values the machine needs, out through EditObjectView. Those send calls are given no
 * values, so storing comes first throughout. The red-light offsets depend on field size and
 * scales, so a change to either goes through limitOffsets.
 */
#include "settinglenswnd.h"
#include "ui_settinglenswnd.h"

#include <QButtonGroup>
#include <QHideEvent>
#include <QShowEvent>

#include "app/services/appproperties.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/widgets/mainwindowservices.h"
#include "document/facade/editobjectview.h"
#include "ui/settings/lenslimits.h"
#include "ui/settings/realsizedialog.h"
#include "ui/settings/redlaserparamdialog.h"
#include "ui/settings/setlenotherdialog.h"

using namespace SettingKeys;

SettingLensWnd::SettingLensWnd(QWidget* parent)
    : SettingPage(parent)
    , ui(new Ui::SettingLensWnd)
{
    // Also joins the on_ slots by name. They listen to editingFinished and clicked, which setValue
    // and setChecked do not emit, so code may fill the boxes without storing or sending anything.
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    // The ranges are the settings' own limits: the calibration block carries
    // scales x 10000 in 16 bits, and a field of 0 mm would make every offset
    // infinite.
    ui->dspinLensSize->setRange(LensLimits::kLensSizeMin, LensLimits::kLensSizeMax);
    ui->dspinScaleX->setRange(LensLimits::kScaleMin, LensLimits::kScaleMax);
    ui->dspinScaleY->setRange(LensLimits::kScaleMin, LensLimits::kScaleMax);

    m_pLensTypes = new QButtonGroup(this);
    // The button ids are the lens type numbers themselves: idClicked's id is stored as LensType
    // and looked up again by initCalPageData.
    m_pLensTypes->addButton(ui->radioLensType1, 1);
    m_pLensTypes->addButton(ui->radioLensType2, 2);
    connect(m_pLensTypes, &QButtonGroup::idClicked, this, &SettingLensWnd::radioLensTypeClicked);

    m_pRedLaserParam = new RedLaserParamDialog(nullptr);
    m_pRedLaserParam->setObjectName(QStringLiteral("RedLaserParamDialog"));
    m_pLenOther = new SetLenOtherDialog(m_pParamManage, nullptr);
    m_pLenOther->setObjectName(QStringLiteral("SetLenOtherDialog"));
    m_pRedLaserParam->hide();
    m_pLenOther->hide();
    // The empty qOverload picks the finished signal without arguments.
    connect(m_pRedLaserParam, qOverload<>(&PopupDialog::finished), this, &SettingLensWnd::setLenOtherFinished);
    connect(m_pLenOther, qOverload<>(&PopupDialog::finished), this, &SettingLensWnd::setLenOtherFinished);
    // The offsets entered there belong in the calibration block.
    connect(m_pLenOther, &SetLenOtherDialog::offsetsStored, this, [this] {
        if (EditObjectView* edit = editObject())
            edit->setCalibration();
    });

    // The casts give the braced list one element type, without which the loop cannot deduce it.
    // Only the widgets are hidden; their slots stay joined.
    for (QWidget* w : {static_cast<QWidget*>(ui->btnUp), static_cast<QWidget*>(ui->btnLeft),
                       static_cast<QWidget*>(ui->btnRight), static_cast<QWidget*>(ui->btnDown),
                       static_cast<QWidget*>(ui->dspinRedCalStep)})
        w->hide();
}

SettingLensWnd::~SettingLensWnd()
{
    // The two dialogs are windows of their own, owned by the page.
    delete m_pRedLaserParam;
    delete m_pLenOther;
    delete ui;
}

// Refills the page from the store for the lens type stored there. It stores and sends nothing, so
// a caller that has changed the type must send the blocks itself.
void SettingLensWnd::initCalPageData()
{
    const int type = readParam(QLatin1String(LensType)).toInt();
    if (QAbstractButton* radio = m_pLensTypes->button(type)) {
        radio->setChecked(true);
    } else {
        // Neither lens type: no radio button stays checked.
        m_pLensTypes->setExclusive(false);
        // An exclusive group does not let its checked button be unchecked, so exclusiveness is
        // lifted around these two calls.
        ui->radioLensType1->setChecked(false);
        ui->radioLensType2->setChecked(false);
        m_pLensTypes->setExclusive(true);
    }
    // Must come before the first key() below, or the values of the previously shown type would be
    // loaded. Type 2 gives the keys beginning with LENSTYPE2_.
    m_strPrefix = QString::fromLatin1(LensTypePrefix).arg(type);

    const int lensSize = readParam(key(LensSize)).toInt();
    ui->dspinLensSize->setValue(lensSize);
    // Takes the box's value, which is already clamped to the lens range, rather than the stored
    // number. The maximum has to be in place before the square's own value is set further down: a
    // stored field of 175 gives 157.5 there, cut to 157.
    ui->dspinRectSize->setMaximum(ui->dspinLensSize->value());
    ui->chkXReverse->setChecked(readParam(key(LensMirrorX)).toBool());
    ui->chkYReverse->setChecked(readParam(key(LensMirrorY)).toBool());
    ui->chkXYSwap->setChecked(readParam(key(LensXYSwap)).toBool());
    auto real = [this](const char* name) { return double(readParam(key(name)).toFloat()); };
    ui->dspinDistorX->setValue(real(LensDistorX));
    ui->dspinDistorY->setValue(real(LensDistorY));
    ui->dspinOrthoX->setValue(real(LensOrthoX));
    ui->dspinOrthoY->setValue(real(LensOrthoY));
    ui->dspinTrapezoidX->setValue(real(LensTrapezoidX));
    ui->dspinTrapezoidY->setValue(real(LensTrapezoidY));
    ui->dspinScaleX->setValue(real(LensScaleX));
    ui->dspinScaleY->setValue(real(LensScaleY));
    ui->dspinRedLaserScaleX->setValue(real(PreviewRedScaleX));
    ui->dspinRedLaserScaleY->setValue(real(PreviewRedScaleY));
    // Runs after size and scales are loaded and before the offsets are, so the new offsets are
    // clamped to their own type's range and not to the last one's. It must not store: the boxes
    // still hold the previous offsets while key() already names the new type.
    limitOffsets(false);
    ui->dspinRedLaserOffsetX->setValue(real(PreviewRedOffsetX));
    ui->dspinRedLaserOffsetY->setValue(real(PreviewRedOffsetY));
    // The test square is 90 % of the field, whatever was stored for it.
    ui->dspinRectSize->setValue(int(0.9 * lensSize));
    ui->dspinMarkSpeed->setValue(readParam(key(LensMarkSpeed)).toInt());
    ui->dspinMarkFreq->setValue(readParam(key(LensMarkFreq)).toInt());
    ui->dspinMarkPower->setValue(readParam(key(LensMarkPower)).toInt());
}

// Refilling on each showing picks up settings that were changed elsewhere while the page was
// hidden.
void SettingLensWnd::showEvent(QShowEvent* event)
{
    initCalPageData();
    QWidget::showEvent(event);
}

// The red-light preview does not outlast the page: hiding it, or the dialog around it, stops the
// preview.
void SettingLensWnd::hideEvent(QHideEvent* event)
{
    if (EditObjectView* edit = editObject())
        edit->stopPreview();
    // setChecked does not emit clicked, so this only resets the button and does not run its slot.
    ui->btnRedLaser->setChecked(false);
    QWidget::hideEvent(event);
}

void SettingLensWnd::limitOffsets(bool store)
{
    const int size = int(ui->dspinLensSize->value());
    // Read before the ranges change, because narrowing a spin box's range clamps its value at once
    // and the old number would be gone.
    const double oldX = ui->dspinRedLaserOffsetX->value();
    const double oldY = ui->dspinRedLaserOffsetY->value();
    LensLimits::limitOffset(ui->dspinRedLaserOffsetX, LensLimits::offsetLimit(size, ui->dspinScaleX->value()));
    LensLimits::limitOffset(ui->dspinRedLaserOffsetY, LensLimits::offsetLimit(size, ui->dspinScaleY->value()));
    if (!store)
        return;
    // Only an offset that was really moved is written. With a new limit of 10, an offset of 12
    // becomes 10 and is stored, while one of 4 is left alone. Sending is left to the caller.
    if (ui->dspinRedLaserOffsetX->value() != oldX)
        storeParam(key(PreviewRedOffsetX), ui->dspinRedLaserOffsetX->value());
    if (ui->dspinRedLaserOffsetY->value() != oldY)
        storeParam(key(PreviewRedOffsetY), ui->dspinRedLaserOffsetY->value());
}

// Stores the value as the box holds it, already clamped and rounded to its decimals, so the store
// and the display agree.
void SettingLensWnd::storeCoefficient(const char* name, QDoubleSpinBox* box)
{
    storeParam(key(name), box->value());
    if (EditObjectView* edit = editObject())
        edit->setCalibration();
}

void SettingLensWnd::on_dspinDistorX_editingFinished() { storeCoefficient(LensDistorX, ui->dspinDistorX); }
void SettingLensWnd::on_dspinDistorY_editingFinished() { storeCoefficient(LensDistorY, ui->dspinDistorY); }
void SettingLensWnd::on_dspinOrthoX_editingFinished() { storeCoefficient(LensOrthoX, ui->dspinOrthoX); }
void SettingLensWnd::on_dspinOrthoY_editingFinished() { storeCoefficient(LensOrthoY, ui->dspinOrthoY); }
void SettingLensWnd::on_dspinTrapezoidX_editingFinished() { storeCoefficient(LensTrapezoidX, ui->dspinTrapezoidX); }
void SettingLensWnd::on_dspinTrapezoidY_editingFinished() { storeCoefficient(LensTrapezoidY, ui->dspinTrapezoidY); }

// The offsets are clamped and stored before the scale is sent, so the one calibration call that
// follows finds both up to date.
void SettingLensWnd::on_dspinScaleX_editingFinished()
{
    limitOffsets(true);
    storeCoefficient(LensScaleX, ui->dspinScaleX);
}

// Works as for X; limitOffsets checks both axes on each call, and the axis whose scale did not
// change keeps its limit.
void SettingLensWnd::on_dspinScaleY_editingFinished()
{
    limitOffsets(true);
    storeCoefficient(LensScaleY, ui->dspinScaleY);
}

void SettingLensWnd::on_dspinRedLaserScaleX_editingFinished() { storeCoefficient(PreviewRedScaleX, ui->dspinRedLaserScaleX); }
void SettingLensWnd::on_dspinRedLaserScaleY_editingFinished() { storeCoefficient(PreviewRedScaleY, ui->dspinRedLaserScaleY); }
void SettingLensWnd::on_dspinRedLaserOffsetX_editingFinished() { storeCoefficient(PreviewRedOffsetX, ui->dspinRedLaserOffsetX); }
void SettingLensWnd::on_dspinRedLaserOffsetY_editingFinished() { storeCoefficient(PreviewRedOffsetY, ui->dspinRedLaserOffsetY); }

// Without a published main window there is no work area to adapt, and the call does nothing.
void SettingLensWnd::updateMainWindowLens(int size)
{
    if (MainWindowServices* main = MainWindowServices::published())
        main->updateUIWithLensize(size);
}

void SettingLensWnd::on_dspinLensSize_editingFinished()
{
    // Focus leaving the box unchanged (also while the program closes) is no
    // edit: the work area is rebuilt only for a new size.
    if (int(ui->dspinLensSize->value()) == readParam(key(LensSize)).toInt())
        return;
    // From here the order matters: the new size is stored first, the offset range is then derived
    // from the box, and the lens block and the main window follow last.
    storeParam(key(LensSize), ui->dspinLensSize->value());
    ui->dspinRectSize->setMaximum(ui->dspinLensSize->value());
    limitOffsets(true);
    if (EditObjectView* edit = editObject())
        edit->setLensParam();
    updateMainWindowLens(int(ui->dspinLensSize->value()));
}

// The test square and its speed, frequency and power are stored only. on_btnMark_clicked reads
// them from the boxes when a test is started, so nothing needs sending on an edit.
void SettingLensWnd::on_dspinRectSize_editingFinished() { storeParam(key(LensRectSize), ui->dspinRectSize->value()); }
void SettingLensWnd::on_dspinMarkSpeed_editingFinished() { storeParam(key(LensMarkSpeed), ui->dspinMarkSpeed->value()); }
void SettingLensWnd::on_dspinMarkFreq_editingFinished() { storeParam(key(LensMarkFreq), ui->dspinMarkFreq->value()); }
void SettingLensWnd::on_dspinMarkPower_editingFinished() { storeParam(key(LensMarkPower), ui->dspinMarkPower->value()); }

// Switches the whole page to another lens type. The type is stored first, because initCalPageData
// reads it back to form the prefix; in the other order the old type would be loaded again. Both
// blocks are sent afterwards, since every value in them may differ between types.
void SettingLensWnd::radioLensTypeClicked(int id)
{
    // Stored without the prefix, as this setting is what chooses the prefix.
    storeParam(QLatin1String(LensType), id);
    initCalPageData();
    if (EditObjectView* edit = editObject()) {
        edit->setLensParam();
        edit->setCalibration();
    }
    updateMainWindowLens(int(ui->dspinLensSize->value()));
}

// Exchanges each X value with its Y value when the axis flag changes, so a correction stays with
// its physical axis. Scales of 1.02 and 0.98 become 0.98 and 1.02, and offsets of 3 and -5 become
// -5 and 3. A second click exchanges them back.
void SettingLensWnd::on_chkXYSwap_clicked()
{
    storeParam(key(LensXYSwap), ui->chkXYSwap->isChecked() ? 1 : 0);
    QDoubleSpinBox* const pairs[6][2] = {{ui->dspinOrthoX, ui->dspinOrthoY},
                                         {ui->dspinScaleX, ui->dspinScaleY},
                                         {ui->dspinDistorX, ui->dspinDistorY},
                                         {ui->dspinTrapezoidX, ui->dspinTrapezoidY},
                                         {ui->dspinRedLaserScaleX, ui->dspinRedLaserScaleY},
                                         {ui->dspinRedLaserOffsetX, ui->dspinRedLaserOffsetY}};
    // Both offsets are taken before limitOffsets runs, which may clamp what the boxes hold.
    const float offsetX = float(ui->dspinRedLaserOffsetX->value());
    const double offsetY = ui->dspinRedLaserOffsetY->value();
    // Stops before the sixth pair, the offsets: exchanged here, they would be clamped to ranges
    // that still belong to the old scales.
    for (int i = 0; i < 5; ++i) {
        const float x = float(pairs[i][0]->value());
        pairs[i][0]->setValue(pairs[i][1]->value());
        pairs[i][1]->setValue(x);
    }
    // The offsets' ranges follow the swapped scales, so each offset still fits.
    limitOffsets(false);
    ui->dspinRedLaserOffsetX->setValue(offsetY);
    ui->dspinRedLaserOffsetY->setValue(offsetX);

    // All twelve values are stored before anything is sent, so the machine does not get a block
    // that is half exchanged.
    storeParam(key(LensOrthoX), ui->dspinOrthoX->value());
    storeParam(key(LensOrthoY), ui->dspinOrthoY->value());
    storeParam(key(LensTrapezoidX), ui->dspinTrapezoidX->value());
    storeParam(key(LensTrapezoidY), ui->dspinTrapezoidY->value());
    storeParam(key(LensScaleX), ui->dspinScaleX->value());
    storeParam(key(LensScaleY), ui->dspinScaleY->value());
    storeParam(key(LensDistorX), ui->dspinDistorX->value());
    storeParam(key(LensDistorY), ui->dspinDistorY->value());
    storeParam(key(PreviewRedScaleX), ui->dspinRedLaserScaleX->value());
    storeParam(key(PreviewRedScaleY), ui->dspinRedLaserScaleY->value());
    storeParam(key(PreviewRedOffsetX), ui->dspinRedLaserOffsetX->value());
    storeParam(key(PreviewRedOffsetY), ui->dspinRedLaserOffsetY->value());
    if (EditObjectView* edit = editObject()) {
        edit->setLensParam();
        edit->setCalibration();
    }
}

// Turns the sign of the X offset together with the flag: 3 becomes -3, and a second click brings 3
// back.
void SettingLensWnd::on_chkXReverse_clicked()
{
    storeParam(key(LensMirrorX), ui->chkXReverse->isChecked() ? 1 : 0);
    // The offset range is symmetric: the mirrored offset always fits.
    ui->dspinRedLaserOffsetX->setValue(-ui->dspinRedLaserOffsetX->value());
    storeParam(key(PreviewRedOffsetX), ui->dspinRedLaserOffsetX->value());
    if (EditObjectView* edit = editObject())
        edit->setLensParam();
}

// The Y counterpart: the flag and the negated offset are both stored before the lens block is
// sent.
void SettingLensWnd::on_chkYReverse_clicked()
{
    storeParam(key(LensMirrorY), ui->chkYReverse->isChecked() ? 1 : 0);
    ui->dspinRedLaserOffsetY->setValue(-ui->dspinRedLaserOffsetY->value());
    storeParam(key(PreviewRedOffsetY), ui->dspinRedLaserOffsetY->value());
    if (EditObjectView* edit = editObject())
        edit->setLensParam();
}

// Stores only, unlike storeCoefficient: the step buttons do not send the calibration block.
void SettingLensWnd::storeOffset(const char* name, QDoubleSpinBox* box)
{
    storeParam(key(name), box->value());
}

// Moves the offset by one step. setValue stops at the end of the range and the box's value is what
// gets stored, so repeated steps cannot run past the limit. Up and right add, down and left
// subtract.
void SettingLensWnd::on_btnUp_clicked()
{
    ui->dspinRedLaserOffsetY->setValue(ui->dspinRedLaserOffsetY->value() + ui->dspinRedCalStep->value());
    storeOffset(PreviewRedOffsetY, ui->dspinRedLaserOffsetY);
}

void SettingLensWnd::on_btnDown_clicked()
{
    ui->dspinRedLaserOffsetY->setValue(ui->dspinRedLaserOffsetY->value() - ui->dspinRedCalStep->value());
    storeOffset(PreviewRedOffsetY, ui->dspinRedLaserOffsetY);
}

void SettingLensWnd::on_btnRight_clicked()
{
    ui->dspinRedLaserOffsetX->setValue(ui->dspinRedLaserOffsetX->value() + ui->dspinRedCalStep->value());
    storeOffset(PreviewRedOffsetX, ui->dspinRedLaserOffsetX);
}

void SettingLensWnd::on_btnLeft_clicked()
{
    ui->dspinRedLaserOffsetX->setValue(ui->dspinRedLaserOffsetX->value() - ui->dspinRedCalStep->value());
    storeOffset(PreviewRedOffsetX, ui->dspinRedLaserOffsetX);
}

// Corrects one scale from the test square's measured side: new scale = set size / measured size *
// old scale. A 99 mm square measured at 100 mm turns 1.0 into 0.99. The old scale is a factor
// because the square was marked with it, so the result refines it instead of replacing it.
void SettingLensWnd::calcScale(QDoubleSpinBox* scale, const char* name)
{
    RealSizeDialog panel(this);
    panel.setObjectName(QStringLiteral("RealSizeDialog"));
    panel.setDstSize(float(ui->dspinRectSize->value()));
    // Both buttons open the panel under the X scale box.
    panel.move(ui->dspinScaleX->mapTo(this, ui->dspinScaleX->rect().bottomLeft()));
    panel.myexec();
    window()->activateWindow();
    // Closing the panel without a change leaves the scale as it was.
    if (!panel.isChanged())
        return;
    const float measured = panel.value();
    // Written as a negation so that a NaN, which fails every comparison, is refused together with
    // zero and negative sizes.
    if (!(measured > 0)) {
        // A zero measurement has no scale; nothing is stored or sent.
        notice(tr("实际尺寸必须大于0!"));
        return;
    }
    const float factor = float(ui->dspinRectSize->value()) / measured * float(scale->value());
    // The box may clamp or round the factor, so the lines below work with the box's value and not
    // with the factor. The offsets are limited before the send, as the new scale moves their
    // range.
    scale->setValue(factor);
    limitOffsets(true);
    storeParam(key(name), scale->value());
    if (EditObjectView* edit = editObject())
        edit->setCalibration();
}

void SettingLensWnd::on_btnCalcScaleX_clicked() { calcScale(ui->dspinScaleX, LensScaleX); }
void SettingLensWnd::on_btnCalcScaleY_clicked() { calcScale(ui->dspinScaleY, LensScaleY); }

// Marks a test square with the settings on the page. Size, lens and calibration are sent first, so
// the square shows the effect of the current values. The job is then checked, created and started,
// and each step that fails ends the run before the next.
void SettingLensWnd::on_btnMark_clicked()
{
    EditObjectView* edit = editObject();
    if (!edit)
        return;
    edit->setLensSize(int(ui->dspinLensSize->value()));
    edit->setLensParam();
    edit->setCalibration();
    const int size = int(ui->dspinRectSize->value());
    const float freq = float(ui->dspinMarkFreq->value());
    const float power = float(ui->dspinMarkPower->value());
    const float speed = float(ui->dspinMarkSpeed->value());
    // A test that cannot start leaves the user's design where it is.
    const NM_RECT box = EditObjectView::centredBox(size, size);
    const QString refusal = edit->testJobRefusal(box);
    if (!refusal.isEmpty()) {
        notice(refusal);
        return;
    }
    bool made = edit->createLensTest(size, freq, power, speed);
    if (!made) {
        // The document is the user's: it is offered for saving first, and a
        // cancel keeps it. Either way a refused test marks nothing.
        MainWindowServices* main = MainWindowServices::published();
        // With no main window or a cancelled save, made stays false and the slot returns below.
        // Only a completed offer to save leads to the second try, which passes true.
        if (main && main->ensureSaveFile())
            made = edit->createLensTest(size, freq, power, speed, true);
    }
    if (!made)
        return;
    // Zero means the mark has started; another number is a reason that testJobRefusal turns into
    // text.
    const int started = edit->startTestPatternMark(0);
    if (started != 0)
        notice(edit->testJobRefusal(started, box));
}

void SettingLensWnd::on_btnRedLaser_clicked()
{
    EditObjectView* edit = editObject();
    if (!edit)
        return;
    // A checkable button has already changed state when clicked arrives, so checked means the
    // preview is to start now. The current lens data is sent before it, so that the red light
    // follows the values shown.
    if (ui->btnRedLaser->isChecked()) {
        edit->setLensSize(int(ui->dspinLensSize->value()));
        edit->setLensParam();
        edit->setCalibration();
        edit->startPreview();
    } else {
        edit->stopPreview();
    }
}

void SettingLensWnd::on_btnRedLaserParam_clicked()
{
    m_pRedLaserParam->show();
}

void SettingLensWnd::on_btnOther_clicked()
{
    m_pLenOther->show();
}

// Shared by both dialogs: as windows of their own they take the activation, which is handed back
// to the settings window when they finish.
void SettingLensWnd::setLenOtherFinished()
{
    window()->activateWindow();
}
