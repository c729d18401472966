/*
 * Runs a test drawing through the marking page from two buttons that share one routine. The
 * drawing is built at the first press and reused until a field is edited or the page is shown
 * again; m_bBuilt keeps track of that. Showing the page enables the controls according to the
 * link, and hiding it calls SettingsTestJob::restore to end the test.
 */
#include "ui/settings/settingfocusdepthwnd.h"
#include "ui_settingfocusdepthwnd.h"

#include <QDoubleSpinBox>
#include <QLabel>

#include "app/services/appproperties.h"
#include "app/widgets/messagebox.h"
#include "document/facade/editobjectview.h"
#include "ui/mark/markpagewnd.h"
#include "ui/settings/settingstestjob.h"

SettingFocusDepthWnd::SettingFocusDepthWnd(QWidget* parent)
    : SettingPage(parent)
    , ui(new Ui::SettingFocusDepthWnd)
{
    // The buttons' and fields' on_ slots are joined by name.
    ui->setupUi(this);
    m_listControls = {ui->labelPower, ui->dspinPower, ui->labelSpeed, ui->dspinSpeed, ui->btnPreview, ui->btnStart};
}

SettingFocusDepthWnd::~SettingFocusDepthWnd()
{
    delete ui;
}

void SettingFocusDepthWnd::showEvent(QShowEvent* event)
{
    if (!m_pEditObject)
        m_pEditObject = editObject();
    const bool connected = m_pEditObject && m_pParamManage && !m_pEditObject->getCurConnectDev().isEmpty();
    ui->labelConnectTip->setVisible(!connected);
    for (QWidget* w : m_listControls)
        w->setEnabled(connected);
    // hideEvent has given up the test drawing, so the first press after a show has to build it
    // again.
    m_bBuilt = false;
    SettingPage::showEvent(event);
}

void SettingFocusDepthWnd::hideEvent(QHideEvent* event)
{
    SettingsTestJob::restore(m_pEditObject);
    SettingPage::hideEvent(event);
}

// The caller passes the marking page slot to start, so marking and previewing go through the same
// checks and use the same drawing.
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
            || !m_pEditObject->createFocusDepthTest(float(ui->dspinPower->value()), float(ui->dspinSpeed->value())))
            return;
        // Set only after both steps have succeeded, so a failed build is tried again at the next
        // press.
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
    // The drawing still carries the old speed, so the next press replaces it.
    m_bBuilt = false;
}

void SettingFocusDepthWnd::on_dspinPower_editingFinished()
{
    m_bBuilt = false;
}
