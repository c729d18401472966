/*
 * Passes press and release straight on to QGraphicsScene, so selecting and moving items work as Qt
 * does them.
 */
#include "document/canvas/mygraphicsscene.h"

MyGraphicsScene::MyGraphicsScene(QObject* parent)
    : QGraphicsScene(parent)
{
}

MyGraphicsScene::~MyGraphicsScene() = default;

void MyGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mousePressEvent(event);
}

void MyGraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsScene::mouseReleaseEvent(event);
}
