/*
 * Builds a frameless dialog with a line of text above a looping or single-run movie that starts
 * playing on construction.
 */
#include "waitdialog2.h"

#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

WaitDialog2::WaitDialog2(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("请等待"));
    // Blocks input to the parent window and its ancestors, not to unrelated windows.
    setWindowModality(Qt::WindowModal);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(tr("请等待"), this);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    auto* movieLabel = new QLabel(this);
    // A plain file of the application folder, which is the working folder.
    m_pMovie = new QMovie(QStringLiteral("wait.gif"), QByteArray(), this);
    movieLabel->setMovie(m_pMovie);
    layout->addWidget(movieLabel, 0, Qt::AlignHCenter);
    m_pMovie->start();
}
