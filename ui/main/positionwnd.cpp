/*
 * Shows the centre and size of the selection in four spin boxes and passes each finished edit on
 * to the main window's handler of the same name. The panel changes no object itself; callers fill
 * it through showSelection or showNoSelection and reach single controls through the accessors.
 */
#include "positionwnd.h"
#include "ui_positionwnd.h"

#include "ui/main/qwmainwindow.h"

PositionWnd::PositionWnd(QWMainWindow* parent)
    : QWidget(parent)
    , ui(new Ui::PositionWnd)
    , m_pMainWindow(parent)
{
    // Creates the boxes that showNoSelection writes to, so it has to run first.
    ui->setupUi(this);
    showNoSelection();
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

namespace {
// Shown instead of the number while a box stands at its minimum; a space,
// since an empty special text means none.
const QString kNoValueText = QStringLiteral(" ");
} // namespace

void PositionWnd::showSelection(double x, double y, double w, double h)
{
    const QList<QPair<QDoubleSpinBox*, double>> boxes{
        {ui->dspinWidth, w}, {ui->dspinHeight, h}, {ui->dspinPosX, x}, {ui->dspinPosY, y}};
    for (const auto& box : boxes) {
        // Cleared before the value is set: a height of 0 clamped to a box minimum of 1 must read
        // as 1, not as blank.
        box.first->setSpecialValueText(QString());
        box.first->setValue(box.second);
    }
}

void PositionWnd::showNoSelection()
{
    for (QDoubleSpinBox* box : {ui->dspinWidth, ui->dspinHeight, ui->dspinPosX, ui->dspinPosY}) {
        box->setSpecialValueText(kNoValueText);
        // The blank text appears only at the minimum, so both steps are needed. setValue does not
        // emit editingFinished, so no edit reaches the main window.
        box->setValue(box->minimum());
    }
}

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
