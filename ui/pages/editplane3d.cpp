/*
 * Builds the 3D engraving rows in code and moves their values between the widgets and the selected
 * objects. initPlane3D has to run first: until then the fill and the row switching find no widgets
 * and leave the panel alone. updateProperty reads one property map through the getter of the
 * owner's kind, fills the fields and lets update3DTypeShow pick the visible rows. The other way, a
 * commit slot or a click hands one key to sendOne, and setProperty passes it to the matching
 * setter. bUpdating is raised for the whole fill, so values being shown are neither marked as
 * edits nor sent back.
 */
#include "editplane3d.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/services/globalcfg.h"
#include "app/widgets/mainwindowservices.h"
#include "document/facade/editobjectview.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"
#include "ui/pages/propertypage.h"

namespace {

// Owner kinds whose objects the vector getter and setter reach; 10 is the
// polygon kind, which has no name in CObjBase::TYPE.
bool isVectorOwner(int type)
{
    // TYPE_RECT belongs here because its values are read with the other vector kinds; only
    // setProperty treats it apart, and tests for it before calling this.
    return type == CObjBase::TYPE_VECTOR || type == CObjBase::TYPE_RECT || type == CObjBase::TYPE_LINE
        || type == CObjBase::TYPE_ROUND || type == 10;
}

QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // The panel is narrow; long captions take a second line.
    label->setWordWrap(true);
    return label;
}

QCheckBox* makeSwitch(QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    // This is QObject's two-argument setProperty, which stores a dynamic property that a style
    // sheet can match; it is unrelated to EditPlane3D::setProperty, which writes to the objects.
    box->setProperty("type", "switch");
    box->setContextMenuPolicy(Qt::NoContextMenu);
    return box;
}

} // namespace

EditPlane3D::EditPlane3D(EditObjectView* edit, CObjBase::TYPE ownerType, QWidget* parent)
    : QObject(parent)
    , m_pEditObject(edit)
    , m_ownerType(ownerType)
{
}

// Creates one number field and registers it for edit tracking. The order of the calls matters:
// decimals, then range, then value, then the watch.
QDoubleSpinBox* EditPlane3D::makeSpin(QWidget* parent, const char* name, int decimals, double min, double max,
                                      double value)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setProperty("type", "small");
    // Decimals come before the range because the spin box rounds its limits to them: with Qt's
    // default of two, the pitch minimum of 0.001 would become 0.00. The range comes before the
    // value because the default maximum is 99.99, which would cut the pitch's starting value of
    // 100.
    box->setDecimals(decimals);
    box->setRange(min, max);
    box->setSingleStep(1.0);
    box->setValue(value);
    // Click focus keeps Tab from entering the field, and a wheel turn over it does not move the
    // focus there.
    box->setFocusPolicy(Qt::ClickFocus);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setInputMethodHints(Qt::ImhDigitsOnly);
    box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Watched last, so the starting value does not count as an edit. The flag is passed by address
    // because it has to be looked at when a value changes, not now.
    PropertyPage::watchEdits(box, &bUpdating);
    return box;
}

