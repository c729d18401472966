#pragma once

#include <QObject>
#include <QString>

#include "app/services/appproperties.h"

class QWidget;

// What the pages and dialogs below the main window may ask of it: the
// document file commands, the lens size, the Z-axis dialog. The main window
// (ui/main/qwmainwindow.h) implements it and publishes itself as the
// application property "mainwindow"; the others find it there, so that no
// page depends on the main window's own header.
class MainWindowServices
{
public:
    // The published main window; null while there is none.
    static MainWindowServices* published()
    {
        return dynamic_cast<MainWindowServices*>(AppProperty::objectOf<QObject>(AppProperty::MainWindowPtr));
    }

    // The main window itself, as parent and size of the dialogs it asks for.
    virtual QWidget* widget() = 0;

    // ---- document files
    // False when the user chose to stop (the caller then keeps the document).
    virtual bool ensureSaveFile() = 0;
    virtual void newFile() = 0;
    virtual bool saveFile() = 0;
    virtual void openFileSlot(QString fileName) = 0;
    virtual void clearUndoStack() = 0;
    virtual QString curFile() const = 0;
    virtual bool isUntitled() const = 0;

    // A new lens (field) size in mm; 0 or less stands for 100 mm.
    virtual void updateUIWithLensize(int lensSize) = 0;
    virtual void popupCommonZAxisSet(bool showOrigin) = 0;

protected:
    ~MainWindowServices() = default;
};
