#include "offsetwnd.h"
#include "ui_offsetwnd.h"

#include "ui/main/scrollfit.h"

offsetWnd::offsetWnd(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::offsetWnd)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    // The slider holds whole millimetres; a change of the box within the
    // same whole number stops at the slider. A slider that only follows the
    // box leaves the box alone, so 25.4 or a half-typed 1.5 is not cut back
    // to its whole number.
    connect(ui->sliderOffset, &QSlider::valueChanged, ui->spinOffset, [this](int n) {
        if (int(ui->spinOffset->value()) != n)
            ui->spinOffset->setValue(n);
    });
    connect(ui->spinOffset, QOverload<double>::of(&QDoubleSpinBox::valueChanged), ui->sliderOffset,
            [this](double d) { ui->sliderOffset->setValue(int(d)); });
}

offsetWnd::~offsetWnd()
{
    delete ui;
}

double offsetWnd::getOffset() const
{
    return ui->spinOffset->value();
}

void offsetWnd::showEvent(QShowEvent* event)
{
    fitScrollAreaToFields(ui->scrollArea);
    QDialog::showEvent(event);
}

void offsetWnd::on_btnOK_clicked()
{
    hide();
    emit btnOKSingnal();
}

void offsetWnd::on_btnCancel_clicked()
{
    hide();
}
