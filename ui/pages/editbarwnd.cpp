/*
 * Shows the properties of selected bar codes and sends back the user's changes. Text, symbology
 * and correction level can be refused by the encoder, so they go through sendEncoded, which sends
 * the change, reads the object back and shows what it holds together with any note. Reverse and
 * margin edits are sent directly. fillEditors works out whether the code is linear or 2D and keeps
 * the answer in m_bOneBarcode, which later tells the combo's slot which name table to search. The
 * encoder reports through an error text in GlobalCfg that other code shares, so a send has to
 * preserve it.
 */
#include "editbarwnd.h"
#include "ui_editbarwnd.h"

#include <QButtonGroup>
#include <QDebug>

#include "app/services/globalcfg.h"
#include "app/services/utils.h"
#include "app/widgets/scrollbar.h"
#include "document/facade/editobjectview.h"
#include "objects/cobjbarcode.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

namespace {

// Sent with "BarCodeType" when the symbology comes from the linear family.
constexpr char kOneBarcodeType[] = "OneBarcodeType";

QString key(const char* name)
{
    return QLatin1String(name);
}

} // namespace

EditBarWnd::EditBarWnd(EditObjectView* edit, QWidget* parent)
    : PropertyPage(edit, parent)
    , m_plane3D(edit, CObjBase::TYPE_BARCODE, nullptr)
    , ui(new Ui::EditBarWnd)
{
    ui->setupUi(this);
    ui->tabWgtBarType->setCurrentWidget(ui->tabOneBarType);

    auto* bar = new ScrollBar;
    // Queued, so the width is refitted once control is back in the event loop and not in the
    // middle of the scroll bar's own change.
    connect(bar, &ScrollBar::barChanged, this, &EditBarWnd::barChanged, Qt::QueuedConnection);
    connect(ui->cmbBarType, &QComboBox::textActivated, this, &EditBarWnd::on_cmbBarType_activated);
    // The scroll area takes ownership of the bar, which is why it was created without a parent.
    // The replacement must precede the context menu setting below, or that setting would land on
    // the old bar.
    ui->scrollArea->setVerticalScrollBar(bar);

    ui->tabWBarFont->hide();
    ui->tabWgtBarType->hide();
    ui->groupBarFont->hide();
    initBarcodeValue();
    ui->scrollArea->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    ui->scrollArea->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);

    // Rows the form keeps but the page does not offer.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->editBarType, ui->btnSelBarType, ui->lblObjName, ui->editObjName, ui->editText, ui->btnEditText,
             ui->lblBarBorderType, ui->cmbBarBorderType, ui->lblBarQRGrade, ui->cmbBarQRGrade, ui->lblBarMatrix,
             ui->cmbBarMatrix, ui->lblBarBorderWidth, ui->dspinBarBorderWidth, ui->lblBarWhiteSpace,
             ui->dspinBarWhiteSpace, ui->lblBarFixedSize, ui->chkBarFixedSize, ui->lblBarShowText,
             ui->chkBarShowText, ui->groupBoxBorder, ui->lblBarError})
        w->hide();
    ui->cmbBarType->setMinimumWidth(150);
    for (int pen = 1; pen <= 8; ++pen)
        ui->cmbPen->addItem(QIcon(QStringLiteral(":/images/edit/markParamColor%1.png").arg(pen)), QString::number(pen));
    ui->cmbPen->setIconSize(QSize(20, 16));

    // The ids are the level numbers themselves: a clicked id is sent as BarCodeOption1, and a
    // stored level finds its button by the same number.
    m_pOption1Group = new QButtonGroup(this);
    m_pOption1Group->addButton(ui->btnOption1Level1, 1);
    m_pOption1Group->addButton(ui->btnOption1Level2, 2);
    m_pOption1Group->addButton(ui->btnOption1Level3, 3);
    m_pOption1Group->addButton(ui->btnOption1Level4, 4);
    connect(m_pOption1Group, &QButtonGroup::idClicked, this, &EditBarWnd::btnOption1Clicked);

    // Pairs with takeEdited in sendBorder; a margin box added later has to be listed here as well.
    for (QDoubleSpinBox* box : {ui->dspinBarBorderWidthTop, ui->dspinBarBorderWidthBottom,
                                ui->dspinBarBorderWidthLeft, ui->dspinBarBorderWidthRight})
        watchEdits(box, &bUpdating);

    QGridLayout* grid3D = m_plane3D.initPlane3D(ui->scrollAreaWidgetContents);
    EditPlane3D::insertPlane3DBeforeItem(grid3D, ui->gridLayout, ui->verticalSpacer);
    // Hidden at first; showEvent decides from the configuration whether the 3D rows appear.
    m_plane3D.showPlane3D(false);
}

