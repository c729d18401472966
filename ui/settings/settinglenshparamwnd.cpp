#include "ui/settings/settinglenshparamwnd.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>

#include "app/services/appproperties.h"
#include "app/widgets/messagebox.h"
#include "document/editobjectview.h"
#include "jobs/penfiles.h"
#include "ui/mark/markpagewnd.h"
#include "ui/settings/settingsform.h"

namespace {
constexpr double kDefaultPulseWidth = 10.0; // ns, when the pen file has none

struct Row
{
    int gridRow;
    const char* labelName;
    const char* caption;
    const char* spinName;
    const char* title;
    const char* key;
    const char* unit;
    int decimals;
    double min;
    double max;
    bool shown;
};

const Row kRows[] = {
    {0, "label_5", QT_TRANSLATE_NOOP("SettingLensHParamWnd", "功率(%)"), "dspinMarkPower",
     QT_TRANSLATE_NOOP("SettingLensHParamWnd", "功率"), "power", "%", 0, 0, 100, false},
    {1, "label_4", QT_TRANSLATE_NOOP("SettingLensHParamWnd", "频率(KHz)"), "dspinMarkFreq",
     QT_TRANSLATE_NOOP("SettingLensHParamWnd", "频率"), "freq", "KHz", 0, 0, 1000, true},
    {2, "label_2", QT_TRANSLATE_NOOP("SettingLensHParamWnd", "速度(毫米/秒)"), "dspinMarkSpeed",
     QT_TRANSLATE_NOOP("SettingLensHParamWnd", "标刻速度"), "markSpeed", "mm/s", 0, 0, 100000, false},
    {3, "lblMarkPulseWidth", QT_TRANSLATE_NOOP("SettingLensHParamWnd", "脉冲宽度(ns)"), "dspinMarkPulseWidth",
     QT_TRANSLATE_NOOP("SettingLensHParamWnd", "脉冲宽度"), "pulseWidth", "ns", 1, 0, 100000, true},
    {4, "label_3", QT_TRANSLATE_NOOP("SettingLensHParamWnd", "跳跃(毫米/秒)"), "dspinJumpSpeed",
     QT_TRANSLATE_NOOP("SettingLensHParamWnd", "跳跃速度"), "jumpSpeed", "mm/s", 0, 0, 100000, true},
    {5, "label_8", QT_TRANSLATE_NOOP("SettingLensHParamWnd", "开光延时(微秒)"), "dspinLaserOnDelay",
     QT_TRANSLATE_NOOP("SettingLensHParamWnd", "开激光延迟"), "laserOnDelay", "us", 0, -3000, 70000, true},
    {6, "label_13", QT_TRANSLATE_NOOP("SettingLensHParamWnd", "关光延时(微秒)"), "dspinLaserOffDelay",
     QT_TRANSLATE_NOOP("SettingLensHParamWnd", "关激光延迟"), "laserOffDelay", "us", 0, 0, 70000, true},
    {7, "label_9", QT_TRANSLATE_NOOP("SettingLensHParamWnd", "跳跃延时(微秒)"), "dspinJumpDelay",
     QT_TRANSLATE_NOOP("SettingLensHParamWnd", "跳跃延迟"), "jumpDelay", "us", 0, 0, 100000, true},
    {8, "label_10", QT_TRANSLATE_NOOP("SettingLensHParamWnd", "拐角延时(微秒)"), "dspinPolygonDelay",
     QT_TRANSLATE_NOOP("SettingLensHParamWnd", "转折点延迟"), "polygonDelay", "us", 0, 0, 10000, true},
    {9, "label_12", QT_TRANSLATE_NOOP("SettingLensHParamWnd", "结束延时(微秒)"), "dspinMarkEndDelay",
     QT_TRANSLATE_NOOP("SettingLensHParamWnd", "标刻结束延迟"), "markEndDelay", "us", 0, 0, 10000, true},
    {15, "lblRepeatCount", QT_TRANSLATE_NOOP("SettingLensHParamWnd", "标刻次数"), "dspinRepeatCount",
     QT_TRANSLATE_NOOP("SettingLensHParamWnd", "标刻次数"), "markCount", "", 0, 0, 100000, false},
    {16, "lblDotValue", QT_TRANSLATE_NOOP("SettingLensHParamWnd", "点数值"), "dspinDotValue",
     QT_TRANSLATE_NOOP("SettingLensHParamWnd", "点数值"), "markPoint", nullptr, 0, 0, 10000, false},
};
} // namespace

