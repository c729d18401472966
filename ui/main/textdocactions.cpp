/*
 * Carries out the document commands of a main window on its MDI area and duplicates the image
 * objects of a drawing. bind() wires the actions to the slots; new and open both go through
 * addDocument, which wraps a QFormDoc in a sub-window. Activation changes flow back from the area
 * to the status bar. copyImages works on the Document instead and is independent of the text
 * windows.
 */
#include "textdocactions.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include "document/model/document.h"
#include "document/canvas/mygraphicsscene.h"
#include "objects/cobjimage.h"
#include "ui/main/qformdoc.h"

TextDocActions::TextDocActions(QMainWindow* window, QMdiArea* area, Document* document)
    : QObject(window)
    , m_pWindow(window)
    , m_pArea(area)
    , m_pDocument(document)
    , m_openDialog([](QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
        // The default answer to the open dialog; setOpenDialog can replace it before openDocument
        // runs.
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    })
{
    connect(m_pArea, &QMdiArea::subWindowActivated, this, &TextDocActions::subWindowActivated);
}

void TextDocActions::bind(QAction* docNew, QAction* docOpen, QAction* viewMode, QAction* cascade, QAction* tile,
                          QAction* save)
{
    if (docNew)
        connect(docNew, &QAction::triggered, this, &TextDocActions::newDocument);
    if (docOpen)
        connect(docOpen, &QAction::triggered, this, &TextDocActions::openDocument);
    if (viewMode)
        connect(viewMode, &QAction::toggled, this, &TextDocActions::setTabbedView);
    if (cascade)
        connect(cascade, &QAction::triggered, this, &TextDocActions::cascade);
    if (tile)
        connect(tile, &QAction::triggered, this, &TextDocActions::tile);
    if (save)
        connect(save, &QAction::triggered, this, &TextDocActions::copyImages);
    // Kept beyond the wiring because setTabbedView switches both actions on and off; either may be
    // null.
    m_pCascade = cascade;
    m_pTile = tile;
}

QFormDoc* TextDocActions::addDocument()
{
    auto* doc = new QFormDoc(m_pWindow);
    // The area puts the document inside a QMdiSubWindow, which is why other methods reach it
    // through widget() and a cast.
    m_pArea->addSubWindow(doc);
    return doc;
}

QFormDoc* TextDocActions::newDocument()
{
    QFormDoc* doc = addDocument();
    doc->show();
    return doc;
}

void TextDocActions::openDocument()
{
    const QString path = m_openDialog(m_pWindow, tr("打开一个文件"), QDir::currentPath(),
                                      tr("C程序文件(*.h *cpp);;文本文件(*.txt);;所有文件(*.*)"));
    if (!path.isEmpty())
        openDocumentFile(path);
}

void TextDocActions::openDocumentFile(QString path)
{
    // An empty active window takes the file; otherwise a new one opens.
    QFormDoc* doc = nullptr;
    if (QMdiSubWindow* active = m_pArea->activeSubWindow()) {
        auto* current = qobject_cast<QFormDoc*>(active->widget());
        // A window that already holds a file is not reused, so its content is not replaced. A
        // sub-window with some other widget fails the cast and is passed over too.
        if (current && !current->isFileOpened())
            doc = current;
    }
    if (!doc)
        doc = addDocument();
    doc->loadFromFile(path);
    doc->show();
}

void TextDocActions::setTabbedView(bool tabbed)
{
    if (tabbed) {
        m_pArea->setViewMode(QMdiArea::TabbedView);
        m_pArea->setTabsClosable(true);
    } else {
        m_pArea->setViewMode(QMdiArea::SubWindowView);
    }
    if (m_pCascade)
        m_pCascade->setEnabled(!tabbed);
    if (m_pTile)
        m_pTile->setEnabled(!tabbed);
}

void TextDocActions::cascade()
{
    m_pArea->cascadeSubWindows();
    // Flips the dock at each call: one cascade hides a visible dock, the next shows it again.
    if (m_pObjListDock)
        m_pObjListDock->setVisible(!m_pObjListDock->isVisible());
}

void TextDocActions::tile()
{
    m_pArea->tileSubWindows();
}

void TextDocActions::subWindowActivated(QMdiSubWindow* window)
{
    // Qt also emits this signal with a null window when the activation is merely lost, for example
    // when the application goes to the background. The message is therefore cleared on an empty
    // list, not on a null window.
    if (m_pArea->subWindowList().isEmpty()) {
        m_pWindow->statusBar()->clearMessage();
        return;
    }
    if (!window)
        return;
    if (auto* doc = qobject_cast<QFormDoc*>(window->widget()))
        m_pWindow->statusBar()->showMessage(doc->currentFileName());
}

int TextDocActions::copyImages()
{
    if (!m_pDocument)
        return 0;
    int copies = 0;
    // Topmost first; the list is taken before the copies join the scene.
    const QList<QGraphicsItem*> items = m_pDocument->getScene()->items(Qt::DescendingOrder);
    for (QGraphicsItem* item : items) {
        // The scene can hold items that are not drawing objects; the cast gives null for those and
        // they are skipped.
        auto* source = dynamic_cast<CObjBase*>(item);
        if (!source || source->getType() != CObjBase::TYPE_IMAGE)
            continue;
        auto* copy = static_cast<CObjImage*>(source->cloneObj(nullptr));
        if (!copy)
            continue;
        // Done before the copy is placed, since it changes the copy's own picture and with it the
        // area it covers.
        copy->forRotateTest();
        // The bounding rectangle in scene coordinates includes the source's rotation and scale: a
        // 100 x 50 image turned by 90 degrees gives a 50 x 100 rectangle, whose top-left corner
        // differs from the source's pos().
        const QRectF sourceRect = source->sceneBoundingRect();
        copy->setPos(sourceRect.topLeft());
        m_pDocument->addObjItem(copy);
        qDebug() << "mytest1:" << source->pos() << copy->pos();
        qDebug() << "mytest2:" << sourceRect;
        qDebug() << "mytest3:" << copy->sceneBoundingRect();
        ++copies;
    }
    return copies;
}