EditBarWnd::~EditBarWnd()
{
    delete ui;
}

QSize EditBarWnd::sizeHint() const
{
    // The dock decides the page's size, not its rows.
    return QSize(100, 100);
}

void EditBarWnd::initBarcodeValue()
{
    // QMap returns its values in ascending key order, so a list row equals the position of the
    // symbology number among the keys. fillEditors relies on this to select a row.
    ui->listWgtBarcodeType->addItems(CObjBarCode::barcodeTypes.values());
    ui->listWgtBarcodeType->setCurrentRow(2);
    ui->listwgtOneBarcodeType->addItems(CObjBarCode::oneBarcodeTypes.values());
}

int EditBarWnd::barcodeNumber(const QMap<int, QString>& types, const QString& name)
{
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return 0;
}

QVariantMap EditBarWnd::readProperty()
{
    // Without an object view the map is empty, and sendEncoded tests for that before it compares
    // anything.
    return m_pEditObject ? m_pEditObject->getBarcodePropery() : QVariantMap();
}

void EditBarWnd::writeProperty(const QVariantMap& map)
{
    if (m_pEditObject)
        m_pEditObject->setBarcodePropery(map);
}

bool EditBarWnd::editsSelection()
{
    return m_pEditObject && m_pEditObject->selectionHolds({CObjBase::TYPE_BARCODE});
}

void EditBarWnd::fillEditors(const QVariantMap& map)
{
    m_plane3D.updateProperty();

    const QString text = map.value(key(KindKey::BarCodeText)).toString();
    ui->editText->setText(text);
    // A textChanged raised by this finds the same text in the object, so its slot sends nothing.
    Utils::qTextEditSetText(ui->editMLineText, text);

    // A level without a button leaves the group as it was; sendEncoded clears the group itself
    // after a refused level.
    if (QAbstractButton* button = m_pOption1Group->button(map.value(key(KindKey::BarCodeOption1)).toInt()))
        button->setChecked(true);

    const int type = int(map.value(key(KindKey::BarCodeType)).toUInt());
    const QStringList oneNames = CObjBarCode::oneBarcodeTypes.values();
    const QStringList twoNames = CObjBarCode::barcodeTypes.values();
    // The linear table is asked first, so a number held by both tables would count as linear. A
    // number in neither skips the block, and the symbology controls and m_bOneBarcode keep their
    // last state.
    const bool linear = CObjBarCode::oneBarcodeTypes.contains(type);
    if (linear || CObjBarCode::barcodeTypes.contains(type)) {
        const QMap<int, QString>& types = linear ? CObjBarCode::oneBarcodeTypes : CObjBarCode::barcodeTypes;
        const QString name = types.value(type);
        // With keys 3, 7 and 9, type 7 gives row 1, which is also the row of its name in the list.
        const int row = types.keys().indexOf(type);
        QListWidget* own = linear ? ui->listwgtOneBarcodeType : ui->listWgtBarcodeType;
        QListWidget* other = linear ? ui->listWgtBarcodeType : ui->listwgtOneBarcodeType;
        other->clearSelection();
        own->setCurrentRow(row);
        ui->editBarType->setText(name);
        ui->tabWgtBarType->setCurrentWidget(linear ? ui->tabOneBarType : ui->tabBarType);
        m_bOneBarcode = linear;
        ui->lblTitle->setText(linear ? tr("条形码") : tr("二维码"));
        // The combo offers only the names of the shown code's family, so it cannot turn a linear
        // code into a 2D one. Refilling it sends nothing, because textActivated fires only on a
        // user's choice.
        ui->cmbBarType->clear();
        ui->cmbBarType->addItems(linear ? oneNames : twoNames);
        ui->cmbBarType->setCurrentText(name);
        // Error-correction levels are offered for 2D codes only.
        for (QWidget* w : std::initializer_list<QWidget*>{ui->labelOption1, ui->btnOption1Level1, ui->btnOption1Level2,
                                                          ui->btnOption1Level3, ui->btnOption1Level4})
            w->setVisible(!linear);
    }

    ui->chkBarReverse->setChecked(map.value(key(KindKey::BarCodeReverse)).toBool());
    ui->dspinBarBorderWidthLeft->setValue(map.value(key(KindKey::BarCodeBorderL)).toDouble());
    ui->dspinBarBorderWidthRight->setValue(map.value(key(KindKey::BarCodeBorderR)).toDouble());
    ui->dspinBarBorderWidthTop->setValue(map.value(key(KindKey::BarCodeBorderT)).toDouble());
    ui->dspinBarBorderWidthBottom->setValue(map.value(key(KindKey::BarCodeBorderB)).toDouble());
    // The frame margins are offered only while reverse rendering is on.
    ui->groupBoxBorder->setVisible(ui->chkBarReverse->isChecked());
    // A refused code says why whenever it is shown (also straight from a
    // file); a note belongs to the code it was raised for.
    const QVariant self = map.value(key(ObjKey::ObjectSelfPtr));
    const QString refusal = m_pEditObject ? m_pEditObject->getBarcodeRefusal() : QString();
    if (!refusal.isEmpty()) {
        m_noteFor = self;
        showEncoderNote(refusal, true);
    } else if (self != m_noteFor || m_bNoteIsRefusal) {
        // Reached when another code is shown or when an earlier refusal no longer holds. A passing
        // remark about the same code stays through a refill.
        showEncoderNote(QString());
    }
}

