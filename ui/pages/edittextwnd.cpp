/*
 * Shows the properties of the selected text objects in a form and writes the user's edits back to
 * them. Data comes in as one map: readProperty fetches it from the facade, fillEditors spreads it
 * over the widgets, and updateTextArcUI then shows the rows that fit the arc settings. Data goes
 * out one key at a time, from a widget's slot through sendProperty, except solid or hollow, which
 * goes straight to the fill setter. The spin box slots first ask takeEdited whether there is an
 * edit to send, so that a value which was only shown is not written back.
 */
#include "edittextwnd.h"
#include "ui_edittextwnd.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QTabBar>

#include "app/services/globalcfg.h"
#include "app/services/utils.h"
#include "app/widgets/scrollbar.h"
#include "document/facade/editobjectview.h"
#include "objects/kindkeys.h"
#include "objects/objkeys.h"

namespace {

// Solid and hollow as the buttons' ids and as "FillMode" values.
constexpr int kStyleSolid = 1;
constexpr int kStyleHollow = 0;
// The map sent from this page carries one of these bits alone, while fillEditors tests just the
// Hatch bit of the mode it reads, so a mode with both bits set shows as solid.
constexpr int kFillModeSolid = FillModeBit::Hatch;
constexpr int kFillModeHollow = FillModeBit::Outline;

// QVariantMap wants QString keys, but the key names are plain char pointers. The bytes are read as
// Latin-1, so the names must stay within it.
QString key(const char* name)
{
    return QLatin1String(name);
}

} // namespace

EditTextWnd::EditTextWnd(EditObjectView* edit, QWidget* parent)
    : PropertyPage(edit, parent)
    , m_plane3D(edit, CObjBase::TYPE_TEXT, nullptr)
    , ui(new Ui::EditTextWnd)
{
    // Comes first because the rest of the constructor uses the form's widgets. It also joins slots
    // to widgets by their on_object_signal names, so renaming such a slot loses its connection
    // without a compile error.
    ui->setupUi(this);

    auto* bar = new ScrollBar;
    // Queued, so the contents are refitted once control is back in the event loop and not from
    // inside the bar's own event handling.
    connect(bar, &ScrollBar::barChanged, this, &EditTextWnd::barChanged, Qt::QueuedConnection);
    connect(ui->cmbFontName, &QComboBox::textActivated, this, &EditTextWnd::on_cmbFontName_activated);
    ui->scrollArea->setVerticalScrollBar(bar);
    ui->scrollArea->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    ui->scrollArea->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);

    // Rows the form keeps but the page does not offer.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->lblObjName, ui->editObjName, ui->editText, ui->btnEditText, ui->editFontName, ui->btnSelFont,
             ui->tabWFont, ui->lblFontWidth, ui->dspinFontWidth, ui->lblFixWidth, ui->chkFixWidth, ui->lblFontRatio,
             ui->dspinFontRatio, ui->cmbFontAlign, ui->lblSkewAngle, ui->dspinSkewAngle})
        w->hide();
    // Only the double-line list is offered, without a tab bar.
    ui->tabWFont->removeTab(ui->tabWFont->indexOf(ui->tabDotFont));
    // The index is looked up afresh because the removal before it may have shifted the tabs.
    // removeTab leaves the page widget itself alive.
    ui->tabWFont->removeTab(ui->tabWFont->indexOf(ui->tabSLineFont));
    ui->tabWFont->tabBar()->hide();

    // The ids are the TextAlign values themselves: btnAlignClicked sends the id as it is and
    // fillEditors finds the button by the stored number, so 0, 1 and 2 must keep their meaning.
    m_pAlignGroup = new QButtonGroup(this);
    m_pAlignGroup->addButton(ui->toolBtnAlignLeft, 0);
    m_pAlignGroup->addButton(ui->toolBtnAlignCenter, 1);
    m_pAlignGroup->addButton(ui->toolBtnAlignRight, 2);
    connect(m_pAlignGroup, &QButtonGroup::idClicked, this, &EditTextWnd::btnAlignClicked);
    // idToggled also fires when code checks a button, which idClicked does not, so the icons
    // follow fillEditors as well as clicks. The direct call after it sets the first icons, before
    // a toggle has happened.
    connect(m_pAlignGroup, &QButtonGroup::idToggled, this, [this] { setAlignIcons(); });
    setAlignIcons();

    m_pStyleFillGroup = new QButtonGroup(this);
    m_pStyleFillGroup->addButton(ui->toolBtnStyleFill, kStyleSolid);
    m_pStyleFillGroup->addButton(ui->toolBtnStyleNoFill, kStyleHollow);
    connect(m_pStyleFillGroup, &QButtonGroup::idClicked, this,
            &EditTextWnd::btnStyleFillClicked);
    connect(ui->toolBtnStyleItalic, &QToolButton::clicked, this, &EditTextWnd::btnStyeleItalicClicked);
    connect(ui->toolBtnStyleBold, &QToolButton::clicked, this, &EditTextWnd::btnStyeleBoldClicked);
    // valueChanged reports moves made by code too, so a setValue on the slider runs
    // sliderArcChanged whenever the number differs.
    connect(ui->sliderArc, &QSlider::valueChanged, this, &EditTextWnd::sliderArcChanged);

    // These are the boxes whose editingFinished slots ask takeEdited; a new box with such a slot
    // has to join the list.
    for (QDoubleSpinBox* box : {ui->dspinFontHigh, ui->dspinFontSpace, ui->dspinLineSpace, ui->dspinArcRadius,
                                ui->dspinArcStartAngle, ui->dspinArc, ui->dspinArcSpacingStep})
        watchEdits(box, &bUpdating);

    // The 3D rows are built on the scrolled contents so that they scroll with the others. They
    // stay hidden until showEvent decides on them.
    QGridLayout* grid3D = m_plane3D.initPlane3D(ui->scrollAreaWidgetContents);
    EditPlane3D::insertPlane3DBeforeItem(grid3D, ui->gridLayout, ui->verticalSpacer);
    m_plane3D.showPlane3D(false);
}

