/*
 * Number entry on a form with three labels and a spin box. value() reads the box directly, so it
 * returns the entered number after Cancel too; only OK emits the finished() without arguments,
 * which tells a listener that the number was confirmed.
 */
#include "numinputdialog.h"
#include "ui_numinputdialog.h"

NumInputDialog::NumInputDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::NumInputDialog)
{
    ui->setupUi(this);
    // Kept a window of its own when it has a parent (see MessageBox).
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (parent)
        flags |= Qt::Dialog;
    setWindowFlags(flags);
}

NumInputDialog::~NumInputDialog()
{
    delete ui;
}

void NumInputDialog::setTitleNameUnit(const QString& title, const QString& name, const QString& unit)
{
    ui->lblTitle->setText(title);
    ui->lblName->setText(name);
    ui->lblUnit->setText(unit);
}

float NumInputDialog::value() const
{
    return float(ui->dspinValue->value());
}

void NumInputDialog::showEvent(QShowEvent* event)
{
    activateWindow();
    QDialog::showEvent(event);
}

void NumInputDialog::on_btnOK_clicked()
{
    // Closed first, so slots of finished() run with the dialog already hidden.
    close();
    emit finished();
}

void NumInputDialog::on_btnCancel_clicked()
{
    close();
}