// Creates the widgets as children of contents, lays them out, then connects them by hand, since no
// form does it by slot name here. The later methods test a single widget pointer to learn whether
// this has run, so all of them have to be created in this one call.
QGridLayout* EditPlane3D::initPlane3D(QWidget* contents)
{
    gridLayout3D = new QGridLayout;
    gridLayout3D->setObjectName(QStringLiteral("gridLayout3D"));
    gridLayout3D->setContentsMargins(0, 0, 0, 0);

    label3DHLine = makeLabel(contents, "label3DHLine");
    label3DHLine->setFrameShape(QFrame::HLine);
    label3DHLine->setProperty("type", "labelHLine");

    hLayout3DType = new QHBoxLayout;
    hLayout3DType->setObjectName(QStringLiteral("hLayout3DType"));
    hLayout3DType->setSpacing(2);
    label3DType = makeLabel(contents, "label3DType");
    // Undoes the wrapping set by makeLabel: this caption shares one line with the radio buttons.
    label3DType->setWordWrap(false);
    radioBtn3DClose = new QRadioButton(contents);
    radioBtn3DClose->setObjectName(QStringLiteral("radioBtn3DClose"));
    radioBtnGlass3DModel = new QRadioButton(contents);
    radioBtnGlass3DModel->setObjectName(QStringLiteral("radioBtnGlass3DModel"));
    radioBtnRilievoHeightImg = new QRadioButton(contents);
    radioBtnRilievoHeightImg->setObjectName(QStringLiteral("radioBtnRilievoHeightImg"));
    hLayout3DType->addWidget(label3DType);
    hLayout3DType->addWidget(radioBtn3DClose);
    hLayout3DType->addWidget(radioBtnGlass3DModel);
    // The depth image choice is created for every owner, so that the group and the fill can use
    // the pointer without a test, but only images get it in the layout. For the others it stays a
    // hidden child of contents.
    if (m_ownerType == CObjBase::TYPE_IMAGE)
        hLayout3DType->addWidget(radioBtnRilievoHeightImg);
    else
        radioBtnRilievoHeightImg->hide();

    lbl3DotPitch = makeLabel(contents, "lbl3DotPitch");
    dspin3DDotPitch = makeSpin(contents, "dspin3DDotPitch", 3, 0.001, 10000, 100);
    lbl3DObjZLen = makeLabel(contents, "lbl3DObjZLen");
    dspin3DDeep = makeSpin(contents, "dspin3DDeep", 2, 1, 1000, 10);
    lbl3DObjZOffset = makeLabel(contents, "lbl3DObjZOffset");
    // These wide limits hold only until the first fill, which narrows them to the material height.
    dspin3DObjZOffset = makeSpin(contents, "dspin3DObjZOffset", 4, -10000, 10000, 0);
    lbl3DAngleStep = makeLabel(contents, "lbl3DAngleStep");
    dspin3DAngleStep = makeSpin(contents, "dspin3DAngleStep", 0, 0, 90, 1);
    lbl3DMatZLen = makeLabel(contents, "lbl3DMatZLen");
    dspin3DMatZLen = makeSpin(contents, "dspin3DMatZLen", 2, 1, 10000, 50);
    lbl3DMatIOR = makeLabel(contents, "lbl3DMatIOR");
    dspin3DMatIOR = makeSpin(contents, "dspin3DMatIOR", 4, 0.0001, 1000, 1.51);
    lbl3DAntiMark = makeLabel(contents, "lbl3DAntiMark");
    chk3DAntiMark = makeSwitch(contents, "chk3DAntiMark");
    btnZAxis = new QPushButton(contents);
    btnZAxis->setObjectName(QStringLiteral("btnZAxis"));
    // The roller direction is kept and sent but has no row of its own.
    lbl3DReverse = makeLabel(contents, "lbl3DReverse");
    chk3DReverse = makeSwitch(contents, "chk3DReverse");
    lbl3DReverse->hide();
    chk3DReverse->hide();

    int row = 0;
    gridLayout3D->addWidget(label3DHLine, row++, 0, 1, 2);
    gridLayout3D->addLayout(hLayout3DType, row++, 0, 1, 2);
    // The separator and the type line take rows 0 and 1, these seven pairs rows 2 to 8, and the Z
    // axis button ends up in row 9. A new pair added here also needs its showRow call in
    // update3DTypeShow, or it stays visible when 3D is off.
    const QList<QPair<QWidget*, QWidget*>> rows = {
        {lbl3DotPitch, dspin3DDotPitch},   {lbl3DObjZLen, dspin3DDeep},     {lbl3DObjZOffset, dspin3DObjZOffset},
        {lbl3DAngleStep, dspin3DAngleStep}, {lbl3DMatZLen, dspin3DMatZLen}, {lbl3DMatIOR, dspin3DMatIOR},
        {lbl3DAntiMark, chk3DAntiMark},
    };
    for (const auto& r : rows) {
        gridLayout3D->addWidget(r.first, row, 0);
        gridLayout3D->addWidget(r.second, row, 1);
        ++row;
    }
    gridLayout3D->addWidget(btnZAxis, row, 0);
    gridLayout3D->setColumnStretch(0, 1);
    gridLayout3D->setColumnStretch(1, 2);

    // The ids are the very values stored under Type3D, so a clicked id is sent as it is and a
    // value read back finds its button. idClicked answers clicks, not setChecked, so selecting a
    // button during a fill sends nothing.
    m_pTypeGroup = new QButtonGroup(this);
    m_pTypeGroup->addButton(radioBtn3DClose, 0);
    m_pTypeGroup->addButton(radioBtnGlass3DModel, 2);
    m_pTypeGroup->addButton(radioBtnRilievoHeightImg, 4);
    connect(m_pTypeGroup, &QButtonGroup::idClicked, this, &EditPlane3D::btn3DTypeClicked);

    connect(dspin3DDotPitch, &QDoubleSpinBox::editingFinished, this, &EditPlane3D::on_dspin3DDotPitch_editingFinished);
    // The height field is named dspin3DDeep, but its slot and its key carry the name ObjZLen.
    connect(dspin3DDeep, &QDoubleSpinBox::editingFinished, this, &EditPlane3D::on_dspin3DObjZLen_editingFinished);
    connect(dspin3DObjZOffset, &QDoubleSpinBox::editingFinished, this,
            &EditPlane3D::on_dspin3DObjZOffset_editingFinished);
    connect(dspin3DAngleStep, &QDoubleSpinBox::editingFinished, this,
            &EditPlane3D::on_dspin3DAngleStep_editingFinished);
    connect(dspin3DMatZLen, &QDoubleSpinBox::editingFinished, this, &EditPlane3D::on_dspin3DMatZLen_editingFinished);
    connect(dspin3DMatIOR, &QDoubleSpinBox::editingFinished, this, &EditPlane3D::on_dspin3DMatIOR_editingFinished);
    connect(chk3DAntiMark, &QCheckBox::clicked, this, &EditPlane3D::on_chk3DAntiMark_clicked);
    connect(chk3DReverse, &QCheckBox::clicked, this, &EditPlane3D::on_chk3DReverse_clicked);
    connect(btnZAxis, &QPushButton::clicked, this, &EditPlane3D::on_btnZAxis_clicked);

    label3DType->setText(tr("3D雕刻"));
    radioBtn3DClose->setText(tr("关闭"));
    radioBtnGlass3DModel->setText(tr("玻璃内雕"));
    radioBtnRilievoHeightImg->setText(tr("深度图浮雕"));
    lbl3DotPitch->setText(tr("间距(mm)"));
    lbl3DObjZLen->setText(tr("高度/Z(mm)"));
    lbl3DObjZOffset->setText(tr("中心偏移(mm)"));
    lbl3DAngleStep->setText(tr("角度步进(°)"));
    lbl3DMatZLen->setText(tr("材料高度(mm)"));
    lbl3DMatIOR->setText(tr("材料高度比例"));
    lbl3DAntiMark->setText(tr("反雕"));
    btnZAxis->setText(tr("移动Z轴"));
    lbl3DReverse->setText(tr("滚轴反向"));
    return gridLayout3D;
}

