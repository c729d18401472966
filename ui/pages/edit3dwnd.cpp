/*
 * Shows the properties of selected 3D models in form controls and sends the user's changes back as
 * key and value maps. fillEditors spreads the map from readProperty over the controls, and the
 * slots put the changed value under its key. Spin box slots first check that the box was really
 * edited, because editingFinished also fires on a mere loss of focus. Length and material edits
 * can end in makeSureZLenSafe, which compares model height with material height. update3DTypeShow
 * switches the rows between glass and relief, both on a fill and on a mode click.
 */
#include "edit3dwnd.h"
#include "ui_edit3dwnd.h"

#include <QApplication>
#include <QButtonGroup>

#include "app/services/appproperties.h"
#include "app/widgets/mainwindowservices.h"
#include "app/widgets/messagebox.h"
#include "app/widgets/waitdialog.h"
#include "document/facade/editobjectview.h"
#include "objects/cobj3d.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "ui/pages/editorcommit.h"

namespace {

// Both numbers serve as button ids in m_pTypeGroup and as the value stored under Type3D, so a
// clicked id can be sent unchanged.
constexpr int kTypeGlass = 1;
constexpr int kTypeRelief = KindValue::Obj3DTypeKeepZ; // 3
// The wait dialog of the trial stays up at least this long.
constexpr int kTrialMinimumMs = 500;

MainWindowServices* mainWindow()
{
    return MainWindowServices::published();
}

} // namespace

Edit3DWnd::Edit3DWnd(EditObjectView* view, QWidget* parent)
    : PropertyPage(view, parent)
    , ui(new Ui::Edit3DWnd)
{
    // setupUi also connects the on_<widget>_<signal> slots by name, so renaming a widget or slot
    // breaks its link without a compile error.
    ui->setupUi(this);
    EditorCommit::watchAll(this, &bUpdating);
    // Filled and still sending, but not offered.
    for (QWidget* w : {static_cast<QWidget*>(ui->lbl3DDensity), static_cast<QWidget*>(ui->dspin3DDensity),
                       static_cast<QWidget*>(ui->lbl3DLayerNum), static_cast<QWidget*>(ui->dspin3DLayerNum),
                       static_cast<QWidget*>(ui->labelHLine), static_cast<QWidget*>(ui->lbl3DReverse),
                       static_cast<QWidget*>(ui->chk3DReverse)})
        w->hide();

    m_pDirectionGroup = new QButtonGroup(this);
    m_pDirectionGroup->setExclusive(true);
    // Ids run from 0 for top through bottom 1, left 2, right 3 and front 4 to back 5. They are
    // sent as the stored direction, so reordering the list changes what existing objects show.
    int id = 0;
    for (QAbstractButton* b : {ui->toolBtnTop, ui->toolBtnBottom, ui->toolBtnLeft, ui->toolBtnRight,
                               ui->toolBtnFront, ui->toolBtnBack})
        m_pDirectionGroup->addButton(b, id++);
    // idClicked comes from user clicks, not from setChecked, so selecting a button in fillEditors
    // sends nothing back.
    connect(m_pDirectionGroup, &QButtonGroup::idClicked, this,
            &Edit3DWnd::btnDirectionClicked);

    m_pTypeGroup = new QButtonGroup(this);
    m_pTypeGroup->setExclusive(true);
    m_pTypeGroup->addButton(ui->radioBtnGlass3DModel, kTypeGlass);
    m_pTypeGroup->addButton(ui->radioBtnRilievo3DModel, kTypeRelief);
    connect(m_pTypeGroup, &QButtonGroup::idClicked, this, &Edit3DWnd::btn3DTypeClicked);
}

Edit3DWnd::~Edit3DWnd()
{
    delete ui;
}

QVariantMap Edit3DWnd::readProperty()
{
    return m_pEditObject->get3DPropery();
}

void Edit3DWnd::writeProperty(const QVariantMap& map)
{
    m_pEditObject->set3DPropery(map);
}

bool Edit3DWnd::editsSelection()
{
    return m_pEditObject && m_pEditObject->selectionHolds({CObjBase::TYPE_3D});
}

