/*
 * Loads pen 0's values into spin boxes each time the page is shown and writes the edited ones back
 * on the button. One table, m_listFields, drives hiding, loading and saving, so a change to a row
 * acts on all three. A save starts from a fresh copy of pen 0's map, so keys without a saved row
 * go back as they were read. The pens come first and the device second, and a refusal stops the
 * save between the two.
 */
#include "ui/settings/settinglenshparamwnd.h"
#include "ui_settinglenshparamwnd.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "app/services/appproperties.h"
#include "app/widgets/messagebox.h"
#include "document/facade/editobjectview.h"
#include "jobs/pens/penfiles.h"
#include "ui/mark/markpagewnd.h"

namespace {
constexpr double kDefaultPulseWidth = 10.0; // ns, when the pen file has none
} // namespace

SettingLensHParamWnd::SettingLensHParamWnd(QWidget* parent)
    : SettingPage(parent)
    , ui(new Ui::SettingLensHParamWnd)
{
    // The button's on_ slot is joined by name.
    ui->setupUi(this);
    // Pen 0's values by their pen-map keys; only the eight that every pen
    // shares are shown and saved.
    m_listFields = {
        {"power", ui->label_5, ui->dspinMarkPower, false},
        {"freq", ui->label_4, ui->dspinMarkFreq, true},
        {"markSpeed", ui->label_2, ui->dspinMarkSpeed, false},
        {"pulseWidth", ui->lblMarkPulseWidth, ui->dspinMarkPulseWidth, true},
        {"jumpSpeed", ui->label_3, ui->dspinJumpSpeed, true},
        {"laserOnDelay", ui->label_8, ui->dspinLaserOnDelay, true},
        {"laserOffDelay", ui->label_13, ui->dspinLaserOffDelay, true},
        {"jumpDelay", ui->label_9, ui->dspinJumpDelay, true},
        {"polygonDelay", ui->label_10, ui->dspinPolygonDelay, true},
        {"markEndDelay", ui->label_12, ui->dspinMarkEndDelay, true},
        {"markCount", ui->lblRepeatCount, ui->dspinRepeatCount, false},
        {"markPoint", ui->lblDotValue, ui->dspinDotValue, false},
    };
    // Rows that are not saved stay in the table: showEvent still fills their hidden boxes, and the
    // save passes over them.
    for (const Field& f : m_listFields) {
        if (!f.saved) {
            f.label->hide();
            f.spin->hide();
        }
    }
}

SettingLensHParamWnd::~SettingLensHParamWnd()
{
    delete ui;
}

void SettingLensHParamWnd::showEvent(QShowEvent* event)
{
    SettingPage::showEvent(event);
    if (!m_pEditObject)
        m_pEditObject = editObject();
    if (!m_pEditObject || !m_pParamManage)
        return;
    // An empty device name means no machine is connected. The values are still loaded below, but
    // cannot be edited or saved.
    const bool connected = !m_pEditObject->getCurConnectDev().isEmpty();
    ui->scrollAreaInner->setEnabled(connected);
    ui->btnSave->setEnabled(connected);
    QVariantMap pen = m_pEditObject->getPenParam(0);
    // The pulse width comes from the laser type's default pen file.
    const QString file = m_pEditObject->getParamPathByType(false);
    const QVariant width = file.isEmpty()
        ? QVariant(kDefaultPulseWidth)
        : PenFiles::readValue(PenFiles::absolutePath(file), QStringLiteral("pulseWidth"), kDefaultPulseWidth);
    // Replaces the width in this local copy only; pen 0 itself is not touched by showing the page.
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
    // The call reports two separate things: a refusal text ends the save here, while a false
    // result is kept for the end.
    const bool written = m_pEditObject->setMarkParam(pen, &refusal);
    // Values outside their ranges reach neither the pens nor the machine;
    // the main window shows why.
    if (!refusal.isEmpty())
        return;
    m_pEditObject->setDevMarkParam(false, pen);
    if (auto* markPage = AppProperty::objectOf<MarkPageWnd>(AppProperty::MarkPageWndPtr))
        markPage->updateShow();
    // Reported last, so a failed file write does not keep the values from the device or the mark
    // page from refreshing.
    if (!written) {
        notice(tr("参数文件写入失败:") + QLatin1Char('\n')
               + PenFiles::absolutePath(m_pEditObject->getParamPathByType(false)));
    }
}
