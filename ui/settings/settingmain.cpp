/*
 * Switches between the settings pages so that one at a time is visible. The buttons and outside
 * callers meet in openSettingWnd, which hides the old page, builds the new one if needed and shows
 * it. Built pages are kept in m_pPages, so coming back to one finds the same widget.
 */
#include "settingmain.h"
#include "ui_settingmain.h"

#include <QHBoxLayout>
#include <QShowEvent>

SettingMain::SettingMain(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::SettingMain)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    // The layout has to exist before the first openSettingWnd, which adds each new page to it.
    auto* pageLayout = new QHBoxLayout(ui->widgetSetting);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    openSettingWnd(WND_COMMON);
    ui->btnCommon->setChecked(true);
    ui->btnFocusDepth->hide();
    hideUnofferedButtons();
}

SettingMain::~SettingMain()
{
    delete ui;
}

bool SettingMain::openSettingWnd(WND_TYPE type)
{
    // The old page is hidden even when the same type is asked for again; in a visible dialog the
    // page then gets a fresh show event and refills itself.
    if (m_eCurType >= 0 && m_eCurType < WND_COUNT && m_pPages[m_eCurType])
        m_pPages[m_eCurType]->hide();
    if (type >= 0 && type < WND_COUNT) {
        if (!m_pPages[type]) {
            m_pPages[type] = pageFactory(type)(ui->widgetSetting);
            ui->widgetSetting->layout()->addWidget(m_pPages[type]);
        }
        m_pPages[type]->show();
    }
    // Kept even when out of range; the check at the top of the next call stops it from being used
    // as an index.
    m_eCurType = type;
    return true;
}

QWidget* SettingMain::page(WND_TYPE type) const
{
    return type >= 0 && type < WND_COUNT ? m_pPages[type] : nullptr;
}

void SettingMain::hideUnofferedButtons()
{
    for (QWidget* button : {ui->btnLaser, ui->btnLaserTest, ui->btnLens, ui->btnLensCal, ui->btnLensHParam,
                            ui->btnMotor, ui->btnMotor2})
        button->hide();
}

void SettingMain::showEvent(QShowEvent* event)
{
    // Showing the dialog shows the current page again, which refills it.
    hideUnofferedButtons();
    event->accept();
}

void SettingMain::on_btnCommon_clicked()
{
    openSettingWnd(WND_COMMON);
}

void SettingMain::on_btnAbout_clicked()
{
    openSettingWnd(WND_ABOUT);
}

void SettingMain::on_btnLaser_clicked()
{
    openSettingWnd(WND_LASER);
}

void SettingMain::on_btnLaserTest_clicked()
{
    openSettingWnd(WND_LASER_TEST);
}

void SettingMain::on_btnLens_clicked()
{
    openSettingWnd(WND_LENS);
}

void SettingMain::on_btnLensHParam_clicked()
{
    openSettingWnd(WND_LENS_HPARAM);
}

void SettingMain::on_btnMotor_clicked()
{
    openSettingWnd(WND_MOTOR);
}

void SettingMain::on_btnMotor2_clicked()
{
    openSettingWnd(WND_MOTOR2);
}

void SettingMain::on_btnFocusDepth_clicked()
{
    openSettingWnd(WND_FOCUS_DEPTH);
}

void SettingMain::on_btnLensCal_clicked()
{
    openSettingWnd(WND_LENS_CAL);
}

// Hiding keeps the built pages for the next opening, and the visible page still gets its hide
// event, where it can stop what it has running.
void SettingMain::on_btnWndClose_clicked()
{
    hide();
}
