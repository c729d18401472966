/*
 * Translates between the fill keys of the selection and the switches and fields of the tab.
 * fillEditors unpacks FillMode into three check boxes, and composeFillMode packs them again
 * whenever one is clicked, so the two have to change together. The number fields send only when
 * edited, while the angle buttons send directly and then update the field.
 */
#include "edittextfillwnd.h"
#include "ui_edittextfillwnd.h"

#include <QButtonGroup>
#include <QKeyEvent>

#include "document/facade/editobjectview.h"
#include "objects/objkeys.h"
#include "ui/pages/editorcommit.h"

namespace {
// Low four bits of "FillMode": outline, fill, both.
constexpr int kModeMask = 0x0F;
} // namespace

EditTextFillWnd::EditTextFillWnd(EditObjectView* view, QWidget* parent)
    : PropertyPage(view, parent)
    , ui(new Ui::EditTextFillWnd)
{
    ui->setupUi(this);
    // Has to follow setupUi, which creates the fields that are searched for here.
    EditorCommit::watchAll(this, &bUpdating);
    m_pFillTypeGroup = new QButtonGroup(this);
    m_pFillTypeGroup->addButton(ui->btnFillType1, FillTypeValue::Serpentine);
    m_pFillTypeGroup->addButton(ui->btnFillType3, FillTypeValue::OneWay);
    connect(m_pFillTypeGroup, &QButtonGroup::idClicked, this,
            &EditTextFillWnd::btnFillTypeClicked);
    // Kept in the form, not offered.
    ui->groupFillType->hide();
    ui->btnHighLevel->hide();
    ui->frameHigh->hide();
}

EditTextFillWnd::~EditTextFillWnd()
{
    delete ui;
}

void EditTextFillWnd::keyPressEvent(QKeyEvent* event)
{
    // Esc must not close the tab; Enter and the rest as any dialog.
    if (event->key() == Qt::Key_Escape) {
        // QDialog answers Esc by rejecting, which hides the page. Accepting the event also keeps
        // it from travelling on to the parent widget.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QVariantMap EditTextFillWnd::readProperty()
{
    return m_pEditObject->getFillPropery();
}

void EditTextFillWnd::writeProperty(const QVariantMap& map)
{
    // No selChanged: the change does not refresh the other pages.
    m_pEditObject->setFillPropery(map, false);
}

// Images are the one kind the fill keys do not reach.
bool EditTextFillWnd::editsSelection()
{
    return m_pEditObject && m_pEditObject->selectionHolds({CObjBase::TYPE_IMAGE}, true);
}

void EditTextFillWnd::fillEditors(const QVariantMap& map)
{
    ui->dspinAngle->setValue(map.value(ObjKey::FillAngle).toFloat());
    ui->dspinLineSpace->setValue(map.value(ObjKey::FillSpace).toFloat());

    const int mode = map.value(ObjKey::FillMode).toInt();
    // chkOutLine means the outline in addition to the fill, so it is cleared for outline alone as
    // well. The order of marking matters only when both are marked, hence the outline-first switch
    // shows only in that case. Any other combination leaves the switches as they stand.
    switch (mode & kModeMask) {
    case FillModeBit::Outline:
        ui->chkEnableFill->setChecked(false);
        ui->chkOutLine->setChecked(false);
        ui->lblOutLineFirst->hide();
        ui->chkOutLineFirst->hide();
        break;
    case FillModeBit::Hatch:
        ui->chkEnableFill->setChecked(true);
        ui->chkOutLine->setChecked(false);
        ui->lblOutLineFirst->hide();
        ui->chkOutLineFirst->hide();
        break;
    case FillModeBit::Outline | FillModeBit::Hatch:
        ui->chkEnableFill->setChecked(true);
        ui->chkOutLine->setChecked(true);
        ui->lblOutLineFirst->show();
        ui->chkOutLineFirst->show();
        break;
    default:
        break;
    }
    // Read from the whole mode, not from the masked part used above.
    ui->chkOutLineFirst->setChecked(mode & FillModeBit::OutlineFirst);
    // Comes after the switch because it follows the state just given to chkEnableFill.
    ui->scrollArea->setEnabled(ui->chkEnableFill->isChecked());

    if (QAbstractButton* button = m_pFillTypeGroup->button(map.value(ObjKey::FillType).toInt()))
        button->setChecked(true);
}

int EditTextFillWnd::composeFillMode() const
{
    // With the fill off the result is the outline, whatever chkOutLine says, so an object does not
    // end up with nothing to mark. The outline-first bit is added only when outline and fill are
    // both on.
    if (!ui->chkEnableFill->isChecked())
        return FillModeBit::Outline;
    if (!ui->chkOutLine->isChecked())
        return FillModeBit::Hatch;
    int mode = FillModeBit::Outline | FillModeBit::Hatch;
    if (ui->chkOutLineFirst->isChecked())
        mode |= FillModeBit::OutlineFirst;
    return mode;
}

void EditTextFillWnd::btnFillTypeClicked(int id)
{
    sendProperty(QLatin1String(ObjKey::FillType), id);
}

void EditTextFillWnd::on_dspinAngle_editingFinished()
{
    EditorCommit::sendIfEdited(this, ui->dspinAngle, ObjKey::FillAngle);
}

void EditTextFillWnd::on_dspinLineSpace_editingFinished()
{
    EditorCommit::sendIfEdited(this, ui->dspinLineSpace, ObjKey::FillSpace);
}

void EditTextFillWnd::on_chkOutLine_clicked()
{
    sendProperty(QLatin1String(ObjKey::FillMode), composeFillMode());
}

void EditTextFillWnd::on_chkOutLineFirst_clicked()
{
    sendProperty(QLatin1String(ObjKey::FillMode), composeFillMode());
}

// Sends even when the field already shows this angle. Setting 45 in the field marks it as edited,
// as this is no fill; taking the mark away at once keeps a later editingFinished from sending 45 a
// second time.
void EditTextFillWnd::sendAngle(int degrees)
{
    sendProperty(QLatin1String(ObjKey::FillAngle), degrees);
    ui->dspinAngle->setValue(degrees);
    // Shown, already sent.
    PropertyPage::takeEdited(ui->dspinAngle);
}

void EditTextFillWnd::on_btnAngle_0_clicked()
{
    sendAngle(0);
}

void EditTextFillWnd::on_btnAngle_90_clicked()
{
    sendAngle(90);
}

void EditTextFillWnd::on_btnAngle_45_clicked()
{
    sendAngle(45);
}

void EditTextFillWnd::on_chkEnableFill_clicked()
{
    sendProperty(QLatin1String(ObjKey::FillMode), composeFillMode());
    // Reads the stored mode back, so that the scroll area and the outline-first row follow the new
    // state.
    updateProperty();
}
