#include "editmarkparamdialog.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/services/appproperties.h"
#include "app/services/lasertype.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "ui/mark/markparamrows.h"

namespace {

const QList<MarkParamRows::Row>& rows()
{
    static const QList<MarkParamRows::Row> r = {
        {QT_TRANSLATE_NOOP("EditMarkParamDialog", "速度(毫米/秒)"), "label_2", "dspinMarkSpeed", "markSpeed", "mm/s", 1, 100000, QT_TRANSLATE_NOOP("EditMarkParamDialog", "标刻速度"), 0},
        {QT_TRANSLATE_NOOP("EditMarkParamDialog", "功率(%)"), "label_5", "dspinMarkPower", "power", "%", 0, 100, QT_TRANSLATE_NOOP("EditMarkParamDialog", "功率"), 0},
        {QT_TRANSLATE_NOOP("EditMarkParamDialog", "标刻次数"), "lblRepeatCount", "dspinRepeatCount", "markCount", "", 0, 100000, QT_TRANSLATE_NOOP("EditMarkParamDialog", "标刻次数"), 0},
        {QT_TRANSLATE_NOOP("EditMarkParamDialog", "点数值"), "lblDotValue", "dspinDotValue", "markPoint", nullptr, 0, 10000, QT_TRANSLATE_NOOP("EditMarkParamDialog", "点数值"), 0},
        {QT_TRANSLATE_NOOP("EditMarkParamDialog", "频率(KHz)"), "label_4", "dspinMarkFreq", "freq", "KHz", 1, 1000, QT_TRANSLATE_NOOP("EditMarkParamDialog", "频率"), 0},
        {QT_TRANSLATE_NOOP("EditMarkParamDialog", "最大速度(毫米/秒)"), "lblMaxSpeed", "dspinMaxMarkSpeed", nullptr, "mm/s", 0, 100000, QT_TRANSLATE_NOOP("EditMarkParamDialog", "最大速度"), 0},
        {QT_TRANSLATE_NOOP("EditMarkParamDialog", "脉冲宽度(ns)"), "lblMarkPulseWidth", "dspinMarkPulseWidth", "pulseWidth", "ns", 0, 100000, QT_TRANSLATE_NOOP("EditMarkParamDialog", "脉冲宽度"), 0},
        {QT_TRANSLATE_NOOP("EditMarkParamDialog", "跳跃(毫米/秒)"), "label_3", "dspinJumpSpeed", "jumpSpeed", "mm/s", 1, 100000, QT_TRANSLATE_NOOP("EditMarkParamDialog", "跳跃速度"), 0},
        {QT_TRANSLATE_NOOP("EditMarkParamDialog", "开光延时(微秒)"), "label_8", "dspinLaserOnDelay", "laserOnDelay", "us", -3000, 70000, QT_TRANSLATE_NOOP("EditMarkParamDialog", "开激光延迟"), 0},
        {QT_TRANSLATE_NOOP("EditMarkParamDialog", "关光延时(微秒)"), "label_13", "dspinLaserOffDelay", "laserOffDelay", "us", 0, 70000, QT_TRANSLATE_NOOP("EditMarkParamDialog", "关激光延迟"), 0},
        {QT_TRANSLATE_NOOP("EditMarkParamDialog", "跳跃延时(微秒)"), "label_9", "dspinJumpDelay", "jumpDelay", "us", 0, 100000, QT_TRANSLATE_NOOP("EditMarkParamDialog", "跳跃延迟"), 0},
        {QT_TRANSLATE_NOOP("EditMarkParamDialog", "拐角延时(微秒)"), "label_10", "dspinPolygonDelay", "polygonDelay", "us", 0, 10000, QT_TRANSLATE_NOOP("EditMarkParamDialog", "转折点延迟"), 0},
        {QT_TRANSLATE_NOOP("EditMarkParamDialog", "结束延时(微秒)"), "label_12", "dspinMarkEndDelay", "markEndDelay", "us", 0, 10000, QT_TRANSLATE_NOOP("EditMarkParamDialog", "标刻结束延迟"), 0},
        {QT_TRANSLATE_NOOP("EditMarkParamDialog", "预览速度(毫米/秒)"), "label_7", "dspinPreviewSpeed", "previewSpeed", "mm/s", 1, 100000, QT_TRANSLATE_NOOP("EditMarkParamDialog", "预览速度"), 0},
    };
    return r;
}

} // namespace

