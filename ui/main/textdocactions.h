#pragma once

#include <QObject>
#include <QString>

#include <functional>

class Document;
class QAction;
class QDockWidget;
class QFormDoc;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;

// What the main window's plain-text document actions do: new and open
// document windows in its document area, the tabbed or sub-window view,
// cascade and tile, the status bar line of the active document, and the
// image-copy command. The main window keeps the actions in its form and
// hands them over with bind().
class TextDocActions : public QObject
{
    Q_OBJECT
public:
    // Answers the open dialog: the chosen file, empty when cancelled.
    using OpenDialog = std::function<QString(QWidget* parent, const QString& caption, const QString& dir,
                                             const QString& filter)>;

    // window: the main window (parent of new documents, owner of the status
    // bar and of this object); area: its document area; document: the
    // drawing whose images the copy command duplicates.
    TextDocActions(QMainWindow* window, QMdiArea* area, Document* document);

    // Connects the actions' triggered() (toggled() for viewMode); a null
    // action is skipped. cascade and tile are enabled only in the sub-window
    // view.
    void bind(QAction* docNew, QAction* docOpen, QAction* viewMode, QAction* cascade, QAction* tile, QAction* save);
    // The dock whose visibility cascading toggles (the object list).
    void setObjectListDock(QDockWidget* dock) { m_pObjListDock = dock; }
    // Replaces the file dialog (tests answer it themselves).
    void setOpenDialog(OpenDialog dialog) { m_openDialog = std::move(dialog); }

public slots:
    QFormDoc* newDocument();
    void openDocument();
    void openDocumentFile(QString path);
    void setTabbedView(bool tabbed);
    void cascade();
    void tile();
    void subWindowActivated(QMdiSubWindow* window);
    // Adds a copy of every image object, its transform baked into its
    // bitmap, at the top-left corner of the source image. No undo step.
    // Returns the number of copies.
    int copyImages();

private:
    QFormDoc* addDocument();

    QMainWindow* m_pWindow;
    QMdiArea* m_pArea;
    Document* m_pDocument;
    QDockWidget* m_pObjListDock = nullptr;
    QAction* m_pCascade = nullptr;
    QAction* m_pTile = nullptr;
    OpenDialog m_openDialog;
};
