/*
 * Reads the array values live from the form's spin boxes; no copy is kept here.
 */
#include "rectarraywnd.h"
#include "ui_rectarraywnd.h"

RectArrayWnd::RectArrayWnd(QWidget* parent)
    : ArrayDialog(parent)
    , ui(new Ui::RectArrayWnd)
{
    ui->setupUi(this);
    // Needs setupUi first, which creates the label.
    setTitleBar(ui->label);
    setAttribute(Qt::WA_StyledBackground);
}

RectArrayWnd::~RectArrayWnd()
{
    // Frees only the pointer struct; the widgets belong to the dialog.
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
