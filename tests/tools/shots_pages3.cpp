// The fill, rectangle, 3D model and vector pages, each in the property dock
// with an object of its kind selected.
#include <QAction>
#include <QDockWidget>

#include "app/appcontext.h"
#include "app/services/globalcfg.h"
#include "common/meshfiles.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/canvas/mygraphicsscene.h"
#include "objects/cobjbase.h"
#include "shots.h"
#include "ui/main/mainframeless.h"

namespace {

// Makes one object through the facade and leaves it alone selected.
CObjBase* makeSelected(Shots::Session& s, const std::function<void(EditObjectView*)>& create)
{
    EditObjectView* edit = s.context->editObject();
    // The new object is found by comparing the list before and after create. If create adds
    // several, the last one in the list is taken; if it adds none, the caller gets null and counts
    // a failure.
    const QList<CObjBase*> before = edit->getObjList(1);
    create(edit);
    CObjBase* made = nullptr;
    for (CObjBase* obj : edit->getObjList(1)) {
        if (!before.contains(obj))
            made = obj;
    }
    if (!made)
        return nullptr;
    // Clears whatever create left selected, so that the new object ends up alone.
    s.context->document()->getScene()->clearSelection();
    made->setSelected(true);
    s.wait(400);
    return made;
}

int shootDock(Shots::Session& s, const QString& name)
{
    auto* dock = s.window->findChild<QDockWidget*>(QStringLiteral("objEditDock"));
    // The && chain binds tighter than ?:, so 0 needs a dock that exists, is visible and was
    // grabbed.
    return dock && dock->isVisible() && s.grab(dock, name) ? 0 : 1;
}

} // namespace

// The initialiser runs before main, which is how the scene gets registered. Each of the four cases
// adds at most one failure, so the result ranges from 0 to 4.
static const bool registered = Shots::add("pages3", [](Shots::Session& s) {
    int failures = 0;
    EditObjectView* edit = s.context->editObject();
    edit->newJobFile(s.workDir + QStringLiteral("/jobs/&.bwf"));
    s.wait(200);

    if (makeSelected(s, [](EditObjectView* e) {
            e->createRect();
            // Set inside create, before the object is selected, so the page already finds the
            // radii when it refreshes.
            e->setVectorPropery({{QStringLiteral("VectorRectTLRadius"), 3.0}, {QStringLiteral("VectorRectBRRadius"), 3.0}},
                                CObjBase::TYPE_RECT);
        }))
        failures += shootDock(s, QStringLiteral("page-rectangle"));
    else
        ++failures;

    const QString model = s.workDir + QStringLiteral("/model.stl");
    // The file must exist before import3DFile gets its path.
    MeshFiles::write(model, MeshFiles::binaryStl(MeshFiles::box(20, 20, 50)));
    if (makeSelected(s, [model](EditObjectView* e) { e->import3DFile(model, false); }))
        failures += shootDock(s, QStringLiteral("page-3d"));
    else
        ++failures;

    // This flag is global: it is raised before the object is made and lowered after the grab, on
    // the failure path too, so later pictures do not inherit it.
    GlobalCfg::getInstance()->m_bDevSupport3D = true;
    // A path engraved inside glass, so that the 3D rows show.
    if (makeSelected(s, [](EditObjectView* e) {
            e->createLine();
            e->setVectorPropery({{QStringLiteral("3DType"), 2}}, CObjBase::TYPE_VECTOR);
        }))
        failures += shootDock(s, QStringLiteral("page-vector"));
    else
        ++failures;
    GlobalCfg::getInstance()->m_bDevSupport3D = false;

    if (makeSelected(s, [](EditObjectView* e) {
            e->createText(QStringLiteral("BeamDesk"));
            // Outline and fill, so that every row is in use.
            e->setFillPropery({{QStringLiteral("FillMode"), 3}}, false);
        })) {
        // Triggered only once makeSelected has left the text selected; the dock is grabbed after a
        // further wait.
        s.window->findChild<QAction*>(QStringLiteral("actFill"))->trigger();
        s.wait(200);
        failures += shootDock(s, QStringLiteral("page-fill"));
    } else {
        ++failures;
    }
    edit->newJobFile(s.workDir + QStringLiteral("/jobs/&.bwf"));
    return failures;
});