EditTextWnd::~EditTextWnd()
{
    // Frees only the struct of widget pointers; the widgets are children of the page and go with
    // it.
    delete ui;
}

QSize EditTextWnd::sizeHint() const
{
    // The dock decides the page's size, not its rows.
    return QSize(100, 400);
}

// The constructor hides the name row, so a caller that wants it has to ask for it after
// construction.
void EditTextWnd::setObjNameVisible(bool visible)
{
    ui->lblObjName->setVisible(visible);
    ui->editObjName->setVisible(visible);
}

// Without a facade the map is empty, and on_editMLineText_textChanged then sees an empty object
// text.
QVariantMap EditTextWnd::readProperty()
{
    return m_pEditObject ? m_pEditObject->getTextPropery() : QVariantMap();
}

void EditTextWnd::writeProperty(const QVariantMap& map)
{
    if (m_pEditObject)
        m_pEditObject->setTextPropery(map);
}

bool EditTextWnd::editsSelection()
{
    return m_pEditObject && m_pEditObject->selectionHolds({CObjBase::TYPE_TEXT});
}

void EditTextWnd::fillEditors(const QVariantMap& map)
{
    m_plane3D.updateProperty();

    const QString text = map.value(key(KindKey::Text)).toString();
    // The text goes into both editors: editText supplies the starting text of the dialog in
    // on_btnEditText_clicked, editMLineText is the one edited on the page.
    ui->editText->setText(text);
    Utils::qTextEditSetText(ui->editMLineText, text);

    ui->dspinFontSpace->setValue(map.value(key(KindKey::TextLetterSpacing)).toFloat());
    ui->dspinLineSpace->setValue(map.value(key(KindKey::TextLineSpacing)).toFloat());
    ui->dspinFontHigh->setValue(map.value(key(KindKey::TextFontHeight)).toFloat());

    const QString fontName = map.value(key(KindKey::TextFontName)).toString();
    ui->listwgtDLineFont->clear();
    // Kept as a member because on_listwgtDLineFont_clicked turns a clicked row back into a name
    // through it, so the list widget must hold the same names in the same order.
    m_listFontNames = m_pEditObject->getFontNames();
    ui->listwgtDLineFont->addItems(m_listFontNames);
    ui->editFontName->setText(fontName);
    const int fontRow = m_listFontNames.indexOf(fontName);
    if (fontRow >= 0)
        ui->listwgtDLineFont->setCurrentRow(fontRow);
    ui->cmbFontName->clear();
    ui->cmbFontName->addItems(m_listFontNames);
    ui->cmbFontName->setCurrentText(fontName);

    // A missing TextAlign reads as 0 and checks the left button; a number outside 0 to 2 finds no
    // button and leaves the checked one as it was.
    if (QAbstractButton* button = m_pAlignGroup->button(map.value(key(KindKey::TextAlign)).toInt()))
        button->setChecked(true);
    const int fillMode = map.value(key(ObjKey::FillMode)).toInt();
    (fillMode & FillModeBit::Hatch ? ui->toolBtnStyleFill : ui->toolBtnStyleNoFill)->setChecked(true);
    ui->toolBtnStyleItalic->setChecked(map.value(key(KindKey::TextItalic)).toBool());
    ui->toolBtnStyleBold->setChecked(map.value(key(KindKey::TextBold)).toBool());

    ui->chkArcEnable->setChecked(map.value(key(KindKey::TextArcEnable)).toBool());
    ui->chkArcCenter->setChecked(map.value(key(KindKey::TextArcCenter)).toBool());
    ui->cmbArcRotateDirection->setCurrentIndex(map.value(key(KindKey::TextArcRotateDirection)).toInt());
    ui->cmbArcCharDirection->setCurrentIndex(map.value(key(KindKey::TextArcCharDirection)).toInt());
    ui->cmbArcArrangeType->setCurrentIndex(map.value(key(KindKey::TextArcArrangeType)).toInt());
    ui->dspinArcRadius->setValue(map.value(key(KindKey::TextArcRadius)).toDouble());
    ui->dspinArcStartAngle->setValue(map.value(key(KindKey::TextArcStartAngle)).toDouble());
    ui->dspinArcSpacingStep->setValue(map.value(key(KindKey::TextArcSpacingStep)).toDouble());
    // Read as a whole number because the slider holds integers. The box is set as well, since a
    // slider already at that value emits nothing to carry it over.
    const int sweep = map.value(key(KindKey::TextArcSweepAngle)).toInt();
    ui->sliderArc->setValue(sweep);
    ui->dspinArc->setValue(sweep);

    // Has to come last: it reads the arc check boxes and the arrange combo filled above to choose
    // the visible rows.
    updateTextArcUI();
}

