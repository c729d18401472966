/*
 * Gives the dialogs derived from it their shared button handling and their sizing on show.
 */
#include "arraydialog.h"

#include <QScrollArea>

#include "ui/main/scrollfit.h"

ArrayDialog::ArrayDialog(QWidget* parent)
    : CFramelessDialog(parent)
{
}

void ArrayDialog::on_btnOK_clicked()
{
    // Hidden first, so directly connected slots run with the dialog already gone.
    hide();
    emit btnOKSingnal();
}

void ArrayDialog::on_btnCancel_clicked()
{
    hide();
}

void ArrayDialog::showEvent(QShowEvent* event)
{
    fitScrollAreaToFields(findChild<QScrollArea*>(QStringLiteral("scrollArea")));
    CFramelessDialog::showEvent(event);
}