void EditPlane3D::insertPlane3DBeforeItem(QGridLayout* grid3D, QGridLayout* pageGrid, QLayoutItem* item)
{
    if (!grid3D || !pageGrid || pageGrid->count() == 0)
        return;
    int index = -1;
    for (int i = 0; i < pageGrid->count(); ++i) {
        if (pageGrid->itemAt(i) == item) {
            index = i;
            break;
        }
    }
    // Nothing has been touched up to here, so an item that is not in the grid leaves both layouts
    // as they were, and grid3D still has no owner.
    if (index < 0)
        return;
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    // The position is read before takeAt, since the index no longer refers to the item afterwards.
    // takeAt releases the item without deleting it, and addItem below gives it back to the grid.
    // An item in row 6 leaves row 6 to grid3D and goes to row 7; nothing else is shifted, so the
    // row below should be free.
    pageGrid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    pageGrid->takeAt(index);
    pageGrid->addLayout(grid3D, row, column, 1, pageGrid->columnCount());
    pageGrid->addItem(item, row + 1, column, rowSpan, columnSpan);
}

void EditPlane3D::updateProperty()
{
    // Raised before any field is touched and lowered at the single exit. An early return added in
    // between would leave it raised, and setProperty would then drop every later change.
    bUpdating = true;
    QVariantMap map;
    if (m_pEditObject) {
        const int owner = m_ownerType;
        if (isVectorOwner(owner))
            map = m_pEditObject->getVectorPropery();
        else if (owner == CObjBase::TYPE_TEXT)
            map = m_pEditObject->getTextPropery();
        else if (owner == CObjBase::TYPE_IMAGE)
            map = m_pEditObject->getImagePropery();
        else if (owner == CObjBase::TYPE_BARCODE)
            map = m_pEditObject->getBarcodePropery();
    }
    // An empty map, as with no edit object or an owner kind that has no getter above, leaves the
    // rows showing what they showed before.
    if (!map.isEmpty() && dspin3DDotPitch) {
        // A key missing from the map reads as 0, which the field lifts to its own minimum: the
        // pitch would show 0.001 and the height 1.00. That is display only, as the fill does not
        // count as an edit.
        dspin3DDotPitch->setValue(map.value(QLatin1String(ObjKey::DotPitch3D)).toDouble());
        dspin3DDeep->setValue(map.value(QLatin1String(ObjKey::ObjZLen3D)).toDouble());
        dspin3DMatIOR->setValue(map.value(QLatin1String(ObjKey::MatIOR3D)).toDouble());
        dspin3DMatZLen->setValue(map.value(QLatin1String(ObjKey::MatZLen3D)).toDouble());
        dspin3DObjZOffset->setValue(map.value(QLatin1String(ObjKey::ObjZOffset3D)).toDouble());
        // The centre may move at most the material height either way.
        const double matZ = dspin3DMatZLen->value();
        // A material height of 50 gives -50 to 50. Narrowing the range can change the value shown,
        // which is why it happens while bUpdating is still true.
        dspin3DObjZOffset->setRange(-matZ, matZ);
        dspin3DAngleStep->setValue(map.value(QLatin1String(ObjKey::AngleStep3D)).toDouble());
        chk3DReverse->setChecked(map.value(QLatin1String(ObjKey::Image3DReverse)).toBool());
        chk3DAntiMark->setChecked(map.value(QLatin1String(KindKey::Image3DAntiMark)).toBool());

        const int type = map.value(QLatin1String(ObjKey::Type3D)).toInt();
        // An object that already has a 3D type keeps its rows even when the device setting is off,
        // so its values stay visible and can be switched off. The choice is hidden only for type 0
        // without device support.
        if (type != 0 || GlobalCfg::getInstance()->m_bDevSupport3D) {
            if (QAbstractButton* button = m_pTypeGroup->button(type))
                button->setChecked(true);
            update3DTypeShow(type);
        } else {
            // Has to come before the hiding below, because update3DTypeShow shows the caption and
            // the radio buttons again.
            update3DTypeShow(0);
            label3DType->hide();
            radioBtn3DClose->hide();
            radioBtnGlass3DModel->hide();
            radioBtnRilievoHeightImg->hide();
        }
        radioBtnRilievoHeightImg->setEnabled(map.value(QLatin1String(KindKey::Image3DIsHeightImg)).toBool());
    }
    bUpdating = false;
}