SettingLensHParamWnd::SettingLensHParamWnd(QWidget* parent)
    : SettingPage(parent)
{
    setObjectName(QStringLiteral("SettingLensHParamWnd"));
    setProperty("type", QStringLiteral("objEditWnd"));

    auto* outer = new QGridLayout(this);
    outer->setSpacing(15);
    outer->setContentsMargins(15, 15, 15, 15);
    outer->addWidget(SettingsForm::label(this, "labelCommon", tr("标刻高级参数设置"), 16, true), 0, 0);
    m_pScroll = new QScrollArea(this);
    m_pScroll->setObjectName(QStringLiteral("scrollAreaInner"));
    m_pScroll->setWidgetResizable(true);
    m_pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScroll->setProperty("type", QStringLiteral("addobj"));
    auto* contents = new QWidget(m_pScroll);
    contents->setObjectName(QStringLiteral("scrollContentsInner"));
    auto* grid = new QGridLayout(contents);
    grid->setObjectName(QStringLiteral("gridLayout_5"));
    grid->setVerticalSpacing(10);
    grid->setContentsMargins(5, 0, 5, 0);
    grid->setColumnStretch(0, 10);
    for (const Row& r : kRows) {
        const QString title = tr(r.title);
        QLabel* l = SettingsForm::label(contents, r.labelName, tr(r.caption));
        QDoubleSpinBox* s = SettingsForm::number(contents, r.spinName, r.min, r.max, r.decimals, 0,
                                                 r.unit ? QString::fromLatin1(r.unit) : QString(), title);
        s->setMinimumHeight(40);
        s->setProperty("type", QStringLiteral("markParamWidth"));
        if (!r.unit)
            s->setProperty("unit", QVariant());
        grid->addWidget(l, r.gridRow, 0);
        grid->addWidget(s, r.gridRow, 1);
        if (!r.shown) {
            l->hide();
            s->hide();
        }
        m_listFields.append({r.key, s, r.shown});
    }
    m_pScroll->setWidget(contents);
    outer->addWidget(m_pScroll, 1, 0);
    auto* saveRow = new QHBoxLayout;
    m_pBtnSave = new QPushButton(tr("保存"), this);
    m_pBtnSave->setObjectName(QStringLiteral("btnSave"));
    m_pBtnSave->setFont(SettingsForm::pageFont(15));
    m_pBtnSave->setAutoDefault(false);
    saveRow->addWidget(m_pBtnSave);
    saveRow->addStretch();
    outer->addLayout(saveRow, 2, 0);
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    QMetaObject::connectSlotsByName(this);
}

void SettingLensHParamWnd::showEvent(QShowEvent* event)
{
    SettingPage::showEvent(event);
    if (!m_pEditObject)
        m_pEditObject = editObject();
    if (!m_pEditObject || !m_pParamManage)
        return;
    const bool connected = !m_pEditObject->getCurConnectDev().isEmpty();
    m_pScroll->setEnabled(connected);
    m_pBtnSave->setEnabled(connected);
    QVariantMap pen = m_pEditObject->getPenParam(0);
    // The pulse width comes from the laser type's default pen file.
    const QString file = m_pEditObject->getParamPathByType(false);
    const QVariant width = file.isEmpty()
        ? QVariant(kDefaultPulseWidth)
        : PenFiles::readValue(PenFiles::absolutePath(file), QStringLiteral("pulseWidth"), kDefaultPulseWidth);
    pen.insert(QStringLiteral("pulseWidth"), width.toFloat());
    for (const Field& f : m_listFields)
        f.spin->setValue(double(pen.value(QLatin1String(f.key)).toFloat()));
}

void SettingLensHParamWnd::on_btnSave_clicked()
{
    if (!m_pEditObject)
        return;
    QVariantMap pen = m_pEditObject->getPenParam(0);
    for (const Field& f : m_listFields) {
        if (f.saved)
            pen.insert(QLatin1String(f.key), f.spin->value());
    }
    QString refusal;
    const bool written = m_pEditObject->setMarkParam(pen, &refusal);
    // Values outside their ranges reach neither the pens nor the machine;
    // the main window shows why.
    if (!refusal.isEmpty())
        return;
    m_pEditObject->setDevMarkParam(false, pen);
    if (auto* markPage = AppProperty::objectOf<MarkPageWnd>(AppProperty::MarkPageWndPtr))
        markPage->updateShow();
    if (!written) {
        notice(tr("参数文件写入失败:") + QLatin1Char('\n')
               + PenFiles::absolutePath(m_pEditObject->getParamPathByType(false)));
    }
}
