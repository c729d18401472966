/*
 * Shows the nominal size of the test square and takes the measured one, noting whether the user
 * confirmed it.
 */
#include "realsizedialog.h"
#include "ui_realsizedialog.h"

RealSizeDialog::RealSizeDialog(QWidget* parent)
    : PopupDialog(parent)
    , ui(new Ui::RealSizeDialog)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
}

RealSizeDialog::~RealSizeDialog()
{
    delete ui;
}

void RealSizeDialog::setDstSize(float size)
{
    ui->lblDstSize->setText(QString::number(double(size), 'g', 6));
}

float RealSizeDialog::value() const
{
    return float(ui->spinRealSize->value());
}

void RealSizeDialog::on_btnOK_clicked()
{
    // Set before finish(), because finished() lets a waiting myexec() return and isChanged() must
    // be right by then.
    m_bChanged = true;
    finish();
}

void RealSizeDialog::on_btnCancel_clicked()
{
    m_bChanged = false;
    finish();
}