void Edit3DWnd::fillEditors(const QVariantMap& map)
{
    using namespace ObjKey;
    ui->dspin3DDensity->setValue(map.value(KindKey::Obj3DDensity).toInt());
    ui->dspin3DDotPitch->setValue(map.value(DotPitch3D).toDouble());
    ui->dspin3DLayerNum->setValue(map.value(LayerNum3D).toInt());
    ui->dspin3DObjXLen->setValue(map.value(ObjXLen3D).toDouble());
    ui->dspin3DObjYLen->setValue(map.value(ObjYLen3D).toDouble());
    ui->dspin3DObjZLen->setValue(map.value(ObjZLen3D).toDouble());
    ui->dspin3DMatIOR->setValue(map.value(MatIOR3D).toDouble());
    ui->dspin3DMatZLen->setValue(map.value(MatZLen3D).toDouble());
    ui->dspin3DObjZOffset->setValue(map.value(ObjZOffset3D).toDouble());
    // The offset stays within plus or minus the material height.
    const double m = ui->dspin3DMatZLen->value();
    // The limit is read back from the box, so it has that box's own range and rounding applied. A
    // material height of 80 allows offsets from -80 to 80.
    ui->dspin3DObjZOffset->setRange(-m, m);
    ui->dspin3DAngleStep->setValue(map.value(AngleStep3D).toDouble());
    ui->chk3DObjLockXYZ->setChecked(map.value(ObjLockXYZ3D).toBool());
    ui->chk3DReverse->setChecked(map.value(Image3DReverse).toBool());
    // Values without a button leave the groups as they are.
    if (QAbstractButton* b = m_pDirectionGroup->button(map.value(KindKey::Obj3DObjDirection).toInt()))
        b->setChecked(true);
    // A missing key reads as 0, which has no button here; update3DTypeShow then takes neither
    // branch but still shows the glass rows.
    const int type = map.value(Type3D).toInt();
    if (QAbstractButton* b = m_pTypeGroup->button(type))
        b->setChecked(true);
    update3DTypeShow(type);
}

void Edit3DWnd::update3DTypeShow(int type)
{
    // The map is read afresh because a mode click has none to hand over. On a click this runs
    // before the new type is sent, so the values are those the object held under the old mode.
    const QVariantMap map = m_pEditObject->get3DPropery();
    if (type == kTypeRelief) {
        ui->lbl3DObjLockXYZ->setText(tr("锁定长宽比例"));
        ui->lbl3DTextureInverse->setText(tr("反雕"));
        // Glass mode may have left these two disabled for want of an active texture; relief always
        // offers them.
        ui->lbl3DTextureInverse->setEnabled(true);
        ui->chk3DTextureInverse->setEnabled(true);
        ui->chk3DTextureInverse->setChecked(map.value(KindKey::ImageInverse).toBool());
    } else if (type == kTypeGlass) {
        ui->lbl3DObjLockXYZ->setText(tr("锁定长宽高比例"));
        ui->lbl3DTextureInverse->setText(tr("反色"));
        // Two conditions are chained: without a texture the switch itself is disabled, and without
        // the switch the contrast and inverse controls are. A stored enable flag on an object
        // without a texture therefore shows as unchecked.
        const bool has = map.value(KindKey::Obj3DHasTexture).toBool();
        ui->lbl3DTextureEnable->setEnabled(has);
        ui->chk3DTextureEnable->setEnabled(has);
        const bool on = has && map.value(KindKey::Obj3DTextureEnable).toBool();
        ui->chk3DTextureEnable->setChecked(on);
        updateTextureEnable(on);
        // Percent on the object; 0 on the box is 100 percent.
        ui->dspin3DTextureContrast->setValue(map.value(KindKey::ImageContrast).toFloat() / 100 - 1);
        // Also run on a mode click, outside a fill: what it shows is no edit.
        PropertyPage::takeEdited(ui->dspin3DTextureContrast);
        // Unlike in relief, a stored inverse flag is shown only when there is a texture to invert.
        ui->chk3DTextureInverse->setChecked(has && map.value(KindKey::ImageInverse).toBool());
    }

    // Rows that only one mode uses are swapped here. The inverse and lock rows are left out
    // because both modes use them under different captions.
    const bool relief = type == kTypeRelief;
    ui->lbl3DObjZOffset->setVisible(!relief);
    ui->dspin3DObjZOffset->setVisible(!relief);
    ui->lbl3DAngleStep->setVisible(relief);
    ui->dspin3DAngleStep->setVisible(relief);
    ui->lbl3DMatIOR->setVisible(!relief);
    ui->dspin3DMatIOR->setVisible(!relief);
    ui->lbl3DTextureEnable->setVisible(!relief);
    ui->chk3DTextureEnable->setVisible(!relief);
    ui->lbl3DTextureContrast->setVisible(!relief);
    ui->dspin3DTextureContrast->setVisible(!relief);
}

