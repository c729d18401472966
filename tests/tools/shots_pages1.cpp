// The text and bar-code pages as the object edit panel shows them, each with
// an object of its kind selected: a plain text, an arc text with the 3D rows
// of a 3D-capable machine, a 2D code, a linear code, and a code whose typed
// text the encoder refused.
#include <QApplication>
#include <QTextEdit>

#include "app/appcontext.h"
#include "app/services/globalcfg.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "objects/cobjbase.h"
#include "objects/kindkeys.h"
#include "objects/selectbuffer.h"
#include "tools/shots.h"
#include "ui/main/mainframeless.h"

namespace {

// Makes one object through the facade and leaves it selected alone.
CObjBase* makeSelected(Shots::Session& s, const std::function<void(EditObjectView*)>& create)
{
    EditObjectView* edit = s.context->editObject();
    create(edit);
    CObjBase* made = s.context->document()->m_pSelectBuffer->GetObjList().value(0);
    edit->setObjectsPos(0, 0);
    s.wait(400); // the window refreshes its pages on a short timer after a selection
    return made;
}

QWidget* page(Shots::Session& s, const char* name)
{
    QWidget* w = s.window->findChild<QWidget*>(QLatin1String(name));
    if (w)
        w->window()->activateWindow();
    return w;
}

int shoot(Shots::Session& s)
{
    int failures = 0;
    // The page's scrolled rows in full, at the width the panel gives them.
    auto grabPage = [&](const char* name, const char* picture) {
        QWidget* w = page(s, name);
        s.wait(200);
        QWidget* rows = w ? w->findChild<QWidget*>(QStringLiteral("scrollAreaWidgetContents")) : nullptr;
        if (rows)
            rows->resize(rows->width(), rows->sizeHint().height());
        if (!rows || !s.grab(rows, QLatin1String(picture)))
            ++failures;
    };

    makeSelected(s, [](EditObjectView* e) { e->createText(QStringLiteral("BeamDesk")); });
    grabPage("EditTextWnd", "textpage");

    GlobalCfg::getInstance()->m_bDevSupport3D = true;
    makeSelected(s, [](EditObjectView* e) {
        e->createText(QStringLiteral("ARC TEXT"));
        e->setTextPropery({{QLatin1String(KindKey::TextArcEnable), true}});
        e->setTextPropery({{QStringLiteral("3DType"), 2}});
    });
    grabPage("EditTextWnd", "textpage-arc-3d");
    GlobalCfg::getInstance()->m_bDevSupport3D = false;

    makeSelected(s, [](EditObjectView* e) { e->createBarcode(QStringLiteral("https://beamdesk.example/1")); });
    grabPage("EditBarWnd", "barpage-2d");

    makeSelected(s, [](EditObjectView* e) { e->createBarcode(QStringLiteral("BD-0042"), 20); });
    grabPage("EditBarWnd", "barpage-linear");

    // UPC-A holds digits only: the page says why it kept the last text.
    makeSelected(s, [](EditObjectView* e) { e->createBarcode(QStringLiteral("0123456789"), 34); });
    if (QWidget* w = page(s, "EditBarWnd")) {
        if (auto* text = w->findChild<QTextEdit*>(QStringLiteral("editMLineText"))) {
            text->moveCursor(QTextCursor::End);
            text->insertPlainText(QStringLiteral("A"));
        }
    }
    grabPage("EditBarWnd", "barpage-refused");
    return failures;
}

const bool registered = Shots::add("pages1", shoot);

} // namespace
