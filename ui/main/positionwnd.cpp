#include "positionwnd.h"
#include "ui_positionwnd.h"

#include "ui/main/qwmainwindow.h"

PositionWnd::PositionWnd(QWMainWindow* parent)
    : QWidget(parent)
    , ui(new Ui::PositionWnd)
    , m_pMainWindow(parent)
{
    ui->setupUi(this);
}

PositionWnd::~PositionWnd()
{
    delete ui;
}

QDoubleSpinBox* PositionWnd::dspinPosX() const { return ui->dspinPosX; }
QDoubleSpinBox* PositionWnd::dspinPosY() const { return ui->dspinPosY; }
QDoubleSpinBox* PositionWnd::dspinWidth() const { return ui->dspinWidth; }
QDoubleSpinBox* PositionWnd::dspinHeight() const { return ui->dspinHeight; }
QDoubleSpinBox* PositionWnd::dspinSysStep() const { return ui->dspinSysStep; }
QToolButton* PositionWnd::btnLock() const { return ui->btnLock; }
QCheckBox* PositionWnd::chkSelMark() const { return ui->chkSelMark; }

void PositionWnd::on_dspinPosX_editingFinished()
{
    m_pMainWindow->on_dspinPosX_editingFinished();
}

void PositionWnd::on_dspinPosY_editingFinished()
{
    m_pMainWindow->on_dspinPosY_editingFinished();
}

void PositionWnd::on_dspinWidth_editingFinished()
{
    m_pMainWindow->on_dspinWidth_editingFinished();
}

void PositionWnd::on_btnLock_clicked(bool checked)
{
    m_pMainWindow->on_btnLock_clicked(checked);
}

void PositionWnd::on_dspinHeight_editingFinished()
{
    m_pMainWindow->on_dspinHeight_editingFinished();
}

void PositionWnd::on_chkSelMark_clicked()
{
    m_pMainWindow->on_chkSelMark_clicked();
}