// Changes only whether the controls can be used, not their values or visibility. The switch itself
// is left alone, since its state depends on the object having a texture.
void Edit3DWnd::updateTextureEnable(bool on)
{
    ui->lbl3DTextureContrast->setEnabled(on);
    ui->dspin3DTextureContrast->setEnabled(on);
    ui->lbl3DTextureInverse->setEnabled(on);
    ui->chk3DTextureInverse->setEnabled(on);
}

void Edit3DWnd::setEditEnable(bool on)
{
    ui->scrollArea->setEnabled(on);
}

void Edit3DWnd::makeSureZLenSafe()
{
    // Compares what the boxes show, so they must be up to date before the call. Equal heights
    // pass; a height of 60 in a material of 50 becomes 45.
    const double m = ui->dspin3DMatZLen->value();
    const double z = ui->dspin3DObjZLen->value();
    if (!(z > m))
        return;
    ui->dspin3DObjZLen->setValue(m * 0.9);
    // Sends the new height and checks once more, finding nothing to cut.
    on_dspin3DObjZLen_editingFinished();
    // Comes after the corrected height has been sent, so the message reports a finished change and
    // offers nothing to cancel.
    showInformation(nullptr, tr("提示"), tr("标刻高度不能大于材料高度") + QLatin1Char('\n') + tr("已自动修正，请确认!"),
                    QMessageBox::Ok, QMessageBox::Ok);
}

void Edit3DWnd::afterLengthEdit(bool alwaysCheckHeight)
{
    const bool locked = ui->chk3DObjLockXYZ->isChecked();
    // With the lock on, the refill has to come before the height check, or the check would compare
    // the old height. With the lock off, an X or Y edit leaves the height alone, so only the
    // height slot asks for the check regardless.
    if (locked)
        updateProperty();
    if (locked || alwaysCheckHeight)
        makeSureZLenSafe();
}

void Edit3DWnd::on_dspin3DDensity_editingFinished()
{
    EditorCommit::sendIfEdited(this, ui->dspin3DDensity, KindKey::Obj3DDensity);
}

void Edit3DWnd::on_dspin3DLayerNum_editingFinished()
{
    EditorCommit::sendIfEdited(this, ui->dspin3DLayerNum, ObjKey::LayerNum3D);
}

void Edit3DWnd::on_dspin3DDotPitch_editingFinished()
{
    EditorCommit::sendIfEdited(this, ui->dspin3DDotPitch, ObjKey::DotPitch3D);
}

void Edit3DWnd::on_chk3DReverse_clicked()
{
    sendProperty(QLatin1String(ObjKey::Image3DReverse), ui->chk3DReverse->isChecked());
}

void Edit3DWnd::on_btnTest_clicked()
{
    // The copies are taken and freed here on the GUI thread; the worker only
    // runs their generation, so the scene and the selection never see it.
    const QList<CObjBase*> copies = m_pEditObject->take3DTrialCopies();
    {
        // The lambda holds the list by reference, so the list must outlive the dialog. The inner
        // block destroys the dialog before the copies are deleted.
        WaitDialog wait([&copies]() { EditObjectView::run3DTrial(copies); }, kTrialMinimumMs,
                        QApplication::activeWindow());
        wait.exec();
    }
    qDeleteAll(copies);
}

void Edit3DWnd::on_chk3DObjLockXYZ_clicked()
{
    sendProperty(QLatin1String(ObjKey::ObjLockXYZ3D), ui->chk3DObjLockXYZ->isChecked());
}

void Edit3DWnd::on_dspin3DObjXLen_editingFinished()
{
    // An unedited box stops here, so neither the send nor the follow-up in afterLengthEdit runs.
    if (!PropertyPage::takeEdited(ui->dspin3DObjXLen))
        return;
    sendProperty(QLatin1String(ObjKey::ObjXLen3D), ui->dspin3DObjXLen->value());
    afterLengthEdit(false);
}

void Edit3DWnd::on_dspin3DObjYLen_editingFinished()
{
    if (!PropertyPage::takeEdited(ui->dspin3DObjYLen))
        return;
    sendProperty(QLatin1String(ObjKey::ObjYLen3D), ui->dspin3DObjYLen->value());
    afterLengthEdit(false);
}

void Edit3DWnd::on_dspin3DObjZLen_editingFinished()
{
    if (!PropertyPage::takeEdited(ui->dspin3DObjZLen))
        return;
    sendProperty(QLatin1String(ObjKey::ObjZLen3D), ui->dspin3DObjZLen->value());
    // The height itself was edited, so it is checked even when the lock is off.
    afterLengthEdit(true);
}

