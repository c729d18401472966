#pragma once

#include <QString>

#include "app/services/settingsfilecheck.h"

class CameraManager;
class Document;
class EditObjectView;
class ParamManage;
class QObject;
class QUndoStack;

// The running engine as the windows see it: the document, the settings
// store, the editing facade, the undo stack and the camera manager of one
// program instance. The application context (app/appcontext.h) is the one
// implementation; main and the tests build it, and the top window is handed
// it as this, so no window depends on how the engine is put together.
class EngineContext
{
public:
    // Null once a window that took the document has deleted it.
    virtual Document* document() const = 0;
    virtual ParamManage* paramManage() const = 0;
    virtual EditObjectView* editObject() const = 0;
    virtual QUndoStack* undoStack() const = 0;
    virtual CameraManager* cameraManager() const = 0;

    // The settings folder, with the closing "/"; "config.ini" lies in it.
    virtual QString paramPath() const = 0;
    // The settings file this start set aside and why; empty when none was.
    // Its words are made when it is told, in the language then installed.
    virtual const SettingsFileCheck::SetAside& configNotice() const = 0;

    // Lets a window made later ("mainwindow", "MarkPageWnd") publish itself
    // as an application property; cleared again when the engine goes.
    virtual void publish(const char* property, const QObject* object) = 0;

protected:
    ~EngineContext() = default;
};
