/*
 * Marks a test line with the extension axis and turns the length measured on the workpiece into a
 * correction factor. The start button builds the line document if needed, switches the stored mark
 * mode to the extension axis and runs the mark page's button handler. jobWatch() then polls until
 * the job has ended and puts the user's mode back. m_bBuilt tells whether the document still
 * matches the fields, m_bModeOwed whether a mode is waiting to be restored.
 */
#include "ui/settings/motortest2dialog.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>

#include "app/services/appproperties.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "document/facade/editobjectview.h"
#include "jobs/records/markmode.h"
#include "ui/mark/markpagewnd.h"
#include "ui/settings/settingstestjob.h"

namespace {
constexpr int kJobWatchMs = 500;

bool rotaryKind(int kind)
{
    return kind == 1 || kind == 3;
}
} // namespace

MotorTest2Dialog::MotorTest2Dialog(QWidget* parent)
    : MotorMeasureDialog(parent)
{
    setObjectName(QStringLiteral("MotorTest2Dialog"));
    resize(431, 460);
    m_pPower = addRow("dspinPower", tr("功率"), QStringLiteral("%"), 1, 100, 0, 80);
    m_pSpeed = addRow("dspinSpeed", tr("点数值"), QString(), 1, 20000, 0, 300);
    unitLabel("dspinSpeed")->hide();
    m_pTestLen = addRow("dspinTestLineLen", tr("测试线条长度"), QStringLiteral("mm"), 0.1, 100000, 1, 50);
    m_pRealLen = addRow("dspinRealLineLen", tr("实测线条长度"), QStringLiteral("mm"), 0.1, 100000, 1, 50);
    addButton("btnStartTest", tr("开始测试"));
    addButton("btnWrite", tr("写入"));
    addButton("btnBackward", tr("后退"))->hide();
    addButton("btnForward", tr("前进"))->hide();
    // These three values go into the test line, so editing one forces a rebuild at the next start.
    // The measured length only enters the factor and leaves the document valid.
    for (QDoubleSpinBox* s : {m_pPower, m_pSpeed, m_pTestLen})
        connect(s, &QDoubleSpinBox::editingFinished, this, [this] { m_bBuilt = false; });
    // Slots are matched to child objects by name, so this has to come after the addButton() calls.
    QMetaObject::connectSlotsByName(this);
}

void MotorTest2Dialog::showEvent(QShowEvent* event)
{
    // The document may have changed while the dialog was hidden, so the first start after each
    // show builds the line again.
    m_bBuilt = false;
    const int kind = m_pParamManage ? m_pParamManage->readParam(QLatin1String(SettingKeys::MotorType)).toInt() : 1;
    setTitleText(rotaryKind(kind) ? tr("直径测量") : tr("毫米脉冲数测量"));
    activateWindow();
    MotorMeasureDialog::showEvent(event);
}

void MotorTest2Dialog::hideEvent(QHideEvent* event)
{
    // Restores the mode at once if the job is over; otherwise jobWatch() rearms its timer and
    // keeps polling while the dialog is hidden.
    jobWatch();
    MotorMeasureDialog::hideEvent(event);
}

void MotorTest2Dialog::on_btnStartTest_clicked()
{
    if (!m_pEditObject)
        return;
    if (m_pEditObject->isMarking()) {
        tell(tr("正在标刻中!"));
        return;
    }
    if (!m_bBuilt) {
        // The bar runs along the extension axis and may be longer than the
        // field: only the link is checked before it replaces the document.
        const QString refusal = m_pEditObject->testJobRefusal(EditObjectView::centredBox(0, 0));
        if (!refusal.isEmpty()) {
            tell(refusal);
            return;
        }
        // A failure in either step leaves m_bBuilt false, so the next press tries the whole build
        // again.
        if (!SettingsTestJob::prepare(m_pEditObject)
            || !m_pEditObject->createMotorLineTest(float(m_pPower->value()), float(m_pSpeed->value()),
                                                   float(m_pTestLen->value())))
            return;
        m_bBuilt = true;
    }
    auto* markPage = AppProperty::objectOf<MarkPageWnd>(AppProperty::MarkPageWndPtr);
    if (!markPage || !m_pParamManage)
        return;
    const QString modeKey = QLatin1String(SettingKeys::MarkMode);
    // While a mode is still owed, the stored one is the test's own; reading it again would lose
    // the user's mode.
    if (!m_bModeOwed) {
        m_nModeBefore = m_pParamManage->readParam(modeKey).toInt();
        m_bModeOwed = true;
    }
    m_pParamManage->setParam(modeKey, MarkMode::ExtensionAxis);
    markPage->updateShow();
    markPage->on_btnMark_clicked();
    QTimer::singleShot(kJobWatchMs, this, &MotorTest2Dialog::jobWatch);
}

void MotorTest2Dialog::jobWatch()
{
    if (!m_bModeOwed || !m_pEditObject || !m_pParamManage)
        return;
    if (m_pEditObject->isJobRunning()) {
        QTimer::singleShot(kJobWatchMs, this, &MotorTest2Dialog::jobWatch);
        return;
    }
    // The test is over: the user's mark mode comes back.
    m_bModeOwed = false;
    m_pParamManage->setParam(QLatin1String(SettingKeys::MarkMode), m_nModeBefore);
    if (auto* markPage = AppProperty::objectOf<MarkPageWnd>(AppProperty::MarkPageWndPtr))
        markPage->updateShow();
}

void MotorTest2Dialog::on_btnWrite_clicked()
{
    const double test = m_pTestLen->value();
    const double real = m_pRealLen->value();
    if (real == test)
        return;
    // close() hides the dialog synchronously, so hideEvent() has already tried to restore the mark
    // mode when the factor goes out.
    close();
    const int kind = m_pParamManage ? m_pParamManage->readParam(QLatin1String(SettingKeys::MotorType)).toInt() : 1;
    // With 50 mm tested and 52 mm measured, a rotary kind gets 52 / 50 = 1.04 and a linear one 50
    // / 52 = 0.96. Both boxes start at 0.1, so the divisor is never 0.
    emit writeFactor(float(rotaryKind(kind) ? real / test : test / real));
}

void MotorTest2Dialog::on_btnClose_clicked()
{
    close();
}