EditMarkParamDialog::EditMarkParamDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("EditMarkParamDialog"));
    setWindowTitle(QStringLiteral("Dialog"));
    setWindowFlags(Qt::FramelessWindowHint);
    m_pParamManage = AppProperty::objectOf<ParamManage>(AppProperty::ParamManagePtr);

    QFont font(MarkParamRows::fontFamily());
    font.setPointSize(16);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QFrame* frame = MarkParamRows::titleBar(tr("高级参数"), this, "label");
    auto* top = static_cast<QHBoxLayout*>(frame->layout());
    auto* btnClose = new QPushButton(frame);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setMaximumSize(60, 60);
    btnClose->setProperty("type", QStringLiteral("close"));
    btnClose->setText(QStringLiteral("X"));
    top->addWidget(btnClose);
    layout->addWidget(frame);

    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("scrollArea"));
    area->setProperty("type", QStringLiteral("property"));
    area->setFont(QFont(MarkParamRows::fontFamily()));
    area->setContextMenuPolicy(Qt::NoContextMenu);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollWgtContents"));
    contents->setProperty("type", QStringLiteral("property"));
    auto* grid = new QGridLayout(contents);
    grid->setObjectName(QStringLiteral("gridLayout_5"));
    grid->setVerticalSpacing(10);
    grid->setContentsMargins(5, grid->contentsMargins().top(), 5, grid->contentsMargins().bottom());
    grid->setColumnStretch(0, 1);
    QList<QLabel*> labels;
    m_editors = MarkParamRows::build("EditMarkParamDialog", rows(), contents, grid, 0, &labels);
    grid->setRowStretch(grid->rowCount(), 1);
    area->setWidget(contents);
    layout->addWidget(area, 1);

    for (int i = 0; i < rows().size(); ++i) {
        const MarkParamRows::Row& row = rows().at(i);
        m_names.append(row.key ? QLatin1String(row.key) : QString());
        if (!row.key)
            continue;
        QDoubleSpinBox* editor = m_editors.at(i);
        const QString name = m_names.at(i);
        connect(editor, &QDoubleSpinBox::editingFinished, this, [this, editor, name] {
            if (m_pParamManage)
                m_pParamManage->setParam(keyOf(name), editor->value());
        });
    }
    const int pulse = m_names.indexOf(QStringLiteral("pulseWidth"));
    labels.at(pulse)->hide();
    m_editors.at(pulse)->hide();
    connect(btnClose, &QPushButton::clicked, this, &EditMarkParamDialog::on_btnClose_clicked);
}

EditMarkParamDialog::~EditMarkParamDialog() = default;

QString EditMarkParamDialog::keyOf(const QString& name) const
{
    return m_strPrefix + QLatin1String(SettingKeys::MarkParamGroup) + QLatin1Char('/') + name;
}

void EditMarkParamDialog::showEvent(QShowEvent* event)
{
    if (m_pParamManage) {
        m_strPrefix = LaserType::keyPrefix(m_pParamManage->readParam(QLatin1String(SettingKeys::LaserType)).toInt());
        for (int i = 0; i < m_editors.size(); ++i) {
            if (!m_names.at(i).isEmpty())
                m_editors.at(i)->setValue(double(m_pParamManage->readParam(keyOf(m_names.at(i))).toFloat()));
        }
    }
    activateWindow();
    QDialog::showEvent(event);
}

void EditMarkParamDialog::on_btnClose_clicked()
{
    close();
}
