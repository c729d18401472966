/*
 * Wraps a form and lends out its tab widget and layout, which callers must not delete.
 */
#include "objeditwnd.h"
#include "ui_objeditwnd.h"

ObjEditWnd::ObjEditWnd(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::ObjEditWnd)
{
    ui->setupUi(this);
}

ObjEditWnd::~ObjEditWnd()
{
    delete ui;
}

QTabWidget* ObjEditWnd::tabWidget() const
{
    return ui->tabWidget;
}

QVBoxLayout* ObjEditWnd::verticalLayout() const
{
    return ui->verticalLayout;
}
