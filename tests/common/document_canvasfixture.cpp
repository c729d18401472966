/*
 * Builds a document and its canvas, then feeds the viewport mouse events as a user's pointer
 * would. The constructor sizes the field before it shows the canvas and sets the view last; the
 * pointer methods all go through sendMouse(), which delivers the event before it returns.
 */
#include "tests/common/document_canvasfixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include "app/appcontext.h"
#include "app/services/globalcfg.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "document/canvas/mygraphicsscene.h"
#include "document/canvas/mygraphicsview.h"

CanvasFixture::CanvasFixture(double scale)
{
    GlobalCfg::getInstance()->Init(100, 100, 1000, 1000);
    context = std::make_unique<AppContext>();
    doc = context->document();
    doc->setRealSize(1000, 1000, 10000, 10000);
    doc->setDevSize(100, 100);
    doc->setVirSize(65535, 65535);
    // The scene runs from -4500 to 5500, so its middle is 500, 500, the middle of the 1000 unit
    // field.
    doc->getScene()->setSceneRect(-4500, -4500, 10000, 10000);
    edit = context->editObject();
    MyGraphicsView* v = doc->getView();
    v->setInfo(edit, nullptr);
    doc->resize(640, 640);
    doc->show();
    // scale() multiplies the present transform, so it is reset first. At 0.5 the field takes 500
    // px of the 640 px window.
    v->resetTransform();
    v->scale(scale, scale);
    v->centerOn(500, 500);
    QApplication::processEvents();
}

// Defined here because unique_ptr needs the complete AppContext to delete it, and the header only
// declares it.
CanvasFixture::~CanvasFixture() = default;

MyGraphicsView* CanvasFixture::view() const
{
    return doc->getView();
}

QWidget* CanvasFixture::viewport() const
{
    return doc->getView()->viewport();
}

QPoint CanvasFixture::toView(const QPointF& scene) const
{
    return view()->mapFromScene(scene);
}

static void sendMouse(QWidget* w, QEvent::Type type, const QPoint& p, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent ev(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

void CanvasFixture::press(const QPoint& p, int button)
{
    sendMouse(viewport(), QEvent::MouseButtonPress, p, Qt::MouseButton(button), Qt::MouseButtons(button));
}

void CanvasFixture::move(const QPoint& p, int buttons)
{
    sendMouse(viewport(), QEvent::MouseMove, p, Qt::NoButton, Qt::MouseButtons(buttons));
}

void CanvasFixture::release(const QPoint& p, int button)
{
    sendMouse(viewport(), QEvent::MouseButtonRelease, p, Qt::MouseButton(button), Qt::NoButton);
}

void CanvasFixture::drag(const QPoint& from, const QPoint& to, int steps)
{
    press(from);
    // Multiplying before dividing makes the last move land exactly on the end point: 0 to 10 in 4
    // steps gives 3, 5, 8, 10 after rounding.
    for (int i = 1; i <= steps; ++i)
        move(from + (to - from) * i / steps);
    release(to);
}

void CanvasFixture::paint()
{
    viewport()->repaint();
    QApplication::processEvents();
}
