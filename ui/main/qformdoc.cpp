/*
 * Holds one plain-text editor, loads files into it and passes the clipboard and font commands
 * straight to it.
 */
#include "qformdoc.h"
#include "ui_qformdoc.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QTextStream>

#include "app/services/regularfile.h"

QFormDoc::QFormDoc(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::QFormDoc)
{
    ui->setupUi(this);
    // Closing frees the object, so a pointer kept elsewhere is invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("New Doc"));
}

QFormDoc::~QFormDoc()
{
    delete ui;
}

void QFormDoc::loadFromFile(QString& path)
{
    QFile file(RegularFile::orNothing(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream stream(&file);
    ui->plainTextEdit->setPlainText(stream.readAll());
    file.close();
    m_strCurrentFile = path;
    setWindowTitle(QFileInfo(path).fileName());
    // Nothing here sets it back, so it stays true after the first file that opened.
    m_bFileOpened = true;
}

void QFormDoc::setEditFont()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, ui->plainTextEdit->font(), this);
    // A cancelled dialog leaves ok false, and the editor keeps its font.
    if (ok)
        ui->plainTextEdit->setFont(font);
}

void QFormDoc::textCut()
{
    ui->plainTextEdit->cut();
}

void QFormDoc::textCopy()
{
    ui->plainTextEdit->copy();
}

void QFormDoc::textPaste()
{
    ui->plainTextEdit->paste();
}
