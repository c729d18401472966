/*
 * Modal text entry on a form with a title, an edit field and buttons. OK, Cancel and reject() all
 * end in endInput(), which stores the result, closes the dialog and emits the class's own
 * finished() without arguments; that signal stops the local event loop in myexec(). Call
 * setTitle() before setText(), because setting the title empties the edit field.
 */
#include "myinputtextdialog.h"
#include "ui_myinputtextdialog.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTextCursor>

#include "app/services/coreresources.h"

MyInputTextDialog::MyInputTextDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::MyInputTextDialog)
{
    initCoreResources();
    ui->setupUi(this);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setFixedSize(screen->availableGeometry().size());
    setWindowModality(Qt::WindowModal);
}

MyInputTextDialog::~MyInputTextDialog()
{
    delete ui;
}

void MyInputTextDialog::setTitle(const QString& title)
{
    ui->lblPageTitle->setText(title);
    ui->textEdit->clear();
}

void MyInputTextDialog::setText(const QString& text)
{
    ui->textEdit->setPlainText(text);
}

void MyInputTextDialog::myexec()
{
    QEventLoop loop;
    connect(this, &MyInputTextDialog::finished, &loop, &QEventLoop::quit);
    show();
    loop.exec();
}

void MyInputTextDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    activateWindow();
}

void MyInputTextDialog::on_btnOk_clicked()
{
    endInput(ui->textEdit->toPlainText(), true);
}

void MyInputTextDialog::on_btnCancel_clicked()
{
    endInput(QString(), false);
}

void MyInputTextDialog::reject()
{
    // Without this a close that is neither OK nor Cancel would leave
    // myexec() waiting for good and text() holding the previous entry.
    endInput(QString(), false);
}

void MyInputTextDialog::endInput(const QString& text, bool accepted)
{
    // Stored before the signals go out, so their slots can already read text(). quit() only asks
    // the loop to stop, so directly connected inputFinished() slots run before myexec() returns.
    m_strText = text;
    QDialog::done(accepted ? QDialog::Accepted : QDialog::Rejected);
    emit finished();
    if (accepted)
        emit inputFinished(m_nInputType);
}

void MyInputTextDialog::moveCursor(int operation)
{
    // textCursor() returns a copy, so the moved cursor has to be set back. The focus then returns
    // from the clicked button to the field.
    QTextCursor cursor = ui->textEdit->textCursor();
    cursor.movePosition(QTextCursor::MoveOperation(operation), QTextCursor::MoveAnchor);
    ui->textEdit->setTextCursor(cursor);
    ui->textEdit->setFocus();
}

void MyInputTextDialog::on_btnMoveLeft_clicked()
{
    moveCursor(QTextCursor::Left);
}

void MyInputTextDialog::on_btnMoveRight_clicked()
{
    moveCursor(QTextCursor::Right);
}

void MyInputTextDialog::on_btnMoveUp_clicked()
{
    moveCursor(QTextCursor::Up);
}

void MyInputTextDialog::on_btnMoveDown_clicked()
{
    moveCursor(QTextCursor::Down);
}
