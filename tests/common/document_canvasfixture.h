#pragma once

#include <QPoint>
#include <QPointF>
#include <memory>

#include "tests/common/testapp.h"

class AppContext;
class Document;
class EditObjectView;
class MyGraphicsView;
class QWidget;

// The application context on a temporary application folder: a document on
// a 100 mm field (1000 real units), its facade and its canvas shown offscreen
// with the field fitted at scale 0.5 (1 px = 2 units).
struct CanvasFixture
{
    explicit CanvasFixture(double scale = 0.5);
    ~CanvasFixture();

    MyGraphicsView* view() const;
    QWidget* viewport() const;
    // Viewport pixel of a scene point, and back.
    QPoint toView(const QPointF& scene) const;

    // Pointer events on the viewport; a move carries the buttons held.
    void press(const QPoint& p, int button = 1);
    void move(const QPoint& p, int buttons = 1);
    void release(const QPoint& p, int button = 1);
    void drag(const QPoint& from, const QPoint& to, int steps = 4);
    // Paint the viewport now (the handle flags come from the last paint).
    void paint();

    TestAppFolder app;
    std::unique_ptr<AppContext> context;
    Document* doc = nullptr;
    EditObjectView* edit = nullptr;
};
