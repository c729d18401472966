#include "editparamtabledialog.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "app/widgets/combobox.h"
#include "app/widgets/scrollbar.h"
#include "document/editobjectview.h"
#include "ui/mark/markparamrows.h"
#include "ui/mark/penswatches.h"

namespace {

constexpr int kPenCount = 8;

// Power, frequency and pulse width take fractions (a 30.5 kHz source); the
// speeds, delays and counts are whole numbers.
const QList<MarkParamRows::Row>& rows()
{
    static const QList<MarkParamRows::Row> r = {
        {QT_TRANSLATE_NOOP("EditParamTableDialog", "速度(毫米/秒)"), "label_2", "dspinMarkSpeed", "markSpeed", "mm/s", 0, 100000, QT_TRANSLATE_NOOP("EditParamTableDialog", "标刻速度"), 0},
        {QT_TRANSLATE_NOOP("EditParamTableDialog", "功率(%)"), "label_5", "dspinMarkPower", "power", "%", 0, 100, QT_TRANSLATE_NOOP("EditParamTableDialog", "功率"), 1},
        {QT_TRANSLATE_NOOP("EditParamTableDialog", "标刻次数"), "lblRepeatCount", "dspinRepeatCount", "markCount", "", 0, 100000, QT_TRANSLATE_NOOP("EditParamTableDialog", "标刻次数"), 0},
        {QT_TRANSLATE_NOOP("EditParamTableDialog", "点数值"), "lblDotValue", "dspinDotValue", "markPoint", nullptr, 0, 10000, QT_TRANSLATE_NOOP("EditParamTableDialog", "点数值"), 0},
        {QT_TRANSLATE_NOOP("EditParamTableDialog", "频率(KHz)"), "label_4", "dspinMarkFreq", "freq", "KHz", 0, 1000, QT_TRANSLATE_NOOP("EditParamTableDialog", "频率"), 1},
        {QT_TRANSLATE_NOOP("EditParamTableDialog", "脉冲宽度(ns)"), "lblMarkPulseWidth", "dspinMarkPulseWidth", "pulseWidth", "ns", 0, 100000, QT_TRANSLATE_NOOP("EditParamTableDialog", "脉冲宽度"), 1},
        {QT_TRANSLATE_NOOP("EditParamTableDialog", "跳跃(毫米/秒)"), "label_3", "dspinJumpSpeed", "jumpSpeed", "mm/s", 0, 100000, QT_TRANSLATE_NOOP("EditParamTableDialog", "跳跃速度"), 0},
        {QT_TRANSLATE_NOOP("EditParamTableDialog", "开光延时(微秒)"), "label_8", "dspinLaserOnDelay", "laserOnDelay", "us", -3000, 70000, QT_TRANSLATE_NOOP("EditParamTableDialog", "开激光延迟"), 0},
        {QT_TRANSLATE_NOOP("EditParamTableDialog", "关光延时(微秒)"), "label_13", "dspinLaserOffDelay", "laserOffDelay", "us", 0, 70000, QT_TRANSLATE_NOOP("EditParamTableDialog", "关激光延迟"), 0},
        {QT_TRANSLATE_NOOP("EditParamTableDialog", "跳跃延时(微秒)"), "label_9", "dspinJumpDelay", "jumpDelay", "us", 0, 100000, QT_TRANSLATE_NOOP("EditParamTableDialog", "跳跃延迟"), 0},
        {QT_TRANSLATE_NOOP("EditParamTableDialog", "拐角延时(微秒)"), "label_10", "dspinPolygonDelay", "polygonDelay", "us", 0, 10000, QT_TRANSLATE_NOOP("EditParamTableDialog", "转折点延迟"), 0},
        {QT_TRANSLATE_NOOP("EditParamTableDialog", "结束延时(微秒)"), "label_12", "dspinMarkEndDelay", "markEndDelay", "us", 0, 10000, QT_TRANSLATE_NOOP("EditParamTableDialog", "标刻结束延迟"), 0},
    };
    return r;
}

} // namespace