void EditTextWnd::setAlignIcons()
{
    const struct {
        QAbstractButton* button;
        const char* name;
    } buttons[] = {{ui->toolBtnAlignLeft, "left"}, {ui->toolBtnAlignCenter, "center"}, {ui->toolBtnAlignRight, "right"}};
    for (const auto& b : buttons) {
        // A checked left button gets text_align_left_checked.png, an unchecked one
        // text_align_left.png.
        const QString path = QStringLiteral(":/images/images/text_align_%1%2.png")
                                 .arg(QLatin1String(b.name), b.button->isChecked() ? QStringLiteral("_checked") : QString());
        b.button->setIcon(QIcon(path));
    }
}

void EditTextWnd::updateTextArcUI()
{
    const bool arc = ui->chkArcEnable->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->lblArcCenter, ui->chkArcCenter, ui->lblArcRatoteDirection, ui->cmbArcRotateDirection,
             ui->lblArcCharDirection, ui->cmbArcCharDirection, ui->lblArcRadius, ui->dspinArcRadius,
             ui->lblArcArrangeType, ui->cmbArcArrangeType})
        w->setVisible(arc);
    ui->lblArcEnable->show();
    ui->chkArcEnable->show();
    // These rows depend on the arrange type or the centre box besides the arc switch, so each has
    // its own refresh that a slot can call alone.
    updateArcArrangeTypeUI();
    updateArcCenterUI();
    m_plane3D.showLabel3DHLine(GlobalCfg::getInstance()->m_bDevSupport3D);
}