void EditPlane3D::setProperty(QVariantMap map)
{
    // Covers the clicks as well, which reach this point without passing through takeEdited.
    if (bUpdating || !m_pEditObject || map.isEmpty())
        return;
    const int owner = m_ownerType;
    // Tested before isVectorOwner, which is true for rectangles too; in the other order they would
    // be written as TYPE_VECTOR.
    if (owner == CObjBase::TYPE_RECT)
        m_pEditObject->setVectorPropery(map, CObjBase::TYPE_RECT);
    else if (isVectorOwner(owner))
        m_pEditObject->setVectorPropery(map, CObjBase::TYPE_VECTOR);
    else if (owner == CObjBase::TYPE_TEXT)
        m_pEditObject->setTextPropery(map);
    else if (owner == CObjBase::TYPE_IMAGE)
        m_pEditObject->setImagePropery(map);
    else if (owner == CObjBase::TYPE_BARCODE)
        m_pEditObject->setBarcodePropery(map);
}

void EditPlane3D::showRow(QWidget* label, QWidget* control, bool show)
{
    label->setVisible(show);
    control->setVisible(show);
    label->setEnabled(show);
    control->setEnabled(show);
}

void EditPlane3D::update3DTypeShow(int type)
{
    if (!label3DType)
        return;
    label3DType->show();
    radioBtn3DClose->show();
    radioBtnGlass3DModel->show();
    radioBtnRilievoHeightImg->setVisible(m_ownerType == CObjBase::TYPE_IMAGE);

    // All rows are first set by whether 3D is on, then the type takes away those it does not use.
    // Type 2 keeps pitch, height, offset, material height and ratio; type 4 keeps pitch, height,
    // angle step, material height and the invert switch. Any other type above 0 shows them all.
    const bool on = type != 0;
    showRow(lbl3DotPitch, dspin3DDotPitch, on);
    showRow(lbl3DObjZLen, dspin3DDeep, on);
    showRow(lbl3DObjZOffset, dspin3DObjZOffset, on);
    showRow(lbl3DAngleStep, dspin3DAngleStep, on);
    showRow(lbl3DMatZLen, dspin3DMatZLen, on);
    showRow(lbl3DMatIOR, dspin3DMatIOR, on);
    showRow(lbl3DAntiMark, chk3DAntiMark, on);
    btnZAxis->setVisible(on);
    btnZAxis->setEnabled(on);
    // Only enabled, not passed to showRow: that would make the pair visible although it has no
    // place in the grid.
    lbl3DReverse->setEnabled(on);
    chk3DReverse->setEnabled(on);

    if (type == 2) {
        // Glass inner engraving: no angle steps, nothing to invert.
        showRow(lbl3DAngleStep, dspin3DAngleStep, false);
        showRow(lbl3DAntiMark, chk3DAntiMark, false);
    } else if (type == 4) {
        // Relief from a depth image: the body sits on the surface.
        showRow(lbl3DObjZOffset, dspin3DObjZOffset, false);
        showRow(lbl3DMatIOR, dspin3DMatIOR, false);
    }
}

