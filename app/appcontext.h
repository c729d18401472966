#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "app/services/appproperties.h"
#include "app/services/configdefaults.h"
#include "document/model/enginecontext.h"

class CameraManager;
class Document;
class EditObjectView;
class ParamManage;
class QUndoStack;

// The running engine of one program instance: the document, the settings
// store over "config.ini", the editing facade, the undo stack and the camera
// manager. main builds one, the tests build the same on a temporary folder,
// and the top window is handed it (as EngineContext) instead of creating
// engine objects itself.
//
// Construction order: the document, the stored defaults of "config.ini", the
// settings store loading the completed file, the process-wide configuration
// copied from it, the facade over document and store, the undo stack, the
// camera manager. Each application property is set as soon as its object
// exists; teardown runs in reverse and clears every property it set.
//
// The undo stack is emptied whenever the document deletes its objects
// outside the undo commands (Document::objectsDeleted).
//
// Ownership: the context owns the settings store, the facade and the undo
// stack. It owns the document (a widget, made without a parent) until a window
// puts it into its own widget tree; from then on that window's tree deletes
// it, and the context only forgets it. The camera manager is process-wide;
// the context hands out the one instance.
class AppContext : public QObject, public EngineContext
{
    Q_OBJECT
public:
    // The settings folder is the application property "clientparampath",
    // which start-up (or a test) sets before the context is built.
    explicit AppContext(QObject* parent = nullptr);
    ~AppContext() override;

    // Null once a window that took the document has deleted it.
    Document* document() const override { return m_pDocumentAlive ? m_pDocument : nullptr; }
    ParamManage* paramManage() const override { return m_pParamManage; }
    EditObjectView* editObject() const override { return m_pEditObject; }
    QUndoStack* undoStack() const override { return m_pUndoStack; }
    CameraManager* cameraManager() const override { return m_pCameraManager; }

    // The settings folder, with the closing "/"; "config.ini" lies in it.
    QString paramPath() const override { return m_strParamPath; }
    // How completing the stored defaults went; a failed write leaves the
    // missing keys absent, so they read as 0, false or empty.
    const ConfigDefaults::Result& configDefaults() const { return m_configDefaults; }
    // The settings file this start set aside and why; empty when none was.
    const SettingsFileCheck::SetAside& configNotice() const override { return m_configNotice; }

    // Lets a window made later ("mainwindow", "MarkPageWnd") publish itself
    // as an application property; cleared again by the context's teardown.
    void publish(const char* property, const QObject* object) override;

private:
    void publishValue(const char* property, const QVariant& value);

    QString m_strParamPath;
    ConfigDefaults::Result m_configDefaults;
    SettingsFileCheck::SetAside m_configNotice;
    Document* m_pDocument = nullptr;
    QPointer<QObject> m_pDocumentAlive;  // the same object, watched
    ParamManage* m_pParamManage = nullptr;
    EditObjectView* m_pEditObject = nullptr;
    QUndoStack* m_pUndoStack = nullptr;
    CameraManager* m_pCameraManager = nullptr;
    QStringList m_listPublished;
};
