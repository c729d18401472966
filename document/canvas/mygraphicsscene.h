#pragma once

#include <QGraphicsScene>
#include <QVariantMap>

// The document's scene. Scene units are "real" units: the marking field spans
// 0..real width and 0..real height with Y down.
class MyGraphicsScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit MyGraphicsScene(QObject* parent = nullptr);
    ~MyGraphicsScene() override;

signals:
    // Declared for the main window's connection; the scene itself sends nothing.
    void cmdObjSignal(QVariantMap map);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
};
