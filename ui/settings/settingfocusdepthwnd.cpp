#include "ui/settings/settingfocusdepthwnd.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>

#include "app/services/appproperties.h"
#include "app/widgets/messagebox.h"
#include "document/editobjectview.h"
#include "ui/mark/markpagewnd.h"
#include "ui/settings/settingsform.h"
#include "ui/settings/settingstestjob.h"

SettingFocusDepthWnd::SettingFocusDepthWnd(QWidget* parent)
    : SettingPage(parent)
{
    setObjectName(QStringLiteral("SettingFocusDepthWnd"));
    setProperty("type", QStringLiteral("objEditWnd"));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(9, 9, 9, 9);
    grid->addWidget(SettingsForm::label(this, "labelCommon", tr("焦深测量"), 16, true), 0, 1);
    m_pTip = SettingsForm::label(this, "labelConnectTip", tr("请连接设备后操作"));
    grid->addWidget(m_pTip, 2, 1, 1, 2);
    QLabel* speedLabel = SettingsForm::label(this, "labelSpeed", tr("速度(mm/s)"));
    m_pSpeed = SettingsForm::number(this, "dspinSpeed", 0, 20000, 0, 30);
    QLabel* powerLabel = SettingsForm::label(this, "labelPower", tr("功率(%)"));
    m_pPower = SettingsForm::number(this, "dspinPower", 0, 100, 0, 90);
    grid->addWidget(speedLabel, 3, 1);
    grid->addWidget(m_pSpeed, 3, 2);
    grid->addWidget(powerLabel, 4, 1);
    grid->addWidget(m_pPower, 4, 2);
    auto* preview = new QPushButton(tr("预览"), this);
    preview->setObjectName(QStringLiteral("btnPreview"));
    auto* start = new QPushButton(tr("开始测量"), this);
    start->setObjectName(QStringLiteral("btnStart"));
    for (QPushButton* b : {preview, start}) {
        b->setFont(SettingsForm::pageFont(15));
        b->setAutoDefault(false);
    }
    grid->addWidget(preview, 5, 1);
    grid->addWidget(start, 5, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 4);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 5);
    m_listControls = {powerLabel, m_pPower, speedLabel, m_pSpeed, preview, start};
    QMetaObject::connectSlotsByName(this);
}

void SettingFocusDepthWnd::showEvent(QShowEvent* event)
{
    if (!m_pEditObject)
        m_pEditObject = editObject();
    const bool connected = m_pEditObject && m_pParamManage && !m_pEditObject->getCurConnectDev().isEmpty();
    m_pTip->setVisible(!connected);
    for (QWidget* w : m_listControls)
        w->setEnabled(connected);
    m_bBuilt = false;
    SettingPage::showEvent(event);
}

void SettingFocusDepthWnd::hideEvent(QHideEvent* event)
{
    SettingsTestJob::restore(m_pEditObject);
    SettingPage::hideEvent(event);
}

void SettingFocusDepthWnd::run(void (MarkPageWnd::*start)())
{
    if (!m_pEditObject)
        return;
    if (m_pEditObject->isMarking()) {
        notice(tr("正在标刻中!"));
        return;
    }
    if (!m_bBuilt) {
        // A drawing that could not be marked (no link, wider than the field
        // allows) does not take the user's document's place.
        const QString refusal = m_pEditObject->testJobRefusal(m_pEditObject->focusDepthTestBox());
        if (!refusal.isEmpty()) {
            notice(refusal);
            return;
        }
        if (!SettingsTestJob::prepare(m_pEditObject)
            || !m_pEditObject->createFocusDepthTest(float(m_pPower->value()), float(m_pSpeed->value())))
            return;
        m_bBuilt = true;
    }
    if (auto* markPage = AppProperty::objectOf<MarkPageWnd>(AppProperty::MarkPageWndPtr))
        (markPage->*start)();
}

void SettingFocusDepthWnd::on_btnStart_clicked()
{
    run(&MarkPageWnd::on_btnMark_clicked);
}

void SettingFocusDepthWnd::on_btnPreview_clicked()
{
    run(&MarkPageWnd::on_btnPreview_clicked);
}

void SettingFocusDepthWnd::on_dspinSpeed_editingFinished()
{
    m_bBuilt = false;
}

void SettingFocusDepthWnd::on_dspinPower_editingFinished()
{
    m_bBuilt = false;
}