void Edit3DWnd::on_dspin3DMatIOR_editingFinished()
{
    EditorCommit::sendIfEdited(this, ui->dspin3DMatIOR, ObjKey::MatIOR3D);
}

void Edit3DWnd::on_btnZAxis_clicked()
{
    if (MainWindowServices* window = mainWindow())
        window->popupCommonZAxisSet(false);
}

void Edit3DWnd::on_dspin3DMatZLen_editingFinished()
{
    if (!PropertyPage::takeEdited(ui->dspin3DMatZLen))
        return;
    // If the height drops to 30 while the offset is 40, the range becomes -30 to 30 and the offset
    // 15. The test uses the absolute value, so an offset of -40 also ends at 15.
    const double m = ui->dspin3DMatZLen->value();
    QVariantMap map;
    map.insert(QLatin1String(ObjKey::MatZLen3D), m);
    // An offset outside the new material is pulled to its middle, in the same
    // undo step; a wider range waits for the next refresh.
    if (qAbs(ui->dspin3DObjZOffset->value()) > m) {
        ui->dspin3DObjZOffset->setRange(-m, m);
        ui->dspin3DObjZOffset->setValue(m * 0.5);
        // The new offset travels in the map below, so its edit mark is taken here; otherwise the
        // offset box could send the same value again later.
        PropertyPage::takeEdited(ui->dspin3DObjZOffset);
        map.insert(QLatin1String(ObjKey::ObjZOffset3D), ui->dspin3DObjZOffset->value());
    }
    setProperty(map);
    // A lower material may now be thinner than the model is high, so the height is checked once
    // the new limit has been sent.
    makeSureZLenSafe();
}

void Edit3DWnd::on_dspin3DObjZOffset_editingFinished()
{
    EditorCommit::sendIfEdited(this, ui->dspin3DObjZOffset, ObjKey::ObjZOffset3D);
}

void Edit3DWnd::btnDirectionClicked(int id)
{
    sendProperty(QLatin1String(KindKey::Obj3DObjDirection), id);
}

void Edit3DWnd::on_chk3DTextureEnable_clicked()
{
    const bool on = ui->chk3DTextureEnable->isChecked();
    // The dependent controls follow the click at once, without waiting for a refill.
    updateTextureEnable(on);
    sendProperty(QLatin1String(KindKey::Obj3DTextureEnable), on);
}

void Edit3DWnd::on_dspin3DTextureContrast_editingFinished()
{
    if (!PropertyPage::takeEdited(ui->dspin3DTextureContrast))
        return;
    // Reverses the conversion in update3DTypeShow: 0.5 in the box is sent as (0.5 + 1) * 100 =
    // 150, and 150 reads back as 150 / 100 - 1 = 0.5.
    sendProperty(QLatin1String(KindKey::ImageContrast), (ui->dspin3DTextureContrast->value() + 1) * 100);
}

void Edit3DWnd::on_chk3DTextureInverse_clicked()
{
    sendProperty(QLatin1String(KindKey::ImageInverse), ui->chk3DTextureInverse->isChecked());
}

void Edit3DWnd::btn3DTypeClicked(int id)
{
    update3DTypeShow(id);
    sendProperty(QLatin1String(ObjKey::Type3D), id);
}

void Edit3DWnd::on_btnView3DMesh_clicked()
{
    const QVariantMap map = m_pEditObject->get3DPropery();
    if (!map.contains(QLatin1String(ObjKey::ObjectSelfPtr)))
        return;
    // The object's address travels through the map as an unsigned integer and becomes a pointer
    // again here. It is used within this call and not kept; a stored 0 gives null and is caught
    // below.
    auto* obj = reinterpret_cast<CObj3D*>(quintptr(map.value(ObjKey::ObjectSelfPtr).toULongLong()));
    MainWindowServices* main = mainWindow();
    if (!obj || !main)
        return;
    QWidget* window = main->widget();
    // The view is 50 smaller than the main window each way, and 25 is half of that: a 1000 x 700
    // window gives 950 x 650.
    obj->view3DMesh(window->width() - 50, window->height() - 50, 25, 25, window);
}

void Edit3DWnd::on_dspin3DAngleStep_editingFinished()
{
    EditorCommit::sendIfEdited(this, ui->dspin3DAngleStep, ObjKey::AngleStep3D);
}
