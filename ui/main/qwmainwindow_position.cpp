// The position panel's edits: centre and size of the selection in device
// millimetres, through the facade, which records them as undoable edits.

#include "qwmainwindow.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QToolButton>

#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/canvas/mygraphicsview.h"
#include "ui/main/positionwnd.h"

void QWMainWindow::on_dspinPosX_editingFinished()
{
    m_pEditObject->setObjectsPos(float(m_pPositionWnd->dspinPosX()->value()),
                                 float(m_pPositionWnd->dspinPosY()->value()));
}

void QWMainWindow::on_dspinPosY_editingFinished()
{
    on_dspinPosX_editingFinished();
}

// Leaving a size box (Tab, a click elsewhere) also ends the editing; only a
// value the user changed resizes, so a line of height 0, shown as the box
// minimum, is never stretched to it.
void QWMainWindow::on_dspinWidth_editingFinished()
{
    const double width = m_pPositionWnd->dspinWidth()->value();
    if (width == m_dShownWidth)
        return;
    m_dShownWidth = width;
    m_pEditObject->setObjectsWidth(float(width), m_pPositionWnd->btnLock()->isChecked(), 1);
}

void QWMainWindow::on_dspinHeight_editingFinished()
{
    const double height = m_pPositionWnd->dspinHeight()->value();
    if (height == m_dShownHeight)
        return;
    m_dShownHeight = height;
    m_pEditObject->setObjectsHeight(float(height), m_pPositionWnd->btnLock()->isChecked(), 1);
}

void QWMainWindow::on_btnLock_clicked(bool checked)
{
    Q_UNUSED(checked);
    // The canvas draws the lock state on the selection frame.
    m_pDocument->getView()->update();
}

void QWMainWindow::on_chkSelMark_clicked()
{
    m_pDocument->setSelMark(m_pPositionWnd->chkSelMark()->isChecked());
}
