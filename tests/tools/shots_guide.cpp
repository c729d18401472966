// Pictures for the user guide of steps no other scene shows: the main
// window with one of its pop-up menus open (where the entries are found),
// the material library and the text entry box that the Text button opens.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "app/appcontext.h"
#include "document/facade/editobjectview.h"
#include "tools/shots.h"
#include "ui/main/mainframeless.h"

namespace {

// Runs what once the next pop-up menu or modal box is up, then closes it;
// open() is what makes it come up (and blocks in its own loop).
bool whileOpen(Shots::Session& s, const std::function<void()>& open, const std::function<bool(QWidget*)>& what)
{
    bool done = false;
    bool ok = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* up = QApplication::activePopupWidget();
        if (!up)
            up = QApplication::activeModalWidget();
        if (!up || done)
            return;
        done = true;
        s.wait(200);
        ok = what(up);
        up->close();
    });
    poll.start(50);
    open();
    return ok;
}

// The top window with the open menu painted where it pops up.
bool grabWithMenu(Shots::Session& s, QWidget* menu, const QString& name)
{
    QWidget* window = s.window;
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    image.fill(Qt::white);
    window->render(&image);
    QPainter p(&image);
    const QPoint at = window->mapFromGlobal(menu->mapToGlobal(QPoint(0, 0)));
    menu->render(&p, at);
    p.end();
    const QString path = QStringLiteral("%1/%2-%3.png").arg(s.outDir, name, s.lang);
    const bool ok = image.save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

int shootMenu(Shots::Session& s, const char* action, const char* name)
{
    auto* act = s.window->findChild<QAction*>(QLatin1String(action));
    if (!act || !act->isEnabled())
        return 1;
    const bool ok = whileOpen(s, [act] { act->trigger(); }, [&s, name](QWidget* up) {
        return qobject_cast<QMenu*>(up) && grabWithMenu(s, up, QLatin1String(name));
    });
    return ok ? 0 : 1;
}

int scene(Shots::Session& s)
{
    EditObjectView* edit = s.context->editObject();
    // Earlier scenes leave their objects; the array menu wants one selected.
    edit->selectAll();
    edit->delObjects();
    edit->createText(QStringLiteral("BeamDesk"));
    if (auto* fit = s.window->findChild<QAction*>(QStringLiteral("actViewWorkspace")))
        fit->trigger();
    s.wait(300);

    int failures = shootMenu(s, "actShape", "guide-shapemenu");
    failures += shootMenu(s, "actCode", "guide-barcodemenu");
    failures += shootMenu(s, "actArray", "guide-arraymenu");

    // The material library beside the left bar, as the Insert button opens it.
    if (auto* insert = s.window->findChild<QAction*>(QStringLiteral("actInsert"))) {
        insert->trigger();
        s.wait(300);
        failures += s.grab(s.window, QStringLiteral("guide-materials")) ? 0 : 1;
        insert->trigger();
        s.wait(100);
    } else {
        ++failures;
    }

    auto* text = s.window->findChild<QAction*>(QStringLiteral("actText"));
    const bool entry = text && whileOpen(s, [text] { text->trigger(); }, [&s](QWidget* up) {
        return s.grab(up, QStringLiteral("guide-textentry"));
    });
    failures += entry ? 0 : 1;
    return failures;
}

const bool registered = Shots::add("guide", scene);

} // namespace