EditParamTableDialog::EditParamTableDialog(EditObjectView* view, QWidget* parent)
    : QDialog(parent)
    , m_pEditObjectView(view)
{
    setObjectName(QStringLiteral("EditParamTableDialog"));
    setWindowTitle(QStringLiteral("Dialog"));
    // With a parent this is an ordinary child widget of the device panel.
    setWindowFlags(Qt::FramelessWindowHint);

    QFont font(MarkParamRows::fontFamily());
    font.setPointSize(16);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMaximumHeight(60);
    auto* top = new QHBoxLayout(frame);
    top->addStretch(1);
    m_pBtnClose = new QPushButton(tr("返回"), frame);
    m_pBtnClose->setObjectName(QStringLiteral("btnClose"));
    m_pBtnClose->setFont(font);
    top->addWidget(m_pBtnClose);
    grid->addWidget(frame, 0, 0);

    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_pScrollArea->setFont(QFont(MarkParamRows::fontFamily()));
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setWidgetResizable(true);
    m_pContents = new QWidget;
    m_pContents->setObjectName(QStringLiteral("scrollWContents"));
    auto* rowsGrid = new QGridLayout(m_pContents);
    rowsGrid->setObjectName(QStringLiteral("gridLayout_5"));
    rowsGrid->setVerticalSpacing(10);
    rowsGrid->setColumnStretch(0, 1);
    rowsGrid->setContentsMargins(5, rowsGrid->contentsMargins().top(), 5, rowsGrid->contentsMargins().bottom());

    auto* lblPen = new QLabel(tr("图层"), m_pContents);
    lblPen->setObjectName(QStringLiteral("lblPen"));
    lblPen->setFont(font);
    m_pCmbPen = new ComboBox(m_pContents);
    m_pCmbPen->setObjectName(QStringLiteral("cmbPen"));
    m_pCmbPen->setFont(font);
    m_pCmbPen->setMaximumHeight(50);
    m_pCmbPen->setProperty("type", QStringLiteral("markParamWidth"));
    PenSwatches::fill(m_pCmbPen);
    rowsGrid->addWidget(lblPen, 0, 0);
    rowsGrid->addWidget(m_pCmbPen, 0, 1);

    QList<QLabel*> labels;
    m_editors = MarkParamRows::build("EditParamTableDialog", rows(), m_pContents, rowsGrid, 1, &labels);
    for (const MarkParamRows::Row& row : rows())
        m_keys.append(QLatin1String(row.key));
    // The panel is narrow: the captions take the room the numbers do not need.
    for (QDoubleSpinBox* editor : m_editors)
        editor->setMaximumWidth(100);
    for (QLabel* label : labels)
        label->setWordWrap(true);
    rowsGrid->setRowStretch(rowsGrid->rowCount(), 1);
    m_pScrollArea->setWidget(m_pContents);
    grid->addWidget(m_pScrollArea, 1, 0);

    m_pScrollBar = new ScrollBar(m_pScrollArea);
    m_pScrollArea->setVerticalScrollBar(m_pScrollBar);
    connect(m_pScrollBar, &ScrollBar::barChanged, this, &EditParamTableDialog::barChanged, Qt::QueuedConnection);
    m_pScrollArea->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    m_pScrollArea->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);

    // The pulse width is filled and stored, never shown.
    const int pulse = m_keys.indexOf(QStringLiteral("pulseWidth"));
    labels.at(pulse)->hide();
    m_editors.at(pulse)->hide();

    connect(m_pCmbPen, QOverload<int>::of(&QComboBox::activated), this, &EditParamTableDialog::on_cmbPen_activated);
    connect(m_pBtnClose, &QPushButton::clicked, this, &EditParamTableDialog::on_btnClose_clicked);
    for (int i = 0; i < m_editors.size(); ++i) {
        QDoubleSpinBox* editor = m_editors.at(i);
        const QString key = m_keys.at(i);
        connect(editor, &QDoubleSpinBox::editingFinished, this, [this, editor, key] { storeEdit(editor, key); });
    }
}

EditParamTableDialog::~EditParamTableDialog() = default;

QComboBox* EditParamTableDialog::penCombo() const
{
    return m_pCmbPen;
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
            m_pCmbPen->setCurrentIndex(pen);
    }
    showPenParam(m_pCmbPen->currentIndex());
}

void EditParamTableDialog::showPenParam(int pen)
{
    if (pen < 0 || pen >= kPenCount)
        return;
    if (m_listPenParam.size() != kPenCount)
        updateProperty();
    m_pCmbPen->setCurrentIndex(pen);
    const QMap<QString, QVariant>& map = m_listPenParam.at(pen);
    for (int i = 0; i < m_editors.size(); ++i)
        m_editors.at(i)->setValue(double(map.value(m_keys.at(i), 0).toFloat()));
}

void EditParamTableDialog::storeEdit(QDoubleSpinBox* editor, const QString& key)
{
    const int pen = m_pCmbPen->currentIndex();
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
    QScrollBar* bar = m_pScrollArea->verticalScrollBar();
    m_pContents->setFixedWidth(bar->isVisible() ? width() - bar->width() : width() - 5);
}
