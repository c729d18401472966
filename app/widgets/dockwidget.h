#pragma once

#include <QDockWidget>

// A dock widget that announces that it is being closed.
class DockWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit DockWidget(QWidget* parent = nullptr);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
};