void EditBarWnd::sendEncoded(const QVariantMap& map)
{
    // Changes to the controls during a fill are not edits and must not be sent back.
    if (bUpdating)
        return;
    // The encoder's verdict comes back through the shared error reason; keep
    // what was there for whoever reads it later.
    GlobalCfg* cfg = GlobalCfg::getInstance();
    const QString earlier = cfg->m_strErrReason;
    // Emptied first, so that any text found after the send belongs to this change.
    cfg->m_strErrReason.clear();
    setProperty(map);
    const QString note = cfg->m_strErrReason;
    // The earlier reason is put back only if the send left none; a new one stays in the shared
    // field.
    if (note.isEmpty())
        cfg->m_strErrReason = earlier;

    // The page shows what the code holds: a refused text, symbology or level
    // is kept as given (the code then has no outline), and a text the
    // symbology had to change is shown changed.
    const QVariantMap now = readProperty();
    // Type and level are compared only if this edit sent them, while the text is compared after
    // every send. If "abc" was typed and the code now holds "ABC", the page is refilled. An empty
    // map means there is nothing to compare.
    const bool differs = !now.isEmpty()
        && (now.value(key(KindKey::BarCodeText)).toString() != ui->editMLineText->toPlainText()
            || (map.contains(key(KindKey::BarCodeType))
                && now.value(key(KindKey::BarCodeType)).toInt() != map.value(key(KindKey::BarCodeType)).toInt())
            || (map.contains(key(KindKey::BarCodeOption1))
                && now.value(key(KindKey::BarCodeOption1)).toInt() != map.value(key(KindKey::BarCodeOption1)).toInt()));
    // Recorded before the refill, so that fillEditors sees the note as belonging to this code and
    // does not drop it as another's.
    m_noteFor = now.value(key(ObjKey::ObjectSelfPtr));
    if (differs)
        updateProperty();
    // A refused level leaves no button standing for it.
    if (map.contains(key(KindKey::BarCodeOption1)) && !now.isEmpty()
        && !m_pOption1Group->button(now.value(key(KindKey::BarCodeOption1)).toInt())) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted while the buttons are cleared and then restored.
        m_pOption1Group->setExclusive(false);
        for (QAbstractButton* button : m_pOption1Group->buttons())
            button->setChecked(false);
        m_pOption1Group->setExclusive(true);
    }
    // Asked after the send, so it describes the code as it now stands. A refusal takes precedence
    // over the note, and if both are empty the label is hidden.
    const QString refusal = m_pEditObject ? m_pEditObject->getBarcodeRefusal() : QString();
    if (!refusal.isEmpty())
        showEncoderNote(refusal, true);
    else
        showEncoderNote(note);
}