void EditPlane3D::showLabel3DHLine(bool show)
{
    // update3DTypeShow does not touch the separator line, so its visibility is decided here alone.
    if (label3DHLine)
        label3DHLine->setVisible(show);
}

void EditPlane3D::showPlane3D(bool show)
{
    Q_UNUSED(show);
}

// Sends a map with a single key, so committing one field does not overwrite the other values of
// the selected objects with what the panel happens to show.
void EditPlane3D::sendOne(const QString& key, const QVariant& value)
{
    QVariantMap map;
    map.insert(key, value);
    setProperty(map);
}

void EditPlane3D::on_dspin3DDotPitch_editingFinished()
{
    // editingFinished also comes when the field merely loses focus; takeEdited lets only a changed
    // value through and clears the mark, so a second signal for the same edit sends nothing. The
    // other number fields work the same way.
    if (PropertyPage::takeEdited(dspin3DDotPitch))
        sendOne(QLatin1String(ObjKey::DotPitch3D), dspin3DDotPitch->value());
}

void EditPlane3D::on_dspin3DObjZLen_editingFinished()
{
    if (PropertyPage::takeEdited(dspin3DDeep))
        sendOne(QLatin1String(ObjKey::ObjZLen3D), dspin3DDeep->value());
}

void EditPlane3D::on_chk3DReverse_clicked()
{
    sendOne(QLatin1String(ObjKey::Image3DReverse), chk3DReverse->isChecked());
}

void EditPlane3D::on_dspin3DObjZOffset_editingFinished()
{
    if (PropertyPage::takeEdited(dspin3DObjZOffset))
        sendOne(QLatin1String(ObjKey::ObjZOffset3D), dspin3DObjZOffset->value());
}

void EditPlane3D::on_dspin3DAngleStep_editingFinished()
{
    if (PropertyPage::takeEdited(dspin3DAngleStep))
        sendOne(QLatin1String(ObjKey::AngleStep3D), dspin3DAngleStep->value());
}

void EditPlane3D::on_dspin3DMatZLen_editingFinished()
{
    if (PropertyPage::takeEdited(dspin3DMatZLen))
        sendOne(QLatin1String(ObjKey::MatZLen3D), dspin3DMatZLen->value());
}

void EditPlane3D::on_dspin3DMatIOR_editingFinished()
{
    if (PropertyPage::takeEdited(dspin3DMatIOR))
        sendOne(QLatin1String(ObjKey::MatIOR3D), dspin3DMatIOR->value());
}

void EditPlane3D::on_chk3DAntiMark_clicked()
{
    sendOne(QLatin1String(KindKey::Image3DAntiMark), chk3DAntiMark->isChecked());
}

void EditPlane3D::on_btnZAxis_clicked()
{
    // The window service may not be published; the button then does nothing.
    if (MainWindowServices* window = MainWindowServices::published())
        window->popupCommonZAxisSet(false);
}

void EditPlane3D::btn3DTypeClicked(int id)
{
    // The rows switch at once from the clicked id, without waiting for the objects to be read
    // again.
    update3DTypeShow(id);
    sendOne(QLatin1String(ObjKey::Type3D), id);
}
