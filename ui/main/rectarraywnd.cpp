#include "rectarraywnd.h"
#include "ui_rectarraywnd.h"

#include "ui/main/scrollfit.h"

RectArrayWnd::RectArrayWnd(QWidget* parent)
    : CFramelessDialog(parent)
    , ui(new Ui::RectArrayWnd)
{
    ui->setupUi(this);
    setTitleBar(ui->label);
    setAttribute(Qt::WA_StyledBackground);
}

RectArrayWnd::~RectArrayWnd()
{
    delete ui;
}

int RectArrayWnd::getRowNum() const
{
    return ui->spinRowNum->value();
}

int RectArrayWnd::getColumnNum() const
{
    return ui->spinColumnNum->value();
}

double RectArrayWnd::getRowSpace() const
{
    return ui->spinRowSpace->value();
}

double RectArrayWnd::getColumnSpace() const
{
    return ui->spinColumnSpace->value();
}

void RectArrayWnd::showEvent(QShowEvent* event)
{
    fitScrollAreaToFields(ui->scrollArea);
    CFramelessDialog::showEvent(event);
}

void RectArrayWnd::on_btnOK_clicked()
{
    hide();
    emit btnOKSingnal();
}

void RectArrayWnd::on_btnCancel_clicked()
{
    hide();
}
