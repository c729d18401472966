#include "editparamtabledialog.h"
#include "ui_editparamtabledialog.h"

#include <QDoubleSpinBox>
#include <QScrollArea>

#include <utility>

#include "app/widgets/scrollbar.h"
#include "document/facade/editobjectview.h"
#include "ui/mark/markparamrows.h"
#include "ui/mark/penswatches.h"

namespace {

constexpr int kPenCount = 8;

} // namespace

EditParamTableDialog::EditParamTableDialog(EditObjectView* view, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::EditParamTableDialog)
    , m_pEditObjectView(view)
{
    // With a parent this is an ordinary child widget of the device panel.
    setWindowFlags(Qt::FramelessWindowHint);
    ui->setupUi(this);
    PenSwatches::fill(ui->cmbPen);

    // Pen-map key of each editor, in the table's order. The form gives power,
    // frequency and pulse width a decimal (a 30.5 kHz source); the speeds,
    // delays and counts are whole numbers.
    const std::pair<QDoubleSpinBox*, const char*> editors[] = {
        {ui->dspinMarkSpeed, "markSpeed"},         {ui->dspinMarkPower, "power"},
        {ui->dspinRepeatCount, "markCount"},       {ui->dspinDotValue, "markPoint"},
        {ui->dspinMarkFreq, "freq"},               {ui->dspinMarkPulseWidth, "pulseWidth"},
        {ui->dspinJumpSpeed, "jumpSpeed"},         {ui->dspinLaserOnDelay, "laserOnDelay"},
        {ui->dspinLaserOffDelay, "laserOffDelay"}, {ui->dspinJumpDelay, "jumpDelay"},
        {ui->dspinPolygonDelay, "polygonDelay"},   {ui->dspinMarkEndDelay, "markEndDelay"},
    };
    for (const auto& [editor, key] : editors) {
        m_editors.append(editor);
        m_keys.append(QLatin1String(key));
        QDoubleSpinBox* spin = editor;
        const QString name = m_keys.last();
        connect(spin, &QDoubleSpinBox::editingFinished, this, [this, spin, name] { storeEdit(spin, name); });
    }
    // The pen combo and the back button are joined to their on_ slots by name.

    m_pScrollBar = new ScrollBar(ui->scrollArea);
    ui->scrollArea->setVerticalScrollBar(m_pScrollBar);
    connect(m_pScrollBar, &ScrollBar::barChanged, this, &EditParamTableDialog::barChanged, Qt::QueuedConnection);
    ui->scrollArea->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    ui->scrollArea->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);

    // The pulse width is filled and stored, never shown.
    ui->lblMarkPulseWidth->hide();
    ui->dspinMarkPulseWidth->hide();
}

EditParamTableDialog::~EditParamTableDialog()
{
    delete ui;
}

QComboBox* EditParamTableDialog::penCombo() const
{
    return ui->cmbPen;
}

void EditParamTableDialog::showEvent(QShowEvent* event)
{
    updateProperty();
    refresh();
    activateWindow();
    QDialog::showEvent(event);
}

void EditParamTableDialog::updateProperty()
{
    m_listPenParam.clear();
    for (int i = 0; i < kPenCount; ++i)
        m_listPenParam.append(m_pEditObjectView->getPenParam(i));
}

void EditParamTableDialog::updateShow()
{
    updateProperty();
    refresh();
}

void EditParamTableDialog::refresh()
{
    if (m_pEditObjectView->getSelCount() > 0) {
        const int pen = m_pEditObjectView->getObjectsPen();
        // A damaged document's pen number outside 0..7 leaves the combo.
        if (pen >= 0 && pen < kPenCount)
            ui->cmbPen->setCurrentIndex(pen);
    }
    showPenParam(ui->cmbPen->currentIndex());
}

void EditParamTableDialog::showPenParam(int pen)
{
    if (pen < 0 || pen >= kPenCount)
        return;
    if (m_listPenParam.size() != kPenCount)
        updateProperty();
    ui->cmbPen->setCurrentIndex(pen);
    const QMap<QString, QVariant>& map = m_listPenParam.at(pen);
    for (int i = 0; i < m_editors.size(); ++i)
        m_editors.at(i)->setValue(double(map.value(m_keys.at(i), 0).toFloat()));
}

void EditParamTableDialog::storeEdit(QDoubleSpinBox* editor, const QString& key)
{
    const int pen = ui->cmbPen->currentIndex();
    if (pen < 0 || pen >= kPenCount)
        return;
    // The document's own map, not a copy from an earlier showing: what is
    // written back is the document's pen with this one key changed.
    QMap<QString, QVariant> map = m_pEditObjectView->getPenParam(pen);
    const double value = editor->value();
    // Leaving an editor untouched changes nothing: the value shown for the
    // pen's own value (rounded to the editor's decimals and range) is kept.
    if (map.contains(key) && MarkParamRows::shownValue(editor, map.value(key).toFloat()) == value)
        return;
    map.insert(key, value);
    if (m_listPenParam.size() == kPenCount)
        m_listPenParam[pen] = map;
    setProperty(pen, map);
}

void EditParamTableDialog::setProperty(int pen, QMap<QString, QVariant> map)
{
    m_pEditObjectView->setPenParam(pen, map);
}

void EditParamTableDialog::on_cmbPen_activated(int index)
{
    showPenParam(index);
    m_pEditObjectView->setObjectsPen(index);
}

void EditParamTableDialog::on_btnClose_clicked()
{
    close();
    emit widgetClose();
}

void EditParamTableDialog::barChanged()
{
    QScrollBar* bar = ui->scrollArea->verticalScrollBar();
    ui->scrollWContents->setFixedWidth(bar->isVisible() ? width() - bar->width() : width() - 5);
}
