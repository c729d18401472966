// Menus and tool-bar pieces the form does not hold: the file menu of the top
// window's open button, the undo stack's own undo and redo actions, and the
// position panel in the main tool bar.

#include "qwmainwindow.h"
#include "ui_qwmainwindow.h"

#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QUndoStack>

#include "ui/main/positionwnd.h"

void QWMainWindow::createMenu()
{
    m_pMenuFile = new QMenu(this);
    m_pMenuFile->setObjectName(QStringLiteral("menuFile"));
    m_pActFileNew = new QAction(tr("新建"), this);
    m_pActFileNew->setShortcut(QKeySequence::New);
    m_pActFileOpen = new QAction(tr("打开"), this);
    m_pActFileOpen->setShortcut(QKeySequence::Open);
    m_pActFileSave = new QAction(tr("保存"), this);
    m_pActFileSave->setShortcut(QKeySequence::Save);
    m_pActFileSaveAs = new QAction(tr("另存"), this);
    m_pActFileSaveAs->setShortcut(QKeySequence::SaveAs);
    m_pMenuFile->addAction(m_pActFileNew);
    m_pMenuFile->addAction(m_pActFileOpen);
    m_pMenuFile->addSeparator();
    m_pMenuFile->addAction(m_pActFileSave);
    m_pMenuFile->addAction(m_pActFileSaveAs);
    connect(m_pMenuFile, &QMenu::triggered, this, [this](QAction* act) {
        if (act == m_pActFileNew)
            on_toolBtnNew_clicked();
        else if (act == m_pActFileOpen)
            on_toolBtnOpen_clicked();
        else if (act == m_pActFileSave)
            saveFile();
        else if (act == m_pActFileSaveAs)
            saveFileAs();
    });

    // The stack's actions follow its state and name the command they undo.
    m_pActUndo = m_pUndoStack->createUndoAction(this, tr("撤销"));
    m_pActUndo->setObjectName(QStringLiteral("actStackUndo"));
    m_pActUndo->setIcon(QIcon(QStringLiteral(":/images/images/undo.png")));
    m_pActUndo->setShortcuts(QKeySequence::Undo);
    m_pActRedo = m_pUndoStack->createRedoAction(this, tr("重做"));
    m_pActRedo->setObjectName(QStringLiteral("actStackRedo"));
    m_pActRedo->setIcon(QIcon(QStringLiteral(":/images/images/redo.png")));
    m_pActRedo->setShortcuts(QKeySequence::Redo);
    ui->mainToolBar->insertAction(ui->actUndo, m_pActUndo);
    ui->mainToolBar->insertAction(ui->actUndo, m_pActRedo);
    ui->mainToolBar->removeAction(ui->actUndo);
    ui->mainToolBar->removeAction(ui->actRedo);

    m_pPositionWnd = new PositionWnd(this);
    ui->mainToolBar->insertWidget(ui->actCamera, m_pPositionWnd);
    ui->mainToolBar->insertSeparator(ui->actCamera);
    m_pPositionWnd->setEnabled(false);
}
