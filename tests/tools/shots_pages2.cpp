// Pictures of the image page, the object list and the offset, array and
// material-test dialogs, opened the way a user opens them.
#include <QAction>
#include <QDialog>
#include <QImage>
#include <QPushButton>

#include "app/appcontext.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "objects/cobjbase.h"
#include "objects/selectbuffer.h"
#include "tests/tools/shots.h"
#include "ui/main/mainframeless.h"

namespace {

// Brings the document to a known content, selects objects by type and grabs the widgets that
// answer to that selection. The scene at the end drives the helpers: ofType filters the document's
// objects, selectOnly replaces the selection, and shootDialog triggers a command and grabs what it
// opens. Selection has to come before each grab, with a wait between them so that the window can
// catch up. Failures are added up and returned.
QList<CObjBase*> ofType(EditObjectView* edit, int type)
{
    QList<CObjBase*> out;
    for (CObjBase* obj : edit->getObjList(1)) {
        if (obj->getType() == type)
            out.append(obj);
    }
    return out;
}

void selectOnly(EditObjectView* edit, const QList<CObjBase*>& objs)
{
    // The buffer is only appended to below, so without this the earlier selection would stay in
    // the picture.
    edit->clearSelects();
    for (CObjBase* obj : objs)
        edit->m_pDocument->getSelectBuffer()->Append(obj);
}

// Opens a dialog through its command, grabs it and closes it with cancel.
int shootDialog(Shots::Session& s, const char* action, const char* dialogName, const QString& picture)
{
    auto* act = s.window->findChild<QAction*>(QLatin1String(action));
    if (!act)
        return 1;
    act->setEnabled(true);
    // Has to return while the dialog is still open, because the lines below grab and close it.
    act->trigger();
    s.wait(300);
    auto* dialog = s.window->findChild<QDialog*>(QLatin1String(dialogName));
    // findChild also finds hidden dialogs, so one that exists but did not open is caught by the
    // visibility test.
    if (!dialog || !dialog->isVisible())
        return 1;
    s.wait(100);
    // The result is kept before cancel is clicked, since the dialog may be gone afterwards.
    const int failed = s.grab(dialog, picture) ? 0 : 1;
    if (auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("btnCancel")))
        cancel->click();
    return failed;
}

const bool registered = Shots::add("pages2", [](Shots::Session& s) {
    EditObjectView* edit = s.context->editObject();
    int failures = 0;

    // Scenes before this one may have left another document: the objects
    // these pictures need are made when missing.
    if (ofType(edit, CObjBase::TYPE_IMAGE).isEmpty()) {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(QColor(0x50, 0x70, 0x90));
        // createImage takes a path, so the picture has to be on disk first.
        const QString file = s.workDir + QStringLiteral("/shots-pages2.png");
        picture.save(file);
        edit->createImage(file);
    }
    if (ofType(edit, CObjBase::TYPE_TEXT).isEmpty())
        edit->createText(QStringLiteral("BeamDesk"));
    if (ofType(edit, CObjBase::TYPE_RECT).isEmpty())
        edit->createRect();
    // Read again after the creation above, so a newly made image is included; an empty list here
    // means that creation failed.
    const QList<CObjBase*> images = ofType(edit, CObjBase::TYPE_IMAGE);
    if (images.isEmpty())
        return 1;
    selectOnly(edit, images);
    s.wait(400);
    QWidget* page = s.window->findChild<QWidget*>(QStringLiteral("EditImageWnd"));
    if (!page || !s.grab(page, QStringLiteral("page-image")))
        ++failures;

    // The list with two rows checked.
    QList<CObjBase*> some = ofType(edit, CObjBase::TYPE_TEXT) + images;
    selectOnly(edit, some);
    s.wait(400);
    QWidget* list = s.window->findChild<QWidget*>(QStringLiteral("ObjListViewForm"));
    if (!list || !s.grab(list, QStringLiteral("objlist")))
        ++failures;

    QList<CObjBase*> shapes = ofType(edit, CObjBase::TYPE_RECT);
    if (shapes.isEmpty())
        shapes = some;
    selectOnly(edit, shapes);
    s.wait(200);
    // All four dialogs open on the same selection. With the two grabs above, the result ranges
    // from 0 to 6.
    failures += shootDialog(s, "actOffset", "offsetWnd", QStringLiteral("dialog-offset"));
    failures += shootDialog(s, "actCircleArray", "CircleArrayWnd", QStringLiteral("dialog-circlearray"));
    failures += shootDialog(s, "actRectArray", "RectArrayWnd", QStringLiteral("dialog-rectarray"));
    failures += shootDialog(s, "actMATTestArray", "MATTestArrayWnd", QStringLiteral("dialog-mattest"));
    return failures;
});

} // namespace
