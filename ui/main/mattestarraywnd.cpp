/*
 * Holds the form of the material test grid; each getter reads its spin box at the moment of the
 * call, so no value is cached here.
 */
#include "mattestarraywnd.h"
#include "ui_mattestarraywnd.h"

MATTestArrayWnd::MATTestArrayWnd(QWidget* parent)
    : ArrayDialog(parent)
    , ui(new Ui::MATTestArrayWnd)
{
    ui->setupUi(this);
    setTitleBar(ui->label);
    setAttribute(Qt::WA_StyledBackground);
}

MATTestArrayWnd::~MATTestArrayWnd()
{
    delete ui;
}

int MATTestArrayWnd::getRowNum() const
{
    return ui->spinRowNum->value();
}

int MATTestArrayWnd::getColumnNum() const
{
    return ui->spinColumnNum->value();
}

int MATTestArrayWnd::getPowerMax() const
{
    return ui->spinPowerMax->value();
}

// Not compared with getPowerMax(): a minimum of 80 with a maximum of 20 is returned as entered.
int MATTestArrayWnd::getPowerMin() const
{
    return ui->spinPowerMin->value();
}

int MATTestArrayWnd::getSpeedMax() const
{
    return ui->spinSpeedMax->value();
}

int MATTestArrayWnd::getSpeedMin() const
{
    return ui->spinSpeedMin->value();
}

double MATTestArrayWnd::getRowSpace() const
{
    return ui->spinRowSpace->value();
}

double MATTestArrayWnd::getColumnSpace() const
{
    return ui->spinColumnSpace->value();
}