void EditTextWnd::updateArcArrangeTypeUI()
{
    const bool arc = ui->chkArcEnable->isChecked();
    // Index 0 means layout by sweep angle. Of the rows below, a text without arc shows only the
    // letter spacing, an arc with index 0 the sweep angle and the letter spacing, and an arc with
    // another index only the spacing step.
    const bool byAngle = ui->cmbArcArrangeType->currentIndex() == 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->labelArc, ui->sliderArc, ui->dspinArc})
        w->setVisible(arc && byAngle);
    ui->lblArcSpacingStep->setVisible(arc && !byAngle);
    ui->dspinArcSpacingStep->setVisible(arc && !byAngle);
    ui->lblFontSpace->setVisible(!arc || byAngle);
    ui->dspinFontSpace->setVisible(!arc || byAngle);
}

void EditTextWnd::updateArcCenterUI()
{
    // A centred arc text works out its own start angle.
    const bool show = ui->chkArcEnable->isChecked() && !ui->chkArcCenter->isChecked();
    ui->lblArcStartAngle->setVisible(show);
    ui->dspinArcStartAngle->setVisible(show);
}

void EditTextWnd::on_editMLineText_textChanged()
{
    // Comparing with the object's own text keeps a refill of the editor from being sent. If the
    // user deletes all of "ABC", text is empty while objText is still "ABC", which is put back.
    const QString objText = readProperty().value(key(KindKey::Text)).toString();
    const QString text = ui->editMLineText->toPlainText();
    if (!text.isEmpty()) {
        if (text != objText)
            sendProperty(key(KindKey::Text), text);
        return;
    }
    // A text object never gets an empty text from here.
    if (!objText.isEmpty())
        Utils::qTextEditSetText(ui->editMLineText, objText);
}

void EditTextWnd::on_cmbFontName_activated(const QString& name)
{
    sendProperty(key(KindKey::TextFontName), name);
}

void EditTextWnd::on_dspinFontHigh_editingFinished()
{
    // editingFinished also fires when the box merely loses focus; takeEdited keeps such a visit
    // from writing to the objects.
    if (takeEdited(ui->dspinFontHigh))
        sendProperty(key(KindKey::TextFontHeight), ui->dspinFontHigh->value());
}

void EditTextWnd::on_dspinFontSpace_editingFinished()
{
    if (takeEdited(ui->dspinFontSpace))
        sendProperty(key(KindKey::TextLetterSpacing), ui->dspinFontSpace->value());
}

void EditTextWnd::on_dspinLineSpace_editingFinished()
{
    if (takeEdited(ui->dspinLineSpace))
        sendProperty(key(KindKey::TextLineSpacing), ui->dspinLineSpace->value());
}

void EditTextWnd::btnAlignClicked(int id)
{
    sendProperty(key(KindKey::TextAlign), id);
}

void EditTextWnd::btnStyleFillClicked(int id)
{
    // This path bypasses sendProperty, so the bUpdating and facade checks are made here. An id
    // other than the two leaves the map empty and nothing is set.
    QVariantMap map;
    if (id == kStyleSolid)
        map.insert(key(ObjKey::FillMode), kFillModeSolid);
    else if (id == kStyleHollow)
        map.insert(key(ObjKey::FillMode), kFillModeHollow);
    // Solid and hollow reach every selected object but images; the pages
    // refresh from the selection change the setter announces.
    if (!bUpdating && !map.isEmpty() && m_pEditObject)
        m_pEditObject->setFillPropery(map, true);
}

void EditTextWnd::btnStyeleItalicClicked(bool checked)
{
    sendProperty(key(KindKey::TextItalic), checked);
}

void EditTextWnd::btnStyeleBoldClicked(bool checked)
{
    sendProperty(key(KindKey::TextBold), checked);
}

// clicked does not fire for the setChecked in fillEditors, which is why that method refreshes the
// rows itself.
void EditTextWnd::on_chkArcEnable_clicked()
{
    sendProperty(key(KindKey::TextArcEnable), ui->chkArcEnable->isChecked());
    updateTextArcUI();
}

void EditTextWnd::on_chkArcCenter_clicked()
{
    sendProperty(key(KindKey::TextArcCenter), ui->chkArcCenter->isChecked());
    updateArcCenterUI();
}

void EditTextWnd::on_cmbArcRotateDirection_activated(int index)
{
    sendProperty(key(KindKey::TextArcRotateDirection), index);
}