void EditBarWnd::showEncoderNote(const QString& note, bool refusal)
{
    // An empty note clears the flag too, so hiding the label also ends the refusal state that
    // fillEditors checks.
    m_bNoteIsRefusal = refusal && !note.isEmpty();
    ui->lblBarError->setText(note);
    ui->lblBarError->setVisible(!note.isEmpty());
}

void EditBarWnd::on_cmbBarType_activated(const QString& name)
{
    QVariantMap map;
    // The family comes from the last fill, which also supplied the names in the combo, so a chosen
    // name is looked up in the table it came from. Only linear types carry the extra flag.
    if (m_bOneBarcode) {
        map.insert(key(kOneBarcodeType), true);
        map.insert(key(KindKey::BarCodeType), barcodeNumber(CObjBarCode::oneBarcodeTypes, name));
    } else {
        map.insert(key(KindKey::BarCodeType), barcodeNumber(CObjBarCode::barcodeTypes, name));
    }
    sendEncoded(map);
}

void EditBarWnd::on_listwgtOneBarcodeType_clicked(const QModelIndex& index)
{
    Q_UNUSED(index);
    // The two lists act as one choice, so selecting in one clears the other.
    ui->listWgtBarcodeType->clearSelection();
    const QListWidgetItem* item = ui->listwgtOneBarcodeType->currentItem();
    if (!item)
        return;
    ui->editBarType->setText(item->text());
    // Moves the view back to the start, so a name longer than the field shows its beginning.
    ui->editBarType->setCursorPosition(0);
    QVariantMap map;
    map.insert(key(kOneBarcodeType), true);
    map.insert(key(KindKey::BarCodeType), barcodeNumber(CObjBarCode::oneBarcodeTypes, item->text()));
    sendEncoded(map);
}

void EditBarWnd::on_listWgtBarcodeType_clicked(const QModelIndex& index)
{
    Q_UNUSED(index);
    ui->listwgtOneBarcodeType->clearSelection();
    const QListWidgetItem* item = ui->listWgtBarcodeType->currentItem();
    if (!item)
        return;
    ui->editBarType->setText(item->text());
    ui->editBarType->setCursorPosition(0);
    QVariantMap map;
    // No linear flag goes along here, unlike in the slot of the linear list.
    map.insert(key(KindKey::BarCodeType), barcodeNumber(CObjBarCode::barcodeTypes, item->text()));
    sendEncoded(map);
}

void EditBarWnd::on_editMLineText_textChanged()
{
    // Runs on every change of the text, so it compares with what the object holds: text put there
    // by a fill is equal and goes no further, while a typed character differs and is sent.
    const QString objText = readProperty().value(key(KindKey::BarCodeText)).toString();
    const QString text = ui->editMLineText->toPlainText();
    if (!text.isEmpty()) {
        if (text != objText) {
            QVariantMap map;
            map.insert(key(KindKey::BarCodeText), text);
            sendEncoded(map);
        }
        return;
    }
    // The encoded text never becomes empty through the page.
    if (!objText.isEmpty())
        Utils::qTextEditSetText(ui->editMLineText, objText);
}

void EditBarWnd::on_btnEditText_clicked()
{
    bool ok = false;
    // The dialog starts from the single-line field, which fillEditors keeps equal to the object's
    // text. Cancelling leaves both untouched.
    const QString text = Utils::inputDlgGetMultiLineText(this, tr("修改条码"), tr("请输入文本"), ui->editText->text(), &ok);
    if (!ok)
        return;
    ui->editText->setText(text);
    QVariantMap map;
    map.insert(key(KindKey::BarCodeText), text);
    sendEncoded(map);
}

