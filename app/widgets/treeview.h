#pragma once

#include <QTreeView>

// A tree view without keyboard navigation; no key reaches its parent either.
class TreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
