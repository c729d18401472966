// A 3D model on the canvas (its shaded top view) and the model's mesh view.
#include <QApplication>
#include <QGraphicsView>

#include "app/appcontext.h"
#include "common/meshfiles.h"
#include "document/facade/editobjectview.h"
#include "objects/cobj3d.h"
#include "objects/objkeys.h"
#include "shots.h"
#include "ui/main/mainframeless.h"
#include "ui/pages/meshviewdialog.h"

// Writes a generated mesh as an STL file into the throw-away folder, imports it and pictures it on
// the canvas, then in its mesh view. The registration runs during static initialisation, before
// main() calls the scenes. An early return of 1 counts as a single failure, though both pictures
// are then missing.
static const bool registered = Shots::add("engrave3d", [](Shots::Session& s) {
    EditObjectView* edit = s.context->editObject();
    const QString path = s.workDir + QStringLiteral("/dome.stl");
    if (!MeshFiles::write(path, MeshFiles::binaryStl(MeshFiles::sphere(10, 48, 96, true))))
        return 1;
    edit->import3DFile(path, true);
    CObj3D* model = nullptr;
    // Objects of other kinds leave the pointer as it was, so the last 3D object in the list wins;
    // null means the list holds none.
    for (CObjBase* obj : edit->getObjList(1))
        model = dynamic_cast<CObj3D*>(obj) ? static_cast<CObj3D*>(obj) : model;
    if (!model)
        return 1;
    QVariantMap keys{{ObjKey::ObjXLen3D, 40.0}, {ObjKey::ObjYLen3D, 40.0}, {ObjKey::ObjZLen3D, 20.0}};
    model->setProperty(keys, true);
    s.wait(400);
    auto* canvas = s.window->findChild<QGraphicsView*>();
    // The canvas is narrow beside the docks: the model in its middle.
    if (canvas)
        canvas->centerOn(model);
    s.wait(200);
    // The && binds tighter than the ?:, so a missing canvas counts as one failure and grab() is
    // not called with null.
    int failures = canvas && s.grab(canvas, QStringLiteral("canvas-3d-model")) ? 0 : 1;

    QWidget* window = static_cast<QWidget*>(s.window);
    model->view3DMesh(700, 500, 25, 25, window);
    s.wait(300);
    // The lookup searches only the main window's descendants, so the dialog must be parented
    // somewhere below it to be found.
    auto* view = window->findChild<MeshViewDialog*>();
    failures += view && s.grab(view, QStringLiteral("mesh-view")) ? 0 : 1;
    if (view)
        view->close();
    return failures;
});