void EditTextWnd::on_cmbArcCharDirection_activated(int index)
{
    sendProperty(key(KindKey::TextArcCharDirection), index);
}

void EditTextWnd::on_dspinArcRadius_editingFinished()
{
    if (takeEdited(ui->dspinArcRadius))
        sendProperty(key(KindKey::TextArcRadius), ui->dspinArcRadius->value());
}

void EditTextWnd::on_dspinArcStartAngle_editingFinished()
{
    if (takeEdited(ui->dspinArcStartAngle))
        sendProperty(key(KindKey::TextArcStartAngle), ui->dspinArcStartAngle->value());
}

void EditTextWnd::on_cmbArcArrangeType_activated(int index)
{
    sendProperty(key(KindKey::TextArcArrangeType), index);
    // Only the sweep, spacing step and letter spacing rows depend on the arrange type, so the
    // smaller refresh is enough.
    updateArcArrangeTypeUI();
}

void EditTextWnd::sliderArcChanged(int value)
{
    // The slider tracks: every step while dragging is one edit.
    ui->dspinArc->setValue(value);
    // Clears the edit mark that setting the box may have left, so that a later loss of focus does
    // not send the same angle again. It must therefore follow setValue.
    takeEdited(ui->dspinArc);
    sendProperty(key(KindKey::TextArcSweepAngle), ui->dspinArc->value());
}

void EditTextWnd::on_dspinArc_editingFinished()
{
    // Without an edit the slider is left alone too, since moving it would send a sweep angle
    // through sliderArcChanged.
    if (!takeEdited(ui->dspinArc))
        return;
    ui->sliderArc->setValue(int(ui->dspinArc->value()));
    sendProperty(key(KindKey::TextArcSweepAngle), ui->dspinArc->value());
}

void EditTextWnd::on_dspinArcSpacingStep_editingFinished()
{
    if (takeEdited(ui->dspinArcSpacingStep))
        sendProperty(key(KindKey::TextArcSpacingStep), ui->dspinArcSpacingStep->value());
}

void EditTextWnd::on_listwgtDLineFont_clicked(const QModelIndex& index)
{
    // value() gives an empty string for a row outside the list, so a stale or invalid index ends
    // at the check below.
    const QString name = m_listFontNames.value(index.row());
    if (name.isEmpty())
        return;
    ui->editFontName->setText(name);
    sendProperty(key(KindKey::TextFontName), name);
}

void EditTextWnd::on_btnSelFont_clicked()
{
    // The button's own text is the only record of whether the list is open: "选择" means closed, so
    // a click then shows the list and changes the text to "隐藏".
    const bool show = ui->btnSelFont->text() == tr("选择");
    ui->btnSelFont->setText(show ? tr("隐藏") : tr("选择"));
    ui->tabWFont->setVisible(show);
}

void EditTextWnd::on_btnEditText_clicked()
{
    bool ok = false;
    const QString text =
        Utils::inputDlgGetMultiLineText(this, tr("修改文字"), tr("请输入文本"), ui->editText->text(), &ok);
    // ok stays false unless the dialog is confirmed, so cancelling leaves both the editor and the
    // objects untouched.
    if (!ok)
        return;
    ui->editText->setText(text);
    sendProperty(key(KindKey::Text), text);
}

void EditTextWnd::barChanged()
{
    fitContentsWidth(ui->scrollArea);
}

// The base handler is left out on purpose of the rule below: QDialog would reject on Esc and press
// the default button on Enter.
void EditTextWnd::keyPressEvent(QKeyEvent* event)
{
    // Neither Esc nor Enter may close the page; the key goes on to the parent.
    event->ignore();
}

void EditTextWnd::resizeEvent(QResizeEvent* event)
{
    fitContentsWidth(ui->scrollArea);
    PropertyPage::resizeEvent(event);
}

void EditTextWnd::showEvent(QShowEvent* event)
{
    // Set on each show, because the constructor hides the block and the flag is read only when the
    // page appears.
    m_plane3D.showPlane3D(GlobalCfg::getInstance()->m_bDevSupport3D);
    PropertyPage::showEvent(event);
}
