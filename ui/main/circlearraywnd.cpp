/*
 * Collects the values of a circular array and keeps the displayed space angle in step with them. A
 * change to the start angle, end angle or copy count runs onUpdateSpaceAngle, which reads the
 * fields back through the getters.
 */
#include "circlearraywnd.h"
#include "ui_circlearraywnd.h"

CircleArrayWnd::CircleArrayWnd(QWidget* parent)
    : ArrayDialog(parent)
    , ui(new Ui::CircleArrayWnd)
{
    // Must come first: it creates the fields that the connections below use.
    ui->setupUi(this);
    setTitleBar(ui->label);
    setAttribute(Qt::WA_StyledBackground);
    const auto spinChanged = QOverload<double>::of(&QDoubleSpinBox::valueChanged);
    connect(ui->spinStartAngle, spinChanged, this, &CircleArrayWnd::onUpdateSpaceAngle);
    connect(ui->spinEndAngle, spinChanged, this, &CircleArrayWnd::onUpdateSpaceAngle);
    connect(ui->spinObjNum, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { onUpdateSpaceAngle(0); });
}

CircleArrayWnd::~CircleArrayWnd()
{
    delete ui;
}

// The spin boxes clamp to their range and round to their decimals, so the getters may return
// slightly different values.
void CircleArrayWnd::setCenterXY(double x, double y)
{
    ui->spinCenterX->setValue(x);
    ui->spinCenterY->setValue(y);
}

double CircleArrayWnd::getCenterX() const
{
    return ui->spinCenterX->value();
}

double CircleArrayWnd::getCenterY() const
{
    return ui->spinCenterY->value();
}

double CircleArrayWnd::getStartAngle() const
{
    return ui->spinStartAngle->value();
}

double CircleArrayWnd::getEndAngle() const
{
    return ui->spinEndAngle->value();
}

int CircleArrayWnd::getObjNum() const
{
    return ui->spinObjNum->value();
}

// From 0 to 360 degrees with 4 copies the box shows 90.
void CircleArrayWnd::onUpdateSpaceAngle(double value)
{
    Q_UNUSED(value);
    // The copies box never goes below 1.
    ui->spinSpaceAngle->setValue((getEndAngle() - getStartAngle()) / getObjNum());
}
