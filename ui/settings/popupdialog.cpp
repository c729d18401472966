/*
 * Runs a small dialog in a local event loop; reject() and finish() both hide it and emit
 * finished(), which ends the loop in myexec().
 */
#include "popupdialog.h"

#include <QEventLoop>
#include <QShowEvent>

PopupDialog::PopupDialog(QWidget* parent)
    : QDialog(parent)
{
}

void PopupDialog::myexec()
{
    QEventLoop loop;
    connect(this, qOverload<>(&PopupDialog::finished), &loop, &QEventLoop::quit);
    show();
    loop.exec();
}

void PopupDialog::reject()
{
    finish();
}

void PopupDialog::finish()
{
    // Hidden, not closed: QDialog's close handler would run reject() again.
    hide();
    emit finished();
}

void PopupDialog::showEvent(QShowEvent* event)
{
    activateWindow();
    QDialog::showEvent(event);
}
