#pragma once

// The canvas classes the document builds on. Until their own headers are in
// this tree, the plain graphics scene and view stand in for them.
#if __has_include("document/mygraphicsscene.h")
#include "document/mygraphicsscene.h"
#include "document/mygraphicsview.h"
#else
#include <QGraphicsScene>
#include <QGraphicsView>

class MyGraphicsScene : public QGraphicsScene
{
public:
    using QGraphicsScene::QGraphicsScene;
};

class MyGraphicsView : public QGraphicsView
{
public:
    explicit MyGraphicsView(QGraphicsScene* scene, QWidget* parent = nullptr)
        : QGraphicsView(scene, parent)
    {
    }
    void setRealSize(float, float) {}
    void setDevSize(float, float) {}
};
#endif