void EditBarWnd::toggleSelect(QAbstractButton* button, QWidget* shown)
{
    // The button's caption is the only record of the state: the caption for "select" means the
    // panel is hidden, and any other counts as shown. Both captions must go through the same
    // translation for the comparison to hold.
    const bool show = button->text() == tr("选择");
    button->setText(show ? tr("隐藏") : tr("选择"));
    shown->setVisible(show);
}

void EditBarWnd::on_btnSelBarType_clicked()
{
    toggleSelect(ui->btnSelBarType, ui->tabWgtBarType);
}

void EditBarWnd::on_btnSelBarFont_clicked()
{
    toggleSelect(ui->btnSelBarFont, ui->tabWBarFont);
}

void EditBarWnd::btnOption1Clicked(int id)
{
    qDebug("Clicked: %d", id);
    QVariantMap map;
    map.insert(key(KindKey::BarCodeOption1), id);
    sendEncoded(map);
}

void EditBarWnd::on_chkBarReverse_clicked()
{
    // The margin box follows the click at once. Reverse is not judged by the encoder, so it takes
    // the plain send without reading a verdict.
    ui->groupBoxBorder->setVisible(ui->chkBarReverse->isChecked());
    sendProperty(key(KindKey::BarCodeReverse), ui->chkBarReverse->isChecked());
}

void EditBarWnd::sendBorder(const char* name, QDoubleSpinBox* box)
{
    // Leaving a margin box without an edit sends nothing, so the other selected codes keep their
    // own margins.
    if (takeEdited(box))
        sendProperty(key(name), box->value());
}

void EditBarWnd::on_dspinBarBorderWidthTop_editingFinished()
{
    sendBorder(KindKey::BarCodeBorderT, ui->dspinBarBorderWidthTop);
}

void EditBarWnd::on_dspinBarBorderWidthBottom_editingFinished()
{
    sendBorder(KindKey::BarCodeBorderB, ui->dspinBarBorderWidthBottom);
}

void EditBarWnd::on_dspinBarBorderWidthLeft_editingFinished()
{
    sendBorder(KindKey::BarCodeBorderL, ui->dspinBarBorderWidthLeft);
}

void EditBarWnd::on_dspinBarBorderWidthRight_editingFinished()
{
    sendBorder(KindKey::BarCodeBorderR, ui->dspinBarBorderWidthRight);
}

void EditBarWnd::setObjNameVisible(bool visible)
{
    ui->lblObjName->setVisible(visible);
    ui->editObjName->setVisible(visible);
}

void EditBarWnd::setEditEnable(bool enable)
{
    ui->scrollArea->setEnabled(enable);
    // The selections are cleared on enabling as well as on disabling, so a list starts without a
    // highlighted row either way.
    for (QListWidget* list : {ui->listWgtBarcodeType, ui->listwgtOneBarcodeType, ui->listWgtBarSLineFont,
                              ui->listwgtBarDLineFont, ui->listwgtBarDotFont})
        list->clearSelection();
}

void EditBarWnd::setBarTypeCurLine(int line)
{
    Q_UNUSED(line);
}

void EditBarWnd::setBarFontListCurLine(QString name)
{
    Q_UNUSED(name);
}

void EditBarWnd::barChanged()
{
    // The same fit as in resizeEvent, needed here because a change of the scroll bar can alter the
    // room for the contents without resizing the page.
    fitContentsWidth(ui->scrollArea);
}

void EditBarWnd::resizeEvent(QResizeEvent* event)
{
    fitContentsWidth(ui->scrollArea);
    PropertyPage::resizeEvent(event);
}

void EditBarWnd::showEvent(QShowEvent* event)
{
    // Read on every show, so a changed setting takes effect the next time the page appears.
    m_plane3D.showPlane3D(GlobalCfg::getInstance()->m_bDevSupport3D);
    PropertyPage::showEvent(event);
}
